// Writes the test text of scripts/bench: N lines of Shift-JIS (CP932) mixed
// with ASCII words and half-width katakana, each ending in CR LF. Many
// double-byte characters have an ASCII letter as their second byte (katakana
// such as ア = 0x83 0x41), which is what naive case mapping corrupts.
// Usage: bench_gen_data LINES FILE. The same LINES always gives the same bytes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// xorshift64*: fast, and the same sequence on every machine.
class Random {
public:
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 33) % n); }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

void AppendToken(std::string& line, Random& rnd) {
    const unsigned kind = rnd.below(100);
    if (kind < 35) { // an ASCII word in mixed case
        const unsigned n = 2 + rnd.below(7);
        for (unsigned i = 0; i < n; ++i)
            line += static_cast<char>((rnd.below(3) == 0 ? 'A' : 'a') + rnd.below(26));
        line += ' ';
    } else if (kind < 55) { // katakana 0x83 0x40-0x96: mostly letter trail bytes
        for (unsigned n = 1 + rnd.below(4); n > 0; --n) {
            line += '\x83';
            line += static_cast<char>(0x40 + rnd.below(0x57));
        }
    } else if (kind < 70) { // hiragana 0x82 0x9F-0xF1
        for (unsigned n = 1 + rnd.below(4); n > 0; --n) {
            line += '\x82';
            line += static_cast<char>(0x9F + rnd.below(0x53));
        }
    } else if (kind < 82) { // kanji: lead 0x88-0x9F or 0xE0-0xEA, trail 0x40-0x7E or 0x80-0xFC
        for (unsigned n = 1 + rnd.below(3); n > 0; --n) {
            const unsigned lead = rnd.below(2) ? 0x88 + rnd.below(0x18) : 0xE0 + rnd.below(0x0B);
            unsigned trail = 0x40 + rnd.below(0xBC);
            if (trail >= 0x7F)
                ++trail;
            line += static_cast<char>(lead);
            line += static_cast<char>(trail);
        }
    } else if (kind < 92) { // half-width katakana 0xA1-0xDF
        for (unsigned n = 1 + rnd.below(5); n > 0; --n)
            line += static_cast<char>(0xA1 + rnd.below(0x3F));
    } else { // digits and punctuation
        static constexpr std::string_view kPunct = "0123456789.,:;-_/()[]!?#%&*+= ";
        for (unsigned n = 1 + rnd.below(6); n > 0; --n)
            line += kPunct[rnd.below(static_cast<unsigned>(kPunct.size()))];
    }
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long lines = 0;
    if (argc != 3 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), lines).ec != std::errc()) {
        std::fprintf(stderr, "usage: %s LINES FILE\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    Random rnd;
    std::string block;
    block.reserve(std::size_t{1} << 21);
    std::string line;
    for (unsigned long long i = 0; i < lines; ++i) {
        line.clear();
        // 1 in 100 lines is empty; the others run to 8-72 bytes.
        const unsigned target = rnd.below(100) == 0 ? 0 : 8 + rnd.below(65);
        while (line.size() < target)
            AppendToken(line, rnd);
        block += line;
        block += "\r\n";
        if (block.size() >= (std::size_t{1} << 20)) {
            std::fwrite(block.data(), 1, block.size(), out);
            block.clear();
        }
    }
    std::fwrite(block.data(), 1, block.size(), out);
    if (std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
