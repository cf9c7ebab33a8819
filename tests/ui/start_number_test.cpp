// The start number's box takes a whole number from 0 to 2,147,483,647 in plain
// digits, and nothing else.
#include <QLineEdit>
#include <gtest/gtest.h>

#include "window_helpers.h"

namespace {

TEST(StartNumber, BoxTakesOnlyWholeNumbersInRange) {
    struct Case {
        const char* typed;
        const char* shown; // after the typing, from "0"
    };
    const Case cases[] = {
        {"1", "1"},          {"2147483647", "2147483647"},
        {"007", "007"},      {"-1", "0"},
        {"+1", "0"},         {"1,000", "0"},
        {"1 000", "0"},      {"12a", "0"},
        {"１２", "0"}, // full-width digits
        {"2147483648", "0"}, {"99999999999", "0"},
    };
    const ShownForm w;
    w.click("CheckBoxT2");
    auto* box = w.operator()<QLineEdit>("EditS1");
    ASSERT_TRUE(box->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setText(QStringLiteral("0"));
        box->selectAll();
        box->insert(QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(box->maxLength(), 10);
}

// A box left empty reads "0" once editing ends.
TEST(StartNumber, EmptyBoxBecomesZeroWhenLeft) {
    const ShownForm w;
    w.click("CheckBoxT2");
    auto* box = w.operator()<QLineEdit>("EditS1");
    ShownForm::ShowPageOf(box);
    w.form->activateWindow();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();
    box->del();
    EXPECT_EQ(box->text(), QString());
    w("CheckBoxT2")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->text(), QStringLiteral("0"));
}

} // namespace
