// The history of passes: undo step after step back to the lines as opened,
// redo until the next pass, the items' enabled states and Modified after each
// command, the bound on the bytes the steps hold, and lines shared between
// steps held once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/convert/conversion.h"
#include "core/convert/edit_history.h"
#include "core/convert/errors.h"
#include "test_util.h"

using namespace rowsmith;

namespace {

using Lines = std::vector<std::string>;

// `tail` at the end of every line, so that each pass differs from the one
// before.
OptionState AddTail(const std::string& tail = "!") {
    OptionState o;
    o.CheckBoxT3 = true;
    o.CheckBoxM3 = true;
    o.EditM3 = tail;
    return o;
}

// Swaps the letter case of the lines in scope.
OptionState SwapCase(bool wholeFile) {
    OptionState o;
    o.CheckBoxT1 = true;
    o.RadioButtonH1 = false;
    o.RadioButtonAll = wholeFile;
    return o;
}

// A pass that stops after its snapshot: the fill character is empty.
OptionState EmptyFill() {
    OptionState o;
    o.CheckBoxT2 = true;
    o.RadioButtonR1 = false;
    o.RadioButtonR4 = true;
    o.EditR2 = "";
    return o;
}

// What the window holds of a file: the working and comparison lines, the
// undo snapshot, Modified, and the two items as the history sets them. The
// commands do what the window's do; `saved` is the session's own record of
// the lines last opened or saved, kept apart from the history.
struct Session {
    LineList lines;
    LineList comparison;
    LineList saved;
    LineSelection selection;
    LineList undoList;
    bool modified = false;
    bool undoEnabled = false;
    bool undoItem = false;
    bool redoItem = false;
    EditHistory history;

    explicit Session(HistoryBound bound = {})
        : history(bound, [this](bool canUndo, bool canRedo) {
              undoItem = canUndo;
              redoItem = canRedo;
          }) {}

    void open(const LineList& opened) {
        lines = opened;
        comparison = opened;
        saved = opened;
        modified = false;
        history.clear();
        undoList = LineList();
    }
    void pass(const OptionState& options) {
        RunConversion(options, {lines, selection, undoList, modified, undoEnabled, &history},
                      [](ErrorKind) {});
    }
    // Undo and redo set Modified when they leave lines other than those last
    // opened or saved.
    void leaveSavedLines() { modified = modified || !history.atSaved(); }
    void command(const std::string& name) {
        if (name == "open") {
            open(LineList{"a", "b"});
        } else if (name == "pass") {
            pass(AddTail());
        } else if (name == "fail") {
            EXPECT_THROW(pass(EmptyFill()), Error);
        } else if (name == "undo") {
            if (undoItem) {
                lines = history.undo();
                leaveSavedLines();
            }
        } else if (name == "redo") {
            if (redoItem) {
                lines = history.redo();
                leaveSavedLines();
            }
        } else if (name == "save") {
            saved = lines;
            modified = false;
            history.markSaved();
        } else if (name == "N2") {
            lines = comparison;
            history.markReplaced();
        } else {
            FAIL() << "no command " << name;
        }
    }
};

struct Step {
    const char* command; // open ("a", "b"), pass (adds "!"), fail, undo, redo, save, N2
    Lines lines;         // the working lines after it
    bool undo;           // the items enabled after it
    bool redo;
    bool modified;
};

struct HistoryCase {
    const char* what;
    std::vector<Step> steps;
};

} // namespace

