// Keeps input away from the program's other windows while one window is
// modal. The window system already holds back the clicks and keys it delivers
// to them; this also holds for input handed straight to a widget, so that
// nothing but the modal window takes input, however the input arrives.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class ModalInputGuard : public QObject {
public:
    // Drops input meant for any window other than `modal` and the windows it
    // owns, for as long as the guard lives.
    explicit ModalInputGuard(QWidget* modal);
    ~ModalInputGuard() override;

    ModalInputGuard(const ModalInputGuard&) = delete;
    ModalInputGuard& operator=(const ModalInputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> modal_;
};
