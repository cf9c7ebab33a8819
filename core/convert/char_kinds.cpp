/*
 * Changes the width and the kana of characters by rewriting the bytes they take in the encoding
 * the lines are held in. KindOf sorts a code point into a kind, and HalfOf, FullOf and KanaOf give
 * its other forms. Target joins these steps, keeping each step only where Encode finds the result
 * to be whole characters of that encoding. The KindMapper constructor runs every code point in
 * three ranges through Target and stores each change as an Entry. The entry is found by the
 * character's own bytes through single_, pairs_ or triples_, where 0 means no change and any other
 * value is a 1-based index into entries_.
 */
#include "core/convert/char_kinds.h"

#include <algorithm>
#include <optional>

namespace rowsmith {

namespace {

// The full-width forms of the half-width katakana U+FF61-FF9F, in order.
constexpr std::array<char32_t, 63> kFullOfHalfKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
constexpr char32_t kHalfKanaFirst = 0xFF61;
constexpr char32_t kHalfVoicedMark = 0xFF9E;
constexpr char32_t kHalfSemiVoicedMark = 0xFF9F;

// Both ends are inclusive, so this covers 0xFF9F - 0xFF61 + 1 = 63 code points, one for each entry
// of kFullOfHalfKana.
bool IsHalfKana(char32_t c) {
    return c >= kHalfKanaFirst && c <= 0xFF9F;
}

// The voiced (or, with `semi`, semi-voiced) kana of a full-width katakana;
// 0 when it has none.
char32_t Voiced(char32_t k, bool semi) {
    // Only every third code point from 0x30CF to 0x30DB has a semi-voiced form, two above it:
    // 0x30CF gives 0x30D1, and 0x30D2 gives 0x30D4.
    if (semi)
        return k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0 ? k + 2 : 0;
    // In these runs the voiced form sits right after its base, so 0x30AB gives 0x30AC. The second
    // run starts at 0x30C4 and not 0x30C3, so 0x30C3 gets nothing.
    if ((k >= 0x30AB && k <= 0x30C1 && (k - 0x30AB) % 2 == 0) ||
        (k >= 0x30C4 && k <= 0x30C8 && (k - 0x30C4) % 2 == 0) ||
        (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0))
        return k + 1;
    // These three have voiced forms away from their bases, so no step pattern reaches them.
    switch (k) {
    case 0x30A6: // ウ
        return 0x30F4;
    case 0x30EF: // ワ
        return 0x30F7;
    case 0x30F2: // ヲ
        return 0x30FA;
    default:
        return 0;
    }
}

std::optional<CharKind> KindOf(char32_t c) {
    // Full-width ASCII forms are folded onto ASCII first, so 0xFF21 becomes 0x41 and takes the
    // same kind as its half-width form.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (c == 0x20 || c == 0x3000)
        return CharKind::Space;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return CharKind::Alpha;
    if (c >= '0' && c <= '9')
        return CharKind::Digit;
    // Any printable ASCII left after space, letters and digits counts as a symbol.
    if (c > 0x20 && c < 0x7F)
        return CharKind::Symbol;
    // Besides the two katakana ranges, Kana takes the punctuation and sound marks whose half-width
    // forms appear in kFullOfHalfKana.
    if (IsHalfKana(c) || (c >= 0x30A1 && c <= 0x30FC) || c == 0x3001 || c == 0x3002 ||
        c == 0x300C || c == 0x300D || c == 0x309B || c == 0x309C)
        return CharKind::Kana;
    // With no kind, no width rule applies, but Target can still change the character's kana.
    return std::nullopt;
}

// The half-width form of a full-width character (two characters for a
// voiced kana); empty when it has none.
std::u32string HalfOf(char32_t c) {
    // Full-width ASCII goes back down by the same 0xFEE0 that KindOf takes off.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return {c - 0xFEE0};
    if (c == 0x3000)
        return {0x20};
    // Searches the 63 bases one by one. A voiced or semi-voiced kana splits into its half-width
    // base followed by the matching mark, so the result can hold two characters.
    for (std::size_t i = 0; i < kFullOfHalfKana.size(); ++i) {
        const char32_t base = kFullOfHalfKana[i];
        const char32_t half = kHalfKanaFirst + static_cast<char32_t>(i);
        if (c == base)
            return {half};
        if (c == Voiced(base, false))
            return {half, kHalfVoicedMark};
        if (c == Voiced(base, true))
            return {half, kHalfSemiVoicedMark};
    }
    return {};
}

// The full-width form of a half-width character; 0 when it has none.
char32_t FullOf(char32_t c) {
    // Space is handled apart because 0x20 + 0xFEE0 is not the full-width space 0x3000.
    if (c == 0x20)
        return 0x3000;
    if (c > 0x20 && c < 0x7F)
        return c + 0xFEE0;
    // IsHalfKana keeps c - kHalfKanaFirst within 0 to 62.
    if (IsHalfKana(c))
        return kFullOfHalfKana[c - kHalfKanaFirst];
    return 0;
}

// Hiragana and katakana lie 0x60 apart: 0x3042 becomes 0x30A2. The Katakana range 0x3041-0x3096
// maps exactly onto the Hiragana range 0x30A1-0x30F6 below, so each rule undoes the other there.
// Any other rule, or any character outside these ranges, comes back unchanged.
char32_t KanaOf(char32_t c, KanaRule rule) {
    if (rule == KanaRule::Katakana) {
        if (c >= 0x3041 && c <= 0x3096)
            return c + 0x60;
        if (c == 0x309D || c == 0x309E)
            return c + 0x60;
    } else if (rule == KanaRule::Hiragana) {
        if (c >= 0x30A1 && c <= 0x30F6)
            return c - 0x60;
        if (c == 0x30FD || c == 0x30FE)
            return c - 0x60;
    }
    return c;
}

// Whether a character is read (`Read`) or written (`Written`): EUC-JP's
// three-byte codes (JIS X 0212, eucJP-ms's IBM extensions, where it has ＂
// and ＇) are read and converted like the others, but never written: a
// plain EUC-JP reader knows none of the full-width forms there.
enum class Use { Read, Written };

// The characters in the encoding the lines are held in, each a character of
// its own there; nothing when one has no place in it.
std::optional<std::string> Encode(const TypedEncoder& encode, Encoding held,
                                  std::u32string_view text, Use use = Use::Written) {
    // Encodes one character at a time, so the whole text is refused when any of its characters is
    // refused.
    std::string out;
    for (const char32_t c : text) {
        const std::optional<std::string> bytes = encode(Utf8Of({&c, 1}));
        // The bytes must make exactly one character by CharacterLength's count. When written in
        // EUC-JP, they must also be no longer than two bytes.
        if (!bytes || bytes->empty() || CharacterLength(held, *bytes) != bytes->size() ||
            (held == Encoding::EucJp && use == Use::Written && bytes->size() > 2))
            return std::nullopt;
        out += *bytes;
    }
    return out;
}

// What one character becomes: its width changed by the rule of its kind,
// then its kana; each step only where the encoding holds the result.
std::u32string Target(char32_t c, const CharKinds& kinds, const TypedEncoder& encode,
                      Encoding held) {
    // Width comes first, then kana. The kana step runs only while one character remains, so a kana
    // split into a base and a mark keeps its kana.
    std::u32string now{c};
    if (const std::optional<CharKind> kind = KindOf(c)) {
        std::u32string wide;
        // When the new width cannot be encoded, the character keeps its width, but its kana may
        // still change below.
        if (kinds[*kind] == CharWidth::Half)
            wide = HalfOf(c);
        else if (kinds[*kind] == CharWidth::Full && FullOf(c) != 0)
            wide = {FullOf(c)};
        if (!wide.empty() && Encode(encode, held, wide))
            now = wide;
    }
    if (now.size() == 1) {
        const char32_t kana = KanaOf(now[0], kinds.kana);
        if (kana != now[0] && Encode(encode, held, {&kana, 1}))
            now = {kana};
    }
    return now;
}

} // namespace

// Kana rule Keep and every width Keep together mean nothing changes.
bool CharKinds::changesNothing() const {
    return kana == KanaRule::Keep && std::all_of(width.begin(), width.end(),
                                                 [](CharWidth w) { return w == CharWidth::Keep; });
}

// Looks only at the widths of the kinds that come before CharKind::Kana.
bool CharKinds::widensAscii() const {
    return std::any_of(width.begin(), width.begin() + static_cast<int>(CharKind::Kana),
                       [](CharWidth w) { return w == CharWidth::Full; });
}

KindMapper::KindMapper(const CharKinds& kinds, Encoding held, Vectors vectors)
    : held_(HeldEncoding(held)) {
    // With nothing to change, every table stays empty.
    if (kinds.changesNothing())
        return;
    const TypedEncoder encode(held_);
    // Pairs are indexed by lead << 8 | trail. Triples exist only for UTF-8 and EUC-JP, where a
    // changed character can take three bytes.
    pairs_.assign(std::size_t{1} << 16, 0);
    if (held_ == Encoding::Utf8 || held_ == Encoding::EucJp)
        triples_.assign(std::size_t{1} << 16, 0);
    // A mark the encoding cannot hold leaves an empty string, and then markFirst_ keeps its value.
    voicedMark_ = Encode(encode, held_, {&kHalfVoicedMark, 1}).value_or("");
    semiVoicedMark_ = Encode(encode, held_, {&kHalfSemiVoicedMark, 1}).value_or("");
    if (!voicedMark_.empty())
        markFirst_[0] = static_cast<unsigned char>(voicedMark_[0]);
    if (!semiVoicedMark_.empty())
        markFirst_[1] = static_cast<unsigned char>(semiVoicedMark_[0]);
    // A code point is skipped when it cannot be read as one character or when Target leaves it as
    // it is. Target keeps only forms that Encode accepted, so the encoding of the target below
    // exists.
    const auto each = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            const std::optional<std::string> from = Encode(encode, held_, {&c, 1}, Use::Read);
            if (!from)
                continue;
            const std::u32string target = Target(c, kinds, encode, held_);
            if (target == std::u32string{c})
                continue;
            // add() pushes the new entry at this position. Its 1-based index, index + 1, is what
            // the byte tables store.
            const std::size_t index = entries_.size();
            add(*from, *Encode(encode, held_, target));
            // A half-width kana made full-width joins the mark behind it.
            if (!IsHalfKana(c) || kinds[CharKind::Kana] != CharWidth::Full ||
                !Encode(encode, held_, std::u32string{FullOf(c)}))
                continue;
            // Each full-width voiced form is added as an extra entry with its kana rule applied,
            // or kept as it is when that cannot be encoded. The base entry records its 1-based
            // index, which is the size before the push plus one, so a mark that follows can be
            // joined.
            for (const bool semi : {false, true}) {
                const char32_t joined = Voiced(FullOf(c), semi);
                if (joined == 0 || !Encode(encode, held_, {&joined, 1}))
                    continue;
                char32_t kana = KanaOf(joined, kinds.kana);
                if (!Encode(encode, held_, {&kana, 1}))
                    kana = joined;
                const std::uint16_t at = static_cast<std::uint16_t>(entries_.size() + 1);
                Entry joinedEntry;
                const std::string bytes = *Encode(encode, held_, {&kana, 1});
                std::memcpy(joinedEntry.bytes, bytes.data(), bytes.size());
                joinedEntry.size = static_cast<std::uint8_t>(bytes.size());
                entries_.push_back(joinedEntry);
                (semi ? entries_[index].semiVoiced : entries_[index].voiced) = at;
            }
        }
    };
    // The three ranges are printable ASCII, space through the katakana block, and full-width forms
    // through half-width kana.
    each(0x20, 0x7E);
    each(0x3000, 0x30FF);
    each(0xFF01, 0xFF9F);
    // When no character changes in this encoding, the tables are freed.
    if (entries_.empty()) {
        pairs_.clear();
        triples_.clear();
        return;
    }
    // The trail bytes of the two-byte characters that change.
    std::array<bool, 256> pairTrails{};
    // Each byte is tested against the fixed probe bytes shown: as a lead before one, and as a
    // trail after the other.
    if (held_ == Encoding::ShiftJis) {
        for (unsigned b = 0; b < 256; ++b) {
            const char two[2] = {static_cast<char>(b), static_cast<char>(0x40)};
            const char one[1] = {static_cast<char>(b)};
            sjisLead_[b] = CharacterLength(held_, {two, 2}) == 2;
            sjisTrail_[b] =
                CharacterLength(held_, {std::array<char, 2>{'\x81', one[0]}.data(), 2}) == 2;
        }
        std::array<bool, 256> pairLeads{};
        for (unsigned b = 0; b < 256; ++b) {
            for (unsigned b1 = 0; b1 < 256; ++b1) {
                // A pair that is not a lead followed by a trail takes the entry of its first byte
                // alone. A valid pair with an entry marks its lead and its trail.
                if (!(sjisLead_[b] && sjisTrail_[b1]))
                    pairs_[b << 8 | b1] = single_[b];
                else if (pairs_[b << 8 | b1] != 0)
                    pairLeads[b] = pairTrails[b1] = true;
            }
        }
        // Rows hold 256 entries each. Row 0 is zeros and row 1 holds the single bytes, so after
        // these 512 entries the first lead row is row 2.
        rows_.assign(256, 0);
        for (unsigned b = 0; b < 256; ++b)
            rows_.push_back(bytesOf(single_[b]));
        for (unsigned b = 0; b < 256; ++b) {
            if (!pairLeads[b])
                continue;
            // rows_.size() is always a multiple of 256 here, so shifting it by 8 gives the number
            // of the row about to be appended.
            leadRow_[b] = static_cast<std::uint8_t>(rows_.size() >> 8);
            for (unsigned b1 = 0; b1 < 256; ++b1)
                rows_.push_back(sjisTrail_[b1] ? bytesOf(pairs_[b << 8 | b1]) : 0);
        }
        // Two ranges pass most kana and kanji at less cost than four.
        pairTrails_ = RangesOf(pairTrails, nullptr, 2);
    }
    // mayChange_ sums up which bytes begin a character that changes.
    mayChange_ = RangesOf(begins_);
    bool leadsExact = false, trailsExact = false;
    leads_ = RangesOf(sjisLead_, &leadsExact);
    trails_ = RangesOf(sjisTrail_, &trailsExact);
    // These tables are exact only in Shift_JIS, and only when both sets fitted without RangesOf
    // merging any runs.
    sjisRangesExact_ = held_ == Encoding::ShiftJis && leadsExact && trailsExact;
    // The wide path needs the widest vectors, WideReadable(), and every entry passing
    // makeWideTables.
    sjisWide_ = held_ == Encoding::ShiftJis && vectors == Vectors::Widest && WideReadable() &&
                makeWideTables(pairTrails);
}

