// The panes: replacing one line, long lines, rows at any line count, keys,
// copying lines, what a screen reader reads of them.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ChangeMarks.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "PaneAccessible.h"

namespace {

struct PaneFixture {
    LinePane view;
    LineListModel* model = new LineListModel(&view);

    PaneFixture() {
        view.setModel(model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(200, 300);
        view.show();
    }
    QString shown(int row) const { return model->data(model->index(row)).toString(); }
};

} // namespace

TEST(Pane, ReplaceLineDeselectsOnlyThatLineAndKeepsTheCaret) {
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{"a", "b", "c", "d"});
    Pane::Select(&pane.view, rowsmith::LineSelection{0, 1, 3});
    pane.view.selectionModel()->setCurrentIndex(pane.model->index(1),
                                                QItemSelectionModel::NoUpdate);

    Pane::ReplaceLine(&pane.view, 1, "bee");

    EXPECT_EQ(pane.model->lines().toVector(), (std::vector<std::string>{"a", "bee", "c", "d"}));
    EXPECT_EQ(Pane::Selection(&pane.view), (rowsmith::LineSelection{0, 3}));
    EXPECT_EQ(pane.view.currentIndex().row(), 1);
    EXPECT_EQ(pane.shown(1), QStringLiteral("bee"));
}

// A row shows a bounded prefix of its line; a character cut at the bound is
// left out rather than shown as a broken one. The bytes stay whole.
TEST(Pane, LongLinesShowABoundedPrefix) {
    constexpr std::size_t bound = LineListModel::kShownBytes;
    const std::string kanji = "\x88\x9f"; // 亜
    struct Case {
        const char* what;
        std::string line;
        QString shown;
    };
    const Case cases[] = {
        {"exactly the bound", std::string(bound, 'a'), QString(bound, QLatin1Char('a'))},
        {"one byte more", std::string(bound + 1, 'a'), QString(bound, QLatin1Char('a'))},
        {"a double-byte character across the bound", std::string(bound - 1, 'a') + kanji + "b",
         QString(bound - 1, QLatin1Char('a'))},
        {"a double-byte character ending at the bound", std::string(bound - 2, 'a') + kanji + "b",
         QString(bound - 2, QLatin1Char('a')) + QString::fromUtf8("亜")},
        {"an undecodable byte inside the prefix", "x\x81",
         QStringLiteral("x") + QChar(QChar::ReplacementCharacter)},
        {"10 MB", std::string(10'000'000, 'z'), QString(bound, QLatin1Char('z'))},
    };
    PaneFixture pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane::Assign(&pane.view, rowsmith::LineList{c.line});
        EXPECT_EQ(pane.shown(0), c.shown);
        EXPECT_EQ(pane.model->lines()[0], c.line);
    }
}

