// The conversion of a whole block of lines at once, for text that streams
// through: the lines are found by a vectorised scan, and each one goes
// straight from the bytes read into one output block (the prefix, the line
// with its case converted, the tail and the break, each written once where it
// belongs). Blocks can be converted side by side, one converter each, once
// each knows where it stands: the index of its first line and how many lines
// in scope come before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/conversion.h"
#include "core/lines/big_buffer.h"
#include "core/lines/line_selection.h"
#include "core/text/codepage.h"
#include "core/text/encoding.h"

namespace rowsmith {

// Output bytes written through a cursor: room is asked for first, then the
// bytes written are committed.
class ByteBlock {
public:
    explicit ByteBlock(std::size_t capacity = 0);

    // Room for `n` more bytes (growing keeps what is there); where they go.
    char* reserveMore(std::size_t n);
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view bytes);

    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    BigBytes data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// Which lines a conversion rewrites: those in the ranges (none: every line)
// for which the predicate holds (none: every line). The others pass
// unchanged, but for their break, and take no number.
struct LineScope {
    const std::vector<LineSelection::Range>* ranges = nullptr;
    // Asked once for each line, in order, from one thread; each converter
    // holds its own copy.
    std::function<bool(std::string_view line)> matches;
};

class BlockConverter {
public:
    // Numbers are written in the characters of `held`.
    BlockConverter(const ConversionSettings& settings, const LeadByteSet& leadBytes,
                   LineBreak lineBreak, LineScope scope, Encoding held = Encoding::ShiftJis);
    // Lines held in `held`, with its lead bytes.
    BlockConverter(const ConversionSettings& settings, Encoding held, LineBreak lineBreak,
                   LineScope scope);

    // Another encoding's lead bytes from here on.
    void setLeadBytes(const LeadByteSet& leadBytes) { converter_.setLeadBytes(leadBytes); }
    // Lines held in another encoding from here on: its lead bytes and its
    // characters for the numbers.
    void setEncoding(Encoding held);
    // Another predicate from the next scan on.
    void setMatches(std::function<bool(std::string_view line)> matches) {
        scope_.matches = std::move(matches);
    }

    // 1. Finds the lines of `text`, which holds whole lines, each with its
    // whole break (a CR at the end is one: what follows is no LF), but the
    // last when the input ends there without one. Asks the predicate.
    void scan(std::string_view text);
    std::size_t lineCount() const { return lineCount_; }

    // 2. Where the block stands: the index of its first line and how many
    // lines in scope come before it. Returns how many of its own are in scope.
    // Throws UnwritableNumberError when one of them would get a number its
    // format cannot write (only that block can: it names the first such line).
    std::uint64_t place(std::uint64_t firstLine, std::uint64_t scopedBefore);

    // 3. Appends the converted lines to `out`. Once `out` holds `flushAt`
    // bytes or more, it goes to `flush`, which empties it. Returns whether a
    // number was wider than its width.
    bool convert(ByteBlock& out, std::size_t flushAt, const std::function<void(ByteBlock&)>& flush);

    // 1 to 3 over a whole text at once.
    bool convertAll(std::string_view text, ByteBlock& out);

private:
    struct Line {
        std::size_t end;  // the text ends here, its break begins
        std::size_t next; // the next line begins here
    };

    // convert() a line at a time, through LineConverter (for replaced text).
    bool convertEachLine(ByteBlock& out, std::size_t flushAt,
                         const std::function<void(ByteBlock&)>& flush);

    LineConverter converter_;
    // The encoding given (UTF-16 where the lines are held in UTF-8): the one
    // a number that cannot be written is named in.
    Encoding encoding_;
    std::optional<std::uint64_t> unwritable_; // the first line in scope that cannot be numbered
    LineBreak lineBreak_;
    LineScope scope_;
    std::string_view text_;
    std::vector<Line> lines_; // the first lineCount_ hold the lines found
    std::size_t lineCount_ = 0;
    std::vector<char> matched_; // per line, with a predicate
    std::vector<char> inScope_; // per line, unless every line is
    bool everyLine_ = true;
    std::vector<char> converted_;   // the case of a run of lines, converted
    std::string lineBytes_;         // a line converted, with its text replaced
    std::vector<std::size_t> hits_; // where the bytes of a rule are, in a run
    std::vector<char> replaced_;    // per line of a run: a rule may change it
};

} // namespace rowsmith
