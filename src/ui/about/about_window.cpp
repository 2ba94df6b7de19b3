#include "ui/about/about_window.h"

#include <QWidget>

namespace corvane {

QWidget* openAboutWindow(QWidget* parent)
{
    auto* w = new QWidget(parent, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

} // namespace corvane
