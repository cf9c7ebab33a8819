/*
 * Edits replace rules in a four-column table whose rows hold the text to find, the replacement
 * text and two check boxes. Every row carries all four items, set by insertRow and swapped whole
 * by moveRule, which ruleAt relies on. Each button first commits any open cell editor, then acts
 * on the current row and refreshes which buttons are enabled. accept drops empty rows and checks
 * the rest; on failure it reopens the offending cell with the caret at the error.
 */
#include "ReplaceDialog.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "Dialogs.h"
#include "SelectLines.h"
#include "ui_ReplaceDialog.h"

namespace {

constexpr int kFontPixels = 12;
const QString kCaption = QStringLiteral("文字列の置換");

// The table's columns.
enum Column { kFrom = 0, kTo = 1, kRegex = 2, kIgnoreCase = 3 };

// Checkable but not editable as text. The column caption becomes the accessible text, so a screen
// reader names each box.
QTableWidgetItem* CheckItem(bool checked, const QString& name) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole, name);
    return item;
}

// The size is passed explicitly, so every byte of the string is converted, NUL bytes included.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// CustomizeWindowHint with only the title and close hints leaves the dialog without minimize or
// maximize buttons.
ReplaceDialog::ReplaceDialog(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::ReplaceDialog>()), dialogs_(dialogs) {
    ui->setupUi(this);
    QFont dialogFont = font();
    dialogFont.setPixelSize(kFontPixels);
    setFont(dialogFont);
    QTableWidget* table = ui->TableQ1;
    // The two text columns share the spare width, while the check columns take only what their
    // captions and boxes need.
    table->horizontalHeader()->setSectionResizeMode(kFrom, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(kTo, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(kRegex, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(kIgnoreCase, QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A bold caption would not fit the width measured for the plain one.
    table->horizontalHeader()->setHighlightSections(false);
    connect(ui->ButtonQ1, &QPushButton::clicked, this, &ReplaceDialog::addRule);
    connect(ui->ButtonQ2, &QPushButton::clicked, this, &ReplaceDialog::removeRule);
    connect(ui->ButtonQ3, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(ui->ButtonQ4, &QPushButton::clicked, this, [this] { moveRule(1); });
    connect(ui->ButtonOK, &QPushButton::clicked, this, &ReplaceDialog::accept);
    connect(table, &QTableWidget::currentCellChanged, this, &ReplaceDialog::updateButtons);
    updateButtons();
}

ReplaceDialog::~ReplaceDialog() = default;

void ReplaceDialog::setRules(const std::vector<rowsmith::ReplaceRule>& rules) {
    QTableWidget* table = ui->TableQ1;
    // Rows from any earlier call are dropped first, so the table shows exactly `rules`.
    table->setRowCount(0);
    for (const rowsmith::ReplaceRule& rule : rules)
        insertRow(table->rowCount(), rule);
    if (table->rowCount() > 0)
        table->setCurrentCell(0, kFrom);
    updateButtons();
}

std::vector<rowsmith::ReplaceRule> ReplaceDialog::rules() const {
    std::vector<rowsmith::ReplaceRule> rules;
    for (int row = 0; row < ui->TableQ1->rowCount(); ++row) {
        rowsmith::ReplaceRule rule = ruleAt(row);
        if (!rule.from.empty() || !rule.to.empty())
            rules.push_back(std::move(rule));
    }
    return rules;
}

void ReplaceDialog::insertRow(int row, const rowsmith::ReplaceRule& rule) {
    QTableWidget* table = ui->TableQ1;
    table->insertRow(row);
    table->setItem(row, kFrom, new QTableWidgetItem(FromUtf8(rule.from)));
    table->setItem(row, kTo, new QTableWidgetItem(FromUtf8(rule.to)));
    table->setItem(row, kRegex, CheckItem(rule.regex, table->horizontalHeaderItem(kRegex)->text()));
    table->setItem(row, kIgnoreCase,
                   CheckItem(rule.ignoreCase, table->horizontalHeaderItem(kIgnoreCase)->text()));
}

rowsmith::ReplaceRule ReplaceDialog::ruleAt(int row) const {
    const QTableWidget* table = ui->TableQ1;
    rowsmith::ReplaceRule rule;
    // toStdString yields UTF-8, the encoding the rules are checked in by accept.
    rule.from = table->item(row, kFrom)->text().toStdString();
    rule.to = table->item(row, kTo)->text().toStdString();
    rule.regex = table->item(row, kRegex)->checkState() == Qt::Checked;
    rule.ignoreCase = table->item(row, kIgnoreCase)->checkState() == Qt::Checked;
    return rule;
}

void ReplaceDialog::accept() {
    // An editor still open holds typed text that is not yet in its item; committing it first lets
    // the check see that text.
    finishEditing();
    QTableWidget* table = ui->TableQ1;
    // Walks from the bottom so that removing a row never shifts a row still to be visited. With
    // rows empty, "a", empty, rows 2 and 0 go and "a" ends at row 0. Afterwards the table rows and
    // the indices of rules() match, which error.rule() depends on.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        const rowsmith::ReplaceRule rule = ruleAt(row);
        if (rule.from.empty() && rule.to.empty())
            table->removeRow(row);
    }
    updateButtons();
    // The rules are UTF-8 as typed; whether the file's encoding can hold
    // what they put in is for the pass to tell, file by file.
    try {
        rowsmith::CheckReplaceRules(rules(), rowsmith::Encoding::Utf8);
    } catch (const rowsmith::ReplaceRuleError& error) {
        dialogs_.message(this, kCaption, QString::fromUtf8(error.what()));
        const int row = static_cast<int>(error.rule());
        if (row >= table->rowCount())
            return;
        const QString from = table->item(row, kFrom)->text();
        const QString to = table->item(row, kTo)->text();
        switch (error.kind()) {
        case rowsmith::ReplaceRuleError::Kind::EmptyText:
            editCell(row, kFrom, 0);
            break;
        case rowsmith::ReplaceRuleError::Kind::BadPattern:
            // The error's byte offset into the UTF-8 pattern becomes a position in the QString, so
            // the caret lands on the right character even after multi-byte characters.
            editCell(row, kFrom, PositionOfUtf8Offset(from, error.byteOffset()));
            break;
        case rowsmith::ReplaceRuleError::Kind::BadReference:
            editCell(row, kTo, PositionOfUtf8Offset(to, error.byteOffset()));
            break;
        case rowsmith::ReplaceRuleError::Kind::NotInEncoding:
            // indexOf gives -1 when the reported text is not found in the replacement, and the
            // caret then goes to 0.
            editCell(row, kTo, std::max<qsizetype>(0, to.indexOf(FromUtf8(error.detail()))));
            break;
        }
        return;
    }
    QDialog::accept();
}

void ReplaceDialog::addRule() {
    finishEditing();
    QTableWidget* table = ui->TableQ1;
    const int row = table->rowCount();
    insertRow(row, {});
    editCell(row, kFrom, 0);
    updateButtons();
}

void ReplaceDialog::removeRule() {
    finishEditing();
    QTableWidget* table = ui->TableQ1;
    const int row = table->currentRow();
    if (row < 0)
        return;
    // Removing row 2, the last of three rows, makes row 1 current. Otherwise the row that moved up
    // into the gap becomes current, in the same column.
    const int column = std::max(table->currentColumn(), 0);
    table->removeRow(row);
    if (table->rowCount() > 0)
        table->setCurrentCell(std::min(row, table->rowCount() - 1), column);
    updateButtons();
}

void ReplaceDialog::moveRule(int by) {
    finishEditing();
    QTableWidget* table = ui->TableQ1;
    const int row = table->currentRow();
    const int other = row + by;
    if (row < 0 || other < 0 || other >= table->rowCount())
        return;
    const int column = table->currentColumn();
    // takeItem hands ownership of each item out and setItem takes it back, so both rows' text and
    // check states change places without being copied.
    for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem* mine = table->takeItem(row, c);
        QTableWidgetItem* theirs = table->takeItem(other, c);
        table->setItem(row, c, theirs);
        table->setItem(other, c, mine);
    }
    table->setCurrentCell(other, column);
    updateButtons();
}

void ReplaceDialog::finishEditing() {
    QTableWidget* table = ui->TableQ1;
    const QModelIndex current = table->currentIndex();
    QWidget* editor = current.isValid() ? table->indexWidget(current) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = table->itemDelegate();
    // The view listens to its delegate: commitData writes the editor's text into the item, and
    // closeEditor then removes the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ReplaceDialog::editCell(int row, int column, qsizetype position) {
    QTableWidget* table = ui->TableQ1;
    table->setCurrentCell(row, column);
    table->setFocus();
    // Focus goes to the table before the editor opens. The caret is placed only when the editor is
    // a QLineEdit, which the default delegate uses for text.
    table->editItem(table->item(row, column));
    if (auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->currentIndex()))) {
        editor->setCursorPosition(static_cast<int>(position));
        editor->setFocus();
    }
}

void ReplaceDialog::updateButtons() {
    const int row = ui->TableQ1->currentRow();
    const int rows = ui->TableQ1->rowCount();
    // Example with 3 rows and row 2 current: remove and up are enabled, but down is not, since row
    // + 1 equals rows.
    ui->ButtonQ2->setEnabled(row >= 0 && row < rows);
    ui->ButtonQ3->setEnabled(row > 0 && row < rows);
    ui->ButtonQ4->setEnabled(row >= 0 && row + 1 < rows);
}

QString ReplaceSummary(const std::vector<rowsmith::ReplaceRule>& rules) {
    if (rules.empty())
        return QStringLiteral("置換なし");
    return QStringLiteral("置換 %1 件").arg(rules.size());
}
