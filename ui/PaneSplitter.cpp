/*
 * Lets the user resize the widget just left of this bar in a box layout by dragging it. A left
 * press records the start x and the largest allowed width. Each move places a hatched line drawn
 * on the parent panel. The release hides the line, fixes the pane's width and emits moved.
 */
#include "PaneSplitter.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// The line that shows where a drag would put the bar.
class HatchedLine : public QWidget {
public:
    explicit HatchedLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

} // namespace

PaneSplitter::PaneSplitter(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeHorCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QWidget* PaneSplitter::control() const {
    const QWidget* panel = parentWidget();
    // Only a QBoxLayout parent works. A bar that is first in the layout, or that follows a spacer
    // or a nested layout, has no pane and passes presses on.
    const auto* layout = panel ? qobject_cast<const QBoxLayout*>(panel->layout()) : nullptr;
    if (!layout)
        return nullptr;
    const int at = layout->indexOf(this);
    QLayoutItem* before = at > 0 ? layout->itemAt(at - 1) : nullptr;
    return before ? before->widget() : nullptr;
}

// Example with minSize_ 30 and a pane 200 wide: a delta of -175 gives 25, which closes the pane to
// 0, while +100 gives 300, cut to maxSize_ if that is smaller. maxSize_ is refreshed only on a
// press.
int PaneSplitter::sizeAfterDrag(int delta) const {
    const QWidget* pane = control();
    if (!pane)
        return 0;
    const int size = pane->width() + delta;
    if (size <= minSize_)
        return 0;
    return std::max(0, std::min(size, maxSize_));
}

void PaneSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), false, 1, &palette().brush(QPalette::Button));
}

void PaneSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !control()) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // Kept in the bar's own coordinates. The bar stays put until release, so later positions still
    // measure the drag from here.
    downX_ = qRound(event->position().x());
    // The pane may take all of the panel but the bar and the minimum size.
    maxSize_ = parentWidget()->width() - width() - minSize_;
    showDragLine(0);
}

void PaneSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        showDragLine(qRound(event->position().x()) - downX_);
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    if (dragLine_)
        dragLine_->hide();
    const int size = sizeAfterDrag(qRound(event->position().x()) - downX_);
    control()->setFixedWidth(size);
    emit moved(size);
}

void PaneSplitter::showDragLine(int delta) {
    QWidget* pane = control();
    if (!dragLine_)
        dragLine_ = new HatchedLine(parentWidget());
    dragLine_->setGeometry(pane->x() + sizeAfterDrag(delta), y(), width(), height());
    dragLine_->raise();
    dragLine_->show();
}
