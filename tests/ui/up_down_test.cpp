// The number selectors: an up-down with its read-only partner edit, and the
// one-character fill edit beside them; the up-downs reached and stepped by
// keyboard.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpDown.h"
#include "window_helpers.h"

namespace {

// An up-down, the read-only edit that shows its value, and the option buttons that enable it,
// clicked in the listed order through ShownForm::click, which shows each button's page first.
struct Selector {
    const char* upDown;
    const char* edit;
    std::vector<std::string> enablingClicks;
};

// Each test below runs once per entry: UpDownR1 needs RadioButtonR2 after CheckBoxT2, while
// UpDownR2 needs CheckBoxT2 alone.
const Selector kSelectors[] = {
    {"UpDownR1", "EditR1", {"CheckBoxT2", "RadioButtonR2"}},
    {"UpDownR2", "EditR3", {"CheckBoxT2"}},
};

// The partner edit is read after each batch of clicks, starting from 1: one down stays at 1, one
// up gives 2, 98 more give 100, one more stays at 100, 99 down give 1 again and one more stays at
// 1, so neither end wraps to the other.
TEST(NumberSelectors, ArrowsStepBetweenOneAndHundredWithoutWrapping) {
    for (const Selector& selector : kSelectors) {
        SCOPED_TRACE(selector.upDown);
        // A fresh window for each selector, so a value left by the previous selector cannot carry
        // over.
        const ShownForm w;
        for (const std::string& name : selector.enablingClicks)
            w.click(name);
        auto* edit = w.operator()<QLineEdit>(selector.edit);
        // Clicks the named arrow `count` times, finding it by name inside the up-down, and returns
        // the partner edit's text after the last click.
        const auto clicks = [&](const char* arrow, int count) {
            for (int i = 0; i < count; ++i)
                w.clickArrow(selector.upDown, arrow);
            return edit->text().toStdString();
        };
        EXPECT_EQ(clicks("down", 1), "1");
        EXPECT_EQ(clicks("up", 1), "2");
        EXPECT_EQ(clicks("up", 98), "100");
        EXPECT_EQ(clicks("up", 1), "100");
        EXPECT_EQ(clicks("down", 99), "1");
        EXPECT_EQ(clicks("down", 1), "1");
    }
}

TEST(NumberSelectors, UpAndDownInThePartnerEditStepLikeTheArrows) {
    for (const Selector& selector : kSelectors) {
        SCOPED_TRACE(selector.upDown);
        const ShownForm w;
        auto* edit = w.operator()<QLineEdit>(selector.edit);
        // While the up-down is disabled, as it is at start, the keys do nothing.
        QTest::keyClick(edit, Qt::Key_Up);
        // The edit still shows its starting value of 1 after the key press.
        EXPECT_EQ(edit->text(), QStringLiteral("1"));

        for (const std::string& name : selector.enablingClicks)
            w.click(name);
        // Once enabled, two Ups from 1 give 3 and one Down gives 2; the up-down's own position
        // must match, so the keys move the up-down and not only the edit's text.
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);
        EXPECT_EQ(edit->text(), QStringLiteral("3"));
        QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(edit->text(), QStringLiteral("2"));
        EXPECT_EQ(w.operator()<UpDown>(selector.upDown)->position(), 2);
    }
}

TEST(NumberSelectors, TypingIntoThePartnerEditsChangesNothing) {
    for (const Selector& selector : kSelectors) {
        SCOPED_TRACE(selector.edit);
        const ShownForm w;
        for (const std::string& name : selector.enablingClicks)
            w.click(name);
        auto* edit = w.operator()<QLineEdit>(selector.edit);
        // The mouse click gives the edit focus, so the keys that follow reach it as a user's
        // would.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("42"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        // Digits, Backspace and Home then Delete all leave the read-only edit at 1, and the
        // up-down's position stays at 1 too.
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(w.operator()<UpDown>(selector.upDown)->position(), 1);
    }
}