// Packs a flag byte for each byte value. Bit 0 marks a lead, bit 1 a trail, bit 2 a trail of a
// changing pair, bit 3 the start of a change, bit 4 a single-byte entry, bit 5 an entry of two
// bytes, and bits 6 and 7 the one-byte voiced and semi-voiced marks. Any entry that does not fit
// makes this return false, and wide_ stays as it was.
bool KindMapper::makeWideTables(const std::array<bool, 256>& pairTrails) {
    auto tables = std::make_shared<SjisKindTables>();
    // A character's entry as one or two bytes; false when it takes more.
    const auto bytesOfEntry = [&](std::uint16_t at, std::uint8_t& first, std::uint8_t& second) {
        const Entry& entry = entries_[at - 1];
        // A zero byte is refused because a zero second byte is what marks a one-byte entry.
        if (entry.size < 1 || entry.size > 2)
            return false;
        first = static_cast<std::uint8_t>(entry.bytes[0]);
        second = entry.size == 2 ? static_cast<std::uint8_t>(entry.bytes[1]) : 0;
        return first != 0 && (entry.size == 1 || second != 0);
    };
    // tables->bits[b] is reset here before it is filled.
    for (unsigned b = 0; b < 256; ++b) {
        std::uint8_t& bits = tables->bits[b];
        bits = static_cast<std::uint8_t>(sjisLead_[b] | sjisTrail_[b] << 1 | pairTrails[b] << 2 |
                                         begins_[b] << 3);
        if (voicedMark_.size() == 1 && static_cast<unsigned char>(voicedMark_[0]) == b)
            bits |= 64;
        if (semiVoicedMark_.size() == 1 && static_cast<unsigned char>(semiVoicedMark_[0]) == b)
            bits |= 128;
        // Pairs of a lead byte and a trail byte are looked up in rows_; all
        // their entries must fit too.
        if (sjisLead_[b])
            for (unsigned trail = 0; trail < 256; ++trail) {
                std::uint8_t first = 0, second = 0;
                if (sjisTrail_[trail] && pairs_[b << 8 | trail] != 0 &&
                    !bytesOfEntry(pairs_[b << 8 | trail], first, second))
                    return false;
            }
        const std::uint16_t at = single_[b];
        if (at == 0)
            continue;
        // Fills first and second for b, plus bit 5 when the entry has two bytes.
        if (!bytesOfEntry(at, tables->first[b], tables->second[b]))
            return false;
        bits |= static_cast<std::uint8_t>(16 | (tables->second[b] != 0 ? 32 : 0));
        const Entry& entry = entries_[at - 1];
        // A joined voiced form fits only when the mark is one byte and the joined character is two
        // bytes.
        if (entry.voiced != 0 &&
            (!(voicedMark_.size() == 1) || entries_[entry.voiced - 1].size != 2 ||
             !bytesOfEntry(entry.voiced, tables->voicedFirst[b], tables->voicedSecond[b])))
            return false;
        if (entry.semiVoiced != 0 &&
            (!(semiVoicedMark_.size() == 1) || entries_[entry.semiVoiced - 1].size != 2 ||
             !bytesOfEntry(entry.semiVoiced, tables->semiFirst[b], tables->semiSecond[b])))
            return false;
    }
    wide_ = std::move(tables);
    return true;
}

