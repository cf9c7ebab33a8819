#include "SelectLines.h"

#include <QItemSelectionModel>

#include <optional>
#include <utility>

#include "ExceptionGuard.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "LongWork.h"
#include "core/convert/line_matcher.h"

namespace {

const QString kCaption = QStringLiteral("行の選択");

// The lines of both selections. Ranges go in in ascending order of their
// first line, so each one merges with the last range at most.
rowsmith::LineSelection Union(const rowsmith::LineSelection& a, const rowsmith::LineSelection& b) {
    rowsmith::LineSelection result;
    auto x = a.ranges().begin();
    auto y = b.ranges().begin();
    while (x != a.ranges().end() || y != b.ranges().end()) {
        const bool fromA = y == b.ranges().end() || (x != a.ranges().end() && x->first < y->first);
        const rowsmith::LineSelection::Range& range = fromA ? *x++ : *y++;
        result.add(range.first, range.last);
    }
    return result;
}

} // namespace

SelectLinesCommand::SelectLinesCommand(LinePane* pane, Dialogs& dialogs,
                                       std::function<rowsmith::Encoding()> heldEncoding,
                                       QWidget* window)
    : QObject(window), pane_(pane), dialogs_(dialogs), heldEncoding_(std::move(heldEncoding)),
      window_(window) {
    setObjectName(QStringLiteral("SelectLines"));
}

void SelectLinesCommand::run() {
    RunGuarded(dialogs_, [this] {
        dialogs_.selectLines(window_, last_,
                             [this](const SelectLinesSettings& settings, QWidget* dialog) {
                                 return press(settings, dialog);
                             });
    });
}

SelectLinesOutcome SelectLinesCommand::press(const SelectLinesSettings& settings, QWidget* dialog) {
    // Kept also when they select nothing, so that the dialog opens with a
    // pattern to mend after a cancel.
    last_ = settings;
    // A failure is shown here, within the dialog's own events; the dialog then
    // stays open as after any press that selected nothing.
    // The outcome is taken only from a search that ended: the compiler may
    // build a returned value in the variable it is assigned to, so a search
    // that throws could leave a half-made outcome there.
    std::optional<SelectLinesOutcome> outcome;
    RunGuarded(dialogs_, [&] { outcome.emplace(select(settings, dialog)); });
    return outcome.value_or(SelectLinesOutcome{});
}

SelectLinesOutcome SelectLinesCommand::select(const SelectLinesSettings& settings,
                                              QWidget* dialog) {
    rowsmith::MatchRule rule;
    rule.kind = settings.kind;
    rule.pattern = settings.text.toStdString();
    rule.invert = settings.invert;
    std::optional<rowsmith::LineMatcher> matcher;
    try {
        matcher.emplace(rule, heldEncoding_());
    } catch (const rowsmith::PatternError& error) {
        tell(dialog, QString::fromUtf8(error.what()));
        return {false, PositionOfUtf8Offset(settings.text, error.byteOffset())};
    }

    std::optional<rowsmith::LineSelection> found;
    {
        LongWork work(dialog);
        found = rowsmith::SelectMatchingLines(
            Pane::ModelOf(pane_)->lines(), *matcher,
            work.delayedProgress(kCaption, QStringLiteral("行を探しています..."), progressDelay_));
        // Cancelled: the selection stays as it was, and the dialog open.
        if (!found)
            return {};
        if (!found->empty()) {
            rowsmith::LineSelection chosen = *found;
            bool added = false;
            if (settings.addToSelection) {
                const rowsmith::LineSelection before = Pane::Selection(pane_);
                added = !before.empty();
                chosen = Union(before, *found);
            }
            // Emptied first: Qt compares the old selection with the new one
            // range by range, which takes ages when both are large.
            pane_->selectionModel()->clearSelection();
            Pane::Select(pane_, chosen);
            const QModelIndex first =
                pane_->model()->index(static_cast<int>(found->ranges().front().first), 0);
            pane_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            pane_->scrollTo(first);
            if (!added)
                emit selectedBy(rule);
            return {true, std::nullopt};
        }
    }
    tell(dialog, QStringLiteral("一致する行はありません"));
    return {};
}

void SelectLinesCommand::tell(QWidget* dialog, const QString& text) {
    dialogs_.message(dialog, kCaption, text);
}

qsizetype PositionOfUtf8Offset(const QString& text, std::size_t utf8Offset) {
    const QStringView view(text);
    std::size_t bytes = 0;
    qsizetype position = 0;
    while (position < view.size()) {
        const qsizetype units = view[position].isHighSurrogate() && position + 1 < view.size() &&
                                        view[position + 1].isLowSurrogate()
                                    ? 2
                                    : 1;
        // As QString::toStdString made the pattern's bytes, a lone surrogate too.
        bytes += static_cast<std::size_t>(view.mid(position, units).toUtf8().size());
        if (bytes > utf8Offset)
            break;
        position += units;
    }
    return position;
}
