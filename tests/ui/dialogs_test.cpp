// The file dialogs: their filters and the files each one lists, the name
// each one remembers, and how the real dialogs take a name; the real Yes/No
// question; the dialog "行の選択".
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Dialogs.h"
#include "SelectLinesDialog.h"
#include "fake_dialogs.h"
#include "modal_script.h"

namespace {

// The filter in its pipe-separated form: a caption, its patterns, then the next caption and its
// patterns. The tests below give it to NameFiltersFrom and to FileDialog.
const QString kFilter = QStringLiteral("テキストファイル(*.TXT)|*.TXT|すべてのファイル(*.*)|*.*");

TEST(FileDialogs, FilterBecomesTwoQtNameFilters) {
    // Each caption/pattern pair becomes one entry. A caption that already ends in its patterns in
    // parentheses is kept as it is, so "テキストファイル(*.TXT)" gets no second pattern list.
    EXPECT_EQ(NameFiltersFrom(kFilter), (QStringList{QStringLiteral("テキストファイル(*.TXT)"),
                                                     QStringLiteral("すべてのファイル(*.*)")}));
    // A caption without parentheses gets its patterns appended after a space, with the semicolon
    // list kept: "Text" and "*.txt;*.log" give "Text (*.txt;*.log)".
    EXPECT_EQ(NameFiltersFrom(QStringLiteral("Text|*.txt;*.log")),
              QStringList{QStringLiteral("Text (*.txt;*.log)")});
}

// What QFileDialog is given for each filter shown: the filter, then the
// patterns as matched here.
TEST(FileDialogs, ShownFilterBecomesTheQtNameFilterMatchedHere) {
    // Each row pairs a shown filter with the string QtNameFilter must return. The shown text is
    // kept, then its patterns follow with every letter made a two-case bracket so the match
    // ignores case. Semicolons become spaces, "*.*" becomes "*" so names without a dot match, and
    // a caption with no parentheses passes unchanged. An existing range such as [0-9] and a "?"
    // stay, while a bare x becomes [xX].
    const char* const cases[][2] = {
        {"テキストファイル(*.TXT)", "テキストファイル(*.TXT) (*.[tT][xX][tT])"},
        {"すべてのファイル(*.*)", "すべてのファイル(*.*) (*)"},
        {"Text (*.txt;*.log)", "Text (*.txt;*.log) (*.[tT][xX][tT] *.[lL][oO][gG])"},
        {"Data (x?[0-9].*;*.*)", "Data (x?[0-9].*;*.*) ([xX]?[0-9].* *)"},
        {"Files", "Files"},
    };
    // The shown filter goes into the failure message, so a failing row names itself.
    for (const auto& [shown, qt] : cases)
        EXPECT_EQ(QtNameFilter(QString::fromUtf8(shown)), QString::fromUtf8(qt)) << shown;
}

TEST(FileDialogs, EachDialogOffersTheNameLastChosenInIt) {
    // The log records each dialog shown and supplies the answers in log->choices, one per Execute
    // call.
    auto log = std::make_shared<DialogLog>();
    FakeDialogs dialogs(log);
    FileDialog open(FileDialog::Kind::Open, QStringLiteral("ファイルを開く"), kFilter);
    // An empty title: the save dialog is shown with an empty caption, as the third expected row
    // records.
    FileDialog save(FileDialog::Kind::Save, QString(), kFilter);
    // Answers in call order: a name, a cancel (nullopt), then two more names.
    log->choices = {QStringLiteral("/tmp/a.txt"), std::nullopt, QStringLiteral("/tmp/b.txt"),
                    QStringLiteral("/tmp/c.txt")};

    // Takes "/tmp/a.txt". This first show offers an empty name because nothing has been chosen in
    // this dialog yet.
    EXPECT_TRUE(open.Execute(dialogs, nullptr));
    EXPECT_FALSE(open.Execute(dialogs, nullptr)); // cancelled: the name stays
    EXPECT_EQ(open.FileName(), QStringLiteral("/tmp/a.txt"));
    // The save dialog keeps its own name: it is offered "" rather than the open dialog's
    // "/tmp/a.txt", and it takes "/tmp/b.txt".
    EXPECT_TRUE(save.Execute(dialogs, nullptr));
    // Still offered "/tmp/a.txt" because the cancel kept it, and now takes "/tmp/c.txt".
    EXPECT_TRUE(open.Execute(dialogs, nullptr));

    struct Shown {
        DialogLog::Kind kind;
        const char* title;
        const char* offered;
    };
    // One row per Execute call, in call order; the offered text is the name that same dialog last
    // accepted.
    const Shown expected[] = {
        {DialogLog::Kind::Open, "ファイルを開く", ""},
        {DialogLog::Kind::Open, "ファイルを開く", "/tmp/a.txt"},
        {DialogLog::Kind::Save, "", ""},
        {DialogLog::Kind::Open, "ファイルを開く", "/tmp/a.txt"},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of log->shown.
    ASSERT_EQ(log->shown.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Tags each failure with the row index.
        SCOPED_TRACE(i);
        EXPECT_EQ(log->shown[i].kind, expected[i].kind);
        EXPECT_EQ(log->shown[i].caption, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(log->shown[i].text, QString::fromUtf8(expected[i].offered));
    }
    EXPECT_EQ(open.FileName(), QStringLiteral("/tmp/c.txt"));
    EXPECT_EQ(save.FileName(), QStringLiteral("/tmp/b.txt"));
}

// Puts the name into the dialog's own name field, found by its object name "fileNameEdit". If the
// field is missing, ASSERT_NE returns from this helper only, and the test goes on.
void TypeFileName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// Settings with the given title, kFilter's two name filters and no starting file name.
FileDialogSettings TextFileSettings(const QString& title) {
    return {title, NameFiltersFrom(kFilter), QString()};
}

TEST(FileDialogs, OpenDialogTakesTheNameOfAMissingFileInAnExistingFolder) {
    // A fresh empty folder, removed when the test ends; missing.txt is never created in it.
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    QtDialogs dialogs;
    // The step runs on the dialog once it is the top window. It checks how QtDialogs set the
    // dialog up, then accepts with the typed name.
    ModalScript script({[&](QWidget* top) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ファイルを開く"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{QtNameFilter(QStringLiteral("テキストファイル(*.TXT)")),
                               QtNameFilter(QStringLiteral("すべてのファイル(*.*)"))}));
        // The first filter starts selected, and selectedNameFilter reports it by its caption as
        // shown, not in the QtNameFilter form.
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("テキストファイル(*.TXT)"));
        TypeFileName(dialog, missing);
        static_cast<QDialog*>(dialog)->accept();
    }});
    // openFileName returns only after the script has closed the dialog. The name of a file not yet
    // on disk is taken because its folder exists.
    const std::optional<QString> chosen =
        dialogs.openFileName(nullptr, TextFileSettings(QStringLiteral("ファイルを開く")));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(chosen, missing);
}

