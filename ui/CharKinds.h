// The character-kind conversion in the window: in the free space of the page
// "半角英字変換", below its radio buttons, the check box "文字種変換を有効にする"
// CheckBoxK1 (a switch of its own, beside the letter case's), the button
// "設定(&K)..." ButtonK1 that opens the dialog "文字種変換", and the line
// LabelK2 saying what is chosen; while the switch is on, "＋文字種" LabelD4
// beside the title of the box "変換項目" tells that the pass converts
// character kinds too. The controls live in Unit1.ui; this wires them.
#pragma once

#include <QObject>

#include "core/convert/char_kinds.h"
#include "core/convert/conversion.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class CharKindsControls : public QObject {
    Q_OBJECT

public:
    // The switch, its button, the summary and the sign in the box "変換項目";
    // the dialog opens over `window`, which owns this.
    CharKindsControls(QCheckBox* checkBox, QPushButton* button, QLabel* summary, QLabel* sign,
                      QWidget* window);

    // The switch and the kinds into the option state.
    void readInto(rowsmith::OptionState& options) const;

    // The kinds as a loaded job has them (the switch is the window's own).
    void setKinds(const rowsmith::CharKinds& kinds) {
        kinds_ = kinds;
        update();
    }

    // "設定(&K)...": the dialog, which sets the kinds when it is left by "OK".
    void openDialog();

    QCheckBox* checkBox() const { return checkBox_; }
    QPushButton* button() const { return button_; }
    QLabel* summary() const { return summary_; }
    QLabel* sign() const { return sign_; }

private:
    void update();

    QWidget* window_;
    QCheckBox* checkBox_;
    QPushButton* button_;
    QLabel* summary_;
    QLabel* sign_;
    rowsmith::CharKinds kinds_;
};
