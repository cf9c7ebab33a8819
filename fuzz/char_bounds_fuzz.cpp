// Where characters start, read forward and looked back at, agrees on any
// bytes in every held encoding: from the line's start, from any start known in
// front, and through the starts kept for a long line; the display decoder
// steps as the rule does, and the case conversion changes letters only where
// the rule finds characters of one byte. The first byte picks the encoding
// and how often the text repeats to make a long line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/convert/transforms.h"
#include "core/text/char_bounds.h"
#include "core/text/display_decoder.h"

using namespace rowsmith;

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

std::vector<std::size_t> StartsReadForward(std::string_view text, Encoding held) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(held, text.substr(at));
        Check(length >= 1 && length <= 4);
        for (std::size_t i = 0; i < length && at + i < text.size(); ++i)
            starts.push_back(at);
        at += length;
    }
    return starts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static const Encoding kHeld[] = {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8};
    const Encoding held = kHeld[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::size_t> forward = StartsReadForward(text, held);

    for (std::size_t i = 0; i < text.size(); ++i) {
        Check(CharacterStart(text, i, held) == forward[i]);
        Check(CharacterStart(text, i, held, forward[i * data[0] / 256]) == forward[i]);
    }

    static DisplayDecoder decoders[] = {DisplayDecoder(Encoding::ShiftJis),
                                        DisplayDecoder(Encoding::EucJp),
                                        DisplayDecoder(Encoding::Utf8)};
    DisplayDecoder& decoder = decoders[data[0] % 3];
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(held, text.substr(at)))
        Check(decoder.characterLength(text.substr(at)) == CharacterLength(held, text.substr(at)));

    const std::string upper = ConvertLetterCase(text, true, false, LeadBytesFor(held));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool single = forward[i] == i && (i + 1 == text.size() || forward[i + 1] == i + 1);
        Check((upper[i] != text[i]) == (single && text[i] >= 'a' && text[i] <= 'z'));
    }

    // The text over and over, past a few spacings of the starts kept.
    std::string line;
    const std::size_t repeats = data[0] / 3 % 8 + 1;
    while (line.size() < repeats * CharacterStarts::kSpacing)
        line += text;
    const std::vector<std::size_t> lineForward = StartsReadForward(line, held);
    const CharacterStarts starts(line, held);
    const std::size_t stride = text.size() % 61 + 1;
    for (std::size_t pos = 0; pos < line.size(); pos += stride) {
        std::size_t read = 0;
        Check(starts.startOf(line, pos, &read) == lineForward[pos]);
        Check(read <= CharacterStarts::kMostRead);
    }
    return 0;
}
