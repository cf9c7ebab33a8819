// A pane's lines as a Qt list model: one row per line of a rowsmith::LineList,
// shown decoded from the encoding the lines are held in (bytes that do not
// decode show as U+FFFD); the bytes themselves are never changed by showing them.
#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/lines/line_list.h"
#include "core/lines/line_selection.h"
#include "core/text/char_bounds.h"
#include "core/text/codec.h"
#include "core/text/encoding.h"

class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // A row shows at most this many bytes of its line: more than the widest
    // screen holds at the panes' font, and never more work for a line of
    // 100 MB than for a short one.
    static constexpr std::size_t kShownBytes = 1024;

    explicit LineListModel(QObject* parent = nullptr);
    ~LineListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display role is the line's shown text (see ShownText).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const rowsmith::LineList& lines() const { return lines_; }
    // The model's lines become `lines` (a cheap shared copy); views reset.
    void setLines(const rowsmith::LineList& lines);
    // The model's lines become `lines`, which has as many lines as before
    // (the result of a conversion pass): views keep their selection, caret
    // line and scroll position. With another line count it is setLines().
    void updateLines(const rowsmith::LineList& lines);
    // Line `row` becomes `text`.
    void replaceLine(int row, std::string_view text);
    // The lines are shown as text held in `encoding` (Shift-JIS at first).
    void setEncoding(rowsmith::Encoding encoding);

    // What a row shows of `line`: its first kShownBytes bytes decoded with the
    // model's encoding; a character cut at that bound is left out.
    QString shownText(std::string_view line) const { return decoded(line, 0, kShownBytes); }
    // A part of line `row` as shown: up to `bytes` bytes from the start of
    // the character that holds byte `from`, decoded as shownText() decodes.
    // Finding that start reads at most CharacterStarts::kSpacing bytes back,
    // however long the line: the starts of a long line are read once, the
    // first time a part of it is asked for after the line or the encoding
    // last changed.
    struct ShownPart {
        std::size_t start = 0; // the byte of the line the text begins at
        QString text;
    };
    ShownPart shownFrom(int row, std::size_t from, std::size_t bytes) const;

    // The work of finding where characters start, counted in bytes read
    // since the model was made: looking back from a byte, and reading the
    // starts of long lines.
    struct StartWork {
        std::size_t lookedBack = 0;
        std::size_t indexed = 0;
    };
    StartWork startWork() const { return startWork_; }
    // This model keeps the starts it reads with those of `other` (the two
    // panes, which mostly show the same lines): a line shown in both is read
    // once.
    void shareStartsWith(LineListModel& other) { starts_ = other.starts_; }
    // The lines of `rows` whole, decoded with the model's encoding, in their
    // order, with a line feed between two lines. Rows past the last line are
    // left out. Work and memory grow with the text alone.
    QString text(const rowsmith::LineSelection& rows) const;

private:
    QString decoded(std::string_view line, std::size_t start, std::size_t bytes) const;
    // The lines changed: the starts this model read go.
    void forgetStarts();

    rowsmith::LineList lines_;
    rowsmith::Encoding encoding_ = rowsmith::Encoding::ShiftJis;
    std::unique_ptr<rowsmith::Codec> codec_;
    // The character starts of the long lines shown since they last changed,
    // by where their bytes lie: each holds a copy of the lines it was read
    // from, so no other line can come to lie there while it is kept, and it
    // goes when the model that read it changes its lines.
    struct LineKey {
        const char* bytes;
        std::size_t size;
        friend bool operator==(const LineKey&, const LineKey&) = default;
    };
    struct LineKeyHash {
        std::size_t operator()(const LineKey& key) const {
            return std::hash<const char*>()(key.bytes) ^ key.size;
        }
    };
    struct Kept {
        rowsmith::CharacterStarts starts;
        rowsmith::LineList lines; // the lines read from (shared, not copied)
        const LineListModel* reader;
    };
    using Starts = std::unordered_map<LineKey, Kept, LineKeyHash>;
    std::shared_ptr<Starts> starts_ = std::make_shared<Starts>();
    mutable StartWork startWork_;
};
