// The commands behind the menu and the buttons, driven through the real window
// with its dialogs answered: open, save, undo, the pane copies, the scroll
// synchronisation, the conversion button, the save prompt on close and the
// version dialog.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChangeMarks.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "WhereAmI.h"
#include "tests/support/encoded_text.h"
#include "tests/support/qt_test_files.h"
#include "ui/Unit2.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// These are expected dialog lines in the form dialogs() builds: the kind, the caption, a colon,
// then the text. kPrompt is the question asked before an open, a drop, a close or an exit would
// discard an unsaved pass.
const std::string kPrompt = "question 変換保存確認: 保存されていません、保存しますか？";
// Shown when the chosen file cannot be read, as for a name that does not exist in the folder.
const std::string kFileMissing = "message ファイルロードエラー: ファイルにアクセスできません";
// The pass shows this when no conversion option is ticked; the lines stay as they were, yet the
// pass still counts as made.
const std::string kNothingEnabled = "message 設定エラー: 変換項目が選択されていません";
// Shown once per pass when a serial number needs more digits than the width allows. The longer
// numbers are still written: at width one, a start of 9 gives "9a" then "10b".
const std::string kSerialTooWide = "message 連番挿入エラー: 挿入番号が桁合わせ幅を超えました";

// A shown main window working on files in a folder of its own.
struct Window {
    // Members are destroyed in reverse order, so the window is destroyed before the folder and its
    // files are removed.
    QTemporaryDir dir;
    ShownForm w;

    // Names may carry a folder part. "nowhere/out.txt" gives a path whose parent is missing,
    // "in.txt/out.txt" one whose parent is a file, and "." names the folder itself.
    QString path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name));
    }

    // Replaces any earlier file of that name, so each open() rewrites in.txt.
    void writeFile(const std::string& name, const std::string& bytes) const {
        WriteAll(path(name), bytes);
    }

    // Files in the folder other than `except`, with their bytes.
    std::map<std::string, std::string> files(const std::vector<std::string>& except) const {
        // Keyed by file name, so a command that writes an unexpected file makes the map differ
        // from the expected one.
        std::map<std::string, std::string> found;
        // QDir::Hidden also lists names starting with a dot, so no file written into the folder
        // escapes the comparison.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (std::find(except.begin(), except.end(), Utf8(name)) != except.end())
                continue;
            found[Utf8(name)] = ReadAll(dir.filePath(name));
        }
        return found;
    }

    // A file dialog's answer: a name in the folder, or "cancel".
    void choose(const std::string& name) const {
        // File dialogs take the queued choices in order, one per showing; "cancel" is queued as an
        // empty optional.
        if (name == "cancel")
            w.log->choices.push_back(std::nullopt);
        else
            w.log->choices.push_back(path(name));
    }

    // Triggering the QAction runs what the menu item or its shortcut would run.
    void trigger(const std::string& action) const { Find<QAction>(*w.form, action)->trigger(); }

    // Opens a file holding `bytes` through the open command.
    void open(const std::string& bytes) const {
        // If a prompt comes before the open, its answer must already be queued by the caller.
        writeFile("in.txt", bytes);
        choose("in.txt");
        trigger("Open1");
    }

    // Opens a file holding `bytes` with ComboBoxE1 at entry `openedAs`, then
    // chooses the entries `chosen` in order.
    void openChoosing(const std::string& bytes, int openedAs,
                      const std::vector<int>& chosen) const {
        // The entry is set before the open so the file is read as that encoding; each later entry
        // applies to the lines already held.
        auto* choice = w.operator()<QComboBox>("ComboBoxE1");
        choice->setCurrentIndex(openedAs);
        open(bytes);
        for (int entry : chosen)
            choice->setCurrentIndex(entry);
    }
    // The format LabelE3 shows.
    std::string formatLabel() const { return Utf8(w("LabelE3")->property("text").toString()); }

    // A template argument cannot be given to a call written as w(name), so the call operator is
    // named explicitly.
    LinePane* pane(const char* name) const { return w.operator()<LinePane>(name); }
    Lines lines(const char* name) const {
        // The model holds the lines as raw bytes. This returns those bytes, not the decoded text
        // the pane draws.
        return static_cast<const LineListModel*>(pane(name)->model())->lines().toVector();
    }
    bool undoEnabled() const { return Find<QAction>(*w.form, "Undo1")->isEnabled(); }

    // The dialogs shown so far, one line each; the folder's path reads $DIR.
    std::vector<std::string> dialogs() const {
        std::vector<std::string> shown;
        for (const DialogLog::Entry& entry : w.log->shown) {
            QString text = entry.text;
            // The temporary folder's path differs on every run, so it is replaced by $DIR before
            // comparing.
            text.replace(dir.path(), QStringLiteral("$DIR"));
            switch (entry.kind) {
            case DialogLog::Kind::Open:
            case DialogLog::Kind::Save: {
                std::string line = entry.kind == DialogLog::Kind::Open ? "open" : "save";
                // An open or save dialog's text is the name it offered. The first dialog of each
                // kind offers none, so it reads as a bare "open" or "save".
                if (!text.isEmpty())
                    line += " [" + Utf8(text) + "]";
                shown.push_back(line);
                break;
            }
            case DialogLog::Kind::Message:
                shown.push_back("message " + Utf8(entry.caption) + ": " + Utf8(text));
                break;
            case DialogLog::Kind::Question:
                shown.push_back("question " + Utf8(entry.caption) + ": " + Utf8(text));
                break;
            case DialogLog::Kind::Exception:
                shown.push_back("exception " + Utf8(entry.caption) + ": " + Utf8(text));
                break;
            case DialogLog::Kind::SelectLines:
                shown.push_back("select lines [" + Utf8(text) + "]");
                break;
            }
        }
        return shown;
    }

    // Types `text` into the edit as a paste would, replacing what it held.
    void type(const char* edit, const char* text) const { w.type(edit, text); }

    void clickUp(const char* upDown, int times) const {
        // Each click on the up arrow raises the spin value by one. The cases below rely on both
        // UpDownR1 and UpDownR2 starting at one.
        for (int i = 0; i < times; ++i)
            w.clickArrow(upDown, "up");
    }

    // Clicks line `row` of a pane, with `modifiers` (Ctrl adds to the selection).
    void clickLine(const char* name, int row, Qt::KeyboardModifiers modifiers = {}) const {
        LinePane* view = pane(name);
        // visualRect gives where the row is drawn, in viewport coordinates. Clicking its centre
        // goes through the pane's own mouse handling, so the selection and the caret change as
        // they would for a user.
        const QRect place = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, place.center());
    }
};

// Command sequences from the menu, the conversion button and the window's
// close. Every pass here adds "!" at the line ends, so a second pass differs
// from the first.
struct Step {
    const char* command; // an action's name, "Button1", or "close" for the window's close
    std::vector<std::string> answers = {}; // "yes"/"no" to the prompt; else a file dialog's
};

// working and comparison are the lines ListBox1 and ListBox2 must hold at the end. written lists
// every file in the folder besides in.txt and empty.txt, with its bytes.
struct CommandCase {
    const char* what;
    std::vector<Step> steps;
    Lines working;
    Lines comparison;
    bool modified;
    bool undoEnabled;
    bool open; // the window is still shown
    std::vector<std::string> dialogs;
    std::map<std::string, std::string> written = {};
};

