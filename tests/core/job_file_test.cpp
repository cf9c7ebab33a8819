// A job written as a job file reads back as the same job, every argument
// byte for byte; a malformed job file is named with its line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/job/arguments.h"
#include "core/job/job_file.h"
#include "tests/support/random_jobs.h"

namespace {

using namespace std::string_literals;
using rowsmith::Job;
using rowsmith::UsageKind;

// Reads the text's arguments under the name "job", then parses them as a command line and returns
// the job that results.
Job ParsedJobFile(std::string_view text) {
    const std::vector<std::string> args = rowsmith::ReadJobFileArguments(text, "job");
    // ParseArguments takes views, so each view points into args; args is a local that outlives the
    // call, so the views stay valid.
    const std::vector<std::string_view> views(args.begin(), args.end());
    return rowsmith::ParseArguments(views).job;
}

TEST(JobFile, AJobWrittenReadsBackTheSame) {
    // The fixed seed 1218 gives the same 3000 jobs on every run, so a failure repeats.
    random_jobs::RandomJobs random(1218);
    for (int i = 0; i < 3000; ++i) {
        const Job job = random.job();
        const std::string text = rowsmith::WriteJobFile(job);
        // On a failure, the trace prints the written file.
        SCOPED_TRACE(text);
        EXPECT_TRUE(ParsedJobFile(text) == job);
        // The same with the lines ended as on Windows.
        std::string crlf;
        // Every LF becomes CR LF and every other byte is kept, e.g. "a\nb\n" becomes "a\r\nb\r\n".
        // EveryArgumentSurvives shows the writer leaves a raw LF only at line ends, so only the
        // breaks change.
        for (const char c : text)
            crlf += c == '\n' ? "\r\n"s : std::string(1, c);
        EXPECT_TRUE(ParsedJobFile(crlf) == job);
    }
}

// Every argument survives, whatever it holds: the value of --head is read
// back as it was written.
TEST(JobFile, EveryArgumentSurvives) {
    // The values include edge blanks, quotes, comment and job-file signs, backslashes, raw and
    // escaped breaks, multibyte UTF-8, a leading byte-order mark and option-like text. The mark is
    // split from "bom" because a hex escape would otherwise take the hex digit b as well.
    const std::string arguments[] = {
        "",
        " ",
        "  both  ",
        "'single'",
        "\"double\"",
        "\ttab\t",
        "#hash",
        "@at",
        "\\",
        "\\n",
        "a\\b",
        "\\\\",
        "\n",
        "a\nb",
        "a\r\nb\r",
        "\r",
        "日本語",
        "ｶﾞ",
        "\xEF\xBB\xBF"
        "bom",
        "x#y",
        "-",
        "--case",
        "=",
        "\\r\\n",
    };
    for (const std::string& arg : arguments) {
        SCOPED_TRACE(::testing::PrintToString(arg));
        // "--head" comes first so the next line is read as its value; on its own, an argument such
        // as "--case" would be read as an option.
        const std::string text = "--head\n" + rowsmith::JobFileLine(arg) + "\n";
        // One line for each argument.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
        const std::vector<std::string> expected = {"--head", arg};
        EXPECT_EQ(rowsmith::ReadJobFileArguments(text), expected);
        // The line after a byte-order mark, and without a last LF.
        EXPECT_EQ(rowsmith::ReadJobFileArguments("\xEF\xBB\xBF" + text), expected);
        // text always ends in "\n", so size() - 1 is at least 1 and drops exactly that last LF.
        EXPECT_EQ(rowsmith::ReadJobFileArguments(text.substr(0, text.size() - 1)), expected);
    }
}

// Written by hand: comments, empty lines, CR LF, escapes.
TEST(JobFile, LinesReadAsTheFormatSays) {
    // A byte-order mark comes before the first comment, CR LF and LF are mixed, and the last line
    // has no break.
    const std::string text = "\xEF\xBB\xBF# a job\r\n"
                             "\r\n"
                             "--head\r\n"
                             "  two spaces \r\n"
                             "\n"
                             "--tail\n"
                             "   # not a comment: a value\n"
                             "--replace\n"
                             "\\#x\\\\y\\nz\\r\n"
                             "\\\n"
                             "--after\n"
                             "\t\n"
                             "--serial";
    // A "#" starts a comment only at the start of a line.
    const std::vector<std::string> expected = {
        "--head",    "  two spaces ", "--tail", "   # not a comment: a value",
        "--replace", "#x\\y\nz\r",    "",       "--after",
        "\t",        "--serial"};
    // Traced: "# a job" and the empty lines are dropped; "\\#x\\\\y\\nz\\r" decodes to "#x\y", LF,
    // "z", CR; a line holding one backslash gives the empty argument; indented "#" is a value.
    EXPECT_EQ(rowsmith::ReadJobFileArguments(text), expected);
}

TEST(JobFile, MalformedFilesNameTheLine) {
    struct Case {
        const char* name;
        std::string text;
        UsageKind kind;
        std::string line;
        // detail holds the third particular: quoted text for the bad-text kinds, and the option
        // unquoted for JobFileNeedsValue.
        std::string detail; // the third particular, when the kind has one
    };
    const Case cases[] = {
        {"unknown escape", "--head\n\\a\\t\n", UsageKind::JobFileBadEscape, "2", "'\\t'"},
        {"backslash at the end", "# c\n--tail\n\\ab\\\n", UsageKind::JobFileBadEscape, "3", "'\\'"},
        {"invalid UTF-8", "--head\n\x82\xA0\n", UsageKind::JobFileNotUtf8, "2", ""},
        {"an overlong form", "--case\nupper\n--head\n\xC0\xAF\n", UsageKind::JobFileNotUtf8, "4",
         ""},
        {"a file", "--case\nupper\nin.txt\n", UsageKind::JobFileNotAnOption, "3", "'in.txt'"},
        {"standard input", "-\n", UsageKind::JobFileNotAnOption, "1", "'-'"},
        {"-o", "\n\n-o\nout.txt\n", UsageKind::JobFileNotAnOption, "3", "'-o'"},
        {"-o attached", "-oout.txt\n", UsageKind::JobFileNotAnOption, "1", "'-oout.txt'"},
        {"--output=", "--output=x\n", UsageKind::JobFileNotAnOption, "1", "'--output=x'"},
        {"--in-place", "--serial\n--in-place\n", UsageKind::JobFileNotAnOption, "2",
         "'--in-place'"},
        {"--help", "--help\n", UsageKind::JobFileNotAnOption, "1", "'--help'"},
        {"--version", "#\n--version\n", UsageKind::JobFileNotAnOption, "2", "'--version'"},
        {"--", "--serial\n--\n", UsageKind::JobFileNotAnOption, "2", "'--'"},
        {"nested job file", "--serial\n@other.job\n", UsageKind::JobFileNotAnOption, "2",
         "'@other.job'"},
        {"unknown option", "--frobnicate\n", UsageKind::JobFileNotAnOption, "1", "'--frobnicate'"},
        {"a switch with a value", "--serial=1\n", UsageKind::JobFileNotAnOption, "1",
         "'--serial=1'"},
        {"value missing", "--serial\n--start\n", UsageKind::JobFileNeedsValue, "2", "--start"},
        {"second value missing", "--replace\r\na\r\n", UsageKind::JobFileNeedsValue, "1",
         "--replace"},
        {"second value missing after =", "--replace=a\n", UsageKind::JobFileNeedsValue, "1",
         "--replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            rowsmith::ReadJobFileArguments(c.text, "my job");
            // This is reached only if the malformed text was accepted without a throw.
            ADD_FAILURE() << "read";
        } catch (const rowsmith::UsageError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            // ASSERT ends the case before args()[1] could be read out of range.
            ASSERT_GE(e.args().size(), 2u);
            EXPECT_EQ(e.args()[0], "'my job'");
            EXPECT_EQ(e.args()[1], c.line);
            // The JobFileNotUtf8 cases give an empty detail, so only the name and the line are
            // checked for them.
            if (!c.detail.empty()) {
                ASSERT_GE(e.args().size(), 3u);
                EXPECT_EQ(e.args()[2], c.detail);
            }
        }
    }
}

// "@JOB" stands for its arguments where it stands; a value of an option that
// starts with "@", and anything after "--", is no job file.
TEST(JobFile, JobFilesAreReplacedWhereTheyStand) {
    // Gives each file name its text; "" answers a bare "@". Any other name throws, so expanding a
    // name not listed fails the test.
    const auto read = [](const std::string& file) -> std::string {
        if (file == "a")
            return "--case\nupper\n--head\n@x\n";
        if (file == "b")
            return "--case\nlower\n";
        if (file == "")
            return "--serial\n";
        throw std::runtime_error("no file " + file);
    };
    struct Case {
        std::vector<std::string_view> args;
        std::vector<std::string> expected;
    };
    // "@x" inside a's text stays as it is: it is a value of --head. The values of --tail, -o and
    // both values of --replace are never expanded, and nothing after "--" is. In the --replace
    // case the third "@b" is expanded, and a lone "--head" passes through untouched.
    const Case cases[] = {
        {{"@a", "in"}, {"--case", "upper", "--head", "@x", "in"}},
        {{"@b", "@a", "--case", "swap"},
         {"--case", "lower", "--case", "upper", "--head", "@x", "--case", "swap"}},
        {{"--tail", "@a", "@b"}, {"--tail", "@a", "--case", "lower"}},
        {{"--tail=@a", "-o", "@b", "@"}, {"--tail=@a", "-o", "@b", "--serial"}},
        {{"--replace", "@a", "@b", "@b"}, {"--replace", "@a", "@b", "--case", "lower"}},
        {{"--", "@a"}, {"--", "@a"}},
        {{"--head"}, {"--head"}},
    };
    for (const Case& c : cases) {
        // Views go in and owned strings come out, because expanded arguments come from text that
        // read builds.
        EXPECT_EQ(rowsmith::ExpandJobFiles(c.args, read), c.expected);
    }
}

} // namespace