TEST(EditHistory, SequencesOfCommands) {
    const Lines opened{"a", "b"}, once{"a!", "b!"}, twice{"a!!", "b!!"};
    const HistoryCase cases[] = {
        {"undo back to the lines as opened, redo up to the last pass",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"undo", once, true, true, true},
          {"undo", opened, false, true, true},
          {"undo", opened, false, true, true},
          {"redo", once, true, true, true},
          {"redo", twice, true, false, true},
          {"redo", twice, true, false, true}}},
        {"a pass after undo: what was taken back is gone",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"undo", once, true, true, true},
          {"undo", opened, false, true, true},
          {"pass", once, true, false, true},
          {"undo", opened, false, true, true},
          {"redo", once, true, false, true}}},
        {"save keeps the history; undo after it leaves the saved lines, redo back to them "
         "leaves Modified set",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"undo", opened, false, true, true},
          {"redo", once, true, false, true},
          {"save", once, true, false, false},
          {"undo", opened, false, true, true},
          {"pass", once, true, false, true}}},
        {"undo back to the lines as opened leaves Modified set",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"undo", opened, false, true, true}}},
        {"the lines as opened saved, then redo leaves them",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"undo", opened, false, true, true},
          {"save", opened, false, true, false},
          {"redo", once, true, false, true}}},
        {"a pass that stops after a save: taken back and applied again, the saved lines",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"fail", once, true, false, false},
          {"undo", once, true, true, false},
          {"redo", once, true, false, false},
          {"undo", once, true, true, false},
          {"undo", opened, false, true, true}}},
        {"a save, then the comparison lines copied over: undo leaves the saved lines",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"N2", opened, true, false, false},
          {"undo", opened, false, true, true}}},
        {"the comparison lines saved: the lines undo gives count as others, though equal",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"N2", opened, true, false, true},
          {"save", opened, true, false, false},
          {"undo", opened, false, true, true}}},
        {"open starts a new history",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"undo", once, true, true, true},
          {"open", opened, false, false, false},
          {"undo", opened, false, false, false}}},
        {"a pass that stops after a pass: taken back, the lines as they are",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"fail", once, true, false, true},
          {"undo", once, true, true, true},
          {"undo", opened, false, true, true},
          {"redo", once, true, true, true},
          {"redo", once, true, false, true}}},
        {"a pass that stops first leaves undo off",
         {{"open", opened, false, false, false},
          {"fail", opened, false, false, false},
          {"pass", once, true, false, true},
          {"undo", opened, false, true, true}}},
        {"a pass that stops after everything was taken back: redo is gone",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"undo", opened, false, true, true},
          {"fail", opened, false, false, true}}},
        {"a pass that stops between steps: the steps after it are gone",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"undo", once, true, true, true},
          {"fail", once, true, false, true},
          {"undo", once, true, true, true},
          {"undo", opened, false, true, true}}},
        {"the comparison lines copied over the working ones: undo and redo give the passes' lines",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"pass", twice, true, false, true},
          {"N2", opened, true, false, true},
          {"undo", once, true, true, true},
          {"redo", twice, true, false, true}}},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + step.command);
            s.command(step.command);
            EXPECT_EQ(s.lines.toVector(), step.lines);
            EXPECT_EQ(s.undoItem, step.undo);
            EXPECT_EQ(s.redoItem, step.redo);
            EXPECT_EQ(s.modified, step.modified);
            // Whatever came before: undo and redo never leave lines other
            // than those last opened or saved shown as saved.
            const std::string command = step.command;
            if ((command == "undo" || command == "redo") && s.lines != s.saved) {
                EXPECT_TRUE(s.modified);
            }
            // The pass's own flag agrees with the history after every pass.
            if (std::string(step.command) == "pass") {
                EXPECT_TRUE(s.undoEnabled);
            }
        }
    }
}

namespace {

constexpr std::size_t kPassLines = 1000;
// What each pass adds to every line: no two states are equal, and each holds
// far more than the one before.
const std::string kPassTail(200, '!');

// The lines as opened, then after each of ten whole-file passes, with the
// bytes of each state's lines as a file (each line with its CR LF), counted
// from the texts the test puts in.
struct Passes {
    std::vector<LineList> states;
    std::vector<std::uint64_t> bytes;
};

Passes TenPasses() {
    Passes p;
    LineList opened;
    // (Room for the lines, no more: as a pass reserves for the lines it writes.)
    opened.reserve(kPassLines, kPassLines * 100);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < kPassLines; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(90, '.');
        opened.append(line);
        bytes += line.size() + 2;
    }
    p.states.push_back(opened);
    p.bytes.push_back(bytes);
    Session s;
    s.open(opened);
    for (int pass = 0; pass < 10; ++pass) {
        s.pass(AddTail(kPassTail));
        p.states.push_back(s.lines);
        p.bytes.push_back(p.bytes.back() + kPassLines * kPassTail.size());
    }
    return p;
}

