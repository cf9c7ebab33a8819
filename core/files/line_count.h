// The number of lines LineSplitter (core/lines/line_splitter.h) reads in a text,
// counted without splitting it: a line ends at each LF, at each CR not
// followed by an LF, and at the end when the last byte is no break.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/files/file_ops.h"
#include "core/lines/line_selection.h"

namespace rowsmith {

// Counts the lines of bytes given piece by piece, in order.
class LineCounter {
public:
    void add(std::string_view piece);
    std::uint64_t lines() const { return ends_ + (last_ != '\n'); }

private:
    // The breaks whose end is known: a CR at the very end waits for the
    // byte after it.
    std::uint64_t ends_ = 0;
    char last_ = '\n';
};

// The lines of the file at `path`, read to its end; none when it cannot be
// read.
std::optional<std::uint64_t> CountFileLines(FileOps& ops, const char* path);

// The same, counted on a thread of its own (or, when no thread can be had,
// when the answer is asked for): `ops` is then called from two threads at
// once. The future waits for the thread when it goes.
std::future<std::optional<std::uint64_t>> CountFileLinesAside(FileOps& ops, std::string path);

// The lines among the first `lines` lines (counted from 0) that `ranges`
// hold: the most lines a conversion over those ranges can have in scope.
// Ranges that overlap count twice; the sum stops at the largest value.
std::uint64_t LinesInRanges(std::span<const LineSelection::Range> ranges, std::uint64_t lines);

} // namespace rowsmith
