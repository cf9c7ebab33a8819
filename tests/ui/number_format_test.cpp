// The serial number's format through the real window and the real dialog
// "連番の書式": the button follows the page's switch, the dialog shows and
// answers its settings, the page tells what is chosen, and the pass writes
// the same bytes as the batch command given the same options.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "LineListModel.h"
#include "LinePane.h"
#include "NumberFormatDialog.h"
#include "cli/run.h"
#include "core/text/encoding.h"
#include "modal_script.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

// What the batch command writes for `args` over the file `path`.
std::string BatchCommand(std::vector<std::string_view> args, const QString& path,
                         const QString& out) {
    // The arguments are string views, so both paths are kept in named strings that outlive the Run
    // call below. The output path follows "-o", and the input path goes last, after the case's own
    // options.
    const std::string in = path.toStdString();
    const std::string output = out.toStdString();
    args.push_back("-o");
    args.push_back(output);
    args.push_back(in);
    rowsmith::cli::Io io;
    std::string diagnostics;
    // Diagnostics are gathered only to explain a nonzero exit in the failure message. The result
    // is the file Run wrote at out, read back whole.
    io.diagnostics = [&](std::string_view text) { diagnostics += text; };
    EXPECT_EQ(rowsmith::cli::Run(args, io), 0) << diagnostics;
    return ReadAll(out);
}

// The boxes shown, but the file dialogs.
std::vector<std::string> Boxes(const DialogLog& log) {
    // Open and Save entries are skipped. Each remaining box becomes "caption: text", so a test can
    // compare the list with an exact expected message, or with an empty list when none may appear.
    std::vector<std::string> boxes;
    for (const DialogLog::Entry& entry : log.shown)
        if (entry.kind != DialogLog::Kind::Open && entry.kind != DialogLog::Kind::Save)
            boxes.push_back(Utf8(entry.caption) + ": " + Utf8(entry.text));
    return boxes;
}

// Answers the dialog: format, counting down, lines per number (typed), renumbering.
ModalScript::Step Answer(int format, bool down, const char* repeat, bool renumber) {
    // The step is captured by value because ModalScript runs it later from its own timer, after
    // Answer has returned. The format is an index into the dialog's list, so 1 is full-width, 2 is
    // kanji and 3 is circled.
    return [=](QWidget* top) {
        auto* dialog = qobject_cast<NumberFormatDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        Find<QComboBox>(*dialog, "ComboBoxN1")->setCurrentIndex(format);
        Find<QCheckBox>(*dialog, "CheckBoxN1")->setChecked(down);
        auto* spin = Find<QSpinBox>(*dialog, "SpinBoxN1");
        spin->setFocus();
        // Selecting first makes the typed keys replace the spin box's value rather than add digits
        // to it. For example, "2" gives 2, not 12.
        spin->selectAll();
        QTest::keyClicks(spin, repeat);
        Find<QCheckBox>(*dialog, "CheckBoxN2")->setChecked(renumber);
        // OK ends the dialog's modal loop. That lets the click in the test body that opened it
        // return, and ModalScript moves on to its next step.
        QTest::mouseClick(Find<QPushButton>(*dialog, "ButtonOK"), Qt::LeftButton);
    };
}

} // namespace

