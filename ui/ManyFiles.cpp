/*
 * A dialog that gathers files (by picker, by folder or by drop), builds one conversion job from
 * the window's settings or from a job file, and runs that job over the list on a worker thread.
 * StartClick validates the input, asks about overwriting, fills the result table and fixes
 * running_, skip_, rows_ and given_ for the run. The worker gives only the unskipped files to
 * ConvertFiles and maps the engine's indexes back to table rows through rows_. Widgets change only
 * in queued calls on the dialog's thread: FileBegun, Progressed, FileDone and finally RunEnded,
 * which joins the thread and unlocks the controls.
 */
#include "ManyFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "ExceptionGuard.h"
#include "FailureText.h"
#include "JobFiles.h"
#include "core/convert/errors.h"
#include "core/convert/line_matcher.h"
#include "core/convert/messages.h"
#include "core/convert/typed_texts.h"
#include "ui_ManyFilesDialog.h"

namespace {

const QString kTitle = QStringLiteral("複数のファイルに適用");

// The encodings lines are held in (see HeldEncoding): the texts of the
// options are put into each once.
constexpr std::array kHeldEncodings{rowsmith::Encoding::ShiftJis, rowsmith::Encoding::EucJp,
                                    rowsmith::Encoding::Utf8};

// Passes the size explicitly, so the view need not end in a null.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every line break other than Lf and Keep is named CRLF.
QString LineBreakName(rowsmith::LineBreak lineBreak) {
    switch (lineBreak) {
    case rowsmith::LineBreak::Lf:
        return QStringLiteral("LF");
    case rowsmith::LineBreak::Keep:
        return QStringLiteral("元のまま");
    default:
        return QStringLiteral("CRLF");
    }
}

} // namespace

ManyFilesDialog::ManyFilesDialog(ManyFilesSource source, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ManyFilesDialog>()), source_(std::move(source)),
      dialogs_(dialogs) {
    ui->setupUi(this);
    ui->ResultTable->setWordWrap(false);
    // Tab goes on to the next control; the arrows move within the table.
    ui->ResultTable->setTabKeyNavigation(false);
    // Column 0 (the file name) and column 3 (the result) share the spare width.
    ui->ResultTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->ResultTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    connect(ui->AddButton, &QPushButton::clicked, this, &ManyFilesDialog::AddClick);
    connect(ui->FolderButton, &QPushButton::clicked, this, &ManyFilesDialog::FolderClick);
    connect(ui->RemoveButton, &QPushButton::clicked, this, &ManyFilesDialog::RemoveClick);
    connect(ui->TargetFolderButton, &QPushButton::clicked, this,
            &ManyFilesDialog::TargetFolderClick);
    connect(ui->RadioButtonFolder, &QRadioButton::toggled, this, &ManyFilesDialog::TargetChange);
    connect(ui->CheckBoxSelected, &QCheckBox::toggled, this, &ManyFilesDialog::ShowJob);
    connect(ui->JobFileButton, &QPushButton::clicked, this, &ManyFilesDialog::JobFileClick);
    connect(ui->StartButton, &QPushButton::clicked, this, &ManyFilesDialog::StartClick);
    connect(ui->StopButton, &QPushButton::clicked, this, &ManyFilesDialog::requestStop);
    connect(ui->CloseButton, &QPushButton::clicked, this, &ManyFilesDialog::reject);
    // The whole result of the current row, wherever the column cuts it.
    connect(ui->ResultTable, &QTableWidget::currentCellChanged, this, &ManyFilesDialog::ShowDetail);
    // Any change to a cell of the current row, such as a result set by FileDone, refreshes the
    // detail line.
    connect(ui->ResultTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() == ui->ResultTable->currentRow())
            ShowDetail();
    });
    // A run's results are of the list it ran over.
    connect(ui->FileList->model(), &QAbstractItemModel::rowsInserted, this,
            &ManyFilesDialog::ClearResults);
    connect(ui->FileList->model(), &QAbstractItemModel::rowsRemoved, this,
            &ManyFilesDialog::ClearResults);
    connect(ui->FilterEdit, &QLineEdit::textEdited, this, &ManyFilesDialog::ClearResults);
    // Both are called once here because the signals fire only on a change, so the initial state
    // would otherwise not be applied.
    TargetChange();
    ShowJob();
}

