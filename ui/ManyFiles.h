// The dialog "複数のファイルに適用": the pass that "変換開始" would run now over
// a whole file, run over a list of files, each into itself (replaced safely,
// as the save replaces a file) or into a folder of their own names. The
// files are converted by the batch command's engine on a thread of their
// own, so the window stays alive; a progress bar and a table tell how far
// the work is and what came of each file. Built from ManyFilesDialog.ui.
#pragma once

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Dialogs.h"
#include "core/convert/conversion.h"
#include "core/convert/messages.h"
#include "core/files/file_conversion.h"
#include "core/text/encoding.h"

namespace Ui {
class ManyFilesDialog;
}

class QDragEnterEvent;
class QLabel;
class QDropEvent;

// What the dialog takes from the window when it opens.
struct ManyFilesSource {
    // The option state a pass of the window would take for lines held in an
    // encoding, whole, its texts in that encoding; throws what that pass
    // would throw for them (a text the encoding cannot hold).
    std::function<rowsmith::OptionState(rowsmith::Encoding heldEncoding)> options;
    rowsmith::EncodingChoice encoding; // "文字コード"; none: each file's own
    rowsmith::LineBreak lineBreak = rowsmith::LineBreak::CrLf;
    // The settings "行の選択" last tried, for "行の選択の条件で".
    SelectLinesSettings lastSelection;
};

class ManyFilesDialog : public QDialog {
    Q_OBJECT

public:
    ManyFilesDialog(ManyFilesSource source, Dialogs& dialogs, QWidget* parent = nullptr);
    // A run under way is stopped first (as "中止" stops it).
    ~ManyFilesDialog() override;

    // Adds files to the list (a folder: its files that the name filter
    // takes); a file listed already is not listed twice.
    void addFiles(const QStringList& names);
    QStringList files() const;
    bool running() const { return worker_.joinable(); }

    // Asks the run to stop: the file under way stays as it was. Safe from
    // any thread.
    void requestStop() { stop_ = true; }
    // For tests: called on the worker thread before each file is begun.
    void setFileStartedHook(std::function<void(std::size_t index)> hook) {
        fileStarted_ = std::move(hook);
    }

    // Closing while a run is under way stops it first.
    void reject() override;

signals:
    // The run has ended, its summary shown.
    void runEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddClick();
    void FolderClick();
    void RemoveClick();
    void TargetFolderClick();
    // "変換設定ファイル(&J)...": the settings of a job file instead of the
    // window's.
    void JobFileClick();
    void StartClick();
    void TargetChange();
    // Into a folder: asks once what to do with the files there that the run
    // would replace. Nothing when the run is not to start; otherwise, for each
    // of `names`, whether it is skipped.
    std::optional<std::vector<bool>> AskReplace(const QStringList& names,
                                                const std::string& folder);
    // The results of the last run go once the list they were of changes.
    void ClearResults();
    // The row's result in the table and, whole, in the field below it.
    void SetResult(int row, const QString& text, const QString& detail = {});
    void ShowDetail();
    // Room for all the lines of a label that wraps, at the dialog's narrowest.
    void FitWrapped(QLabel* label);
    // Builds the engine's job from the window's state; throws what a pass
    // would throw for settings that no file can take.
    rowsmith::FileConversionJob MakeJob() const;
    void ShowJob();
    void SetRunning(bool running);
    // On the window's thread, as the worker tells it.
    void FileBegun(std::size_t index);
    void FileDone(std::size_t index, const rowsmith::FileOutcome& outcome);
    void Progressed(std::size_t index, double fraction);
    void RunEnded(bool finished);

    std::unique_ptr<Ui::ManyFilesDialog> ui;
    ManyFilesSource source_;
    QString jobFile_; // the job file whose settings are used; empty: the window's
    Dialogs& dialogs_;
    // The names as the engine takes them, one per row of the table.
    std::vector<std::string> running_;
    // The row of each file the engine is given (the files not skipped).
    std::vector<std::size_t> rows_;
    std::vector<std::string> given_;
    std::vector<bool> skip_; // by row: left as it was, its target not replaced
    std::size_t converted_ = 0;
    std::size_t failed_ = 0;
    std::size_t skipped_ = 0;
    std::size_t begun_ = 0;
    // The warnings of the files done, by index.
    std::map<std::size_t, rowsmith::ErrorKind> warnings_;
    std::atomic<bool> stop_ = false;
    std::function<void(std::size_t)> fileStarted_;
    std::thread worker_;
};

// "複数のファイルに適用(&M)...": the dialog over `window`, until it is closed.
void ShowManyFilesDialog(QWidget* window, Dialogs& dialogs, ManyFilesSource source);
