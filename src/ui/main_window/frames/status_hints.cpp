#include "ui/main_window/frames/status_hints.h"

#include "ui/common/hover_button.h"
#include "ui/common/widget_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace corvane {

StatusHints::StatusHints(QLabel* statusBar, QObject* parent) : QObject(parent), statusBar_(statusBar) {}

void StatusHints::add(QWidget* control, const QString& hint) {
    hints_.insert(control, hint);
    control->installEventFilter(this);
    // The hint takes the place of the colour change under the pointer.
    if (auto* button = qobject_cast<HoverButton*>(control))
        button->setHoverColourChange(false);
    connect(control, &QObject::destroyed, this, [this, control] { hints_.remove(control); });
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        const auto it = hints_.constFind(watched);
        if (it != hints_.constEnd())
            widget_helpers::setLiveText(statusBar_, it.value());
    } else if (event->type() == QEvent::Leave && hints_.contains(watched)) {
        widget_helpers::setLiveText(statusBar_, QString());
    }
    return false;
}

} // namespace corvane
