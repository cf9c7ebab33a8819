// scripts/bench: the engine of "複数のファイルに適用" over files given as
// rowsmith-cli takes them (`OPTIONS --in-place FILE...`), run as the dialog
// runs it: the option state made once for each encoding lines are held in,
// a stop flag asked now and then, and each file's outcome handed on. The
// script times it beside rowsmith-cli --in-place on the same files.
#include <signal.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_conversion.h"
#include "core/job/arguments.h"

int main(int argc, char** argv) {
    ::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        const rowsmith::ParsedArguments parsed = rowsmith::ParseArguments(args);
        const rowsmith::Job& cl = parsed.job;
        constexpr std::array kHeld{rowsmith::Encoding::ShiftJis, rowsmith::Encoding::EucJp,
                                   rowsmith::Encoding::Utf8};
        std::array<std::optional<rowsmith::OptionState>, kHeld.size()> held;
        for (std::size_t i = 0; i < kHeld.size(); ++i) {
            rowsmith::OptionState texts = cl.options;
            try {
                rowsmith::EncodeArgumentTexts(texts, kHeld[i]);
                held[i] = texts;
            } catch (const std::exception&) {
            }
        }
        rowsmith::FileConversionJob job;
        job.options = cl.options;
        job.encodeTexts = [&](rowsmith::OptionState& options, rowsmith::Encoding encoding) {
            for (std::size_t i = 0; i < kHeld.size(); ++i) {
                if (kHeld[i] == encoding && held[i])
                    options = *held[i];
            }
        };
        job.encoding = cl.encoding;
        job.lineBreak = cl.lineBreak;
        if (cl.lines)
            job.ranges = &cl.lines->ranges();
        job.match = cl.match;
        std::atomic<bool> stop = false;
        std::atomic<std::uint64_t> progressed = 0;
        rowsmith::FileConversionIo io;
        io.progress = [&](std::uint64_t done, std::uint64_t) {
            progressed = done;
            return !stop;
        };
        std::size_t failed = 0;
        rowsmith::ConvertFiles(parsed.operands, {}, job, io, {},
                               [&](std::size_t index, const rowsmith::FileOutcome& outcome) {
                                   if (outcome.status == rowsmith::FileOutcome::Status::Failed) {
                                       ++failed;
                                       std::fprintf(stderr, "%s: %s\n",
                                                    parsed.operands[index].c_str(),
                                                    rowsmith::FailureText(outcome.failure).c_str());
                                   }
                               });
        return failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_many_files: %s\n", e.what());
        return 2;
    }
}
