// The dialog "行の選択": which lines of the working pane to select (those
// holding a text, those matching a regular expression, or those that are not
// empty), whether to take the lines that do not match instead, and whether to
// add them to the selection. Built from SelectLinesDialog.ui.
#pragma once

#include <QDialog>

#include <memory>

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

private:
    // The text box only for a text or a pattern, and "選択" only once there
    // is one to look for.
    void updateEnabled();

    std::unique_ptr<Ui::SelectLinesDialog> ui;
};