ManyFilesDialog::~ManyFilesDialog() {
    // The run is asked to stop before the join, so destruction waits only until the worker returns
    // rather than for the whole list.
    requestStop();
    if (worker_.joinable())
        worker_.join();
}

void ManyFilesDialog::reject() {
    if (running()) {
        // The run stops at once; the dialog closes once it has.
        requestStop();
        // A single-shot connection, so it is gone once this run ends and does not close the dialog
        // after a later run.
        connect(this, &ManyFilesDialog::runEnded, this, &QDialog::reject, Qt::SingleShotConnection);
        return;
    }
    QDialog::reject();
}

// Paths are made absolute and checked against the list, so a file named twice, directly or through
// its folder, is listed once. A folder adds only its direct files, hidden ones included and sorted
// by name, that match the ';'-separated filter, or all of them when there is no filter; subfolders
// are not entered.
void ManyFilesDialog::addFiles(const QStringList& names) {
    const QStringList listed = files();
    const QStringList filters = ui->FilterEdit->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        QStringList found;
        if (QFileInfo(name).isDir()) {
            const QDir folder(name);
            for (const QFileInfo& file : folder.entryInfoList(
                     filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters,
                     QDir::Files | QDir::Hidden, QDir::Name))
                found << file.absoluteFilePath();
        } else {
            found << QFileInfo(name).absoluteFilePath();
        }
        for (const QString& file : found) {
            if (!listed.contains(file) && !files().contains(file))
                ui->FileList->addItem(file);
        }
    }
}

QStringList ManyFilesDialog::files() const {
    QStringList names;
    for (int i = 0; i < ui->FileList->count(); ++i)
        names << ui->FileList->item(i)->text();
    return names;
}