// Where rows lie is arithmetic on the fixed row height, at any line count:
// scrolling to the last of a million lines, clicking it and Shift-clicking
// far above select exactly those lines.
TEST(Pane, RowsOfAMillionLines) {
    PaneFixture pane;
    rowsmith::LineList lines;
    constexpr int count = 1'000'000;
    lines.reserve(count, count * 3);
    for (int i = 0; i < count; ++i)
        lines.append("l");
    Pane::Assign(&pane.view, lines);
    QApplication::processEvents();

    const int page = pane.view.viewport()->height() / 12;
    pane.view.scrollTo(pane.model->index(count - 1), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(Pane::TopIndex(&pane.view), count - page);
    const QRect last = pane.view.visualRect(pane.model->index(count - 1));
    EXPECT_EQ(last.top(), (page - 1) * 12);
    EXPECT_EQ(last.height(), 12);
    EXPECT_EQ(pane.view.indexAt(last.center()).row(), count - 1);
    EXPECT_FALSE(pane.view.indexAt(last.center() + QPoint(0, 12)).isValid());

    QTest::mouseClick(pane.view.viewport(), Qt::LeftButton, {}, last.center());
    Pane::SetTopIndex(&pane.view, 10);
    QTest::mouseClick(pane.view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      pane.view.visualRect(pane.model->index(12)).center());
    rowsmith::LineSelection expected;
    expected.add(12, count - 1);
    EXPECT_EQ(Pane::Selection(&pane.view), expected);
    EXPECT_EQ(pane.view.currentIndex().row(), 12);
}

// A caret key without modifiers leaves the caret line alone selected, also
// where the caret cannot move; with Shift it extends the selection.
TEST(Pane, CaretKeysSelectTheCaretLineAlone) {
    struct Case {
        int caret; // before the keys, with every line selected (Ctrl+A)
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int caretAfter;
        std::vector<std::size_t> selected;
    };
    const std::vector<std::size_t> all{0, 1, 2, 3, 4};
    const Case cases[] = {
        {0, Qt::Key_Home, {}, 0, {0}},
        {0, Qt::Key_Up, {}, 0, {0}},
        {0, Qt::Key_PageUp, {}, 0, {0}},
        {4, Qt::Key_End, {}, 4, {4}},
        {4, Qt::Key_Down, {}, 4, {4}},
        {4, Qt::Key_PageDown, {}, 4, {4}},
        {2, Qt::Key_Left, {}, 2, {2}},
        {2, Qt::Key_Right, {}, 2, {2}},
        {1, Qt::Key_Down, {}, 2, {2}},
        {3, Qt::Key_Home, {}, 0, {0}},
        {2, Qt::Key_Down, Qt::KeypadModifier, 3, {3}},
        {0, Qt::Key_Home, Qt::ShiftModifier, 0, all},
        {0, Qt::Key_Up, Qt::ControlModifier, 0, all},
    };
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{"a", "b", "c", "d", "e"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caret) + " key " + std::to_string(c.key) + " modifiers " +
                     std::to_string(c.modifiers.toInt()));
        pane.view.setCurrentIndex(pane.model->index(c.caret));
        QTest::keyClick(&pane.view, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(Pane::Selection(&pane.view).toVector(), all);
        QTest::keyClick(&pane.view, c.key, c.modifiers);
        EXPECT_EQ(pane.view.currentIndex().row(), c.caretAfter);
        EXPECT_EQ(Pane::Selection(&pane.view).toVector(), c.selected);
    }
}

