/*
 * Shows a LineList's lines as decoded text, whole or in parts. data() and shownFrom() decode
 * through codec_, which setEncoding rebuilds for the held form of the encoding. shownFrom() finds
 * character starts by looking back within short lines. For long lines it uses a CharacterStarts
 * index kept in a map that two models can share, keyed by where the line's bytes lie. Every change
 * of lines or encoding drops the entries this model read. text() decodes the selected lines in
 * runs of about 1 MiB.
 */
#include "LineListModel.h"

#include <algorithm>

LineListModel::LineListModel(QObject* parent)
    : QAbstractListModel(parent),
      codec_(std::make_unique<rowsmith::Codec>(rowsmith::IconvName(rowsmith::Encoding::ShiftJis))) {
}

namespace {

// The long lines whose starts are kept at once; past it they are read again
// as they come on screen (a screen holds far fewer).
constexpr std::size_t kKeptStarts = 512;

} // namespace

// The shared map may outlive this model: its entries go, so none keeps this model's address as its
// reader.
LineListModel::~LineListModel() {
    forgetStarts();
}

void LineListModel::forgetStarts() {
    // Only the entries this model read; those the other pane read stay.
    std::erase_if(*starts_, [this](const auto& kept) { return kept.second.reader == this; });
}

void LineListModel::setEncoding(rowsmith::Encoding encoding) {
    encoding_ = encoding;
    forgetStarts();
    // Decodes the held form of the encoding, which CharacterStarts::held() is also compared with.
    codec_ =
        std::make_unique<rowsmith::Codec>(rowsmith::IconvName(rowsmith::HeldEncoding(encoding)));
    if (!lines_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int LineListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no valid parent has rows.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return shownText(lines_[static_cast<std::size_t>(index.row())]);
}

LineListModel::ShownPart LineListModel::shownFrom(int row, std::size_t from,
                                                  std::size_t bytes) const {
    const std::string_view line = lines_[static_cast<std::size_t>(row)];
    // A `from` past the end is taken as the line's end.
    from = std::min(from, line.size());
    ShownPart part;
    // A line of at most kSpacing bytes is looked back in directly; indexing it would read as much.
    if (line.size() <= rowsmith::CharacterStarts::kSpacing) {
        part.start = rowsmith::CharacterStart(line, from, encoding_, 0, &startWork_.lookedBack);
    } else {
        const LineKey key{line.data(), line.size()};
        auto found = starts_->find(key);
        // Rebuilt when the line is missing or was indexed for another held encoding, since a
        // sharing model may show the line in its own encoding.
        if (found == starts_->end() ||
            found->second.starts.held() != rowsmith::HeldEncoding(encoding_)) {
            // When full, the map is emptied whole: at 512 entries the next new long line leaves
            // one entry.
            if (starts_->size() >= kKeptStarts)
                starts_->clear();
            found = starts_
                        ->insert_or_assign(
                            key, Kept{rowsmith::CharacterStarts(line, encoding_), lines_, this})
                        .first;
            startWork_.indexed += line.size();
        }
        part.start = found->second.starts.startOf(line, from, &startWork_.lookedBack);
    }
    part.text = decoded(line, part.start, bytes);
    return part;
}

QString LineListModel::decoded(std::string_view line, std::size_t start, std::size_t bytes) const {
    const std::string_view shown = line.substr(start, bytes);
    // Only a part with bytes after it can end in a cut character; a line that ends in a bad byte
    // keeps its U+FFFD.
    const bool cut = start + bytes < line.size();
    const std::string utf8 = codec_->toUtf8(shown);
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The bytes at the bound may be the start of a character whose end was cut
    // off (up to three bytes of one in UTF-8).
    for (int i = 0; cut && i < 3 && text.endsWith(QChar(QChar::ReplacementCharacter)); ++i)
        text.chop(1);
    return text;
}

void LineListModel::setLines(const rowsmith::LineList& lines) {
    beginResetModel();
    lines_ = lines;
    forgetStarts();
    endResetModel();
}

void LineListModel::updateLines(const rowsmith::LineList& lines) {
    // Another line count cannot keep the rows, so the views reset.
    if (lines.size() != lines_.size()) {
        setLines(lines);
        return;
    }
    lines_ = lines;
    forgetStarts();
    if (!lines_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

void LineListModel::replaceLine(int row, std::string_view text) {
    // All the starts this model read are dropped, not only this row's.
    lines_.replace(static_cast<std::size_t>(row), text);
    forgetStarts();
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

QString LineListModel::text(const rowsmith::LineSelection& rows) const {
    // Decoded a run of lines at a time into a text reserved once: never more
    // than one run of bytes held beside the text.
    constexpr std::size_t kRunBytes = std::size_t{1} << 20;
    const auto inRange = [this](const rowsmith::LineSelection::Range& range, auto each) {
        for (std::size_t i = range.first; i <= range.last && i < lines_.size(); ++i)
            each(lines_[i]);
    };
    // A byte never decodes into more than one UTF-16 unit, a line feed is one.
    std::size_t units = 0;
    for (const auto& range : rows.ranges())
        inRange(range, [&](std::string_view line) { units += line.size() + 1; });
    QString text;
    text.reserve(static_cast<qsizetype>(units));
    std::string run;
    const auto decodeRun = [&] {
        const std::string utf8 = codec_->toUtf8(run);
        text.append(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        run.clear();
    };
    bool first = true;
    for (const auto& range : rows.ranges()) {
        inRange(range, [&](std::string_view line) {
            if (!first)
                run.push_back('\n');
            first = false;
            run.append(line);
            // A run is decoded only after a whole line, so no character is split between two runs;
            // a single line over 1 MiB is decoded at once.
            if (run.size() >= kRunBytes)
                decodeRun();
        });
    }
    // Decodes what is left after the last full run, which may be nothing.
    decodeRun();
    return text;
}