// The bytes of the lines that the last k of the first n passes hold beyond
// the lines shown after them: the lines before each of those passes.
std::uint64_t LinesHeld(const Passes& p, std::size_t n, std::size_t k) {
    std::uint64_t held = 0;
    for (std::size_t j = n - k; j < n; ++j)
        held += p.bytes[j];
    return held;
}

// The most that `states` states holding `lines` bytes of lines can hold in
// all: each state's index (8 bytes a line, 8,000 bytes here) and what the
// room reserved with its lines is rounded to come on top.
std::uint64_t MostHeld(std::uint64_t lines, std::size_t states) {
    return lines + states * 16 * 1024;
}

} // namespace

// The steps are kept while the bytes they alone hold stay within the bound:
// the oldest go first, the last pass always stays, and what is kept can be
// taken back in order. The steps expected are counted from the bytes of the
// lines the test put in, with bounds far enough from each count that the
// index and the room reserved cannot tip it.
TEST(EditHistory, KeepsTheNewestStepsWithinTheBound) {
    const Passes p = TenPasses();
    const std::uint64_t state = p.bytes[5]; // one in the middle
    const struct {
        const char* what;
        HistoryBound bound;
    } bounds[] = {
        {"nothing: only the last pass", {0, 0}},
        {"a state and a quarter", {state * 5 / 4, 0}},
        {"four states and a quarter", {state * 17 / 4, 0}},
        {"twice the file", {0, 2}},
        {"everything", {UINT64_MAX / 4, 0}},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.what);
        bool canUndo = false;
        EditHistory history(b.bound, [&](bool undo, bool) { canUndo = undo; });
        for (std::size_t n = 1; n < p.states.size(); ++n) {
            SCOPED_TRACE("pass " + std::to_string(n));
            history.pass(p.states[n - 1], p.states[n]);
            const std::uint64_t limit = std::max(b.bound.floor, b.bound.perFileSize * p.bytes[n]);
            std::size_t expected = 1;
            while (expected < n && LinesHeld(p, n, expected + 1) <= limit)
                ++expected;
            ASSERT_TRUE(expected == 1 || MostHeld(LinesHeld(p, n, expected), expected) <= limit)
                << "too close to the bound to tell";
            EXPECT_EQ(history.steps(), expected);
            EXPECT_EQ(history.applied(), history.steps());
            const std::uint64_t lines = LinesHeld(p, n, history.steps());
            EXPECT_GE(history.ownBytes(), lines);
            EXPECT_LE(history.ownBytes(), MostHeld(lines, history.steps()));
        }
        const std::size_t kept = history.steps();
        for (std::size_t back = 1; back <= kept; ++back) {
            ASSERT_TRUE(canUndo);
            EXPECT_EQ(history.undo(), p.states[p.states.size() - 1 - back]);
        }
        EXPECT_FALSE(canUndo);
    }
}

