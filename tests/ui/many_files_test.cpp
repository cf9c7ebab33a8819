// "複数のファイルに適用" through the real window and dialog: the files come out
// as `rowsmith-cli --in-place` with the same options makes them of copies,
// failures are named in the table, a stop leaves the file under way as it
// was, and into a folder the sources stay as they were.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ManyFiles.h"
#include "modal_script.h"
#include "tests/support/encoded_text.h"
#include "tests/support/many_files.h"
#include "tests/support/run_program.h"
#include "window_helpers.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

struct Window {
    QTemporaryDir dir;
    ShownForm w;

    std::string path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void makeFiles(const std::string& folder) const {
        ASSERT_TRUE(many_files::MakeFiles(path(folder)));
    }
    std::vector<std::string> filesIn(const std::string& folder) const {
        return many_files::FilesIn(path(folder));
    }
    std::map<std::string, std::string> contents(const std::string& folder) const {
        return many_files::Contents(path(folder));
    }
    // The batch command with `options` over every file of `folder`.
    void runCli(std::vector<std::string> options, const std::string& folder) const {
        options.insert(options.begin(), ROWSMITH_CLI_PATH);
        options.push_back("--in-place");
        for (const std::string& file : filesIn(folder))
            options.push_back(file);
        EXPECT_EQ(run_program::Run(options), 1); // the files that fail are named
    }

    void click(const char* name) const { w.click(name); }
    void type(const char* edit, const char* text) const {
        auto* line = w.operator()<QLineEdit>(edit);
        ShownForm::ShowPageOf(line);
        line->selectAll();
        line->insert(QString::fromUtf8(text));
    }
    // Letters swapped, a text at each end; lines ended by LF.
    void setOptions() const {
        click("CheckBoxT1");
        click("RadioButtonH3");
        click("CheckBoxT3");
        click("CheckBoxM1");
        type("EditM1", "【");
        click("CheckBoxM3");
        type("EditM3", "】");
        w.operator()<QComboBox>("ComboBoxE2")->setCurrentIndex(1);
    }

    // Opens the dialog from the menu, runs `act` on it, then closes it.
    void withDialog(const std::function<void(ManyFilesDialog&)>& act) const {
        ModalScript script({[&](QWidget* top) {
            auto* dialog = qobject_cast<ManyFilesDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            Find<QPushButton>(*dialog, "CloseButton")->click();
        }});
        Find<QAction>(*w.form, "ManyFiles1")->trigger();
        EXPECT_TRUE(script.done());
    }
};

