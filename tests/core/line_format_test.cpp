// Finding the encoding again from lines already held.
#include <gtest/gtest.h>

#include "core/files/text_file.h"
#include "core/lines/line_format.h"
#include "core/text/format_detector.h"
#include "test_util.h"
#include "tests/support/encoded_text.h"

using namespace rowsmith;
using namespace encoded_text;

namespace {

using LineFormat = TempDir;

// Lines read under any encoding are found to be what their file is found to
// be, with the mark read in front of them and either line break.
TEST_F(LineFormat, FindsWhatTheFileIsFoundToBe) {
    for (const FormatCase& c : kFormats) {
        if (IsUtf16(c.format.encoding))
            continue; // held as UTF-8: their own bytes are not at hand
        for (LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf}) {
            SCOPED_TRACE(std::string(c.name) + (lineBreak == LineBreak::Lf ? " LF" : " CRLF"));
            const std::string file = FileOf(kSentences, c.format, lineBreak);
            write("in.txt", file);
            for (Encoding readAs : {Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8}) {
                LineList lines;
                const auto read = LoadLines(lines, path("in.txt"), readAs);
                ASSERT_TRUE(read.has_value());
                EXPECT_EQ(DetectLineFormat(lines, HeadBytes(*read), LineBreakBytes(lineBreak)),
                          DetectFormat(file));
            }
        }
    }
}

TEST(LineFormatOf, EdgeCases) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string sjis = Encode(kSentences[0], Encoding::ShiftJis);
    const std::string euc = Encode(kSentences[0], Encoding::EucJp);
    const std::string utf8 = kSentences[0];
    // Shift-JIS well past the sample, then EUC-JP: settled on the Shift-JIS.
    LineList pastTheSample;
    for (std::size_t n = 0; n < 2 * FormatDetector::kSampleBytes; n += sjis.size() + 2)
        pastTheSample.append(sjis);
    for (int i = 0; i < 1000; ++i)
        pastTheSample.append(euc);
    struct Case {
        const char* what;
        LineList lines;
        std::string head;
        TextFormat format;
    };
    const Case cases[] = {
        {"no lines", {}, "", {Encoding::ShiftJis, false}},
        {"no lines after a mark", {}, mark, {Encoding::Utf8, true}},
        {"ASCII after a mark", {"abc"}, mark, {Encoding::Utf8, true}},
        {"ASCII", {"abc", ""}, "", {Encoding::ShiftJis, false}},
        {"EUC-JP", {"abc", euc}, "", {Encoding::EucJp, false}},
        // A character cut at the end of the text is a fault, so no UTF-8; its
        // bytes break EUC-JP's grammar far more often than Shift-JIS's.
        {"UTF-8 up to a cut character at the end",
         {utf8, utf8, "\xE3\x81"},
         "",
         {Encoding::ShiftJis, false}},
        {"a line longer than a run among short ones, in UTF-8",
         {"abc", std::string(100'000, 'a') + utf8, utf8},
         "",
         {Encoding::Utf8, false}},
        {"a line longer than a run, in EUC-JP",
         {std::string(100'000, 'a') + euc},
         "",
         {Encoding::EucJp, false}},
        {"Shift-JIS past the sample, then EUC-JP", pastTheSample, "", {Encoding::ShiftJis, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectLineFormat(c.lines, c.head, "\r\n"), c.format);
    }
}

} // namespace
