// The command "行の選択(&L)...": asks through the dialog "行の選択" which lines
// to look for, then makes the working pane's lines that match its selection
// (or adds them to it), shows the first of them and makes it the caret line.
// A pattern that does not compile, or no line matching, is told in a message
// box and leaves the selection as it was.
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

#include "Dialogs.h"
#include "core/encoding.h"

class LinePane;
class QWidget;

class SelectLinesCommand : public QObject {
    Q_OBJECT

public:
    // Work that runs longer than this shows its progress, with a cancel button.
    static constexpr std::chrono::milliseconds kProgressDelay{1000};

    // Selects lines of `pane`, held in the encoding `heldEncoding` tells;
    // the dialog and message boxes go through `dialogs`, over `window`.
    SelectLinesCommand(LinePane* pane, Dialogs& dialogs,
                       std::function<rowsmith::Encoding()> heldEncoding, QWidget* window);

    // The whole command, from the dialog on. A failure of the exception
    // family is shown in the exception dialog.
    void run();

    // What the dialog shows when it next opens: the settings last taken.
    const SelectLinesSettings& lastSettings() const { return last_; }
    // How long the work runs before its progress is shown.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

private:
    void select(const SelectLinesSettings& settings);
    void tell(const QString& text);

    LinePane* pane_;
    Dialogs& dialogs_;
    std::function<rowsmith::Encoding()> heldEncoding_;
    QWidget* window_;
    SelectLinesSettings last_;
    std::chrono::milliseconds progressDelay_ = kProgressDelay;
};
