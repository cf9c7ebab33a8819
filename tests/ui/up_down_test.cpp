// The number selectors: an up-down with its read-only partner edit, and the
// one-character fill edit beside them.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpDown.h"
#include "window_helpers.h"

namespace {

struct Selector {
    const char* upDown;
    const char* edit;
    std::vector<std::string> enablingClicks;
};

const Selector kSelectors[] = {
    {"UpDownR1", "EditR1", {"CheckBoxT2", "RadioButtonR2"}},
    {"UpDownR2", "EditR3", {"CheckBoxT2"}},
};

TEST(NumberSelectors, ArrowsStepBetweenOneAndHundredWithoutWrapping) {
    for (const Selector& selector : kSelectors) {
        SCOPED_TRACE(selector.upDown);
        const ShownForm w;
        for (const std::string& name : selector.enablingClicks)
            w.click(name);
        auto* edit = w.operator()<QLineEdit>(selector.edit);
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
        EXPECT_EQ(edit->text(), QStringLiteral("1"));

        for (const std::string& name : selector.enablingClicks)
            w.click(name);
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
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("42"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(w.operator()<UpDown>(selector.upDown)->position(), 1);
    }
}

TEST(NumberSelectors, FillCharacterEditTakesOneCharacter) {
    const ShownForm w;
    for (const char* name : {"CheckBoxT2", "RadioButtonR4"})
        w.click(name);
    auto* edit = w.operator()<QLineEdit>("EditR2");
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("#+-"));
    EXPECT_EQ(edit->text(), QStringLiteral("#"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString());
}

} // namespace
