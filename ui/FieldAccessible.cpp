/*
 * Gives accessibility clients names and values for UpDown and QComboBox widgets through a factory
 * installed into Qt. Both are named by an explicit accessible name or else by the QLabel that has
 * them as buddy, looked up on every query. UpDown is reported as a spin box whose value, range and
 * step come from its position, minimum, maximum and increment. A combo box reports its current or
 * typed text as its value, its popup view as its only child, and expanded or collapsed state from
 * that view. Show-menu and press actions open or close the popup.
 */
#include "FieldAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "UpDown.h"

namespace {

// The text of the label tied to `widget`, without its mnemonic's "&".
QString LabelOf(const QWidget* widget) {
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const QWidget* parent = widget->parentWidget()) {
        // Only labels that are direct children of the same parent are searched; a label placed
        // elsewhere leaves the name empty.
        for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == widget)
                return QString(label->text()).remove(QLatin1Char('&'));
        }
    }
    return {};
}

class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(UpDown* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name: {
            const QString own = LabelOf(upDown());
            // An UpDown without a name of its own takes the label of its buddy widget, if it has
            // one.
            if (!own.isEmpty() || !upDown()->buddy())
                return own;
            return LabelOf(upDown()->buddy());
        }
        case QAccessible::Value:
            return QString::number(upDown()->position());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return upDown()->position(); }
    void setCurrentValue(const QVariant& value) override {
        // Ignored while the UpDown is disabled, so assistive tools cannot change a field the user
        // cannot.
        if (upDown()->isEnabled())
            upDown()->setPosition(value.toInt());
    }
    QVariant maximumValue() const override { return upDown()->maximum(); }
    QVariant minimumValue() const override { return upDown()->minimum(); }
    QVariant minimumStepSize() const override { return upDown()->increment(); }

private:
    UpDown* upDown() const { return static_cast<UpDown*>(widget()); }
};

// A combo box named by its label; the rest as Qt's: its current text as
// value, its list as its one child, and an action that opens the list.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name: {
            // Unnamed, it is named by its value as Qt names it.
            const QString label = LabelOf(comboBox());
            return label.isEmpty() ? value() : label;
        }
        case QAccessible::Value:
            return value();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // The popup's list view is the only child, and its interface comes from Qt's own lookup.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == comboBox()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded only while the popup list is showing.
        s.expanded = comboBox()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Both action names toggle the popup, opening it when hidden and closing it when shown.
        if (name == showMenuAction() || name == pressAction()) {
            if (comboBox()->view()->isVisible())
                comboBox()->hidePopup();
            else
                comboBox()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
    QString value() const {
        const QComboBox* box = comboBox();
        // An editable box reports the text in its line edit.
        return box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
    }
};

QAccessibleInterface* FieldFactory(const QString& className, QObject* object) {
    // Objects that are not widgets get nothing here, so Qt falls back to its other factories or
    // defaults.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("UpDown"))
        return new UpDownAccessible(static_cast<UpDown*>(object));
    // Its label may be tied to it only after the interface is first asked
    // for (while the form is being built): the name is looked up each time.
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBoxAccessible(static_cast<QComboBox*>(object));
    // Any other class returns null, leaving it to Qt's own interfaces.
    return nullptr;
}

} // namespace

void InstallFieldAccessibility() {
    // A function-local static is initialised once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(FieldFactory);
        return true;
    }();
    (void)installed;
}
