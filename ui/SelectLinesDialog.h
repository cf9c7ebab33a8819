// The dialog "行の選択": which lines of the working pane to select (those
// holding a text, those matching a regular expression, or those that are not
// empty), whether to take the lines that do not match instead, and whether to
// add them to the selection. Built from SelectLinesDialog.ui. "選択" tries
// the settings and closes the dialog only once they selected lines, so that a
// pattern can be mended where it stands.
#pragma once

#include <QDialog>

#include <memory>
#include <utility>

#include "Dialogs.h"

namespace Ui {
class SelectLinesDialog;
}

class SelectLinesDialog : public QDialog {
    Q_OBJECT

public:
    explicit SelectLinesDialog(QWidget* parent = nullptr);
    ~SelectLinesDialog() override;

    // The controls show `settings`; the text box is focused with its text
    // selected, so that typing replaces it.
    void setSettings(const SelectLinesSettings& settings);
    SelectLinesSettings settings() const;
    // What "選択" does with the settings (see Dialogs::selectLines); without
    // it, "選択" only closes the dialog.
    void setTry(TrySelectLines tryThem) { tryThem_ = std::move(tryThem); }

    // "選択": closes the dialog when the settings selected lines; otherwise
    // the text box takes the focus, its caret at the error of a pattern.
    void accept() override;

private:
    // The text box only for a text or a pattern, and "選択" only once there
    // is one to look for.
    void updateEnabled();

    std::unique_ptr<Ui::SelectLinesDialog> ui;
    TrySelectLines tryThem_;
    bool trying_ = false;
};
