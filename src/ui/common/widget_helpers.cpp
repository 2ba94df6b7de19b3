#include "ui/common/widget_helpers.h"

#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>

#include <QAccessible>
#include <QLabel>

namespace corvane::widget_helpers {

QString withMnemonic(const QString& text) {
    // Texts that share a window get letters of their own where their first letters meet.
    static const QHash<QString, QString> kChosen{
        // Alt+O opens the Options menu.
        {QStringLiteral("Open File"), QStringLiteral("O&pen File")},
        {QStringLiteral("Output"), QStringLiteral("O&utput")},
        {QStringLiteral("Exit"), QStringLiteral("E&xit")},
        {QStringLiteral("Off"), QStringLiteral("O&ff")},
        {QStringLiteral("Set path to MP4Box"), QStringLiteral("Set path to &MP4Box")},
        {QStringLiteral("Set path to mkvextract"), QStringLiteral("Set path to mk&vextract")},
        {QStringLiteral("Reset Configuration File"), QStringLiteral("Reset Con&figuration File")},
        {QStringLiteral("Copy as shell command"), QStringLiteral("Copy as s&hell command")},
    };
    if (text.contains(QLatin1Char('&')))
        return text;
    if (const auto chosen = kChosen.constFind(text); chosen != kChosen.constEnd())
        return *chosen;
    for (int i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber())
            return text.left(i) + QLatin1Char('&') + text.mid(i);
    return text;
}

QString withoutMnemonic(const QString& text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i; // "&&" is one shown "&"
        plain += text[i];
    }
    return plain;
}

int characterWidth(const QWidget* widget, int characters) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * characters;
}

void setReadOnlyText(QLineEdit* field, const QString& text) {
    field->setEnabled(true);
    field->setText(text);
    field->setEnabled(false);
}

namespace {
// An empty label is still named, by its role.
QString liveName(const QLabel* label, const QString& text) {
    return text.isEmpty() ? label->accessibleDescription() : text;
}
} // namespace

void makeLiveLabel(QLabel* label, const QString& role) {
    label->setAccessibleDescription(role);
    label->setAccessibleName(liveName(label, label->text()));
}

void setLiveText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(liveName(label, text));
    // setAccessibleName notifies only some Qt versions' listeners; the text change is
    // told in any case.
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace corvane::widget_helpers
