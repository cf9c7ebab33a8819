#include "core/text/display_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/text/char_bounds.h"
#include "core/text/codec.h"

namespace rowsmith {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

} // namespace

bool IsAscii(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & kHighBits)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & kHighBits)
                break;
            i += 8;
        }
        if (i == n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = chars::Utf8Sequence(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// One character's decoding. `size` is the length of its UTF-8 (kLong when it
// did not fit: the line then goes through Codec); `step` how many bytes it takes.
struct Entry {
    std::uint8_t step = 1;
    std::uint8_t size = 0;
    char bytes[4] = {};
    static constexpr std::uint8_t kLong = 0xFF;
    std::string_view text() const { return {bytes, size == kLong ? 0u : size}; }
};

struct DisplayDecoder::Table {
    Encoding held;
    bool eucJp;
    bool anyLong = false;
    std::array<Entry, 256> single; // a byte from 0x80 on, alone
    std::vector<Entry> pair;       // [first << 8 | second]
    std::vector<Entry> triple;     // EUC-JP: 0x8F and [second << 8 | third]
    // Whether a pair is one character, from two small tables: the pair is
    // when bit leadKind[first] of trailKinds[second] is set (kind 0: starts
    // no pair). Kept apart from the entries so that finding where the next
    // character starts waits on no load from the large table.
    std::array<std::uint8_t, 256> leadKind{};
    std::array<std::uint8_t, 256> trailKinds{};
    std::size_t pairStep(unsigned first, unsigned second) const {
        return 1 + ((trailKinds[second] >> leadKind[first]) & 1);
    }

    const Entry& lookup(const unsigned char* p, std::size_t rest) const {
        if (rest == 1)
            return single[p[0]];
        if (eucJp && p[0] == 0x8F)
            return rest >= 3 ? triple[p[1] << 8 | p[2]] : single[0x8F];
        return pair[p[0] << 8 | p[1]];
    }
};

namespace {

std::shared_ptr<const DisplayDecoder::Table> BuildTable(Encoding held, Codec& codec) {
    auto table = std::make_shared<DisplayDecoder::Table>();
    table->eucJp = held == Encoding::EucJp;
    table->held = held;
    table->pair.resize(1 << 16);
    if (table->eucJp)
        table->triple.resize(1 << 16);

    // Every character is asked for at once: each followed by a line feed,
    // which no character of either encoding holds, so the answer splits there.
    std::string codes;
    std::vector<Entry*> asked;
    auto ask = [&](std::initializer_list<unsigned char> code, Entry& entry) {
        entry.step = static_cast<std::uint8_t>(code.size());
        for (unsigned char c : code)
            codes += static_cast<char>(c);
        codes += '\n';
        asked.push_back(&entry);
    };
    auto length = [&](std::initializer_list<unsigned char> code) {
        std::string bytes;
        for (unsigned char c : code)
            bytes += static_cast<char>(c);
        return CharacterLength(table->held, bytes);
    };
    for (unsigned b = 0; b < 0x80; ++b) {
        table->single[b].size = 1;
        table->single[b].bytes[0] = static_cast<char>(b);
    }
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        ask({static_cast<unsigned char>(b)}, table->single[b]);
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
        if (table->eucJp && first == 0x8F)
            continue;
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const auto a = static_cast<unsigned char>(first),
                       b = static_cast<unsigned char>(second);
            if (length({a, b}) == 2)
                ask({a, b}, table->pair[first << 8 | second]);
        }
    }
    if (table->eucJp) {
        for (unsigned second = 0; second <= 0xFF; ++second)
            for (unsigned third = 0; third <= 0xFF; ++third) {
                const auto b = static_cast<unsigned char>(second),
                           c = static_cast<unsigned char>(third);
                if (length({0x8F, b, c}) == 3)
                    ask({0x8F, b, c}, table->triple[second << 8 | third]);
            }
    }

    const std::string decoded = codec.toUtf8(codes);
    std::size_t at = 0;
    for (Entry* entry : asked) {
        const std::size_t end = decoded.find('\n', at);
        if (end == std::string::npos)
            throw std::logic_error("DisplayDecoder: the code table did not decode in full");
        const std::size_t size = end - at;
        if (size > sizeof entry->bytes) {
            entry->size = Entry::kLong;
            table->anyLong = true;
        } else {
            entry->size = static_cast<std::uint8_t>(size);
            std::memcpy(entry->bytes, decoded.data() + at, size);
        }
        at = end + 1;
    }
    // A byte that starts no character of two or three bytes with the next
    // decodes alone.
    for (unsigned first = 0; first <= 0xFF; ++first)
        for (unsigned second = 0; second <= 0xFF; ++second) {
            Entry& e = table->pair[first << 8 | second];
            if (e.step != 2)
                e = table->single[first];
        }
    for (Entry& e : table->triple)
        if (e.step != 3)
            e = table->single[0x8F];
    // Lead bytes that pair with the same second bytes share a kind.
    std::vector<std::array<bool, 256>> kinds(1); // kind 0: pairs with none
    for (unsigned first = 0; first <= 0xFF; ++first) {
        std::array<bool, 256> pairs{};
        for (unsigned second = 0; second <= 0xFF; ++second)
            pairs[second] = table->pair[first << 8 | second].step == 2;
        auto kind = std::find(kinds.begin(), kinds.end(), pairs);
        if (kind == kinds.end()) {
            if (kinds.size() == 8)
                throw std::logic_error("DisplayDecoder: too many kinds of lead byte");
            kind = kinds.insert(kinds.end(), pairs);
        }
        table->leadKind[first] = static_cast<std::uint8_t>(kind - kinds.begin());
    }
    for (std::size_t kind = 1; kind < kinds.size(); ++kind)
        for (unsigned second = 0; second <= 0xFF; ++second)
            if (kinds[kind][second])
                table->trailKinds[second] |= static_cast<std::uint8_t>(1u << kind);
    return table;
}

} // namespace