void ManyFilesDialog::dragEnterEvent(QDragEnterEvent* event) {
    // No drops during a run: the list is fixed for the run in running_.
    if (!running() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ManyFilesDialog::dropEvent(QDropEvent* event) {
    if (running() || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) {
        // URLs that are not local files are ignored.
        if (url.isLocalFile())
            names << url.toLocalFile();
    }
    addFiles(names);
}

void ManyFilesDialog::AddClick() {
    FileDialogSettings settings;
    settings.title = QStringLiteral("追加するファイル");
    const QString filter = ui->FilterEdit->text().trimmed();
    // Example: with the filter "*.txt" the picker offers "*.txt (*.txt)" ahead of the catch-all
    // entry.
    if (!filter.isEmpty())
        settings.nameFilters << QStringLiteral("%1 (%2)").arg(filter, filter);
    settings.nameFilters << QStringLiteral("すべてのファイル (*)");
    addFiles(dialogs_.openFileNames(this, settings));
}

void ManyFilesDialog::FolderClick() {
    FileDialogSettings settings;
    settings.title = QStringLiteral("ファイルを追加するフォルダー");
    if (const std::optional<QString> folder = dialogs_.folderName(this, settings))
        addFiles({*folder});
}

void ManyFilesDialog::RemoveClick() {
    // takeItem hands over the item, so it is deleted here; each row is looked up again, because
    // earlier removals shift the rows.
    for (QListWidgetItem* item : ui->FileList->selectedItems())
        delete ui->FileList->takeItem(ui->FileList->row(item));
}

void ManyFilesDialog::TargetFolderClick() {
    FileDialogSettings settings;
    settings.title = QStringLiteral("保存先のフォルダー");
    settings.fileName = ui->TargetFolderEdit->text();
    if (const std::optional<QString> folder = dialogs_.folderName(this, settings)) {
        ui->TargetFolderEdit->setText(*folder);
        // Choosing a folder also chooses the folder as the target.
        ui->RadioButtonFolder->setChecked(true);
    }
}

void ManyFilesDialog::TargetChange() {
    ui->TargetFolderEdit->setEnabled(ui->RadioButtonFolder->isChecked());
}

void ManyFilesDialog::JobFileClick() {
    if (running())
        return;
    const std::optional<QString> path =
        dialogs_.openFileName(this, {QStringLiteral("変換設定ファイル"), JobFileFilters(), {}});
    if (!path)
        return;
    const std::optional<rowsmith::Job> job = JobFileCommands::ReadForWindow(this, dialogs_, *path);
    if (!job)
        return;
    // The job's texts are as typed: each encoding takes them by the one rule
    // the window's pass follows.
    source_.options = [options = job->options](rowsmith::Encoding held) {
        // Each call copies the job's options and encodes their typed texts for the held encoding
        // that was asked for.
        rowsmith::OptionState o = options;
        rowsmith::EncodeTypedTexts(o, held);
        return o;
    };
    source_.encoding = job->encoding;
    source_.lineBreak = job->lineBreak;
    // A job with no match leaves lastSelection untouched, but the checkbox is cleared, so the
    // whole file becomes the scope.
    if (job->match)
        source_.lastSelection = {job->match->kind, QString::fromStdString(job->match->pattern),
                                 job->match->invert, false};
    ui->CheckBoxSelected->setChecked(job->match.has_value());
    jobFile_ = QFileInfo(*path).fileName();
    // Results from a previous run no longer match the new settings.
    ClearResults();
    ShowJob();
}

void ManyFilesDialog::ShowJob() {
    const QString encoding = source_.encoding ? FromUtf8(rowsmith::EncodingName(*source_.encoding))
                                              : QStringLiteral("ファイルごとに判定");
    const QString scope =
        ui->CheckBoxSelected->isChecked()
            ? QStringLiteral("「行の選択」の条件に合う行 (%1)")
                  .arg(source_.lastSelection.kind == rowsmith::MatchKind::NonEmpty
                           ? QStringLiteral("空でない行")
                           : QStringLiteral("「%1」").arg(source_.lastSelection.text))
            : QStringLiteral("ファイル全体");
    const QString settings = jobFile_.isEmpty()
                                 ? QStringLiteral("「変換開始」の設定で")
                                 : QStringLiteral("変換設定ファイル「%1」の設定で").arg(jobFile_);
    ui->LabelJob->setText(QStringLiteral("%1 — 範囲: %2 / 文字コード: %3 / 改行: %4")
                              .arg(settings, scope, encoding, LineBreakName(source_.lineBreak)));
    FitWrapped(ui->LabelJob);
}

// Builds an option state for each held encoding here on the UI thread and keeps any failure per
// encoding. It throws only when no encoding takes the settings, when ReadSettings refuses them, or
// when the match pattern does not compile. Example: if Shift_JIS fails and EUC-JP and UTF-8
// succeed, job.options comes from EUC-JP, and only files held as Shift_JIS fail, each with
// Shift_JIS's message.
rowsmith::FileConversionJob ManyFilesDialog::MakeJob() const {
    // The option state for each encoding lines are held in, read now on
    // this thread; one that cannot be made fails only the files held so.
    struct Held {
        std::optional<rowsmith::OptionState> options;
        std::string failure;
    };
    std::array<Held, kHeldEncodings.size()> held;
    std::exception_ptr firstFailure;
    for (std::size_t i = 0; i < held.size(); ++i) {
        try {
            rowsmith::OptionState options = source_.options(kHeldEncodings[i]);
            // The pass of "変換開始" over the whole file.
            options.RadioButtonAll = true;
            held[i].options = std::move(options);
        } catch (const std::exception& e) {
            held[i].failure = e.what();
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    const auto typed =
        std::find_if(held.begin(), held.end(), [](const Held& h) { return h.options.has_value(); });
    // No encoding takes the settings: as a pass would, the run does not start.
    if (typed == held.end())
        std::rethrow_exception(firstFailure);
    // Settings no file can take (a width that is no number) stop it too.
    rowsmith::ReadSettings(*typed->options);

    rowsmith::FileConversionJob job;
    job.options = *typed->options;
    // held is captured by value, so the worker uses this snapshot and never calls source_.options.
    // For an encoding that is not held, options is left as it was.
    job.encodeTexts = [held](rowsmith::OptionState& options, rowsmith::Encoding encoding) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (kHeldEncodings[i] != encoding)
                continue;
            if (!held[i].options)
                throw rowsmith::Error(held[i].failure);
            options = *held[i].options;
        }
    };
    job.encoding = source_.encoding;
    job.lineBreak = source_.lineBreak;
    if (ui->CheckBoxSelected->isChecked()) {
        const SelectLinesSettings& last = source_.lastSelection;
        rowsmith::MatchRule rule{last.kind, last.text.toStdString(), last.invert};
        // A pattern that does not compile stops the run before it starts.
        rowsmith::LineMatcher(rule, rowsmith::Encoding::Utf8);
        job.match = std::move(rule);
    }
    return job;
}

void ManyFilesDialog::StartClick() {
    if (running())
        return;
    const QStringList names = files();
    if (names.isEmpty()) {
        dialogs_.message(this, kTitle, QStringLiteral("ファイルを追加してください"));
        return;
    }
    std::string folder;
    if (ui->RadioButtonFolder->isChecked()) {
        if (ui->TargetFolderEdit->text().isEmpty()) {
            dialogs_.message(this, kTitle, QStringLiteral("保存先のフォルダーを選んでください"));
            return;
        }
        // Converted to the local 8-bit file name encoding, because the engine takes std::string
        // paths.
        folder = QFile::encodeName(ui->TargetFolderEdit->text()).toStdString();
    }
    // Settings a pass would refuse are shown as a pass shows them.
    rowsmith::FileConversionJob job;
    if (!RunGuarded(dialogs_, [&] { job = MakeJob(); }))
        return;
    // Writing in place asks once for the whole list; writing to a folder asks about clashes in
    // AskReplace instead.
    if (folder.empty() &&
        !dialogs_.askYesNo(
            this, kTitle,
            QStringLiteral("%1 個のファイルを元のファイルに上書きします。よろしいですか？")
                .arg(names.size())))
        return;

    // One flag per listed file; with no target folder nothing is skipped.
    std::vector<bool> skip(static_cast<std::size_t>(names.size()), false);
    if (!folder.empty()) {
        const std::optional<std::vector<bool>> asked = AskReplace(names, folder);
        if (!asked)
            return;
        skip = *asked;
    }

    // running_ holds every listed file by row; rows_ and given_ hold only the unskipped ones, in
    // the same order, so given_[i] is the file of row rows_[i]. Example: rows 0 to 3 with row 1
    // skipped give rows_ = {0, 2, 3}, and the engine's index 1 is table row 2.
    running_.clear();
    for (const QString& name : names)
        running_.push_back(QFile::encodeName(name).toStdString());
    skip_ = std::move(skip);
    rows_.clear();
    given_.clear();
    for (std::size_t row = 0; row < running_.size(); ++row) {
        if (!skip_[row]) {
            rows_.push_back(row);
            given_.push_back(running_[row]);
        }
    }
    // Setting 0 first drops the previous run's items before the new rows are made.
    ui->ResultTable->setRowCount(0);
    ui->ResultTable->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto* file = new QTableWidgetItem(QFileInfo(names[row]).fileName());
        file->setToolTip(names[row]);
        ui->ResultTable->setItem(row, 0, file);
        for (int column = 1; column < 4; ++column)
            ui->ResultTable->setItem(row, column, new QTableWidgetItem());
        if (skip_[static_cast<std::size_t>(row)])
            SetResult(row,
                      QStringLiteral(
                          "スキップしました。保存先のフォルダーに同じ名前のファイルがあります。"));
        else
            SetResult(row, QStringLiteral("待機中"));
    }
    ui->ResultTable->setCurrentCell(0, 0);
    // begun_ is one past the last row that has begun; RunEnded uses it to find the file that was
    // under way.
    converted_ = failed_ = begun_ = 0;
    skipped_ = static_cast<std::size_t>(std::count(skip_.begin(), skip_.end(), true));
    warnings_.clear();
    stop_ = false;
    ui->ProgressBar->setValue(0);
    ui->LabelSummary->clear();
    SetRunning(true);

    // The thread captures this; the join in RunEnded or in the destructor keeps it from outliving
    // the dialog.
    worker_ = std::thread([this, job = std::move(job), folder = std::move(folder)] {
        // Queued calls run on the dialog's thread, where the widgets and warnings_ are changed.
        const auto post = [this](auto step) {
            QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
        };
        // Set by the file-start callback and read by warn and progress, all on the worker thread,
        // so each warning and each progress report is tagged with the row of the file under way.
        std::size_t current = 0;
        rowsmith::FileConversionIo io;
        // A warning of a pass (a number wider than its width) goes beside
        // the file's result.
        io.warn = [&](rowsmith::ErrorKind kind) {
            // Keyed by row; a later warning for the same row replaces the earlier one.
            post([this, current, kind] { warnings_[current] = kind; });
        };
        io.progress = [&](std::uint64_t done, std::uint64_t total) {
            // A total of 0 posts no progress.
            if (total > 0) {
                const double fraction = static_cast<double>(done) / static_cast<double>(total);
                post([this, current, fraction] { Progressed(current, fraction); });
            }
            // Once stop_ is set, returning false here makes the engine stop at this report.
            return !stop_;
        };
        bool finished = false;
        try {
            // The engine is given the files not skipped; the window speaks
            // of rows.
            finished = rowsmith::ConvertFiles(
                given_, folder, job, io,
                [&](std::size_t index) {
                    current = rows_[index];
                    // Called directly on the worker thread, not posted.
                    if (fileStarted_)
                        fileStarted_(current);
                    post([this, row = current] { FileBegun(row); });
                },
                [&](std::size_t index, const rowsmith::FileOutcome& outcome) {
                    // outcome is copied into the queued call, so the queued call does not refer
                    // back to this callback's argument.
                    post([this, row = rows_[index], outcome] { FileDone(row, outcome); });
                });
        } catch (...) {
            // Only a failure outside any file (out of memory) reaches here.
        }
        // Posted last, so it runs after every FileBegun and FileDone posted before it.
        post([this, finished] { RunEnded(finished); });
    });
}

void ManyFilesDialog::SetRunning(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->FileList, ui->AddButton, ui->FolderButton, ui->FilterEdit, ui->RemoveButton,
             ui->GroupBoxW1, ui->CheckBoxSelected, ui->StartButton, ui->CloseButton})
        control->setEnabled(!running);
    ui->StopButton->setEnabled(running);
    // Focus goes to whichever of Start and Stop is now enabled.
    if (running)
        ui->StopButton->setFocus();
    else
        ui->StartButton->setFocus();
}