// Ctrl+C puts the selected lines on the clipboard whole and decoded, one per
// line in the order of the lines; with none selected, the caret line; with
// neither, the clipboard stays as it was.
TEST(Pane, CtrlCCopiesTheSelectedLinesWhole) {
    const std::string longLine = std::string(2000, 'b') + "\x88\x9f"; // past the bound shown
    const QString longText = QString(2000, QLatin1Char('b')) + QString::fromUtf8("亜");
    struct Case {
        const char* what;
        std::vector<int> clicked; // with Ctrl, in this order; -1: nothing selected, no caret
        int caret;                // set without selecting, when nothing is clicked
        QString copied;
    };
    const Case cases[] = {
        {"lines clicked bottom first; a cut character, then an empty line",
         {4, 3, 1},
         0,
         QStringLiteral("亜\nx") + QChar(QChar::ReplacementCharacter) + QStringLiteral("\n")},
        {"a long line whole", {2}, 0, longText},
        {"a run of lines", {0, 1, 2}, 0, QStringLiteral("a\n亜\n") + longText},
        {"none selected: the caret line", {}, 1, QStringLiteral("亜")},
        {"an empty line", {4}, 0, QString()},
        {"none selected, no caret: nothing copied", {}, -1, QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneFixture pane;
        Pane::Assign(&pane.view, rowsmith::LineList{"a", "\x88\x9f", longLine, "x\x81", ""});
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        for (int row : c.clicked)
            QTest::mouseClick(pane.view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                              pane.view.visualRect(pane.model->index(row)).center());
        if (c.clicked.empty() && c.caret >= 0)
            pane.view.selectionModel()->setCurrentIndex(pane.model->index(c.caret),
                                                        QItemSelectionModel::NoUpdate);
        QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
    }
}

// Lines are decoded in the encoding the model holds them in; a selection of
// millions of lines is copied whole, with the busy cursor.
TEST(Pane, CtrlCCopiesManyLinesInTheirEncoding) {
    PaneFixture pane;
    pane.model->setEncoding(rowsmith::Encoding::EucJp);
    constexpr int count = 2'000'000;
    rowsmith::LineList lines;
    lines.reserve(count, count * 8);
    for (int i = 0; i < count; ++i)
        lines.append(i % 2 ? "\xC6\xFC" : std::to_string(i)); // 日 in EUC-JP
    Pane::Assign(&pane.view, lines);
    QTest::keyClick(&pane.view, Qt::Key_A, Qt::ControlModifier);
    bool busy = false;
    const auto watch = QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [&] {
        busy = QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    QTest::keyClick(&pane.view, Qt::Key_C, Qt::ControlModifier);
    QObject::disconnect(watch);
    EXPECT_TRUE(busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(copied.size(), count);
    for (int i : {0, 1, 2, count / 2, count - 2, count - 1})
        EXPECT_EQ(copied[i], i % 2 ? QStringLiteral("日") : QString::number(i)) << i;
}

// Sideways scrolling: the extent comes from the rows that have been on screen,
// the bar shows once one of them is wider than the pane, and Left, Right and
// Shift with the wheel move it.
namespace {

QScrollBar* Sideways(PaneFixture& pane) {
    return pane.view.horizontalScrollBar();
}

void ShiftWheel(LinePane& view, int notches) {
    const QPoint at = view.viewport()->rect().center();
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
}

} // namespace

TEST(Pane, ScrollsSidewaysOnlyForWideRowsOnScreen) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool bar;
    };
    const std::string wide(300, 'W');
    const Case cases[] = {
        {"short lines", {"a", "bb", "ccc"}, false},
        {"one wide line", {"a", wide, "c"}, true},
        {"a wide line of double-byte characters", {std::string(200, '\x88') + "\x9f"}, true},
        {"no lines", {}, false},
    };
    PaneFixture pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rowsmith::LineList lines;
        for (const std::string& line : c.lines)
            lines.append(line);
        Pane::Assign(&pane.view, lines);
        QApplication::processEvents();
        EXPECT_EQ(Sideways(pane)->maximum() > 0, c.bar);
        EXPECT_EQ(Sideways(pane)->isVisible(), c.bar);
        EXPECT_EQ(Sideways(pane)->value(), 0);
    }
}

