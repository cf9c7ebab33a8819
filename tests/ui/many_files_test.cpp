// "複数のファイルに適用" through the real window and dialog: small files in
// every encoding come out as the bytes written here, failures are named in
// Japanese in the table, a stop leaves the file under way as it was, into a
// folder the sources stay as they were and the files there are replaced,
// skipped or left as asked. The dialog fits a screen of 640 x 480 and is
// worked by keyboard.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ManyFiles.h"
#include "modal_script.h"
#include "tests/support/encoded_text.h"
#include "tests/support/many_files.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace fs = std::filesystem;

namespace {

// The characters of the fixtures byte for byte in each encoding, from its
// code table: ア (its Shift-JIS trail byte is "A", which must not change
// case), 日本, 語, and 【 and 】, the texts put at each end of a line.
struct Coded {
    enum class Ascii { Bytes, Utf16LE, Utf16BE };
    const char* name;
    std::string bom, a, nihon, go, open, close;
    Ascii wide = Ascii::Bytes;

    // ASCII text as the encoding writes it.
    std::string ascii(std::string_view text) const {
        std::string bytes;
        for (const char c : text) {
            if (wide == Ascii::Utf16BE)
                bytes += '\0';
            bytes += c;
            if (wide == Ascii::Utf16LE)
                bytes += '\0';
        }
        return bytes;
    }
    // "アAb日本" and "abc語", each ended by CR LF.
    std::string input() const {
        return bom + a + ascii("Ab") + nihon + ascii("\r\n") + ascii("abc") + go + ascii("\r\n");
    }
    // Every line converted: letters swapped, 【 and 】 at the ends, LF.
    std::string converted() const {
        return bom + open + a + ascii("aB") + nihon + close + ascii("\n") + open + ascii("ABC") +
               go + close + ascii("\n");
    }
    // Only the line that "[a-z]{3}" picks converted; every line ends with LF.
    std::string matched() const {
        return bom + a + ascii("Ab") + nihon + ascii("\n") + open + ascii("ABC") + go + close +
               ascii("\n");
    }
};

const Coded kCoded[] = {
    {"ShiftJis", "", "\x83\x41", "\x93\xFA\x96\x7B", "\x8C\xEA", "\x81\x79", "\x81\x7A"},
    {"EucJp", "", "\xA5\xA2", "\xC6\xFC\xCB\xDC", "\xB8\xEC", "\xA1\xDA", "\xA1\xDB"},
    {"Utf8", "", "\xE3\x82\xA2", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE3\x80\x90",
     "\xE3\x80\x91"},
    {"Utf8Bom", "\xEF\xBB\xBF", "\xE3\x82\xA2", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E",
     "\xE3\x80\x90", "\xE3\x80\x91"},
    {"Utf16LE", "\xFF\xFE", "\xA2\x30", "\xE5\x65\x2C\x67", "\x9E\x8A", "\x10\x30", "\x11\x30",
     Coded::Ascii::Utf16LE},
    {"Utf16BE", "\xFE\xFF", "\x30\xA2", "\x65\xE5\x67\x2C", "\x8A\x9E", "\x30\x10", "\x30\x11",
     Coded::Ascii::Utf16BE},
};

// Not converted either way: no run of three small letters, nothing to swap.
const std::string kReadOnlyBytes = "RO 1\r\n";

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
    // Into `folder` (made): a fixture file per encoding, "<name>.txt", with
    // CR LF.
    void makeFixtures(const std::string& folder) const;

    void click(const char* name) const { w.click(name); }
    void type(const char* edit, const char* text) const { w.type(edit, text); }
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

void Window::makeFixtures(const std::string& folder) const {
    fs::create_directories(path(folder));
    for (const Coded& coded : kCoded)
        WriteFile(path(folder + "/" + coded.name + ".txt"), coded.input());
    WriteFile(path(folder + "/read-only.txt"), kReadOnlyBytes);
    fs::permissions(path(folder + "/read-only.txt"), fs::perms::owner_read);
    ASSERT_EQ(::mkfifo(path(folder + "/fifo.txt").c_str(), 0600), 0);
}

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

TEST(ManyFiles, EachFileAsWrittenHereWithFailuresNamed) {
    Window win;
    win.makeFixtures("a");
    win.setOptions();
    std::map<std::string, std::vector<std::string>> table;
    QString summary, detail;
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
        detail = Find<QLineEdit>(dialog, "ResultDetail")->text();
    });
    std::map<std::string, std::string> expected = {{"read-only.txt", kReadOnlyBytes},
                                                   {"fifo.txt", "FIFO"}};
    for (const Coded& coded : kCoded)
        expected[std::string(coded.name) + ".txt"] = coded.converted();
    EXPECT_EQ(win.contents("a"), expected);
    EXPECT_EQ(table["ShiftJis.txt"],
              (std::vector<std::string>{"Shift_JIS", "2", "変換しました。"}));
    EXPECT_EQ(table["Utf16BE.txt"][1], "2");
    EXPECT_EQ(table["fifo.txt"][2],
              "失敗: このファイルは通常のファイルではないため、変換しません。");
    EXPECT_EQ(table["read-only.txt"][2], "失敗: このファイルに書き込めません。読み取り専用です。");
    EXPECT_EQ(Utf8(summary), "8 個のうち 6 個を変換、2 個が失敗。");
    // The first failure is the current row, its result whole below the table.
    EXPECT_EQ(Utf8(detail), "失敗: ファイル " + win.path("a/fifo.txt") +
                                " は通常のファイルではないため、変換しません。");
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
    EXPECT_EQ(table["EucJp-lf.txt"][2], "中止しました。元のままです。");
    EXPECT_EQ(table["Utf8-lf.txt"][2], "未処理です。");
}