// Presses "開始" and waits for the run to end.
void Start(ManyFilesDialog& dialog) {
    QSignalSpy ended(&dialog, &ManyFilesDialog::runEnded);
    Find<QPushButton>(dialog, "StartButton")->click();
    ASSERT_TRUE(ended.wait(600'000));
}

// The table by file name: encoding, lines converted, result.
std::map<std::string, std::vector<std::string>> Table(const ManyFilesDialog& dialog) {
    const auto* table = Find<QTableWidget>(dialog, "ResultTable");
    std::map<std::string, std::vector<std::string>> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        std::vector<std::string>& cells =
            rows[fs::path(Utf8(table->item(row, 0)->text())).filename().string()];
        for (int column = 1; column < 4; ++column)
            cells.push_back(Utf8(table->item(row, column)->text()));
    }
    return rows;
}

const std::vector<std::string> kCliOptions = {"--case", "swap", "--head", "【",
                                              "--tail", "】",   "--eol",  "lf"};

TEST(ManyFiles, EachFileAsTheBatchCommandMakesItWithFailuresNamed) {
    Window win;
    win.makeFiles("a");
    win.makeFiles("b");
    win.setOptions();
    std::map<std::string, std::vector<std::string>> table;
    QString summary;
    win.withDialog([&](ManyFilesDialog& dialog) {
        QStringList names;
        for (const std::string& file : win.filesIn("a"))
            names << QString::fromStdString(file);
        win.w.log->fileLists.push_back(names);
        Find<QPushButton>(dialog, "AddButton")->click();
        EXPECT_EQ(dialog.files().size(), names.size());
        win.w.log->answers.push_back(true);
        Start(dialog);
        table = Table(dialog);
        summary = Find<QLabel>(dialog, "LabelSummary")->text();
    });
    win.runCli(kCliOptions, "b");
    EXPECT_EQ(win.contents("a"), win.contents("b"));
    EXPECT_EQ(table["ShiftJis-crlf.txt"][0], "Shift_JIS");
    EXPECT_EQ(table["Utf16BE-lf.txt"][1], std::to_string(encoded_text::kSentences.size()));
    EXPECT_EQ(table["fifo.txt"][2].rfind("失敗: cannot convert", 0), 0u) << table["fifo.txt"][2];
    EXPECT_EQ(table["read-only.txt"][2].rfind("失敗: cannot write", 0), 0u);
    EXPECT_EQ(Utf8(summary), "14 個のうち 12 個を変換、2 個が失敗。");
    // Asked once, before anything was written.
    const auto questions =
        std::count_if(win.w.log->shown.begin(), win.w.log->shown.end(),
                      [](const auto& e) { return e.kind == DialogLog::Kind::Question; });
    EXPECT_EQ(questions, 1);
}

// Stopped as the second file begins: the first is converted, the rest stay
// as they were; "No" to the question would have written nothing.
TEST(ManyFiles, StopLeavesTheFileUnderWayAndTheRestAsTheyWere) {
    Window win;
    win.makeFiles("a");
    win.setOptions();
    const std::map<std::string, std::string> before = win.contents("a");
    const std::vector<std::string> files = {win.path("a/ShiftJis-crlf.txt"),
                                            win.path("a/EucJp-lf.txt"), win.path("a/Utf8-lf.txt")};
    std::map<std::string, std::vector<std::string>> table;
    win.withDialog([&](ManyFilesDialog& dialog) {
        QStringList names;
        for (const std::string& file : files)
            names << QString::fromStdString(file);
        dialog.addFiles(names);
        win.w.log->answers.push_back(false);
        Find<QPushButton>(dialog, "StartButton")->click();
        EXPECT_FALSE(dialog.running());
        dialog.setFileStartedHook([&dialog](std::size_t index) {
            if (index == 1)
                dialog.requestStop();
        });
        win.w.log->answers.push_back(true);
        Start(dialog);
        table = Table(dialog);
    });
    const std::map<std::string, std::string> after = win.contents("a");
    EXPECT_NE(after.at("ShiftJis-crlf.txt"), before.at("ShiftJis-crlf.txt"));
    EXPECT_EQ(after.at("EucJp-lf.txt"), before.at("EucJp-lf.txt"));
    EXPECT_EQ(after.at("Utf8-lf.txt"), before.at("Utf8-lf.txt"));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(table["EucJp-lf.txt"][2], "中止しました (元のまま)");
    EXPECT_EQ(table["Utf8-lf.txt"][2], "未処理");
}

// Into a folder, over the lines "行の選択" last looked for: the sources stay
// as they were, the files written are the batch command's with --match.
TEST(ManyFiles, IntoAFolderOverTheLinesOfTheLastSelection) {
    Window win;
    win.makeFiles("a");
    win.makeFiles("b");
    fs::create_directory(win.path("out"));
    win.setOptions();
    // The settings tried last count, whether or not they selected lines.
    SelectLinesSettings rule;
    rule.kind = rowsmith::MatchKind::RegularExpression;
    rule.text = QStringLiteral("[a-z]{3}");
    win.w.log->lineChoices.push_back(rule);
    Find<QAction>(*win.w.form, "SelectLines1")->trigger();
    const std::map<std::string, std::string> sources = win.contents("a");
    win.withDialog([&](ManyFilesDialog& dialog) {
        win.w.log->choices.push_back(QString::fromStdString(win.path("a")));
        Find<QPushButton>(dialog, "FolderButton")->click();
        // The name filter "*.txt" takes them all but the FIFO.
        EXPECT_EQ(dialog.files().size(), 13);
        win.w.log->choices.push_back(QString::fromStdString(win.path("out")));
        Find<QPushButton>(dialog, "TargetFolderButton")->click();
        EXPECT_TRUE(Find<QRadioButton>(dialog, "RadioButtonFolder")->isChecked());
        Find<QCheckBox>(dialog, "CheckBoxSelected")->click();
        Start(dialog);
    });
    EXPECT_EQ(win.contents("a"), sources);
    std::vector<std::string> options = kCliOptions;
    options.insert(options.end(), {"--match", "[a-z]{3}"});
    win.runCli(options, "b");
    std::map<std::string, std::string> expected = win.contents("b");
    expected.erase("fifo.txt");
    expected.erase("read-only.txt");
    std::map<std::string, std::string> written = win.contents("out");
    EXPECT_EQ(written.count("read-only.txt"), 1u); // a new file, not the source
    written.erase("read-only.txt");
    EXPECT_EQ(written, expected);
    // No question: nothing is overwritten.
    for (const DialogLog::Entry& entry : win.w.log->shown)
        EXPECT_NE(entry.kind, DialogLog::Kind::Question);
}

// A number wider than its width goes in unpadded, as a pass puts it, and
// the table says so beside the file.
TEST(ManyFiles, ANumberTooWideIsToldBesideItsFile) {
    Window win;
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "line\r\n";
    many_files::WriteFile(win.path("twelve.txt"), lines);
    win.click("CheckBoxT2");
    win.click("RadioButtonR3");
    std::map<std::string, std::vector<std::string>> table;
    win.withDialog([&](ManyFilesDialog& dialog) {
        dialog.addFiles({QString::fromStdString(win.path("twelve.txt"))});
        win.w.log->answers.push_back(true);
        Start(dialog);
        table = Table(dialog);
    });
    EXPECT_EQ(table["twelve.txt"][1], "12");
    EXPECT_NE(table["twelve.txt"][2].find("挿入番号が桁合わせ幅を超えました"), std::string::npos)
        << table["twelve.txt"][2];
    EXPECT_EQ(many_files::Contents(win.path("")).at("twelve.txt").substr(0, 14),
              "0line\r\n1line\r\n");
}

// The list: a folder dropped adds the files the name filter takes, a file
// dropped is listed once however often it comes, "削除" takes the files
// selected off.
TEST(ManyFiles, DroppedFilesAndFoldersJoinTheListOnce) {
    Window win;
    win.makeFiles("a");
    const auto drop = [](ManyFilesDialog& dialog, const std::vector<std::string>& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names)
            urls << QUrl::fromLocalFile(QString::fromStdString(name));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&dialog, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&dialog, &dropped);
    };
    win.withDialog([&](ManyFilesDialog& dialog) {
        auto* filter = Find<QLineEdit>(dialog, "FilterEdit");
        filter->selectAll();
        filter->insert(QStringLiteral("*-lf.txt;read-*"));
        drop(dialog, {win.path("a")});
        EXPECT_EQ(dialog.files().size(), 7);
        drop(dialog, {win.path("a/Utf8-lf.txt"), win.path("a/fifo.txt")});
        EXPECT_EQ(dialog.files().size(), 8);
        auto* list = Find<QListWidget>(dialog, "FileList");
        list->clearSelection();
        list->item(0)->setSelected(true);
        list->item(7)->setSelected(true);
        Find<QPushButton>(dialog, "RemoveButton")->click();
        EXPECT_EQ(dialog.files().size(), 6);
        EXPECT_FALSE(dialog.files().contains(QString::fromStdString(win.path("a/fifo.txt"))));
    });
}

