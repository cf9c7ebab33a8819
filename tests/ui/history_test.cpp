// "変換取り消し(&U)" and "変換やり直し(&R)" in the real window: passes taken
// back one after another and applied again, the items enabled only while they
// can act, Modified and the close prompt as undo and redo leave them, a new
// history on open, the same one after a save.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineListModel.h"
#include "LinePane.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;

struct Window {
    QTemporaryDir dir;
    ShownForm w;

    Window() {
        writeFile("in.txt", "ab\r\ncd\r\n");
        // Every pass adds "!" at the line ends.
        w.click("CheckBoxT3");
        w.click("CheckBoxM3");
        type("EditM3", "!");
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void writeFile(const char* name, const std::string& bytes) const {
        WriteAll(path(name), bytes);
    }
    std::string readFile(const char* name) const { return ReadAll(path(name)); }
    void type(const char* edit, const char* text) const { w.type(edit, text); }
    QAction* action(const char* name) const { return w.operator()<QAction>(name); }
    Lines lines(const char* pane) const {
        return Pane::ModelOf(w.operator()<LinePane>(pane))->lines().toVector();
    }
    // The lines of the file last opened or saved, as they are on disk.
    Lines fileLines() const {
        const std::string bytes = readFile(lastFile);
        Lines lines;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", at);
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    // One command: an item of the menu, the conversion button, or a pass that
    // stops (the fill character empty).
    void run(const std::string& command) {
        if (command == "pass") {
            w.click("Button1");
        } else if (command == "fail") {
            w.click("CheckBoxT2");
            w.click("RadioButtonR4");
            type("EditR2", "");
            w.click("Button1");
            w.click("RadioButtonR1");
            w.click("CheckBoxT2");
        } else if (command == "open") {
            // (The save prompt, when it comes, is answered No.)
            w.log->choices.push_back(path("in.txt"));
            action("Open1")->trigger();
            lastFile = "in.txt";
        } else if (command == "save") {
            w.log->choices.push_back(path("out.txt"));
            action("Save1")->trigger();
            lastFile = "out.txt";
        } else {
            action(command.c_str())->trigger();
        }
        QApplication::processEvents();
    }

    const char* lastFile = "in.txt";
};

struct Step {
    const char* command; // pass, fail, open, save, or an action's name
    Lines working;
    bool undo; // the items enabled after it
    bool redo;
    bool modified;
};

} // namespace

TEST(History, SequencesOfCommands) {
    const Lines opened{"ab", "cd"}, once{"ab!", "cd!"}, twice{"ab!!", "cd!!"},
        thrice{"ab!!!", "cd!!!"};
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"three passes taken back to the file as opened, and applied again",
         {{"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"pass", thrice, true, false, true},
          {"Undo1", twice, true, true, true},
          {"Undo1", once, true, true, true},
          {"Undo1", opened, false, true, true},
          {"Redo1", once, true, true, true},
          {"Redo1", twice, true, true, true},
          {"Redo1", thrice, true, false, true}}},
        {"a pass after undo ends redo",
         {{"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"Undo1", once, true, true, true},
          {"pass", twice, true, false, true},
          {"Undo1", once, true, true, true},
          {"Undo1", opened, false, true, true}}},
        {"undo after a save leaves the saved lines: Modified",
         {{"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"Undo1", opened, false, true, true}}},
        {"save keeps the history; redo back to the saved lines leaves Modified as undo set it",
         {{"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"save", twice, true, false, false},
          {"Undo1", once, true, true, true},
          {"Redo1", twice, true, false, true}}},
        {"a pass undone: the lines as opened, Modified as the pass set it",
         {{"pass", once, true, false, true}, {"Undo1", opened, false, true, true}}},
        {"the lines as opened saved after undo: redo leaves them, undo comes back to them",
         {{"pass", once, true, false, true},
          {"Undo1", opened, false, true, true},
          {"save", opened, false, true, false},
          {"Redo1", once, true, false, true},
          {"Undo1", opened, false, true, true}}},
        {"a pass that stops after a save is taken back to the saved lines",
         {{"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"fail", once, true, false, false},
          {"Undo1", once, true, true, false},
          {"Undo1", opened, false, true, true}}},
        {"open starts a new history",
         {{"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"Undo1", once, true, true, true},
          {"open", opened, false, false, false}}},
        {"a pass that stops is a step that changes nothing",
         {{"fail", opened, false, false, false},
          {"pass", once, true, false, true},
          {"fail", once, true, false, true},
          {"Undo1", once, true, true, true},
          {"Undo1", opened, false, true, true},
          {"fail", opened, false, false, true}}},
        {"the comparison pane copied over: undo gives the lines before the last pass",
         {{"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"N2", opened, true, false, true},
          {"Undo1", once, true, true, true},
          {"Undo1", opened, false, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window win;
        win.run("open");
        ASSERT_FALSE(win.action("Undo1")->isEnabled());
        ASSERT_FALSE(win.action("Redo1")->isEnabled());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + step.command);
            win.run(step.command);
            EXPECT_EQ(win.lines("ListBox1"), step.working);
            EXPECT_EQ(win.lines("ListBox2"), opened);
            EXPECT_EQ(win.action("Undo1")->isEnabled(), step.undo);
            EXPECT_EQ(win.action("Redo1")->isEnabled(), step.redo);
            EXPECT_EQ(win.w.form->modified(), step.modified);
            EXPECT_EQ(win.w.form->windowTitle().startsWith('*'), step.modified);
            // Undo and redo never show lines other than the file's as saved.
            const std::string command = step.command;
            if ((command == "Undo1" || command == "Redo1") && step.working != win.fileLines()) {
                EXPECT_TRUE(win.w.form->modified());
            }
        }
        // Closing asks exactly while Modified is set (answered No).
        win.w.log->shown.clear();
        win.w.form->close();
        QApplication::processEvents();
        const bool asked = !win.w.log->shown.empty() &&
                           win.w.log->shown.front().kind == DialogLog::Kind::Question &&
                           win.w.log->shown.front().caption == QStringLiteral("変換保存確認");
        EXPECT_EQ(asked, c.steps.back().modified);
        EXPECT_FALSE(win.w.form->isVisible());
    }
}

// The items as a user reaches them: the edit menu opened, U and R pressed.
TEST(History, ItemsChosenFromTheMenuByTheirKeys) {
    Window win;
    win.run("open");
    win.run("pass");
    win.run("pass");
    auto* menu = win.w.operator()<QMenu>("Edit1");
    const auto choose = [&](Qt::Key key) {
        menu->popup(win.w.form->mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        QTest::keyClick(menu, key);
        QApplication::processEvents();
    };
    choose(Qt::Key_U);
    choose(Qt::Key_U);
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"ab", "cd"}));
    choose(Qt::Key_R);
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"ab!", "cd!"}));
    // Once everything is applied again, R does nothing more.
    choose(Qt::Key_R);
    choose(Qt::Key_R);
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"ab!!", "cd!!"}));
    EXPECT_FALSE(win.action("Redo1")->isEnabled());
    choose(Qt::Key_R);
    EXPECT_EQ(win.lines("ListBox1"), (Lines{"ab!!", "cd!!"}));
    menu->hide();

    // What a pass saved after undo and redo holds is the lines shown.
    win.run("Undo1");
    win.run("save");
    EXPECT_EQ(win.readFile("out.txt"), "ab!\r\ncd!\r\n");
}