void ManyFilesDialog::FileBegun(std::size_t index) {
    // One past the row, so 0 means no file has begun.
    begun_ = index + 1;
    SetResult(static_cast<int>(index), QStringLiteral("変換中..."));
    ui->ResultTable->scrollToItem(ui->ResultTable->item(static_cast<int>(index), 0));
    Progressed(index, 0);
}

void ManyFilesDialog::Progressed(std::size_t index, double fraction) {
    // Thousandths over all listed rows, skipped rows included. Example: with 4 rows and row 2 half
    // done, 1000 * (2 + 0.5) / 4 = 625.
    const double whole = static_cast<double>(running_.size());
    ui->ProgressBar->setValue(
        static_cast<int>(1000 * (static_cast<double>(index) + fraction) / whole));
}

void ManyFilesDialog::FileDone(std::size_t index, const rowsmith::FileOutcome& outcome) {
    const int row = static_cast<int>(index);
    using Status = rowsmith::FileOutcome::Status;
    switch (outcome.status) {
    case Status::Converted: {
        ++converted_;
        ui->ResultTable->item(row, 1)->setText(
            QString::fromStdString(rowsmith::FormatName(outcome.result.format)));
        ui->ResultTable->item(row, 2)->setText(QString::number(outcome.result.linesConverted));
        // A target equal to the source path means the file was written in place; otherwise the
        // result names where it went.
        QString text = outcome.target == running_[index]
                           ? QStringLiteral("変換しました。")
                           : QStringLiteral("変換しました。書き込み先: %1")
                                 .arg(QFile::decodeName(outcome.target.c_str()));
        if (const auto warning = warnings_.find(index); warning != warnings_.end())
            text +=
                QStringLiteral(" (%1)").arg(FromUtf8(rowsmith::MessageFor(warning->second).text));
        SetResult(row, text);
        break;
    }
    // Counted neither as converted nor as failed; RunEnded's summary reports such files as
    // duplicates.
    case Status::AlreadyConverted:
        SetResult(row, QStringLiteral("同じファイルを変換済みです。"));
        break;
    case Status::Failed: {
        ++failed_;
        // The row names its file: a failure of that file says "このファイル".
        SetResult(row,
                  QStringLiteral("失敗: %1").arg(FailureText(outcome.failure, running_[index])),
                  QStringLiteral("失敗: %1").arg(FailureText(outcome.failure)));
        break;
    }
    }
    // Moves the bar to the start of the next row.
    Progressed(index + 1, 0);
}

