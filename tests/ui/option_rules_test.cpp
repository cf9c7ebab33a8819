// The option panel rules: which controls a click on a main switch, a string
// check box or a digit-alignment button enables and disables.
#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "UpDown.h"
#include "window_helpers.h"

namespace {

using Names = std::vector<std::string>;

// Each failure names its control, since one call checks a whole list.
void ExpectEnabled(const ShownForm& w, const Names& names, bool enabled) {
    for (const std::string& name : names)
        EXPECT_EQ(w(name)->isEnabled(), enabled) << name;
}

void ExpectTicked(const ShownForm& w, const Names& names, bool ticked) {
    for (const std::string& name : names)
        EXPECT_EQ(w.operator()<QAbstractButton>(name)->isChecked(), ticked) << name;
}

// Each case: clicks from the start state, then what must hold.
struct Sequence {
    // The label feeds SCOPED_TRACE. Controls absent from all four lists are not checked by that
    // case.
    const char* what;
    Names clicks;
    Names enabled;
    Names disabled;
    Names ticked;
    Names unticked;
};

// These controls follow CheckBoxT1 alone.
const Names kLetterCase = {"LabelD1", "RadioButtonH1", "RadioButtonH2", "RadioButtonH3"};
// These controls follow the serial switch alone, whatever padding is chosen.
const Names kSerialAlways = {"LabelD2",       "RadioButtonR1", "RadioButtonR2",
                             "RadioButtonR3", "RadioButtonR4", "LabelR3",
                             "UpDownR2",      "LabelS1",       "EditS1"};
// Width needs the serial switch and any padding other than none (RadioButtonR1).
const Names kWidth = {"UpDownR1", "LabelR1"};
// The fill character needs the serial switch and character padding (RadioButtonR4).
const Names kFill = {"EditR2", "LabelR2"};
// The after-serial string needs both the serial switch and the string switch.
const Names kAfterSerial = {"CheckBoxM2", "EditM2"};
const Names kHeadAndTail = {"LabelD3", "CheckBoxM1", "EditM1", "CheckBoxM3", "EditM3"};

// The left list is taken by value, so the shared constants stay unchanged when added together.
Names operator+(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each sequence starts from a fresh window. As "unticking the serial switch keeps the choice"
// shows, EditR1 and EditR3 stay enabled even when the serial page is off.
const Sequence kSequences[] = {
    {"ticking the letter-case switch", {"CheckBoxT1"}, kLetterCase, {}, {"RadioButtonH1"}, {}},
    {"unticking it keeps the chosen case",
     {"CheckBoxT1", "RadioButtonH3", "CheckBoxT1"},
     {},
     kLetterCase,
     {"RadioButtonH3"},
     {"RadioButtonH1", "CheckBoxT1"}},
    {"ticking the serial switch with no padding and no string switch",
     {"CheckBoxT2"},
     kSerialAlways,
     kWidth + kFill + kAfterSerial,
     {"RadioButtonR1"},
     {}},
    {"space padding brings the width", {"CheckBoxT2", "RadioButtonR2"}, kWidth, kFill, {}, {}},
    {"padding with a character brings the fill character too",
     {"CheckBoxT2", "RadioButtonR2", "RadioButtonR4"},
     kWidth + kFill,
     {},
     {},
     {}},
    {"zero padding", {"CheckBoxT2", "RadioButtonR3"}, kWidth, kFill, {}, {}},
    {"back to no padding",
     {"CheckBoxT2", "RadioButtonR4", "RadioButtonR1"},
     {},
     kWidth + kFill,
     {},
     {}},
    {"unticking the serial switch keeps the choice",
     {"CheckBoxT2", "RadioButtonR4", "CheckBoxT2"},
     {"CheckBoxT2", "EditR1", "EditR3"},
     kSerialAlways + kWidth + kFill,
     {"RadioButtonR4"},
     {"CheckBoxT2"}},
    {"ticking it again restores width and fill character at once",
     {"CheckBoxT2", "RadioButtonR4", "CheckBoxT2", "CheckBoxT2"},
     kSerialAlways + kWidth + kFill,
     {},
     {"RadioButtonR4"},
     {}},
    {"string switch alone",
     {"CheckBoxT3"},
     kHeadAndTail,
     kAfterSerial,
     {},
     {"CheckBoxM1", "CheckBoxM3"}},
    {"then the serial switch brings the after-serial string",
     {"CheckBoxT3", "CheckBoxT2"},
     kAfterSerial,
     {},
     {},
     {"CheckBoxM2"}},
    {"serial switch first, then the string switch",
     {"CheckBoxT2", "CheckBoxT3"},
     kHeadAndTail + kAfterSerial,
     {},
     {},
     {}},
    {"unticking a string check box disables only its edit",
     {"CheckBoxT3", "CheckBoxT2", "CheckBoxM2", "CheckBoxM2"},
     {"CheckBoxM2"},
     {"EditM2"},
     {},
     {"CheckBoxM2"}},
    {"unticking the serial switch takes the after-serial string only",
     {"CheckBoxT2", "CheckBoxT3", "CheckBoxM1", "CheckBoxM2", "CheckBoxT2"},
     kHeadAndTail,
     kAfterSerial,
     {"CheckBoxM1", "CheckBoxM2"},
     {}},
    {"unticking the string switch leaves the serial page alone",
     {"CheckBoxT2", "RadioButtonR2", "CheckBoxT3", "CheckBoxT3"},
     kSerialAlways + kWidth,
     kHeadAndTail + kAfterSerial + kFill,
     {"CheckBoxT2", "RadioButtonR2"},
     {"CheckBoxT3"}},
    {"re-ticking the string switch enables an edit whose box is unticked",
     {"CheckBoxT3", "CheckBoxM1", "CheckBoxM1", "CheckBoxT3", "CheckBoxT3"},
     {"EditM1"},
     {},
     {},
     {"CheckBoxM1"}},
    {"a ticked string box stays ticked when its switch goes",
     {"CheckBoxT3", "CheckBoxM1", "CheckBoxT3"},
     {},
     {"CheckBoxM1", "EditM1"},
     {"CheckBoxM1"},
     {}},
    {"choosing the chosen alignment changes nothing",
     {"CheckBoxT2", "RadioButtonR1", "RadioButtonR1"},
     kSerialAlways,
     kWidth + kFill,
     {"RadioButtonR1"},
     {}},
    {"scope buttons and letter-case choices touch nothing",
     {"RadioButton9", "CheckBoxT1", "RadioButtonH2", "RadioButtonAll"},
     kLetterCase,
     kSerialAlways + kWidth + kFill + kHeadAndTail + kAfterSerial,
     {"RadioButtonH2", "RadioButtonAll"},
     {}},
};

TEST(OptionRules, SequencesFromTheStartState) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.what);
        const ShownForm w;
        for (const std::string& name : sequence.clicks)
            w.click(name);
        ExpectEnabled(w, sequence.enabled, true);
        ExpectEnabled(w, sequence.disabled, false);
        ExpectTicked(w, sequence.ticked, true);
        ExpectTicked(w, sequence.unticked, false);
        // The fill character stays "*" whatever the clicks, and none of them may raise a box.
        EXPECT_EQ(w.operator()<QLineEdit>("EditR2")->text(), QStringLiteral("*"));
        EXPECT_TRUE(w.log->shown.empty());
    }
}