// Tab goes through the serial-number page in its order: the chosen
// digit-alignment button, the width's up-down, the fill character, the step's
// up-down; the read-only edits are no stops. Shift+Tab goes back.
TEST(NumberSelectors, TabReachesTheUpDownsInTheirPlaces) {
    const ShownForm w;
    for (const char* name : {"CheckBoxT2", "RadioButtonR4"})
        w.click(name);
    w.form->activateWindow();
    // The window must be active before focus moves, or the Tab presses would not travel through
    // its controls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    w("CheckBoxT2")->setFocus(Qt::TabFocusReason);
    // Records the focused control's name before each of six Tab presses, so the list holds the
    // starting control and the five stops after it.
    const auto walk = [](Qt::KeyboardModifiers modifiers) {
        std::vector<std::string> order;
        for (int i = 0; i < 6; ++i) {
            order.push_back(QApplication::focusWidget()->objectName().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        }
        return order;
    };
    EXPECT_EQ(walk(Qt::NoModifier),
              (std::vector<std::string>{"CheckBoxT2", "RadioButtonR4", "UpDownR1", "EditR2",
                                        "UpDownR2", "EditS1"}));
    // The backward walk begins where the forward walk left the focus, on ButtonN1, the stop after
    // EditS1, then retraces the same stops in reverse.
    EXPECT_EQ(walk(Qt::ShiftModifier),
              (std::vector<std::string>{"ButtonN1", "EditS1", "UpDownR2", "EditR2", "UpDownR1",
                                        "RadioButtonR4"}));
    // The two read-only partner edits are named here because the walks above skip them; neither
    // may take Tab focus.
    for (const char* edit : {"EditR1", "EditR3"}) {
        EXPECT_TRUE(w.operator()<QLineEdit>(edit)->isReadOnly()) << edit;
        EXPECT_FALSE(w(edit)->focusPolicy() & Qt::TabFocus) << edit;
    }
}

// With the focus on an up-down: a frame shows it, Up and Down step by 1, Page
// Up and Page Down by 10, never past 1 or 100; the partner edit shows each
// value.
TEST(NumberSelectors, KeysStepTheFocusedUpDown) {
    // Each row presses its key `count` times, then expects the shown value. From 1: Up 2, Page Up
    // 12, Page Down 2, Page Down 1 (held at 1), Down 1, nine Page Ups 91, Page Up 100 (held), Up
    // 100, Down 99, ten Page Downs 1 (held), and Left leaves 1.
    const struct {
        Qt::Key key;
        int count;
        const char* shown;
    } presses[] = {
        {Qt::Key_Up, 1, "2"},        {Qt::Key_PageUp, 1, "12"}, {Qt::Key_PageDown, 1, "2"},
        {Qt::Key_PageDown, 1, "1"},  {Qt::Key_Down, 1, "1"},    {Qt::Key_PageUp, 9, "91"},
        {Qt::Key_PageUp, 1, "100"},  {Qt::Key_Up, 1, "100"},    {Qt::Key_Down, 1, "99"},
        {Qt::Key_PageDown, 10, "1"}, {Qt::Key_Left, 1, "1"},
    };
    for (const Selector& selector : kSelectors) {
        SCOPED_TRACE(selector.upDown);
        const ShownForm w;
        for (const std::string& name : selector.enablingClicks)
            w.click(name);
        w.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
        auto* upDown = w.operator()<UpDown>(selector.upDown);
        // The frame is found by its object name among the up-down's children; it is hidden until
        // the up-down takes focus and then covers its whole rectangle.
        auto* frame = upDown->findChild<QWidget*>(QStringLiteral("focusFrame"));
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->isVisible());
        upDown->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(upDown->hasFocus());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->geometry(), upDown->rect());
        auto* edit = w.operator()<QLineEdit>(selector.edit);
        for (std::size_t at = 0; at < std::size(presses); ++at) {
            const auto& press = presses[at];
            SCOPED_TRACE("press " + std::to_string(at));
            for (int i = 0; i < press.count; ++i)
                QTest::keyClick(upDown, press.key);
            EXPECT_EQ(edit->text().toStdString(), press.shown);
            // After every row the up-down's position and the number in its edit agree.
            EXPECT_EQ(upDown->position(), edit->text().toInt());
        }
        // Tab moves the focus away, and the frame hides again.
        QTest::keyClick(upDown, Qt::Key_Tab);
        EXPECT_FALSE(upDown->hasFocus());
        EXPECT_FALSE(frame->isVisible());
    }
}

TEST(NumberSelectors, FillCharacterEditTakesOneCharacter) {
    const ShownForm w;
    for (const char* name : {"CheckBoxT2", "RadioButtonR4"})
        w.click(name);
    auto* edit = w.operator()<QLineEdit>("EditR2");
    edit->selectAll();
    // Of three typed characters only the first is kept; the Backspace below shows that an empty
    // fill edit is allowed.
    QTest::keyClicks(edit, QStringLiteral("#+-"));
    EXPECT_EQ(edit->text(), QStringLiteral("#"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString());
}

} // namespace
