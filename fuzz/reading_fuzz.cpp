// The reading rules: splitting in pieces gives the lines of splitting at once,
// with the same breaks whether or not they are asked for; each line followed
// by its break gives the text back; and writing those lines with CR LF and
// reading them again gives them back. Counting lines in the same pieces
// gives their number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/line_count.h"
#include "core/lines/line_list.h"
#include "core/lines/line_splitter.h"

using namespace rowsmith;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cut = data[0] % 40 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    LineList whole;
    LineSplitter::Split(text, [&](std::string_view line) { whole.append(line); });

    std::string kept;
    std::vector<LineEnd> ends;
    LineSplitter::Split(text, [&](std::string_view line, LineEnd end) {
        kept.append(line);
        kept.append(LineEndBytes(end));
        ends.push_back(end);
    });
    if (kept != text || ends.size() != whole.size())
        __builtin_trap();

    std::vector<std::string> pieces, endedPieces;
    std::vector<LineEnd> pieceEnds;
    LineSplitter splitter, telling;
    LineCounter counter;
    auto onLine = [&](std::string_view line) { pieces.emplace_back(line); };
    auto onEnded = [&](std::string_view line, LineEnd end) {
        endedPieces.emplace_back(line);
        pieceEnds.push_back(end);
    };
    for (std::size_t at = 0; at < text.size(); at += cut) {
        splitter.feed(text.substr(at, cut), onLine);
        telling.feed(text.substr(at, cut), onEnded);
        counter.add(text.substr(at, cut));
    }
    splitter.finish(onLine);
    telling.finish(onEnded);
    if (pieces != whole.toVector() || endedPieces != pieces || pieceEnds != ends ||
        counter.lines() != whole.size())
        __builtin_trap();

    LineList again;
    LineSplitter::Split(*whole.fileImage(), [&](std::string_view line) { again.append(line); });
    if (!(again == whole))
        __builtin_trap();
    return 0;
}