// What the user's clicks alone decide: ticked and chosen states, up-down
// positions, and which string edits a click on their own box has disabled.
class ClickModel {
public:
    // Check boxes start unticked. RadioButtonH1, RadioButtonR1 and RadioButtonAll start chosen as
    // the default of their groups.
    explicit ClickModel(const ShownForm& w) : w_(w) {
        for (const char* name :
             {"CheckBoxT1", "CheckBoxT2", "CheckBoxT3", "CheckBoxM1", "CheckBoxM2", "CheckBoxM3",
              "RadioButtonH1", "RadioButtonR1", "RadioButtonAll"})
            on_[name] = std::string(name).find("Radio") != std::string::npos;
        for (const char* group : {"H1", "H2", "H3"})
            groupOf_[std::string("RadioButton") + group] = "H";
        for (const char* group : {"R1", "R2", "R3", "R4"})
            groupOf_[std::string("RadioButton") + group] = "R";
        // Radio buttons outside these maps would be treated as toggling check boxes by clicked().
        groupOf_["RadioButtonAll"] = groupOf_["RadioButton9"] = "Scope";
    }

    // Names never recorded count as unticked.
    bool on(const std::string& name) const {
        const auto found = on_.find(name);
        return found != on_.end() && found->second;
    }

    void clicked(const std::string& name) {
        // Up-down arrows change no ticked state. Their positions are tracked by the random test
        // itself.
        if (name == "UpDownR1" || name == "UpDownR2")
            return;
        // A radio click always chooses that button and clears the rest of its group, even when it
        // was already chosen.
        if (const auto group = groupOf_.find(name); group != groupOf_.end()) {
            for (const auto& [other, itsGroup] : groupOf_)
                if (itsGroup == group->second)
                    on_[other] = false;
            on_[name] = true;
            return;
        }
        // Any other name is a check box and flips.
        on_[name] = !on(name);
        const bool now = on(name);
        // A click that unticks a string box disables its edit until the box
        // or one of its switches is ticked again.
        for (const char* box : {"CheckBoxM1", "CheckBoxM2", "CheckBoxM3"})
            if (name == box)
                held_[box] = !now;
        // Ticking the string switch lifts every hold. Ticking the serial switch lifts only
        // CheckBoxM2's, the one box that depends on it. These rules match the edit formulas in
        // ExpectInvariants.
        if (now && name == "CheckBoxT3")
            held_["CheckBoxM1"] = held_["CheckBoxM2"] = held_["CheckBoxM3"] = false;
        if (now && name == "CheckBoxT2")
            held_["CheckBoxM2"] = false;
    }

