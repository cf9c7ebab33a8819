// The main window as it opens: its controls, their places and start values,
// and how the panes and the option panel share the window when it is resized
// or the splitter is dragged.
#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <map>

#include "LineListModel.h"
#include "LinePane.h"
#include "UpDown.h"
#include "window_helpers.h"

namespace {

// The ticked column of a Row holds one of these three values. Any value other than kNoTick makes
// the check below cast the control to a button, so only rows that name a button may use kTicked or
// kNotTicked.
constexpr int kNotTicked = 0;
constexpr int kTicked = 1;
constexpr int kNoTick = -1; // a control without a ticked state

// The casts are tried in turn, and the first type that matches supplies the caption. Any other
// widget gives an empty QString, which is why the places table expects "" for PageControl1 and
// both up-downs.
QString CaptionOf(const QWidget* control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

TEST(MainWindowStart, ControlsAreInTheirStartState) {
    // One row per control: its expected enabled state, its tick state, and for line edits its
    // text.
    struct Row {
        const char* name;
        bool enabled;
        int ticked;
        const char* text; // nullptr: not looked at
    };
    // The list covers the option panel, the two panes, the tab widget and the three buttons.
    // Controls that depend on an unticked check box start disabled.
    const Row rows[] = {
        {"CheckBoxT1", true, kNotTicked, nullptr},
        {"CheckBoxT2", true, kNotTicked, nullptr},
        {"CheckBoxT3", true, kNotTicked, nullptr},
        {"RadioButtonH1", false, kTicked, nullptr},
        {"RadioButtonH2", false, kNotTicked, nullptr},
        {"RadioButtonH3", false, kNotTicked, nullptr},
        {"RadioButtonR1", false, kTicked, nullptr},
        {"RadioButtonR2", false, kNotTicked, nullptr},
        {"RadioButtonR3", false, kNotTicked, nullptr},
        {"RadioButtonR4", false, kNotTicked, nullptr},
        {"LabelR1", false, kNoTick, nullptr},
        {"LabelR2", false, kNoTick, nullptr},
        {"LabelR3", false, kNoTick, nullptr},
        {"EditR1", true, kNoTick, "1"},
        {"EditR3", true, kNoTick, "1"},
        {"UpDownR1", false, kNoTick, nullptr},
        {"UpDownR2", false, kNoTick, nullptr},
        {"EditR2", false, kNoTick, "*"},
        {"LabelS1", false, kNoTick, nullptr},
        {"EditS1", false, kNoTick, "0"},
        {"CheckBoxM1", false, kNotTicked, nullptr},
        {"CheckBoxM2", false, kNotTicked, nullptr},
        {"CheckBoxM3", false, kNotTicked, nullptr},
        {"EditM1", false, kNoTick, ""},
        {"EditM2", false, kNoTick, ""},
        {"EditM3", false, kNoTick, ""},
        {"LabelD1", false, kNoTick, nullptr},
        {"LabelD2", false, kNoTick, nullptr},
        {"LabelD3", false, kNoTick, nullptr},
        {"RadioButtonAll", true, kTicked, nullptr},
        {"RadioButton9", true, kNotTicked, nullptr},
        {"ListBox1", true, kNoTick, nullptr},
        {"ListBox2", true, kNoTick, nullptr},
        {"PageControl1", true, kNoTick, nullptr},
        {"Button1", true, kNoTick, nullptr},
        {"Button2", true, kNoTick, nullptr},
        {"Button3", true, kNoTick, nullptr},
    };
    const ShownForm w;
    // SCOPED_TRACE puts the control's name on every failure inside the loop, so a failing row can
    // be found without an index.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* control = w(row.name);
        EXPECT_EQ(control->isEnabled(), row.enabled);
        if (row.ticked != kNoTick) {
            // The cast yields a null pointer for a non-button, so only button rows may reach this
            // line. The expected state is true exactly when the row says kTicked.
            EXPECT_EQ(qobject_cast<QAbstractButton*>(control)->isChecked(), row.ticked == kTicked);
        }
        // A null text skips the check, while "" asserts an empty edit, as for EditM1 to EditM3.
        if (row.text) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(control)->text(), QString::fromUtf8(row.text));
        }
    }
    // Both edits beside the up-downs are read-only, so their "1" can only change through the
    // up-downs, which start at position 1.
    EXPECT_TRUE(w.operator()<QLineEdit>("EditR1")->isReadOnly());
    EXPECT_TRUE(w.operator()<QLineEdit>("EditR3")->isReadOnly());
    EXPECT_EQ(w.operator()<UpDown>("UpDownR1")->position(), 1);
    EXPECT_EQ(w.operator()<UpDown>("UpDownR2")->position(), 1);

    // The form stores the string-insertion page; the window opens on the letter-case page.
    EXPECT_EQ(w.operator()<QTabWidget>("PageControl1")->currentWidget(), w("TabSheet1"));

    // Both panes open with no lines and no selection, so nothing is loaded or picked at start.
    for (const char* pane : {"ListBox1", "ListBox2"}) {
        SCOPED_TRACE(pane);
        auto* view = w.operator()<LinePane>(pane);
        EXPECT_EQ(view->model()->rowCount(), 0);
        EXPECT_FALSE(view->selectionModel()->hasSelection());
    }

    // ASSERT_NE stops the test before the dereference on the next line if the form has no undo
    // list at all.
    EXPECT_FALSE(w.form->modified());
    ASSERT_NE(w.form->undoList(), nullptr);
    EXPECT_TRUE(w.form->undoList()->empty());
    // Opening the window must not put up any message box recorded in the log.
    EXPECT_TRUE(w.log->shown.empty());
}

