// The core on 1,000,000 generated lines of mixed ASCII and CP932 text: one
// full conversion pass (also with text replaced), loads and saves (CR LF and LF files, written with
// their own breaks or others), and a plain copy of the same bytes as the yardstick.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "core/convert/block_conversion.h"
#include "core/convert/char_kinds.h"
#include "core/convert/conversion.h"
#include "core/convert/line_matcher.h"
#include "core/files/text_file.h"
#include "core/lines/big_buffer.h"

using namespace rowsmith;

namespace {

constexpr std::size_t kLines = 1'000'000;

// Lines of 10 to 60 bytes: ASCII words, hiragana and kanji (some of whose
// trail bytes are ASCII letters) and half-width katakana.
std::string MakeText() {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> len(10, 60), pick(0, 9), letter(0, 25);
    static const char* const kDouble[] = {"\x82\xA0", "\x83\x41", "\x88\x9F", "\x8A\x77",
                                          "\x93\xFA", "\x96\x7B", "\x82\x60", "\xE0\x61"};
    std::string text;
    text.reserve(kLines * 40);
    for (std::size_t i = 0; i < kLines; ++i) {
        const int n = len(rng);
        int written = 0;
        while (written < n) {
            const int p = pick(rng);
            if (p < 5) {
                text.push_back(static_cast<char>((p & 1 ? 'a' : 'A') + letter(rng)));
                ++written;
            } else if (p < 8) {
                text.append(kDouble[letter(rng) % 8], 2);
                written += 2;
            } else if (p == 8) {
                text.push_back(static_cast<char>(0xB1 + letter(rng)));
                ++written;
            } else {
                text.push_back(' ');
                ++written;
            }
        }
        text.append("\r\n");
    }
    return text;
}

const std::string& Text() {
    static const std::string text = MakeText();
    return text;
}

// The same lines with LF breaks.
const std::string& TextLf() {
    static const std::string text = [] {
        std::string lf;
        lf.reserve(Text().size());
        for (char c : Text())
            if (c != '\r')
                lf.push_back(c);
        return lf;
    }();
    return text;
}

std::string TempPath(const char* name) {
    return std::string("/tmp/rowsmith-bench-") + name;
}

LineList LoadText(const std::string& text) {
    const std::string path = TempPath("lines.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    LineList l;
    LoadLines(l, path);
    ::unlink(path.c_str());
    return l;
}

const LineList& Lines() {
    static const LineList lines = LoadText(Text());
    return lines;
}

// The lines of the LF file, as loaded.
const LineList& LinesLf() {
    static const LineList lines = LoadText(TextLf());
    return lines;
}

// The yardstick: the same bytes copied into a new buffer.
void BM_CopyBytes(benchmark::State& state) {
    for (auto _ : state) {
        std::string target(Text());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// The same copy into a buffer of the kind line lists use (huge pages).
void BM_CopyBytesBigBuffer(benchmark::State& state) {
    for (auto _ : state) {
        ByteBuffer target(Text().data(), Text().size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// Every option of the window's benchmark: swap the case, a zero-filled
// number of width 7, a head, a text after the number and a tail.
OptionState EveryOption() {
    OptionState o;
    o.CheckBoxT1 = true;
    o.RadioButtonH1 = false; // swap case
    o.CheckBoxT2 = true;
    o.RadioButtonR1 = false;
    o.RadioButtonR3 = true;
    o.EditR1 = "7";
    o.CheckBoxT3 = o.CheckBoxM1 = o.CheckBoxM2 = o.CheckBoxM3 = true;
    o.EditM1 = "H";
    o.EditM2 = "-";
    o.EditM3 = "T";
    return o;
}

// The text through `converter` in blocks of whole lines of about `block`
// bytes, as the batch command streams a file.
template <class Write>
void StreamBlocks(BlockConverter& converter, const std::string& text, ByteBlock& out,
                  std::size_t block, const Write& write) {
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + block);
        while (end < text.size() && text[end - 1] != '\n')
            ++end;
        converter.scan(std::string_view(text).substr(at, end - at));
        converter.place(lines, lines);
        lines += converter.lineCount();
        converter.convert(out, block, write);
        at = end;
    }
    write(out);
}

// The batch command's conversion on one thread: the whole text, in blocks of
// 1 MiB of whole lines as the command reads them, from the bytes read into
// one output block that is emptied as it is written.
void BM_StreamConversion(benchmark::State& state) {
    const std::string& text = Text();
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    BlockConverter converter(ReadSettings(EveryOption()), LeadByteSet::Cp932(), LineBreak::CrLf,
                             LineScope{});
    ByteBlock out(kBlock + kBlock / 4);
    const auto write = [](ByteBlock& bytes) {
        benchmark::DoNotOptimize(bytes.data());
        bytes.clear();
    };
    for (auto _ : state)
        StreamBlocks(converter, text, out, kBlock, write);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Pass(benchmark::State& state) {
    const OptionState o = EveryOption();
    for (auto _ : state) {
        LineList lines = Lines();
        LineSelection selection;
        LineList undo;
        bool modified = false, undoEnabled = false;
        RunConversion(o, {lines, selection, undo, modified, undoEnabled}, [](ErrorKind) {});
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// The character kinds of the whole text on one core (the every-day clean-up:
// letters, digits, symbols and spaces half-width, kana full-width), against
// copying the same lines as they are (state.range(0) == 0).
void BM_Kinds(benchmark::State& state) {
    CharKinds kinds;
    if (state.range(0) != 0)
        kinds.width = {CharWidth::Half, CharWidth::Half, CharWidth::Half, CharWidth::Half,
                       CharWidth::Full};
    // 2: the same read by the 16-byte vectors every x86-64 has.
    const KindMapper mapper(kinds, Encoding::ShiftJis,
                            state.range(0) == 2 ? KindMapper::Vectors::Sse2
                                                : KindMapper::Vectors::Widest);
    const std::string& text = Text();
    // The output's pages touched once, ahead of the timing.
    std::string out(text.size() * KindMapper::kMostGrowth + KindMapper::kSlack, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.convertTo(text, out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Whole-file passes of the window over fresh copies of the lines, in
// Shift-JIS, with `o`.
void WholePasses(benchmark::State& state, const OptionState& o) {
    for (auto _ : state) {
        LineList lines = Lines();
        LineSelection selection;
        LineList undo;
        bool modified = false, undoEnabled = false;
        RunConversion(
            o, {lines, selection, undo, modified, undoEnabled}, [](ErrorKind) {},
            Encoding::ShiftJis);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// The window's whole-file pass with the every-day character kinds on (1)
// or off (0), the letter case on in both.
void BM_PassKinds(benchmark::State& state) {
    OptionState o;
    o.CheckBoxT1 = true;
    o.CheckBoxK1 = state.range(0) != 0;
    o.Kinds.width = {CharWidth::Half, CharWidth::Half, CharWidth::Half, CharWidth::Half,
                     CharWidth::Full};
    WholePasses(state, o);
}

// A pass over selected lines: every line (one run), or every n-th line
// (as many runs as lines).
void BM_PassSelected(benchmark::State& state) {
    OptionState o = EveryOption();
    o.RadioButtonAll = false;
    const auto every = static_cast<std::size_t>(state.range(0));
    LineSelection selection;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < Lines().size(); i += every) {
        selection.add(i);
        bytes += Lines()[i].size() + 2;
    }
    for (auto _ : state) {
        LineList lines = Lines();
        LineList undo;
        bool modified = false, undoEnabled = false;
        RunConversion(o, {lines, selection, undo, modified, undoEnabled}, [](ErrorKind) {});
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Loads the file of `text` (CR LF or LF breaks).
void Load(benchmark::State& state, const std::string& text) {
    Lines();
    const std::string path = TempPath("load.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    for (auto _ : state) {
        LineList lines;
        LoadLines(lines, path);
        benchmark::DoNotOptimize(lines.size());
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_Load(benchmark::State& state) {
    Load(state, Text());
}
void BM_LoadLf(benchmark::State& state) {
    Load(state, TextLf());
}

// Saves `lines` with `lineBreak` (in the encoding of the bytes read) into a
// file of `bytes` bytes.
void Save(benchmark::State& state, const LineList& lines, LineBreak lineBreak, std::size_t bytes) {
    const std::string path = TempPath("save.txt");
    for (auto _ : state)
        SaveLines(lines, path, TextFormat{}, lineBreak);
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// The CR LF file written with CR LF: straight from the buffer.
void BM_Save(benchmark::State& state) {
    Save(state, Lines(), LineBreak::CrLf, Text().size());
}
// The LF file written with LF: line by line.
void BM_SaveLf(benchmark::State& state) {
    Save(state, LinesLf(), LineBreak::Lf, TextLf().size());
}
// Each file written with the breaks it was read with: the CR LF one
// straight from the buffer, the LF one line by line.
void BM_SaveKeep(benchmark::State& state) {
    Save(state, Lines(), LineBreak::Keep, Text().size());
}
void BM_SaveKeepLf(benchmark::State& state) {
    Save(state, LinesLf(), LineBreak::Keep, TextLf().size());
}

// Choosing the lines by a rule, as the window's line selection does, in two
// halves at once (compare with BM_CopyBytes).
void BM_Select(benchmark::State& state, MatchKind kind, const char* pattern) {
    const LineMatcher matcher({kind, pattern, false}, Encoding::ShiftJis);
    std::size_t chosen = 0;
    for (auto _ : state) {
        const auto selection = SelectMatchingLines(Lines(), matcher);
        chosen = selection->count();
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["lines"] = static_cast<double>(chosen);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// Replacing text: no rules (0), one plain text (1), one pattern with a group
// (2), the letter case converted in all three. Compare 1 and 2 with 0, and
// each with BM_CopyBytes.
OptionState ReplaceOptions(std::int64_t which) {
    OptionState o;
    o.CheckBoxT1 = true;
    o.CheckBoxP1 = true;
    if (which == 1)
        o.Replacements = {{"日本", "にっぽん", false, false}};
    else if (which == 2)
        o.Replacements = {{"([ぁ-ん])ア|日本(\\w)", "<$1$2>", true, false}};
    return o;
}

// The window's whole-file pass with replacing.
void BM_PassReplace(benchmark::State& state) {
    const OptionState o = ReplaceOptions(state.range(0));
    WholePasses(state, o);
}

// The batch command's conversion on one thread with replacing, as
// BM_StreamConversion runs it.
void BM_StreamReplace(benchmark::State& state) {
    const std::string& text = Text();
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    BlockConverter converter(ReadSettings(ReplaceOptions(state.range(0))), Encoding::ShiftJis,
                             LineBreak::CrLf, LineScope{});
    ByteBlock out(kBlock + kBlock / 4);
    const auto write = [](ByteBlock& bytes) {
        benchmark::DoNotOptimize(bytes.data());
        bytes.clear();
    };
    for (auto _ : state)
        StreamBlocks(converter, text, out, kBlock, write);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK_CAPTURE(BM_Select, FixedJapanese, MatchKind::FixedString, "日本")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Select, FixedAscii, MatchKind::FixedString, "Ab")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Select, Regex, MatchKind::RegularExpression, "[ぁ-ん]ア|日本\\w")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Select, RegexHan, MatchKind::RegularExpression, "\\p{Han}{3}")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBytesBigBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kinds)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassKinds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSelected)->Arg(1)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassReplace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReplace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveKeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveKeepLf)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    // The data is made before any timing starts.
    Lines();
    LinesLf();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