TEST(FileDialogs, OpenDialogRefusesANameInAMissingFolder) {
    QTemporaryDir folder;
    QtDialogs dialogs;
    QString warning;
    // Three steps in the order the windows come up: the dialog, the warning box it raises for the
    // missing folder, then the same dialog again.
    ModalScript script({
        [&](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            // The folder "nowhere" is never created inside the temporary folder.
            TypeFileName(dialog, folder.filePath(QStringLiteral("nowhere/a.txt")));
            static_cast<QDialog*>(dialog)->accept();
        },
        [&](QWidget* top) {
            auto* box = qobject_cast<QMessageBox*>(top);
            ASSERT_NE(box, nullptr);
            // The warning text is kept so it can be checked after the call to see that it names
            // the folder.
            warning = box->text();
            box->accept();
        },
        [&](QWidget* top) {
            ASSERT_NE(qobject_cast<QFileDialog*>(top), nullptr); // still open
            // Rejecting after the warning makes openFileName return nullopt, which shows the
            // refused name was never taken.
            qobject_cast<QDialog*>(top)->reject();
        },
    });
    const std::optional<QString> chosen =
        dialogs.openFileName(nullptr, TextFileSettings(QStringLiteral("ファイルを開く")));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_TRUE(warning.contains(QStringLiteral("nowhere"))) << warning.toStdString();
}

TEST(FileDialogs, SaveDialogAsksBeforeOverwriting) {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("there.txt"));
    QFile file(existing);
    // Creates an empty file so the name given to the save dialog already exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QtDialogs dialogs;
    FileDialogSettings settings = TextFileSettings(QString());
    // The dialog starts on the existing file and shows it selected.
    settings.fileName = existing;
    ModalScript script({
        [&](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            // The overwrite question must stay on, because the next step expects a message box.
            EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_FALSE(dialog->windowTitle().isEmpty());
            EXPECT_EQ(dialog->selectedFiles(), QStringList{existing});
            static_cast<QDialog*>(dialog)->accept();
        },
        [&](QWidget* top) {
            auto* box = qobject_cast<QMessageBox*>(top);
            ASSERT_NE(box, nullptr);
            // Yes confirms the overwrite, so saveFileName returns the existing name.
            box->button(QMessageBox::Yes)->click();
        },
    });
    EXPECT_EQ(dialogs.saveFileName(nullptr, settings), existing);
    EXPECT_TRUE(script.done());
}