void ManyFilesDialog::SetResult(int row, const QString& text, const QString& detail) {
    QTableWidgetItem* result = ui->ResultTable->item(row, 3);
    // The whole text where the column cuts it short.
    result->setToolTip(text);
    // By default the detail is "path: text", with the full path taken from column 0's tooltip. It
    // is stored under Qt::UserRole before setText, so the itemChanged handler already finds it.
    result->setData(Qt::UserRole, detail.isEmpty()
                                      ? QStringLiteral("%1: %2").arg(
                                            ui->ResultTable->item(row, 0)->toolTip(), text)
                                      : detail);
    result->setText(text);
}

void ManyFilesDialog::ShowDetail() {
    const int row = ui->ResultTable->currentRow();
    // With no current row (-1, as after the table is cleared) the detail is emptied.
    QTableWidgetItem* result = row < 0 ? nullptr : ui->ResultTable->item(row, 3);
    ui->ResultDetail->setText(result ? result->data(Qt::UserRole).toString() : QString());
    ui->ResultDetail->setCursorPosition(0);
}

void ManyFilesDialog::ClearResults() {
    // A running run keeps its results.
    if (running())
        return;
    ui->ResultTable->setRowCount(0);
    ui->ResultDetail->clear();
    ui->LabelSummary->clear();
    FitWrapped(ui->LabelSummary);
    ui->ProgressBar->setValue(0);
}

