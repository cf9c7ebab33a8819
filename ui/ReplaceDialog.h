// The dialog "文字列の置換": the rules of replacing text in every line, in
// the order they apply, one row each: the text to find, the text that takes
// its place, whether the first is a regular expression and whether letters
// match in either case. Built from ReplaceDialog.ui. "OK" checks the rules
// and closes the dialog only when they can be used, so that a rule can be
// mended where it stands.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "core/convert/replace_rules.h"

namespace Ui {
class ReplaceDialog;
}

class Dialogs;
class QTableWidgetItem;

class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    // Message boxes go through `dialogs`.
    explicit ReplaceDialog(Dialogs& dialogs, QWidget* parent = nullptr);
    ~ReplaceDialog() override;

    // The table shows `rules`, the first row current.
    void setRules(const std::vector<rowsmith::ReplaceRule>& rules);
    // The rows as rules, in order, empty rows (both texts empty) left out.
    std::vector<rowsmith::ReplaceRule> rules() const;

    // "OK": drops the empty rows and checks the rest; a rule that cannot be
    // used is told in a message box and its cell opened for editing, the
    // caret at the fault, and the dialog stays open.
    void accept() override;

    // "追加": a new empty row at the end, its text to find opened for editing.
    void addRule();
    // "削除": the current row goes.
    void removeRule();
    // "上へ", "下へ": the current row changes places with the one above or
    // below, and stays current.
    void moveRule(int by);

private:
    void insertRow(int row, const rowsmith::ReplaceRule& rule);
    // The rule the row shows.
    rowsmith::ReplaceRule ruleAt(int row) const;
    // Takes the text of a cell being edited into the table and closes its editor.
    void finishEditing();
    // Opens the cell for editing with the caret at `position`.
    void editCell(int row, int column, qsizetype position);
    // The buttons that act on the current row only while they can.
    void updateButtons();

    std::unique_ptr<Ui::ReplaceDialog> ui;
    Dialogs& dialogs_;
};

// The short line saying how many rules there are: "置換 3 件", or "置換なし".
QString ReplaceSummary(const std::vector<rowsmith::ReplaceRule>& rules);