TEST(MainWindowStart, MenuItemsInOrderWithTheirCaptions) {
    // One entry per menu action, listed in the order the menu holds its actions.
    struct Item {
        const char* menu;
        const char* menuCaption;
        const char* item;
        const char* caption; // nullptr: a separator
        bool enabled;
    };
    const Item items[] = {
        {"File1", "ファイル(&F)", "Open1", "開く(&O)", true},
        {"File1", "ファイル(&F)", "Save1", "保存(&S)", true},
        {"File1", "ファイル(&F)", "SaveJob1", "変換設定を保存(&V)...", true},
        {"File1", "ファイル(&F)", "LoadJob1", "変換設定を読み込む(&L)...", true},
        {"File1", "ファイル(&F)", "ManyFiles1", "複数のファイルに適用(&M)...", true},
        {"File1", "ファイル(&F)", "N1", nullptr, true},
        {"File1", "ファイル(&F)", "Exit1", "終了(&X)", true},
        {"Edit1", "編集(&E)", "Undo1", "変換取り消し(&U)", false},
        {"Edit1", "編集(&E)", "Redo1", "変換やり直し(&R)", false},
        {"Edit1", "編集(&E)", "N2", "比較->実行(&Ｊ)", true},
        {"Edit1", "編集(&E)", "H1", "実行->比較(&H)", true},
        {"Edit1", "編集(&E)", "N3", nullptr, true},
        {"Edit1", "編集(&E)", "SelectLines1", "行の選択(&L)...", true},
        {"Edit1", "編集(&E)", "CopyCommandLine1", "コマンドラインをコピー(&C)", true},
        {"Help1", "ヘルプ(&H)", "About1", "バージョン情報(&A)", true},
    };
    const ShownForm w;
    std::map<std::string, int> next; // position of the next item in each menu
    for (const Item& item : items) {
        SCOPED_TRACE(item.item);
        auto* menu = w.operator()<QMenu>(item.menu);
        EXPECT_EQ(menu->title(), QString::fromUtf8(item.menuCaption));
        const QList<QAction*> actions = menu->actions();
        // std::map value-initialises a missing count to 0. The first item of each menu is
        // therefore checked at position 0, and each later item one place further on.
        const int at = next[item.menu]++;
        // Without this assertion, a menu with fewer actions than the table would index past the
        // end of the list.
        ASSERT_LT(at, actions.size());
        QAction* action = actions[at];
        EXPECT_EQ(action->objectName(), QString::fromLatin1(item.item));
        // A separator is expected exactly where the table gives no caption, as for N1 and N3.
        EXPECT_EQ(action->isSeparator(), item.caption == nullptr);
        if (item.caption) {
            EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        }
        EXPECT_EQ(action->isEnabled(), item.enabled);
        // No menu action carries a keyboard shortcut; only the "&" mnemonics in the captions reach
        // them.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // Once the loop ends, each menu's count equals the number of table rows for it. A menu holding
    // extra actions after those rows therefore fails here.
    for (const auto& [menu, count] : next)
        EXPECT_EQ(w.operator()<QMenu>(menu)->actions().size(), count) << menu;
}

TEST(MainWindowStart, OptionPanelControlsAtTheirPlacesWithTheirCaptions) {
    struct Place {
        const char* name;
        const char* parent;
        // The geometry is in the coordinates of the named parent, as QWidget::geometry gives it.
        QRect geometry;
        const char* caption;
    };
    const Place places[] = {
        {"PageControl1", "Panel2", {8, 8, 233, 201}, ""},
        {"CheckBoxT1", "TabSheet1", {8, 8, 169, 17}, "半角英字変換を有効にする"},
        {"RadioButtonH1", "TabSheet1", {8, 40, 113, 17}, "全大文字変換"},
        {"RadioButtonH2", "TabSheet1", {8, 56, 113, 17}, "全小文字変換"},
        {"RadioButtonH3", "TabSheet1", {8, 72, 113, 17}, "大小反転変換"},
        {"CheckBoxT2", "TabSheet2", {8, 8, 161, 17}, "連番挿入を有効にする"},
        {"RadioButtonR1", "TabSheet2", {8, 32, 113, 17}, "桁合わせなし"},
        {"RadioButtonR2", "TabSheet2", {8, 48, 113, 17}, "空白桁合わせ"},
        {"RadioButtonR3", "TabSheet2", {8, 64, 113, 17}, "ゼロ桁合わせ"},
        {"RadioButtonR4", "TabSheet2", {8, 80, 113, 17}, "指定記号桁合わせ"},
        {"LabelR1", "TabSheet2", {8, 104, 48, 12}, "基準桁数"},
        {"LabelR2", "TabSheet2", {72, 104, 48, 12}, "指定記号"},
        {"LabelR3", "TabSheet2", {136, 104, 36, 12}, "増加数"},
        {"EditR1", "TabSheet2", {8, 120, 33, 20}, "1"},
        {"UpDownR1", "TabSheet2", {41, 120, 15, 20}, ""},
        {"EditR2", "TabSheet2", {72, 120, 49, 20}, "*"},
        {"EditR3", "TabSheet2", {136, 120, 33, 20}, "1"},
        {"UpDownR2", "TabSheet2", {169, 120, 15, 20}, ""},
        {"LabelS1", "TabSheet2", {8, 152, 48, 12}, "開始番号"},
        {"EditS1", "TabSheet2", {64, 148, 81, 20}, "0"},
        {"CheckBoxT3", "TabSheet3", {8, 8, 161, 17}, "文字列挿入を有効にする"},
        {"CheckBoxM1", "TabSheet3", {8, 32, 113, 17}, "行頭挿入文字列"},
        {"EditM1", "TabSheet3", {8, 48, 209, 20}, ""},
        {"CheckBoxM2", "TabSheet3", {8, 80, 121, 17}, "連番後挿入文字列"},
        {"EditM2", "TabSheet3", {8, 96, 209, 20}, ""},
        {"CheckBoxM3", "TabSheet3", {8, 128, 121, 17}, "行末挿入文字列"},
        {"EditM3", "TabSheet3", {8, 144, 209, 20}, ""},
        {"GroupBox2", "Panel2", {8, 216, 113, 73}, "変換項目"},
        {"LabelD1", "GroupBox2", {8, 16, 72, 12}, "半角英字変換"},
        {"LabelD2", "GroupBox2", {8, 32, 48, 12}, "連番挿入"},
        {"LabelD3", "GroupBox2", {8, 48, 60, 12}, "文字列挿入"},
        {"GroupBox1", "Panel2", {128, 216, 113, 73}, "変換対象箇所"},
        {"RadioButtonAll", "GroupBox1", {8, 16, 89, 17}, "ファイル全体"},
        {"RadioButton9", "GroupBox1", {8, 32, 81, 17}, "選択範囲"},
        {"Button2", "Panel2", {8, 296, 113, 25}, "実行シンクロ"},
        {"Button3", "Panel2", {128, 296, 113, 25}, "比較シンクロ"},
        {"Button1", "Panel2", {8, 328, 233, 25}, "変換開始"},
        {"LabelP1", "Panel2", {8, 420, 233, 12}, "行 - / 0　選択 0 行"},
    };
    const ShownForm w;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QWidget* control = w(place.name);
        // The parent is compared by object name, so a control moved into another page or group box
        // fails even if its rectangle matches.
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(place.parent));
        // The rectangles are exact and checked at the opening size. The layout test below shows
        // that the panel's children keep them when the window grows.
        EXPECT_EQ(control->geometry(), place.geometry);
        EXPECT_EQ(CaptionOf(control), QString::fromUtf8(place.caption));
    }

    // The controls added below the conversion button stay inside the panel
    // at the smallest window, each in a place of its own.
    w.form->resize(w.form->minimumSize());
    // Processing events lets the resize to the minimum size reach the layout before any geometry
    // is read.
    QApplication::processEvents();
    const char* const added[] = {"LabelE1",    "ComboBoxE1", "LabelE2",
                                 "ComboBoxE2", "LabelE3",    "LabelP1"};
    for (const char* name : added) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w("Panel2")->contentsRect().contains(w(name)->geometry()));
        EXPECT_FALSE(w(name)->geometry().intersects(w("Button1")->geometry()));
        // The names come from the same array, so comparing pointers tells a control from itself.
        // Each pair is tested in both orders.
        for (const char* other : added)
            if (other != name) {
                EXPECT_FALSE(w(name)->geometry().intersects(w(other)->geometry())) << other;
            }
    }

    auto* pages = w.operator()<QTabWidget>("PageControl1");
    const char* const pageCaptions[] = {"半角英字変換", "連番挿入", "文字列挿入"};
    // The count is asserted first because the loop indexes pages 0 to 2 and compares them with
    // three captions.
    ASSERT_EQ(pages->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The pages are checked in tab order: page i is TabSheet(i+1).
        EXPECT_EQ(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
        EXPECT_EQ(pages->tabText(i), QString::fromUtf8(pageCaptions[i]));
    }
}