void ManyFilesDialog::FitWrapped(QLabel* label) {
    // The layout's minimum counts one line of a label that wraps; at the
    // dialog's narrowest it may take more, which would then be taken from
    // the controls around it.
    label->setMinimumHeight(0);
    const QMargins margins = layout()->contentsMargins();
    // The width the label gets at the dialog's narrowest is the layout's minimum width less its
    // left and right margins; the label claims the height it needs to wrap at that width, or none
    // when it is empty.
    const int width = layout()->minimumSize().width() - margins.left() - margins.right();
    label->setMinimumHeight(label->text().isEmpty() ? 0 : label->heightForWidth(width));
}

// Returns one skip flag per file, or nullopt when the user cancels. Sources are identified by
// device and inode, so a target that is itself one of the listed files, under any path, is not
// counted as a clash.
std::optional<std::vector<bool>> ManyFilesDialog::AskReplace(const QStringList& names,
                                                             const std::string& folder) {
    using FileId = std::pair<dev_t, ino_t>;
    std::vector<std::string> files;
    std::set<FileId> sources;
    for (const QString& name : names) {
        files.push_back(QFile::encodeName(name).toStdString());
        struct stat st {};
        if (::stat(files.back().c_str(), &st) == 0)
            sources.emplace(st.st_dev, st.st_ino);
    }
    // A target there that is no file of the list would be replaced; one
    // that is, the run refuses to write. Anything but a regular file is
    // refused before its target is looked at.
    std::vector<bool> replaces(files.size(), false);
    std::set<std::string> targets;
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat source {};
        if (::stat(files[i].c_str(), &source) != 0 || !S_ISREG(source.st_mode))
            continue;
        const std::string target = rowsmith::TargetOf(files[i], folder);
        struct stat there {};
        // lstat, so a dangling link at the target still counts as present.
        if (::lstat(target.c_str(), &there) != 0)
            continue;
        struct stat followed {};
        if (::stat(target.c_str(), &followed) == 0 &&
            sources.contains(FileId{followed.st_dev, followed.st_ino}))
            continue;
        replaces[i] = true;
        // A set, so two sources with the same target are counted once in the question.
        targets.insert(target);
    }
    if (targets.empty())
        return replaces;
    const int choice = dialogs_.askChoice(
        this, kTitle,
        QStringLiteral("保存先のフォルダー %1 には、書き込むファイルと同じ名前のファイルが %2 "
                       "個あります。上書きしますか？")
            .arg(ui->TargetFolderEdit->text())
            .arg(targets.size()),
        {QStringLiteral("上書き(&O)"), QStringLiteral("スキップ(&S)"), QStringLiteral("中止(&C)")});
    // Choice 0 (overwrite) skips nothing; choice 1 (skip) skips the clashing files; any other
    // answer cancels the run.
    if (choice == 0)
        return std::vector<bool>(files.size(), false);
    if (choice == 1)
        return replaces;
    return std::nullopt;
}

