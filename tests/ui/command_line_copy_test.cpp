// "コマンドラインをコピー": the copied command, run by the shell, writes the
// bytes the window's pass writes when saved, for every option and scope.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinePane.h"
#include "ReplaceDialog.h"
#include "core/job/arguments.h"
#include "modal_script.h"
#include "tests/support/encoded_text.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

using namespace encoded_text;

// A window with a file of its folder open.
struct CopyWindow {
    // Members are destroyed in reverse order, so the window goes before the folder holding its
    // files is removed; `file` is the path last opened.
    QTemporaryDir dir;
    ShownForm w;
    QString file;

    void trigger(const char* action) const { Find<QAction>(*w.form, action)->trigger(); }
    void pass() const { Find<QPushButton>(*w.form, "Button1")->click(); }

    // Writes the bytes into the folder and queues the path as the answer to the next file dialog
    // before Open1 fires, so the open dialog gets this path.
    void open(const std::string& name, const std::string& bytes) {
        file = dir.filePath(QString::fromStdString(name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
        out.close();
        w.log->choices.push_back(file);
        trigger("Open1");
    }
    void type(const char* edit, const char* text) const { w.type(edit, text); }
    // Clicks the up arrow of `upDown` `times` times; each click is one step.
    void up(const char* upDown, int times) const {
        for (int i = 0; i < times; ++i)
            w.clickArrow(upDown, "up");
    }
    void choose(const char* combo, int entry) const {
        w.operator()<QComboBox>(combo)->setCurrentIndex(entry);
    }
    // Lines selected through "行の選択".
    void selectLines(rowsmith::MatchKind kind, const char* text, bool invert = false) const {
        // Queues the dialog's answer before the action fires; the fourth field is always false
        // here.
        w.log->lineChoices.push_back(
            SelectLinesSettings{kind, QString::fromUtf8(text), invert, false});
        trigger("SelectLines1");
    }

    // The dialog "文字種変換" answered: each row's item, in order.
    void kinds(std::vector<int> choices) const {
        // Each click toggles, so calling this twice unticks CheckBoxK1. The script is set up
        // before the click that opens the dialog, since the dialog is answered while that click is
        // still running.
        w.click("CheckBoxK1");
        ModalScript script({[choices](QWidget* top) {
            const char* boxes[] = {"ComboBoxW1", "ComboBoxW2", "ComboBoxW3",
                                   "ComboBoxW4", "ComboBoxW5", "ComboBoxK1"};
            // Choices go to the rows in order; rows past the end of `choices` keep their items.
            for (std::size_t i = 0; i < choices.size(); ++i)
                Find<QComboBox>(*top, boxes[i])->setCurrentIndex(choices[i]);
            Find<QPushButton>(*top, "ButtonOK")->click();
        }});
        w.operator()<QPushButton>("ButtonK1")->click();
    }
    // The dialog "文字列の置換" answered with `rules`, the switch ticked.
    void replacements(std::vector<rowsmith::ReplaceRule> rules) const {
        // Both clicks toggle, so a case that also ticks T3 on its own unticks it again.
        w.click("CheckBoxT3");
        w.click("CheckBoxP1");
        ModalScript script({[rules](QWidget* top) {
            auto* dialog = qobject_cast<ReplaceDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            // The rules are put in whole, then OK takes them.
            dialog->setRules(rules);
            Find<QPushButton>(*dialog, "ButtonOK")->click();
        }});
        w.operator()<QPushButton>("ButtonP1")->click();
    }
    // The dialog "連番の書式" answered.
    void numbers(int format, bool down, int repeat, bool renumber) const {
        // Captured by value, since the script outlives this call's arguments only through its
        // copy.
        ModalScript script({[=](QWidget* top) {
            Find<QComboBox>(*top, "ComboBoxN1")->setCurrentIndex(format);
            Find<QCheckBox>(*top, "CheckBoxN1")->setChecked(down);
            Find<QSpinBox>(*top, "SpinBoxN1")->setValue(repeat);
            Find<QCheckBox>(*top, "CheckBoxN2")->setChecked(renumber);
            Find<QPushButton>(*top, "ButtonOK")->click();
        }});
        w.operator()<QPushButton>("ButtonN1")->click();
    }

    // "変換設定を保存" into a file of the folder; its path.
    QString savedJob(const char* name = "job.rsjob") const {
        const QString path = dir.filePath(QString::fromUtf8(name));
        w.log->choices.push_back(path);
        trigger("SaveJob1");
        return path;
    }
    // "変換設定を読み込む" of `path`.
    void loadJob(const QString& path) const {
        w.log->choices.push_back(path);
        trigger("LoadJob1");
    }
    std::string copiedCommand() const {
        // Cleared first, so a copy that is refused leaves "" rather than an earlier command.
        QGuiApplication::clipboard()->clear();
        trigger("CopyCommandLine1");
        return QGuiApplication::clipboard()->text().toStdString();
    }
    // The pass, saved to a file of its own; its bytes.
    std::string passSaved() const {
        // Always saves to "saved.out", so a later call overwrites the earlier bytes.
        pass();
        const QString saved = dir.filePath(QStringLiteral("saved.out"));
        w.log->choices.push_back(saved);
        trigger("Save1");
        return ReadAll(saved);
    }
};

// Standard output of `command` run by /bin/sh, rowsmith-cli on its path.
std::string RunShell(const std::string& command) {
    // The folder of ROWSMITH_CLI_PATH goes first on PATH, so the bare "rowsmith-cli" in a copied
    // command runs the built program. The wait has no limit; a nonzero exit fails the test with
    // the program's standard error.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(ROWSMITH_CLI_PATH)).path() + ':' +
                                           env.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    EXPECT_TRUE(shell.waitForFinished(-1));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    return shell.readAllStandardOutput().toStdString();
}

// `expected` is a piece of the command, not the whole of it.
struct CopyCase {
    const char* what;
    const char* name; // of the file opened
    rowsmith::TextFormat format;
    rowsmith::LineBreak breaks;
    std::function<void(CopyWindow&)> setUp;  // before the file opens
    std::function<void(CopyWindow&)> choose; // after it opened
    std::string expected;                    // the command holds this
};

rowsmith::TextFormat Format(rowsmith::Encoding e, bool mark = false) {
    return {e, mark};
}

// Each case opens kSentences in its format, sets the controls, finds its piece in the copied
// command, then checks that the command's output equals the saved bytes of the pass.
TEST(CommandLineCopy, CopiedCommandWritesWhatThePassSaves) {
    using rowsmith::Encoding;
    using rowsmith::LineBreak;
    using rowsmith::MatchKind;
    const CopyCase cases[] = {
        {"upper case, zero fill, step and start",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // Two clicks on UpDownR1 and one on UpDownR2 show as --width 3 and --step 2, so each
             // starts at 1.
             win.w.click("CheckBoxT1");
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR3");
             win.up("UpDownR1", 2);
             win.up("UpDownR2", 1);
             win.type("EditS1", "5");
         },
         "rowsmith-cli --case upper --serial --pad zero --width 3 --step 2 --start 5 "},
        {"swapped case, a half-width kana fill",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("CheckBoxT1");
             // RadioButtonH3 shows as --case swap; four clicks on UpDownR1 as --width 5.
             win.w.click("RadioButtonH3");
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR4");
             win.type("EditR2", "ｱ");
             win.up("UpDownR1", 4);
         },
         "--case swap --serial --pad 'ｱ' --width 5"},
        {"strings the shell must not read: quotes, $( ), spaces",
         "a.txt",
         Format(Encoding::EucJp),
         LineBreak::Lf,
         {},
         [](CopyWindow& win) {
             // Each text goes in single quotes; a quote inside is written '\'' and $( ),
             // backquotes and the backslash stay as typed. ComboBoxE2 at 1 shows as --eol lf.
             win.w.click("CheckBoxT2");
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM1");
             win.w.click("CheckBoxM2");
             win.w.click("CheckBoxM3");
             win.type("EditM1", "【it's】");
             win.type("EditM2", " $(echo x) ");
             win.type("EditM3", "`date`\\");
             win.choose("ComboBoxE2", 1);
         },
         "--head '【it'\\''s】' --after ' $(echo x) ' --tail '`date`\\' --eol lf"},
        {"UTF-16 with each line's own break",
         "a.txt",
         Format(Encoding::Utf16LE, true),
         LineBreak::Keep,
         {},
         [](CopyWindow& win) {
             // RadioButtonH2 shows as --case lower, and ComboBoxE2 at 2 as --eol keep.
             win.w.click("CheckBoxT1");
             win.w.click("RadioButtonH2");
             win.choose("ComboBoxE2", 2);
         },
         "--case lower --eol keep"},
        {"an encoding chosen before the file opened", "a.txt", Format(Encoding::EucJp),
         LineBreak::CrLf, [](CopyWindow& win) { win.choose("ComboBoxE1", 2); },
         [](CopyWindow& win) { win.w.click("CheckBoxT1"); }, "--encoding euc-jp"},
        {"lines selected by hand",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             rowsmith::LineSelection chosen;
             chosen.add(1, 1);
             chosen.add(3, 4);
             Pane::Select(win.w.operator()<LinePane>("ListBox1"), chosen);
         },
         "--lines 1,3-4 "},
        {"no line selected",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // With no line chosen, the command selects by an inverted fixed match of the empty
             // text.
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT1");
         },
         "-F -v --match '' "},
        {"lines a pattern selected",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             // A regex selection goes as --match with no -F.
             win.selectLines(MatchKind::RegularExpression, "\\p{Katakana}");
         },
         "--match '\\p{Katakana}' "},
        {"lines without a text",
         "a.txt",
         Format(Encoding::Utf8, true),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT1");
             // An inverted fixed selection adds -F and -v.
             win.selectLines(MatchKind::FixedString, "どこ", true);
         },
         "-F -v --match 'どこ' "},
        {"lines that are not empty",
         "a.txt",
         Format(Encoding::EucJp),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             // The NonEmpty kind goes as an inverted match of '^$'.
             win.selectLines(MatchKind::NonEmpty, "");
         },
         "-v --match '^$' "},
        {"a pattern's selection changed by hand goes as lines",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             win.w.click("RadioButton9");
             win.w.click("CheckBoxT2");
             win.selectLines(MatchKind::FixedString, "a");
             LinePane* pane = win.w.operator()<LinePane>("ListBox1");
             rowsmith::LineSelection more = Pane::Selection(pane);
             more.add(0, 0);
             Pane::Select(pane, more);
         },
         "--lines 0,2-4 "},
        {"character kinds: half-width letters, digits and symbols, katakana full-width and "
         "made hiragana",
         "a.txt",
         Format(Encoding::EucJp),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // Rows one to three at item 1, the fourth at 0 and the fifth at 2 show as --half
             // alpha,digit,symbol --full kana; the last box at 2 as --kana hiragana.
             win.kinds({1, 1, 1, 0, 2, 2});
             win.w.click("CheckBoxT1");
         },
         "--case upper --half alpha,digit,symbol --full kana --kana hiragana "},
        {"kanji numbers counting down, two lines each, renumbered",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // numbers(2, true, 2, true) shows as --format kanji --down --repeat 2 --renumber.
             win.w.click("CheckBoxT2");
             win.type("EditS1", "30");
             win.numbers(2, true, 2, true);
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM2");
             win.type("EditM2", "、");
         },
         "--serial --start 30 --format kanji --down --repeat 2 --renumber --after '、' "},
        // The batch command refuses them without --serial (the run would
        // fail): the window's number settings go only with the number.
        {"the number's settings with the serial number off",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // CheckBoxT2 is clicked twice, so the number ends off; the piece shows --head H
             // followed by the file path, with no width, step, start, format or --after between
             // them.
             win.w.click("CheckBoxT1");
             win.w.click("CheckBoxT2");
             win.w.click("RadioButtonR3");
             win.up("UpDownR1", 2);
             win.up("UpDownR2", 1);
             win.type("EditS1", "5");
             win.numbers(2, true, 2, true);
             win.w.click("CheckBoxT3");
             win.w.click("CheckBoxM1");
             win.w.click("CheckBoxM2");
             win.type("EditM1", "H");
             win.type("EditM2", "、");
             win.w.click("CheckBoxT2");
         },
         "rowsmith-cli --case upper --head H /"},
        {"replacements in Shift-JIS: a character with 5C, a pattern with groups, case",
         "a.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // The quote in the first rule's target is escaped; the regex keeps its $ groups and
             // $$ as written; the third rule's fourth field shows as --ignore-case after it.
             win.replacements({{"ソ", "そ'", false, false},
                               {"(\\p{Han}+)(は)", "$2[$1] $$", true, false},
                               {"mixed", "x y", false, true}});
             win.w.click("CheckBoxT1");
         },
         "--replace 'ソ' 'そ'\\''' --replace-regex '(\\p{Han}+)(は)' '$2[$1] $$' --replace mixed "
         "'x y' --ignore-case "},
        {"replacements in EUC-JP with kinds and a number",
         "a.txt",
         Format(Encoding::EucJp),
         LineBreak::Lf,
         {},
         [](CopyWindow& win) {
             // Only the first two kind rows change; the piece checks the two rules in order, '^'
             // as a regex, then --serial.
             win.kinds({1, 1, 0, 0, 0, 0});
             win.replacements({{"abc", "日本", false, false}, {"^", "> ", true, false}});
             win.w.click("CheckBoxT2");
         },
         "--replace abc '日本' --replace-regex '^' '> ' --serial "},
        {"a replacement over selected lines of UTF-8",
         "a.txt",
         Format(Encoding::Utf8, true),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) {
             // The scope button is clicked before the rules, and the fixed selection goes after
             // the replacement.
             win.w.click("RadioButton9");
             win.replacements({{"。", "．", false, false}});
             win.selectLines(MatchKind::FixedString, "猫");
         },
         "--replace '。' '．' -F --match '猫' "},
        {"a file name that begins with a dash and holds a quote",
         "-it's 1.txt",
         Format(Encoding::ShiftJis),
         LineBreak::CrLf,
         {},
         [](CopyWindow& win) { win.w.click("CheckBoxT1"); },
         "/-it'\\''s 1.txt'"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CopyWindow win;
        // Runs before the file opens, as the ComboBoxE1 case needs.
        if (c.setUp)
            c.setUp(win);
        win.open(c.name, FileOf(kSentences, c.format, c.breaks));
        c.choose(win);
        const std::string command = win.copiedCommand();
        EXPECT_NE(command.find(c.expected), std::string::npos) << command;
        // The settings kept in a job file do the same, where the lines in
        // scope are the file's or those a rule of "行の選択" picked.
        const QString job = win.savedJob();
        // A job file keeps only a rule or the whole file as scope, so the job is run only when
        // there are neither hand-picked lines nor the empty match that stands for no line.
        const bool ruleOrAll = command.find("--lines") == std::string::npos &&
                               command.find("--match ''") == std::string::npos;
        const std::string saved = win.passSaved();
        // The command writes to standard output, which must equal the saved file byte for byte.
        EXPECT_EQ(RunShell(command), saved) << command;
        if (ruleOrAll) {
            // The job path goes after "@" as one shell word, and the opened file as a second word.
            const std::string jobCommand =
                "rowsmith-cli @" + rowsmith::ShellWord(job.toStdString()) + " " +
                rowsmith::ShellWord(rowsmith::FileArgument(win.file.toStdString()));
            EXPECT_EQ(RunShell(jobCommand), saved) << ReadAll(job);
        }
    }
}