TEST(MainWindowStart, WindowCaptionFontsAndHints) {
    const ShownForm w;
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Rowsmith"));
    EXPECT_FALSE(w.form->windowIcon().isNull());

    // The font of CheckBoxT1 stands in here for the font the window gives its controls.
    const QFontInfo windowFont(w.operator()<QWidget>("CheckBoxT1")->font());
    EXPECT_EQ(windowFont.pixelSize(), 12);
    // Either family is accepted, because the two fonts are alternatives on the test machines.
    EXPECT_TRUE(windowFont.family() == QStringLiteral("IPAPGothic") ||
                windowFont.family() == QStringLiteral("Noto Sans CJK JP"))
        << windowFont.family().toStdString();

    // Hints over the two panes and nowhere else.
    std::map<QString, QString> hints;
    // findChildren returns every descendant, not only direct children. Widgets with an empty
    // tooltip are left out, so the map holds only controls that show a hint.
    for (const QWidget* control : w.form->findChildren<QWidget*>())
        if (!control->toolTip().isEmpty())
            hints[control->objectName()] = control->toolTip();
    const std::map<QString, QString> expected{{"ListBox1", "変換ウィンドウ"},
                                              {"ListBox2", "比較ウィンドウ"}};
    // The whole map is compared, so a hint on any third control fails as well as a missing or
    // different one.
    EXPECT_EQ(hints, expected);

    for (const char* pane : {"ListBox1", "ListBox2"}) {
        SCOPED_TRACE(pane);
        const QFont font = w.operator()<QWidget>(pane)->font();
        EXPECT_EQ(QFontInfo(font).pixelSize(), 12);
        // Fixed pitch: every half-width character as wide as any other.
        const QFontMetrics metrics(font);
        // 'i' and 'W' differ in width in any proportional font. Equal advances therefore show that
        // the pane font is fixed pitch.
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
                  metrics.horizontalAdvance(QLatin1Char('W')))
            << QFontInfo(font).family().toStdString();
    }
}

