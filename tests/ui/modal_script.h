// Plays the user at the real dialogs: each step acts on the modal window on
// top when it comes up.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (pending_ || !top || !top->isVisible())
                return;
            if (next_ == steps_.size()) {
                // A window the script did not expect, or one a failed step
                // left open; not one a step is still at work on (waiting for
                // it to settle, say).
                if (std::find(working_.begin(), working_.end(), top) != working_.end())
                    return;
                if (++idleTicks_ == 100) {
                    ADD_FAILURE() << "a dialog stayed open: " << top->windowTitle().toStdString();
                    if (auto* dialog = qobject_cast<QDialog*>(top))
                        dialog->reject();
                    idleTicks_ = 0;
                }
                return;
            }
            // From a timer of its own, so that a step may open the next window
            // modally while this one keeps watching.
            pending_ = true;
            QTimer::singleShot(0, top, [this, top] {
                pending_ = false;
                working_.push_back(top);
                steps_[next_++](top);
                working_.pop_back();
            });
        });
        timer_.start(10);
    }
    bool done() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool pending_ = false;
    std::vector<QWidget*> working_; // the windows of the steps begun and not yet returned
    int idleTicks_ = 0;
    QTimer timer_;
};
