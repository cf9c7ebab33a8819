/*
 * Builds a rowsmith-cli command line for the current settings and copies it to the clipboard. When
 * the pass does not cover all lines, the lines are given by the match rule that last made the
 * selection, if that rule is still remembered; otherwise they are given as the selected lines. Any
 * later selection or model change drops the remembered rule.
 */
#include "CommandLineCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include <string>
#include <vector>

#include "ExceptionGuard.h"
#include "LinePane.h"
#include "SelectLines.h"
#include "core/job/arguments.h"

CommandLineCopy::CommandLineCopy(LinePane* pane, SelectLinesCommand* selectLines, Dialogs& dialogs,
                                 std::function<CopiedJob()> settings, QObject* parent)
    : QObject(parent), pane_(pane), dialogs_(dialogs), settings_(std::move(settings)) {
    // The rule comes after the selection it made, so any change of the
    // selection or of the lines from then on forgets it.
    connect(selectLines, &SelectLinesCommand::selectedBy, this,
            [this](const rowsmith::MatchRule& rule) { rule_ = rule; });
    const auto forget = [this] { rule_.reset(); };
    connect(pane->selectionModel(), &QItemSelectionModel::selectionChanged, this, forget);
    QAbstractItemModel* model = pane->model();
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
}

void CommandLineCopy::run() {
    // Errors raised while building the line are passed to RunGuarded with the dialogs instead of
    // leaving the slot.
    RunGuarded(dialogs_, [this] { QGuiApplication::clipboard()->setText(commandLine()); });
}

QString CommandLineCopy::commandLine() const {
    CopiedJob copied = settings_();
    rowsmith::Job& job = copied.job;
    if (!job.options.RadioButtonAll) {
        const rowsmith::LineSelection selection = Pane::Selection(pane_);
        // A remembered rule takes the place of the selection's lines.
        if (rule_)
            job.match = rule_;
        else if (selection.empty())
            // No line selected: every line holds the empty text, so none is taken.
            job.match = rowsmith::MatchRule{rowsmith::MatchKind::FixedString, "", true};
        else
            job.lines = selection;
    }
    std::vector<std::string> words = {"rowsmith-cli"};
    for (std::string& arg : rowsmith::JobArguments(job))
        words.push_back(std::move(arg));
    // The input file is added only when the copied job has one; otherwise the command names no
    // file.
    if (!copied.input.empty())
        words.push_back(rowsmith::FileArgument(copied.input));
    // ShellLine makes one line of text from the words, and its bytes are read as UTF-8.
    return QString::fromUtf8(rowsmith::ShellLine(words));
}
