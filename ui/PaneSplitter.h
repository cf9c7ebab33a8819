// A vertical bar between two panes of a horizontal layout. Dragging it sets
// the width of the pane just before it in the layout: the drag shows as a
// hatched line and takes effect when the mouse button is released. A drag that
// ends at the minimum size or less closes that pane (width 0); the pane never
// grows so far that less than the minimum size is left behind the bar.
#pragma once

#include <QWidget>

class PaneSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minSize READ minSize WRITE setMinSize)

public:
    explicit PaneSplitter(QWidget* parent = nullptr);

    int minSize() const { return minSize_; }
    void setMinSize(int size) { minSize_ = size; }

    // The pane this bar resizes: the widget before it in its parent's layout.
    QWidget* control() const;

    // The width a drag by `delta` pixels from the current width gives.
    int sizeAfterDrag(int delta) const;

    QSize sizeHint() const override { return {3, 0}; }

signals:
    // After a drag has set the pane's width.
    void moved(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showDragLine(int delta);

    int minSize_ = 30;
    bool dragging_ = false;
    int downX_ = 0;
    int maxSize_ = 0;
    QWidget* dragLine_ = nullptr; // child of the parent panel, shown while dragging
};
