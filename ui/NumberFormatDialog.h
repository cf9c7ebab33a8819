// The dialog "連番の書式": the serial number's format, counting down, how
// many lines share one number, and renumbering in place. Built from
// NumberFormatDialog.ui.
#pragma once

#include <QDialog>

#include <memory>

#include "core/convert/number_format.h"

namespace Ui {
class NumberFormatDialog;
}

// What the dialog sets.
struct NumberFormatSettings {
    rowsmith::NumberFormat format = rowsmith::NumberFormat::Decimal;
    bool down = false;
    int repeat = 1; // 1 to 100
    bool renumber = false;
    friend bool operator==(const NumberFormatSettings&, const NumberFormatSettings&) = default;
};

// The short line the page shows for the settings: "全角数字・減らす".
QString NumberFormatSummary(const NumberFormatSettings& settings);

class NumberFormatDialog : public QDialog {
    Q_OBJECT

public:
    explicit NumberFormatDialog(QWidget* parent = nullptr);
    ~NumberFormatDialog() override;

    void setSettings(const NumberFormatSettings& settings);
    NumberFormatSettings settings() const;

private:
    std::unique_ptr<Ui::NumberFormatDialog> ui;
};