// The message boxes the window showed.
std::vector<std::string> Messages(const CopyWindow& win) {
    // Only Message entries count; other logged kinds are left out.
    std::vector<std::string> texts;
    for (const auto& entry : win.w.log->shown)
        if (entry.kind == DialogLog::Kind::Message)
            texts.push_back(entry.text.toStdString());
    return texts;
}

// A job saved by one window and loaded by another sets its controls so that
// it does what the first did; a file the window cannot take changes nothing.
TEST(JobFiles, LoadedSettingsDoWhatTheSavedOnesDid) {
    const std::string bytes =
        FileOf(kSentences, {rowsmith::Encoding::EucJp, false}, rowsmith::LineBreak::CrLf);
    CopyWindow first;
    first.open("a.txt", bytes);
    first.kinds({1, 2, 0, 1, 2, 1});
    // Texts with quotes, spaces and $ groups, and a second rule with its fourth field true, must
    // come back the same from the job file.
    first.replacements({{"猫", " 'ねこ' ", false, false}, {"(\\w+)@", "$1 at ", true, true}});
    first.w.click("CheckBoxT1");
    first.w.click("RadioButtonH3");
    first.w.click("CheckBoxT2");
    first.w.click("RadioButtonR4");
    first.up("UpDownR1", 3);
    first.up("UpDownR2", 2);
    first.type("EditS1", "7");
    first.numbers(2, true, 3, true);
    first.w.click("CheckBoxM1");
    first.w.click("CheckBoxM2");
    first.w.click("CheckBoxM3");
    // Spaces at both ends, quotes, a leading "#" or "@" and a tab: texts that survive only when
    // every byte is kept.
    first.type("EditM1", " \"頭\" ");
    first.type("EditM2", "# ");
    first.type("EditM3", "@末\t");
    first.choose("ComboBoxE2", 1);
    first.w.click("RadioButton9");
    first.selectLines(rowsmith::MatchKind::RegularExpression, "^[^a]");
    const QString job = first.savedJob();
    const std::string command = first.copiedCommand();

    CopyWindow second;
    second.open("a.txt", bytes);
    second.loadJob(job);
    // An empty list means the job was taken without a message.
    EXPECT_EQ(Messages(second), std::vector<std::string>{});
    // The rule is offered to "行の選択", which picks the same lines.
    second.selectLines(rowsmith::MatchKind::RegularExpression, "^[^a]");
    ASSERT_FALSE(second.w.log->offered.empty());
    EXPECT_EQ(second.w.log->offered.back().kind, rowsmith::MatchKind::RegularExpression);
    EXPECT_EQ(second.w.log->offered.back().text.toStdString(), "^[^a]");
    // The command names its own copy of the file: the options are the same.
    const std::string again = second.copiedCommand();
    // The last word names the file, which lies in each window's own folder, so it is cut off
    // before comparing.
    EXPECT_EQ(again.substr(0, again.rfind(' ')), command.substr(0, command.rfind(' ')));
    EXPECT_EQ(second.passSaved(), first.passSaved());
}

