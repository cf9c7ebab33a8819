// The command "行の選択(&L)...": asks through the dialog "行の選択" which lines
// to look for, then makes the working pane's lines that match its selection
// (or adds them to it), shows the first of them and makes it the caret line.
// A pattern that does not compile, or no line matching, is told in a message
// box and leaves the selection as it was; the dialog then stays open with the
// text as typed, the caret at the pattern's error, until lines are selected
// or it is cancelled.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>

#include "Dialogs.h"
#include "core/convert/line_matcher.h"
#include "core/text/encoding.h"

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
    // family is shown in the exception dialog; one in a press of "選択"
    // leaves the dialog open.
    void run();

    // What the dialog shows when it next opens: the settings last tried,
    // whether or not they selected lines.
    const SelectLinesSettings& lastSettings() const { return last_; }
    // What it shows next, from a loaded job.
    void setLastSettings(const SelectLinesSettings& settings) { last_ = settings; }
    // How long the work runs before its progress is shown.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

signals:
    // The pane's selection has just become the lines `rule` picks, no more.
    void selectedBy(const rowsmith::MatchRule& rule);

private:
    // One press of "選択", with the dialog `dialog` still open over the window.
    SelectLinesOutcome press(const SelectLinesSettings& settings, QWidget* dialog);
    // The search of a press; a failure of the exception family leaves it.
    SelectLinesOutcome select(const SelectLinesSettings& settings, QWidget* dialog);
    void tell(QWidget* dialog, const QString& text);

    LinePane* pane_;
    Dialogs& dialogs_;
    std::function<rowsmith::Encoding()> heldEncoding_;
    QWidget* window_;
    SelectLinesSettings last_;
    std::chrono::milliseconds progressDelay_ = kProgressDelay;
};

// The position in `text` of the character that `utf8Offset` bytes of its
// UTF-8 form lie before (PCRE2 tells the place of an error so): a QString
// counts UTF-16 units, one or two to a character where UTF-8 takes one to
// four bytes. An offset inside a character gives that character's start, one
// past the end the end.
qsizetype PositionOfUtf8Offset(const QString& text, std::size_t utf8Offset);