    bool held(const std::string& box) const {
        const auto found = held_.find(box);
        return found != held_.end() && found->second;
    }

private:
    const ShownForm& w_;
    std::map<std::string, bool> on_;
    std::map<std::string, std::string> groupOf_;
    std::map<std::string, bool> held_;
};

// The statements that hold after any sequence of clicks from the start state.
void ExpectInvariants(const ShownForm& w, const ClickModel& model, int upDownR1, int upDownR2) {
    // Each expected enabled state is a formula over the model. For example, width is t2 && !r1, so
    // space padding with the switch on enables it.
    const bool t1 = model.on("CheckBoxT1"), t2 = model.on("CheckBoxT2"),
               t3 = model.on("CheckBoxT3");
    const bool r1 = model.on("RadioButtonR1"), r4 = model.on("RadioButtonR4");
    ExpectEnabled(w, kLetterCase, t1);
    ExpectEnabled(w, kSerialAlways, t2);
    ExpectEnabled(w, kWidth, t2 && !r1);
    ExpectEnabled(w, kFill, t2 && r4);
    ExpectEnabled(w, {"LabelD3", "CheckBoxM1", "CheckBoxM3"}, t3);
    ExpectEnabled(w, {"CheckBoxM2"}, t2 && t3);
    ExpectEnabled(w, {"EditM1"}, t3 && !model.held("CheckBoxM1"));
    ExpectEnabled(w, {"EditM2"}, t2 && t3 && !model.held("CheckBoxM2"));
    ExpectEnabled(w, {"EditM3"}, t3 && !model.held("CheckBoxM3"));
    ExpectEnabled(w,
                  {"EditR1", "EditR3", "RadioButtonAll", "RadioButton9", "CheckBoxT1", "CheckBoxT2",
                   "CheckBoxT3", "Button1", "Button2", "Button3", "ListBox1", "ListBox2"},
                  true);
    for (const char* name :
         {"CheckBoxT1", "CheckBoxT2", "CheckBoxT3", "CheckBoxM1", "CheckBoxM2", "CheckBoxM3",
          "RadioButtonH1", "RadioButtonH2", "RadioButtonH3", "RadioButtonR1", "RadioButtonR2",
          "RadioButtonR3", "RadioButtonR4", "RadioButtonAll", "RadioButton9"})
        EXPECT_EQ(w.operator()<QAbstractButton>(name)->isChecked(), model.on(name)) << name;
    // The edits beside the up-downs must show the positions the test counted.
    EXPECT_EQ(w.operator()<QLineEdit>("EditR1")->text(), QString::number(upDownR1));
    EXPECT_EQ(w.operator()<QLineEdit>("EditR3")->text(), QString::number(upDownR2));
    EXPECT_EQ(w.operator()<QLineEdit>("EditR2")->text(), QStringLiteral("*"));
}

TEST(OptionRules, RandomClickSequencesKeepTheInvariants) {
    const Names clickable = {"CheckBoxT1",    "CheckBoxT2",     "CheckBoxT3",    "CheckBoxM1",
                             "CheckBoxM2",    "CheckBoxM3",     "RadioButtonH1", "RadioButtonH2",
                             "RadioButtonH3", "RadioButtonR1",  "RadioButtonR2", "RadioButtonR3",
                             "RadioButtonR4", "RadioButtonAll", "RadioButton9",  "UpDownR1",
                             "UpDownR2"};
    // A fixed seed makes every run click the same sequences. The trace repeats the seed so a
    // failure can be replayed.
    constexpr unsigned kSeed = 20240603;
    constexpr int kSequences = 60;
    constexpr int kClicksPerSequence = 40;
    std::mt19937 random(kSeed);
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        const ShownForm w;
        ClickModel model(w);
        int upDownR1 = 1, upDownR2 = 1;
        std::string trail;
        for (int step = 0; step < kClicksPerSequence; ++step) {
            Names enabled;
            // Only enabled controls are picked. A disabled one would not react, and the model
            // would still flip it and fall out of step with the window.
            for (const std::string& name : clickable)
                if (w(name)->isEnabled())
                    enabled.push_back(name);
            const std::string& name =
                enabled[std::uniform_int_distribution<std::size_t>(0, enabled.size() - 1)(random)];
            trail += name + " ";
            if (name == "UpDownR1" || name == "UpDownR2") {
                const bool up = random() % 2 == 0;
                w.clickArrow(name, up ? "up" : "down");
                int& position = name == "UpDownR1" ? upDownR1 : upDownR2;
                // The count is clamped to 1..100. For example, a down click at 1 stays at 1, so
                // the up-down is expected not to pass those bounds.
                position = std::clamp(position + (up ? 1 : -1), 1, 100);
            } else {
                w.click(name);
            }
            model.clicked(name);
            // The trace is set after the click, so a failure shows the whole trail that led to it.
            SCOPED_TRACE("seed " + std::to_string(kSeed) + ", sequence " +
                         std::to_string(sequence) + ": " + trail);
            ExpectInvariants(w, model, upDownR1, upDownR2);
            // The first failure ends the test, because the model and the window would disagree on
            // every later step.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

} // namespace
