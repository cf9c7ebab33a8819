// The command "コマンドラインをコピー(&C)": puts on the clipboard the
// rowsmith-cli command that does to the open file what "変換開始" would do
// now. Selected lines go in as --lines ranges or, while the selection is the
// one "行の選択" made and neither it nor the lines changed since, as the
// --match rule that made it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <string>

#include "core/convert/line_matcher.h"
#include "core/job/job.h"

class Dialogs;
class LinePane;
class SelectLinesCommand;

// The window's pass as a job, its texts as typed, and the file it reads
// (empty: none open).
struct CopiedJob {
    rowsmith::Job job;
    std::string input;
};

class CommandLineCopy : public QObject {
    Q_OBJECT

public:
    // `settings` gives the window's pass as it stands, its lines in scope
    // taken from the selection of `pane`.
    CommandLineCopy(LinePane* pane, SelectLinesCommand* selectLines, Dialogs& dialogs,
                    std::function<CopiedJob()> settings, QObject* parent);

    // The command line, or the error that would stop the pass shown as the
    // pass shows it.
    void run();
    // The command line for the settings as they stand; throws as the pass would.
    QString commandLine() const;
    // The rule that selected the pane's lines, while they are its selection.
    const std::optional<rowsmith::MatchRule>& rule() const { return rule_; }

private:
    LinePane* pane_;
    Dialogs& dialogs_;
    std::function<CopiedJob()> settings_;
    // The rule that selected the pane's lines, while they are its selection.
    std::optional<rowsmith::MatchRule> rule_;
};