DisplayDecoder::DisplayDecoder(Encoding held) : held_(held) {
    if (held == Encoding::ShiftJis || held == Encoding::EucJp)
        table_ = BuildTable(held, codec());
}

Codec& DisplayDecoder::codec() {
    if (!codec_)
        codec_ = std::make_unique<Codec>(IconvName(held_));
    return *codec_;
}

DisplayDecoder::~DisplayDecoder() = default;
DisplayDecoder::DisplayDecoder(DisplayDecoder&&) noexcept = default;
DisplayDecoder& DisplayDecoder::operator=(DisplayDecoder&&) noexcept = default;

DisplayDecoder::DisplayDecoder(const DisplayDecoder& other)
    : held_(other.held_), table_(other.table_) {}

DisplayDecoder& DisplayDecoder::operator=(const DisplayDecoder& other) {
    if (this != &other)
        *this = DisplayDecoder(other);
    return *this;
}

void DisplayDecoder::decode(std::string_view bytes, std::string& out) {
    std::string buffer;
    out.append(decodeInto(bytes, buffer));
}

std::string_view DisplayDecoder::decodeInto(std::string_view bytes, std::string& buffer) {
    if (!table_) {
        if (IsValidUtf8(bytes))
            return bytes;
        buffer = codec().toUtf8(bytes);
        return buffer;
    }
    const Table& t = *table_;
    if (t.anyLong) [[unlikely]] {
        buffer = codec().toUtf8(bytes);
        return buffer;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // No character gives more than four bytes for each byte it takes; behind
    // the room for them, the step of a character at each position.
    const std::size_t room = 4 * n + 4;
    if (buffer.size() < room + n)
        buffer.resize(room + n);
    char* const begin = buffer.data();
    auto* const steps = reinterpret_cast<unsigned char*>(begin + room);
    // Where each character starts depends on where the one before started;
    // with the step at every position worked out first (no position waits
    // on another), that chain is one load long.
    for (std::size_t j = 0; j + 1 < n; ++j)
        steps[j] = static_cast<unsigned char>(t.pairStep(p[j], p[j + 1]));
    char* o = begin;
    std::size_t i = 0;
    auto put = [&](const Entry& e) {
        std::memcpy(o, e.bytes, sizeof e.bytes);
        o += e.size;
        i += e.step;
    };
    while (i + 1 < n) {
        if (t.eucJp && p[i] == 0x8F) [[unlikely]] {
            put(t.lookup(p + i, n - i));
            continue;
        }
        const Entry& e = t.pair[p[i] << 8 | p[i + 1]];
        std::memcpy(o, e.bytes, sizeof e.bytes);
        o += e.size;
        i += steps[i];
    }
    if (i < n)
        put(t.single[p[i]]);
    return std::string_view(begin, static_cast<std::size_t>(o - begin));
}

std::size_t DisplayDecoder::characterLength(std::string_view bytes) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (p[0] < 0x80)
        return 1;
    if (!table_)
        return CharacterLength(Encoding::Utf8, bytes);
    return table_->lookup(p, bytes.size()).step;
}

std::optional<std::string> DisplayDecoder::uniqueCode(std::string_view character) const {
    if (character == kReplacement)
        return std::nullopt;
    if (!table_) {
        if (IsValidUtf8(character))
            return std::string(character);
        return std::nullopt;
    }
    const Table& t = *table_;
    if (t.anyLong)
        return std::nullopt;
    std::optional<std::string> code;
    int found = 0;
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
        code = std::string(character);
        found = 1;
    }
    auto take = [&](const Entry& e, std::initializer_list<unsigned> bytes) {
        if (e.text() != character)
            return;
        if (++found == 1) {
            code.emplace();
            for (unsigned b : bytes)
                *code += static_cast<char>(b);
        }
    };
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        take(t.single[b], {b});
    for (unsigned i = 0; i < t.pair.size(); ++i)
        if (t.pair[i].step == 2)
            take(t.pair[i], {i >> 8, i & 0xFF});
    for (unsigned i = 0; i < t.triple.size(); ++i)
        if (t.triple[i].step == 3)
            take(t.triple[i], {0x8F, i >> 8, i & 0xFF});
    if (found != 1)
        return std::nullopt;
    return code;
}

} // namespace rowsmith
