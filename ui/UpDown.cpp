/*
 * Both arrows and the keys lead to stepBy, which works out a target and hands it to setPosition.
 * That is the one place the value changes: it clamps the value, writes it into the partner edit,
 * and only on a real change tells screen readers and emits positionChanged. The partner edit is
 * either set directly or found by name among the siblings, then or at polish time. An event filter
 * on that edit lets its keys step the value too.
 */
#include "UpDown.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

// A frame in the highlight colour along the edges of its parent, above the
// arrows, letting the mouse through to them.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusFrame"));
        // Clicks pass through the frame to the arrow buttons underneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        constexpr int kWidth = 2;
        painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth));
        painter.drawRect(
            QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
    }
};

} // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)),
      focusFrame_(new FocusFrame(this)) {
    const auto setUpArrow = [this](QToolButton* button, Qt::ArrowType arrow, const char* name,
                                   const QString& spoken, int steps) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(spoken);
        button->setArrowType(arrow);
        // Holding an arrow down repeats its click, so the value keeps stepping.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
    };
    setUpArrow(up_, Qt::UpArrow, "up", QStringLiteral("増やす"), 1);
    setUpArrow(down_, Qt::DownArrow, "down", QStringLiteral("減らす"), -1);
    // A stop of its own in the tab order; the partner edit is read-only and
    // none.
    setFocusPolicy(Qt::StrongFocus);
}

void UpDown::setMinimum(int value) {
    // Pulling the maximum up keeps minimum <= maximum, which std::clamp in setPosition requires.
    // The position is then re-clamped: with range 0..100 at 5, setMinimum(10) moves it to 10 and
    // emits positionChanged.
    minimum_ = value;
    maximum_ = std::max(maximum_, minimum_);
    setPosition(position_);
}

void UpDown::setMaximum(int value) {
    // Likewise downwards: with minimum 0, setMaximum(-5) also lowers the minimum to -5 and moves
    // the position to -5.
    maximum_ = value;
    minimum_ = std::min(minimum_, maximum_);
    setPosition(position_);
}

void UpDown::setPosition(int value) {
    const int clamped = std::clamp(value, minimum_, maximum_);
    const bool changed = clamped != position_;
    position_ = clamped;
    // The edit is rewritten even when the value is unchanged, so any text typed over it is
    // replaced.
    showPosition();
    if (changed) {
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(this, position_);
            QAccessible::updateAccessibility(&event);
        }
        emit positionChanged(position_);
    }
}

void UpDown::setBuddy(QLineEdit* edit) {
    // The old edit's keys stop stepping the value. buddy_ is a QPointer, so it reads null once the
    // edit is destroyed.
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = edit;
    if (buddy_) {
        buddy_->installEventFilter(this);
        showPosition();
    }
}

void UpDown::setAssociate(const QString& name) {
    associate_ = name;
    findAssociate();
}

void UpDown::findAssociate() {
    if (associate_.isEmpty() || !parentWidget())
        return;
    // Only direct children of the parent are searched, so only siblings. When nothing is found,
    // nothing changes and the Polish event tries again.
    if (auto* edit = parentWidget()->findChild<QLineEdit*>(associate_, Qt::FindDirectChildrenOnly))
        setBuddy(edit);
}

void UpDown::stepBy(int steps) {
    // Working in 64 bits keeps the sum from overflowing int. With range 0..100, increment 7 and
    // position 98, one step up gives 105, which yields 100, or 0 when wrapping. Wrapping jumps to
    // the far end and does not carry the remainder.
    const long long target =
        static_cast<long long>(position_) + static_cast<long long>(steps) * increment_;
    if (target > maximum_)
        setPosition(wrap_ ? minimum_ : maximum_);
    else if (target < minimum_)
        setPosition(wrap_ ? maximum_ : minimum_);
    else
        setPosition(static_cast<int>(target));
}

QSize UpDown::sizeHint() const {
    return {15, 20};
}

bool UpDown::event(QEvent* event) {
    // Covers a name set before the parent held the named edit.
    if (event->type() == QEvent::Polish && !buddy_)
        findAssociate();
    return QWidget::event(event);
}

int UpDown::StepsOfKey(const QKeyEvent& key) {
    // The keypad flag is ignored, so keypad arrows step too.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    switch (key.key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    default:
        return 0;
    }
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: the edit sends other events while it is being
    // destroyed, when it can no longer be looked at as an edit.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && arrowKeys_ && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (const int steps = StepsOfKey(*key); steps != 0) {
            stepBy(steps);
            // The key is consumed, so the edit does not move its text cursor.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    const int steps = StepsOfKey(*event);
    if (steps == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    stepBy(steps);
    event->accept();
}

void UpDown::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Raised so the frame is drawn above the arrow buttons.
    focusFrame_->raise();
    focusFrame_->show();
}

void UpDown::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focusFrame_->hide();
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With an odd height the lower arrow gets the extra pixel: a height of 21 gives 10 and 11.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
    focusFrame_->setGeometry(rect());
}

void UpDown::showPosition() {
    if (buddy_)
        buddy_->setText(QString::number(position_));
}
