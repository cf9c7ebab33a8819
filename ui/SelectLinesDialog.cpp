/*
 * Builds the dialog's controls and moves settings between them and SelectLinesSettings in both
 * directions. Each press of "選択" goes to accept, which hands the settings to the try callback and
 * closes the dialog only once it reports lines selected. updateEnabled runs on every radio toggle
 * and text change, keeping the text box and "選択" enabled as the chosen kind needs.
 */
#include "SelectLinesDialog.h"

#include <QScopedValueRollback>

#include "LineBreakGuard.h"
#include "ui_SelectLinesDialog.h"

namespace {
constexpr int kFontPixels = 12;
}

SelectLinesDialog::SelectLinesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::SelectLinesDialog>()) {
    ui->setupUi(this);
    QFont dialogFont = font();
    dialogFont.setPixelSize(kFontPixels);
    setFont(dialogFont);
    // A line never holds a line break, so a text or pattern with one finds nothing.
    RefuseLineBreaks({ui->EditT1});
    for (QRadioButton* button : {ui->RadioButtonK1, ui->RadioButtonK2, ui->RadioButtonK3})
        connect(button, &QRadioButton::toggled, this, &SelectLinesDialog::updateEnabled);
    connect(ui->EditT1, &QLineEdit::textChanged, this, &SelectLinesDialog::updateEnabled);
    updateEnabled();
}

SelectLinesDialog::~SelectLinesDialog() = default;

void SelectLinesDialog::setSettings(const SelectLinesSettings& settings) {
    switch (settings.kind) {
    case rowsmith::MatchKind::FixedString:
        ui->RadioButtonK1->setChecked(true);
        break;
    case rowsmith::MatchKind::RegularExpression:
        ui->RadioButtonK2->setChecked(true);
        break;
    case rowsmith::MatchKind::NonEmpty:
        ui->RadioButtonK3->setChecked(true);
        break;
    }
    ui->EditT1->setText(settings.text);
    ui->EditT1->selectAll();
    ui->CheckBoxI1->setChecked(settings.invert);
    ui->CheckBoxA1->setChecked(settings.addToSelection);
    // setChecked and setText emit no signal when the value is unchanged, so the enabled states are
    // set here directly before the focus depends on them.
    updateEnabled();
    (ui->EditT1->isEnabled() ? static_cast<QWidget*>(ui->EditT1) : ui->ButtonOK)->setFocus();
}

SelectLinesSettings SelectLinesDialog::settings() const {
    SelectLinesSettings settings;
    settings.kind = ui->RadioButtonK2->isChecked()   ? rowsmith::MatchKind::RegularExpression
                    : ui->RadioButtonK3->isChecked() ? rowsmith::MatchKind::NonEmpty
                                                     : rowsmith::MatchKind::FixedString;
    settings.text = ui->EditT1->text();
    settings.invert = ui->CheckBoxI1->isChecked();
    settings.addToSelection = ui->CheckBoxA1->isChecked();
    return settings;
}

void SelectLinesDialog::accept() {
    if (!tryThem_) {
        QDialog::accept();
        return;
    }
    // A second press while the first is still at work (its box or progress
    // is up) waits for that one's answer.
    if (trying_)
        return;
    SelectLinesOutcome outcome;
    {
        // The rollback clears trying_ even when tryThem_ throws, so a failed press does not block
        // every later one.
        const QScopedValueRollback<bool> busy(trying_, true);
        outcome = tryThem_(settings(), this);
    }
    if (outcome.selected) {
        QDialog::accept();
        return;
    }
    // With the "not empty" kind the text box is disabled: the dialog just stays open with nothing
    // to focus.
    if (!ui->EditT1->isEnabled())
        return;
    ui->EditT1->setFocus();
    if (outcome.errorAt)
        ui->EditT1->setCursorPosition(static_cast<int>(*outcome.errorAt));
}

void SelectLinesDialog::updateEnabled() {
    const bool typed = !ui->RadioButtonK3->isChecked();
    ui->LabelT1->setEnabled(typed);
    ui->EditT1->setEnabled(typed);
    // For "not empty" the button is enabled whatever the box holds; otherwise only with text, so
    // an empty fixed string or pattern leaves it disabled.
    ui->ButtonOK->setEnabled(!typed || !ui->EditT1->text().isEmpty());
}