TEST(Pane, WidthComesFromTheRowsSeenNotFromEveryLine) {
    PaneFixture pane;
    rowsmith::LineList lines;
    for (int i = 0; i < 1'000'000; ++i)
        lines.append(i == 900'000 ? std::string(500, 'W') : std::string("short"));
    Pane::Assign(&pane.view, lines);
    QApplication::processEvents();
    EXPECT_EQ(Sideways(pane)->maximum(), 0);
    pane.view.setTopRow(899'990);
    QApplication::processEvents();
    EXPECT_GT(Sideways(pane)->maximum(), 0);
    // It stays while these lines are shown, also once that row has gone by.
    pane.view.setTopRow(0);
    QApplication::processEvents();
    EXPECT_GT(Sideways(pane)->maximum(), 0);
}

TEST(Pane, LeftRightAndShiftWheelScrollSideways) {
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{"a", std::string(400, 'W'), "c"});
    QApplication::processEvents();
    QScrollBar* bar = Sideways(pane);
    ASSERT_GT(bar->maximum(), 0);
    pane.view.setCurrentIndex(pane.model->index(1));

    QTest::keyClick(&pane.view, Qt::Key_Right);
    EXPECT_EQ(bar->value(), bar->singleStep());
    QTest::keyClick(&pane.view, Qt::Key_Right);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    QTest::keyClick(&pane.view, Qt::Key_Left);
    EXPECT_EQ(bar->value(), bar->singleStep());
    // The caret-key rule still holds: the caret line alone is selected.
    EXPECT_EQ(Pane::Selection(&pane.view), rowsmith::LineSelection{1});
    EXPECT_EQ(pane.view.currentIndex().row(), 1);

    ShiftWheel(pane.view, 1);
    EXPECT_EQ(bar->value(), 4 * bar->singleStep());
    ShiftWheel(pane.view, -1);
    EXPECT_EQ(bar->value(), bar->singleStep());
    ShiftWheel(pane.view, 1000);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Up and down still scroll lines, not sideways.
    EXPECT_EQ(pane.view.topRow(), 0);

    // Clicking a row still selects it when scrolled sideways.
    const QRect place = pane.view.visualRect(pane.model->index(2));
    QTest::mouseClick(pane.view.viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(Pane::Selection(&pane.view), rowsmith::LineSelection{2});

    // Other lines start at the left edge again.
    Pane::Assign(&pane.view, rowsmith::LineList{"x"});
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 0);
}

namespace {

// Dark pixels in the first row: its text, on any of the light backgrounds a
// row may have.
int InkInFirstRow(LinePane& view) {
    const QImage image = view.viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < view.rowHeight(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

// The text of a row scrolled sideways is drawn from the offset: the row's
// last character, off the pane at first, is painted once scrolled to the end.
TEST(Pane, RowTextMovesWithTheSidewaysScroll) {
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{std::string(200, ' ') + "#"});
    QApplication::processEvents();
    EXPECT_EQ(InkInFirstRow(pane.view), 0);
    Sideways(pane)->setValue(Sideways(pane)->maximum());
    QApplication::processEvents();
    EXPECT_GT(InkInFirstRow(pane.view), 0);
}

// A line longer than a row decodes at once is read to its end: blank but for
// its last character, nothing shows until the scroll reaches that character,
// however far in it begins to decode (full-width spaces are 0x81 0x40 in
// Shift-JIS: read from their second byte they would show as "@").
TEST(Pane, LongLinesScrollToTheirEnd) {
    struct Case {
        const char* what;
        rowsmith::Encoding encoding;
        std::string line;
    };
    std::string fullWidthSpaces;
    for (int i = 0; i < 3000; ++i)
        fullWidthSpaces += "\x81\x40";
    std::string eucSpaces;
    for (int i = 0; i < 3000; ++i)
        eucSpaces += "\xa1\xa1";
    std::string utf8Spaces;
    for (int i = 0; i < 3000; ++i)
        utf8Spaces += "\xe3\x80\x80";
    const Case cases[] = {
        {"ASCII spaces", rowsmith::Encoding::ShiftJis, std::string(6000, ' ') + "#"},
        {"Shift-JIS full-width spaces", rowsmith::Encoding::ShiftJis, fullWidthSpaces + "#"},
        {"EUC-JP full-width spaces", rowsmith::Encoding::EucJp, eucSpaces + "#"},
        {"UTF-8 full-width spaces", rowsmith::Encoding::Utf8, utf8Spaces + "#"},
    };
    PaneFixture pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.model->setEncoding(c.encoding);
        Pane::Assign(&pane.view, rowsmith::LineList{c.line});
        QApplication::processEvents();
        QScrollBar* bar = Sideways(pane);
        ASSERT_GT(bar->maximum(), 0);
        // Nothing before the last page, where the "#" comes on screen.
        const int page = pane.view.viewport()->width();
        for (int value = 0; value < bar->maximum() - page; value += std::max(1, page / 4)) {
            bar->setValue(value);
            QApplication::processEvents();
            ASSERT_EQ(InkInFirstRow(pane.view), 0) << "at " << value << " of " << bar->maximum();
        }
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        EXPECT_GT(InkInFirstRow(pane.view), 0);
    }
}

// The middle and the end of a 10 MB line show its text; its width is taken
// from its first and last bytes, not from all of them.
TEST(Pane, TenMegabyteLineShowsWhereverScrolled) {
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{std::string(10'000'000, 'z')});
    QApplication::processEvents();
    QScrollBar* bar = Sideways(pane);
    ASSERT_GT(bar->maximum(), 10'000'000);
    for (int value : {bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        QApplication::processEvents();
        EXPECT_GT(InkInFirstRow(pane.view), 0) << value;
    }
}

// The pane is a list to assistive technology: one child per row with the
// row's text, its selected state and the focus on the caret row.
TEST(Pane, AccessibleAsAListOfRows) {
    PaneFixture pane;
    Pane::Assign(&pane.view, rowsmith::LineList{"a", "\x88\x9f", "c"});
    Pane::Select(&pane.view, rowsmith::LineSelection{1, 2});
    pane.view.selectionModel()->setCurrentIndex(pane.model->index(1),
                                                QItemSelectionModel::NoUpdate);
    pane.view.activateWindow();
    pane.view.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(pane.view.hasFocus());

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&pane.view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_TRUE(list->state().multiSelectable);
    ASSERT_EQ(list->childCount(), 3);
    struct Row {
        QString text;
        bool selected;
        bool focused;
    };
    const Row rows[] = {{"a", false, false}, {"亜", true, true}, {"c", true, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* row = list->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), rows[i].text);
        EXPECT_EQ(row->state().selected, rows[i].selected);
        EXPECT_EQ(row->state().focused, rows[i].focused);
        EXPECT_TRUE(row->state().selectable);
        EXPECT_EQ(list->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), list);
        EXPECT_EQ(list->child(i), row); // the same interface when asked again
    }
    EXPECT_EQ(list->focusChild(), list->child(1));
    const QRect third = list->child(2)->rect();
    EXPECT_EQ(list->childAt(third.center().x(), third.center().y()), list->child(2));
    EXPECT_EQ(list->child(3), nullptr);

    // The selection read again after it changes; other lines, other rows.
    Pane::Select(&pane.view, rowsmith::LineSelection{0});
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
    Pane::Assign(&pane.view, rowsmith::LineList{"z"});
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("z"));
}

