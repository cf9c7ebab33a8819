// The core on 1,000,000 generated lines of mixed ASCII and CP932 text: one
// full conversion pass, a load and a save, and a plain copy of the same bytes
// as the yardstick.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "core/big_buffer.h"
#include "core/conversion.h"
#include "core/line_matcher.h"
#include "core/text_file.h"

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

std::string TempPath(const char* name) {
    return std::string("/tmp/rowsmith-bench-") + name;
}

const LineList& Lines() {
    static const LineList lines = [] {
        const std::string path = TempPath("lines.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(Text().data(), 1, Text().size(), f);
        std::fclose(f);
        LineList l;
        LoadLines(l, path);
        ::unlink(path.c_str());
        return l;
    }();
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

void BM_Pass(benchmark::State& state) {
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

void BM_Load(benchmark::State& state) {
    Lines();
    const std::string path = TempPath("load.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(Text().data(), 1, Text().size(), f);
    std::fclose(f);
    for (auto _ : state) {
        LineList lines;
        LoadLines(lines, path);
        benchmark::DoNotOptimize(lines.size());
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_Save(benchmark::State& state) {
    const std::string path = TempPath("save.txt");
    for (auto _ : state)
        SaveLines(Lines(), path);
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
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
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    Lines(); // the data is made before any timing starts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