// A pattern of "行の選択" that does not compile stops the run before it
// asks anything or writes anything, shown as a pass shows a failure.
TEST(ManyFiles, APatternThatDoesNotCompileStartsNothing) {
    Window win;
    many_files::WriteFile(win.path("one.txt"), "abc\r\n");
    win.click("CheckBoxT1");
    SelectLinesSettings rule;
    rule.kind = rowsmith::MatchKind::RegularExpression;
    rule.text = QStringLiteral("(");
    win.w.log->lineChoices.push_back(rule);
    Find<QAction>(*win.w.form, "SelectLines1")->trigger();
    const std::size_t shownBefore = win.w.log->shown.size();
    win.withDialog([&](ManyFilesDialog& dialog) {
        dialog.addFiles({QString::fromStdString(win.path("one.txt"))});
        Find<QCheckBox>(dialog, "CheckBoxSelected")->click();
        Find<QPushButton>(dialog, "StartButton")->click();
        EXPECT_FALSE(dialog.running());
    });
    ASSERT_EQ(win.w.log->shown.size(), shownBefore + 1);
    EXPECT_EQ(win.w.log->shown.back().kind, DialogLog::Kind::Exception);
    EXPECT_EQ(many_files::Contents(win.path("")).at("one.txt"), "abc\r\n");
}

} // namespace