// Into a folder, over the lines "行の選択" last looked for: the sources stay
// as they were, the files written have only the lines the rule picks
// converted.
TEST(ManyFiles, IntoAFolderOverTheLinesOfTheLastSelection) {
    Window win;
    win.makeFixtures("a");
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
        EXPECT_EQ(dialog.files().size(), 7);
        win.w.log->choices.push_back(QString::fromStdString(win.path("out")));
        Find<QPushButton>(dialog, "TargetFolderButton")->click();
        EXPECT_TRUE(Find<QRadioButton>(dialog, "RadioButtonFolder")->isChecked());
        Find<QCheckBox>(dialog, "CheckBoxSelected")->click();
        Start(dialog);
    });
    EXPECT_EQ(win.contents("a"), sources);
    // A new file for the read-only one, not the source; no line of it picked.
    std::map<std::string, std::string> expected = {{"read-only.txt", "RO 1\n"}};
    for (const Coded& coded : kCoded)
        expected[std::string(coded.name) + ".txt"] = coded.matched();
    EXPECT_EQ(win.contents("out"), expected);
    // No question: nothing is overwritten.
    for (const DialogLog::Entry& entry : win.w.log->shown)
        EXPECT_NE(entry.kind, DialogLog::Kind::Question);
}

// A job file's settings instead of the window's: its texts, its line break
// and its rule, the window's controls untouched.
TEST(ManyFiles, TheSettingsOfAJobFile) {
    Window win;
    win.makeFixtures("a");
    fs::create_directory(win.path("out"));
    const std::string job = win.path("swap.rsjob");
    WriteFile(job, "# as the batch command's\n--case\nswap\n--head\n【\n--tail\n】\n--eol\nlf\n"
                   "--match\n[a-z]{3}\n");
    win.withDialog([&](ManyFilesDialog& dialog) {
        win.w.log->choices.push_back(QString::fromStdString(job));
        Find<QPushButton>(dialog, "JobFileButton")->click();
        EXPECT_TRUE(Find<QCheckBox>(dialog, "CheckBoxSelected")->isChecked());
        const std::string shown = Utf8(Find<QLabel>(dialog, "LabelJob")->text());
        EXPECT_NE(shown.find("変換設定ファイル「swap.rsjob」の設定で"), std::string::npos) << shown;
        EXPECT_NE(shown.find("LF"), std::string::npos) << shown;
        win.w.log->choices.push_back(QString::fromStdString(win.path("a")));
        Find<QPushButton>(dialog, "FolderButton")->click();
        win.w.log->choices.push_back(QString::fromStdString(win.path("out")));
        Find<QPushButton>(dialog, "TargetFolderButton")->click();
        Start(dialog);
    });
    std::map<std::string, std::string> expected = {{"read-only.txt", "RO 1\n"}};
    for (const Coded& coded : kCoded)
        expected[std::string(coded.name) + ".txt"] = coded.matched();
    EXPECT_EQ(win.contents("out"), expected);
    // The window's own settings are as they were.
    EXPECT_FALSE(win.w.operator()<QCheckBox>("CheckBoxT1")->isChecked());
}

