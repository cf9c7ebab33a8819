/*
 * Builds the format dialog from its generated form, fills the format list from the core's format
 * table, and copies settings into and out of its controls. It also turns a set of settings into
 * the short summary line. setSettings takes the enum's value as the combo index, while settings()
 * reads the table at the current index, so the two rely on the same order.
 */
#include "NumberFormatDialog.h"

#include <algorithm>

#include "core/convert/conversion.h"
#include "ui_NumberFormatDialog.h"

namespace {
constexpr int kFontPixels = 12;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

QString NumberFormatSummary(const NumberFormatSettings& s) {
    QStringList parts{FromUtf8(rowsmith::NumberFormatLabel(s.format))};
    if (s.down)
        parts << QStringLiteral("減らす");
    // A repeat of 1 is the plain case and is left out; e.g. down with a repeat of 3 gives the
    // format's label, then 減らす, then 3行ずつ, joined by 「・」.
    if (s.repeat > 1)
        parts << QStringLiteral("%1行ずつ").arg(s.repeat);
    if (s.renumber)
        parts << QStringLiteral("付け替え");
    return parts.join(QStringLiteral("・"));
}

NumberFormatDialog::NumberFormatDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::NumberFormatDialog>()) {
    ui->setupUi(this);
    ui->SpinBoxN1->setRange(rowsmith::kRepeatRange.low, rowsmith::kRepeatRange.high);
    QFont dialogFont = font();
    dialogFont.setPixelSize(kFontPixels);
    setFont(dialogFont);
    for (const rowsmith::NumberFormat format : rowsmith::kNumberFormats)
        ui->ComboBoxN1->addItem(FromUtf8(rowsmith::NumberFormatLabel(format)));
}

NumberFormatDialog::~NumberFormatDialog() = default;

void NumberFormatDialog::setSettings(const NumberFormatSettings& s) {
    ui->ComboBoxN1->setCurrentIndex(static_cast<int>(s.format));
    ui->CheckBoxN1->setChecked(s.down);
    ui->SpinBoxN1->setValue(s.repeat);
    ui->CheckBoxN2->setChecked(s.renumber);
}

NumberFormatSettings NumberFormatDialog::settings() const {
    NumberFormatSettings s;
    // max turns the -1 index of a combo with no current item into the first format.
    s.format = rowsmith::kNumberFormats[static_cast<std::size_t>(
        std::max(ui->ComboBoxN1->currentIndex(), 0))];
    s.down = ui->CheckBoxN1->isChecked();
    // A value typed but not yet taken counts as it stands.
    bool typed = false;
    // cleanText drops any prefix and suffix. If the rest parses, it is clamped to the spin box's
    // range, so with a range of 1 to 100 a typed 250 becomes 100. If it does not parse, the spin
    // box's committed value is used.
    const int value = ui->SpinBoxN1->cleanText().toInt(&typed);
    s.repeat = std::clamp(typed ? value : ui->SpinBoxN1->value(), ui->SpinBoxN1->minimum(),
                          ui->SpinBoxN1->maximum());
    s.renumber = ui->CheckBoxN2->isChecked();
    return s;
}