TEST(NumberFormatWindow, ButtonFollowsTheSwitchAndTheDialogAnswers) {
    ShownForm w;
    auto* button = w.operator()<QPushButton>("ButtonN1");
    auto* summary = w.operator()<QLabel>("LabelN1");
    // Before the serial switch CheckBoxT2 is ticked, the button and its summary are disabled, and
    // the summary names the default format.
    EXPECT_EQ(button->text(), QStringLiteral("書式(&N)..."));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(summary->isEnabled());
    EXPECT_EQ(Utf8(summary->text()), "半角数字");
    w.click("CheckBoxT2");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(summary->isEnabled());

    // The list is filled inside the step and checked only after both clicks return. An ASSERT
    // inside a step leaves only that lambda, not the test.
    QStringList items;
    // One step per dialog, taken in order. Each click on the button below blocks in the modal
    // dialog until the matching step closes it.
    ModalScript script({
        [&](QWidget* top) {
            ASSERT_NE(qobject_cast<NumberFormatDialog*>(top), nullptr);
            EXPECT_EQ(Utf8(top->windowTitle()), "連番の書式");
            auto* box = Find<QComboBox>(*top, "ComboBoxN1");
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            // This answer is full-width, counting down, two lines per number, and no renumbering.
            // The second step expects exactly these as the reopened dialog's settings.
            Answer(1, true, "2", false)(top);
        },
        // Opened again it shows what was taken; cancelled, nothing changes.
        [&](QWidget* top) {
            auto* dialog = qobject_cast<NumberFormatDialog*>(top);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->settings(),
                      (NumberFormatSettings{rowsmith::NumberFormat::FullWidth, true, 2, false}));
            // Index 3 is chosen and then cancelled. The summary checked after both clicks still
            // reads full-width, so a cancelled choice is dropped.
            Find<QComboBox>(*dialog, "ComboBoxN1")->setCurrentIndex(3);
            QTest::mouseClick(Find<QPushButton>(*dialog, "ButtonCancel"), Qt::LeftButton);
        },
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // done() holds only if both steps ran, which means each click actually opened the dialog.
    EXPECT_TRUE(script.done());
    EXPECT_EQ(items.join(QStringLiteral(",")).toStdString(),
              "半角数字,全角数字,漢数字,丸数字,英大文字,英小文字,ローマ数字（大文字）,"
              "ローマ数字（小文字）,16進数（大文字）,16進数（小文字）");
    EXPECT_EQ(Utf8(summary->text()), "全角数字・減らす・2行ずつ");

    // Unticking the switch again disables the button and the summary together.
    w.click("CheckBoxT2");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(summary->isEnabled());
}

// The window's pass after the dialog, saved, against the batch command with
// the same options, in each encoding; and a number the format cannot write
// stops the pass with its box before anything changes.
TEST(NumberFormatWindow, WindowAndBatchCommandWriteTheSameBytes) {
    struct Case {
        const char* name;
        int format;
        bool down;
        const char* repeat;
        bool renumber;
        std::vector<std::string_view> args;
    };
    // Each case pairs the dialog answers with the batch options they should match. Index 2 is
    // kanji and 3 is circled, in the list order checked in the first test.
    const Case cases[] = {
        {"kanji down by 2",
         2,
         true,
         "2",
         false,
         {"--serial", "--format", "kanji", "--down", "--repeat", "2", "--start", "12", "--after",
          "、", "--pad", "space", "--width", "3"}},
        {"circled renumbered",
         3,
         false,
         "1",
         true,
         {"--serial", "--format", "circled", "--renumber", "--start", "12", "--after", "、",
          "--pad", "space", "--width", "3"}},
    };
    // Two lines already begin with a circled number and the after-serial string "、". The cases
    // with and without renumbering therefore both meet existing numbers.
    const std::string utf8 = "②、いち\n二\nさん\n①、よん\n";
    struct Chosen {
        rowsmith::Encoding encoding;
        // The encoding is chosen in the window before opening, so the file is read in it. The
        // option is the batch command's name for the same encoding.
        int entry; // of ComboBoxE1
        std::string_view option;
    };
    const Chosen encodings[] = {{rowsmith::Encoding::ShiftJis, 1, "cp932"},
                                {rowsmith::Encoding::EucJp, 2, "euc-jp"},
                                {rowsmith::Encoding::Utf8, 3, "utf-8"},
                                {rowsmith::Encoding::Utf16LE, 4, "utf-16le"}};
    for (const auto& [encoding, entry, option] : encodings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + " " + c.name);
            QTemporaryDir dir;
            const QString in = dir.filePath(QStringLiteral("in.txt"));
            std::string bytes = *rowsmith::EncodeTyped(encoding, utf8);
            // For UTF-16, the bytes are rebuilt from QString's two-byte code units behind the
            // little-endian byte order mark FF FE. A code unit count of n gives 2n bytes.
            if (rowsmith::IsUtf16(encoding)) {
                QString text = QString::fromStdString(utf8);
                bytes = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size()) * 2);
            }
            WriteAll(in, bytes);
            ShownForm w;
            w.operator()<QComboBox>("ComboBoxE1")->setCurrentIndex(entry);
            w.log->choices.push_back(in);
            Find<QAction>(*w.form, "Open1")->trigger();
            // Comparing outputs means nothing unless the window really read the file in the chosen
            // encoding.
            ASSERT_EQ(w.form->fileFormat().encoding, encoding);

            w.click("CheckBoxT2");
            w.click("RadioButtonR2");
            // Two up clicks take the width from its start of 1 to 3, matching "--width 3". The
            // RadioButtonR2 click before them chose space padding, which enables the width.
            w.clickArrow("UpDownR1", "up");
            w.clickArrow("UpDownR1", "up");
            auto* start = w.operator()<QLineEdit>("EditS1");
            start->selectAll();
            start->insert(QStringLiteral("12"));
            // With both the serial and string switches on, CheckBoxM2 and its edit for the
            // after-serial string become usable.
            w.click("CheckBoxT3");
            w.click("CheckBoxM2");
            auto* after = w.operator()<QLineEdit>("EditM2");
            after->insert(QStringLiteral("、"));
            ModalScript script({Answer(c.format, c.down, c.repeat, c.renumber)});
            QTest::mouseClick(w.operator()<QPushButton>("ButtonN1"), Qt::LeftButton);
            ASSERT_TRUE(script.done());
            // Button1 runs the pass. No message box may appear for these inputs.
            QTest::mouseClick(w.operator()<QPushButton>("Button1"), Qt::LeftButton);
            ASSERT_EQ(Boxes(*w.log), std::vector<std::string>{});

            const QString saved = dir.filePath(QStringLiteral("window.txt"));
            w.log->choices.push_back(saved);
            // Save writes to the path queued in the log's choices. The batch command gets the same
            // encoding option, so the bytes can be compared exactly.
            Find<QAction>(*w.form, "Save1")->trigger();
            std::vector<std::string_view> args = c.args;
            args.insert(args.end(), {"--encoding", option});
            EXPECT_EQ(ReadAll(saved),
                      BatchCommand(args, in, dir.filePath(QStringLiteral("batch.txt"))));
        }
    }
}