TEST(Commands, SequencesOfCommands) {
    // Shorthands for steps; open answers the open dialog with in.txt, which holds "ab" and "cd".
    const Step open{"Open1", {"in.txt"}};
    const Step pass{"Button1"};
    const Step undo{"Undo1"};
    const Step n2{"N2"};
    const Step h1{"H1"};
    const Step close{"close"};
    // From the second open on, the open dialog offers the last name opened, which is in.txt here.
    const std::string opened = "open [$DIR/in.txt]";
    // What a save after one pass writes: each line gains "!" and keeps its CRLF break.
    const std::string converted = "ab!\r\ncd!\r\n";

    // Reading one case, "open after a pass, Yes and save": the prompt takes "yes", the save dialog
    // takes out.txt and writes it, then the open dialog takes in.txt. Both panes then hold the
    // file again, Modified is cleared and undo is off. Later answers are used only if the earlier
    // ones lead there; after "yes" and a cancelled save, no open dialog comes up.
    const CommandCase cases[] = {
        {"open a missing file: one box, nothing changes",
         {open, pass, {"Open1", {"no", "missing.txt"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, opened, kFileMissing}},
        {"open a missing file first",
         {{"Open1", {"missing.txt"}}},
         {},
         {},
         false,
         false,
         true,
         {"open", kFileMissing}},
        {"open a folder: the exception dialog, nothing changes",
         {open, pass, {"Open1", {"no", "."}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, opened, "exception Rowsmith: ファイル $DIR/. は開けません."}},
        {"open an empty file after a pass",
         {open, pass, {"Open1", {"no", "empty.txt"}}, close},
         {},
         {},
         false,
         false,
         false,
         {"open", kPrompt, opened}},
        {"open after a pass, No: opened, no prompt at close",
         {open, pass, {"Open1", {"no", "in.txt"}}, close},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         false,
         false,
         {"open", kPrompt, opened}},
        {"open after a pass, Yes and save: saved, then opened",
         {open, pass, {"Open1", {"yes", "out.txt", "in.txt"}}},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         false,
         true,
         {"open", kPrompt, "save", opened},
         {{"out.txt", converted}}},
        {"open after a pass, Yes and cancel: no open dialog, the pass stays",
         {open, pass, {"Open1", {"yes", "cancel"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, "save"}},
        {"open after a pass, Yes and a save that fails: no open dialog, the pass stays",
         {open, pass, {"Open1", {"yes", "in.txt/out.txt"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, "save",
          "exception Rowsmith: ファイル $DIR/in.txt/out.txt を作成できません."}},
        {"open after a pass, No and the open dialog cancelled: nothing changes",
         {open, pass, {"Open1", {"no", "cancel"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, opened}},
        {"open after a saved pass: no question",
         {open, pass, {"Save1", {"out.txt"}}, open},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         false,
         true,
         {"open", "save", opened},
         {{"out.txt", converted}}},
        {"save cancelled after a pass: the prompt at close",
         {open, pass, {"Save1", {"cancel"}}, {"close", {"no"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         false,
         {"open", "save", kPrompt}},
        {"pass, undo, close: the prompt",
         {open, pass, undo, {"close", {"no"}}},
         {"ab", "cd"},
         {"ab", "cd"},
         true,
         false,
         false,
         {"open", kPrompt}},
        {"pass, N2: undo stays enabled",
         {open, pass, n2},
         {"ab", "cd"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open"}},
        {"two passes, N2, undo: the lines before the last pass, the first still to undo",
         {open, pass, pass, n2, undo},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open"}},
        {"pass, save, N2: no prompt at close",
         {open, pass, {"Save1", {"out.txt"}}, n2, close},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         true,
         false,
         {"open", "save"},
         {{"out.txt", converted}}},
        {"pass, save, undo: the lines saved are left behind, so the close asks (No)",
         {open, pass, {"Save1", {"out.txt"}}, undo, close},
         {"ab", "cd"},
         {"ab", "cd"},
         true,
         false,
         false,
         {"open", "save", kPrompt},
         {{"out.txt", converted}}},
        {"each file dialog offers its own last name",
         {open, {"Save1", {"out.txt"}}, {"Save1", {"cancel"}}, {"Open1", {"cancel"}}},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         false,
         true,
         {"open", "save", "save [$DIR/out.txt]", opened},
         {{"out.txt", "ab\r\ncd\r\n"}}},
        {"H1 then N2: both panes hold the working lines",
         {open, pass, h1, n2},
         {"ab!", "cd!"},
         {"ab!", "cd!"},
         true,
         true,
         true,
         {"open"}},
        {"close after a pass, No: closed, nothing written",
         {open, pass, {"close", {"no"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         false,
         {"open", kPrompt}},
        {"close after a pass, Yes and save: closed, written",
         {open, pass, {"close", {"yes", "out.txt"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         false,
         true,
         false,
         {"open", kPrompt, "save"},
         {{"out.txt", converted}}},
        {"close after a pass, Yes and cancel: stays open and asks again",
         {open, pass, {"close", {"yes", "cancel"}}, {"close", {"yes", "cancel"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, "save", kPrompt, "save"}},
        {"close after a pass, Yes and a save that fails: stays open and asks again",
         {open, pass, {"close", {"yes", "in.txt/out.txt"}}, {"close", {"yes", "cancel"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, "save",
          "exception Rowsmith: ファイル $DIR/in.txt/out.txt を作成できません.", kPrompt,
          "save [$DIR/in.txt/out.txt]"}},
        {"save into a missing folder: the exception dialog, Modified stays",
         {open, pass, {"Save1", {"nowhere/out.txt"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", "save", "exception Rowsmith: ファイル $DIR/nowhere/out.txt を作成できません."}},
        {"Exit1 after a pass: the prompt, then closed",
         {open, pass, {"Exit1", {"no"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         false,
         {"open", kPrompt}},
        {"Exit1 after a pass, Yes and cancel: stays open",
         {open, pass, {"Exit1", {"yes", "cancel"}}},
         {"ab!", "cd!"},
         {"ab", "cd"},
         true,
         true,
         true,
         {"open", kPrompt, "save"}},
        {"Exit1 with nothing to save: closed without a question",
         {open, {"Exit1"}},
         {"ab", "cd"},
         {"ab", "cd"},
         false,
         false,
         false,
         {"open"}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        // Both files are written fresh for every case and left out of the check on written files.
        win.writeFile("in.txt", "ab\r\ncd\r\n");
        win.writeFile("empty.txt", "");
        // The options are set before any file is open; from then on each pass appends "!" to every
        // line.
        win.w.click("CheckBoxT3");
        win.w.click("CheckBoxM3");
        win.type("EditM3", "!");
        for (const Step& step : c.steps) {
            // All of a step's answers are queued before its command runs, because the dialogs it
            // shows take them while it runs. "yes" and "no" go to the question queue; any other
            // word goes to the file dialog queue.
            for (const std::string& answer : step.answers) {
                if (answer == "yes" || answer == "no")
                    win.w.log->answers.push_back(answer == "yes");
                else
                    win.choose(answer);
            }
            const std::string command = step.command;
            // close() goes through the window's close handling. An unsaved pass therefore brings
            // up the prompt, and a Yes followed by a cancelled or failed save leaves the window
            // shown.
            if (command == "close")
                win.w.form->close();
            else if (command == "Button1")
                win.w.click("Button1");
            else
                win.trigger(command);
            // Lets anything the command queued run before the next step.
            QApplication::processEvents();
        }
        // An answer left over means a dialog the case expected never came up.
        EXPECT_TRUE(win.w.log->answers.empty() && win.w.log->choices.empty())
            << "answers left over";
        EXPECT_EQ(win.lines("ListBox1"), c.working);
        EXPECT_EQ(win.lines("ListBox2"), c.comparison);
        EXPECT_EQ(win.w.form->modified(), c.modified);
        EXPECT_EQ(win.undoEnabled(), c.undoEnabled);
        // isVisible() is false once the close was accepted.
        EXPECT_EQ(win.w.form->isVisible(), c.open);
        EXPECT_EQ(win.dialogs(), c.dialogs);
        // Only files the commands wrote are compared; in.txt and empty.txt are excluded.
        EXPECT_EQ(win.files({"in.txt", "empty.txt"}), c.written);
    }
}

// An open frees the snapshot of the last pass, which undo can no longer
// restore; an open that does not happen keeps it.
TEST(Commands, OpenFreesTheUndoSnapshot) {
    const Window win;
    win.open("ab\r\ncd\r\n");
    // Upper-casing every line gives a pass that undo can reverse.
    win.w.click("CheckBoxT1");
    win.w.click("Button1");
    // The snapshot holds the lines as they were before the pass.
    ASSERT_EQ(win.w.form->undoList()->toVector(), (Lines{"ab", "cd"}));
    // Both prompts are answered No. The first comes before the open of missing.txt. The second
    // comes before the later open, because the failed open leaves the pass unsaved.
    win.w.log->answers = {false, false};
    win.choose("missing.txt");
    win.trigger("Open1");
    // The open that failed kept both the snapshot and undo.
    EXPECT_EQ(win.w.form->undoList()->toVector(), (Lines{"ab", "cd"}));
    EXPECT_TRUE(win.undoEnabled());
    // open() reuses in.txt with new bytes; this open succeeds and drops the snapshot.
    win.open("ef\r\n");
    EXPECT_TRUE(win.w.form->undoList()->empty());
    EXPECT_FALSE(win.undoEnabled());
    // The second open dialog offers in.txt and the third offers missing.txt. The name is
    // remembered even when the open then fails.
    EXPECT_EQ(win.dialogs(),
              (std::vector<std::string>{"open", kPrompt, "open [$DIR/in.txt]", kFileMissing,
                                        kPrompt, "open [$DIR/missing.txt]"}));
}

// A copy into a pane starts it afresh: nothing selected, shown from its first line.
TEST(Commands, CopiesClearTheSelectionAndScrollToTheTop) {
    std::string bytes;
    // A hundred lines give room to scroll row 50 to the top.
    for (int i = 0; i < 100; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    // Each command runs on a fresh window.
    for (const char* command : {"Open1", "N2", "H1", "Undo1"}) {
        SCOPED_TRACE(command);
        const Window win;
        win.open(bytes);
        // A pass comes first, so that undo and the copies have differing lines to put in place.
        win.w.click("CheckBoxT1");
        win.w.click("Button1");
        for (const char* name : {"ListBox1", "ListBox2"}) {
            win.clickLine(name, 3);
            win.pane(name)->scrollTo(win.pane(name)->model()->index(50, 0),
                                     QAbstractItemView::PositionAtTop);
        }
        if (std::string(command) == "Open1")
            win.choose("in.txt");
        win.trigger(command);
        QApplication::processEvents();
        // Open fills both panes; each copy fills the one it names last.
        const std::string target = std::string(command) == "H1" ? "ListBox2" : "ListBox1";
        for (const char* name : {"ListBox1", "ListBox2"}) {
            SCOPED_TRACE(name);
            LinePane* view = win.pane(name);
            if (std::string(command) == "Open1" || target == name) {
                EXPECT_FALSE(view->selectionModel()->hasSelection());
                EXPECT_EQ(Pane::TopIndex(view), 0);
            } else {
                // The pane that was not refilled keeps its selection and its scroll position.
                EXPECT_EQ(Pane::Selection(view), rowsmith::LineSelection{3});
                EXPECT_EQ(Pane::TopIndex(view), 50);
            }
        }
    }
}

TEST(Commands, SynchronisedScrolling) {
    struct Case {
        const char* button;
        int workingTop;    // scrolled there before the click
        int comparisonTop; // likewise
        int expectedWorking;
        int expectedComparison;
    };
    // Button2 sets the comparison pane's top line to the working pane's, and Button3 does the
    // reverse. For example, {"Button2", 40, 0, 40, 40} starts with the working pane at 40 and the
    // comparison pane at 0, and ends with both at 40. The last case starts with the two already
    // equal.
    const Case cases[] = {
        {"Button2", 40, 0, 40, 40}, {"Button2", 0, 40, 0, 0},    {"Button3", 0, 40, 40, 40},
        {"Button3", 40, 0, 0, 0},   {"Button2", 40, 40, 40, 40},
    };
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.workingTop) + ", " +
                     std::to_string(c.comparisonTop));
        const Window win;
        win.open(bytes);
        // Selections are set before scrolling, so the checks can show that the buttons leave both
        // them and the caret alone.
        win.clickLine("ListBox1", 2);
        win.clickLine("ListBox2", 5);
        const std::pair<const char*, int> tops[] = {{"ListBox1", c.workingTop},
                                                    {"ListBox2", c.comparisonTop}};
        for (const auto& [name, top] : tops) {
            LinePane* view = win.pane(name);
            view->scrollTo(view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
            // This is a precondition: with 100 lines the scroll reaches the requested row exactly,
            // so a wrong result below comes from the button.
            ASSERT_EQ(view->indexAt(QPoint(0, 0)).row(), top);
        }
        win.w.click(c.button);
        QApplication::processEvents();
        // indexAt at the viewport's origin reads the row drawn at the top.
        EXPECT_EQ(win.pane("ListBox1")->indexAt(QPoint(0, 0)).row(), c.expectedWorking);
        EXPECT_EQ(win.pane("ListBox2")->indexAt(QPoint(0, 0)).row(), c.expectedComparison);
        // Neither the selection nor the caret line moves.
        EXPECT_EQ(Pane::Selection(win.pane("ListBox1")), rowsmith::LineSelection{2});
        EXPECT_EQ(Pane::Selection(win.pane("ListBox2")), rowsmith::LineSelection{5});
        EXPECT_EQ(win.pane("ListBox1")->currentIndex().row(), 2);
        EXPECT_EQ(win.pane("ListBox2")->currentIndex().row(), 5);
        EXPECT_TRUE(win.w.log->shown.size() == 1) << "only the open dialog";
    }
}

// Return and Enter press the focused button, as Space does.
TEST(Commands, ReturnAndEnterPressTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes += "line " + std::to_string(i) + "\r\n";
        const Window win;
        win.open(bytes);
        // The working pane is scrolled to row 40 so Button2 has a top line to copy.
        win.pane("ListBox1")
            ->scrollTo(win.pane("ListBox1")->model()->index(40, 0),
                       QAbstractItemView::PositionAtTop);
        // Focus comes first, then the key, as when a user tabs to the button; the key goes to the
        // focused button.
        const auto press = [&](const char* button) {
            QWidget* control = win.w(button);
            control->setFocus();
            QTest::keyClick(control, key);
            QApplication::processEvents();
        };
        press("Button2");
        // Button2 copied the working pane's top line.
        EXPECT_EQ(Pane::TopIndex(win.pane("ListBox2")), 40);
        win.pane("ListBox2")
            ->scrollTo(win.pane("ListBox2")->model()->index(20, 0),
                       QAbstractItemView::PositionAtTop);
        press("Button3");
        // Button3 copied the comparison pane's top line back.
        EXPECT_EQ(Pane::TopIndex(win.pane("ListBox1")), 20);
        win.w.click("CheckBoxT1");
        press("Button1");
        EXPECT_EQ(win.lines("ListBox1")[0], "LINE 0");
        EXPECT_TRUE(win.w.form->modified());
    }
}

// A file of more than 64 MB opens, converts and saves with a progress dialog
// and the busy cursor; cancelling the open leaves the panes as they were. A
// small pass shows none.
TEST(Commands, LargeFilesShowTheirProgress) {
    const Window win;
    win.open("ab\r\ncd\r\n");
    win.w.click("CheckBoxT1");
    // seen gets a value only when a progress dialog showed, as the checks below read it.
    std::optional<ProgressSeen> seen;
    // The third argument is whether the watcher cancels the dialog, as the open that leaves the
    // panes alone and the comments on the pass and the save read it.
    WatchProgress(win.w, seen, false);
    win.w.click("Button1");
    // Two short lines: no progress dialog.
    EXPECT_FALSE(seen.has_value());
    // 68 × 1024 lines of 999 bytes plus CRLF make 69,632 × 1001 = 69,701,632 bytes, which is above
    // 64 MB (67,108,864 bytes).
    const std::string line(999, 'q');
    std::string big;
    for (int i = 0; i < 68 * 1024; ++i)
        big += line + "\r\n";
    ASSERT_GT(big.size(), std::size_t{64} << 20);
    win.writeFile("big.txt", big);

    WatchProgress(win.w, seen, true);
    win.choose("big.txt");
    win.trigger("Open1");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->caption, QStringLiteral("読み込み中"));
    EXPECT_EQ(seen->text, QStringLiteral("ファイルを読み込んでいます..."));
    EXPECT_TRUE(seen->cancelButton);
    EXPECT_TRUE(seen->busyCursor);
    // The open was cancelled. The panes keep the converted and the original lines, and Modified
    // and undo stay as the pass left them.
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"AB", "CD"}));
    EXPECT_EQ(win.lines("ListBox2"), (Lines{"ab", "cd"}));
    EXPECT_TRUE(win.w.form->modified());
    EXPECT_TRUE(win.undoEnabled());

    seen.reset();
    WatchProgress(win.w, seen, false);
    // The same open again, not cancelled this time: it completes and clears Modified.
    win.choose("big.txt");
    win.trigger("Open1");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(Pane::ModelOf(win.pane("ListBox1"))->lines().size(), 68u * 1024);
    EXPECT_FALSE(win.w.form->modified());

    seen.reset();
    WatchProgress(win.w, seen, true); // a pass has nothing to cancel
    win.w.click("Button1");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->caption, QStringLiteral("変換中"));
    EXPECT_EQ(seen->text, QStringLiteral("行を変換しています..."));
    EXPECT_FALSE(seen->cancelButton);
    EXPECT_TRUE(seen->busyCursor);
    // The expected save: every q upper-cased, and every CRLF kept.
    std::string converted = big;
    std::replace(converted.begin(), converted.end(), 'q', 'Q');
    EXPECT_EQ(Pane::ModelOf(win.pane("ListBox1"))->lines().size(), 68u * 1024);
    EXPECT_EQ(Pane::ModelOf(win.pane("ListBox1"))->lines()[0], std::string(999, 'Q'));

    seen.reset();
    WatchProgress(win.w, seen, true); // nor has a save
    win.choose("out.txt");
    win.trigger("Save1");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->caption, QStringLiteral("保存中"));
    EXPECT_EQ(seen->text, QStringLiteral("ファイルを保存しています..."));
    EXPECT_FALSE(seen->cancelButton);
    // The saved bytes equal the upper-cased file exactly.
    EXPECT_TRUE(win.files({"in.txt"}).at("out.txt") == converted);

    // With every command done, the busy cursor is gone and no progress dialog is left among the
    // window's children.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(win.w.form->findChild<QProgressDialog*>(), nullptr);
    // Each open after the pass asked first (answered No).
    EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", kPrompt, "open [$DIR/in.txt]",
                                                       kPrompt, "open [$DIR/big.txt]", "save"}));
}

// The splitter can close the comparison pane to no width. It still has a
// first line: the buttons read and set it, and it shows when the pane opens.
TEST(Commands, ClosedComparisonPaneKeepsItsFirstLine) {
    const Window win;
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    win.open(bytes);
    LinePane* working = win.pane("ListBox1");
    LinePane* comparison = win.pane("ListBox2");
    const auto scroll = [](LinePane* view, int top) {
        view->scrollTo(view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    };
    const auto top = [](LinePane* view) { return view->indexAt(QPoint(0, 0)).row(); };
    // Presses the splitter one pixel in from its left edge at mid-height, and releases it delta
    // pixels to the side.
    const auto drag = [&](int delta) {
        QWidget* splitter = win.w("Splitter1");
        const QPoint from(1, splitter->height() / 2);
        QTest::mousePress(splitter, Qt::LeftButton, {}, from);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, from + QPoint(delta, 0));
        QApplication::processEvents();
    };

    // Row 30 is at the top before the pane is closed.
    scroll(comparison, 30);
    // A drag of -300 closes the comparison pane and a drag of 150 reopens it, as the asserts
    // check.
    drag(-300);
    ASSERT_EQ(comparison->width(), 0);
    // Button3 still reads the closed pane's top line.
    win.w.click("Button3");
    EXPECT_EQ(top(working), 30);

    scroll(working, 40);
    // Button2 sets the closed pane's top line, which shows once the pane has width again.
    win.w.click("Button2");
    drag(150);
    ASSERT_GT(comparison->width(), 0);
    EXPECT_EQ(top(comparison), 40);

    // A copy into the closed pane shows it from its first line.
    drag(-300);
    // H1 refills the pane while it has no width.
    win.trigger("H1");
    drag(150);
    EXPECT_EQ(top(comparison), 0);
}

// The conversion button with the options set by clicks.
struct PassCase {
    const char* what;
    // Ticks the case's options by clicking, as a user would.
    std::function<void(const Window&)> options;
    Lines lines;
    std::vector<int> selected; // clicked with Ctrl, in this order
    Lines after;
    // The selection expected after the pass, as row numbers.
    std::vector<std::size_t> selectedAfter;
    std::vector<std::string> dialogs;
    bool passed = true; // Modified 1, undo enabled, the snapshot taken
};

TEST(ConversionButton, Passes) {
    // In "case swap, zero-padded serial, the three strings", "aB" is case-swapped to "Ab". It then
    // gets serial 000 (width three after two clicks on UpDownR1), "-" after the number, "H" at the
    // head and "T" at the tail, giving "H000-AbT".
    const PassCase cases[] = {
        {"selected lines: numbers run over them, the selection stays",
         [](const Window& win) {
             // RadioButton9 limits the pass to the selected lines, and numbering counts only
             // those.
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             // Two clicks give a step of three, so the selected rows 2, 5 and 9 get 0, 3 and 6.
             win.clickUp("UpDownR2", 2);
         },
         {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"},
         {2, 5, 9},
         {"l0", "l1", "0l2", "l3", "l4", "3l5", "l6", "l7", "l8", "6l9"},
         {2, 5, 9},
         {}},
        {"whole file: every line rewritten, the selection stays",
         [](const Window& win) { win.w.click("CheckBoxT1"); },
         {"a", "b", "c", "d"},
         {1, 3},
         {"A", "B", "C", "D"},
         {1, 3},
         {}},
        {"case swap, zero-padded serial, the three strings",
         [](const Window& win) {
             win.w.click("CheckBoxT1");
             win.w.click("RadioButtonH3");
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR3");
             win.clickUp("UpDownR1", 2);
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM1");
             win.w.click("CheckBoxM2");
             win.w.click("CheckBoxM3");
             win.type("EditM1", "H");
             win.type("EditM2", "-");
             win.type("EditM3", "T");
         },
         {"aB", "c"},
         {},
         {"H000-AbT", "H001-CT"},
         {},
         {}},
        {"the text after the number only with numbers on",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM2");
             win.type("EditM2", "-");
             // The second click turns numbers off again, and the text after the number goes with
             // them.
             win.w.click("CheckBoxT2");
         },
         {"a"},
         {},
         {"a"},
         {},
         {}},
        {"a start number typed: the numbers begin there and go on by the step",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             win.type("EditS1", "1");
             // A start of 1 and a step of 2 give 1, 3 and 5.
             win.clickUp("UpDownR2", 1);
         },
         {"a", "b", "c"},
         {},
         {"1a", "3b", "5c"},
         {},
         {}},
        {"the start number over the selected lines",
         [](const Window& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             // Numbering starts at 100 on the first selected line and goes on by one on the next
             // selected line: 100a, b, 101c.
             win.type("EditS1", "100");
         },
         {"a", "b", "c"},
         {0, 2},
         {"100a", "b", "101c"},
         {0, 2},
         {}},
        {"the largest start number counts on past it",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             // The start is the largest 32-bit signed value; the next number, one past it, is
             // still written in full.
             win.type("EditS1", "2147483647");
         },
         {"a", "b"},
         {},
         {"2147483647a", "2147483648b"},
         {},
         {}},
        {"a start number wider than the width: one box",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR3");
             // Width one: 9 fits but 10 does not, so the box comes up once and "10b" is written
             // anyway.
             win.type("EditS1", "9");
         },
         {"a", "b"},
         {},
         {"9a", "10b"},
         {},
         {kSerialTooWide}},
        {"a start number with numbers off changes nothing",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             win.type("EditS1", "5");
             // With numbers off, the start number has no effect and only the upper-casing applies.
             win.w.click("CheckBoxT2");
             win.w.click("CheckBoxT1");
         },
         {"a"},
         {},
         {"A"},
         {},
         {}},
        {"no conversion on: one box, lines unchanged, still a pass",
         [](const Window&) {},
         {"a", "b"},
         {},
         {"a", "b"},
         {},
         {kNothingEnabled}},
        {"numbers too wide: one box for the pass",
         [](const Window& win) {
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR3");
             // Step five at width one: 0 and 5 fit, 10 and 15 do not, and a single box covers the
             // whole pass.
             win.clickUp("UpDownR2", 4);
         },
         {"a", "b", "c", "d"},
         {},
         {"0a", "5b", "10c", "15d"},
         {},
         {kSerialTooWide}},
        {"double-byte characters keep their bytes",
         [](const Window& win) {
             win.w.click("CheckBoxT1");
             // Case swap changes the single-byte letters. A trailing byte inside a double-byte
             // character is left as it is, even where its value is a letter's.
             win.w.click("RadioButtonH3");
         },
         {"a\x83\x61z\xb1", "\x88\x9f"
                            "Ab"},
         {},
         {"A\x83\x61Z\xb1", "\x88\x9f"
                            "aB"},
         {},
         {}},
        {"a typed text Shift-JIS cannot hold: nothing changes",
         [](const Window& win) {
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM1");
             // A character outside Shift_JIS in the head text refuses the pass before any line
             // changes.
             win.type("EditM1", "\xF0\x9F\x98\x80");
         },
         {"a", "b"},
         {0},
         {"a", "b"},
         {0},
         {"exception Rowsmith: 行頭挿入文字列 の「\xF0\x9F\x98\x80」には Shift_JIS "
          "で表せない文字「\xF0\x9F\x98\x80」があります。"},
         false},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        std::string bytes;
        for (const std::string& line : c.lines)
            bytes += line + "\r\n";
        // Each case opens its own lines as CRLF text, then clears the log so that only the pass's
        // dialogs are compared.
        win.open(bytes);
        win.w.log->shown.clear();
        // Each Ctrl-click adds its row to the selection, and the last row clicked becomes the
        // caret line.
        for (int row : c.selected)
            win.clickLine("ListBox1", row, Qt::ControlModifier);
        // The caret is read before the pass so the check can show the pass did not move it.
        const int caret = win.pane("ListBox1")->currentIndex().row();
        c.options(win);
        win.w.click("Button1");
        QApplication::processEvents();

        EXPECT_EQ(win.lines("ListBox1"), c.after);
        // The comparison pane keeps the lines as they were opened.
        EXPECT_EQ(win.lines("ListBox2"), c.lines);
        EXPECT_EQ(Pane::Selection(win.pane("ListBox1")).toVector(), c.selectedAfter);
        EXPECT_EQ(win.pane("ListBox1")->currentIndex().row(), caret);
        EXPECT_EQ(win.dialogs(), c.dialogs);
        EXPECT_EQ(win.w.form->modified(), c.passed);
        EXPECT_EQ(win.undoEnabled(), c.passed);
        // When the pass went ahead, the snapshot holds the lines from before it; a refused pass
        // takes none.
        EXPECT_EQ(win.w.form->undoList()->toVector(), c.passed ? c.lines : Lines{});
    }
}

// An empty fill character stops the pass after the snapshot: the lines, the
// selection, Modified and undo stay, and undo then gives the lines as they are.
TEST(ConversionButton, EmptyFillCharacterStopsThePass) {
    const Window win;
    win.open("ab\r\ncd\r\n");
    win.w.click("CheckBoxT2");
    // RadioButtonR4 pads with the character in EditR2, which is emptied next.
    win.w.click("RadioButtonR4");
    win.type("EditR2", "");
    win.clickLine("ListBox1", 1);
    // The message this refused pass shows each time.
    const std::string rangeFailure = "exception Rowsmith: 範囲チェックエラー.";

    // With no pass before it, the lines, Modified and undo all stay as opened.
    win.w.click("Button1");
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"ab", "cd"}));
    EXPECT_FALSE(win.w.form->modified());
    EXPECT_FALSE(win.undoEnabled());
    EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", rangeFailure}));

    // RadioButtonR1 numbers without padding, giving 0ab and 1cd.
    win.w.click("RadioButtonR1");
    win.w.click("Button1");
    ASSERT_EQ(win.lines("ListBox1"), (Lines{"0ab", "1cd"}));
    win.w.click("RadioButtonR4");
    // Back to the empty fill: the pass is refused again, and the numbered lines, Modified and undo
    // stay.
    win.w.click("Button1");
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"0ab", "1cd"}));
    EXPECT_EQ(Pane::Selection(win.pane("ListBox1")), rowsmith::LineSelection{1});
    EXPECT_TRUE(win.w.form->modified());
    EXPECT_TRUE(win.undoEnabled());
    EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", rangeFailure, rangeFailure}));

    // Undo gives 0ab and 1cd, not ab and cd, because the refused pass had already replaced the
    // snapshot with the lines as they stood.
    win.trigger("Undo1");
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"0ab", "1cd"}));
}

// A selection of any size and shape is kept whole through a pass, with no
// box: a run of lines, and lines selected one by one, each line in scope
// converted; the caret line stays.
TEST(ConversionButton, SelectionOfAnySizeIsKept) {
    const Window win;
    std::string bytes;
    for (int i = 0; i < 20'000; ++i)
        bytes += "x\r\n";
    win.open(bytes);
    win.w.log->shown.clear();
    LinePane* view = win.pane("ListBox1");
    win.clickLine("ListBox1", 3);
    // Rows 0 to 1029 form one run, then every second row from 1100 to 19,998 is added: 1030 +
    // ((19,998 − 1100) / 2 + 1) = 1030 + 9450 lines.
    QItemSelection chosen(view->model()->index(0, 0), view->model()->index(1029, 0));
    for (int row = 1100; row < 20'000; row += 2)
        chosen.select(view->model()->index(row, 0), view->model()->index(row, 0));
    view->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    const rowsmith::LineSelection before = Pane::Selection(view);
    ASSERT_EQ(before.count(), 1030u + 9450u);
    win.w.click("RadioButton9");
    win.w.click("CheckBoxT3");
    win.w.click("CheckBoxM3");
    win.type("EditM3", "!");
    win.w.click("Button1");

    // No box comes up, however the selection is shaped.
    EXPECT_EQ(win.dialogs(), std::vector<std::string>{});
    EXPECT_EQ(Pane::Selection(view), before);
    EXPECT_EQ(view->currentIndex().row(), 3);
    const Lines after = win.lines("ListBox1");
    ASSERT_EQ(after.size(), 20'000u);
    // Selected lines gain "!" and the others stay "x"; the ASSERT stops at the first wrong line
    // instead of reporting 20,000 of them.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before.contains(i) ? "x!" : "x") << "line " << i;
}

// Lines are bytes: the panes show them decoded from CP932, and an open and a
// save give back the same bytes, undecodable ones included.
TEST(Commands, LinesAreShiftJisBytes) {
    const Window win;
    // Six lines of raw bytes: the fifth holds bytes that do not decode, and the last is empty.
    const std::string bytes = "\x81\x60\r\n\x87\x40\r\n"
                              "a\x83\x61z\xb1\r\n"
                              "\x88\x9f\r\n"
                              "x\x81\r\n"
                              "\r\n";
    win.open(bytes);
    // What the panes draw for each line; the fifth line's undecodable byte shows as a substitute
    // character.
    const char* const shown[] = {"～", "①", "aヂzｱ", "亜", "x\xEF\xBF\xBD", ""};
    for (const char* name : {"ListBox1", "ListBox2"}) {
        SCOPED_TRACE(name);
        const QAbstractItemModel* model = win.pane(name)->model();
        // Six rows: the final CRLF ends the empty line instead of starting a seventh one.
        ASSERT_EQ(model->rowCount(), 6);
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(model->index(row, 0).data().toString(), QString::fromUtf8(shown[row]))
                << "row " << row;
    }
    // Pins the first line's character to one code point, so the check does not depend on how the
    // source file's literal was written.
    EXPECT_EQ(QString::fromUtf8(shown[0]), QString(QChar(0xFF5E)));

    win.choose("out.txt");
    win.trigger("Save1");
    // The save writes back the very bytes that were opened, the undecodable ones included.
    EXPECT_EQ(win.files({"in.txt"}), (std::map<std::string, std::string>{{"out.txt", bytes}}));
}

// Files in every encoding through the window: found, shown decoded,
// converted with every option and saved in their own encoding and mark, with
// the line break chosen.
TEST(Encodings, EachFormatOpensConvertsAndSavesByteExact) {
    using namespace encoded_text;
    // The lines expected after the pass: a serial of width three, "-", the text as the
    // case-swapping helper gives it, and the brackets around it. For the first sentence this
    // begins "【000-".
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kSentences.size(); ++i)
        expected.push_back("【00" + std::to_string(i) + "-" + AsciiCase(kSentences[i], true, true) +
                           "】");
    // Every format from encoded_text, each one saved with CRLF and again with LF.
    for (const FormatCase& c : kFormats) {
        for (rowsmith::LineBreak lineBreak : {rowsmith::LineBreak::CrLf, rowsmith::LineBreak::Lf}) {
            const bool lf = lineBreak == rowsmith::LineBreak::Lf;
            SCOPED_TRACE(std::string(c.name) + (lf ? " LF" : " CRLF"));
            const Window win;
            win.open(FileOf(kSentences, c.format, lineBreak));
            // The label names the format the open found.
            EXPECT_EQ(win.w("LabelE3")->property("text").toString().toStdString(),
                      rowsmith::FormatName(c.format));
            for (const char* pane : {"ListBox1", "ListBox2"}) {
                const QAbstractItemModel* model = win.pane(pane)->model();
                ASSERT_EQ(model->rowCount(), static_cast<int>(kSentences.size()));
                for (int row = 0; row < model->rowCount(); ++row)
                    EXPECT_EQ(Utf8(model->index(row, 0).data().toString()), kSentences[row]);
            }

            // Case swap, zero-padded numbers and the three strings, as in the pass cases.
            for (const char* control :
                 {"CheckBoxT1", "RadioButtonH3", "CheckBoxT2", "RadioButtonR3", "CheckBoxT3",
                  "CheckBoxM1", "CheckBoxM2", "CheckBoxM3"})
                win.w.click(control);
            win.clickUp("UpDownR1", 2);
            win.type("EditM1", "【");
            win.type("EditM2", "-");
            win.type("EditM3", "】");
            win.w.click("Button1");
            // ComboBoxE2 entry 0 is CRLF and entry 1 is LF. It is set after the pass and takes
            // effect at the save.
            win.w.operator()<QComboBox>("ComboBoxE2")->setCurrentIndex(lf ? 1 : 0);
            win.choose("out.txt");
            win.trigger("Save1");
            EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", "save"}));
            // The save keeps the file's own encoding and mark, and uses the chosen break.
            EXPECT_TRUE(win.files({"in.txt"})["out.txt"] == FileOf(expected, c.format, lineBreak));
        }
    }
}

// "改行コード" offers "CRLF" (the start), "LF" and "元のまま"; the last saves
// each line with the break it was read with (none after a last line that had
// none), also in UTF-16, after a pass over some or all lines, and after undo.
TEST(Encodings, LineBreakChoiceSavesEachLinesOwnBreak) {
    using encoded_text::Encode;
    // Six lines: "a" with CRLF, "b" with LF, "c" with CR, "d" with LF, an empty line with CR, and
    // "e" with no break. "\n\r" reads as two breaks, not one.
    const std::string mixed = "a\r\nb\nc\rd\n\re";
    const std::string utf16 = std::string(rowsmith::ByteOrderMark(rowsmith::Encoding::Utf16LE)) +
                              Encode(mixed, rowsmith::Encoding::Utf16LE);
    enum class Pass { None, Selected, All };
    struct BreakCase {
        const char* what;
        std::string file;
        int entry;
        Pass pass;
        bool undo;
        std::string saved;
    };
    const BreakCase cases[] = {
        {"CRLF", mixed, 0, Pass::None, false, "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
        {"LF", mixed, 1, Pass::None, false, "a\nb\nc\nd\n\ne\n"},
        {"元のまま", mixed, 2, Pass::None, false, mixed},
        {"元のまま, lines 1 and 4", mixed, 2, Pass::Selected, false, "a\r\nb!\nc\rd\n!\re"},
        {"元のまま, every line", mixed, 2, Pass::All, false, "a!\r\nb!\nc!\rd!\n!\re!"},
        {"元のまま, undone", mixed, 2, Pass::All, true, mixed},
        {"元のまま, UTF-16LE", utf16, 2, Pass::None, false, utf16},
        {"元のまま, UTF-16LE, lines 1 and 4", utf16, 2, Pass::Selected, false,
         std::string(rowsmith::ByteOrderMark(rowsmith::Encoding::Utf16LE)) +
             Encode("a\r\nb!\nc\rd\n!\re", rowsmith::Encoding::Utf16LE)},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        auto* choice = win.w.operator()<QComboBox>("ComboBoxE2");
        // The three entries and the starting entry are checked on a fresh window, before any open.
        ASSERT_EQ(choice->count(), 3);
        EXPECT_EQ(choice->itemText(0), "CRLF");
        EXPECT_EQ(choice->itemText(1), "LF");
        EXPECT_EQ(choice->itemText(2), QStringLiteral("元のまま"));
        EXPECT_EQ(choice->currentIndex(), 0);
        win.open(c.file);
        if (c.pass != Pass::None) {
            win.w.click("CheckBoxT3");
            win.w.click("CheckBoxM3");
            win.type("EditM3", "!");
            if (c.pass == Pass::Selected) {
                win.w.click("RadioButton9");
                win.clickLine("ListBox1", 1);
                // A click followed by a Ctrl-click selects rows 1 and 4 only.
                win.clickLine("ListBox1", 4, Qt::ControlModifier);
            }
            win.w.click("Button1");
        }
        if (c.undo)
            win.trigger("Undo1");
        // The break is chosen just before the save and applies to the lines as they are at that
        // point.
        choice->setCurrentIndex(c.entry);
        win.choose("out.txt");
        win.trigger("Save1");
        EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", "save"}));
        EXPECT_TRUE(win.files({"in.txt"})["out.txt"] == c.saved);
    }
}

// The chosen encoding overrides the guess: for the lines shown it changes how
// they read and which rule the pass uses, never their bytes; to or from
// UTF-16 it waits for the next open, which reads the file as chosen.
TEST(Encodings, ChoiceOverridesTheGuess) {
    const Window win;
    const std::string eucJp = "\xC6\xFC\xCB\xDC\xB8\xEC"
                              "abc";
    auto* choice = win.w.operator()<QComboBox>("ComboBoxE1");
    const QStringList entries = {"自動判定", "Shift_JIS", "EUC-JP",
                                 "UTF-8",    "UTF-16LE",  "UTF-16BE"};
    ASSERT_EQ(choice->count(), entries.size());
    for (int i = 0; i < choice->count(); ++i)
        EXPECT_EQ(choice->itemText(i), entries[i]);
    const auto label = [&] { return Utf8(win.w("LabelE3")->property("text").toString()); };
    const auto shown = [&] {
        return Utf8(win.pane("ListBox1")->model()->index(0, 0).data().toString());
    };

    // Opened with the automatic entry, so the label shows the format the open found.
    win.open(eucJp + "\r\n");
    EXPECT_EQ(label(), "EUC-JP");
    EXPECT_EQ(shown(), "日本語abc");
    // Choosing Shift_JIS changes the label but not the bytes held.
    choice->setCurrentIndex(1);
    EXPECT_EQ(label(), "Shift_JIS");
    EXPECT_EQ(win.lines("ListBox1"), Lines{eucJp});
    choice->setCurrentIndex(4); // UTF-16LE: not for lines held as bytes
    EXPECT_EQ(label(), "Shift_JIS");
    choice->setCurrentIndex(1);
    win.w.click("CheckBoxT1");
    win.w.click("Button1");
    // Read as Shift-JIS, the last kanji takes the "a" as its second byte.
    EXPECT_EQ(win.lines("ListBox1"), Lines{"\xC6\xFC\xCB\xDC\xB8\xEC"
                                           "aBC"});
    // Back to automatic: the encoding is found from the lines again, EUC-JP.
    choice->setCurrentIndex(0);
    EXPECT_EQ(label(), "EUC-JP");

    // UTF-16LE is chosen before the open, which then reads a file without a mark as UTF-16LE: two
    // lines, "a" and "b".
    choice->setCurrentIndex(4);
    win.open("a\0\r\0\n\0b\0"s);
    EXPECT_EQ(label(), "UTF-16LE");
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"a", "b"}));
    choice->setCurrentIndex(3); // from UTF-16: waits for the next open
    EXPECT_EQ(label(), "UTF-16LE");
    win.choose("out.txt");
    win.trigger("Save1");
    // Saved as UTF-16LE with CRLF after each line, the last one included; the UTF-8 choice has not
    // taken effect.
    EXPECT_TRUE(win.files({"in.txt"})["out.txt"] == "a\0\r\0\n\0b\0\r\0\n\0"s);
}

// A byte-order mark read stays at the head of the file whatever encoding is
// chosen for its lines afterwards: as the mark of an encoding that has one, as
// its bytes in one that has none; never twice, never lost.
TEST(Encodings, ByteOrderMarkStaysAcrossChoices) {
    struct Case {
        const char* what;
        std::string file;
        int openedAs;            // ComboBoxE1 entry at open (0: 自動判定)
        std::vector<int> chosen; // ComboBoxE1 entries chosen after the open, in order
        const char* label;
        std::string saved;
    };
    const std::string mark = "\xEF\xBB\xBF";
    const std::string text = "\xE3\x81\x82"
                             "a\r\n"; // "あa" in UTF-8
    // In "opened as Shift_JIS", the mark is read as bytes of the first line. The label then
    // carries no mark note, and the save writes those bytes back as part of that line.
    const Case cases[] = {
        {"UTF-8 with a mark, Shift_JIS chosen",
         mark + text,
         0,
         {1},
         "Shift_JIS (BOM付き)",
         mark + text},
        {"UTF-8 with a mark, EUC-JP chosen", mark + text, 0, {2}, "EUC-JP (BOM付き)", mark + text},
        {"UTF-8 with a mark, Shift_JIS then UTF-8",
         mark + text,
         0,
         {1, 3},
         "UTF-8 (BOM付き)",
         mark + text},
        {"opened as UTF-8, EUC-JP chosen", mark + text, 3, {2}, "EUC-JP (BOM付き)", mark + text},
        {"UTF-8 without a mark, Shift_JIS chosen", text, 0, {1}, "Shift_JIS", text},
        {"opened as Shift_JIS: the mark is bytes of the first line",
         mark + text,
         1,
         {3},
         "UTF-8",
         mark + text},
        {"UTF-16LE, Shift_JIS chosen: stays UTF-16LE",
         "\xFF\xFE\x42\x30\r\0\n\0"s,
         0,
         {1},
         "UTF-16LE (BOM付き)",
         "\xFF\xFE\x42\x30\r\0\n\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        // Opens with openedAs, then applies the chosen entries in order.
        win.openChoosing(c.file, c.openedAs, c.chosen);
        EXPECT_EQ(win.formatLabel(), c.label);
        win.choose("out.txt");
        win.trigger("Save1");
        EXPECT_EQ(win.dialogs(), (std::vector<std::string>{"open", "save"}));
        // In every case the saved file has the same bytes as the one opened.
        EXPECT_TRUE(win.files({"in.txt"})["out.txt"] == c.saved);
    }
}

// "自動判定" chosen again finds the encoding afresh from the lines held, as
// an open would, and the lines then read and convert as if it had been chosen
// by hand; a mark read stays, and UTF-16 stays for the next open to decide.
TEST(Encodings, AutomaticChosenAgainFindsTheEncodingFromTheLines) {
    using namespace encoded_text;
    using rowsmith::Encoding;
    struct Case {
        const char* what;
        std::string file;
        int openedAs;            // ComboBoxE1 entry at open
        std::vector<int> chosen; // after the open; "自動判定" (0) last
        const char* label;
        std::string shown;  // the first line, as the pane shows it
        std::string passed; // the first line after an upper-case pass
    };
    const std::string sjis = Encode("ヂa", Encoding::ShiftJis) + "\r\n"; // 83 61 61
    const std::string mark = "\xEF\xBB\xBF";
    // In the last case the two UTF-16 mark bytes are read as Shift_JIS bytes of the first line.
    // Automatic chosen again keeps Shift_JIS, and the pass upper-cases only the "a".
    const Case cases[] = {
        {"Shift-JIS opened as UTF-8",
         sjis,
         3,
         {0},
         "Shift_JIS",
         "ヂa",
         Encode("ヂA", Encoding::ShiftJis)},
        {"EUC-JP opened as Shift_JIS",
         Encode("日本語abc\r\n", Encoding::EucJp),
         1,
         {0},
         "EUC-JP",
         "日本語abc",
         Encode("日本語ABC", Encoding::EucJp)},
        {"Shift-JIS opened as EUC-JP, UTF-8 chosen, then found",
         sjis,
         2,
         {3, 0},
         "Shift_JIS",
         "ヂa",
         Encode("ヂA", Encoding::ShiftJis)},
        {"UTF-8 with a mark, Shift_JIS chosen, then found: the mark stays",
         mark + "abc\r\n",
         0,
         {1, 0},
         "UTF-8 (BOM付き)",
         "abc",
         "ABC"},
        {"UTF-16LE stays UTF-16LE",
         "\xFF\xFE\x42\x30\r\0\n\0"s,
         0,
         {1, 0},
         "UTF-16LE (BOM付き)",
         "あ",
         "あ"},
        {"bytes of a UTF-16 mark, opened as Shift_JIS: UTF-16 waits for the next open",
         "\xFF\xFE"
         "a\r\n"s,
         1,
         {0},
         "Shift_JIS",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "a",
         "\xFF\xFE"
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        win.openChoosing(c.file, c.openedAs, c.chosen);
        EXPECT_EQ(win.formatLabel(), c.label);
        for (const char* pane : {"ListBox1", "ListBox2"})
            EXPECT_EQ(Utf8(win.pane(pane)->model()->index(0, 0).data().toString()), c.shown);
        // An upper-case pass shows which encoding's rules apply, because bytes that belong to a
        // double-byte character stay as they are.
        win.w.click("CheckBoxT1");
        win.w.click("Button1");
        EXPECT_EQ(win.lines("ListBox1")[0], c.passed);
        // No box comes up; only the open dialog is logged.
        EXPECT_EQ(win.dialogs(), std::vector<std::string>{"open"});
    }
}

// A file that claims UTF-16 by its mark but is none is refused naming the
// file; the panes stay as they were.
TEST(Encodings, InvalidUtf16IsRefused) {
    const Window win;
    win.open("kept\r\n");
    // Three bytes follow the mark, an odd count for two-byte units.
    win.writeFile("bad.txt", "\xFF\xFE"
                             "a\0b"s);
    win.choose("bad.txt");
    win.trigger("Open1");
    EXPECT_EQ(win.lines("ListBox1"), Lines{"kept"});
    EXPECT_EQ(win.lines("ListBox2"), Lines{"kept"});
    // The second open dialog offers in.txt, the exception names bad.txt, and both panes keep
    // "kept".
    EXPECT_EQ(win.dialogs(),
              (std::vector<std::string>{"open", "open [$DIR/in.txt]",
                                        "exception Rowsmith: ファイル $DIR/bad.txt は正しい "
                                        "UTF-16LE のテキストではありません。"}));
}

// The fill character is one byte in the file's encoding: a double-byte one is
// refused as it is typed; one that the encoding opened since makes longer is
// refused by the pass before any line changes.
TEST(Encodings, FillCharacterIsOneByte) {
    const Window win;
    win.open("ab\r\n");
    win.w.click("CheckBoxT2");
    win.w.click("RadioButtonR4");
    // Fill mode at width three.
    win.clickUp("UpDownR1", 2);
    auto* fill = win.w.operator()<QLineEdit>("EditR2");
    // The full-width asterisk typed into the edit becomes the half-width one there.
    win.type("EditR2", "＊");
    EXPECT_EQ(fill->text(), "*");
    win.type("EditR2", "ｱ"); // half-width katakana: one byte in Shift-JIS
    EXPECT_EQ(fill->text(), "ｱ");
    win.w.click("Button1");
    // Width three is made of two fill characters and the serial 0, with each fill character one
    // byte.
    EXPECT_EQ(win.lines("ListBox1"), Lines{"\xB1\xB1"
                                           "0ab"});

    // Reopened as UTF-8, where the fill character takes more than one byte.
    win.open("\xE3\x81\x82\r\n"); // UTF-8
    win.w.log->shown.clear();
    win.w.click("Button1");
    // The pass is refused before any line changes, and Modified stays clear.
    EXPECT_EQ(win.lines("ListBox1"), Lines{"\xE3\x81\x82"});
    EXPECT_FALSE(win.w.form->modified());
    EXPECT_EQ(win.dialogs(),
              std::vector<std::string>{
                  "exception Rowsmith: 埋め文字「ｱ」は UTF-8 で 1 バイトの文字ではありません。"});
    win.type("EditR2", "ｱ");
    EXPECT_EQ(fill->text(), "ｱ"); // unchanged: refused again
    // A one-byte character is accepted.
    win.type("EditR2", "#");
    EXPECT_EQ(fill->text(), "#");
}

// Files dropped from a file manager onto either pane: one opens as the open
// command opens it, after the close prompt's question when a conversion is
// unsaved; several open none.
TEST(Commands, DroppingFiles) {
    struct DropCase {
        const char* what;
        const char* pane;
        bool converted; // a pass before the drop
        std::vector<std::string> dropped;
        std::vector<std::string> answers; // to the prompt, then the save dialog
        Lines working;
        bool modified;
        std::vector<std::string> dialogs;
        std::map<std::string, std::string> written = {};
    };
    // The count in the message matches the two files dropped.
    const std::string kSeveral = "message ファイルドロップエラー: ファイルは一度に 1 "
                                 "つだけ開けます（2 個がドロップされました）";
    const DropCase cases[] = {
        {"onto the working pane", "ListBox1", false, {"b.txt"}, {}, {"new"}, false, {}},
        {"onto the comparison pane", "ListBox2", false, {"b.txt"}, {}, {"new"}, false, {}},
        {"a missing file",
         "ListBox1",
         false,
         {"missing.txt"},
         {},
         {"ab", "cd"},
         false,
         {kFileMissing}},
        {"after a pass, answered Yes",
         "ListBox1",
         true,
         {"b.txt"},
         {"yes", "out.txt"},
         {"new"},
         false,
         {kPrompt, "save"},
         {{"out.txt", "ab!\r\ncd!\r\n"}}},
        {"after a pass, answered No",
         "ListBox1",
         true,
         {"b.txt"},
         {"no"},
         {"new"},
         false,
         {kPrompt}},
        {"after a pass, Yes then the save cancelled",
         "ListBox1",
         true,
         {"b.txt"},
         {"yes", "cancel"},
         {"ab!", "cd!"},
         true,
         {kPrompt, "save"}},
        {"several files",
         "ListBox2",
         true,
         {"b.txt", "in.txt"},
         {},
         {"ab!", "cd!"},
         true,
         {kSeveral}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        // Each case starts from the same opened file plus a second file, b.txt, to drop.
        win.open("ab\r\ncd\r\n");
        win.writeFile("b.txt", "new\r\n");
        if (c.converted) {
            win.w.click("CheckBoxT3");
            win.w.click("CheckBoxM3");
            win.type("EditM3", "!");
            win.w.click("Button1");
        }
        // Only the dialogs from the drop are compared.
        win.w.log->shown.clear();
        for (const std::string& answer : c.answers) {
            if (answer == "yes" || answer == "no")
                win.w.log->answers.push_back(answer == "yes");
            else
                win.choose(answer);
        }
        // Local file URLs, as a file manager puts them in the drag data.
        QList<QUrl> urls;
        for (const std::string& name : c.dropped)
            urls.push_back(QUrl::fromLocalFile(win.path(name)));
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* target = win.pane(c.pane)->viewport();
        const QPoint at = target->rect().center();
        // A real drag may drop only after its enter event is accepted; here the enter and the drop
        // are both sent straight to the pane's viewport.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);

        EXPECT_EQ(win.lines("ListBox1"), c.working);
        // Whether b.txt was opened is read from the working lines.
        const bool opened = c.working == Lines{"new"};
        EXPECT_EQ(win.lines("ListBox2"), opened ? c.working : Lines({"ab", "cd"}));
        EXPECT_EQ(win.w.form->modified(), c.modified);
        // Undo is enabled only when a pass was made and no file has been opened since.
        EXPECT_EQ(win.undoEnabled(), !opened && c.converted);
        EXPECT_EQ(win.dialogs(), c.dialogs);
        // Only the Yes-and-save case writes a file.
        EXPECT_EQ(win.files({"in.txt", "b.txt"}), c.written);
    }
}

// The changed lines at a glance: after a pass over selected lines exactly
// those rows are tinted in both panes (the working pane more strongly); the
// tints follow undo, the copies and open, and lines only one pane has count
// as changed.
TEST(Commands, ChangedLinesAreMarked) {
    const Window win;
    win.open("ab\r\ncd\r\nef\r\ngh\r\n");
    auto* working = win.pane("ListBox1");
    auto* comparison = win.pane("ListBox2");
    // Collects the rows with any brush behind them, 0 to 5, although the file has four lines.
    const auto marked = [&](LinePane* pane) {
        std::vector<int> rows;
        for (int row = 0; row < 6; ++row) {
            if (pane->rowBackground(row).style() != Qt::NoBrush)
                rows.push_back(row);
        }
        return rows;
    };
    const std::vector<int> none = {4, 5}; // past the end of both panes
    // Just after the open no line differs, so only the rows past the end are marked.
    EXPECT_EQ(marked(working), none);

    win.w.click("CheckBoxT1"); // upper case: "AB" for "ab"
    win.w.click("RadioButton9");
    win.clickLine("ListBox1", 1);
    win.clickLine("ListBox1", 3, Qt::ControlModifier);
    win.w.click("Button1");
    ASSERT_EQ(win.lines("ListBox1"), (Lines{"ab", "CD", "ef", "GH"}));
    EXPECT_EQ(marked(working), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(marked(comparison), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(working->rowBackground(1).color(), ChangeMarks::kWorkingTint);
    EXPECT_EQ(comparison->rowBackground(1).color(), ChangeMarks::kComparisonTint);

    // Painted: a changed row shows its tint beside its text, an unchanged one
    // the pane's own background (the pane's focus moved off the lines first).
    win.w("Button1")->setFocus();
    working->selectionModel()->clearSelection();
    QApplication::processEvents();
    const QImage shot = working->viewport()->grab().toImage();
    // A column three pixels from the right edge, past the short text.
    const int x = shot.width() - 3;
    EXPECT_EQ(
        QColor(shot.pixel(x, working->visualRect(working->model()->index(1, 0)).center().y())),
        ChangeMarks::kWorkingTint);
    EXPECT_NE(
        QColor(shot.pixel(x, working->visualRect(working->model()->index(2, 0)).center().y())),
        ChangeMarks::kWorkingTint);

    // Undo brings the lines back in line with the comparison pane, so nothing is marked.
    win.trigger("Undo1");
    EXPECT_EQ(marked(working), none);
    EXPECT_EQ(marked(comparison), none);
    win.w.click("Button1"); // nothing selected now: nothing changes, nothing is marked
    EXPECT_EQ(marked(working), none);
    win.w.click("RadioButtonAll");
    win.w.click("Button1");
    // Every line is upper-cased and differs from the comparison pane.
    EXPECT_EQ(marked(working), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    win.trigger("H1");
    // H1 copies the working lines into the comparison pane, so the two panes match there.
    EXPECT_EQ(marked(comparison), none);
    win.w.click("CheckBoxT3");
    win.w.click("CheckBoxM3");
    win.type("EditM3", "!");
    win.w.click("Button1");
    EXPECT_EQ(marked(working), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    win.trigger("N2");
    // N2 copies the comparison lines into the working pane.
    EXPECT_EQ(marked(working), none);
    win.open("one\r\n");
    // Both panes now hold the one line, and rows 1 to 5 lie past the end.
    EXPECT_EQ(marked(working), (std::vector<int>{1, 2, 3, 4, 5}));
}

// What the version dialog shows, for comparing one showing with the next.
struct VersionContent {
    QString caption;
    QSize size;
    QRect image, label1, label2, label3;
    QImage picture;
    QString text1, text2, text3;
    // Defaulted equality compares every member, so the two showings must match in all of them.
    bool operator==(const VersionContent&) const = default;
};

TEST(VersionDialog, OpensCentredWithItsComponentsAndIsFreedAfterClosing) {
    const Window win;
    std::vector<VersionContent> seen;
    // The main window is moved between the two showings, yet the dialog must still come up centred
    // on the screen and the same in every other way.
    for (const QPoint mainAt : {QPoint(0, 0), QPoint(300, 200)}) {
        SCOPED_TRACE(mainAt.x());
        win.w.form->move(mainAt);
        bool looked = false;
        // About1 does not return until the dialog closes, so the timer fires inside the dialog's
        // modal loop. The lambda inspects the dialog and then closes it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
            // An ASSERT here leaves only the lambda, so looked stays false and the check after the
            // trigger reports the failure.
            ASSERT_NE(dialog, nullptr);
            looked = true;
            // VersionForm points at the dialog while it is up and is null once it has closed.
            EXPECT_EQ(dialog, VersionForm);
            EXPECT_EQ(dialog->parent(), win.w.form.get());
            EXPECT_EQ(win.w.form->findChildren<TVersionForm*>().size(), 1);

            const QRect screen = dialog->screen()->geometry();
            const QPoint offset = dialog->frameGeometry().center() - screen.center();
            // Allows two pixels between the centre of the dialog's frame and the centre of the
            // screen.
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();

            EXPECT_EQ(dialog->Image1()->pixmap().size(), QSize(32, 32));
            EXPECT_FALSE(dialog->Image1()->pixmap().isNull());

            // The title's font: 27 pixels, bold, italic, in one of two serif families.
            const QFont title = dialog->Label1()->font();
            const QFontInfo titleInfo(title);
            EXPECT_EQ(titleInfo.pixelSize(), 27);
            EXPECT_TRUE(titleInfo.bold());
            EXPECT_TRUE(titleInfo.italic());
            EXPECT_TRUE(titleInfo.family() == QStringLiteral("IPAPMincho") ||
                        titleInfo.family() == QStringLiteral("Noto Serif CJK JP"))
                << Utf8(titleInfo.family());

            const QFont credit = dialog->Label3()->font();
            EXPECT_EQ(QFontInfo(credit).pixelSize(), 12);
            const QFontMetrics metrics(credit);
            // The credit text must fit Label3's 113 by 17 pixels, which the geometry check below
            // pins.
            EXPECT_LE(metrics.horizontalAdvance(dialog->Label3()->text()), 113)
                << Utf8(dialog->Label3()->text());
            EXPECT_LE(metrics.height(), 17);
            EXPECT_FALSE(dialog->Label3()->text().isEmpty());

            seen.push_back({dialog->windowTitle(), dialog->size(), dialog->Image1()->geometry(),
                            dialog->Label1()->geometry(), dialog->Label2()->geometry(),
                            dialog->Label3()->geometry(), dialog->Image1()->pixmap().toImage(),
                            dialog->Label1()->text(), dialog->Label2()->text(),
                            dialog->Label3()->text()});
            dialog->close();
        });
        win.trigger("About1");
        EXPECT_TRUE(looked);
        EXPECT_EQ(VersionForm, nullptr);
        // Processing events lets the closed dialog be freed, after which no TVersionForm child
        // remains.
        QApplication::processEvents();
        EXPECT_TRUE(win.w.form->findChildren<TVersionForm*>().isEmpty());
    }
    ASSERT_EQ(seen.size(), 2u);
    // The two showings match in everything but the position.
    EXPECT_EQ(seen[0], seen[1]);
    const VersionContent& first = seen[0];
    EXPECT_EQ(first.caption, QStringLiteral("VersionForm"));
    EXPECT_EQ(first.size, QSize(223, 82));
    EXPECT_EQ(first.image, QRect(8, 8, 32, 32));
    EXPECT_EQ(first.label1, QRect(48, 8, 169, 27));
    EXPECT_EQ(first.label2.topLeft(), QPoint(40, 48));
    EXPECT_EQ(first.label3, QRect(104, 64, 113, 17));
    EXPECT_EQ(first.text1, QStringLiteral("Rowsmith"));
    EXPECT_EQ(first.text2, QStringLiteral("for Windows Version 1.00b1"));
    // Nothing reaches the dialog log.
    EXPECT_TRUE(win.w.log->shown.empty());
}

// While the dialog is up, clicks and keys meant for the main window change
// nothing there: no option ticked, no command run, no menu opened. Once it
// is closed they work again.
TEST(VersionDialog, MainWindowTakesNoInputWhileItIsUp) {
    const Window win;
    win.open("ab\r\ncd\r\n");
    win.w.log->shown.clear();
    auto* strings = win.w.operator()<QAbstractButton>("CheckBoxT3");
    // Brings CheckBoxT3's page up so the check box is shown and can take the focus and the key.
    ShownForm::ShowPageOf(strings);
    strings->setFocus();
    auto* menus = win.w.form->findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    bool looked = false;
    // Runs inside the dialog's modal loop, so every input aimed at the main window is sent while
    // the dialog is up.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_EQ(dialog, VersionForm);
        looked = true;
        win.w.click("CheckBoxT1");
        QTest::keyClick(strings, Qt::Key_Space);
        win.w.click("Button1"); // with nothing ticked, a pass would say so in a box
        win.clickLine("ListBox1", 1);
        // A click on the first menu's title; no menu may pop up.
        QTest::mouseClick(menus, Qt::LeftButton, {},
                          menus->actionGeometry(menus->actions().front()).center());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        dialog->close();
    });
    win.trigger("About1");
    ASSERT_TRUE(looked);
    EXPECT_FALSE(win.w.operator()<QAbstractButton>("CheckBoxT1")->isChecked());
    EXPECT_FALSE(strings->isChecked());
    EXPECT_FALSE(win.pane("ListBox1")->selectionModel()->hasSelection());
    // No box came up, so Button1 did not run a pass.
    EXPECT_TRUE(win.dialogs().empty());

    // With the dialog gone, the same click and key now tick both options.
    win.w.click("CheckBoxT1");
    QTest::keyClick(strings, Qt::Key_Space);
    EXPECT_TRUE(win.w.operator()<QAbstractButton>("CheckBoxT1")->isChecked());
    EXPECT_TRUE(strings->isChecked());
}

} // namespace

// Where am I: the position label follows the caret line, the line count and
// the selected count; the title names the file, "*" while a pass is unsaved.
namespace {

std::string Position(const Window& win) {
    return Utf8(win.w("LabelP1")->property("text").toString());
}

std::string Title(const Window& win) {
    return Utf8(win.w.form->windowTitle());
}

} // namespace

TEST(WhereAmI, PositionTextIsGrouped) {
    struct Case {
        std::optional<std::int64_t> caret;
        std::int64_t lines;
        std::uint64_t selected;
        const char* text;
    };
    // No caret shows as "-". Numbers are grouped in threes with commas, up to a selected count
    // beyond the 32-bit unsigned range.
    const Case cases[] = {
        {std::nullopt, 0, 0, "行 - / 0　選択 0 行"},
        {1, 1, 1, "行 1 / 1　選択 1 行"},
        {12'345, 10'000'000, 100'000, "行 12,345 / 10,000,000　選択 100,000 行"},
        {999, 1'000, 1'000, "行 999 / 1,000　選択 1,000 行"},
        {2'147'483'647, 2'147'483'647, 4'294'967'296,
         "行 2,147,483,647 / 2,147,483,647　選択 4,294,967,296 行"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(PositionText(c.caret, c.lines, c.selected)), c.text);
}

TEST(WhereAmI, LabelAndTitleAfterEachCommand) {
    const Window win;
    EXPECT_EQ(Title(win), "Rowsmith");
    EXPECT_EQ(Position(win), "行 - / 0　選択 0 行");

    std::string bytes;
    for (int i = 0; i < 500; ++i)
        bytes += "x\r\n";
    win.open(bytes);
    EXPECT_EQ(Title(win), "in.txt - Rowsmith");
    EXPECT_EQ(Position(win), "行 - / 500　選択 0 行");

    win.clickLine("ListBox1", 4);
    EXPECT_EQ(Position(win), "行 5 / 500　選択 1 行");
    // A Shift-click selects rows 4 to 9, six lines, with the caret on row 9.
    win.clickLine("ListBox1", 9, Qt::ShiftModifier);
    EXPECT_EQ(Position(win), "行 10 / 500　選択 6 行");
    // A Ctrl-click on row 6 takes it out of the selection: five lines selected, caret on row 6.
    win.clickLine("ListBox1", 6, Qt::ControlModifier);
    EXPECT_EQ(Position(win), "行 7 / 500　選択 5 行");
    LinePane* view = win.pane("ListBox1");
    view->setFocus();
    // Ctrl+A selects all 500 lines without moving the caret.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Position(win), "行 7 / 500　選択 500 行");
    // End moves the caret to the last line and selects that line alone.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(Position(win), "行 500 / 500　選択 1 行");

    win.w.click("CheckBoxT1");
    win.w.click("Button1");
    EXPECT_EQ(Title(win), "*in.txt - Rowsmith");
    EXPECT_EQ(Position(win), "行 500 / 500　選択 1 行");

    // After undo the title keeps its "*", the caret shows "-" and nothing is selected.
    win.trigger("Undo1");
    EXPECT_EQ(Title(win), "*in.txt - Rowsmith");
    EXPECT_EQ(Position(win), "行 - / 500　選択 0 行");

    win.choose("out.txt");
    win.trigger("Save1");
    // A save clears the mark and puts the saved file's name in the title.
    EXPECT_EQ(Title(win), "out.txt - Rowsmith");

    win.w.click("Button1");
    EXPECT_EQ(Title(win), "*out.txt - Rowsmith");
    // A save that is cancelled keeps the mark.
    win.choose("cancel");
    win.trigger("Save1");
    EXPECT_EQ(Title(win), "*out.txt - Rowsmith");

    // Another file: no mark, its own count.
    win.writeFile("two.txt", "a\r\nb\r\n");
    // No to the prompt that comes before the open.
    win.w.log->answers.push_back(false);
    win.choose("two.txt");
    win.trigger("Open1");
    EXPECT_EQ(Title(win), "two.txt - Rowsmith");
    EXPECT_EQ(Position(win), "行 - / 2　選択 0 行");
}

// The count of selected lines comes from the selection's ranges: selecting
// every one of a million lines and then all but one are read at once. Numbers
// in the millions are shown smaller when the label's own size cannot hold
// them, and at that size again once they fit.
TEST(WhereAmI, MillionLinesSelected) {
    const Window win;
    std::string bytes;
    for (int i = 0; i < 1'000'000; ++i)
        bytes += "x\n";
    win.open(bytes);
    LinePane* view = win.pane("ListBox1");
    rowsmith::LineSelection all;
    // add(0, 999'999) covers all one million rows, as the label then shows.
    all.add(0, 999'999);
    // Setting the selection this way leaves no caret, so the label shows "-".
    Pane::Select(view, all);
    EXPECT_EQ(Position(win), "行 - / 1,000,000　選択 1,000,000 行");
    win.clickLine("ListBox1", 3, Qt::ControlModifier);
    EXPECT_EQ(Position(win), "行 4 / 1,000,000　選択 999,999 行");
    auto* label = win.w.operator()<QLabel>("LabelP1");
    // Whether the whole text fits the label's inner width at its current font.
    const auto fits = [label] {
        return label->fontMetrics().horizontalAdvance(label->text()) <=
               label->contentsRect().width();
    };
    EXPECT_TRUE(fits());
    win.clickLine("ListBox1", 999'999);
    EXPECT_EQ(Position(win), "行 1,000,000 / 1,000,000　選択 1 行");
    EXPECT_TRUE(fits());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Position(win), "行 1,000,000 / 1,000,000　選択 1,000,000 行");
    EXPECT_TRUE(fits());
    // The longest text here fits only in a smaller font: under 12 pixels, but at least 8.
    EXPECT_LT(QFontInfo(label->font()).pixelSize(), 12);
    EXPECT_GE(QFontInfo(label->font()).pixelSize(), 8);

    win.writeFile("short.txt", "a\r\n");
    win.choose("short.txt");
    win.trigger("Open1");
    EXPECT_EQ(Position(win), "行 - / 1　選択 0 行");
    // A short file's text fits again, and the font returns to 12 pixels.
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 12);
}

// The tints of changed lines stand out from white at a glance, and black text
// on them stays easy to read (contrast ratios as the web's accessibility
// guidelines count them).
TEST(Commands, ChangeTintsAreVisibleAndReadable) {
    const auto luminance = [](const QColor& c) {
        // Each channel is made linear: values up to 0.03928 are divided by 12.92, and larger ones
        // go through the power curve with exponent 2.4.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        // A weighted sum of the linear channels, giving 1.0 for white and 0 for black.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        // The lighter luminance over the darker, each plus 0.05; white against black gives 1.05 /
        // 0.05 = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const QColor& tint : {ChangeMarks::kWorkingTint, ChangeMarks::kComparisonTint}) {
        SCOPED_TRACE(tint.name().toStdString());
        // At least 1.15 against white keeps the tint's luminance at or below 1.05 / 1.15 − 0.05 ≈
        // 0.863. At least 7 against black keeps it at or above 7 × 0.05 − 0.05 = 0.30.
        EXPECT_GE(contrast(tint, Qt::white), 1.15);
        EXPECT_GE(contrast(tint, Qt::black), 7.0);
    }
    // The working pane's tint is the stronger one.
    EXPECT_LT(luminance(ChangeMarks::kWorkingTint), luminance(ChangeMarks::kComparisonTint));
}