TEST(JobFiles, AFileTheWindowCannotTakeNamesItsLineAndChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown; // the box holds this
    };
    // Line numbers count from 1 and include comment lines: in the first text "--lines" is the
    // fourth line, after "# a comment".
    const Case cases[] = {
        {"a line list", "--case\nupper\n# a comment\n--lines\n2-4\n", "4 行目: --lines"},
        {"a piece's numbering", "--serial\n--numbered-before\n10\n", "2 行目: --numbered-before"},
        {"not an option", "--case\nupper\nfile.txt\n", "3 行目"},
        {"a bad escape", "--head\n\\a\\q\n", "2 行目"},
        {"a value out of range", "--serial\n--width\n101\n--pad\nzero\n", "2 行目"},
        {"an unknown option", "--tail\nx\n--frobnicate\n", "3 行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyWindow win;
        win.open("a.txt", FileOf(kSentences, {rowsmith::Encoding::ShiftJis, false},
                                 rowsmith::LineBreak::CrLf));
        // The command before loading, compared after it to show that a refused file changes no
        // control.
        const std::string before = win.copiedCommand();
        const QString path = win.dir.filePath(QStringLiteral("bad.rsjob"));
        WriteAll(path, c.text);
        win.loadJob(path);
        const std::vector<std::string> shown = Messages(win);
        // Exactly one box, naming the file and the line.
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0];
        EXPECT_NE(text.find("bad.rsjob"), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(win.copiedCommand(), before);
    }
}

