// The reading rules: splitting in pieces gives the lines of splitting at once,
// and writing those lines with CR LF and reading them again gives them back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/line_list.h"
#include "core/line_splitter.h"

using namespace rowsmith;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cut = data[0] % 40 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    LineList whole;
    LineSplitter::Split(text, [&](std::string_view line) { whole.append(line); });

    std::vector<std::string> pieces;
    LineSplitter splitter;
    auto onLine = [&](std::string_view line) { pieces.emplace_back(line); };
    for (std::size_t at = 0; at < text.size(); at += cut)
        splitter.feed(text.substr(at, cut), onLine);
    splitter.finish(onLine);
    if (pieces != whole.toVector())
        __builtin_trap();

    LineList again;
    LineSplitter::Split(*whole.fileImage(), [&](std::string_view line) { again.append(line); });
    if (!(again == whole))
        __builtin_trap();
    return 0;
}
