#include "CharKinds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "CharKindsDialog.h"

CharKindsControls::CharKindsControls(QWidget* page, QGroupBox* itemsBox, QWidget* before,
                                     QWidget* window)
    : QObject(window), window_(window),
      checkBox_(new QCheckBox(QStringLiteral("文字種変換を有効にする"), page)),
      button_(new QPushButton(QStringLiteral("設定(&K)..."), page)), summary_(new QLabel(page)),
      sign_(new QLabel(QStringLiteral("＋文字種"), itemsBox)) {
    checkBox_->setObjectName(QStringLiteral("CheckBoxK1"));
    button_->setObjectName(QStringLiteral("ButtonK1"));
    summary_->setObjectName(QStringLiteral("LabelK1"));
    sign_->setObjectName(QStringLiteral("LabelD4"));
    // Below the radio buttons, as the page's own controls are placed.
    checkBox_->setGeometry(8, 100, 217, 17);
    button_->setGeometry(8, 120, 89, 23);
    summary_->setGeometry(8, 146, 217, 28);
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // On the box's frame, right of its title.
    sign_->setGeometry(58, 0, 52, 14);
    sign_->setAutoFillBackground(true);
    sign_->setAccessibleName(QStringLiteral("文字種変換が有効"));
    QWidget::setTabOrder(before, checkBox_);
    QWidget::setTabOrder(checkBox_, button_);
    connect(checkBox_, &QCheckBox::toggled, this, &CharKindsControls::update);
    connect(button_, &QPushButton::clicked, this, &CharKindsControls::openDialog);
    update();
}

void CharKindsControls::readInto(rowsmith::OptionState& options) const {
    options.CheckBoxK1 = checkBox_->isChecked();
    options.Kinds = kinds_;
}

void CharKindsControls::openDialog() {
    CharKindsDialog dialog(window_);
    dialog.setKinds(kinds_);
    if (dialog.exec() == QDialog::Accepted) {
        kinds_ = dialog.kinds();
        update();
    }
}

void CharKindsControls::update() {
    const bool on = checkBox_->isChecked();
    const QString what = KindsSummary(kinds_);
    summary_->setText(what);
    summary_->setEnabled(on);
    sign_->setVisible(on);
    sign_->setAccessibleDescription(what);
}