void ManyFilesDialog::RunEnded(bool finished) {
    // The worker posted this as its last step, so the join returns once the thread has finished.
    if (worker_.joinable())
        worker_.join();
    const std::size_t total = running_.size();
    if (finished) {
        ui->ProgressBar->setValue(ui->ProgressBar->maximum());
    } else {
        // The file under way stays as it was; those after it were not begun.
        for (std::size_t i = begun_ == 0 ? 0 : begun_ - 1; i < total; ++i) {
            if (skip_[i])
                continue;
            SetResult(static_cast<int>(i), i + 1 == begun_
                                               ? QStringLiteral("中止しました。元のままです。")
                                               : QStringLiteral("未処理です。"));
        }
    }
    // Rows that were neither converted, failed nor skipped: on a stop, those left unchanged; on a
    // finished run, those reported as already converted.
    const std::size_t left = total - converted_ - failed_ - skipped_;
    QString summary = QStringLiteral("%1 個のうち %2 個を変換、%3 個が失敗")
                          .arg(total)
                          .arg(converted_)
                          .arg(failed_);
    if (skipped_ > 0)
        summary += QStringLiteral("、%1 個をスキップ").arg(skipped_);
    if (!finished)
        summary += QStringLiteral("、中止により %1 個は元のまま").arg(left);
    else if (left > 0)
        summary += QStringLiteral("、%1 個は重複").arg(left);
    ui->LabelSummary->setText(summary + QStringLiteral("。"));
    FitWrapped(ui->LabelSummary);
    // The first file that failed is shown, its result whole below the table.
    for (int row = 0; row < ui->ResultTable->rowCount(); ++row) {
        // Relies on the "失敗" prefix that FileDone puts on each failure.
        if (ui->ResultTable->item(row, 3)->text().startsWith(QStringLiteral("失敗"))) {
            ui->ResultTable->setCurrentCell(row, 0);
            ui->ResultTable->scrollToItem(ui->ResultTable->item(row, 0));
            break;
        }
    }
    SetRunning(false);
    emit runEnded();
}

void ShowManyFilesDialog(QWidget* window, Dialogs& dialogs, ManyFilesSource source) {
    // The dialog lives on this stack, so once exec returns its destructor stops and joins any
    // worker.
    ManyFilesDialog dialog(std::move(source), dialogs, window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}
