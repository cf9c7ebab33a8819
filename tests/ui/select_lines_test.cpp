// The command "行の選択(&L)...", driven through the real window with the dialog
// "行の選択" answered: selecting by a text, a pattern or non-empty lines, the
// inverted and the added selection, a bad pattern and no line matching, every
// encoding a file can be in, the caret line and the position label, the
// progress of long work, and a pass over the lines selected.
#include <QAction>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LineListModel.h"
#include "LinePane.h"
#include "SelectLines.h"
#include "tests/support/encoded_text.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::size_t>;
using rowsmith::MatchKind;

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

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

    void open(const std::string& bytes) const {
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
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

// The dialog opens with what it was last answered, for the whole session;
// a cancel keeps that, and a pattern that did not compile is kept to be mended.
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
