// Feedback while a command works: the busy cursor for as long as the object
// lives and, for work over more than kProgressBytes (a file read or written,
// the lines of a pass), a progress dialog.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "core/text_file.h"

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

    void openDialog(const QString& caption, const QString& text, bool cancellable);
    // Shows `done` of `total` on the dialog; false once it was cancelled.
    bool show(std::uint64_t done, std::uint64_t total);

    QWidget* window_;
    std::unique_ptr<QProgressDialog> dialog_;
};
