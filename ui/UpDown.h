// A vertical pair of arrows that steps a whole number within a range and
// writes it, as plain decimal text, into a partner edit placed to its left.
// It takes the focus by Tab (a frame in the highlight colour shows it); Up and
// Down step it like the arrows, Page Up and Page Down by ten increments, both
// while it has the focus and in the partner edit. Screen readers see it as a
// spin button (FieldAccessible.h), its arrows named "増やす" and "減らす".
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap)
    Q_PROPERTY(bool arrowKeys READ arrowKeys WRITE setArrowKeys)
    Q_PROPERTY(QString associate READ associate WRITE setAssociate)

public:
    explicit UpDown(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    void setMinimum(int value);
    int maximum() const { return maximum_; }
    void setMaximum(int value);
    int position() const { return position_; }
    // Clamped into minimum..maximum; the partner edit shows the result.
    void setPosition(int value);
    int increment() const { return increment_; }
    void setIncrement(int value) { increment_ = value; }
    bool wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    bool arrowKeys() const { return arrowKeys_; }
    void setArrowKeys(bool on) { arrowKeys_ = on; }

    // The partner edit; the up-down watches its Up and Down keys.
    QLineEdit* buddy() const { return buddy_; }
    void setBuddy(QLineEdit* edit);
    // The partner edit by object name, among the up-down's siblings. A name
    // not found yet is looked up again when the up-down is polished.
    QString associate() const { return associate_; }
    void setAssociate(const QString& name);

    // One arrow click: `steps` increments up (positive) or down (negative).
    void stepBy(int steps);
    // The increments a key steps by: Up 1, Down -1, Page Up 10, Page Down
    // -10; 0 for any other key, and for any key with Shift, Ctrl or Alt.
    static int StepsOfKey(const QKeyEvent& key);

    QSize sizeHint() const override;

signals:
    void positionChanged(int position);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPosition();
    void findAssociate();

    QToolButton* up_;
    QToolButton* down_;
    QWidget* focusFrame_; // over the arrows, shown while the up-down has the focus
    QPointer<QLineEdit> buddy_;
    QString associate_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    bool arrowKeys_ = true;
};
