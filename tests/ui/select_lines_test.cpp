// The command "行の選択(&L)...", driven through the real window with the dialog
// "行の選択" answered: selecting by a text, a pattern or non-empty lines, the
// inverted and the added selection, a bad pattern and no line matching (the
// dialog staying open, the caret at the error; once with the real dialog),
// every encoding a file can be in, the caret line and the position label, the
// progress of long work, and a pass over the lines selected.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LineListModel.h"
#include "LinePane.h"
#include "SelectLines.h"
#include "SelectLinesDialog.h"
#include "modal_script.h"
#include "tests/support/encoded_text.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::size_t>;
using rowsmith::MatchKind;

SelectLinesSettings Text(const char* text, bool invert = false, bool add = false) {
    return {MatchKind::FixedString, QString::fromUtf8(text), invert, add};
}
SelectLinesSettings Pattern(const char* pattern, bool invert = false, bool add = false) {
    return {MatchKind::RegularExpression, QString::fromUtf8(pattern), invert, add};
}
SelectLinesSettings NonEmpty(bool invert = false, bool add = false) {
    return {MatchKind::NonEmpty, QString(), invert, add};
}

// A shown main window with a file of its own opened in it.
struct Window {
    QTemporaryDir dir;
    ShownForm w;

    Window() = default;
    // Answered by the dialogs `makeDialogs(log)` makes.
    template <typename MakeDialogs> explicit Window(MakeDialogs makeDialogs) : w(makeDialogs) {}

    void open(const std::string& bytes) const {
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        ASSERT_NO_FATAL_FAILURE(WriteAll(path, bytes));
        w.log->choices.push_back(path);
        trigger("Open1");
        w.log->shown.clear();
    }
    void openLines(const Lines& lines) const {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        open(bytes);
    }

    void trigger(const char* action) const { Find<QAction>(*w.form, action)->trigger(); }

    // The command, with the dialog answering `settings` (cancelled: nothing).
    void selectLines(const std::optional<SelectLinesSettings>& settings) const {
        w.log->lineChoices.push_back(settings);
        trigger("SelectLines1");
    }

    LinePane* pane() const { return w.operator()<LinePane>("ListBox1"); }
    Rows selected() const { return Pane::Selection(pane()).toVector(); }
    int caret() const { return pane()->currentIndex().row(); }
    Lines lines() const { return Pane::ModelOf(pane())->lines().toVector(); }
    std::string position() const { return Utf8(w("LabelP1")->property("text").toString()); }

    // Clicks the lines with Ctrl, in this order; the last one is the caret line.
    void click(const Rows& rows) const {
        for (std::size_t row : rows) {
            const QRect place =
                pane()->visualRect(pane()->model()->index(static_cast<int>(row), 0));
            QTest::mouseClick(pane()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              place.center());
        }
    }

    // The message boxes shown, "caption: text" each, and whether any other
    // box (the exception dialog) came up.
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (const DialogLog::Entry& entry : w.log->shown) {
            if (entry.kind == DialogLog::Kind::Message)
                shown.push_back(Utf8(entry.caption) + ": " + Utf8(entry.text));
            else if (entry.kind != DialogLog::Kind::SelectLines)
                shown.push_back("other: " + Utf8(entry.caption) + ": " + Utf8(entry.text));
        }
        return shown;
    }
};

const std::string kNoLine = "行の選択: 一致する行はありません";

// The box for a pattern that does not compile: what the matcher says of it,
// its error and where in the pattern.
std::string BadPattern(const char* pattern) {
    try {
        rowsmith::LineMatcher({MatchKind::RegularExpression, pattern, false},
                              rowsmith::Encoding::ShiftJis);
    } catch (const rowsmith::PatternError& error) {
        return std::string("行の選択: ") + error.what();
    }
    return "(compiles)";
}

struct SelectCase {
    const char* what;
    Rows before; // clicked with Ctrl, in this order
    std::optional<SelectLinesSettings> settings;
    Rows after;
    int caret;                         // the caret line afterwards
    std::vector<std::string> messages; // none but the bad pattern's and kNoLine
};

