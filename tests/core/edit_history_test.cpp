// The history of passes: undo step after step back to the lines as opened,
// redo until the next pass, the items' enabled states and Modified after each
// command, the bound on the bytes the steps hold, and lines shared between
// steps held once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/edit_history.h"
#include "core/errors.h"
#include "test_util.h"

using namespace rowsmith;

namespace {

using Lines = std::vector<std::string>;

// "!" at the end of every line, so that each pass differs from the one before.
OptionState AddTail() {
    OptionState o;
    o.CheckBoxT3 = true;
    o.CheckBoxM3 = true;
    o.EditM3 = "!";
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
// undo snapshot, Modified, and the two items as the history sets them.
struct Session {
    LineList lines;
    LineList comparison;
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
        modified = false;
        history.clear();
        undoList = LineList();
    }
    void pass(const OptionState& options) {
        RunConversion(options, {lines, selection, undoList, modified, undoEnabled, &history},
                      [](ErrorKind) {});
    }
    void command(const std::string& name) {
        if (name == "open") {
            open(LineList{"a", "b"});
        } else if (name == "pass") {
            pass(AddTail());
        } else if (name == "fail") {
            EXPECT_THROW(pass(EmptyFill()), Error);
        } else if (name == "undo") {
            if (undoItem)
                lines = history.undo();
        } else if (name == "redo") {
            if (redoItem)
                lines = history.redo();
        } else if (name == "save") {
            modified = false;
        } else if (name == "N2") {
            lines = comparison;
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
        {"save keeps the history; undo and redo leave Modified at 0",
         {{"open", opened, false, false, false},
          {"pass", once, true, false, true},
          {"save", once, true, false, false},
          {"undo", opened, false, true, false},
          {"redo", once, true, false, false},
          {"undo", opened, false, true, false},
          {"pass", once, true, false, true}}},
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
            // The pass's own flag agrees with the history after every pass.
            if (std::string(step.command) == "pass") {
                EXPECT_TRUE(s.undoEnabled);
            }
        }
    }
}

namespace {

// The lines after each of ten whole-file passes over a file of 4,000 lines,
// each pass adding "!", so that no two are equal.
std::vector<LineList> TenPasses() {
    LineList opened;
    for (std::size_t i = 0; i < 4000; ++i)
        opened.append("line " + std::to_string(i) + " of the file");
    std::vector<LineList> states{opened};
    Session s;
    s.open(opened);
    for (int pass = 0; pass < 10; ++pass) {
        s.pass(AddTail());
        states.push_back(s.lines);
    }
    return states;
}

// The bytes the last k of the first n passes hold, by a history that keeps
// them all.
std::uint64_t OwnBytesOfLast(const std::vector<LineList>& states, std::size_t n, std::size_t k) {
    EditHistory oracle({UINT64_MAX, 0});
    for (std::size_t i = n - k; i < n; ++i)
        oracle.pass(states[i], states[i + 1]);
    return oracle.ownBytes();
}

} // namespace

// The steps are kept while the bytes they alone hold stay within the bound:
// the oldest go first, the last pass always stays, and what is kept can be
// taken back in order. The oracle is a history kept without a bound and given
// only the last k passes.
TEST(EditHistory, KeepsTheNewestStepsWithinTheBound) {
    const std::vector<LineList> states = TenPasses();
    const std::uint64_t step = OwnBytesOfLast(states, 2, 1);
    ASSERT_GT(step, states[0].fileSize());

    const struct {
        const char* what;
        HistoryBound bound;
    } bounds[] = {
        {"nothing: only the last pass", {0, 0}},
        {"one step and a half", {step * 3 / 2, 0}},
        {"four steps and a half", {step * 4 + step / 2, 0}},
        {"three times the file", {0, 3}},
        {"everything", {UINT64_MAX / 4, 0}},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.what);
        bool canUndo = false;
        EditHistory history(b.bound, [&](bool undo, bool) { canUndo = undo; });
        for (std::size_t n = 1; n < states.size(); ++n) {
            SCOPED_TRACE("pass " + std::to_string(n));
            history.pass(states[n - 1], states[n]);
            const std::uint64_t limit = b.bound.of(states[n]);
            const std::size_t kept = history.steps();
            ASSERT_GE(kept, 1u);
            EXPECT_EQ(history.applied(), kept);
            EXPECT_EQ(history.ownBytes(), OwnBytesOfLast(states, n, kept));
            EXPECT_TRUE(kept == 1 || history.ownBytes() <= limit);
            // One more step would have gone past the bound.
            if (kept < n) {
                EXPECT_GT(OwnBytesOfLast(states, n, kept + 1), limit);
            }
        }
        const std::size_t kept = history.steps();
        for (std::size_t back = 1; back <= kept; ++back) {
            ASSERT_TRUE(canUndo);
            EXPECT_EQ(history.undo(), states[states.size() - 1 - back]);
        }
        EXPECT_FALSE(canUndo);
    }
}

// Before a pass takes its memory, the oldest steps go until they and the
// bytes the pass will hold fit the bound; the steps taken back go first. A
// pass that stops on its settings has made no room: nothing is dropped.
TEST(EditHistory, MakesRoomBeforeAPass) {
    const std::vector<LineList> states = TenPasses();
    const std::uint64_t step = OwnBytesOfLast(states, 2, 1);
    const struct {
        const char* what;
        std::uint64_t bytes; // of the coming pass
        std::size_t undone;  // steps taken back first
        std::size_t kept;
    } cases[] = {
        {"room enough: nothing dropped", 0, 0, 4},
        {"a step's worth: the oldest goes", step, 0, 3},
        {"more than the bound: everything goes", 10 * step, 0, 0},
        {"the steps taken back go first", 0, 2, 2},
        {"then the oldest", 3 * step, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory history({step * 4 + step / 2, 0});
        for (std::size_t n = 1; n <= 5; ++n)
            history.pass(states[n - 1], states[n]);
        ASSERT_EQ(history.steps(), 4u);
        for (std::size_t i = 0; i < c.undone; ++i)
            history.undo();
        const LineList& shown = states[5 - c.undone];
        history.makeRoom(shown, c.bytes);
        EXPECT_EQ(history.steps(), c.kept);
        EXPECT_FALSE(history.canRedo());
        if (c.kept > 0) {
            EXPECT_LE(history.ownBytes() + c.bytes, history.bound().of(shown));
            EXPECT_EQ(history.undo(), states[5 - c.undone - 1]);
        } else {
            EXPECT_EQ(history.ownBytes(), 0u);
        }
    }

    // With no room at all a pass keeps itself alone; one that stops keeps
    // the pass before it.
    Session s({0, 0});
    s.open(states[0]);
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
