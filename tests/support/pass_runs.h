// Running a conversion the two ways the program does: the window's pass over
// a working pane, and the batch command's block converter over the bytes of
// a file, block by block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/conversion.h"

namespace pass_runs {

// A working pane, its selection, the undo snapshot and the two flags, with
// the messages a pass shows.
struct Pass {
    rowsmith::LineList lines;
    rowsmith::LineSelection selection;
    rowsmith::LineList undo{"earlier snapshot"};
    bool modified = false;
    bool undoEnabled = false;
    std::vector<rowsmith::ErrorKind> shown;

    void run(const rowsmith::OptionState& options,
             rowsmith::Encoding encoding = rowsmith::Encoding::ShiftJis) {
        rowsmith::RunConversion(
            options, {lines, selection, undo, modified, undoEnabled, nullptr, encoding},
            [this](rowsmith::ErrorKind k) { shown.push_back(k); },
            rowsmith::LeadBytesFor(encoding));
    }
    std::vector<std::string> all() const { return lines.toVector(); }
};

// The bytes of `text` (lines ending in LF) converted in blocks of
// `blockLines` lines, each block placed after the one before as the batch
// command places it, with CR LF after every line.
inline std::string ConvertInBlocks(const rowsmith::ConversionSettings& settings,
                                   rowsmith::Encoding encoding, std::string_view text,
                                   std::size_t blockLines, const rowsmith::LineScope& scope = {}) {
    std::string out;
    std::uint64_t firstLine = 0, scoped = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        for (std::size_t n = 0; n < blockLines && end < text.size(); ++n)
            end = text.find('\n', end) + 1;
        rowsmith::BlockConverter converter(settings, rowsmith::LeadBytesFor(encoding),
                                           rowsmith::LineBreak::CrLf, scope, encoding);
        converter.scan(text.substr(at, end - at));
        scoped += converter.place(firstLine, scoped);
        firstLine += converter.lineCount();
        rowsmith::ByteBlock block;
        converter.convert(block, static_cast<std::size_t>(-1), [](rowsmith::ByteBlock&) {});
        out.append(block.view());
        at = end;
    }
    return out;
}

} // namespace pass_runs