// Lines in a pane sit 12 pixels apart, and Shift and Ctrl extend the selection.
TEST(MainWindowPanes, RowsOfTwelvePixelsWithShiftAndCtrlSelection) {
    const ShownForm w;
    for (const char* pane : {"ListBox1", "ListBox2"}) {
        SCOPED_TRACE(pane);
        auto* view = w.operator()<LinePane>(pane);
        // The five lines give row indices 0 to 4 for the clicks below.
        Pane::Assign(view, rowsmith::LineList{"alpha", "\x93\xfa\x96\x7b", "gamma", "delta", "e"});
        QApplication::processEvents();
        // The rectangle of a row is that of its index in column 0, in viewport coordinates, which
        // is where the clicks are sent.
        const auto row = [view](int at) { return view->visualRect(view->model()->index(at, 0)); };
        EXPECT_EQ(row(1).top() - row(0).top(), 12);
        // Four steps of 12 pixels each: 4 × 12 = 48.
        EXPECT_EQ(row(4).top() - row(0).top(), 48);

        QWidget* lines = view->viewport();
        QTest::mouseClick(lines, Qt::LeftButton, {}, row(0).center());
        // A plain click on row 0 and a Shift-click on row 2 select rows 0 to 2. The Ctrl-click on
        // row 4 then adds 4, giving {0, 1, 2, 4}.
        QTest::mouseClick(lines, Qt::LeftButton, Qt::ShiftModifier, row(2).center());
        QTest::mouseClick(lines, Qt::LeftButton, Qt::ControlModifier, row(4).center());
        EXPECT_EQ(Pane::Selection(view), (rowsmith::LineSelection{0, 1, 2, 4}));
        // A Ctrl-click on a selected row takes that row out, so removing row 1 leaves {0, 2, 4}.
        QTest::mouseClick(lines, Qt::LeftButton, Qt::ControlModifier, row(1).center());
        EXPECT_EQ(Pane::Selection(view), (rowsmith::LineSelection{0, 2, 4}));
    }
}

