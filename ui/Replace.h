// Replacing text in every line, in the window: in the free space of the page
// "文字列挿入", right of its check boxes, the switch "文字列置換を有効にする"
// CheckBoxP1 (a switch of its own, beside the string insertion's), the
// button "置換(&P)..." ButtonP1 that opens the dialog "文字列の置換", and the
// line LabelP2 saying how many rules there are; while the switch is on,
// "＋置換" LabelD5 in the box "変換項目" tells that the pass replaces text
// too. The controls live in Unit1.ui; this wires them.
#pragma once

#include <QObject>

#include <utility>
#include <vector>

#include "core/convert/conversion.h"
#include "core/convert/replace_rules.h"

class Dialogs;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class ReplaceControls : public QObject {
    Q_OBJECT

public:
    // The switch, its button, the summary and the sign in the box "変換項目";
    // the dialog opens over `window`, which owns this, and tells a rule that
    // cannot be used through `dialogs`.
    ReplaceControls(QCheckBox* checkBox, QPushButton* button, QLabel* summary, QLabel* sign,
                    Dialogs& dialogs, QWidget* window);

    // The switch and the rules into the option state.
    void readInto(rowsmith::OptionState& options) const;

    const std::vector<rowsmith::ReplaceRule>& rules() const { return rules_; }

    // The rules as a loaded job has them.
    void setRules(std::vector<rowsmith::ReplaceRule> rules) {
        rules_ = std::move(rules);
        update();
    }

    // "置換(&P)...": the dialog, which sets the rules when it is left by "OK".
    void openDialog();

private:
    void update();

    QWidget* window_;
    Dialogs& dialogs_;
    QCheckBox* checkBox_;
    QPushButton* button_;
    QLabel* summary_;
    QLabel* sign_;
    std::vector<rowsmith::ReplaceRule> rules_;
};