// The files each filter lists in the real dialogs, read from the dialog's
// list: "すべてのファイル(*.*)" every file, with a dot or without, and
// "テキストファイル(*.TXT)" ".txt" in any letter case. The filter combo shows
// the captions as they are.
TEST(FileDialogs, FiltersListTheFilesTheyName) {
    QTemporaryDir folder;
    const QStringList files = {QStringLiteral("README"), QStringLiteral("a.txt"),
                               QStringLiteral("B.Txt"), QStringLiteral("C.TXT"),
                               QStringLiteral("d.csv")};
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // All five names sorted: the listing expected under "すべてのファイル(*.*)", including README, which
    // has no dot.
    QStringList every = files;
    every.sort();
    // Already sorted. Sorting puts capitals before lower case, so "a.txt" comes last. d.csv and
    // README are left out.
    const QStringList texts = {QStringLiteral("B.Txt"), QStringLiteral("C.TXT"),
                               QStringLiteral("a.txt")};

    // The names the dialog's list shows, sorted.
    const auto listed = [](QFileDialog* dialog) {
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        if (!view)
            return names;
        // Rows are read under the view's root index, the folder shown, not under the model's top.
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    // The list settles on `expected`: the folder is read and filtered on
    // other threads and timers. A wrong listing never settles there.
    const auto settlesOn = [&](QFileDialog* dialog, const QStringList& expected) {
        // Waits up to 60 seconds. The result of qWaitFor is dropped and the listing itself is
        // returned, so a failure prints what was actually listed.
        static_cast<void>(QTest::qWaitFor([&] { return listed(dialog) == expected; }, 60'000));
        return listed(dialog);
    };

    // Both kinds of dialog run the same checks, each with a fresh QtDialogs and script.
    for (const FileDialog::Kind kind : {FileDialog::Kind::Open, FileDialog::Kind::Save}) {
        SCOPED_TRACE(kind == FileDialog::Kind::Open ? "open" : "save");
        QtDialogs dialogs;
        FileDialogSettings settings = TextFileSettings(QString());
        // The starting name lies in the temporary folder, which the dialog then lists.
        settings.fileName = folder.filePath(QStringLiteral("a.txt"));
        ModalScript script({[&](QWidget* top) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(combo, nullptr);
            QStringList captions;
            for (int i = 0; i < combo->count(); ++i)
                captions << combo->itemText(i);
            EXPECT_EQ(captions, (QStringList{QStringLiteral("テキストファイル(*.TXT)"),
                                             QStringLiteral("すべてのファイル(*.*)")}));
            EXPECT_EQ(combo->currentText(), QStringLiteral("テキストファイル(*.TXT)"));
            // Every file first: once all are listed the folder is read whole,
            // and each change of filter after that is one step.
            QTest::keyClick(combo, Qt::Key_Down);
            // Down moves from the first caption to the second.
            EXPECT_EQ(combo->currentText(), QStringLiteral("すべてのファイル(*.*)"));
            EXPECT_EQ(settlesOn(dialog, every), every);
            // Up returns to the text filter; the list must narrow to the three .txt names, in any
            // letter case.
            QTest::keyClick(combo, Qt::Key_Up);
            EXPECT_EQ(combo->currentText(), QStringLiteral("テキストファイル(*.TXT)"));
            EXPECT_EQ(settlesOn(dialog, texts), texts);
            QTest::keyClick(combo, Qt::Key_Down);
            EXPECT_EQ(settlesOn(dialog, every), every);
            // Rejected, so both calls must return nullopt.
            dialog->reject();
        }});
        const std::optional<QString> chosen = kind == FileDialog::Kind::Open
                                                  ? dialogs.openFileName(nullptr, settings)
                                                  : dialogs.saveFileName(nullptr, settings);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(chosen, std::nullopt);
    }
}

// The question of the close and open prompts is answered by its two buttons
// only: Escape and a close request (the title bar's close, which the box does
// not offer) leave it up and are never taken for No.
TEST(QuestionBox, OnlyYesOrNoAnswers) {
    // The whole script runs once for each final answer.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QtDialogs dialogs;
        ModalScript script({
            [&](QWidget* top) {
                auto* box = qobject_cast<QMessageBox*>(top);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), QStringLiteral("変換保存確認"));
                EXPECT_EQ(box->text(), QStringLiteral("保存されていません、保存しますか？"));
                EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
                EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                // The box is shown without a title-bar close button.
                EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
                // Where the keyboard focus is, as a user's key press goes.
                QWidget* focused = QApplication::focusWidget();
                // Falls back to the box itself when the focus is not inside it.
                QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box,
                                Qt::Key_Escape);
            },
            [&](QWidget* top) {
                EXPECT_TRUE(top->isVisible()) << "after Escape";
                // QWidget::close returns false when the close event is refused, so the box stays
                // up.
                EXPECT_FALSE(top->close());
                // Asks the platform window to close, as the title bar's close would; the next step
                // checks that the box is still shown.
                top->windowHandle()->close();
            },
            [&](QWidget* top) {
                EXPECT_TRUE(top->isVisible()) << "after a close request";
                // Only a button click ends the question.
                qobject_cast<QMessageBox*>(top)->button(answer)->click();
            },
        });
        const bool yes = dialogs.askYesNo(nullptr, QStringLiteral("変換保存確認"),
                                          QStringLiteral("保存されていません、保存しますか？"));
        EXPECT_TRUE(script.done());
        // askYesNo returns true only for Yes.
        EXPECT_EQ(yes, answer == QMessageBox::Yes);
    }
}

