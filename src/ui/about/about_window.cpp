#include "ui/about/about_window.h"

#include "ui/common/theme.h"
#include "util/paths.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

namespace corvane {

namespace {
const QSize kAboutSize(470, 100);
const char* const kAboutText = "Corvane \n\nDevelopment: Halvik\n\nA GUI wrapper for Mp4Box";
} // namespace

QWidget* openAboutWindow(QWidget* parent) {
    auto* window = new QWidget(parent, Qt::Window);
    window->setObjectName(QStringLiteral("about_window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("About"));
    window->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(QLatin1String(theme::kWindowBackground)));
    window->setFixedSize(kAboutSize);

    // The text area fills the window exactly; what does not fit is cut off.
    auto* text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("about_text"));
    text->setAccessibleName(QStringLiteral("About Corvane"));
    text->setPlainText(QString::fromUtf8(kAboutText));
    text->setReadOnly(true);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: white; }")
                            .arg(QLatin1String(theme::kWindowBackground)));
    text->setGeometry(QRect(QPoint(0, 0), kAboutSize));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(centredPosition(screen->size(), kAboutSize));
    window->show();
    return window;
}

} // namespace corvane
