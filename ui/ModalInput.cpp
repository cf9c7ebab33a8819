/*
 * Installs itself as an application-wide event filter for as long as it lives and swallows mouse,
 * wheel, key, shortcut and context-menu events aimed at widgets outside the modal window and the
 * windows it owns; every other event passes through.
 */
#include "ModalInput.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

ModalInputGuard::ModalInputGuard(QWidget* modal) : modal_(modal) {
    qApp->installEventFilter(this);
}

ModalInputGuard::~ModalInputGuard() {
    qApp->removeEventFilter(this);
}

bool ModalInputGuard::eventFilter(QObject* watched, QEvent* event) {
    // Once the modal widget is destroyed, the QPointer reads null and every event passes; objects
    // that are not widgets, and events that are not input, always pass.
    if (!modal_ || !watched->isWidgetType() || !IsInput(event->type()))
        return false;
    // The modal window itself, and any window it owns (a popup of its own), take input.
    for (const QWidget* window = static_cast<QWidget*>(watched)->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == modal_)
            return false;
    return true;
}