// Widths of the comparison pane, the splitter, the working pane and the
// option panel, left to right.
struct Widths {
    int comparison, splitter, working, panel;
};

Widths WidthsOf(const ShownForm& w) {
    // Processing events first lets a pending resize or drag finish its layout before any width is
    // read.
    QApplication::processEvents();
    return {w("ListBox2")->width(), w("Splitter1")->width(), w("ListBox1")->width(),
            w("Panel2")->width()};
}

TEST(MainWindowLayout, GrowingTheWindowWidensOnlyTheWorkingPane) {
    const ShownForm w;
    const QWidget* panel = w("Panel2");
    // The rectangles of all panel children are recorded before the resize, to be compared with
    // their places after it.
    std::map<QString, QRect> placesInPanel;
    for (const QWidget* control : panel->findChildren<QWidget*>())
        placesInPanel[control->objectName()] = control->geometry();

    const Widths before = WidthsOf(w);
    // At the opening size the comparison pane is 184 wide and starts at x = 1. The 3-pixel
    // splitter follows at 1 + 184 = 185, and the working pane at 185 + 3 = 188.
    EXPECT_EQ(before.comparison, 184);
    EXPECT_EQ(before.splitter, 3);
    EXPECT_EQ(before.panel, 248);
    EXPECT_EQ(w("ListBox2")->pos(), QPoint(1, 1));
    EXPECT_EQ(w("Splitter1")->x(), 185);
    EXPECT_EQ(w("ListBox1")->x(), 188);
    // The working pane ends one pixel inside Panel1, mirroring the one pixel at its left. Its
    // width is therefore Panel1's width minus 2, minus 3 for the splitter, minus 184.
    EXPECT_EQ(w("ListBox1")->geometry().right(), w("Panel1")->width() - 2);

    const QSize start = w.form->size();
    w.form->resize(start + QSize(300, 200));
    const Widths after = WidthsOf(w);
    EXPECT_EQ(after.comparison, before.comparison);
    EXPECT_EQ(after.panel, 248);
    // All 300 pixels of added width go to the working pane; the comparison pane and the 248-wide
    // panel stay as they were.
    EXPECT_EQ(after.working, before.working + 300);
    // The option panel stays against the right edge and fills the full height of the central
    // widget.
    EXPECT_EQ(panel->geometry().right(), w.form->centralWidget()->width() - 1);
    EXPECT_EQ(panel->height(), w.form->centralWidget()->height());
    EXPECT_EQ(w("ListBox2")->height(), w("Panel1")->height() - 2);
    EXPECT_EQ(w("ListBox1")->height(), w("Panel1")->height() - 2);
    // Each named child of the panel must keep the rectangle it had before the resize.
    for (const QWidget* control : panel->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty())
            continue; // a part of a Qt widget (a combo box's list), not a control
        EXPECT_EQ(control->geometry(), placesInPanel[control->objectName()])
            << control->objectName().toStdString();
    }
}

