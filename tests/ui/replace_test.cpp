// Replacing text, the window's side: the switch, its button, its summary and
// its sign in the box "変換項目" on the main window, the dialog "文字列の置換"
// played through (editing, moving and deleting rules, a rule that cannot be
// used, cancel), and the rules in the options the pass reads. What the rules
// do to lines is the engine's to test.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ReplaceDialog.h"
#include "modal_script.h"
#include "window_helpers.h"

namespace {

using rowsmith::ReplaceRule;
using Rules = std::vector<ReplaceRule>;

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

namespace rowsmith {
// For the tests' failure messages.
static void PrintTo(const ReplaceRule& rule, std::ostream* out) {
    *out << '{' << rule.from << " -> " << rule.to << (rule.regex ? ", regex" : "")
         << (rule.ignoreCase ? ", ignore case" : "") << '}';
}
} // namespace rowsmith

namespace {

// The access key of a caption ("追加(&A)" has A), or 0.
QChar AccessKey(const QString& caption) {
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < caption.size() ? caption[amp + 1].toUpper() : QChar();
}

// The dialog shown on its own, answering its message boxes from `log`.
struct ShownDialog {
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    FakeDialogs dialogs{log};
    ReplaceDialog dialog{dialogs};

    explicit ShownDialog(const Rules& rules) {
        dialog.setRules(rules);
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            ADD_FAILURE() << "the dialog did not become active";
    }
    QTableWidget* table() const { return Find<QTableWidget>(dialog, "TableQ1"); }
    void press(const char* button) const { Find<QPushButton>(dialog, button)->click(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Alt and the access key of `button`, which clicks it once its press
    // has been shown.
    void access(Qt::Key key, const char* button) const {
        QSignalSpy clicked(Find<QPushButton>(dialog, button), &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        if (clicked.isEmpty()) {
            EXPECT_TRUE(clicked.wait(5000)) << button;
        }
    }
    // The cell editor open on the current cell, if any.
    QLineEdit* editor() const {
        return qobject_cast<QLineEdit*>(table()->indexWidget(table()->currentIndex()));
    }
};

} // namespace

// Add, type, tick by Space, move up and down, delete: the rules come back in
// the order the rows stand, rows with both texts empty left out.
TEST(ReplaceDialog, EditsMovesAndDeletesRulesInOrder) {
    const ShownDialog d(
        {{"a", "b", false, false}, {"c", "d", true, false}, {"e", "f", false, true}});
    EXPECT_EQ(d.dialog.windowTitle().toStdString(), "文字列の置換");
    QTableWidget* table = d.table();
    std::vector<std::string> headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers.push_back(Utf8(table->horizontalHeaderItem(c)->text()));
    EXPECT_EQ(headers, (std::vector<std::string>{"検索する文字列", "置換後の文字列", "正規表現",
                                                 "大文字と小文字を区別しない"}));
    EXPECT_EQ(d.dialog.rules(),
              (Rules{{"a", "b", false, false}, {"c", "d", true, false}, {"e", "f", false, true}}));

    // "追加" by its access key: a row at the end, its text to find being edited.
    d.access(Qt::Key_A, "ButtonQ1");
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->currentRow(), 3);
    EXPECT_EQ(table->currentColumn(), 0);
    ASSERT_NE(d.editor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), d.editor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("(\\d+)en"));
    d.key(Qt::Key_Return); // takes the text; the dialog stays open
    QApplication::processEvents();
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.editor(), nullptr);
    // Right to the replacement, typing opens its editor; then Space ticks
    // the check cells.
    d.key(Qt::Key_Right);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("$"));
    ASSERT_NE(d.editor(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1 yen"));
    d.key(Qt::Key_Return);
    QApplication::processEvents();
    d.key(Qt::Key_Right);
    d.key(Qt::Key_Space);
    d.key(Qt::Key_Right);
    d.key(Qt::Key_Space);
    d.key(Qt::Key_Space); // and again off
    EXPECT_EQ(d.dialog.rules().back(), (ReplaceRule{"(\\d+)en", "$1 yen", true, false}));

    // "上へ" twice: the new rule second; its row stays current.
    d.press("ButtonQ3");
    d.access(Qt::Key_U, "ButtonQ3");
    EXPECT_EQ(table->currentRow(), 1);
    // "下へ" on the rule "a": it goes below the new one.
    d.key(Qt::Key_Up);
    d.access(Qt::Key_N, "ButtonQ4");
    EXPECT_EQ(table->currentRow(), 1);
    // "削除" on the rule "c", now third.
    d.key(Qt::Key_Down);
    d.access(Qt::Key_D, "ButtonQ2");
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->currentRow(), 2);
    // An empty row goes on OK, whatever its check boxes say.
    d.press("ButtonQ1");
    d.key(Qt::Key_Escape); // leaves the cell empty, the dialog open
    QApplication::processEvents();
    EXPECT_TRUE(d.dialog.isVisible());
    table->item(3, 2)->setCheckState(Qt::Checked);
    ASSERT_EQ(table->rowCount(), 4);

    d.press("ButtonOK");
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_TRUE(d.log->shown.empty());
    EXPECT_EQ(d.dialog.rules(), (Rules{{"(\\d+)en", "$1 yen", true, false},
                                       {"a", "b", false, false},
                                       {"e", "f", false, true}}));
    EXPECT_EQ(table->rowCount(), 3);
}

// The ends of the table: nothing to move past the first or last row, and
// nothing to delete in an empty one; the buttons say so.
TEST(ReplaceDialog, ButtonsOnlyWhereTheyCanAct) {
    const ShownDialog d({{"a", "b"}, {"c", "d"}});
    const auto enabled = [&d] {
        std::string states;
        for (const char* name : {"ButtonQ2", "ButtonQ3", "ButtonQ4"})
            states += Find<QPushButton>(d.dialog, name)->isEnabled() ? '1' : '0';
        return states;
    };
    EXPECT_EQ(d.table()->currentRow(), 0);
    EXPECT_EQ(enabled(), "101");
    d.table()->setCurrentCell(1, 0);
    EXPECT_EQ(enabled(), "110");
    d.press("ButtonQ2");
    d.press("ButtonQ2");
    EXPECT_EQ(d.table()->rowCount(), 0);
    EXPECT_EQ(enabled(), "000");
    d.press("ButtonOK");
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.rules(), Rules{});
}

