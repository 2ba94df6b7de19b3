#include "ui/main_window/frames/track_names.h"

#include <QWidget>

namespace corvane {

QString TrackNames::objectName(const QString& part) const {
    const QString name = kind_ + QLatin1Char('_') + part;
    return number_ == 1 ? name : name + QLatin1Char('_') + QString::number(number_);
}

QString TrackNames::trackName(const QString& what) const {
    QString kind = kind_;
    kind[0] = kind[0].toUpper();
    return QStringLiteral("%1 track %2 %3").arg(kind).arg(number_).arg(what);
}

FileInputRow::Names TrackNames::rowNames() const {
    FileInputRow::Names names;
    names.buttonText = QStringLiteral("Open File");
    names.buttonObject = objectName(QStringLiteral("input_button"));
    names.entryObject = objectName(QStringLiteral("input_entry"));
    names.deleteObject = QStringLiteral("delete_") + objectName(QStringLiteral("input_button"));
    if (number_ == 1) {
        names.buttonAccessible = QStringLiteral("Open %1 file").arg(kind_);
        QString kind = kind_;
        kind[0] = kind[0].toUpper();
        names.entryAccessible = kind + QStringLiteral(" input path");
        names.deleteAccessible = QStringLiteral("Remove %1 input").arg(kind_);
    } else {
        names.buttonAccessible = QStringLiteral("Open %1 track %2 file").arg(kind_).arg(number_);
        names.entryAccessible = trackName(QStringLiteral("input path"));
        names.deleteAccessible = QStringLiteral("Remove %1 track %2").arg(kind_).arg(number_);
    }
    return names;
}

void TrackNames::name(QWidget* control, const QString& objectPart, const QString& firstName) const {
    control->setObjectName(objectName(objectPart));
    control->setAccessibleName(number_ == 1 ? firstName
                                            : trackName(firstName.section(QLatin1Char(' '), 1).toLower()));
}

} // namespace corvane
