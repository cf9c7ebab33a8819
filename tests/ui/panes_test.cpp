// Replacing one line of a pane: its selection and caret.
#include <QItemSelectionModel>
#include <QListView>
#include <gtest/gtest.h>

#include "LineListModel.h"

namespace {

struct PaneFixture {
    QListView view;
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
