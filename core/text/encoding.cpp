/*
 * Maps each Encoding to its displayed name, iconv code set and byte-order mark through one table
 * indexed by the enum's value, and builds the file-level helpers on it. TypedEncoder turns typed
 * UTF-8 into held bytes by trying a list of iconv code sets: the whole text through the first one,
 * and if that fails, each character through each code set in turn. EncodeTyped and
 * FirstUnencodable go through that encoder, and Utf8Of encodes Basic Multilingual Plane characters
 * by hand.
 */
#include "core/text/encoding.h"

#include <array>
#include <span>

#include "core/text/codec.h"

namespace rowsmith {

namespace {

struct EncodingFacts {
    std::string_view name; // as the user sees it
    const char* iconvName; // the iconv code set
    std::string_view mark; // the byte-order mark, if it has one
};

// In the order of the enumeration.
constexpr EncodingFacts kFacts[] = {
    {"Shift_JIS", "CP932", ""},
    // EUC-JP with the characters Windows adds (circled digits and the like),
    // which files converted from Shift-JIS often hold.
    {"EUC-JP", "EUC-JP-MS", ""},
    {"UTF-8", "UTF-8", "\xEF\xBB\xBF"},
    {"UTF-16LE", "UTF-16LE", "\xFF\xFE"},
    {"UTF-16BE", "UTF-16BE", "\xFE\xFF"},
};

// Indexes kFacts by the enumerator's value, so Utf16LE (3) reads the fourth entry; the table's
// order must follow the enum's.
const EncodingFacts& FactsOf(Encoding e) {
    return kFacts[static_cast<std::size_t>(e)];
}

} // namespace

std::string_view ByteOrderMark(Encoding e) {
    return FactsOf(e).mark;
}

std::string_view HeadBytes(const TextFormat& format) {
    if (!format.byteOrderMark)
        return {};
    const std::string_view own = ByteOrderMark(format.encoding);
    // A mark read into a Shift-JIS or EUC-JP file keeps UTF-8's bytes: {ShiftJis, true} gives EF
    // BB BF.
    return own.empty() ? ByteOrderMark(Encoding::Utf8) : own;
}

const char* IconvName(Encoding e) {
    return FactsOf(e).iconvName;
}

LeadByteSet LeadBytesFor(Encoding e) {
    return e == Encoding::ShiftJis ? LeadByteSet::Cp932() : LeadByteSet::Empty();
}

std::string_view EncodingName(Encoding e) {
    return FactsOf(e).name;
}

std::string FormatName(const TextFormat& format) {
    std::string name(EncodingName(format.encoding));
    if (format.byteOrderMark)
        name += " (BOM付き)";
    return name;
}

std::optional<std::string> EncodeTyped(Encoding e, std::string_view utf8) {
    return TypedEncoder(e)(utf8);
}

TypedEncoder::TypedEncoder(Encoding e) {
    static constexpr std::array<const char*, 2> kShiftJis = {"CP932", "SHIFT_JIS"};
    static constexpr std::array<const char*, 2> kEucJp = {"EUC-JP-MS", "EUC-JP"};
    static constexpr std::array<const char*, 1> kUtf8 = {"UTF-8"};
    // UTF-16 files hold UTF-8, so every encoding but Shift-JIS and EUC-JP gets the single UTF-8
    // code set.
    std::span<const char* const> codeSets = kUtf8;
    if (HeldEncoding(e) == Encoding::ShiftJis)
        codeSets = kShiftJis;
    else if (HeldEncoding(e) == Encoding::EucJp)
        codeSets = kEucJp;
    for (const char* codeSet : codeSets)
        codecs_.push_back(std::make_unique<Codec>(codeSet));
}

TypedEncoder::~TypedEncoder() = default;

std::optional<std::string> TypedEncoder::operator()(std::string_view utf8) const {
    // The common case: the first code set takes the whole text in one call.
    if (auto whole = codecs_.front()->fromUtf8(utf8))
        return whole;
    std::string out;
    // Character by character, so that each may take the code set that has it.
    for (std::size_t i = 0; i < utf8.size();) {
        // The lead byte gives the length, so 0xE3 makes n 3 and any byte below 0xC0 is taken
        // alone; substr clips n at the text's end.
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        const std::string_view character = utf8.substr(i, n);
        std::optional<std::string> bytes;
        for (const auto& codec : codecs_) {
            if ((bytes = codec->fromUtf8(character)))
                break;
        }
        // One character that no code set holds fails the whole text.
        if (!bytes)
            return std::nullopt;
        out += *bytes;
        i += character.size();
    }
    return out;
}

std::string FirstUnencodable(Encoding e, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        // Here a character is its first byte plus every continuation byte (10xxxxxx) after it, so
        // a three-byte kana is tested as one piece.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        const std::string_view character = utf8.substr(i, n);
        if (!EncodeTyped(e, character))
            return std::string(character);
        i += n;
    }
    return {};
}

std::string Utf8Of(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Everything from U+0800 up takes three bytes: U+3042 gives E3 81 82.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace rowsmith