// The index stored is the entry's 1-based position. A source of any other length is kept in
// entries_ but is reached only through begins_.
void KindMapper::add(std::string_view from, std::string_view to) {
    Entry entry;
    std::memcpy(entry.bytes, to.data(), to.size());
    entry.size = static_cast<std::uint8_t>(to.size());
    entries_.push_back(entry);
    // widens_ stays true once any target takes more bytes than its source.
    widens_ = widens_ || to.size() > from.size();
    const auto at = static_cast<std::uint16_t>(entries_.size());
    const auto* c = reinterpret_cast<const unsigned char*>(from.data());
    if (from.size() == 1)
        single_[c[0]] = at;
    else if (from.size() == 2)
        pairs_[std::size_t{c[0]} << 8 | c[1]] = at;
    else if (from.size() == 3 && held_ == Encoding::Utf8)
        triples_[TripleIndex<Encoding::Utf8>(c)] = at;
    else if (from.size() == 3 && held_ == Encoding::EucJp)
        triples_[TripleIndex<Encoding::EucJp>(c)] = at;
    begins_[c[0]] = true;
}

// Finds runs of set bytes under an XOR flip and keeps the flip that gives the fewest runs. For the
// set {0x00, 0xFF}, flip 0 gives two runs, while flip 0x80 turns them into the single run
// 0x7F-0x80.
template <class Set>
KindMapper::ByteRanges KindMapper::RangesOf(const Set& set, bool* exact, std::size_t most) {
    // The runs of the bytes XOR `flip`, first and last; the flip that gives
    // the fewest.
    const auto runsOf = [&](unsigned flip) {
        std::vector<std::pair<unsigned, unsigned>> runs;
        for (unsigned x = 0; x < 256; ++x) {
            if (!set[x ^ flip])
                continue;
            if (!runs.empty() && runs.back().second + 1 == x)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
        return runs;
    };
    unsigned flip = 0;
    std::vector<std::pair<unsigned, unsigned>> runs = runsOf(0);
    // Stops trying flips as soon as one run is reached.
    for (unsigned f = 1; f < 256 && runs.size() > 1; ++f) {
        std::vector<std::pair<unsigned, unsigned>> other = runsOf(f);
        if (other.size() < runs.size()) {
            runs = std::move(other);
            flip = f;
        }
    }
    // exact means that no runs had to be merged, and is false for an empty set.
    if (exact)
        *exact = !runs.empty() && runs.size() <= most;
    // Joins the two neighbouring runs with the smallest gap until no more than `most` remain, so
    // the result passes a superset of the bytes.
    while (runs.size() > most) {
        std::size_t nearest = 0;
        for (std::size_t k = 1; k + 1 < runs.size(); ++k)
            if (runs[k + 1].first - runs[k].second < runs[nearest + 1].first - runs[nearest].second)
                nearest = k;
        runs[nearest].second = runs[nearest + 1].second;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(nearest) + 1);
    }
    // An empty set still gets one run, (0, 0).
    if (runs.empty())
        runs.emplace_back(0, 0);
    ByteRanges ranges;
    ranges.count = static_cast<std::uint8_t>(runs.size());
    ranges.flip = static_cast<std::uint8_t>(flip);
    // Fills all four slots, repeating the last run in any unused ones. Span is last - first, so
    // the run 0x81-0x9F gives low 0x81 and span 0x1E.
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& [first, last] = runs[std::min(k, runs.size() - 1)];
        ranges.low[k] = static_cast<std::uint8_t>(first);
        ranges.span[k] = static_cast<std::uint8_t>(last - first);
    }
    return ranges;
}

} // namespace rowsmith