// A rule that cannot be used: its message, the dialog still open, and the
// cell at fault being edited with the caret at the fault; mended, OK takes
// the rules. Rows left empty go first, so the rule's number is its row's.
TEST(ReplaceDialog, BadRuleKeepsItOpenWithTheCaretAtTheFault) {
    const struct {
        const char* name;
        Rules rules;
        const char* numbered; // the message starts so
        int row, column;
        int caret; // in characters of the cell's text
        const char* mended;
    } cases[] = {
        // PCRE2 points at the ")" that closes nothing; "あ" is three bytes.
        {"unmatched parenthesis", {{"x", "y"}, {"あ)い", "z", true}}, "置換 2", 1, 0, 1, "あい"},
        {"after an empty row", {{"", ""}, {"a)", "b", true}}, "置換 1", 0, 0, 1, "a"},
        {"empty text to find", {{"x", "y"}, {"", "z"}}, "置換 2", 1, 0, 0, "w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownDialog d(c.rules);
        d.press("ButtonOK");
        EXPECT_TRUE(d.dialog.isVisible());
        EXPECT_NE(d.dialog.result(), QDialog::Accepted);
        ASSERT_EQ(d.log->shown.size(), 1u);
        EXPECT_EQ(d.log->shown[0].kind, DialogLog::Kind::Message);
        EXPECT_EQ(Utf8(d.log->shown[0].caption), "文字列の置換");
        EXPECT_TRUE(d.log->shown[0].text.startsWith(QString::fromUtf8(c.numbered)))
            << Utf8(d.log->shown[0].text);
        EXPECT_EQ(d.table()->currentRow(), c.row);
        EXPECT_EQ(d.table()->currentColumn(), c.column);
        QLineEdit* editor = d.editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->cursorPosition(), c.caret);
        EXPECT_FALSE(editor->hasSelectedText());

        editor->setText(QString::fromUtf8(c.mended));
        d.press("ButtonOK");
        EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(d.log->shown.size(), 1u);
        ASSERT_GT(d.dialog.rules().size(), static_cast<std::size_t>(c.row));
        EXPECT_EQ(d.dialog.rules()[static_cast<std::size_t>(c.row)].from, c.mended);
    }
}

// By keyboard: Tab goes from the table through the buttons and leaves the
// table in one step; the access keys are all different.
TEST(ReplaceDialog, KeyboardOrderAndAccessKeys) {
    const ShownDialog d({{"a", "b"}, {"c", "d"}});
    d.table()->setCurrentCell(1, 0);
    d.table()->setFocus(Qt::TabFocusReason);
    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i) {
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
        d.key(Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"TableQ1", "ButtonQ1", "ButtonQ2", "ButtonQ3",
                                               "ButtonOK", "ButtonCancel", "TableQ1"}));
    std::set<QChar> keys;
    int captions = 0;
    for (const QAbstractButton* button : d.dialog.findChildren<QAbstractButton*>())
        if (const QChar key = AccessKey(button->text()); !key.isNull()) {
            keys.insert(key);
            ++captions;
        }
    for (const QLabel* label : d.dialog.findChildren<QLabel*>())
        if (const QChar key = AccessKey(label->text()); !key.isNull()) {
            keys.insert(key);
            ++captions;
        }
    EXPECT_EQ(captions, 5);
    EXPECT_EQ(keys.size(), 5u);
    // The label's key goes to the table.
    d.key(Qt::Key_Tab);
    d.key(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.table());
    // Escape leaves the dialog.
    d.key(Qt::Key_Escape);
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
}

