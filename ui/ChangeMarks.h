// Marks the lines a conversion changed: a row of the working pane whose bytes
// differ from the comparison pane's row at the same index is painted on a
// yellow tint, and the same row of the comparison pane on a lighter one. A row that
// only one pane has counts as changed. Only the rows on screen are ever
// compared, so a pane of ten million lines costs nothing more to show. Screen
// readers hear it in each marked row's description, in both panes.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class LinePane;

class ChangeMarks : public QObject {
    Q_OBJECT
public:
    // Marker yellows, plain at a glance on white (contrast to white 1.36:1 and
    // 1.20:1) while black text on them keeps 15.5:1 and 17.5:1.
    static inline const QColor kWorkingTint{0xFF, 0xD9, 0x7A};
    static inline const QColor kComparisonTint{0xFF, 0xE9, 0xA8};
    // The description of a marked row.
    static inline const QString kChangedNote = QStringLiteral("変換で変更");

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
