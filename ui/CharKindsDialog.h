// The dialog "文字種変換": for each kind of character (英字, 数字, 記号,
// スペース, カタカナ) whether it stays, becomes half-width or becomes
// full-width, and whether hiragana become katakana or katakana hiragana.
// Built from CharKindsDialog.ui.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "core/convert/char_kinds.h"

namespace Ui {
class CharKindsDialog;
}

class CharKindsDialog : public QDialog {
    Q_OBJECT

public:
    explicit CharKindsDialog(QWidget* parent = nullptr);
    ~CharKindsDialog() override;

    void setKinds(const rowsmith::CharKinds& kinds);
    rowsmith::CharKinds kinds() const;

private:
    std::unique_ptr<Ui::CharKindsDialog> ui;
};

// The short line saying what `kinds` do, such as "英数字→半角、カナ→全角";
// "変換なし" when they change nothing.
QString KindsSummary(const rowsmith::CharKinds& kinds);