// The window: the controls in the free space of the page "文字列挿入", the
// switch enabling the button and the summary and showing the sign, the dialog
// from the button (OK takes the rules, cancel keeps them), and the options.
TEST(ReplaceWindow, SwitchButtonSummarySignAndOptions) {
    const ShownForm w;
    auto* box = w.operator()<QCheckBox>("CheckBoxP1");
    auto* button = w.operator()<QPushButton>("ButtonP1");
    auto* summary = w.operator()<QLabel>("LabelP2");
    auto* sign = w.operator()<QLabel>("LabelD5");
    EXPECT_EQ(box->text().toStdString(), "文字列置換を\n有効にする");
    EXPECT_EQ(box->accessibleName().toStdString(), "文字列置換を有効にする");
    EXPECT_EQ(button->text().toStdString(), "置換(&P)...");
    EXPECT_EQ(Utf8(summary->text()), "置換なし");
    EXPECT_EQ(Utf8(sign->text()), "＋置換");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(summary->isEnabled());
    EXPECT_FALSE(sign->isVisibleTo(w.form.get()));

    // In free space: inside their page or box, over no other control.
    for (QWidget* added : {static_cast<QWidget*>(box), static_cast<QWidget*>(button),
                           static_cast<QWidget*>(summary), static_cast<QWidget*>(sign)}) {
        SCOPED_TRACE(added->objectName().toStdString());
        QWidget* parent = added->parentWidget();
        EXPECT_TRUE(parent->rect().contains(added->geometry()));
        for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != added) {
                EXPECT_FALSE(added->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            }
    }
    EXPECT_EQ(box->parentWidget(), w("TabSheet3"));
    EXPECT_EQ(sign->parentWidget(), w("GroupBox2"));

    // Tab: after the page's last edit, the switch, then the button.
    EXPECT_EQ(w("EditM3")->nextInFocusChain(), box);
    EXPECT_EQ(box->nextInFocusChain(), button);
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    ShownForm::ShowPageOf(box);
    w("CheckBoxT3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the string boxes are disabled
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(summary->isEnabled());
    EXPECT_TRUE(sign->isVisibleTo(w.form.get()));
    EXPECT_TRUE(w.form->ReadOptions().CheckBoxP1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);

    // OK takes the rules; Space on the button opens the dialog.
    const Rules rules{{"foo", "bar", false, true}, {"(\\w+)@", "$1 at ", true, false}};
    ModalScript ok({[&rules](QWidget* top) {
        auto* dialog = qobject_cast<ReplaceDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->rules(), Rules{});
        EXPECT_EQ(NamesShared(*dialog, *dialog->parentWidget()), std::vector<std::string>{});
        dialog->setRules(rules);
        Find<QPushButton>(*dialog, "ButtonOK")->click();
    }});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(ok.done());
    EXPECT_EQ(Utf8(summary->text()), "置換 2 件");
    EXPECT_EQ(w.form->ReadOptions().Replacements, rules);

    // Cancel keeps them, whatever the dialog showed.
    ModalScript cancel({[&rules](QWidget* top) {
        auto* dialog = qobject_cast<ReplaceDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->rules(), rules);
        Find<QPushButton>(*dialog, "ButtonQ2")->click();
        EXPECT_EQ(dialog->rules().size(), 1u);
        Find<QPushButton>(*dialog, "ButtonCancel")->click();
    }});
    button->click();
    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(Utf8(summary->text()), "置換 2 件");
    EXPECT_EQ(w.form->ReadOptions().Replacements, rules);
    EXPECT_TRUE(w.log->shown.empty());

    // Off: the button, the summary and the sign go; the rules stay for later.
    w.click("CheckBoxP1");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(summary->isEnabled());
    EXPECT_FALSE(sign->isVisibleTo(w.form.get()));
    const rowsmith::OptionState off = w.form->ReadOptions();
    EXPECT_FALSE(off.CheckBoxP1);
    EXPECT_EQ(off.Replacements, rules);
    // The other switches are not touched by it.
    EXPECT_FALSE(off.CheckBoxT3);
    EXPECT_FALSE(w("LabelD3")->isEnabled());
}