// The window opens at, and cannot be made smaller than, the outer size 640 x
// 480 under its frame; where the platform puts no frame around it (the
// offscreen platform, Xvfb without a window manager) at the client area
// 632 x 434 below the menu bar.
TEST(MainWindowLayout, OpensAtTheOuterSizeAndCannotShrink) {
    // Each rule pairs a frame and a menu-bar height with the window size MainWindowSize must give
    // for them.
    const struct {
        const char* what;
        QMargins frame; // left, top (caption), right, bottom
        int menuBar;
        QSize size; // of the window inside its frame
    } rules[] = {
        {"the frame the layout was drawn for: client 632 x 434", {4, 23, 4, 4}, 19, {632, 453}},
        {"a thin frame", {1, 24, 1, 1}, 22, {638, 455}},
        {"no frame", {}, 22, {632, 456}},
        {"no frame, a taller menu bar", {}, 30, {632, 464}},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.what);
        // With a frame, the size is 640 × 480 minus the margins; for the first rule that is 640 −
        // 8 = 632 by 480 − 27 = 453. Without a frame, it is 632 × (434 + the menu-bar height), for
        // example 434 + 22 = 456.
        EXPECT_EQ(MainWindowSize(rule.frame, rule.menuBar), rule.size);
    }

    const ShownForm w;
    const QMargins frame = w.form->windowHandle()->frameMargins();
    const int menuBar = w.form->menuBar()->height();
    // The expected opening size is worked out from the real platform's frame and menu bar by the
    // same rule as the table above.
    const QSize start = frame.isNull() ? QSize(632, 434 + menuBar)
                                       : QSize(640 - frame.left() - frame.right(),
                                               480 - frame.top() - frame.bottom());
    EXPECT_EQ(w.form->size(), start);
    // The central widget lies just below the menu bar and spans the full width of the window.
    EXPECT_EQ(w.form->centralWidget()->geometry(),
              QRect(0, menuBar, start.width(), start.height() - menuBar));
    if (frame.isNull()) {
        EXPECT_EQ(w.form->centralWidget()->size(), QSize(632, 434));
    } else {
        EXPECT_EQ(w.form->frameGeometry().size(), QSize(640, 480));
    }

    // A request below the opening size is held at the opening size, so the minimum and the opening
    // size are the same.
    w.form->resize(320, 200);
    QApplication::processEvents();
    EXPECT_EQ(w.form->size(), start);
    w.form->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.form->size(), QSize(900, 700));
}

