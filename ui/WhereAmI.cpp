/*
 * The position text and the window title are built by plain functions. PositionLabel recomputes
 * the text whenever the pane's model or selection signals a change. Each time, it starts again
 * from the label's original pixel size and shrinks the font until the text fits.
 */
#include "WhereAmI.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>

#include <algorithm>

#include "LinePane.h"

namespace {

QString Grouped(std::uint64_t number) {
    // A fixed English locale groups digits with commas whatever the system locale is. It is built
    // once.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(static_cast<qulonglong>(number));
}

} // namespace

QString PositionText(std::optional<std::int64_t> caretLine, std::int64_t lines,
                     std::uint64_t selected) {
    const QString caret =
        caretLine ? Grouped(static_cast<std::uint64_t>(*caretLine)) : QStringLiteral("-");
    return QStringLiteral("行 %1 / %2　選択 %3 行")
        .arg(caret, Grouped(static_cast<std::uint64_t>(lines)), Grouped(selected));
}

QString WindowTitle(const QString& path, bool modified) {
    if (path.isEmpty())
        return QStringLiteral("Rowsmith");
    // Given "/data/a.txt" while modified, this returns "*a.txt - Rowsmith".
    return (modified ? QStringLiteral("*") : QString()) + QFileInfo(path).fileName() +
           QStringLiteral(" - Rowsmith");
}

PositionLabel::PositionLabel(LinePane* pane, QLabel* label, QObject* parent)
    : QObject(parent), pane_(pane), label_(label), fontPixels_(label->font().pixelSize()) {
    QAbstractItemModel* model = pane->model();
    connect(model, &QAbstractItemModel::modelReset, this, &PositionLabel::refresh);
    connect(model, &QAbstractItemModel::layoutChanged, this, &PositionLabel::refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &PositionLabel::refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &PositionLabel::refresh);
    QItemSelectionModel* selection = pane->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, &PositionLabel::refresh);
    connect(selection, &QItemSelectionModel::currentChanged, this, &PositionLabel::refresh);
    refresh();
}

void PositionLabel::refresh() {
    constexpr int kSmallestPixels = 8;
    const QModelIndex caret = pane_->currentIndex();
    const QString text =
        PositionText(caret.isValid() ? std::optional<std::int64_t>(caret.row() + 1) : std::nullopt,
                     pane_->model()->rowCount(), Pane::Selection(pane_).count());
    QFont font = label_->font();
    int pixels = std::max(fontPixels_, kSmallestPixels);
    font.setPixelSize(pixels);
    // The font shrinks by one pixel at a time and stops at 8, where the text may still be wider
    // than the label.
    while (pixels > kSmallestPixels &&
           QFontMetrics(font).horizontalAdvance(text) > label_->contentsRect().width())
        font.setPixelSize(--pixels);
    // The font is only set when it differs from the current one.
    if (font != label_->font())
        label_->setFont(font);
    label_->setText(text);
}
