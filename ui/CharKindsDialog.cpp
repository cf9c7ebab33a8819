/*
 * Shows a CharKinds value in five width boxes and one kana box and reads it back, mapping each
 * box's current index straight to and from the enum values. KindsSummary turns a CharKinds into
 * the short line shown beside the switch.
 */
#include "CharKindsDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include <array>
#include <utility>

#include "ui_CharKindsDialog.h"

using rowsmith::CharKind;
using rowsmith::CharKinds;
using rowsmith::CharWidth;
using rowsmith::KanaRule;

namespace {

// The boxes of the kinds, in the order of CharKind.
std::array<QComboBox*, rowsmith::kCharKindCount> WidthBoxes(const Ui::CharKindsDialog& ui) {
    // setKinds and kinds() use a box's position in this array as its index into kinds.width, so
    // moving a box here changes which kind it edits.
    return {ui.ComboBoxW1, ui.ComboBoxW2, ui.ComboBoxW3, ui.ComboBoxW4, ui.ComboBoxW5};
}

} // namespace

CharKindsDialog::CharKindsDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CharKindsDialog>()) {
    ui->setupUi(this);
    connect(ui->ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CharKindsDialog::~CharKindsDialog() = default;

// The items of each box stand in the order of CharWidth and KanaRule.
void CharKindsDialog::setKinds(const CharKinds& kinds) {
    const auto boxes = WidthBoxes(*ui);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        boxes[k]->setCurrentIndex(static_cast<int>(kinds.width[k]));
    ui->ComboBoxK1->setCurrentIndex(static_cast<int>(kinds.kana));
}

CharKinds CharKindsDialog::kinds() const {
    CharKinds kinds;
    const auto boxes = WidthBoxes(*ui);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        kinds.width[k] = static_cast<CharWidth>(boxes[k]->currentIndex());
    kinds.kana = static_cast<KanaRule>(ui->ComboBoxK1->currentIndex());
    return kinds;
}

QString KindsSummary(const CharKinds& kinds) {
    if (kinds.changesNothing())
        return QStringLiteral("変換なし");
    // Kinds that go the same way are named together: 英数字 for letters and
    // digits, then 記号, スペース, カナ.
    const auto name = [&](CharWidth w) {
        // name(w) lists the kinds set to width w; an empty result drops that direction from the
        // summary.
        QString names;
        const bool alpha = kinds[CharKind::Alpha] == w;
        const bool digit = kinds[CharKind::Digit] == w;
        if (alpha && digit)
            names += QStringLiteral("英数字");
        else if (alpha)
            names += QStringLiteral("英字");
        else if (digit)
            names += QStringLiteral("数字");
        const std::array<std::pair<CharKind, const char*>, 3> rest = {
            {{CharKind::Symbol, "記号"}, {CharKind::Space, "スペース"}, {CharKind::Kana, "カナ"}}};
        // The separator is added only when a name is already present, so the text never starts
        // with ・.
        for (const auto& [kind, text] : rest) {
            if (kinds[kind] == w)
                names +=
                    (names.isEmpty() ? QString() : QStringLiteral("・")) + QString::fromUtf8(text);
        }
        return names;
    };
    QStringList parts;
    // For example, letters and digits at Half, Kana at Full, 記号 and スペース at any other width, and
    // the kana rule Hiragana give 英数字→半角、カナ→全角、カタカナ→ひらがな.
    if (const QString half = name(CharWidth::Half); !half.isEmpty())
        parts << half + QStringLiteral("→半角");
    if (const QString full = name(CharWidth::Full); !full.isEmpty())
        parts << full + QStringLiteral("→全角");
    // The kana rule is stated after the widths and separately from them.
    if (kinds.kana == KanaRule::Katakana)
        parts << QStringLiteral("ひらがな→カタカナ");
    else if (kinds.kana == KanaRule::Hiragana)
        parts << QStringLiteral("カタカナ→ひらがな");
    return parts.join(QStringLiteral("、"));
}
