/*
 * Holds the wait cursor from construction to destruction and hands out progress callbacks that
 * raise a window-modal progress dialog when their first report is due. Each callback maps done of
 * total onto a fixed scale of steps and returns false once the dialog was cancelled, so the work
 * can stop. File progress shows the dialog at once for a large file; the other two put it off
 * until a test on elapsed time or on the total holds. One dialog serves every callback of the
 * object, and Pause swaps in the arrow cursor only for its own lifetime.
 */
#include "LongWork.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
// The dialog runs from 0 to kSteps, so its value moves in thousandths of the work.
constexpr int kSteps = 1000;
}

LongWork::LongWork(QWidget* window) : window_(window) {
    started_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

LongWork::~LongWork() {
    dialog_.reset();
    QApplication::restoreOverrideCursor();
}

LongWork::Pause::Pause() {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
}

LongWork::Pause::~Pause() {
    QApplication::restoreOverrideCursor();
}

rowsmith::Progress LongWork::fileProgress(const QString& caption, const QString& text,
                                          std::uint64_t bytes, bool cancellable) {
    // A file of kProgressBytes or less gets a default-constructed Progress and no dialog.
    if (bytes <= kProgressBytes)
        return {};
    showDialog(caption, text, cancellable);
    // The callback captures this, so it must not be called after this LongWork is destroyed.
    return [this](std::uint64_t done, std::uint64_t total) { return report(done, total); };
}

rowsmith::Progress LongWork::delayedProgress(const QString& caption, const QString& text,
                                             std::chrono::milliseconds delay) {
    return progressOnceDue(caption, text, true, [this, delay](std::uint64_t) {
        // Elapsed time counts from the LongWork's construction, not from when this progress was
        // made; the total is not looked at.
        return started_.elapsed() >= delay.count();
    });
}

rowsmith::Progress LongWork::workProgress(const QString& caption, const QString& text) {
    return progressOnceDue(caption, text, false,
                           [](std::uint64_t total) { return total > kProgressBytes; });
}

rowsmith::Progress LongWork::progressOnceDue(const QString& caption, const QString& text,
                                             bool cancellable,
                                             std::function<bool(std::uint64_t total)> due) {
    return [this, caption, text, cancellable, due = std::move(due)](std::uint64_t done,
                                                                    std::uint64_t total) {
        // dialog_ is shared by all progresses of this object: once any of them has shown it, later
        // reports skip the test. Until then, reports that are not due return true and the work
        // goes on with no dialog.
        if (!dialog_) {
            if (!due(total))
                return true;
            showDialog(caption, text, cancellable);
        }
        return report(done, total);
    };
}

void LongWork::showDialog(const QString& caption, const QString& text, bool cancellable) {
    dialog_ = std::make_unique<QProgressDialog>(window_);
    dialog_->setWindowTitle(caption);
    dialog_->setLabelText(text);
    if (cancellable)
        dialog_->setCancelButtonText(QStringLiteral("キャンセル"));
    else
        dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, kSteps);
    dialog_->setMinimumDuration(0);
    dialog_->setValue(0);
    dialog_->show();
    // Lets the dialog paint before the work carries on in this thread.
    QApplication::processEvents();
}

bool LongWork::report(std::uint64_t done, std::uint64_t total) {
    // Example: 32 MiB done of 128 MiB gives 32 * 1000 / 128 = 250. done is clamped to total, so
    // the step never passes kSteps, and a total of 0 counts as complete.
    const int step = total == 0 ? kSteps : static_cast<int>(std::min(done, total) * kSteps / total);
    // When the step has not moved, events are still handled, so the window stays responsive and a
    // cancel click is seen.
    if (step != dialog_->value())
        dialog_->setValue(step); // handles the window's events, the cancel button's too
    else
        QApplication::processEvents();
    return !dialog_->wasCanceled();
}
