#include "CommandLineCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include <string>
#include <vector>

#include "ExceptionGuard.h"
#include "LinePane.h"
#include "SelectLines.h"

CommandLineCopy::CommandLineCopy(LinePane* pane, SelectLinesCommand* selectLines, Dialogs& dialogs,
                                 std::function<rowsmith::cli::Job()> settings, QObject* parent)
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
    RunGuarded(dialogs_, [this] { QGuiApplication::clipboard()->setText(commandLine()); });
}

QString CommandLineCopy::commandLine() const {
    rowsmith::cli::Job job = settings_();
    job.selection = Pane::Selection(pane_);
    job.match = rule_;
    std::vector<std::string> words = {"rowsmith-cli"};
    for (std::string& arg : rowsmith::cli::JobArguments(job))
        words.push_back(std::move(arg));
    return QString::fromUtf8(rowsmith::cli::ShellLine(words));
}