// Once the lines a pattern selected have changed, the pattern may pick
// others: the command names the lines.
TEST(CommandLineCopy, PatternForgottenOnceTheLinesChange) {
    CopyWindow win;
    win.open("a.txt",
             FileOf(kSentences, {rowsmith::Encoding::ShiftJis, false}, rowsmith::LineBreak::CrLf));
    win.w.click("RadioButton9");
    win.w.click("CheckBoxT1");
    win.selectLines(rowsmith::MatchKind::FixedString, "a");
    // Before the pass the selection still goes as the pattern.
    EXPECT_NE(win.copiedCommand().find("-F --match a "), std::string::npos);
    win.pass();
    const std::string command = win.copiedCommand();
    // After the pass has changed the lines, the same lines go by number.
    EXPECT_NE(command.find("--lines 2-4 "), std::string::npos) << command;
}

// What would stop the pass stops the copy, with the same box.
TEST(CommandLineCopy, SettingsThePassRefusesAreShown) {
    CopyWindow win;
    // No file is open; an empty EditS1 with the number on makes the copy fail, leaving the
    // clipboard empty and logging one Exception entry.
    win.w.click("CheckBoxT2");
    win.type("EditS1", "");
    EXPECT_EQ(win.copiedCommand(), "");
    ASSERT_EQ(win.w.log->shown.size(), 1u);
    EXPECT_EQ(win.w.log->shown[0].kind, DialogLog::Kind::Exception);
}

} // namespace