// The real question of three answers: its buttons as given, the last one
// the default and the one Escape and closing the box press; each button
// answers with its place.
TEST(QuestionBox, ThreeAnswersTheLastOneSafe) {
    // The captions hold & mnemonic marks, and buttonNamed compares the text exactly, ampersand
    // included.
    const QStringList captions = {QStringLiteral("上書き(&O)"), QStringLiteral("スキップ(&S)"),
                                  QStringLiteral("中止(&C)")};
    struct Case {
        const char* act;
        std::function<void(QMessageBox*)> answer;
        int expected;
    };
    // Finds one of the box's buttons by its exact text, or returns null.
    const auto buttonNamed = [&](QMessageBox* box, const QString& caption) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption)
                return button;
        }
        // The cast gives both returns of the lambda the same type.
        return static_cast<QAbstractButton*>(nullptr);
    };
    // Each way of answering and the index askChoice must return; Escape and closing both give 2,
    // the last caption.
    const Case cases[] = {
        {"上書き", [&](QMessageBox* box) { buttonNamed(box, captions[0])->click(); }, 0},
        {"スキップ", [&](QMessageBox* box) { buttonNamed(box, captions[1])->click(); }, 1},
        {"中止", [&](QMessageBox* box) { buttonNamed(box, captions[2])->click(); }, 2},
        {"Escape",
         [](QMessageBox* box) {
             QWidget* focused = QApplication::focusWidget();
             QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Escape);
         },
         2},
        {"close", [](QMessageBox* box) { box->windowHandle()->close(); }, 2},
    };
    // A fresh QtDialogs and script for each way of answering.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        QtDialogs dialogs;
        ModalScript script({[&](QWidget* top) {
            auto* box = qobject_cast<QMessageBox*>(top);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("複数のファイルに適用"));
            EXPECT_EQ(box->text(), QStringLiteral("上書きしますか？"));
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            // ASSERT, so a box with the wrong number of buttons stops before anything is clicked.
            ASSERT_EQ(box->buttons().size(), 3);
            for (const QString& caption : captions)
                EXPECT_NE(buttonNamed(box, caption), nullptr) << caption.toStdString();
            // The last caption is the default button.
            EXPECT_EQ(box->defaultButton(), buttonNamed(box, captions[2]));
            c.answer(box);
        }});
        const int answer = dialogs.askChoice(nullptr, QStringLiteral("複数のファイルに適用"),
                                             QStringLiteral("上書きしますか？"), captions);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(answer, c.expected);
    }
}