TEST(SelectLines, SelectsTheMatchingLines) {
    const Lines lines = {"apple pie", "Banana", "", "pineapple", "a.c", "abc", "cherry", ""};
    const SelectCase cases[] = {
        {"a text: the lines holding it, the first is the caret line",
         {6},
         Text("apple"),
         {0, 3},
         0,
         {}},
        {"a text is no pattern", {}, Text("a.c"), {4}, 4, {}},
        {"a text's case counts", {}, Text("banana"), {}, -1, {kNoLine}},
        {"a pattern", {}, Pattern("an+a$"), {1}, 1, {}},
        {"a pattern's dot is any character", {}, Pattern("^a.c$"), {4, 5}, 4, {}},
        {"an empty pattern matches every line", {}, Pattern(""), {0, 1, 2, 3, 4, 5, 6, 7}, 0, {}},
        {"non-empty lines", {}, NonEmpty(), {0, 1, 3, 4, 5, 6}, 0, {}},
        {"empty lines: non-empty inverted", {}, NonEmpty(true), {2, 7}, 2, {}},
        {"inverted text: the lines without it", {}, Text("a", true), {2, 6, 7}, 2, {}},
        {"inverted pattern", {}, Pattern("^[a-z]", true), {1, 2, 7}, 1, {}},
        {"replacing the selection", {1, 6}, Text("apple"), {0, 3}, 0, {}},
        {"added to the selection: the first line found is the caret line",
         {1, 6},
         Text("apple", false, true),
         {0, 1, 3, 6},
         0,
         {}},
        {"added, lines already selected among them",
         {3, 4},
         Pattern("p{2}", false, true),
         {0, 3, 4},
         0,
         {}},
        {"added, inverted", {0}, Pattern("^$", true, true), {0, 1, 3, 4, 5, 6}, 0, {}},
        {"a bad pattern: a message, nothing changes",
         {1, 6},
         Pattern("a(b"),
         {1, 6},
         6,
         {BadPattern("a(b")}},
        {"no line matching: a message, nothing changes", {1, 6}, Text("zzz"), {1, 6}, 6, {kNoLine}},
        {"no line matching, added: nothing changes",
         {1},
         Text("zzz", false, true),
         {1},
         1,
         {kNoLine}},
        {"every line matching, inverted: none left", {5}, Pattern(".?", true), {5}, 5, {kNoLine}},
        {"cancelled: nothing changes", {1, 6}, std::nullopt, {1, 6}, 6, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        win.openLines(lines);
        win.click(c.before);
        win.selectLines(c.settings);
        EXPECT_EQ(win.selected(), c.after);
        EXPECT_EQ(win.caret(), c.caret);
        EXPECT_EQ(win.lines(), lines);
        EXPECT_EQ(win.messages(), c.messages);
    }
}

// A pattern that does not compile, or no line matching, leaves the dialog
// open (it opened once) with the selection as it was, the caret at the
// error's place in the text box's own units (a character beyond U+FFFF is two
// of them); the next press tries again, and a cancel leaves all as it was.
TEST(SelectLines, DialogStaysOpenUntilLinesAreSelected) {
    const Lines lines = {"apple pie", "Banana", "猫😀)", "pineapple"};
    struct Case {
        const char* what;
        Rows before;                                             // clicked with Ctrl, in this order
        std::vector<std::optional<SelectLinesSettings>> presses; // then a cancel
        std::vector<SelectLinesOutcome> outcomes;
        Rows after;
        int caret;
        std::vector<std::string> messages;
    };
    const SelectLinesOutcome kSelected{true, std::nullopt}, kNothing{false, std::nullopt};
    const auto errorAt = [](qsizetype position) { return SelectLinesOutcome{false, position}; };
    const Case cases[] = {
        {"a bad pattern, cancelled: nothing changes",
         {1},
         {Pattern("a(b"), std::nullopt},
         {errorAt(3)},
         {1},
         1,
         {BadPattern("a(b")}},
        {"the error at the start",
         {1},
         {Pattern("*猫")},
         {errorAt(0)},
         {1},
         1,
         {BadPattern("*猫")}},
        {"after Japanese characters: one unit each, three bytes",
         {1},
         {Pattern("あい)う")},
         {errorAt(2)},
         {1},
         1,
         {BadPattern("あい)う")}},
        {"after a character beyond U+FFFF: two units, four bytes",
         {1},
         {Pattern("猫😀)x")},
         {errorAt(3)},
         {1},
         1,
         {BadPattern("猫😀)x")}},
        {"a bad pattern mended",
         {},
         {Pattern("a(b"), Pattern("a(b)?n")},
         {errorAt(3), kSelected},
         {1},
         1,
         {BadPattern("a(b")}},
        {"no line matching, then a text that matches",
         {1},
         {Text("zzz"), Text("apple")},
         {kNothing, kSelected},
         {0, 3},
         0,
         {kNoLine}},
        {"no line matching twice, then lines added",
         {1},
         {Text("zzz"), NonEmpty(true), Pattern("😀\\)$", false, true)},
         {kNothing, kNothing, kSelected},
         {1, 2},
         2,
         {kNoLine, kNoLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Window win;
        win.openLines(lines);
        win.click(c.before);
        for (const std::optional<SelectLinesSettings>& press : c.presses)
            win.w.log->lineChoices.push_back(press);
        win.trigger("SelectLines1");
        EXPECT_EQ(win.w.log->offered.size(), 1u);
        EXPECT_EQ(win.w.log->outcomes, c.outcomes);
        EXPECT_EQ(win.selected(), c.after);
        EXPECT_EQ(win.caret(), c.caret);
        EXPECT_EQ(win.messages(), c.messages);
        EXPECT_TRUE(win.w.log->lineChoices.empty());
    }
}

// A search that fails (a pattern backtracking past PCRE2's limit) is shown in
// the exception dialog, the selection as it was, and the dialog stays open
// for the pattern to be mended.
TEST(SelectLines, FailedSearchKeepsTheDialogOpen) {
    const Window win;
    win.openLines({"b", std::string(40, 'a') + "!", "a"});
    win.click({0});
    win.w.log->lineChoices = {Pattern("^(a+)+$"), Pattern("^a+$")};
    win.trigger("SelectLines1");
    EXPECT_EQ(win.w.log->offered.size(), 1u);
    EXPECT_EQ(win.w.log->outcomes,
              (std::vector<SelectLinesOutcome>{{false, std::nullopt}, {true, std::nullopt}}));
    EXPECT_EQ(win.selected(), Rows{2});
    const std::vector<std::string> shown = win.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("other: ", 0), 0u) << shown[0];
}

// A place PCRE2 gives in the pattern's UTF-8 bytes, as a position in the
// QString the text box holds.
TEST(SelectLines, ErrorPlaceInBytesBecomesATextPosition) {
    struct Case {
        const char* text;
        std::size_t bytes;
        qsizetype position;
    };
    const Case cases[] = {
        {"abc", 0, 0},    {"abc", 2, 2},    {"abc", 3, 3}, {"abc", 9, 3},
        {"あいう", 3, 1}, {"あいう", 9, 3}, {"ｶﾀ", 3, 1},  {"é)", 2, 1},
        {"😀x", 4, 2},     {"😀x", 5, 3},     {"a😀)", 5, 3}, {"あいう", 4, 1}, // inside い: its start
        {"😀x", 2, 0},                                                        // inside 😀
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionOfUtf8Offset(QString::fromUtf8(c.text), c.bytes), c.position)
            << c.text << " " << c.bytes;
}

// The real dialog over the real window: after the box for a bad pattern it is
// still up, the text as typed and the caret at the error; after the box for
// no line matching too; a pattern that matches closes it.
TEST(SelectLines, RealDialogStaysUpWithTheCaretAtTheError) {
    // The window's file dialogs answered from the log; "行の選択" and its
    // boxes real.
    class RealSelectLines : public FakeDialogs {
    public:
        using FakeDialogs::FakeDialogs;
        void message(QWidget* parent, const QString& caption, const QString& text) override {
            real_.message(parent, caption, text);
        }
        bool selectLines(QWidget* parent, const SelectLinesSettings& start,
                         const TrySelectLines& tryThem) override {
            return real_.selectLines(parent, start, tryThem);
        }

    private:
        QtDialogs real_;
    };
    const Window win([](std::shared_ptr<DialogLog> log) {
        return std::make_unique<RealSelectLines>(std::move(log));
    });
    win.openLines({"犬", "猫😀", "鳥", "猫"});
    win.click({2});

    SelectLinesDialog* shown = nullptr;
    QLineEdit* edit = nullptr;
    const auto pressed = [&](QWidget* top, const char* text) {
        EXPECT_EQ(top, shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(edit->text(), QString::fromUtf8(text));
        EXPECT_EQ(shown->focusWidget(), edit);
        EXPECT_EQ(win.selected(), Rows{2});
    };
    const auto box = [&](QWidget* top, const std::string& text) {
        auto* message = qobject_cast<QMessageBox*>(top);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->parentWidget(), shown);
        EXPECT_EQ(Utf8(message->windowTitle()) + ": " + Utf8(message->text()), text);
        message->accept();
    };
    const auto type = [&](const char* text) {
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    };
    ModalScript script({
        [&](QWidget* top) {
            shown = qobject_cast<SelectLinesDialog*>(top);
            ASSERT_NE(shown, nullptr);
            edit = shown->findChild<QLineEdit*>(QStringLiteral("EditT1"));
            shown->findChild<QRadioButton*>(QStringLiteral("RadioButtonK2"))->click();
            type("猫😀)x");
            QTest::keyClick(edit, Qt::Key_Return);
        },
        [&](QWidget* top) { box(top, BadPattern("猫😀)x")); },
        [&](QWidget* top) {
            pressed(top, "猫😀)x");
            EXPECT_EQ(edit->cursorPosition(), 3);
            EXPECT_FALSE(edit->hasSelectedText());
            type("^猫😀x");
            shown->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        },
        [&](QWidget* top) { box(top, kNoLine); },
        [&](QWidget* top) {
            pressed(top, "^猫😀x");
            type("^猫");
            QTest::keyClick(edit, Qt::Key_Return);
        },
    });
    win.trigger("SelectLines1");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(win.selected(), (Rows{1, 3}));
    EXPECT_EQ(win.caret(), 1);
    const auto* command = win.w.form->findChild<SelectLinesCommand*>(QStringLiteral("SelectLines"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->lastSettings(), Pattern("^猫"));
}

// The caret line is the first line found, scrolled into view, and the
// position label counts the lines selected.
TEST(SelectLines, FirstLineFoundIsShownAndCounted) {
    const Window win;
    Lines lines(5'000, "plain");
    for (std::size_t row : {3'000u, 3'001u, 4'500u})
        lines[row] = "marked " + std::to_string(row);
    win.openLines(lines);
    EXPECT_EQ(win.position(), "行 - / 5,000　選択 0 行");

    win.selectLines(Text("marked"));
    EXPECT_EQ(win.selected(), (Rows{3'000, 3'001, 4'500}));
    EXPECT_EQ(win.caret(), 3'000);
    LinePane* view = win.pane();
    EXPECT_TRUE(view->visualRect(view->currentIndex()).intersects(view->viewport()->rect()));
    EXPECT_EQ(win.position(), "行 3,001 / 5,000　選択 3 行");

    win.selectLines(Text("marked", true));
    EXPECT_EQ(win.caret(), 0);
    EXPECT_EQ(Pane::TopIndex(view), 0);
    EXPECT_EQ(win.position(), "行 1 / 5,000　選択 4,997 行");

    win.selectLines(Text("plain", false, true));
    EXPECT_EQ(win.position(), "行 1 / 5,000　選択 4,997 行");
    win.selectLines(Pattern("^m", false, true));
    EXPECT_EQ(win.position(), "行 3,001 / 5,000　選択 5,000 行");
}

// The dialog opens with what it was last tried with, for the whole session;
// a cancel keeps that, and a pattern that did not compile is kept to be
// mended (here its dialog is cancelled, then opened again).
TEST(SelectLines, DialogRemembersItsLastSettings) {
    const Window win;
    win.openLines({"one", "two"});
    win.selectLines(Pattern("o$", true, true));
    win.selectLines(std::nullopt);
    win.selectLines(Pattern("(t"));
    win.selectLines(Text("two"));
    win.selectLines(std::nullopt);
    const std::vector<SelectLinesSettings> offered = {
        SelectLinesSettings{}, Pattern("o$", true, true), Pattern("o$", true, true), Pattern("(t"),
        Text("two")};
    EXPECT_EQ(win.w.log->offered, offered);
    const auto* command = win.w.form->findChild<SelectLinesCommand*>(QStringLiteral("SelectLines"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->lastSettings(), Text("two"));
    EXPECT_EQ(win.selected(), Rows{1});
}

// In every encoding the text is looked for as characters, never as bytes: a
// Shift-JIS trail byte that equals the text's first byte ("ア" is 83 41, "ソ"
// and "表" end in 5C) is no "A" or "\".
TEST(SelectLines, TextsAndPatternsAreCharactersInEveryEncoding) {
    using namespace encoded_text;
    struct Case {
        SelectLinesSettings settings;
        Rows after; // of kSentences
    };
    const Case cases[] = {
        {Text("表示"), {3}},    {Text("ソ表"), {3}},        {Text("A"), {}},
        {Text("\\"), {}},       {Text("e"), {1, 3, 6}},     {Text("ａ"), {}},
        {Text("ｘｙ"), {2}},    {Pattern("[A-Z]"), {1, 3}}, {Pattern("^ア"), {3}},
        {Pattern("ｶ.*1"), {4}}, {Pattern("\\\\"), {}},      {NonEmpty(true), {5}},
    };
    for (const FormatCase& format : kFormats) {
        const Window win;
        win.open(FileOf(kSentences, format.format, rowsmith::LineBreak::CrLf));
        ASSERT_EQ(win.lines().size(), kSentences.size());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.name) + " " + Utf8(c.settings.text));
            win.w.log->shown.clear();
            Pane::Select(win.pane(), {});
            win.selectLines(c.settings);
            EXPECT_EQ(win.selected(), c.after);
            EXPECT_EQ(win.messages(), c.after.empty() ? std::vector<std::string>{kNoLine}
                                                      : std::vector<std::string>{});
        }
    }
}

// A text the file's encoding cannot hold is found only where it shows: an
// emoji nowhere in Shift-JIS lines, "\uFFFD" where a byte does not decode.
TEST(SelectLines, TextTheEncodingCannotHoldMatchesWhatShows) {
    const Window win;
    win.open("a\r\nx\x81\r\nb\r\n");
    win.click({2});
    win.selectLines(Text("\xF0\x9F\x98\x80"));
    EXPECT_EQ(win.selected(), Rows{2});
    EXPECT_EQ(win.messages(), std::vector<std::string>{kNoLine});
    win.selectLines(Text("\xEF\xBF\xBD"));
    EXPECT_EQ(win.selected(), Rows{1});
}

// Selected by a text, then "選択範囲" and "変換開始": only those lines are
// converted, numbered in their order; undo gives every line back.
TEST(SelectLines, PassOverTheLinesSelected) {
    const Window win;
    const Lines lines = {"x", "todo a", "y", "todo b", "z", "todo c"};
    win.openLines(lines);
    win.selectLines(Text("todo"));
    win.w.click("RadioButton9");
    win.w.click("CheckBoxT2");
    win.w.click("Button1");
    EXPECT_EQ(win.lines(), (Lines{"x", "0todo a", "y", "1todo b", "z", "2todo c"}));
    EXPECT_EQ(win.selected(), (Rows{1, 3, 5}));
    EXPECT_EQ(win.messages(), std::vector<std::string>{});

    win.trigger("Undo1");
    EXPECT_EQ(win.lines(), lines);
    win.selectLines(Text("todo", true));
    win.w.click("Button1");
    EXPECT_EQ(win.lines(), (Lines{"0x", "todo a", "1y", "todo b", "2z", "todo c"}));
}

// Work past the delay shows its progress with the busy cursor; cancelling it
// leaves the selection as it was. (The delay is set to none here.)
TEST(SelectLines, LongWorkShowsItsProgressAndCancels) {
    const Window win;
    std::string bytes;
    for (int i = 0; i < 300'000; ++i)
        bytes += i % 7 == 0 ? "seven\r\n" : "other\r\n";
    win.open(bytes);
    win.click({2});
    auto* command = win.w.form->findChild<SelectLinesCommand*>(QStringLiteral("SelectLines"));
    ASSERT_NE(command, nullptr);
    command->setProgressDelay(std::chrono::milliseconds(0));

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        std::optional<ProgressSeen> seen;
        WatchProgress(win.w, seen, cancel);
        win.selectLines(Text("seven"));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->caption, QStringLiteral("行の選択"));
        EXPECT_EQ(seen->text, QStringLiteral("行を探しています..."));
        EXPECT_TRUE(seen->cancelButton);
        EXPECT_TRUE(seen->busyCursor);
        EXPECT_EQ(win.selected().size(), cancel ? 1u : (300'000u + 6) / 7);
        EXPECT_EQ(win.messages(), std::vector<std::string>{});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(win.w.form->findChild<QProgressDialog*>(), nullptr);
    }
}

} // namespace
