// The character-kind conversion in the window: its controls on the page
// "半角英字変換", the dialog "文字種変換" played through, and the pass.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharKindsDialog.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "modal_script.h"
#include "tests/support/encoded_text.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

// Sets the dialog's boxes (by item index, in the order of the rows) and
// leaves it by `button`.
ModalScript::Step Answer(std::vector<int> choices, const char* button) {
    return [choices, button](QWidget* top) {
        auto* dialog = qobject_cast<CharKindsDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "文字種変換");
        EXPECT_EQ(NamesShared(*dialog, *dialog->parentWidget()), std::vector<std::string>{});
        const char* boxes[] = {"ComboBoxW1", "ComboBoxW2", "ComboBoxW3",
                               "ComboBoxW4", "ComboBoxW5", "ComboBoxK1"};
        for (std::size_t i = 0; i < choices.size(); ++i)
            dialog->findChild<QComboBox*>(QString::fromUtf8(boxes[i]))->setCurrentIndex(choices[i]);
        dialog->findChild<QPushButton*>(QString::fromUtf8(button))->click();
    };
}

std::string Text(const QWidget* label) {
    return label->property("text").toString().toStdString();
}

} // namespace

TEST(CharKindsWindow, DialogSwitchSummaryAndPass) {
    using namespace encoded_text;
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        ShownForm w;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        ASSERT_NO_FATAL_FAILURE(WriteAll(
            path, FileOf({"ＡＢｃ１　ｶﾞﾊﾟｳﾞ！", "ﾞかな"}, c.format, rowsmith::LineBreak::CrLf)));
        w.log->choices.push_back(path);
        Find<QAction>(*w.form, "Open1")->trigger();
        w.log->shown.clear();

        auto* box = w.operator()<QCheckBox>("CheckBoxK1");
        auto* sign = w.operator()<QLabel>("LabelD4");
        EXPECT_EQ(box->text().toStdString(), "文字種変換を有効にする");
        EXPECT_EQ(w.operator()<QPushButton>("ButtonK1")->text().toStdString(), "設定(&K)...");
        EXPECT_EQ(Text(w("LabelK2")), "変換なし");
        EXPECT_FALSE(sign->isVisibleTo(w.form.get()));
        // By Tab after the page's radio buttons (disabled here, so passed
        // over), the button next.
        EXPECT_EQ(w("RadioButtonH3")->nextInFocusChain(), box);
        w.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
        w("CheckBoxT1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w("ButtonK1"));

        // Cancel leaves the choice; OK takes it. Space on the button opens
        // the dialog.
        ModalScript cancel({Answer({1, 1, 1, 1, 2, 0}, "ButtonCancel")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(cancel.done());
        EXPECT_EQ(Text(w("LabelK2")), "変換なし");
        ModalScript ok({Answer({1, 1, 1, 1, 2, 2}, "ButtonOK")});
        w.operator()<QPushButton>("ButtonK1")->click();
        EXPECT_TRUE(ok.done());
        EXPECT_EQ(Text(w("LabelK2")), "英数字・記号・スペース→半角、カナ→全角、カタカナ→ひらがな");

        w.click("CheckBoxK1");
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(sign->isVisibleTo(w.form.get()));
        EXPECT_EQ(Text(sign), "＋文字種");
        w.click("CheckBoxT1"); // all upper, after the kinds
        w.click("Button1");
        EXPECT_TRUE(w.log->shown.empty());
        const auto lines = Pane::ModelOf(w.operator()<LinePane>("ListBox1"))->lines().toVector();
        const rowsmith::Encoding held = rowsmith::HeldEncoding(c.format.encoding);
        EXPECT_EQ(lines, (std::vector<std::string>{Held("ABC1 がぱ", held) +
                                                       (held == rowsmith::Encoding::Utf8
                                                            ? Held("ゔ!", held)
                                                            : Held("ヴ!", held)),
                                                   Held("゛かな", held)}));
    }
}

// The dialog by keyboard alone: Tab goes through its boxes in order, Down
// and Up choose in the box with the focus, Return is OK.
TEST(CharKindsWindow, DialogByKeyboard) {
    CharKindsDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxW1"))->setFocus(Qt::TabFocusReason);
    const auto press = [](Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    };
    std::vector<std::string> order;
    for (int i = 0; i < 8; ++i) {
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"ComboBoxW1", "ComboBoxW2", "ComboBoxW3", "ComboBoxW4",
                                        "ComboBoxW5", "ComboBoxK1", "ButtonOK", "ButtonCancel"}));
    // Round again to the first box: 英字.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("ComboBoxW1"));

    press(Qt::Key_Down);    // 英字: 半角にする
    press(Qt::Key_Tab, 2);  // 記号
    press(Qt::Key_Down, 3); // 全角にする, the last: stays
    press(Qt::Key_Tab, 2);  // カタカナ
    press(Qt::Key_Down, 2);
    press(Qt::Key_Up);      // 半角にする
    press(Qt::Key_Tab);     // ひらがな・カタカナ
    press(Qt::Key_Down, 2); // ひらがなにする
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    rowsmith::CharKinds expected;
    expected.width = {rowsmith::CharWidth::Half, rowsmith::CharWidth::Keep,
                      rowsmith::CharWidth::Full, rowsmith::CharWidth::Keep,
                      rowsmith::CharWidth::Half};
    expected.kana = rowsmith::KanaRule::Hiragana;
    EXPECT_EQ(dialog.kinds(), expected);
    EXPECT_EQ(KindsSummary(dialog.kinds()).toStdString(),
              "英字・カナ→半角、記号→全角、カタカナ→ひらがな");

    // Set from outside, shown again; Escape leaves it, as Cancel does.
    rowsmith::CharKinds kinds;
    kinds.width[2] = rowsmith::CharWidth::Full;
    dialog.setKinds(kinds);
    EXPECT_EQ(dialog.kinds(), kinds);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxW1"))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}
