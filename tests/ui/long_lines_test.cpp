// Long lines of any length in the panes: the work of a row does not grow with
// its line, and the scroll bar's end is the line's end through every change
// of the line.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "LineListModel.h"
#include "LinePane.h"
#include "tests/support/kana_runs.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

// Dark pixels in row `row` of the pane as it is on screen now: its text, on
// any of the light backgrounds a row may have.
int InkInRow(LinePane& view, int row) {
    const QImage image = view.viewport()->grab().toImage();
    const int top = (row - view.topRow()) * view.rowHeight();
    int ink = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), top + view.rowHeight()); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// Ink in `row` with the sideways scroll at its end, where only the line's
// last characters can show; and none a few pages before it, where the line
// is blank.
struct EndSeen {
    bool inkAtEnd = false;
    bool blankBefore = false;
};
EndSeen LookAtTheEnd(LinePane& view, int row) {
    QScrollBar* bar = view.horizontalScrollBar();
    EndSeen seen;
    bar->setValue(bar->maximum() - 3 * view.viewport()->width());
    QApplication::processEvents();
    seen.blankBefore = InkInRow(view, row) == 0;
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    seen.inkAtEnd = InkInRow(view, row) > 0;
    return seen;
}

std::string Repeated(std::string_view unit, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

// A shown main window working on a file in a folder of its own.
struct Window {
    QTemporaryDir dir;
    ShownForm w;

    LinePane* pane(const char* name) const { return w.operator()<LinePane>(name); }
    void open(const std::string& bytes) const {
        const QString path = dir.filePath(QStringLiteral("in.txt"));
        WriteAll(path, bytes);
        w.log->choices.push_back(path);
        Find<QAction>(*w.form, "Open1")->trigger();
        QApplication::processEvents();
    }
    void trigger(const char* action) const {
        Find<QAction>(*w.form, action)->trigger();
        QApplication::processEvents();
    }
};

} // namespace

// The end of a long line stays at the end of the scroll through whatever
// changes the line: a pass that lengthens it (a serial number, a head text)
// or shortens it (undo), a copy between the panes, another encoding.
TEST(LongLines, ScrollBarEndIsTheLineEndThroughEveryChange) {
    // 2 MB of blank full-width spaces, then a visible end.
    const std::string line = Repeated("\x81\x40", 2'000'000) + "<END>";
    Window win;
    win.open("a\r\n" + line + "\r\nb\r\n");
    LinePane* working = win.pane("ListBox1");
    LinePane* comparison = win.pane("ListBox2");
    const auto check = [&](const char* when, LinePane* view, std::size_t bytesAdded) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Pane::ModelOf(view)->lines()[1].size(), line.size() + bytesAdded);
        const EndSeen seen = LookAtTheEnd(*view, 1);
        EXPECT_TRUE(seen.inkAtEnd) << "the end of the line shows at the end of the scroll";
        EXPECT_TRUE(seen.blankBefore) << "and not before it";
    };
    check("opened", working, 0);
    // Both panes show the line: its starts were read once for the two.
    EXPECT_EQ(Pane::ModelOf(working)->startWork().indexed +
                  Pane::ModelOf(comparison)->startWork().indexed,
              line.size());

    win.w.click("CheckBoxT2"); // serial numbers
    QTest::mouseClick(win.w("Button1"), Qt::LeftButton);
    QApplication::processEvents();
    check("numbered", working, 1);

    win.w.click("CheckBoxT2");
    win.w.click("CheckBoxT3"); // a head text
    win.w.click("CheckBoxM1");
    win.w.operator()<QLineEdit>("EditM1")->setText(QStringLiteral("ＸＹＺＸＹＺＸＹＺＸＹＺ"));
    QTest::mouseClick(win.w("Button1"), Qt::LeftButton);
    QApplication::processEvents();
    check("a head text inserted", working, 1 + 24);

    win.trigger("Undo1");
    check("undone", working, 1);

    win.trigger("H1"); // the working lines into the comparison pane
    check("copied", comparison, 1);

    // Read as EUC-JP the spaces show as other characters: the bar reaches as
    // far as it does for the same lines shown afresh.
    win.w.operator()<QComboBox>("ComboBoxE1")->setCurrentIndex(2);
    QApplication::processEvents();
    const int reached = working->horizontalScrollBar()->maximum();
    EXPECT_TRUE(LookAtTheEnd(*working, 1).inkAtEnd);
    Pane::Assign(working, Pane::ModelOf(working)->lines());
    QApplication::processEvents();
    EXPECT_EQ(reached, working->horizontalScrollBar()->maximum());
}

// The work of a row on a long line is the same wherever the scroll is and
// however long the line: looking back for where a character starts reads at
// most the spacing of the starts kept, and those are read once a line. Kana
// text settles where a character starts only at the start of its run in
// EUC-JP (every byte 0xA1-0xFE) and for Shift-JIS characters such as メ
// (0x83 0x81), whose bytes all lie in the lead range.
TEST(LongLines, RowWorkIsBoundedOnLinesOfAnyKind) {
    constexpr std::size_t kLineBytes = 1'000'000;
    constexpr int kLongLines = 12;
    for (const kana_runs::Kind& c : kana_runs::kKinds) {
        SCOPED_TRACE(c.name);
        LinePane view;
        auto* model = new LineListModel(&view);
        view.setModel(model);
        view.resize(400, 400);
        view.show();
        model->setEncoding(c.encoding);
        const std::string line = kana_runs::Line(c, kLineBytes);
        rowsmith::LineList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(i >= 2 && i < 2 + kLongLines ? std::string_view(line) : "short");
        Pane::Assign(&view, lines);
        QApplication::processEvents();
        ASSERT_GE(view.viewport()->height() / view.rowHeight(), 2 + kLongLines);
        QScrollBar* bar = view.horizontalScrollBar();
        const std::size_t indexedAtFirstPaint = model->startWork().indexed;
        for (int step : {2, 3, 4}) {
            const LineListModel::StartWork before = model->startWork();
            bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / 4));
            view.viewport()->repaint();
            const LineListModel::StartWork after = model->startWork();
            EXPECT_LE(after.lookedBack - before.lookedBack,
                      kLongLines * rowsmith::CharacterStarts::kMostRead)
                << "step " << step;
            EXPECT_EQ(after.indexed, before.indexed) << "step " << step;
            EXPECT_GT(InkInRow(view, 2), 0) << "step " << step;
        }
        EXPECT_LE(indexedAtFirstPaint, kLongLines * line.size());
    }
}
