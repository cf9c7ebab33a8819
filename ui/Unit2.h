// The version dialog: the program's icon, its name, its version line and a
// credit line. Built fresh from Unit2.ui each time it is shown.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TVersionForm;
}

class QLabel;

class TVersionForm : public QDialog {
    Q_OBJECT

public:
    explicit TVersionForm(QWidget* owner);
    ~TVersionForm() override;

    QLabel* Image1() const;
    QLabel* Label1() const;
    QLabel* Label2() const;
    QLabel* Label3() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TVersionForm> ui;
};

// The dialog while it is shown; null otherwise.
extern TVersionForm* VersionForm;

// Creates the dialog owned by `owner`, shows it modally and frees it.
void ShowVersionDialog(QWidget* owner);
