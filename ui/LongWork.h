// Feedback while a command works: the busy cursor for as long as the object
// lives and a progress dialog: at once for a file of more than
// kProgressBytes, at the first report of a pass over more than that, or once
// other work has run for a while.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/files/text_file.h"

class QProgressDialog;
class QWidget;

class LongWork {
public:
    static constexpr std::uint64_t kProgressBytes = std::uint64_t{64} << 20;

    explicit LongWork(QWidget* window);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The progress of reading or writing a file of `bytes`: a dialog with the
    // caption and text shown at once when the file is large, with a cancel
    // button when `cancellable` (the work then stops at the next report).
    rowsmith::Progress fileProgress(const QString& caption, const QString& text,
                                    std::uint64_t bytes, bool cancellable);

    // The progress of work whose size is told with the progress: the dialog
    // (with no cancel button) opens at the first report of more than
    // kProgressBytes in all.
    rowsmith::Progress workProgress(const QString& caption, const QString& text);

    // The progress of work that cannot tell its length in advance by the
    // size of a file: a dialog with the caption, the text and a cancel button
    // comes up at the first report after the work has run for `delay` (the
    // work then stops at the next report once it is cancelled).
    rowsmith::Progress delayedProgress(const QString& caption, const QString& text,
                                       std::chrono::milliseconds delay);

    // Runs `show` (a message box) with the ordinary cursor.
    template <class Show> void withNormalCursor(Show&& show) {
        Pause pause;
        show();
    }

private:
    struct Pause {
        Pause();
        ~Pause();
    };

    // A progress whose dialog comes up at the first report for which `due`
    // (given the total) holds.
    rowsmith::Progress progressOnceDue(const QString& caption, const QString& text,
                                       bool cancellable,
                                       std::function<bool(std::uint64_t total)> due);
    // Shows the progress dialog at 0.
    void showDialog(const QString& caption, const QString& text, bool cancellable);
    // Moves the dialog to `done` of `total`; false once it was cancelled.
    bool report(std::uint64_t done, std::uint64_t total);

    QWidget* window_;
    QElapsedTimer started_;
    std::unique_ptr<QProgressDialog> dialog_;
};