TEST(NumberFormatWindow, UnwritableNumberShowsItsBoxAndChangesNothing) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    // Lines end in CRLF. The content is kept as "a", "b", "c", which the model check below
    // compares against.
    WriteAll(in, "a\r\nb\r\nc\r\n");
    ShownForm w;
    w.log->choices.push_back(in);
    Find<QAction>(*w.form, "Open1")->trigger();
    w.click("CheckBoxT2");
    auto* start = w.operator()<QLineEdit>("EditS1");
    start->selectAll();
    start->insert(QStringLiteral("19"));
    ModalScript script({Answer(3, false, "1", false)});
    QTest::mouseClick(w.operator()<QPushButton>("ButtonN1"), Qt::LeftButton);
    ASSERT_TRUE(script.done());
    QTest::mouseClick(w.operator()<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(Boxes(*w.log),
              std::vector<std::string>{
                  "Rowsmith: 3 行目に付く番号 21 は丸数字では書けません（Shift_JIS で書ける"
                  "丸数字は 1 から 20 まで）。"});
    // The cast relies on the pane's model being a LineListModel.
    const auto* model =
        static_cast<const LineListModel*>(w.operator()<LinePane>("ListBox1")->model());
    // Lines unchanged, the document not modified and Undo still disabled together show that the
    // failed pass left no trace.
    EXPECT_EQ(model->lines().toVector(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(w.form->modified());
    EXPECT_FALSE(Find<QAction>(*w.form, "Undo1")->isEnabled());
}