// The dialog "行の選択": its controls with their captions, the settings it
// opens with, the text box only for a text or a pattern, "選択" only with
// something to look for, and what each button answers.
TEST(SelectLinesDialog, ShowsAndAnswersItsSettings) {
    using rowsmith::MatchKind;
    // Finds a child by object name. A missing one fails the check with its name, but the lambda
    // still returns null.
    const auto control = [](QWidget* top, const char* name) {
        QWidget* found = top->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const auto button = [&](QWidget* top, const char* name) {
        // Null when the control is missing or is not a button.
        return qobject_cast<QAbstractButton*>(control(top, name));
    };
    // The dialog's single text box, object name "EditT1".
    const auto edit = [&](QWidget* top) {
        return qobject_cast<QLineEdit*>(control(top, "EditT1"));
    };

    struct Case {
        const char* what;
        SelectLinesSettings start;
        ModalScript::Step act; // on the dialog once it has been looked at
        std::optional<SelectLinesSettings> answer;
    };
    // Fields in order: kind, text, then two flags. The cases below show that the third flag
    // follows "一致しない行を選ぶ" (CheckBoxI1) and the fourth follows "今の選択に加える" (CheckBoxA1).
    const SelectLinesSettings pattern{MatchKind::RegularExpression, QStringLiteral("x+"), true,
                                      true};
    // Each case gives the settings the dialog opens with, what is done to it, and the settings the
    // callback must receive; nullopt means the dialog closes without calling it.
    const Case cases[] = {
        {"as it opened", pattern, [&](QWidget* top) { button(top, "ButtonOK")->click(); }, pattern},
        {"キャンセル", pattern, [&](QWidget* top) { button(top, "ButtonCancel")->click(); },
         std::nullopt},
        {"Escape", pattern, [&](QWidget* top) { QTest::keyClick(edit(top), Qt::Key_Escape); },
         std::nullopt},
        {"a text typed over the pattern, Return", pattern,
         [&](QWidget* top) {
             // Switches the kind from RegularExpression to FixedString.
             button(top, "RadioButtonK1")->click();
             // Toggles the third flag from true to false; the fourth stays true.
             button(top, "CheckBoxI1")->click();
             // The text opens selected, so typing replaces "x+" with "ab".
             QTest::keyClicks(edit(top), QStringLiteral("ab"));
             // Return answers as "選択" does.
             QTest::keyClick(edit(top), Qt::Key_Return);
         },
         SelectLinesSettings{MatchKind::FixedString, QStringLiteral("ab"), false, true}},
        {"non-empty lines: no text box, and no text needed", SelectLinesSettings{},
         [&](QWidget* top) {
             EXPECT_FALSE(button(top, "ButtonOK")->isEnabled());
             button(top, "RadioButtonK3")->click();
             EXPECT_FALSE(edit(top)->isEnabled());
             EXPECT_TRUE(button(top, "ButtonOK")->isEnabled());
             // Back to a pattern with the text still empty: the box is enabled again and "選択" is
             // disabled again.
             button(top, "RadioButtonK2")->click();
             EXPECT_TRUE(edit(top)->isEnabled());
             EXPECT_FALSE(button(top, "ButtonOK")->isEnabled());
             button(top, "RadioButtonK3")->click();
             // Turns the fourth flag from its default false to true, giving {NonEmpty, "", false,
             // true}.
             button(top, "CheckBoxA1")->click();
             button(top, "ButtonOK")->click();
         },
         SelectLinesSettings{MatchKind::NonEmpty, QString(), false, true}},
    };
    // The object name and caption of each control.
    const char* const captions[][2] = {
        {"RadioButtonK1", "文字列を含む行"}, {"RadioButtonK2", "正規表現に一致する行"},
        {"RadioButtonK3", "空でない行"},     {"CheckBoxI1", "一致しない行を選ぶ"},
        {"CheckBoxA1", "今の選択に加える"},  {"ButtonOK", "選択"},
        {"ButtonCancel", "キャンセル"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtDialogs dialogs;
        ModalScript script({[&](QWidget* top) {
            ASSERT_NE(qobject_cast<SelectLinesDialog*>(top), nullptr);
            EXPECT_EQ(top->windowTitle(), QStringLiteral("行の選択"));
            for (const auto& [name, caption] : captions)
                EXPECT_EQ(button(top, name)->text(), QString::fromUtf8(caption)) << name;
            // The settings read back from the controls equal the ones passed in.
            EXPECT_EQ(qobject_cast<SelectLinesDialog*>(top)->settings(), c.start);
            // Typing replaces the text it opened with.
            EXPECT_EQ(edit(top)->selectedText(), c.start.text);
            c.act(top);
        }});
        std::vector<SelectLinesSettings> tried;
        // The callback gets the settings and the dialog itself. Each case expects at most one call
        // and selectLines to return true exactly when a call was made.
        const bool selected = dialogs.selectLines(
            nullptr, c.start, [&](const SelectLinesSettings& settings, QWidget* dialog) {
                EXPECT_NE(qobject_cast<SelectLinesDialog*>(dialog), nullptr);
                tried.push_back(settings);
                return SelectLinesOutcome{true, std::nullopt};
            });
        EXPECT_EQ(selected, c.answer.has_value());
        // The expected settings exactly once, or no call at all when the dialog was cancelled.
        EXPECT_EQ(tried, c.answer ? std::vector{*c.answer} : std::vector<SelectLinesSettings>{});
        EXPECT_TRUE(script.done());
    }
}

} // namespace
