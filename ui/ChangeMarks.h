// Marks the lines a conversion changed: a row of the working pane whose bytes
// differ from the comparison pane's row at the same index is painted on a
// quiet tint, and the same row of the comparison pane more faintly. A row that
// only one pane has counts as changed. Only the rows on screen are ever
// compared, so a pane of ten million lines costs nothing more to show.
#pragma once

#include <QColor>
#include <QObject>

class LinePane;

class ChangeMarks : public QObject {
    Q_OBJECT
public:
    static inline const QColor kWorkingTint{255, 240, 200};
    static inline const QColor kComparisonTint{255, 248, 230};

    // Marks the two panes, each of which holds a LineListModel; the panes are
    // redrawn whenever either one's lines change.
    ChangeMarks(LinePane* working, LinePane* comparison, QObject* parent);

    // Whether line `row` differs between the panes.
    bool changed(int row) const;

private:
    void redraw();

    LinePane* working_;
    LinePane* comparison_;
};