// Ten million rows: the count is known at once, and a row far down is made
// only when asked for.
TEST(Pane, AccessibleRowsOfTenMillionLines) {
    PaneFixture pane;
    rowsmith::LineList lines;
    for (int i = 0; i < 10'000'000; ++i)
        lines.append(i == 9'999'999 ? std::string_view("last") : std::string_view("x"));
    Pane::Assign(&pane.view, lines);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&pane.view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 10'000'000);
    QAccessibleInterface* last = list->child(9'999'999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("last"));
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_EQ(list->indexOfChild(last), 9'999'999);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    // Walking many rows keeps a bounded number of them; those let go are
    // deleted, and a row kept is given again.
    const auto* accessible = dynamic_cast<const PaneAccessible*>(list);
    ASSERT_NE(accessible, nullptr);
    for (int i = 0; i < 10'000; ++i) {
        QAccessibleInterface* row = list->child(i);
        ASSERT_EQ(row->text(QAccessible::Name), QStringLiteral("x"));
        ASSERT_EQ(list->child(i), row) << i;
        ASSERT_LE(accessible->keptRows(), PaneAccessible::kKeptRows) << i;
    }
    EXPECT_GT(accessible->keptRows(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(lastId), nullptr);
}

// A reader learns how many of ten million rows are selected from the table
// interface, counted from the selection's ranges; the rows it lists stop at
// a bound.
TEST(Pane, AccessibleSelectionOfTenMillionLines) {
    PaneFixture pane;
    rowsmith::LineList lines;
    for (int i = 0; i < 10'000'000; ++i)
        lines.append(std::string_view("x"));
    Pane::Assign(&pane.view, lines);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&pane.view);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->rowCount(), 10'000'000);

    struct Case {
        const char* what;
        rowsmith::LineSelection selection;
        int count;
        QList<int> firstRows;
    };
    QList<int> firstOfAll(PaneAccessible::kListedSelection);
    std::iota(firstOfAll.begin(), firstOfAll.end(), 0);
    rowsmith::LineSelection all;
    all.add(0, 9'999'999);
    rowsmith::LineSelection twoRanges;
    twoRanges.add(9'999'998, 9'999'999);
    twoRanges.add(5, 6);
    const Case cases[] = {
        {"nothing", {}, 0, {}},
        {"two ranges", twoRanges, 4, {5, 6, 9'999'998, 9'999'999}},
        {"every line", all, 10'000'000, firstOfAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane::Select(&pane.view, c.selection);
        EXPECT_EQ(table->selectedRowCount(), c.count);
        EXPECT_EQ(table->selectedCellCount(), c.count);
        EXPECT_EQ(table->selectedRows(), c.firstRows);
        const QList<QAccessibleInterface*> cells = table->selectedCells();
        ASSERT_EQ(cells.size(), c.firstRows.size());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            ASSERT_NE(cells[i], nullptr);
            EXPECT_EQ(list->indexOfChild(cells[i]), c.firstRows[i]);
            EXPECT_TRUE(cells[i]->state().selected);
        }
        EXPECT_EQ(table->isColumnSelected(0), c.count == 10'000'000);
    }
    // Rows chosen through the interface, as a reader chooses them.
    Pane::Select(&pane.view, {});
    EXPECT_TRUE(table->selectRow(3));
    EXPECT_TRUE(table->selectRow(9'999'999));
    EXPECT_FALSE(table->selectRow(10'000'000));
    EXPECT_TRUE(table->unselectRow(3));
    EXPECT_EQ(Pane::Selection(&pane.view), rowsmith::LineSelection({9'999'999}));
}