// Drags the splitter by `delta` pixels: pressed, then released elsewhere.
void DragSplitter(const ShownForm& w, int delta) {
    QWidget* splitter = w("Splitter1");
    // The press lands one pixel inside the 3-pixel splitter, halfway down it. No move events are
    // sent, so the width must follow from the release point alone.
    const QPoint from(1, splitter->height() / 2);
    QTest::mousePress(splitter, Qt::LeftButton, {}, from);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, from + QPoint(delta, 0));
    QApplication::processEvents();
}

TEST(MainWindowLayout, SplitterDragsSetTheComparisonPaneWidth) {
    struct Drag {
        const char* what;
        int startWidth; // the comparison pane's width before the drag
        int endWidth;   // where the drag would put it
        // For the -1 case the expected width is Panel1's width − 33. By the formula below, that
        // leaves the working pane 28 pixels wide.
        int expected;   // -1: as far as the working pane allows
    };
    const Drag drags[] = {
        {"narrower", 184, 100, 100},
        {"just above the minimum", 184, 31, 31},
        {"at the minimum closes", 184, 30, 0},
        {"below the minimum closes", 184, 12, 0},
        {"past the left edge closes", 184, -40, 0},
        {"dragging right opens a closed pane", 0, 60, 60},
        {"small drag of a closed pane keeps it closed", 0, 30, 0},
        {"wider", 184, 250, 250},
        {"to the right edge stops short of it", 184, 2000, -1},
    };
    // Each case builds its own window, so earlier drags cannot carry over into the next one.
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        const ShownForm w;
        // Any start width other than 184 is set up by a first drag. For example, a start of 0
        // drags by −184, which closes the pane.
        if (drag.startWidth != 184)
            DragSplitter(w, drag.startWidth - 184);
        // ASSERT_EQ stops the case if the setup drag did not reach the start width, since the
        // second drag's delta assumes it.
        ASSERT_EQ(WidthsOf(w).comparison, drag.startWidth);
        DragSplitter(w, drag.endWidth - drag.startWidth);
        const int expected = drag.expected >= 0 ? drag.expected : w("Panel1")->width() - 33;
        const Widths after = WidthsOf(w);
        EXPECT_EQ(after.comparison, expected);
        // The splitter sits right after the comparison pane, which starts at x = 1.
        EXPECT_EQ(w("Splitter1")->x(), 1 + expected);
        // Panel1's width, less 2 border pixels, the 3-pixel splitter and the comparison pane,
        // leaves the working pane's width.
        EXPECT_EQ(after.working, w("Panel1")->width() - 2 - 3 - expected);
        EXPECT_EQ(after.panel, 248);
    }
}

TEST(MainWindowLayout, DraggedWidthSurvivesResizing) {
    const ShownForm w;
    // Dragging by −64 brings the comparison pane from 184 to 120.
    DragSplitter(w, 120 - 184);
    w.form->resize(w.form->size() + QSize(250, 40));
    EXPECT_EQ(WidthsOf(w).comparison, 120);
    // 640 × 480 is not below the opening size under any of the frame rules, so this resize is
    // applied as asked, and the dragged width must still hold afterwards.
    w.form->resize(640, 480);
    EXPECT_EQ(WidthsOf(w).comparison, 120);
}

} // namespace