// Into a folder that holds a file of the same name as one to be written:
// asked once how many would be replaced, then replaced, skipped (and told
// so) or nothing started, as answered.
TEST(ManyFiles, FilesInTheFolderAreReplacedSkippedOrLeftAsAnswered) {
    const Coded& sjis = kCoded[0];
    const Coded& utf8 = kCoded[2];
    struct Case {
        const char* answer;
        int pick;
        std::map<std::string, std::string> out;
        const char* utf8Result; // nothing: no run
        const char* summary;
    };
    const Case cases[] = {
        {"上書き",
         0,
         {{"ShiftJis.txt", sjis.converted()},
          {"Utf8.txt", utf8.converted()},
          {"other.txt", "keep\n"}},
         "変換しました。書き込み先: ",
         "2 個のうち 2 個を変換、0 個が失敗。"},
        {"スキップ",
         1,
         {{"ShiftJis.txt", sjis.converted()}, {"Utf8.txt", "old\n"}, {"other.txt", "keep\n"}},
         "スキップしました。保存先のフォルダーに同じ名前のファイルがあります。",
         "2 個のうち 1 個を変換、0 個が失敗、1 個をスキップ。"},
        {"中止", 2, {{"Utf8.txt", "old\n"}, {"other.txt", "keep\n"}}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Window win;
        fs::create_directory(win.path("a"));
        fs::create_directory(win.path("out"));
        WriteFile(win.path("a/ShiftJis.txt"), sjis.input());
        WriteFile(win.path("a/Utf8.txt"), utf8.input());
        WriteFile(win.path("out/Utf8.txt"), "old\n");
        WriteFile(win.path("out/other.txt"), "keep\n");
        win.setOptions();
        const std::map<std::string, std::string> sources = win.contents("a");
        std::map<std::string, std::vector<std::string>> table;
        QString summary;
        win.withDialog([&](ManyFilesDialog& dialog) {
            dialog.addFiles({QString::fromStdString(win.path("a/ShiftJis.txt")),
                             QString::fromStdString(win.path("a/Utf8.txt"))});
            win.w.log->choices.push_back(QString::fromStdString(win.path("out")));
            Find<QPushButton>(dialog, "TargetFolderButton")->click();
            win.w.log->picks.push_back(c.pick);
            if (c.utf8Result) {
                Start(dialog);
            } else {
                Find<QPushButton>(dialog, "StartButton")->click();
                EXPECT_FALSE(dialog.running());
            }
            table = Table(dialog);
            summary = Find<QLabel>(dialog, "LabelSummary")->text();
        });
        EXPECT_EQ(win.contents("out"), c.out);
        EXPECT_EQ(win.contents("a"), sources);
        std::vector<std::string> questions;
        for (const DialogLog::Entry& entry : win.w.log->shown) {
            if (entry.kind == DialogLog::Kind::Question)
                questions.push_back(Utf8(entry.text));
        }
        EXPECT_EQ(questions,
                  std::vector<std::string>{"保存先のフォルダー " + win.path("out") +
                                           " には、書き込むファイルと同じ名前のファイルが "
                                           "1 個あります。上書きしますか？"});
        if (!c.utf8Result) {
            EXPECT_TRUE(table.empty());
            continue;
        }
        EXPECT_EQ(table["Utf8.txt"][2].rfind(c.utf8Result, 0), 0u) << table["Utf8.txt"][2];
        EXPECT_EQ(Utf8(summary), c.summary);
    }
}

// The folder the files are in as the target: none of them would be
// replaced (each is refused), so nothing is asked.
TEST(ManyFiles, IntoTheirOwnFolderNothingIsAskedAndEachIsRefused) {
    Window win;
    fs::create_directory(win.path("a"));
    WriteFile(win.path("a/Utf8.txt"), kCoded[2].input());
    std::map<std::string, std::vector<std::string>> table;
    win.withDialog([&](ManyFilesDialog& dialog) {
        dialog.addFiles({QString::fromStdString(win.path("a/Utf8.txt"))});
        win.w.log->choices.push_back(QString::fromStdString(win.path("a")));
        Find<QPushButton>(dialog, "TargetFolderButton")->click();
        Start(dialog);
        table = Table(dialog);
    });
    EXPECT_EQ(win.contents("a").at("Utf8.txt"), kCoded[2].input());
    EXPECT_EQ(table["Utf8.txt"][2],
              "失敗: このファイルは変換するファイルの一つのため、書き込みません。");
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
    WriteFile(win.path("twelve.txt"), lines);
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
    WriteFile(win.path("one.txt"), "abc\r\n");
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

// On a screen of 640 x 480, with room for a frame (a title bar and borders):
// the dialog fits as it opens and at its smallest, where its buttons are
// whole and the table, not they, has given way.
TEST(ManyFiles, FitsAScreenOf640By480) {
    constexpr int kWidth = 640 - 2 * 8;
    constexpr int kHeight = 480 - 40;
    Window win;
    win.withDialog([&](ManyFilesDialog& dialog) {
        EXPECT_LE(dialog.width(), kWidth);
        EXPECT_LE(dialog.height(), kHeight);
        const QSize smallest = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
        EXPECT_LE(smallest.width(), kWidth);
        EXPECT_LE(smallest.height(), kHeight);
        dialog.resize(smallest);
        QApplication::processEvents();
        for (const char* name : {"StartButton", "StopButton", "CloseButton", "AddButton",
                                 "TargetFolderButton", "ResultDetail"}) {
            auto* control = Find<QWidget>(dialog, name);
            const QRect place(control->mapTo(&dialog, QPoint(0, 0)), control->size());
            EXPECT_TRUE(dialog.rect().contains(place)) << name;
            EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
        }
        EXPECT_GT(Find<QWidget>(dialog, "ResultTable")->height(), 40);
    });
}

// By keyboard: the arrows move through the results, the field below shows
// the current row's whole result, and Tab leaves the table.
TEST(ManyFiles, TheResultsByKeyboard) {
    Window win;
    fs::create_directory(win.path("a"));
    WriteFile(win.path("a/ShiftJis.txt"), kCoded[0].input());
    WriteFile(win.path("a/read-only.txt"), kReadOnlyBytes);
    fs::permissions(win.path("a/read-only.txt"), fs::perms::owner_read);
    win.withDialog([&](ManyFilesDialog& dialog) {
        dialog.addFiles({QString::fromStdString(win.path("a/ShiftJis.txt")),
                         QString::fromStdString(win.path("a/read-only.txt"))});
        win.w.log->answers.push_back(true);
        Start(dialog);
        auto* table = Find<QTableWidget>(dialog, "ResultTable");
        auto* detail = Find<QLineEdit>(dialog, "ResultDetail");
        EXPECT_FALSE(table->tabKeyNavigation());
        EXPECT_TRUE(detail->isReadOnly());
        EXPECT_NE(detail->focusPolicy() & Qt::TabFocus, 0);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(table->currentRow(), 0);
        EXPECT_EQ(Utf8(detail->text()), win.path("a/ShiftJis.txt") + ": 変換しました。");
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(table->currentRow(), 1);
        EXPECT_EQ(Utf8(detail->text()), "失敗: ファイル " + win.path("a/read-only.txt") +
                                            " に書き込めません。読み取り専用です。");
        QTest::keyClick(table, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), detail);
        EXPECT_EQ(table->currentRow(), 1);
    });
}

// The results of a run go once the list changes: a file added, a folder
// added, a file removed, the name filter edited.
TEST(ManyFiles, ResultsGoWhenTheListChanges) {
    Window win;
    fs::create_directory(win.path("a"));
    fs::create_directory(win.path("b"));
    WriteFile(win.path("a/ShiftJis.txt"), kCoded[0].input());
    WriteFile(win.path("b/Utf8.txt"), kCoded[2].input());
    struct Case {
        const char* change;
        std::function<void(ManyFilesDialog&)> act;
    };
    const Case cases[] = {
        {"add",
         [&](ManyFilesDialog& dialog) {
             win.w.log->fileLists.push_back({QString::fromStdString(win.path("b/Utf8.txt"))});
             Find<QPushButton>(dialog, "AddButton")->click();
         }},
        {"folder",
         [&](ManyFilesDialog& dialog) {
             win.w.log->choices.push_back(QString::fromStdString(win.path("b")));
             Find<QPushButton>(dialog, "FolderButton")->click();
         }},
        {"remove",
         [&](ManyFilesDialog& dialog) {
             dialog.addFiles({QString::fromStdString(win.path("b/Utf8.txt"))});
             // Added before the run: only the removal changes the list.
             Find<QListWidget>(dialog, "FileList")->setCurrentRow(1);
         }},
        {"filter",
         [&](ManyFilesDialog& dialog) {
             QTest::keyClicks(Find<QLineEdit>(dialog, "FilterEdit"), "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        win.withDialog([&](ManyFilesDialog& dialog) {
            auto* table = Find<QTableWidget>(dialog, "ResultTable");
            auto* summary = Find<QLabel>(dialog, "LabelSummary");
            auto* progress = Find<QProgressBar>(dialog, "ProgressBar");
            auto* detail = Find<QLineEdit>(dialog, "ResultDetail");
            dialog.addFiles({QString::fromStdString(win.path("a/ShiftJis.txt"))});
            const bool removing = std::string(c.change) == "remove";
            if (removing)
                c.act(dialog);
            win.w.log->answers.push_back(true);
            Start(dialog);
            ASSERT_GT(table->rowCount(), 0);
            EXPECT_FALSE(summary->text().isEmpty());
            EXPECT_EQ(progress->value(), progress->maximum());
            EXPECT_FALSE(detail->text().isEmpty());
            if (removing)
                Find<QPushButton>(dialog, "RemoveButton")->click();
            else
                c.act(dialog);
            EXPECT_EQ(table->rowCount(), 0);
            EXPECT_TRUE(summary->text().isEmpty());
            EXPECT_EQ(progress->value(), 0);
            EXPECT_TRUE(detail->text().isEmpty());
        });
    }
}

} // namespace