// Focus coming into a pane with no caret line puts it on the first line
// shown, whatever brings the focus.
TEST(Pane, FocusComingInLandsOnARow) {
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        PaneFixture pane;
        rowsmith::LineList lines;
        for (int i = 0; i < 1000; ++i)
            lines.append(std::string_view("x"));
        Pane::Assign(&pane.view, lines);
        pane.view.setTopRow(500);
        pane.view.activateWindow();
        pane.view.setFocus(reason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.view.hasFocus(); }, 60000));
        EXPECT_EQ(pane.view.currentIndex().row(), 500);
        EXPECT_TRUE(Pane::Selection(&pane.view).empty());
    }
}

// The tint of a changed line, in words: the description of its row in both
// panes, as ChangeMarks tells a line changed (a line only one pane has counts).
TEST(Pane, ChangedRowsSayItToAReader) {
    PaneFixture working, comparison;
    Pane::Assign(&working.view, rowsmith::LineList{"a", "B", "c", "d"});
    Pane::Assign(&comparison.view, rowsmith::LineList{"a", "b", "c"});
    const ChangeMarks marks(&working.view, &comparison.view, nullptr);
    const std::vector<bool> changed{false, true, false, true};
    for (LinePane* view : {&working.view, &comparison.view}) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->childCount(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(list->child(row)->text(QAccessible::Description),
                      changed[static_cast<std::size_t>(row)] ? QStringLiteral("変換で変更")
                                                             : QString());
        }
    }
    // The same lines again: no row is marked.
    Pane::Assign(&working.view, rowsmith::LineList{"a", "b", "c"});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&working.view);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->child(row)->text(QAccessible::Description), QString());
}