// Before a pass takes its memory, the oldest steps go until they and the
// bytes the pass will hold fit the bound; the steps taken back go first. A
// pass that stops on its settings has made no room: nothing is dropped. As
// above, the bytes held are counted from the lines the test put in.
TEST(EditHistory, MakesRoomBeforeAPass) {
    const Passes p = TenPasses();
    // Five passes keep the last four: the states 1 to 4 beyond the shown 5
    // (the lines as opened would take another p.bytes[0]).
    const std::uint64_t bound = LinesHeld(p, 5, 4) + p.bytes[0] * 3 / 4;
    const struct {
        const char* what;
        std::uint64_t bytes; // of the coming pass
        std::size_t undone;  // steps taken back first
        std::size_t kept;
    } cases[] = {
        {"room enough: nothing dropped", 0, 0, 4},
        {"the oldest state's worth and a little: it goes", p.bytes[1] + 1, 0, 3},
        {"more than the bound: everything goes", bound + 1, 0, 0},
        {"the steps taken back go first", 0, 2, 2},
        {"then the oldest", bound - p.bytes[2] - 32 * 1024, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory history({bound, 0});
        for (std::size_t n = 1; n <= 5; ++n)
            history.pass(p.states[n - 1], p.states[n]);
        ASSERT_EQ(history.steps(), 4u);
        ASSERT_LE(MostHeld(LinesHeld(p, 5, 4), 4), bound);
        for (std::size_t i = 0; i < c.undone; ++i)
            history.undo();
        const std::size_t shown = 5 - c.undone;
        history.makeRoom(p.states[shown], c.bytes);
        EXPECT_EQ(history.steps(), c.kept);
        EXPECT_FALSE(history.canRedo());
        // What is kept fits with the coming pass, and one step more would not.
        const std::uint64_t lines = LinesHeld(p, shown, c.kept);
        if (c.kept > 0) {
            EXPECT_LE(MostHeld(lines, c.kept) + c.bytes, bound);
        }
        if (c.kept < 4 - c.undone) {
            EXPECT_GT(LinesHeld(p, shown, c.kept + 1) + c.bytes, bound);
        }
        EXPECT_GE(history.ownBytes(), lines);
        EXPECT_LE(history.ownBytes(), MostHeld(lines, c.kept));
        if (c.kept > 0) {
            EXPECT_EQ(history.undo(), p.states[shown - 1]);
        } else {
            EXPECT_EQ(history.ownBytes(), 0u);
        }
    }

    // With no room at all a pass keeps itself alone; one that stops keeps
    // the pass before it.
    Session s({0, 0});
    s.open(p.states[0]);
    s.pass(AddTail());
    s.pass(AddTail());
    ASSERT_EQ(s.history.steps(), 1u);
    EXPECT_THROW(s.pass(EmptyFill()), Error);
    EXPECT_EQ(s.history.steps(), 2u);
}

// A pass over a few lines costs its new bytes and the index blocks of the
// lines it changed, not the file again; the lines the steps share are held
// once, and a pass that stops adds nothing.
TEST(EditHistory, LinesSharedBetweenStepsAreHeldOnce) {
    const std::size_t kLines = 600'000; // three index blocks
    LineList opened;
    const std::string text(90, 'x');
    for (std::size_t i = 0; i < kLines; ++i)
        opened.append("line " + std::to_string(i) + text);
    const std::uint64_t file = opened.fileSize();
    const std::uint64_t block = (std::uint64_t{1} << 18) * 8;

    Session s;
    s.open(opened);
    s.selection = LineSelection{5};
    s.pass(SwapCase(false));
    ASSERT_EQ(s.lines.at(5), "LINE 5" + std::string(90, 'X'));
    const std::uint64_t onePass = s.history.ownBytes();
    EXPECT_GE(onePass, block);
    EXPECT_LT(onePass, block + 64 * 1024);

    // Ten such passes over a line of one block or another: ten blocks' worth,
    // a third of the file.
    for (int pass = 1; pass < 10; ++pass) {
        s.selection = LineSelection{5 + static_cast<std::size_t>(pass) * 300'000 % kLines};
        s.pass(SwapCase(false));
    }
    EXPECT_EQ(s.history.steps(), 10u);
    EXPECT_LT(s.history.ownBytes(), 11 * block + 64 * 1024);
    EXPECT_LT(s.history.ownBytes(), file);

    const std::uint64_t before = s.history.ownBytes();
    EXPECT_THROW(s.pass(EmptyFill()), Error);
    EXPECT_EQ(s.history.steps(), 11u);
    EXPECT_EQ(s.history.ownBytes(), before);

    // A whole-file pass holds the file's bytes anew; its step costs the lines
    // before it, once, however many steps share them.
    s.pass(SwapCase(true));
    EXPECT_GT(s.history.ownBytes(), before + file);
    EXPECT_LT(s.history.ownBytes(), before + 2 * file + 3 * block);
    for (int back = 0; back < 12; ++back)
        s.command("undo");
    EXPECT_EQ(s.lines, opened);
    EXPECT_FALSE(s.undoItem);
}
