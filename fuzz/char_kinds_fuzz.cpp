// The character-kind conversion with random choices over random bytes in
// every encoding lines are held in: nothing is read or written out of bounds;
// a line grows at most KindMapper::kMostGrowth times; converting well-formed
// text again changes nothing (but where half-width katakana are made and
// hiragana then made katakana, which the next pass makes half-width); and the batch
// command's blocks give what the window's pass gives line by line; the bytes
// passed many at a time give what reading every character in turn gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/char_kinds.h"
#include "core/convert/conversion.h"

using namespace rowsmith;

namespace {

void Check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// The mappers of each choice, with the widest vectors and the 16-byte ones,
// made once: making one takes far longer than most inputs.
const std::pair<KindMapper, KindMapper>& MappersOf(const CharKinds& kinds, Encoding held) {
    static std::map<std::pair<std::string, Encoding>, std::pair<KindMapper, KindMapper>> made;
    std::string key;
    for (const CharWidth w : kinds.width)
        key += static_cast<char>('0' + static_cast<int>(w));
    key += static_cast<char>('0' + static_cast<int>(kinds.kana));
    auto found = made.find({key, held});
    if (found == made.end())
        found = made.emplace(std::pair{key, held},
                             std::pair{KindMapper(kinds, held),
                                       KindMapper(kinds, held, KindMapper::Vectors::Sse2)})
                    .first;
    return found->second;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    CharKinds kinds;
    for (CharWidth& w : kinds.width)
        w = static_cast<CharWidth>(in.ConsumeIntegralInRange(0, 2));
    kinds.kana = static_cast<KanaRule>(in.ConsumeIntegralInRange(0, 2));
    const Encoding held = std::vector{Encoding::ShiftJis, Encoding::EucJp,
                                      Encoding::Utf8}[in.ConsumeIntegralInRange(0, 2)];
    const std::string text = in.ConsumeRemainingBytesAsString();

    const auto& [mapper, sse2] = MappersOf(kinds, held);
    const std::string once = mapper.convert(text);
    // Bytes passed many at a time give what reading every character gives,
    // with the widest vectors and with the 16-byte ones.
    Check(once == mapper.convertEachCharacter(text));
    Check(once == sse2.convert(text));
    Check(once.size() <= text.size() * KindMapper::kMostGrowth);
    // Bytes behind that may be read (the text's own first ones) are never
    // taken into it.
    {
        const std::string behind =
            text + text.substr(0, std::min<std::size_t>(text.size(), KindMapper::kReadAhead)) +
            std::string(KindMapper::kReadAhead, '\xDE');
        std::string out(text.size() * KindMapper::kMostGrowth + KindMapper::kSlack, '\0');
        out.resize(static_cast<std::size_t>(
            mapper.convertTo(std::string_view(behind).substr(0, text.size()), out.data(),
                             KindMapper::kReadAhead) -
            out.data()));
        Check(out == once);
    }
    // A byte that stands alone although it could begin a longer character
    // may join the bytes a conversion puts behind it: only text without one
    // is the same when converted again.
    bool wellFormed = true;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterLength(held, std::string_view(text).substr(i));
        const auto b = static_cast<unsigned char>(text[i]);
        if (length == 1 && b >= 0x80 && !(held == Encoding::ShiftJis && b >= 0xA1 && b <= 0xDF))
            wellFormed = false;
        i += length;
    }
    if (wellFormed &&
        !(kinds[CharKind::Kana] == CharWidth::Half && kinds.kana == KanaRule::Katakana))
        Check(mapper.convert(once) == once);

    // Lines: the text cut at its breaks, each converted alone, against the
    // blocks of the batch command.
    ConversionSettings settings;
    settings.Kinds = kinds;
    LineConverter lines(settings, held);
    std::string expected;
    std::size_t start = 0;
    std::string cut;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        if (i == text.size() && start == text.size())
            break;
        cut.clear();
        lines.appendConverted(std::string_view(text).substr(start, i - start), cut);
        expected += cut + "\r\n";
        start = i + 1 + (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n');
        i = start - 1;
    }
    BlockConverter block(settings, held, LineBreak::CrLf, {});
    ByteBlock out;
    block.convertAll(text, out);
    Check(out.view() == expected);
    return 0;
}
