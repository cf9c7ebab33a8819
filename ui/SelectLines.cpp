#include "SelectLines.h"

#include <QItemSelectionModel>

#include <optional>
#include <utility>

#include "ExceptionGuard.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "LongWork.h"
#include "core/line_matcher.h"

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
        const std::optional<SelectLinesSettings> settings = dialogs_.selectLines(window_, last_);
        if (!settings)
            return;
        // Kept also when the pattern does not compile, so it can be mended.
        last_ = *settings;
        select(*settings);
    });
}

void SelectLinesCommand::select(const SelectLinesSettings& settings) {
    rowsmith::MatchRule rule;
    rule.kind = settings.kind;
    rule.pattern = settings.text.toStdString();
    rule.invert = settings.invert;
    std::optional<rowsmith::LineMatcher> matcher;
    try {
        matcher.emplace(rule, heldEncoding_());
    } catch (const rowsmith::PatternError& error) {
        tell(QString::fromUtf8(error.what()));
        return;
    }

    std::optional<rowsmith::LineSelection> found;
    {
        LongWork work(window_);
        found = rowsmith::SelectMatchingLines(
            Pane::ModelOf(pane_)->lines(), *matcher,
            work.delayedProgress(kCaption, QStringLiteral("行を探しています..."), progressDelay_));
        // Cancelled: the selection stays as it was.
        if (!found)
            return;
        if (!found->empty()) {
            const rowsmith::LineSelection chosen =
                settings.addToSelection ? Union(Pane::Selection(pane_), *found) : *found;
            // Emptied first: Qt compares the old selection with the new one
            // range by range, which takes ages when both are large.
            pane_->selectionModel()->clearSelection();
            Pane::Select(pane_, chosen);
            const QModelIndex first =
                pane_->model()->index(static_cast<int>(found->ranges().front().first), 0);
            pane_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            pane_->scrollTo(first);
            return;
        }
    }
    tell(QStringLiteral("一致する行はありません"));
}

void SelectLinesCommand::tell(const QString& text) {
    dialogs_.message(window_, kCaption, text);
}
