#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/messages.h"
#include "cli/run.h"
#include "core/convert/conversion.h"
#include "core/files/text_file.h"
#include "core/job/arguments.h"
#include "core/job/job_file.h"
#include "core/lines/line_list.h"
#include "tests/support/encoded_text.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;

const std::string kNothingEnabled =
    "rowsmith-cli: no conversion is chosen; the lines are written as they are\n";
const std::string kTooWide =
    "rowsmith-cli: a serial number is wider than --width; it is written whole\n";
const std::string kStandardInputNotText =
    "rowsmith-cli: standard input holds a NUL byte and is no text file; converted all the same\n";
const std::string kCloseCallShiftJis =
    "rowsmith-cli: standard input: read as Shift_JIS, a close call with EUC-JP (its bytes are "
    "valid in both); if it is EUC-JP, give --encoding euc-jp\n";

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "rowsmith-cli-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(std::string_view name) const { return (path_ / name).string(); }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path_))
            names.insert(e.path().filename().string());
        return names;
    }

private:
    fs::path path_;
};

struct Outcome {
    std::string out;
    std::string err;
    int code = -1;
};

// Runs the program with its standard streams bound to the given files, and
// `environment` ("NAME=value") put before the test's own; with
// `fileSizeLimit`, no file it writes may grow past that many bytes.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& stdinPath,
                   const std::string& stdoutPath, const std::string& stderrPath,
                   std::vector<std::string> environment = {},
                   std::optional<std::size_t> fileSizeLimit = std::nullopt) {
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    std::vector<std::string> copies;
    if (fileSizeLimit)
        copies = {FILE_SIZE_LIMITED_PATH, std::to_string(*fileSizeLimit)};
    copies.push_back(ROWSMITH_CLI_PATH);
    copies.insert(copies.end(), args.begin(), args.end());
    const std::string program = copies.front();
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome o;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.err = ReadFile(stderrPath);
    if (stdoutPath != "/dev/full")
        o.out = ReadFile(stdoutPath);
    return o;
}

// One run of the program in a fresh folder: `input` is on standard input, or,
// where an argument reads "@IN", in a file named by that argument.
struct ProgramRun {
    TempDir dir;
    Outcome outcome;

    ProgramRun(std::vector<std::string> args, std::string_view input,
               const std::string& stdoutPath = "", std::vector<std::string> environment = {}) {
        bool inputAsFile = false;
        for (std::string& a : args) {
            if (a == "@IN") {
                a = dir.file("input.txt");
                inputAsFile = true;
            }
        }
        WriteFile(dir.file("input.txt"), input);
        outcome = RunProgram(args, inputAsFile ? "/dev/null" : dir.file("input.txt"),
                             stdoutPath.empty() ? dir.file("stdout") : stdoutPath,
                             dir.file("stderr"), std::move(environment));
    }
};

// ---------------------------------------------------------------------------
// The table: options, input bytes, the bytes expected on standard output, what
// standard error says and the exit status. After a success standard error must
// match exactly; after a failure it must contain `err`, and nothing may be
// written.

struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string in;
    std::string out;
    std::string err;
    int code = 0;
};

// A run that succeeds.
Case Ok(std::string name, std::vector<std::string> args, std::string in, std::string out,
        std::string err = "") {
    return {std::move(name), std::move(args), std::move(in), std::move(out), std::move(err), 0};
}

// A run that fails before writing anything; `err` is part of its message.
Case Fails(std::string name, std::vector<std::string> args, std::string err, int code) {
    return {std::move(name), std::move(args), "a\n", "", std::move(err), code};
}

std::vector<Case> Cases() {
    const std::string tenLines = "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n";
    const std::vector<std::string> mark = {"--tail", "."};

    return {
        // Reading rules; --tail marks where each line ends.
        Ok("CrLf", mark, "a\r\nb", "a.\r\nb.\r\n"),
        Ok("LoneLf", mark, "a\nb", "a.\r\nb.\r\n"),
        Ok("LoneCr", mark, "a\rb", "a.\r\nb.\r\n"),
        Ok("LfCrIsTwoBreaks", mark, "a\n\rb", "a.\r\n.\r\nb.\r\n"),
        Ok("CrCrLfIsTwoBreaks", mark, "a\r\r\nb", "a.\r\n.\r\nb.\r\n"),
        Ok("FinalBreakAddsNoLine", mark, "a\r\n", "a.\r\n"),
        Ok("EmptyLastLine", mark, "a\r\n\r\n", "a.\r\n.\r\n"),
        Ok("OnlyABreak", mark, "\r\n", ".\r\n"),
        Ok("EmptyInput", mark, "", ""),
        // A NUL makes it no text, but one stream is converted all the same.
        Ok("NulIsAnOrdinaryByte", mark, "a\0b\r\nc"s, "a\0b.\r\nc.\r\n"s, kStandardInputNotText),
        Ok("NulInGivenShiftJis", {"--encoding", "cp932", "--tail", "."}, "\x82\xA0\0"s,
           "\x82\xA0\0.\r\n"s, kStandardInputNotText),
        // In UTF-16 a NUL byte is half of a character.
        Ok("NulsOfUtf16AreText", {"--encoding", "utf-16le", "--tail", "."}, "a\0\n\0"s,
           "a\0.\0\r\0\n\0"s),

        // Letter case: only single-byte letters change.
        Ok("Upper", {"--case", "upper"}, "aBc1", "ABC1\r\n"),
        Ok("Lower", {"--case", "lower"}, "aBc1", "abc1\r\n"),
        Ok("Swap", {"--case", "swap"}, "aBc1", "AbC1\r\n"),
        Ok("TrailByteLetterUpper", {"--case", "upper"}, "a\x83\x41\x42", "A\x83\x41\x42\r\n"),
        Ok("TrailByteLetterLower", {"--case", "lower"}, "a\x83\x41\x42", "a\x83\x41\x62\r\n"),
        Ok("TrailByteLetterSwap", {"--case", "swap"}, "a\x83\x41\x42", "A\x83\x41\x62\r\n"),
        Ok("FullWidthLettersStay", {"--case", "swap"}, "\x82\x60\x82\x61", "\x82\x60\x82\x61\r\n"),
        Ok("HalfWidthKatakanaStays", {"--case", "swap"}, "\xb1\xdf 1!a", "\xb1\xdf 1!A\r\n"),
        Ok("LoneLeadByteAtEnd", {"--case", "upper"}, "a\x82", "A\x82\r\n"),
        Ok("LeadByteEndsAtLineBreak", {"--case", "upper"}, "\x82\r\na", "\x82\r\nA\r\n"),
        Ok("Utf8HasNoLeadBytes", {"--case", "lower", "--encoding", "utf-8"}, "\x83\x41",
           "\x83\x61\r\n"),
        Ok("Utf8MultiByteStays", {"--case", "swap", "--encoding", "utf-8"}, "\xc3\xa9"s + "A",
           "\xc3\xa9"s + "a\r\n"),

        // Serial numbers and inserted strings.
        Ok("FullConversion",
           {"--case", "swap", "--serial", "--pad", "zero", "--width", "3", "--head", "H", "--after",
            "-", "--tail", "T"},
           "aB\r\nc", "H000-AbT\r\nH001-CT\r\n"),
        Ok("SerialStartsAtZero", {"--serial"}, "a\nb\nc", "0a\r\n1b\r\n2c\r\n"),
        Ok("SerialStep", {"--serial", "--step", "3"}, "a\nb\nc", "0a\r\n3b\r\n6c\r\n"),
        Ok("StartNumber", {"--serial", "--start", "1"}, "a\nb\nc", "1a\r\n2b\r\n3c\r\n"),
        Ok("StartWithStep", {"--serial", "--start=10", "--step", "5"}, "a\nb", "10a\r\n15b\r\n"),
        Ok("StartLargestCountsOnPast32Bits", {"--serial", "--start", "2147483647", "--step", "100"},
           "a\nb", "2147483647a\r\n2147483747b\r\n"),
        Ok("StartWiderThanWidthWarns",
           {"--serial", "--start", "99", "--pad", "zero", "--width", "2"}, "a\nb",
           "99a\r\n100b\r\n", kTooWide),
        Ok("StartOverSelectedLines", {"--lines", "1,3", "--serial", "--start", "7"}, "a\nb\nc\nd",
           "a\r\n7b\r\nc\r\n8d\r\n"),
        Ok("PadSpace", {"--serial", "--pad", "space", "--width", "3"}, "a", "  0a\r\n"),
        Ok("PadCharacter", {"--serial", "--pad", "*", "--width", "4", "--step", "5"}, "a\nb",
           "***0a\r\n***5b\r\n"),
        Ok("PadHalfWidthKatakana", {"--serial", "--pad", "ｱ", "--width", "3"}, "a",
           "\xb1\xb1"s + "0a\r\n"),
        Ok("WidthExactlyMet", {"--serial", "--pad", "zero", "--width", "2", "--step", "10"}, "a\nb",
           "00a\r\n10b\r\n"),
        Ok("WidthExceededWarnsOnce", {"--serial", "--pad", "zero", "--width", "1", "--step", "10"},
           "a\nb\nc", "0a\r\n10b\r\n20c\r\n", kTooWide),
        Ok("InsertedTextsKeepTheirCase", {"--case", "lower", "--serial", "--head", "ABC"}, "X",
           "ABC0x\r\n"),
        Ok("HeadConvertedToCp932", {"--head", "あ"}, "a", "\x82\xa0"s + "a\r\n"),
        Ok("HeadKeptInUtf8", {"--head", "あ", "--encoding", "utf-8"}, "a",
           "\xe3\x81\x82"s + "a\r\n"),
        Ok("NothingEnabled", {}, "a\nb", "a\r\nb\r\n", kNothingEnabled),

        // --lines: the numbers run over the listed lines only.
        Ok("LinesNumberedLikeASelection", {"--lines", "2,5,9", "--serial", "--step", "3"}, tenLines,
           "l0\r\nl1\r\n0l2\r\nl3\r\nl4\r\n3l5\r\nl6\r\nl7\r\nl8\r\n6l9\r\n"),
        Ok("LinesRange", {"--lines", "1-2", "--case", "upper"}, "a\nb\nc\nd",
           "a\r\nB\r\nC\r\nd\r\n"),
        Ok("LinesUnorderedAndOverlapping", {"--lines", "3,0-1,1", "--serial"}, "a\nb\nc\nd",
           "0a\r\n1b\r\nc\r\n2d\r\n"),
        Ok("LinesBeyondTheEnd", {"--lines", "7", "--case", "upper"}, "a\nb", "a\r\nb\r\n"),
        Ok("LinesToTheLargestNumber", {"--lines", "0-18446744073709551615,5", "--serial"},
           "a\nb\nc", "0a\r\n1b\r\n2c\r\n"),
        Ok("LinesFromTheLargestNumber", {"--lines", "18446744073709551615,1", "--serial"},
           "a\nb\nc", "a\r\n0b\r\nc\r\n"),

        // --match, -F, -v: grep's meanings; the other lines pass unchanged.
        Ok("MatchRegex", {"--match", "^b", "--serial"}, "a\nb\nbc\nd", "a\r\n0b\r\n1bc\r\nd\r\n"),
        Ok("MatchRegexDotIsAnyCharacter", {"--match", "a.c", "--serial"}, "abc\na.c",
           "0abc\r\n1a.c\r\n"),
        Ok("MatchFixed", {"-F", "--match", "a.c", "--serial"}, "abc\na.c", "abc\r\n0a.c\r\n"),
        Ok("MatchFixedLong", {"--fixed-strings", "--match=a.c", "--serial"}, "abc\na.c",
           "abc\r\n0a.c\r\n"),
        Ok("MatchInvert", {"-v", "--match", "^#", "--tail", ";"}, "#x\ny\n", "#x\r\ny;\r\n"),
        Ok("MatchInvertFixedLong",
           {"--invert-match", "--fixed-strings", "--match", "#", "--tail", ";"}, "#x\ny\n",
           "#x\r\ny;\r\n"),
        Ok("MatchSkipsEmptyLines", {"-v", "--match", "^$", "--serial"}, "a\n\nb",
           "0a\r\n\r\n1b\r\n"),
        Ok("MatchPatternLikeAnOption", {"--match", "-x", "--serial"}, "a-x\nb", "0a-x\r\nb\r\n"),
        Ok("MatchNothing", {"--match", "z", "--serial"}, "a\nb", "a\r\nb\r\n"),
        // With --lines a line must be in both; the numbers run over the lines converted.
        Ok("MatchWithLines", {"--lines", "0-2", "--match", "x", "--serial"}, "x\ny\nx\nx",
           "0x\r\ny\r\n1x\r\nx\r\n"),
        Ok("MatchInvertWithLines", {"--lines", "1-3", "-v", "--match", "x", "--serial"},
           "y\nx\ny\ny", "y\r\nx\r\n0y\r\n1y\r\n"),
        // Case is changed line by line once some lines are left out.
        Ok("MatchWithCase", {"--match", "b", "--case", "upper"}, "ab\ncd", "AB\r\ncd\r\n"),
        // Matched as text: "@" is not the trail byte of ァ (83 40), nor "A" that of ア.
        Ok("MatchShiftJisTrailByte", {"-F", "--match", "@", "--serial", "--encoding", "cp932"},
           "\x83\x40\n@", "\x83\x40\r\n0@\r\n"),
        Ok("MatchShiftJisTrailByteRegex", {"--match", "A", "--serial"}, "\x83\x41\x83\x43\nA",
           "\x83\x41\x83\x43\r\n0A\r\n"),
        Ok("MatchKatakanaShiftJis", {"--match", "^\\p{Katakana}+$", "--serial"},
           "\x83\x41\x83\x43\n\x82\xA0\x82\xA2", "0\x83\x41\x83\x43\r\n\x82\xA0\x82\xA2\r\n"),
        Ok("MatchHiraganaClassEucJp", {"--match", "^[ぁ-ん]+$", "--serial", "--encoding", "euc-jp"},
           "\xA5\xA2\n\xA4\xA2\xA4\xA4", "\xA5\xA2\r\n0\xA4\xA2\xA4\xA4\r\n"),
        Ok("MatchEucJpAcrossTwoCharacters",
           {"-F", "--match", "あ", "--serial", "--encoding", "euc-jp"},
           "\xA4\xA4\xA2\xA1\n\xA4\xA2", "\xA4\xA4\xA2\xA1\r\n0\xA4\xA2\r\n"),
        Ok("MatchHanUtf8", {"--match", "\\p{Han}", "--serial"}, "猫\nねこ", "0猫\r\nねこ\r\n"),
        Ok("MatchUtf16", {"-F", "--match", "猫", "--serial", "@IN"},
           "\xFF\xFE\x2B\x73\r\0\n\0\xAC\x72"s, "\xFF\xFE\x30\0\x2B\x73\r\0\n\0\xAC\x72\r\0\n\0"s),
        Ok("MatchUndecodableUtf8", {"--match", "^a.b$", "--serial", "--encoding", "utf-8"},
           "a\xFF"
           "b\nab",
           "0a\xFF"
           "b\r\nab\r\n"),

        // Where the input comes from.
        Ok("DashIsStandardInput", {"--case", "upper", "-"}, "a", "A\r\n"),
        Ok("InputFile", {"--case", "upper", "@IN"}, "a\r\nb", "A\r\nB\r\n"),
        Ok("OptionsAfterInput", {"@IN", "--case", "upper"}, "a", "A\r\n"),
        Ok("EndOfOptions", {"--case", "upper", "--", "@IN"}, "a", "A\r\n"),

        // Usage errors.
        Fails("UnknownOption", {"--frobnicate"}, "unknown option '--frobnicate'", 2),
        Fails("WidthZero", {"--serial", "--pad", "zero", "--width", "0"}, "--width", 2),
        Fails("WidthTooLarge", {"--serial", "--pad", "zero", "--width", "101"}, "--width", 2),
        Fails("WidthNotANumber", {"--serial", "--pad", "zero", "--width", "7x"}, "--width", 2),
        Fails("StepZero", {"--serial", "--step", "0"}, "--step", 2),
        Fails("StepTooLarge", {"--serial", "--step=101"}, "--step", 2),
        Fails("StartNegative", {"--serial", "--start", "-1"}, "--start", 2),
        Fails("StartTooLarge", {"--serial", "--start", "2147483648"}, "from 0 to 2147483647", 2),
        Fails("StartNotANumber", {"--serial", "--start", "1e3"}, "--start", 2),
        Fails("StartEmpty", {"--serial", "--start="}, "--start", 2),
        Fails("PadTwoCharacters", {"--serial", "--pad", "ab", "--width", "3"}, "--pad", 2),
        Fails("PadDoubleByte", {"--serial", "--pad", "あ", "--width", "3"}, "--pad", 2),
        Fails("PadMultiByteUtf8", {"--serial", "--pad", "é", "--width", "3", "--encoding", "utf-8"},
              "--pad", 2),
        Fails("PadWithoutWidth", {"--serial", "--pad", "zero"}, "needs --width", 2),
        Fails("WidthWithoutPad", {"--serial", "--width", "3"}, "--width needs --pad", 2),
        // The options of the number without --serial: wrong usage, named.
        Fails("PadWithoutSerial", {"--pad", "zero", "--width", "3"}, "--pad needs --serial", 2),
        Fails("WidthWithoutSerial", {"--width", "3", "--case", "upper"}, "--width needs --serial",
              2),
        Fails("StepWithoutSerial", {"--step", "2", "--case", "upper"}, "--step needs --serial", 2),
        Fails("StartWithoutSerial", {"--start", "1", "--case", "upper"}, "--start needs --serial",
              2),
        Fails("FormatWithoutSerial", {"--format", "kanji", "--case", "upper"},
              "--format needs --serial", 2),
        Fails("DownWithoutSerial", {"--down", "--case", "upper"}, "--down needs --serial", 2),
        Fails("RepeatWithoutSerial", {"--repeat", "2", "--case", "upper"},
              "--repeat needs --serial", 2),
        Fails("RenumberWithoutSerial", {"--renumber", "--case", "upper"},
              "--renumber needs --serial", 2),
        Fails("AfterWithoutSerial", {"--after", "-", "--tail", "T"}, "--after needs --serial", 2),
        Fails("UnknownCase", {"--case", "title"}, "--case", 2),
        Fails("KindInBothLists", {"--half", "alpha,digit", "--full", "digit"},
              "--half and --full both name the kind 'digit'", 2),
        Fails("AllAndAKind", {"--half", "all", "--full", "kana"}, "both name the kind 'kana'", 2),
        Fails("UnknownKind", {"--half", "alpha,letters"}, "--half: 'letters'", 2),
        Fails("EmptyKindList", {"--full", ""}, "--full: ''", 2),
        Fails("UnknownKanaRule", {"--kana", "romaji"}, "--kana", 2),
        Fails("UnknownEncoding", {"--encoding", "latin1"}, "--encoding", 2),
        Fails("LinesBackwards", {"--lines", "5-2", "--serial"}, "runs backwards", 2),
        Fails("LinesEmptyItem", {"--lines", "1,,2", "--serial"}, "--lines", 2),
        Fails("LinesNegative", {"--lines", "-3", "--serial"}, "--lines", 2),
        Fails("LinesBeyondTheLargestNumber", {"--lines", "0-18446744073709551616", "--serial"},
              "--lines", 2),
        Fails("TextNotInCp932", {"--head", "😀"}, "cannot be written", 2),
        Fails("TextNotUtf8", {"--tail", "\xff"}, "cannot be written", 2),
        Fails("TextWithLineBreak", {"--tail", "a\nb"}, "line break", 2),
        Fails("MissingValue", {"--head"}, "--head needs a value", 2),
        Fails("FlagWithValue", {"--serial=1"}, "--serial takes no value", 2),
        Fails("TwoInputs", {"a.txt", "b.txt"}, "more than one input", 2),
        Fails("InPlaceWithoutFiles", {"--serial", "--in-place"}, "needs at least one file", 2),
        Fails("InPlaceStandardInput", {"--serial", "--in-place", "@IN", "-"}, "standard input", 2),
        Fails("InPlaceEmptyName", {"--serial", "--in-place", "@IN", ""}, "file name is empty", 2),
        Fails("MatchBadPattern", {"--match", "a(b", "--serial"},
              "--match: 'a(b' is not a valid regular expression: missing closing parenthesis (at "
              "character 4)",
              2),
        Fails("MatchBadPatternPositionInCharacters", {"--match", "猫犬[", "--serial"},
              "missing terminating ] for character class (at character 4)", 2),
        Fails("MatchBadPatternWithFile", {"--match", "*", "--serial", "@IN"},
              "quantifier does not follow a repeatable item (at character 1)", 2),
        Fails("MatchMissingValue", {"--serial", "--match"}, "--match needs a value", 2),
        Fails("FixedWithoutMatch", {"-F", "--serial"}, "--fixed-strings needs --match", 2),
        Fails("InvertWithoutMatch", {"--serial", "-v"}, "--invert-match needs --match", 2),
        Fails("InPlaceWithOutput", {"--serial", "--in-place", "-o", "out.txt", "@IN"},
              "cannot be used together", 2),

        // Character kinds, before the case; inserted texts are never converted.
        Ok("KindsEveryDayCleanUp", {"--half", "alpha,digit,symbol,space", "--full", "kana"},
           "\x82\x60\x82\x50\x81\x49\x81\x40\xB6\xDE\xCA\xDF\xDE",
           "A1! \x83\x4B\x83\x70\x81\x4A\r\n"),
        Ok("KindsBeforeCase", {"--half", "alpha", "--case", "upper"}, "\x82\x81\x82\x82", "AB\r\n"),
        Ok("KindsLeaveInsertedTexts", {"--full", "alpha", "--head", "a", "--tail", "z"}, "b",
           "a\x82\x82z\r\n"),
        Ok("KindsTrailByteIsNoLetter", {"--full", "alpha"}, "\x83\x41", "\x83\x41\r\n"),
        Ok("KindsHiragana", {"--kana", "hiragana"}, "\x83\x41\xB1", "\x82\xA0\xB1\r\n"),
        Ok("KindsAll", {"--full", "all"}, "a ~", "\x82\x81\x81\x40\x81\x60\r\n"),
        Ok("KindsLinesScope", {"--full", "digit", "--lines", "1"}, "1\n2", "1\r\n\x82\x51\r\n"),
        Ok("KindsMatchScope", {"--half", "digit", "--match", "x"}, "\x82\x4F\nx\x82\x4F",
           "\x82\x4F\r\nx0\r\n"),
        Ok("KindsEucJp", {"--full", "alpha,kana", "--encoding", "euc-jp"}, "a\x8E\xB6\x8E\xDE",
           "\xA3\xE1\xA5\xAC\r\n"),
        Ok("KindsUtf8", {"--half", "kana", "--encoding", "utf-8"}, "\xE3\x82\xAC",
           "\xEF\xBD\xB6\xEF\xBE\x9E\r\n"),
        // EUC-JP's ＂ and ＇ are eucJP-ms's 8F F4 AA and 8F F4 A9: made
        // half-width, never written.
        Ok("KindsEucJpThreeByteQuotationMarks", {"--half", "symbol", "--encoding", "euc-jp"},
           "\x8F\xF4\xAA\x8F\xF4\xA9\xA1\xAA", "\"'!\r\n"),
        Ok("KindsEucJpQuotationMarksStayHalf", {"--full", "symbol", "--encoding", "euc-jp"}, "\"'!",
           "\"'\xA1\xAA\r\n"),
        // ｶﾞ (B6 DE) is valid EUC-JP too: a close call, told when the pass
        // touches multibyte characters; not when chosen, nor for letter case.
        Ok("KindsHalfWidthKanaCloseCall", {"--full", "kana"}, "\xB6\xDE", "\x83\x4B\r\n",
           kCloseCallShiftJis),
        Ok("KindsHalfWidthKanaChosen", {"--full", "kana", "--encoding", "cp932"}, "\xB6\xDE",
           "\x83\x4B\r\n"),
        Ok("CaseOfHalfWidthKanaCloseCall", {"--case", "upper"}, "a\xB6\xDE", "A\xB6\xDE\r\n"),
        Ok("HeadOnHalfWidthKanaCloseCall", {"--head", "あ"}, "\xB6\xDE", "\x82\xA0\xB6\xDE\r\n",
           kCloseCallShiftJis),
        Ok("FullWidthNumberOnHalfWidthKanaCloseCall", {"--serial", "--format", "fullwidth"},
           "\xB6\xDE", "\x82\x4F\xB6\xDE\r\n", kCloseCallShiftJis),
        Ok("KindsEucJpHalfWidthKanaCloseCall", {"--full", "kana"}, "\x8E\xB6\x8E\xDE",
           "\xA5\xAC\r\n",
           "rowsmith-cli: standard input: read as EUC-JP, a close call with Shift_JIS (its bytes "
           "are valid in both); if it is Shift_JIS, give --encoding cp932\n"),
        Ok("KindsUtf16", {"--half", "alpha", "--encoding", "utf-16le"}, "\xFF\xFE\x21\xFF"s,
           "\xFF\xFE\x41\x00\x0D\x00\x0A\x00"s),

        // Encodings.
        Ok("EucJpLetterAfterKanji", {"--case", "upper"},
           "\xC6\xFC\xCB\xDC\xB8\xEC"
           "abc",
           "\xC6\xFC\xCB\xDC\xB8\xEC"
           "ABC\r\n"),
        Ok("Utf8LetterAfterKana", {"--case", "upper"},
           "\xE3\x81\x82"
           "a",
           "\xE3\x81\x82"
           "A\r\n"),
        Ok("HeadGoesAfterTheMark", {"--head", "H", "--encoding", "utf-8"},
           "\xEF\xBB\xBF"
           "a",
           "\xEF\xBB\xBF"
           "Ha\r\n"),
        Ok("ChosenShiftJisKeepsAUtf8Mark", {"--head", "H", "--encoding", "cp932"},
           "\xEF\xBB\xBF"
           "a",
           "H\xEF\xBB\xBF"
           "a\r\n"),
        Ok("LfBreaks", {"--eol", "lf", "--tail", "."}, "a\r\nb\rc", "a.\nb.\nc.\n"),
        // --eol keep: each line with the break it was read with, none after a
        // last line that had none.
        Ok("KeepBreaks", {"--eol", "keep", "--tail", "."}, "a\r\nb\nc\rd\n\re",
           "a.\r\nb.\nc.\rd.\n.\re."),
        Ok("KeepBreaksUnchanged", {"--eol", "keep"}, "a\r\nb\nc\rd\n\r\r\n", "a\r\nb\nc\rd\n\r\r\n",
           kNothingEnabled),
        Ok("KeepFinalBreak", {"--eol", "keep", "--case", "upper", "@IN"}, "a\rb\n", "A\rB\n"),
        Ok("KeepOverSelectedLines", {"--eol", "keep", "--lines", "1,3", "--case", "upper"},
           "a\rb\nc\r\nd", "a\rB\nc\r\nD"),
        Ok("KeepWithSerialNumbers", {"--eol", "keep", "--serial", "@IN"}, "\n\r\r\n",
           "0\n1\r2\r\n"),
        Ok("KeepUtf16", {"--eol", "keep", "--encoding", "utf-16le", "--case", "upper"},
           "a\0\r\0b\0\n\0c\0"s, "A\0\r\0B\0\n\0C\0"s),
        Ok("KeepUtf16BigEndianWithMark", {"--eol", "keep", "--case", "upper", "@IN"},
           "\xFE\xFF\0a\0\r\0b\0\r\0\n"s, "\xFE\xFF\0A\0\r\0B\0\r\0\n"s),
        // Breaks that fall where the input is read in pieces (every 128 KiB).
        Ok("KeepAcrossReadPieces", {"--eol", "keep", "--case", "upper"},
           std::string(kMiB / 8 - 1, 'x') + "\r\n" + std::string(kMiB / 8 - 2, 'y') + "\r" + "z" +
               std::string(kMiB / 8 - 1, 'w') + "\r",
           std::string(kMiB / 8 - 1, 'X') + "\r\n" + std::string(kMiB / 8 - 2, 'Y') + "\r" + "Z" +
               std::string(kMiB / 8 - 1, 'W') + "\r"),
        Ok("Utf16WithoutMarkWhenChosen", {"--encoding", "utf-16le", "--case", "upper"},
           "a\0\r\0\n\0"s, "A\0\r\0\n\0"s),
        {"Utf16OddByteCount",
         {"--case", "upper", "@IN"},
         "\xFF\xFE"
         "a\0b"s,
         "",
         "not valid UTF-16LE",
         1},
        {"Utf16LoneSurrogate",
         {"--case", "upper", "@IN"},
         "\xFF\xFE"
         "\x00\xDC"s,
         "",
         "not valid UTF-16LE",
         1},
        // From standard input too, nothing is written, not the mark nor the
        // lines before the fault.
        {"Utf16LoneSurrogateAfterLinesOnStandardInput",
         {"--case", "upper"},
         "\xFF\xFE"
         "a\0\n\0b\0\n\0\x00\xDC"s,
         "",
         "cannot read standard input: it is not valid UTF-16LE (a lone surrogate)",
         1},
        {"Utf16OddByteCountOnStandardInput",
         {"--case", "upper", "--encoding", "utf-16be"},
         "\0a\0\n\0"s,
         "",
         "cannot read standard input: it is not valid UTF-16BE (an odd byte count)",
         1},
        Fails("FillOfTwoBytes", {"--serial", "--pad", "＊", "--width", "3", "--encoding", "cp932"},
              "--pad", 2),
        Fails("FillOfTwoCharacters", {"--serial", "--pad", "ab", "--width", "3"}, "--pad", 2),
        Fails("TextNotInEucJp", {"--head", "\xF0\x9F\x98\x80", "--encoding", "euc-jp"},
              "cannot be written in the file's encoding (EUC-JP)", 2),
        Fails("UnknownEol", {"--eol", "cr"}, "--eol", 2),
        Ok("EolKeep", {"--eol", "keep", "--tail", "."}, "a\r\nb\nc\rd", "a.\r\nb.\nc.\rd."),
        Ok("EolKeepLfCrAndFinalCr", {"--eol", "keep", "--serial", "--lines", "1-2"}, "a\n\rb\r",
           "a\n0\r1b\r"),

        // Number formats, counting down, repeating and renumbering.
        Ok("FormatFullWidthZeroFilled",
           {"--serial", "--format", "fullwidth", "--pad", "zero", "--width", "2", "--encoding",
            "utf-8"},
           "a\nb", "００a\r\n０１b\r\n"),
        // Circled numbers fill with the full-width zero: ０ is 82 4F in CP932,
        // A3 B0 in EUC-JP; ⑧ 87 47 and AD A8.
        Ok("FormatCircledZeroFilledCp932",
           {"--serial", "--start", "8", "--format", "circled", "--pad", "zero", "--width", "3",
            "--encoding", "cp932"},
           "a", "\x82\x4F\x82\x4F\x87\x47"s + "a\r\n"),
        Ok("FormatCircledZeroFilledEucJp",
           {"--serial", "--start", "8", "--format", "circled", "--pad", "zero", "--width", "2",
            "--encoding", "euc-jp"},
           "a", "\xA3\xB0\xAD\xA8"s + "a\r\n"),
        Ok("FormatKanjiCp932",
           {"--serial", "--start", "10", "--format", "kanji", "--encoding", "cp932"}, "a\nb",
           "\x8f\x5c"
           "a\r\n\x8f\x5c\x88\xea"
           "b\r\n"),
        Ok("FormatCircledEucJp",
           {"--serial", "--start", "1", "--format", "circled", "--encoding", "euc-jp"}, "a",
           "\xad\xa1"
           "a\r\n"),
        Ok("FormatCircledPast20InUtf8",
           {"--serial", "--start", "20", "--format", "circled", "--encoding", "utf-8"}, "a\nb",
           "⑳a\r\n㉑b\r\n"),
        Ok("FormatUpperAlpha", {"--serial", "--start", "26", "--format", "upper-alpha"}, "a\nb",
           "Za\r\nAAb\r\n"),
        Ok("FormatLowerRomanSpaceFilled",
           {"--serial", "--start", "3", "--format", "lower-roman", "--pad", "space", "--width",
            "4"},
           "a\nb", " iiia\r\n  ivb\r\n"),
        Ok("FormatUpperHex", {"--serial", "--start", "15", "--format", "upper-hex"}, "a\nb",
           "Fa\r\n10b\r\n"),
        Ok("FormatLowerHex", {"--serial", "--start", "15", "--format=lower-hex"}, "a\nb",
           "fa\r\n10b\r\n"),
        Ok("DownToZero", {"--serial", "--start", "4", "--step", "2", "--down"}, "a\nb\nc",
           "4a\r\n2b\r\n0c\r\n"),
        Ok("RepeatOverSelectedLines", {"--serial", "--repeat", "2", "--lines", "0,2-4"},
           "a\nb\nc\nd\ne", "0a\r\nb\r\n0c\r\n1d\r\n1e\r\n"),
        Ok("RenumberAfterLinesMoved", {"--serial", "--start", "1", "--after", ". ", "--renumber"},
           "3. a\nb\n1. c", "1. a\r\n2. b\r\n3. c\r\n"),
        {"DownBelowZero",
         {"--serial", "--start", "1", "--down"},
         "a\nb\nc",
         "",
         "3 行目に付く番号 -1 は半角数字では書けません（Shift_JIS で書ける半角数字は 0 以上）",
         1},
        {"DownBelowZeroFromFile",
         {"--serial", "--start", "1", "--down", "@IN"},
         "a\nb\nc",
         "",
         "3 行目に付く番号 -1 は半角数字では書けません",
         1},
        {"CircledPast20InShiftJis",
         {"--serial", "--start", "20", "--format", "circled", "--encoding", "cp932"},
         "a\nb",
         "",
         "2 行目に付く番号 21 は丸数字では書けません（Shift_JIS で書ける丸数字は 1 から 20 まで）",
         1},
        {"LettersHaveNoZero",
         {"--serial", "--format", "upper-alpha", "--lines", "5"},
         "a\nb\nc\nd\ne\nf",
         "",
         "6 行目に付く番号 0 は英大文字では書けません",
         1},
        // UTF-16 is named as the file is, not as its lines are held (UTF-8).
        {"CircledPast50InUtf16",
         {"--serial", "--start", "50", "--format", "circled", "--encoding", "utf-16le"},
         "a\0\n\0b\0"s,
         "",
         "2 行目に付く番号 51 は丸数字では書けません（UTF-16LE で書ける丸数字は 0 から 50 まで）",
         1},
        {"CircledPast50InUtf16BigEndianFound",
         {"--serial", "--start", "50", "--format", "circled", "@IN"},
         "\xFE\xFF\0a\0\n\0b"s,
         "",
         "2 行目に付く番号 51 は丸数字では書けません（UTF-16BE で書ける丸数字は 0 から 50 まで）",
         1},
        Ok("LettersFromZeroOutsideTheScope",
           {"--serial", "--format", "upper-alpha", "--lines", "5"}, "a\nb", "a\r\nb\r\n"),
        Fails("UnknownFormat", {"--serial", "--format", "roman"}, "--format", 2),
        Fails("RepeatZero", {"--serial", "--repeat", "0"}, "--repeat", 2),
        Fails("RepeatTooLarge", {"--serial", "--repeat", "101"}, "--repeat", 2),

        // Replacing text: byte-exact in Shift-JIS, in the order given, before
        // the letter case and never in the number or the texts inserted.
        Ok("ReplaceNeverInATrailByte", {"--replace", "A", "B", "--encoding", "cp932"},
           "\x83\x41"
           "A\x83\x5C",
           "\x83\x41"
           "B\x83\x5C\r\n"),
        Ok("ReplaceTheCharacterWithByte5C", {"--replace", "ソ", "そ", "--encoding", "cp932"},
           "a\x83\x5C\\", "a\x82\xBB\\\r\n"),
        Ok("ReplacementsFeedEachOtherThenCase",
           {"--replace", "a", "b", "--replace", "b", "c", "--case", "upper", "--serial", "--head",
            "a"},
           "ab", "a0CC\r\n"),
        Ok("ReplaceRegexGroupsAndDollar",
           {"--replace-regex", "(\\d+)-(\\d+)", "$2-$1 $$", "--encoding", "utf-8"}, "12-34",
           "34-12 $\r\n"),
        Ok("ReplaceIgnoringCaseFullWidth",
           {"--replace", "ａｂ", "x", "--ignore-case", "--encoding", "euc-jp"},
           "\xA3\xC1\xA3\xE2|\xA3\xE1\xA3\xC2", "x|x\r\n"),
        Ok("ReplaceEmptyMatches", {"--replace-regex", "x*", "-", "--encoding", "utf-8"}, "abc",
           "-a-b-c-\r\n"),
        Fails("ReplaceBadPattern", {"--replace-regex", "(", "x"}, "--replace-regex: '('", 2),
        Fails("ReplaceBadGroup", {"--replace-regex", "a", "$2"}, "names no group", 2),
        Fails("ReplaceEmptyText", {"--replace", "", "x"}, "the text to find is empty", 2),
        Fails("ReplaceBreakInReplacement", {"--replace", "a", "x\ny"},
              "--replace: the text must not hold a line break", 2),
        Fails("ReplaceNotInTheEncoding", {"--replace", "a", "€", "--encoding", "cp932"},
              "cannot be written in the file's encoding (Shift_JIS)", 2),
        Fails("IgnoreCaseAlone", {"--ignore-case", "--case", "upper"},
              "--ignore-case must follow --replace or --replace-regex", 2),

        // Input failures.
        Fails("MissingInput", {"/nonexistent/missing.txt"}, "'/nonexistent/missing.txt'", 1),
        Fails("InputIsAFolder", {"--case", "upper", "/"}, "cannot read '/'", 1),
    };
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CommandTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandTable, Runs) {
    const Case& c = GetParam();
    const ProgramRun run(c.args, c.in);
    EXPECT_EQ(run.outcome.code, c.code) << run.outcome.err;
    EXPECT_EQ(run.outcome.out, c.out);
    if (c.code == 0)
        EXPECT_EQ(run.outcome.err, c.err);
    else
        EXPECT_NE(run.outcome.err.find(c.err), std::string::npos) << run.outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Cli, CommandTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The first read from a file ends in the CR of a CR LF; the second line is
// longer than a read and than the output buffer.
TEST(CliStreaming, BreakAcrossReadsAndLongLine) {
    const std::string input = std::string(kMiB - 1, 'x') + "\r\n" + std::string(3 * kMiB, 'y');
    const ProgramRun run({"--tail", ".", "@IN"}, input);
    EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
    EXPECT_TRUE(run.outcome.out ==
                std::string(kMiB - 1, 'x') + ".\r\n" + std::string(3 * kMiB, 'y') + ".\r\n");
}

// The input is converted in blocks of whole lines: however small the blocks,
// so that lines, CR LF pairs and double-byte characters span them, from a
// file and from standard input, the output is that of one large block.
TEST(CliStreaming, BlocksOfAnySizeGiveTheSameBytes) {
    std::string input;
    const char* pieces[] = {"aB\r\n",   "x\r",     "\n\r",       "\x82\xA0q\n", "\x83\x41Z\r\n",
                            "\x82\r\n", "\0\0a\n", "long line ", "\r\r\n",      "e"};
    for (int i = 0; i < 700; ++i) {
        input += pieces[(i * 7 + i / 10) % std::size(pieces)];
        if (i == 350) // a line longer than the blocks, with lines after it
            input += std::string(3000, 'y') + "\r\n";
    }
    input += "last\r";
    const std::vector<std::vector<std::string_view>> optionSets = {
        {"--case", "swap", "--serial", "--pad", "zero", "--width", "2", "--head", "H", "--tail",
         "T"},
        {"--case", "upper", "--serial", "--lines", "3-40,100-2000", "--eol", "keep"},
        {"--case", "lower", "--eol", "lf", "--encoding", "utf-8"},
        {"--serial", "--format", "kanji", "--repeat", "3", "--renumber", "--after", "x", "--pad",
         "space", "--width", "3", "--case", "upper"},
        {"--full", "alpha,kana", "--half", "symbol", "--kana", "hiragana", "--case", "upper"},
        {"--serial", "--format", "kanji", "--down", "--start", "5000", "--numbered-before", "37",
         "--match", "a|x", "--repeat", "2"},
        {"--count", "--match", "a|x"},
        {"--detect"},
    };
    TempDir dir;
    WriteFile(dir.file("in.txt"), input);
    const auto run = [&](std::vector<std::string_view> args, bool standardInput,
                         std::size_t blockBytes) {
        const std::string in = dir.file("in.txt");
        if (!standardInput)
            args.push_back(in);
        const int inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        const int outFd =
            ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        rowsmith::cli::Io io;
        io.standardInput = inFd;
        io.standardOutput = outFd;
        io.blockBytes = blockBytes;
        std::string diagnostics;
        io.diagnostics = [&](std::string_view text) { diagnostics += text; };
        const int code = rowsmith::cli::Run(args, io);
        ::close(inFd);
        ::close(outFd);
        return std::make_pair(code, ReadFile(dir.file("out")) + diagnostics);
    };
    for (const auto& options : optionSets) {
        const auto whole = run(options, false, kMiB);
        EXPECT_EQ(whole.first, 0);
        for (const bool standardInput : {false, true})
            for (const std::size_t blockBytes : {16, 17, 64, 1000}) {
                SCOPED_TRACE(::testing::Message()
                             << options.front() << " " << options.back() << " block " << blockBytes
                             << (standardInput ? " stdin" : " file"));
                EXPECT_TRUE(run(options, standardInput, blockBytes) == whole);
            }
    }
}

// A named file in which a line would get a number its format cannot write
// leaves standard output empty, however early the blocks before that line
// are converted; with one line fewer it is written whole. Circled numbers in
// Shift-JIS end at 20: with --repeat 3, at the 60th line.
TEST(CliStreaming, AFileThatRunsOutOfNumbersWritesNothing) {
    const std::string text(100, 'x');
    TempDir dir;
    for (const std::string_view lineBreak : {"\r\n", "\n", "\r"}) {
        for (const bool breakAtEnd : {true, false}) {
            for (const int lines : {60, 61}) {
                SCOPED_TRACE(::testing::Message()
                             << lines << " lines, " << testing::PrintToString(lineBreak)
                             << (breakAtEnd ? " after each" : " between"));
                std::string input;
                for (int i = 0; i < lines; ++i)
                    input += text + std::string(lineBreak);
                if (!breakAtEnd)
                    input.resize(input.size() - lineBreak.size());
                const std::string in = dir.file("in.txt");
                WriteFile(in, input);
                const int outFd =
                    ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                rowsmith::cli::Io io;
                io.standardOutput = outFd;
                io.blockBytes = 64;
                std::string diagnostics;
                io.diagnostics = [&](std::string_view t) { diagnostics += t; };
                const std::vector<std::string_view> args = {
                    "--serial", "--start",    "1",     "--format", "circled", "--repeat",
                    "3",        "--encoding", "cp932", "--eol",    "keep",    in};
                const int code = rowsmith::cli::Run(args, io);
                ::close(outFd);
                const std::string out = ReadFile(dir.file("out"));
                if (lines == 60) {
                    EXPECT_EQ(code, 0) << diagnostics;
                    EXPECT_EQ(out.size(), input.size() + 60 * 2);
                    EXPECT_TRUE(out.ends_with("\x87\x53" + text +
                                              (breakAtEnd ? std::string(lineBreak) : "")));
                } else {
                    EXPECT_EQ(code, 1);
                    EXPECT_EQ(out.size(), 0u);
                    EXPECT_NE(diagnostics.find("61 行目に付く番号 21 は丸数字では書けません"),
                              std::string::npos)
                        << diagnostics;
                }
            }
        }
    }
}

// Standard input from a pipe, numbered down from 2,147,483,647, may run out
// of numbers (below 0) at any line still to come: its output is held to the
// end, past 4 MiB in an unlinked temporary file in $TMPDIR, and then comes
// out whole. With no temporary file to be had, only an output that needs one
// fails; one that runs out of numbers writes nothing. No file stays in
// $TMPDIR. The same input from a file of fewer bytes than the numbers last
// cannot run out: it is not held, and needs no temporary file.
TEST(CliStreaming, OutputHeldPastMemoryGoesThroughATemporaryFile) {
    const auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "x\n";
        return text;
    };
    const auto numbered = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += std::to_string(2147483647 - i) + "x\r\n";
        return text;
    };
    constexpr int kBig = 500'000; // 6.5 MB numbered
    TempDir tmp;
    const std::string inTmp = "TMPDIR=" + tmp.file("");
    const std::string noTmp = "TMPDIR=/nonexistent/rowsmith";
    const std::vector<std::string> down = {"--serial", "--down", "--start", "2147483647"};
    const struct {
        const char* name;
        std::vector<std::string> args;
        int lines;
        std::string environment;
        int code;
        std::string out;
        std::string err; // what standard error holds
    } cases[] = {
        {"past 4 MiB", down, kBig, inTmp, 0, numbered(kBig), ""},
        {"past 4 MiB, no temporary file", down, kBig, noTmp, 1, "",
         "rowsmith-cli: cannot hold standard output back until the input has ended: no "
         "temporary file in '/nonexistent/rowsmith': No such file or directory\n"},
        {"1,000 lines, no temporary file", down, 1000, noTmp, 0, numbered(1000), ""},
        {"running out past 4 MiB",
         {"--serial", "--down", "--start", "400000"},
         kBig,
         inTmp,
         1,
         "",
         "400002 行目に付く番号 -1 は"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::mkfifo(dir.file("in").c_str(), 0600), 0);
        // The pipe's writer; a program that stops reading early (it failed)
        // leaves the rest unwritten, without a SIGPIPE.
        std::jthread feeder([&, input = lines(c.lines)] {
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int fd = ::open(dir.file("in").c_str(), O_WRONLY | O_CLOEXEC);
            std::string_view rest = input;
            while (!rest.empty()) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n <= 0)
                    break;
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
        const Outcome outcome =
            RunProgram(c.args, dir.file("in"), dir.file("out"), dir.file("err"), {c.environment});
        feeder.join();
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_TRUE(outcome.out == c.out) << outcome.out.size() << " bytes";
        if (c.err.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        }
        EXPECT_TRUE(tmp.entries().empty());
    }
    const ProgramRun fromFile(down, lines(kBig), "", {noTmp});
    EXPECT_EQ(fromFile.outcome.code, 0) << fromFile.outcome.err;
    EXPECT_TRUE(fromFile.outcome.out == numbered(kBig));
}

// ---------------------------------------------------------------------------
// Help and version go to standard output.

// The window's copied command for a file whose name begins with "-", named
// relative to the folder it runs in: the name goes as "./-name", read as a
// file, not as an option or as standard input. Run by the shell in that folder.
TEST(CliJobCommand, RelativeNameBeginningWithADashIsReadAsAFile) {
    struct Row {
        const char* name;
        const char* argument;
    };
    const Row rows[] = {
        {"-it's 1.txt", "./-it's 1.txt"},
        {"-", "./-"},
        {"--case", "./--case"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        WriteFile(dir.file(row.name), "ab\nc\x83\x41"
                                      "d");
        rowsmith::Job job;
        job.options.CheckBoxT1 = true; // upper case
        std::vector<std::string> args = rowsmith::JobArguments(job);
        args.push_back(rowsmith::FileArgument(row.name));
        EXPECT_EQ(args.back(), row.argument);
        const std::string command = rowsmith::ShellWord(ROWSMITH_CLI_PATH) + " " +
                                    rowsmith::ShellLine(args) + " >" +
                                    rowsmith::ShellWord(dir.file("stdout")) + " </dev/null";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.file("").c_str()) != 0)
                ::_exit(126);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << command;
        EXPECT_EQ(ReadFile(dir.file("stdout")), "AB\r\nC\x83\x41"
                                                "D\r\n")
            << command;
    }
}

// The half-width kana fixtures, found and converted as what they are (the
// EUC-JP CSV is no CP932), from a file and in place, each named in its note.
TEST(CliEncodings, HalfWidthKanaFilesAreConvertedInTheirEncoding) {
    const std::string fixtures = std::string(ROWSMITH_FIXTURES) + "/japanese/";
    struct Row {
        const char* name;
        std::string converted; // --full all --eol crlf
        const char* note;
    };
    const Row rows[] = {
        {"halfwidth-kana.txt.cp932",
         "\x83\x4B\r\n\x83\x66\x81\x5B\x83\x5E\r\n\x83\x78\x83\x93\x83\x60\r\n",
         "read as Shift_JIS, a close call with EUC-JP (its bytes are valid in both); if it is "
         "EUC-JP, give --encoding euc-jp\n"},
        {"halfwidth-kana.csv.euc-jp",
         "\xA3\xEE\xA3\xEF\xA1\xA4\xA3\xEE\xA3\xE1\xA3\xED\xA3\xE5\xA1\xA4\xA3\xEB\xA3"
         "\xE1\xA3\xEE\xA3\xE1\r\n\xA3\xB1\xA1\xA4\xA5\xBF\xA5\xCA\xA5\xAB\xA1\xA4\xA5"
         "\xBF\xA5\xED\xA5\xA6\r\n\xA3\xB2\xA1\xA4\xA5\xB9\xA5\xBA\xA5\xAD\xA1\xA4\xA5"
         "\xCF\xA5\xCA\xA5\xB3\r\n",
         "read as EUC-JP, a close call with Shift_JIS (its bytes are valid in both); if it is "
         "Shift_JIS, give --encoding cp932\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = ReadFile(fixtures + row.name);
        ASSERT_FALSE(input.empty());
        const ProgramRun run({"--full", "all", "@IN"}, input);
        EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
        EXPECT_EQ(run.outcome.out, row.converted);
        EXPECT_EQ(run.outcome.err,
                  "rowsmith-cli: '" + run.dir.file("input.txt") + "': " + row.note);

        const TempDir dir;
        const std::string file = dir.file(row.name);
        WriteFile(file, input);
        const Outcome inPlace = RunProgram({"--full", "all", "--in-place", file}, "/dev/null",
                                           dir.file("stdout"), dir.file("stderr"));
        EXPECT_EQ(inPlace.code, 0) << inPlace.err;
        EXPECT_EQ(ReadFile(file), row.converted);
        EXPECT_EQ(inPlace.err, "rowsmith-cli: '" + file + "': " + row.note);
    }
}

TEST(Cli, HelpAndVersion) {
    const ProgramRun help({"--help"}, "");
    EXPECT_EQ(help.outcome.code, 0);
    EXPECT_NE(help.outcome.out.find("Usage: rowsmith-cli"), std::string::npos);
    const ProgramRun version({"--version"}, "");
    EXPECT_EQ(version.outcome.code, 0);
    EXPECT_TRUE(version.outcome.out.starts_with("rowsmith-cli "));
}

// ---------------------------------------------------------------------------
// -o: the file is replaced only when everything went well.

TEST(CliOutputFile, ReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const std::string target = dir.file("out.txt");
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    WriteFile(dir.file("in.txt"), "a\nb");

    const Outcome o = RunProgram({"--case", "upper", "-o", target, dir.file("in.txt")}, "/dev/null",
                                 dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadFile(target), "A\r\nB\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "out.txt", "stdout", "stderr"}));
}

TEST(CliOutputFile, InputCanBeTheOutput) {
    TempDir dir;
    const std::string file = dir.file("f.txt");
    WriteFile(file, "a\nb");
    const Outcome o = RunProgram({"--serial", "-o", file, file}, "/dev/null", dir.file("stdout"),
                                 dir.file("stderr"));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(ReadFile(file), "0a\r\n1b\r\n");
}

// Every failure leaves the old file as it was, writes nothing and leaves no
// temporary file behind.
TEST(CliOutputFile, FailuresLeaveTheOldFile) {
    struct Failure {
        const char* what;
        std::vector<std::string> args; // "@OUT" is the existing output file
        int code;
        const char* err;
    };
    const std::vector<Failure> failures = {
        {"usage error", {"--case", "title", "-o", "@OUT", "@IN"}, 2, "--case"},
        {"bad pattern", {"--match", "(", "--serial", "-o", "@OUT", "@IN"}, 2, "--match"},
        {"bad pattern in place", {"--match", "[", "--serial", "--in-place", "@OUT"}, 2, "--match"},
        {"missing input",
         {"--case", "upper", "-o", "@OUT", "/nonexistent/in.txt"},
         1,
         "/nonexistent/in.txt"},
        {"unreadable input", {"--case", "upper", "-o", "@OUT", "/"}, 1, "cannot read"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        TempDir dir;
        const std::string target = dir.file("out.txt");
        WriteFile(target, "old");
        WriteFile(dir.file("in.txt"), "a");
        std::vector<std::string> args = f.args;
        for (std::string& a : args) {
            if (a == "@OUT")
                a = target;
            if (a == "@IN")
                a = dir.file("in.txt");
        }
        const Outcome o = RunProgram(args, "/dev/null", dir.file("stdout"), dir.file("stderr"));
        EXPECT_EQ(o.code, f.code);
        EXPECT_NE(o.err.find(f.err), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "out.txt", "stdout", "stderr"}));
    }
}

TEST(CliOutputFile, UnwritableTarget) {
    TempDir dir;
    WriteFile(dir.file("in.txt"), "a");
    ASSERT_TRUE(fs::create_directory(dir.file("folder")));
    WriteFile(dir.file("folder/keep"), "kept");

    // A folder cannot be replaced by a file.
    Outcome o = RunProgram({"--case", "upper", "-o", dir.file("folder"), dir.file("in.txt")},
                           "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("folder'"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(dir.file("folder/keep")), "kept");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "folder", "stdout", "stderr"}));

    // A folder that does not exist.
    o = RunProgram({"--case", "upper", "-o", dir.file("none/out.txt"), dir.file("in.txt")},
                   "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

// Targets that an ordinary overwrite may not touch: the save fails with the
// create error and leaves them as they were; a file of several names keeps
// them all.
TEST(CliOutputFile, TargetsTheSaveMustRespect) {
    struct Target {
        const char* what;
        std::function<void(const TempDir&)> make; // makes "out.txt"
        int code;
        std::string after; // of out.txt, read through its name
        std::string why;   // after the message's "'out.txt': "
    };
    const Target targets[] = {
        {"a read-only file",
         [](const TempDir& d) {
             WriteFile(d.file("out.txt"), "old");
             ::chmod(d.file("out.txt").c_str(), 0444);
         },
         1, "old", "it is read-only"},
        {"a loop of links",
         [](const TempDir& d) {
             fs::create_symlink("lb", d.file("out.txt"));
             fs::create_symlink("out.txt", d.file("lb"));
         },
         1, "", "Too many levels of symbolic links"},
        {"a file with a second name",
         [](const TempDir& d) {
             WriteFile(d.file("out.txt"), "old");
             fs::create_hard_link(d.file("out.txt"), d.file("lb"));
         },
         0, "A\r\n", ""},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        TempDir dir;
        TempDir logs;
        t.make(dir);
        WriteFile(dir.file("in.txt"), "a");
        const auto before = dir.entries();
        const auto type = fs::symlink_status(dir.file("out.txt")).type();
        const Outcome o =
            RunProgram({"--case", "upper", "-o", dir.file("out.txt"), dir.file("in.txt")},
                       "/dev/null", logs.file("stdout"), logs.file("stderr"));
        EXPECT_EQ(o.code, t.code);
        if (t.code != 0) {
            EXPECT_TRUE(
                o.err.starts_with("rowsmith-cli: cannot write '" + dir.file("out.txt") + "': ") ||
                o.err.starts_with("rowsmith-cli: cannot create '" + dir.file("out.txt") + "': "))
                << o.err;
            EXPECT_TRUE(o.err.ends_with("': " + t.why + "\n")) << o.err;
        }
        EXPECT_EQ(dir.entries(), before);
        EXPECT_EQ(fs::symlink_status(dir.file("out.txt")).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(ReadFile(dir.file("out.txt")), t.after);
        }
        if (fs::is_regular_file(fs::symlink_status(dir.file("lb")))) {
            EXPECT_EQ(ReadFile(dir.file("lb")), t.after);
        }
    }
}

// Ended by a signal in the middle of writing -o: the old file stays and the
// temporary file goes; the program still ends by that signal.
TEST(CliOutputFile, EndingSignalsRemoveTheTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        TempDir logs;
        const std::string target = dir.file("out.txt");
        WriteFile(target, "old");
        int input[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        std::string program = ROWSMITH_CLI_PATH;
        std::vector<std::string> args = {program, "--case", "upper", "-o", target};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);

        // Several output blocks, with the input left open: the program is
        // writing its temporary file when the signal comes (ASCII goes out
        // past the 8 MiB of standard input held back to find the encoding).
        std::string lines;
        for (std::size_t i = 0; i < 3 * kMiB; ++i)
            lines += "ab\n";
        std::string_view rest = lines;
        while (!rest.empty()) {
            const ssize_t n = ::write(input[1], rest.data(), rest.size());
            ASSERT_GT(n, 0);
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        // However long a busy machine takes to start it: until its temporary
        // file has bytes, or it has ended on its own.
        bool writing = false;
        int status = 0;
        pid_t ended = 0;
        while (!writing && ended == 0) {
            for (const std::string& name : dir.entries())
                writing = writing ||
                          (name.starts_with(".rowsmith-") && fs::file_size(dir.file(name)) > 0);
            if (!writing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ended = ::waitpid(pid, &status, WNOHANG);
            }
        }
        ASSERT_TRUE(writing) << "ended before writing, status " << status;
        ::kill(pid, signal);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(input[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(dir.entries(), std::set<std::string>{"out.txt"});
        EXPECT_EQ(ReadFile(target), "old");
    }
}

TEST(CliStandardOutput, FullDisk) {
    const ProgramRun run({"--case", "upper"}, "a\nb", "/dev/full");
    EXPECT_EQ(run.outcome.code, 1);
    EXPECT_NE(run.outcome.err.find("No space left on device"), std::string::npos)
        << run.outcome.err;
}

// ---------------------------------------------------------------------------
// Failing system calls under -o, through the seam the file code offers.

class FailingOps : public rowsmith::FileOps {
public:
    enum class Fail { Write, Rename };
    explicit FailingOps(Fail fail) : fail_(fail) {}

    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (fail_ == Fail::Write && fd > 2) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::write(fd, buffer, count);
    }
    int rename(const char* from, const char* to) override {
        if (fail_ == Fail::Rename) {
            errno = EIO;
            return -1;
        }
        return FileOps::rename(from, to);
    }

private:
    Fail fail_;
};

TEST(CliOutputFile, FailedSystemCallsLeaveTheOldFile) {
    struct Failure {
        FailingOps::Fail fail;
        const char* reason;
    };
    for (const Failure f : {Failure{FailingOps::Fail::Write, "No space left on device"},
                            Failure{FailingOps::Fail::Rename, "Input/output error"}}) {
        SCOPED_TRACE(f.reason);
        TempDir dir;
        const std::string target = dir.file("out.txt");
        WriteFile(target, "old");
        // Large enough to be written in several blocks before the end.
        WriteFile(dir.file("in.txt"), std::string(3 * kMiB, 'a'));

        FailingOps ops(f.fail);
        std::string diagnostics;
        rowsmith::cli::Io io;
        io.files = &ops;
        io.diagnostics = [&](std::string_view text) { diagnostics += text; };
        const std::string input = dir.file("in.txt");
        const std::vector<std::string_view> args = {"--case", "upper", "-o", target, input};
        EXPECT_EQ(rowsmith::cli::Run(args, io), rowsmith::cli::kExitIoFailure);
        EXPECT_NE(diagnostics.find(f.reason), std::string::npos) << diagnostics;
        EXPECT_NE(diagnostics.find("'" + target + "'"), std::string::npos) << diagnostics;
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "out.txt"}));
    }
}

// A warning written to a closed standard error ends the program by SIGPIPE,
// as a closed standard output does; it may come while a file is being
// written, which then stays as it was, and the temporary file goes.
TEST(CliOutputFile, ClosedStandardErrorLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        std::vector<std::string> args; // "@" + name: that file in the folder
    };
    const Case cases[] = {
        {"-o, no conversion chosen", {"-o", "@out.txt", "@in.txt"}},
        {"--in-place, a number wider than --width",
         {"--serial", "--pad", "zero", "--width", "1", "--in-place", "@in.txt"}},
    };
    const std::string lines = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.file("in.txt"), lines);
        WriteFile(dir.file("out.txt"), "old");
        std::vector<std::string> args = {ROWSMITH_CLI_PATH};
        for (const std::string& a : c.args)
            args.push_back(a.starts_with('@') ? dir.file(a.substr(1)) : a);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int error[2];
        ASSERT_EQ(::pipe2(error, O_CLOEXEC), 0);
        ::close(error[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, error[1], 2);
        // Whatever the test was started with, SIGPIPE is at its default.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(error[1]);
        ASSERT_EQ(rc, 0);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        EXPECT_EQ(ReadFile(dir.file("in.txt")), lines);
        EXPECT_EQ(ReadFile(dir.file("out.txt")), "old");
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "out.txt"}));
    }
}

// ---------------------------------------------------------------------------
// A file-size limit (ulimit -f 100): a write past it fails as on a full disk,
// where SIGXFSZ would have ended the program in the middle of the write.

constexpr std::size_t kSizeLimit = 100 * 1024;

std::string Repeated(std::string_view line, std::size_t count) {
    std::string text;
    text.reserve(line.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += line;
    return text;
}

TEST(CliFileSizeLimit, WritePastTheLimitFailsAsOnAFullDisk) {
    struct Case {
        const char* what;
        std::vector<std::string> args; // "@OUT" is the existing file out.txt
        std::string err;               // "@OUT" is its name
    };
    const Case cases[] = {
        {"-o", {"-o", "@OUT"}, "cannot write '@OUT': File too large"},
        {"standard output, a file", {}, "cannot write standard output: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir logs;
        const std::string target = dir.file("out.txt");
        WriteFile(target, "old");
        WriteFile(dir.file("in.txt"), Repeated("abc\n", 3 * kMiB / 4)); // 3 MiB
        std::vector<std::string> args = {"--case", "upper", dir.file("in.txt")};
        for (const std::string& a : c.args)
            args.push_back(a == "@OUT" ? target : a);
        std::string err = c.err;
        if (const std::size_t at = err.find("@OUT"); at != std::string::npos)
            err.replace(at, 4, target);

        const Outcome o =
            RunProgram(args, "/dev/null", logs.file("stdout"), logs.file("stderr"), {}, kSizeLimit);
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_EQ(o.err, "rowsmith-cli: " + err + "\n");
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "out.txt"}));
    }
}

// --in-place: a file whose new bytes, or the copy aside of whose old bytes
// (a file of two names is written in place), would pass the limit is named
// and kept under each of its names, no temporary file stays, and the file
// after it is still converted.
TEST(CliFileSizeLimit, InPlaceGoesOnPastTheFileThatFails) {
    const std::string lf = Repeated("abc\n", 25'000);     // 100,000 bytes, under the limit
    const std::string crlf = Repeated("abc\r\n", 25'000); // 125,000 bytes, past it
    struct Case {
        const char* what;
        std::string eol;
        std::string old; // of big.txt
        bool secondName;
        std::string small; // small.txt after the run
    };
    const Case cases[] = {
        {"the new bytes past the limit", "crlf", lf, false, "X\r\n"},
        {"the new bytes past the limit, two names", "crlf", lf, true, "X\r\n"},
        {"the copy aside of the old bytes past the limit, two names", "lf", crlf, true, "X\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir logs;
        const std::string big = dir.file("big.txt");
        const std::string small = dir.file("small.txt");
        WriteFile(big, c.old);
        WriteFile(small, "x\n");
        std::set<std::string> names = {"big.txt", "small.txt"};
        if (c.secondName) {
            fs::create_hard_link(big, dir.file("link.txt"));
            names.insert("link.txt");
        }

        const Outcome o =
            RunProgram({"--case", "upper", "--eol", c.eol, "--in-place", big, small}, "/dev/null",
                       logs.file("stdout"), logs.file("stderr"), {}, kSizeLimit);
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_EQ(o.err, "rowsmith-cli: cannot write '" + big + "': File too large\n");
        EXPECT_TRUE(ReadFile(big) == c.old);
        if (c.secondName) {
            EXPECT_TRUE(ReadFile(dir.file("link.txt")) == c.old);
            EXPECT_EQ(fs::hard_link_count(big), 2u);
        }
        EXPECT_EQ(ReadFile(small), c.small);
        EXPECT_EQ(dir.entries(), names);
    }
}

// ---------------------------------------------------------------------------
// --in-place: each file is converted into itself; one that fails is named and
// kept, and the others are still converted.

TEST(CliInPlace, ConvertsEachFileAndGoesOnPastFailures) {
    TempDir dir;
    WriteFile(dir.file("one.txt"), "a\nb\nc");
    WriteFile(dir.file("two.txt"), "x\ny");
    ASSERT_TRUE(fs::create_directory(dir.file("folder")));
    const std::string missing = dir.file("missing.txt");

    // --lines and the numbers start again in each file.
    const Outcome o = RunProgram({"--lines", "1-2", "--serial", "--in-place", dir.file("one.txt"),
                                  missing, dir.file("folder"), dir.file("two.txt")},
                                 "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadFile(dir.file("one.txt")), "a\r\n0b\r\n1c\r\n");
    EXPECT_EQ(ReadFile(dir.file("two.txt")), "x\r\n0y\r\n");
    // One line for each failure, in the order given.
    const std::size_t first = o.err.find("'" + missing + "'");
    const std::size_t second = o.err.find("'" + dir.file("folder") + "'");
    EXPECT_NE(first, std::string::npos) << o.err;
    EXPECT_NE(second, std::string::npos) << o.err;
    EXPECT_LT(first, second) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    EXPECT_EQ(dir.entries(),
              (std::set<std::string>{"one.txt", "two.txt", "folder", "stdout", "stderr"}));
}

// A file with a line that would get a number its format cannot write is named
// and left as it was; the others are converted.
TEST(CliInPlace, UnwritableNumberKeepsThatFileOnly) {
    TempDir dir;
    WriteFile(dir.file("one.txt"), "a\nb\nc");
    WriteFile(dir.file("two.txt"), "x\ny");
    const Outcome o = RunProgram({"--serial", "--start", "1", "--down", "--in-place",
                                  dir.file("one.txt"), dir.file("two.txt")},
                                 "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(ReadFile(dir.file("one.txt")), "a\nb\nc");
    EXPECT_EQ(ReadFile(dir.file("two.txt")), "1x\r\n0y\r\n");
    EXPECT_NE(o.err.find("'" + dir.file("one.txt") + "': 3 行目に付く番号 -1"), std::string::npos)
        << o.err;
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"one.txt", "two.txt", "stdout", "stderr"}));
}

TEST(CliInPlace, NothingEnabledWarnsOnce) {
    TempDir dir;
    WriteFile(dir.file("one.txt"), "a\nb");
    WriteFile(dir.file("two.txt"), "c\rd");
    const Outcome o = RunProgram({"--in-place", dir.file("one.txt"), dir.file("two.txt")},
                                 "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, kNothingEnabled);
    EXPECT_EQ(ReadFile(dir.file("one.txt")), "a\r\nb\r\n");
    EXPECT_EQ(ReadFile(dir.file("two.txt")), "c\r\nd\r\n");
}

// A file named again, by a symbolic link or by another hard link, gets one
// serial number, not two; a FIFO among the files is refused at once (reading
// it would wait for a writer that never comes) and the files behind it are
// still converted.
TEST(CliInPlace, EachFileOnceAndNoFifo) {
    TempDir dir;
    WriteFile(dir.file("one.txt"), "a\nb");
    WriteFile(dir.file("two.txt"), "c");
    WriteFile(dir.file("three.txt"), "d");
    fs::create_symlink("one.txt", dir.file("link"));
    fs::create_hard_link(dir.file("two.txt"), dir.file("hard.txt"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);

    const Outcome o = RunProgram({"--serial", "--in-place", dir.file("one.txt"), dir.file("link"),
                                  dir.file("hard.txt"), dir.file("fifo"), dir.file("two.txt"),
                                  dir.file("one.txt"), dir.file("three.txt")},
                                 "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err,
              "rowsmith-cli: cannot convert '" + dir.file("fifo") + "': not a regular file\n");
    EXPECT_EQ(ReadFile(dir.file("one.txt")), "0a\r\n1b\r\n");
    EXPECT_EQ(ReadFile(dir.file("hard.txt")), "0c\r\n");
    EXPECT_EQ(fs::hard_link_count(dir.file("two.txt")), 2u);
    EXPECT_EQ(ReadFile(dir.file("three.txt")), "0d\r\n");
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"one.txt", "two.txt", "three.txt", "link",
                                                    "hard.txt", "fifo", "stdout", "stderr"}));
}

// A folder where no file can be created, as one without write permission is
// for anyone but root.
class LockedFolderOps : public rowsmith::FileOps {
public:
    explicit LockedFolderOps(std::string folder) : folder_(std::move(folder)) {}
    int mkstemp(char* pathTemplate) override {
        if (std::string_view(pathTemplate).starts_with(folder_ + "/")) {
            errno = EACCES;
            return -1;
        }
        return FileOps::mkstemp(pathTemplate);
    }

private:
    std::string folder_;
};

TEST(CliInPlace, UnwritableFileIsNamedAndKept) {
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir.file("locked")));
    const std::vector<std::string> files = {dir.file("a.txt"), dir.file("locked/b.txt"),
                                            dir.file("c.txt")};
    for (const std::string& file : files)
        WriteFile(file, "q\nr");

    LockedFolderOps ops(dir.file("locked"));
    std::string diagnostics;
    rowsmith::cli::Io io;
    io.files = &ops;
    io.diagnostics = [&](std::string_view text) { diagnostics += text; };
    std::vector<std::string_view> args = {"--case", "upper", "--in-place"};
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(rowsmith::cli::Run(args, io), rowsmith::cli::kExitIoFailure);
    EXPECT_EQ(diagnostics, "rowsmith-cli: cannot create '" + files[1] + "': Permission denied\n");
    EXPECT_EQ(ReadFile(files[0]), "Q\r\nR\r\n");
    EXPECT_EQ(ReadFile(files[1]), "q\nr");
    EXPECT_EQ(ReadFile(files[2]), "Q\r\nR\r\n");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"a.txt", "locked", "c.txt"}));
}

// Each cause of a file that fails is said as it is: the target read-only (by
// its mode, or on a file system mounted read-only), a full disk, a folder
// where no file may be made, something that is no regular file.
class CauseOps : public rowsmith::FileOps {
public:
    enum class Cause { None, ReadOnlyFileSystem, FullDisk };
    explicit CauseOps(Cause cause) : cause_(cause) {}
    int access(const char* path, int mode) override {
        if (cause_ == Cause::ReadOnlyFileSystem && (mode & W_OK)) {
            errno = EROFS;
            return -1;
        }
        return FileOps::access(path, mode);
    }
    int mkstemp(char* pathTemplate) override {
        if (cause_ == Cause::ReadOnlyFileSystem) {
            errno = EROFS;
            return -1;
        }
        return FileOps::mkstemp(pathTemplate);
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (cause_ == Cause::FullDisk && fd > 2) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::write(fd, buffer, count);
    }

private:
    Cause cause_;
};

TEST(CliInPlace, EachFailureSaysItsCause) {
    using Cause = CauseOps::Cause;
    struct Case {
        const char* what;
        Cause cause;
        std::function<void(const std::string&)> make; // makes the file
        std::string said;                             // after "rowsmith-cli: 'FILE'"
    };
    const auto text = [](const std::string& f) { WriteFile(f, "q\n"); };
    const Case cases[] = {
        {"a file that may only be read", Cause::None,
         [](const std::string& f) {
             WriteFile(f, "q\n");
             ::chmod(f.c_str(), 0444);
         },
         ": it is read-only"},
        {"a file system mounted read-only", Cause::ReadOnlyFileSystem, text, ": it is read-only"},
        {"a full disk", Cause::FullDisk, text, ": No space left on device"},
        {"a folder", Cause::None, [](const std::string& f) { fs::create_directory(f); },
         ": not a regular file"},
        {"a FIFO", Cause::None, [](const std::string& f) { ::mkfifo(f.c_str(), 0600); },
         ": not a regular file"},
        {"a binary file", Cause::None, [](const std::string& f) { WriteFile(f, "q\0\n"s); },
         " as it was: not a text file (it holds a NUL byte)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = dir.file("f.txt");
        c.make(file);
        const bool regular = fs::is_regular_file(file);
        const std::string before = regular ? ReadFile(file) : "";
        CauseOps ops(c.cause);
        std::string diagnostics;
        rowsmith::cli::Io io;
        io.files = &ops;
        io.diagnostics = [&](std::string_view t) { diagnostics += t; };
        const std::vector<std::string_view> args = {"--case", "upper", "--in-place", file};
        EXPECT_EQ(rowsmith::cli::Run(args, io), rowsmith::cli::kExitIoFailure);
        const std::string verb = c.said.starts_with(" as it was")   ? "left"
                                 : c.said == ": not a regular file" ? "cannot convert"
                                                                    : "cannot write";
        EXPECT_EQ(diagnostics, "rowsmith-cli: " + verb + " '" + file + "'" + c.said + "\n");
        if (regular) {
            EXPECT_EQ(ReadFile(file), before);
        }
        EXPECT_EQ(dir.entries(), std::set<std::string>{"f.txt"});
    }
}

// A file that is no text (a NUL byte anywhere, where the encoding is not
// UTF-16) is named and left as it was, byte for byte, with nothing left
// beside it; the files around it are converted, and the status is 1. The NUL
// is found as the file is converted: in its first block, or in the last of
// many, after the others went to the temporary file.
TEST(CliInPlace, FilesThatAreNoTextAreLeftAsTheyWere) {
    std::minstd_rand random(33);
    std::string noise(5000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    ASSERT_NE(noise.find('\0'), std::string::npos);
    const std::string manyBlocks = Repeated("line of text\n", 3 * kMiB / 13);
    struct File {
        std::string name;
        std::string bytes;
        std::string after; // empty: left as it was
    };
    struct Case {
        const char* what;
        std::vector<std::string> encoding;
        std::vector<File> files;
    };
    const Case cases[] = {
        {"found from the bytes",
         {},
         {
             {"a.txt", "a\nb", "0. a\r\n1. b\r\n"},
             {"image.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06"s, ""},
             {"noise.bin", noise, ""},
             {"nul-first.txt", "\0abc\n"s, ""},
             {"nul-in-the-last-block.txt", manyBlocks + "x\0"s, ""},
             {"utf16.txt", "\xFF\xFE"s + "a\0\n\0"s, "\xFF\xFE"s + "0\0.\0 \0a\0\r\0\n\0"s},
             {"z.txt", "c", "0. c\r\n"},
         }},
        {"given as Shift-JIS",
         {"--encoding", "cp932"},
         {{"a.txt", "\x82\xA0\n", "0. \x82\xA0\r\n"}, {"b.txt", "\x82\xA0\0\n"s, ""}}},
        {"given as UTF-16 without a mark",
         {"--encoding", "utf-16be"},
         {{"a.txt", "\0a\0\n"s, "\0"s + "0\0.\0 \0a\0\r\0\n"s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir logs;
        std::vector<std::string> args = {"--serial", "--after", ". "};
        args.insert(args.end(), c.encoding.begin(), c.encoding.end());
        args.push_back("--in-place");
        std::set<std::string> names;
        std::string err;
        for (const File& f : c.files) {
            WriteFile(dir.file(f.name), f.bytes);
            args.push_back(dir.file(f.name));
            names.insert(f.name);
            if (f.after.empty())
                err += "rowsmith-cli: left '" + dir.file(f.name) +
                       "' as it was: not a text file (it holds a NUL byte)\n";
        }
        const Outcome o = RunProgram(args, "/dev/null", logs.file("stdout"), logs.file("stderr"));
        EXPECT_EQ(o.code, err.empty() ? 0 : 1);
        EXPECT_EQ(o.err, err);
        for (const File& f : c.files)
            EXPECT_TRUE(ReadFile(dir.file(f.name)) == (f.after.empty() ? f.bytes : f.after))
                << f.name;
        EXPECT_EQ(dir.entries(), names);
    }
}

// One stream that is no text is converted all the same, with a warning, once
// however many of its blocks hold a NUL: from a file to standard output or
// to -o, and from standard input.
TEST(CliStreaming, NoTextIsConvertedWithOneWarning) {
    const std::string input = Repeated("a\0b\n"s, kMiB);
    const std::string expected = Repeated("A\0B\r\n"s, kMiB);
    TempDir dir;
    const std::string in = dir.file("in.bin");
    const std::string out = dir.file("out.bin");
    WriteFile(in, input);
    const std::string fileWarning =
        "rowsmith-cli: '" + in + "' holds a NUL byte and is no text file; converted all the same\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string standardInput;
        std::string err;
    };
    const Case cases[] = {
        {"a file to standard output", {in}, "/dev/null", fileWarning},
        {"a file to -o", {"-o", out, in}, "/dev/null", fileWarning},
        {"standard input", {}, in, kStandardInputNotText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir logs;
        std::vector<std::string> args = {"--case", "upper"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o =
            RunProgram(args, c.standardInput, logs.file("stdout"), logs.file("stderr"));
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.err, c.err);
        EXPECT_TRUE((c.args.size() > 1 ? ReadFile(out) : o.out) == expected);
    }
}

// -o naming a character device or a FIFO writes it straight, as a shell's
// redirection would: /dev/null takes everything, and a program reading a
// FIFO gets the bytes.
TEST(CliOutputFile, DevicesAndFifosAreWrittenStraight) {
    TempDir dir;
    WriteFile(dir.file("in.txt"), "a\nb");
    const Outcome null = RunProgram({"--case", "upper", "-o", "/dev/null", dir.file("in.txt")},
                                    "/dev/null", dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(null.code, 0) << null.err;
    EXPECT_EQ(null.err, "");

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    // Opening the FIFO waits for the program to open it for writing; the
    // reads end when the program closes it.
    std::atomic<bool> readerDone = false;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        ssize_t n = 0;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            read.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        readerDone = true;
    });
    const Outcome o = RunProgram({"--case", "upper", "-o", fifo, dir.file("in.txt")}, "/dev/null",
                                 dir.file("stdout"), dir.file("stderr"));
    // The program has ended, and with it its end of the FIFO. Had it never
    // opened it, the reader still waits to open it: a writer that comes and
    // goes lets it go (a writer kept open would keep it reading).
    while (!readerDone) {
        const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (unblock >= 0)
            ::close(unblock);
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(read, "A\r\nB\r\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.txt", "fifo", "stdout", "stderr"}));
}

// UTF-16 on standard input is held back until it has ended valid, past the
// few MiB kept in memory too: a bad unit at its end leaves standard output
// empty, as the same bytes from a file do.
TEST(CliEncodings, Utf16StandardInputWritesNothingOfABadInput) {
    const std::string lines = Repeated("a\0\n\0"s, 2 * kMiB); // 8 MiB
    const std::string converted = Repeated("A\0\r\0\n\0"s, 2 * kMiB);
    struct Case {
        const char* what;
        std::string tail;
        std::string out;
        int code;
    };
    const Case cases[] = {
        {"valid", "b\0"s, "\xFF\xFE"s + converted + "B\0\r\0\n\0"s, 0},
        {"a lone surrogate at the end", "\x00\xDC"s, "", 1},
        {"an odd byte at the end", "b"s, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool fromFile : {false, true}) {
            std::vector<std::string> args = {"--case", "upper"};
            if (fromFile)
                args.push_back("@IN");
            const ProgramRun run(args, "\xFF\xFE"s + lines + c.tail);
            EXPECT_EQ(run.outcome.code, c.code) << run.outcome.err;
            EXPECT_TRUE(run.outcome.out == c.out) << (fromFile ? "file" : "stdin");
        }
    }
}

// A typed text that the encoding of the input cannot hold is wrong usage,
// found once that encoding is: status 2, nothing written. With --in-place
// that file is named and left as it was, the others are still converted,
// and the 2 wins over the 1 of a file that cannot be read.
TEST(CliTypedTexts, TextTheEncodingCannotHoldIsWrongUsage) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // in no Japanese code page
    const std::map<std::string, std::string> before = {
        {"sjis.txt", "\x82\xA0\n"},      // あ, Shift-JIS
        {"utf8.txt", "\xE3\x81\x82\n"},  // あ, UTF-8
        {"later.txt", "\xE3\x81\x84\n"}, // い, UTF-8
        {"out.txt", "old"},
    };
    const std::string cannotHold =
        "--tail: '" + emoji + "' cannot be written in the file's encoding";
    struct Case {
        const char* what;
        std::vector<std::string> args; // a name of `before` or missing.txt: that file
        std::string standardInput;     // a name of `before`; else none
        std::string err;               // in the message of each failure
        std::map<std::string, std::string> converted; // the files that changed
        std::vector<std::string> named; // the files named, each in a message of its own
    };
    const Case cases[] = {
        {"standard input", {"--tail", emoji}, "sjis.txt", cannotHold, {}, {}},
        {"a file to standard output", {"--tail", emoji, "sjis.txt"}, "", cannotHold, {}, {}},
        {"-o", {"--tail", emoji, "-o", "out.txt", "sjis.txt"}, "", cannotHold, {}, {}},
        {"--in-place, between files that hold it",
         {"--tail", emoji, "--in-place", "utf8.txt", "sjis.txt", "later.txt"},
         "",
         cannotHold,
         {{"utf8.txt", "\xE3\x81\x82" + emoji + "\r\n"},
          {"later.txt", "\xE3\x81\x84" + emoji + "\r\n"}},
         {"sjis.txt"}},
        {"--in-place, after a file that cannot be read",
         {"--tail", emoji, "--in-place", "missing.txt", "sjis.txt", "utf8.txt"},
         "",
         cannotHold,
         {{"utf8.txt", "\xE3\x81\x82" + emoji + "\r\n"}},
         {"missing.txt", "sjis.txt"}},
        // ｱ is one byte in Shift-JIS, three in UTF-8.
        {"--in-place, a fill character of one byte in one file only",
         {"--serial", "--pad", "ｱ", "--width", "2", "--in-place", "utf8.txt", "sjis.txt"},
         "",
         "--pad: 'ｱ' is not none, space, zero or one character of a single byte in the file's "
         "encoding (UTF-8)",
         {{"sjis.txt", "\xB1"
                       "0\x82\xA0\r\n"}},
         {"utf8.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir logs;
        for (const auto& [name, bytes] : before)
            WriteFile(dir.file(name), bytes);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (before.contains(a) || a == "missing.txt")
                a = dir.file(a);
        }
        const Outcome o =
            RunProgram(args, c.standardInput.empty() ? "/dev/null" : dir.file(c.standardInput),
                       logs.file("stdout"), logs.file("stderr"));
        EXPECT_EQ(o.code, 2) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        for (const std::string& name : c.named) {
            EXPECT_NE(o.err.find("'" + dir.file(name) + "'"), std::string::npos) << o.err;
        }
        if (!c.named.empty()) {
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'),
                      static_cast<std::ptrdiff_t>(c.named.size()))
                << o.err;
        }
        std::set<std::string> names;
        for (const auto& [name, bytes] : before) {
            names.insert(name);
            const auto converted = c.converted.find(name);
            EXPECT_EQ(ReadFile(dir.file(name)),
                      converted == c.converted.end() ? bytes : converted->second)
                << name;
        }
        EXPECT_EQ(dir.entries(), names);
    }
}

// ---------------------------------------------------------------------------
// The messages speak English, and Japanese under a Japanese locale (the
// catalogue built beside the program). LANGUAGE chooses the language
// wherever the locale's messages are not "C": C.UTF-8 is on every machine.

TEST(CliMessages, EnglishOrTheLocalesLanguage) {
    TempDir dir;
    WriteFile(dir.file("image.png"), "\x89PNG\r\n\x1A\n\0\0\0\r"s);
    const std::string missing = dir.file("missing.txt");
    struct Language {
        const char* what;
        std::vector<std::string> environment;
        std::string unknownOption;
        std::string notText;
        std::string cannotOpen; // then the system's text
        std::string end;        // of every message
    };
    std::vector<Language> languages = {
        {"English",
         {"LC_ALL=C.UTF-8", "LANGUAGE="},
         "rowsmith-cli: unknown option '--frobnicate'\n"
         "Try 'rowsmith-cli --help' for more information.\n",
         "rowsmith-cli: left '" + dir.file("image.png") +
             "' as it was: not a text file (it holds a NUL byte)\n",
         "rowsmith-cli: cannot open '" + missing + "': ",
         "\n"},
        {"Japanese by LANGUAGE",
         {"LC_ALL=C.UTF-8", "LANGUAGE=ja"},
         "rowsmith-cli: '--frobnicate' は不明なオプションです。\n"
         "詳しくは 'rowsmith-cli --help' を実行してください。\n",
         "rowsmith-cli: '" + dir.file("image.png") +
             "' はテキストファイルではない（NUL バイトがある）ため、元のままにしました。\n",
         "rowsmith-cli: '" + missing + "' を開けません: ",
         "。\n"},
    };
    if (locale_t ja = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", nullptr)) {
        ::freelocale(ja);
        languages.push_back(languages.back());
        languages.back().what = "Japanese by the locale";
        languages.back().environment = {"LC_ALL=ja_JP.UTF-8", "LANGUAGE="};
    }
    for (const Language& l : languages) {
        SCOPED_TRACE(l.what);
        const Outcome usage = RunProgram({"--frobnicate"}, "/dev/null", dir.file("stdout"),
                                         dir.file("stderr"), l.environment);
        EXPECT_EQ(usage.code, 2);
        EXPECT_EQ(usage.err, l.unknownOption);
        const Outcome notText =
            RunProgram({"--serial", "--in-place", dir.file("image.png")}, "/dev/null",
                       dir.file("stdout"), dir.file("stderr"), l.environment);
        EXPECT_EQ(notText.code, 1);
        EXPECT_EQ(notText.err, l.notText);
        const Outcome open = RunProgram({"--serial", missing}, "/dev/null", dir.file("stdout"),
                                        dir.file("stderr"), l.environment);
        EXPECT_EQ(open.code, 1);
        EXPECT_TRUE(open.err.starts_with(l.cannotOpen)) << open.err;
        EXPECT_TRUE(open.err.ends_with(l.end)) << open.err;
        EXPECT_GT(open.err.size(), l.cannotOpen.size() + l.end.size()) << open.err;
    }
}

// A translation may put the values in another order ("%2$s ... %1$s").
TEST(CliMessages, FormatPutsTheValuesWhereTheTextSays) {
    struct Case {
        const char* format;
        std::string text;
    };
    const Case cases[] = {
        {"%s: %s", "A: B"},         {"%2$s は %1$s", "B は A"}, {"%1$s%1$s%3$s", "AAC"},
        {"100% %d %", "100% %d %"}, {"%s %s %s %s", "A B C "},  {"%4$s|%0$s", "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(rowsmith::cli::Format(c.format, {"A", "B", "C"}), c.text);
    }
}

// ---------------------------------------------------------------------------
// Streaming: converted lines come out while the input is still open, once
// its encoding is settled (here after 21,846 lines of UTF-8), or past the
// 8 MiB of ASCII held back meanwhile.
TEST(CliStreaming, OutputStartsBeforeInputEnds) {
    const std::pair<std::string, std::string_view> cases[] = {{"あline\n", "0あline"},
                                                              {"line\n", "0line\r\n1"}};
    for (const auto& [line, first] : cases) {
        SCOPED_TRACE(first);
        int toChild[2];
        int fromChild[2];
        ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::string program = ROWSMITH_CLI_PATH;
        std::string option = "--serial";
        char* argv[] = {program.data(), option.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);

        // 10 MB of lines; the input stays open meanwhile.
        std::jthread feeder([fd = toChild[1], &line] {
            std::string lines;
            while (lines.size() < 10'000'000)
                lines += line;
            std::string_view rest = lines;
            while (!rest.empty()) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n <= 0)
                    return;
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
        });

        pollfd p{fromChild[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20000), 1) << "no output while the input was open";
        char head[16];
        ASSERT_GE(::read(fromChild[0], head, sizeof head), static_cast<ssize_t>(first.size()));
        EXPECT_EQ(std::string_view(head, first.size()), first);

        // Drain the rest so that the child can finish, then end its input.
        std::jthread drain([fd = fromChild[0]] {
            char buffer[65536];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
        feeder.join();
        ::close(toChild[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        drain.join();
        ::close(fromChild[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Files in every encoding, from a file and from standard input, found without
// being told and when told: converted with every option and written back in
// their own encoding, mark and all.

TEST(CliEncodings, EachFormatConvertsAndComesBackByteExact) {
    using namespace encoded_text;
    const std::vector<std::string> convert = {"--case",  "swap",   "--serial", "--pad", "zero",
                                              "--width", "3",      "--head",   "【",    "--after",
                                              "-",       "--tail", "】"};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kSentences.size(); ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 3 - number.size(), '0');
        expected.push_back("【" + number + "-" + AsciiCase(kSentences[i], true, true) + "】");
    }
    const char* names[] = {"cp932", "euc-jp", "utf-8", "utf-8", "utf-16le", "utf-16be"};
    for (std::size_t f = 0; f < std::size(kFormats); ++f) {
        const FormatCase& c = kFormats[f];
        for (rowsmith::LineBreak lineBreak : {rowsmith::LineBreak::CrLf, rowsmith::LineBreak::Lf}) {
            const bool lf = lineBreak == rowsmith::LineBreak::Lf;
            const std::string input = FileOf(kSentences, c.format, lineBreak);
            for (const std::string& encoding : {std::string("auto"), std::string(names[f])}) {
                for (bool fromFile : {true, false}) {
                    SCOPED_TRACE(std::string(c.name) + (lf ? " LF " : " CRLF ") + encoding +
                                 (fromFile ? " file" : " stdin"));
                    std::vector<std::string> eol = {"--encoding", encoding, "--eol",
                                                    lf ? "lf" : "crlf"};
                    if (fromFile)
                        eol.push_back("@IN");
                    const ProgramRun same(eol, input);
                    EXPECT_EQ(same.outcome.out, input) << same.outcome.err;
                    std::vector<std::string> args = convert;
                    args.insert(args.end(), eol.begin(), eol.end());
                    const ProgramRun run(args, input);
                    EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
                    EXPECT_TRUE(run.outcome.out == FileOf(expected, c.format, lineBreak));
                }
            }
        }
    }
}

// Standard input is held back until its encoding is settled, however much
// ASCII comes first (past 8 MiB in a temporary file), and converts as the same
// bytes from a file: the "a" after the last kanji of the EUC-JP line is a
// letter, not a Shift-JIS trail byte.
TEST(CliEncodings, StandardInputIsHeldBackUntilItsEncodingIsSettled) {
    const std::string eucJp = "\xC6\xFC\xCB\xDC\xB8\xEC"
                              "abc\r\n";
    const std::pair<const char*, std::size_t> cases[] = {
        {"early", 1}, {"behind 1 MiB", kMiB}, {"behind 9 MiB", 9 * kMiB}};
    for (const auto& [what, ascii] : cases) {
        SCOPED_TRACE(what);
        const std::string input = std::string(ascii, 'x') + "\r\n" + eucJp + "x\r\n";
        const std::string expected = std::string(ascii, 'X') + "\r\n" +
                                     "\xC6\xFC\xCB\xDC\xB8\xEC"
                                     "ABC\r\nX\r\n";
        for (bool fromFile : {true, false}) {
            std::vector<std::string> args = {"--case", "upper"};
            if (fromFile)
                args.push_back("@IN");
            const ProgramRun run(args, input);
            EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
            EXPECT_TRUE(run.outcome.out == expected) << (fromFile ? "file" : "stdin");
        }
    }
}

// With no temporary file to be had, standard input that needs one is refused
// and nothing is written.
TEST(CliEncodings, NoTemporaryFileForStandardInputIsAnError) {
    const std::string input = std::string(9 * kMiB, 'x') + "\n\xC6\xFC\n";
    const std::vector<std::string> noFolder = {"TMPDIR=/nonexistent/rowsmith"};
    const ProgramRun toStdout({"--case", "upper"}, input, "", noFolder);
    TempDir dir;
    WriteFile(dir.file("out.txt"), "old");
    const ProgramRun toFile({"--case", "upper", "-o", dir.file("out.txt")}, input, "", noFolder);
    for (const ProgramRun* run : {&toStdout, &toFile}) {
        EXPECT_EQ(run->outcome.code, 1);
        EXPECT_EQ(run->outcome.out, "");
        EXPECT_EQ(run->outcome.err, "rowsmith-cli: cannot hold standard input back: no temporary "
                                    "file in '/nonexistent/rowsmith': No such file or directory\n");
    }
    EXPECT_EQ(ReadFile(dir.file("out.txt")), "old");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"out.txt"});
}

// The window's load, the batch command on a named file and on standard input
// find the same encoding for real files: the typed head of each line comes
// out in the encoding the window found.
TEST(CliEncodings, FileStandardInputAndWindowAgree) {
    using namespace encoded_text;
    const char* names[] = {"Others.csv.euc-jp",      "SKK-JISYO.JIS2004.euc-jis-2004",
                           "pubdic2list.euc-jp",     "shinonome-TODO.euc-jp",
                           "test1.tex.euc-jp",       "wnn2skk.sed.euc-jp",
                           "wnn2skk.sed.cp932-copy", "wx2skk.pl.cp932",
                           "kakasi-TODO.utf-8"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ROWSMITH_FIXTURES) + "/japanese/" + name;
        rowsmith::LineList lines;
        const rowsmith::Encoding found = rowsmith::LoadLines(lines, path, std::nullopt)->encoding;
        const std::string head = Encode("あ", found);
        const std::string input = ReadFile(path);
        for (bool fromFile : {true, false}) {
            std::vector<std::string> args = {"--head", "あ", "--eol", "lf"};
            if (fromFile)
                args.push_back("@IN");
            const ProgramRun run(args, input);
            EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
            EXPECT_TRUE(run.outcome.out.starts_with(head)) << (fromFile ? "file" : "stdin");
        }
    }
}

// The window's pass and the batch command write the same bytes for the same
// character-kind options, over the real Japanese files in every encoding
// they are in (and once more as UTF-16, which the batch command writes back
// as UTF-16).
TEST(CliKinds, WindowPassAndBatchCommandAgree) {
    using namespace encoded_text;
    const char* names[] = {"Others.csv.euc-jp", "wnn2skk.sed.cp932-copy", "wx2skk.pl.cp932",
                           "kakasi-TODO.utf-8", "test1.tex.euc-jp"};
    struct Choice {
        std::vector<std::string> args;
        rowsmith::CharKinds kinds;
    };
    using rowsmith::CharWidth;
    rowsmith::CharKinds everyDay;
    everyDay.width = {CharWidth::Half, CharWidth::Half, CharWidth::Half, CharWidth::Half,
                      CharWidth::Full};
    rowsmith::CharKinds allFull;
    allFull.width.fill(CharWidth::Full);
    allFull.kana = rowsmith::KanaRule::Hiragana;
    rowsmith::CharKinds kanaHalf;
    kanaHalf.width[4] = CharWidth::Half;
    kanaHalf.kana = rowsmith::KanaRule::Katakana;
    const Choice choices[] = {
        {{"--half", "alpha,digit,symbol,space", "--full", "kana"}, everyDay},
        {{"--full", "all", "--kana", "hiragana"}, allFull},
        {{"--half", "kana", "--kana", "katakana"}, kanaHalf},
    };
    for (const char* name : names) {
        const std::string path = std::string(ROWSMITH_FIXTURES) + "/japanese/" + name;
        rowsmith::LineList lines;
        const rowsmith::Encoding found = rowsmith::LoadLines(lines, path, std::nullopt)->encoding;
        for (const Choice& choice : choices) {
            SCOPED_TRACE(std::string(name) + " " + choice.args[1]);
            rowsmith::OptionState o;
            o.CheckBoxK1 = true;
            o.Kinds = choice.kinds;
            rowsmith::LineList converted = lines;
            rowsmith::LineList undo;
            bool modified = false, undoEnabled = false;
            RunConversion(
                o, {converted, {}, undo, modified, undoEnabled}, [](rowsmith::ErrorKind) {},
                rowsmith::HeldEncoding(found));
            std::string window;
            for (std::size_t i = 0; i < converted.size(); ++i)
                window += converted.at(i) + "\r\n";
            std::vector<std::string> args = choice.args;
            args.push_back("@IN");
            const ProgramRun run(args, ReadFile(path));
            EXPECT_EQ(run.outcome.code, 0) << run.outcome.err;
            EXPECT_TRUE(run.outcome.out == window);
            if (found == rowsmith::Encoding::Utf8) {
                const ProgramRun utf16(
                    args, "\xFF\xFE"s + Encode(ReadFile(path), rowsmith::Encoding::Utf16LE));
                EXPECT_TRUE(utf16.outcome.out ==
                            "\xFF\xFE"s + Encode(window, rowsmith::Encoding::Utf16LE));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Job files: "@JOB" stands for the job's options where it stands.

namespace job_files {

// `rowsmith-cli @JOB FILE` writes the bytes `rowsmith-cli <options> FILE`
// writes, for texts with quotes, spaces, a leading "#" or "@" and Japanese, in
// every encoding; options after it win over those in it.
TEST(CliJobFiles, AJobFileRunsAsItsOptions) {
    using namespace encoded_text;
    const std::vector<std::vector<std::string>> jobs = {
        {"--case", "swap", "--serial", "--pad", "zero", "--width", "3", "--head", " 「it's」 ",
         "--after", "\"#\" ", "--tail", "@end 】"},
        {"--half", "all", "--replace", "猫", " 'ねこ' ", "--replace-regex", "(\\w+) Case",
         "$1 \\ case", "--serial", "--start", "10", "--format", "kanji", "--down", "--match", "a",
         "-v"},
        {"--full", "alpha,digit", "--kana", "hiragana", "--serial", "--format", "fullwidth",
         "--lines", "0-2,5", "--eol", "keep"},
    };
    const std::vector<std::string> after = {"--tail", "#"};
    TempDir dir;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::vector<std::string_view> views(jobs[j].begin(), jobs[j].end());
        const std::string jobFile = dir.file("job" + std::to_string(j) + ".txt");
        WriteFile(jobFile, rowsmith::WriteJobFile(rowsmith::ParseArguments(views).job));
        for (const FormatCase& f : kFormats) {
            SCOPED_TRACE(std::to_string(j) + " " + f.name);
            WriteFile(dir.file("in.txt"), FileOf(kSentences, f.format, rowsmith::LineBreak::Lf));
            std::vector<std::string> direct = jobs[j];
            direct.push_back(dir.file("in.txt"));
            const Outcome want =
                RunProgram(direct, "/dev/null", dir.file("out1"), dir.file("err1"));
            ASSERT_EQ(want.code, 0) << want.err;
            ASSERT_FALSE(want.out.empty());
            const Outcome got = RunProgram({"@" + jobFile, dir.file("in.txt")}, "/dev/null",
                                           dir.file("out2"), dir.file("err2"));
            EXPECT_EQ(got.code, 0) << got.err;
            EXPECT_TRUE(got.out == want.out);
            EXPECT_EQ(got.err, want.err);

            // Options after it win, as if typed there.
            direct.insert(direct.end() - 1, after.begin(), after.end());
            const Outcome wantAfter =
                RunProgram(direct, "/dev/null", dir.file("out1"), dir.file("err1"));
            const Outcome gotAfter = RunProgram({"@" + jobFile, "--tail", "#", dir.file("in.txt")},
                                                "/dev/null", dir.file("out2"), dir.file("err2"));
            EXPECT_EQ(gotAfter.code, 0) << gotAfter.err;
            EXPECT_TRUE(gotAfter.out == wantAfter.out);
        }
    }
}

// A job file that cannot be read, or that holds more than a job's options,
// is wrong usage naming the file (and the line, or the system's error), and
// nothing is written.
TEST(CliJobFiles, WrongJobFilesAreWrongUsage) {
    TempDir dir;
    WriteFile(dir.file("in.txt"), "a\n");
    WriteFile(dir.file("withfile.job"), "# job\n--case\nupper\nother.txt\n");
    WriteFile(dir.file("withoutput.job"), "--case\nupper\n-o\nx\n");
    fs::create_directory(dir.file("folder.job"));
    const std::string missing = dir.file("missing.job");
    struct Case {
        std::string job;
        std::string err; // standard error starts with it
    };
    const Case cases[] = {
        {missing, "rowsmith-cli: cannot read the job file '" + missing +
                      "': " + std::strerror(ENOENT) + "\n"},
        {dir.file("folder.job"), "rowsmith-cli: cannot read the job file '" +
                                     dir.file("folder.job") + "': " + std::strerror(EISDIR) + "\n"},
        {dir.file("withfile.job"), "rowsmith-cli: '" + dir.file("withfile.job") +
                                       "', line 4: 'other.txt' is no option of a job"},
        {dir.file("withoutput.job"),
         "rowsmith-cli: '" + dir.file("withoutput.job") + "', line 3: '-o' is no option of a job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        const Outcome o =
            RunProgram({"--serial", "@" + c.job, dir.file("in.txt")}, "/dev/null",
                       dir.file("stdout"), dir.file("stderr"), {"LC_ALL=C.UTF-8", "LANGUAGE="});
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with(c.err)) << o.err;
    }
}

} // namespace job_files

// ---------------------------------------------------------------------------
// --count, --detect and --numbered-before: a big file converted in pieces.

namespace pieces {

Outcome RunOn(TempDir& dir, std::vector<std::string> args, std::string_view input,
              const std::string& name = "in.txt") {
    WriteFile(dir.file(name), input);
    args.push_back(dir.file(name));
    return RunProgram(args, "/dev/null", dir.file("stdout"), dir.file("stderr"));
}

TEST(CliCount, LinesAndLinesInScope) {
    using rowsmith::Encoding;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string in;
        std::string out;
    };
    const std::string mixed = "a\r\nb\nc\rd"; // CR LF, LF, CR, no last break
    const Case cases[] = {
        {"every break", {}, mixed, "4 4\n"},
        {"match", {"--match", "[bd]"}, mixed, "4 2\n"},
        {"match inverted", {"-v", "--match", "[bd]"}, mixed, "4 2\n"},
        {"fixed string", {"-F", "--match", "."}, "a.\nb\n.\n", "3 2\n"},
        {"lines", {"--lines", "1-2,9"}, mixed, "4 2\n"},
        {"lines and match", {"--lines", "0-2", "--match", "[bd]"}, mixed, "4 1\n"},
        {"empty", {}, "", "0 0\n"},
        {"one break", {}, "\n", "1 1\n"},
        {"CR at the end", {}, "a\r", "1 1\n"},
        {"CR then LF then CR LF", {}, "\r\n\n\r\r\n", "4 4\n"},
        {"conversions are not made",
         {"--serial", "--format", "circled", "--case", "upper"},
         std::string(100, '\n'),
         "100 100\n"},
        {"EUC-JP found",
         {"--match", "本"},
         encoded_text::Encode("日本\n語\n本語\n", Encoding::EucJp),
         "3 2\n"},
        {"Shift-JIS given",
         {"--encoding", "cp932", "--match", "ソ"},
         encoded_text::Encode("ソ\r\n表\r\n", Encoding::ShiftJis),
         "2 1\n"},
        {"UTF-16LE found",
         {"--match", "b"},
         "\xFF\xFE"s + encoded_text::Encode("a\r\nb\rc", Encoding::Utf16LE),
         "3 1\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--count"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = RunOn(dir, args, c.in);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
        // Standard input alike.
        WriteFile(dir.file("in.txt"), c.in);
        const Outcome in =
            RunProgram(args, dir.file("in.txt"), dir.file("stdout"), dir.file("stderr"));
        EXPECT_EQ(in.out, c.out);
    }
    // With -o or --in-place, or with --detect, it is wrong usage.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--count", "-o", dir.file("out")},
          std::vector<std::string>{"--count", "--in-place"},
          std::vector<std::string>{"--count", "--detect"}}) {
        const Outcome o = RunOn(dir, wrong, "a\n");
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("cannot be used together"), std::string::npos) << o.err;
    }
}

TEST(CliDetect, EncodingAndLineBreakAsTheOptionsNameThem) {
    using rowsmith::Encoding;
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"EUC-JP CR LF", encoded_text::Encode("日本語の文\r\nです\r\n", Encoding::EucJp),
         "euc-jp crlf\n"},
        {"Shift-JIS LF, no last break",
         encoded_text::Encode("日本語の文\nです", Encoding::ShiftJis), "cp932 lf\n"},
        {"UTF-8 mixed", "日本語\r\nです\n", "utf-8 keep\n"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\n",
         "utf-8 lf\n"},
        {"CR alone", "日本語\rです\r", "utf-8 keep\n"},
        {"no break", "日本語", "utf-8 keep\n"},
        {"UTF-16BE", "\xFE\xFF"s + encoded_text::Encode("あ\r\nい\r\n", Encoding::Utf16BE),
         "utf-16be crlf\n"},
        {"UTF-16LE", "\xFF\xFE"s + encoded_text::Encode("あ\nい", Encoding::Utf16LE),
         "utf-16le lf\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunOn(dir, {"--detect"}, c.in);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

// Small cases written out: the first line in scope gets the number the
// (N+1)th would get.
TEST(CliNumberedBefore, NumbersGoOnFromN) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"decimal", {"--serial", "--numbered-before", "3"}, "a\nb", "3a\r\n4b\r\n"},
        {"step and start",
         {"--serial", "--start", "10", "--step", "5", "--numbered-before", "2"},
         "a\n",
         "20a\r\n"},
        {"kanji down, repeat",
         {"--encoding", "utf-8", "--serial", "--format", "kanji", "--down", "--start", "10",
          "--repeat", "2", "--numbered-before", "3"},
         "a\nb\nc\n",
         "九a\r\n八b\r\n八c\r\n"},
        {"in scope only",
         {"--serial", "--lines", "1,3", "--numbered-before", "7"},
         "a\nb\nc\nd\n",
         "a\r\n7b\r\nc\r\n8d\r\n"},
        {"zero", {"--serial", "--numbered-before", "0"}, "a\n", "0a\r\n"},
        {"mark not written",
         {"--serial", "--numbered-before", "1"},
         "\xEF\xBB\xBF"
         "a\n",
         "1a\r\n"},
        {"mark written by the first piece",
         {"--serial", "--numbered-before", "0"},
         "\xEF\xBB\xBF"
         "a\n",
         "\xEF\xBB\xBF"
         "0a\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunOn(dir, c.args, c.in);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
}

// A number that cannot be written is found against the whole: status 1 and
// nothing written; UTF-16, given or found, is refused (status 2).
TEST(CliNumberedBefore, UnwritableNumbersAndUtf16) {
    TempDir dir;
    // Counting down from 5: the sixth line in scope would get 0, which
    // upper-alpha cannot write.
    const std::vector<std::string> down = {"--serial", "--format", "upper-alpha",
                                           "--start",  "5",        "--down"};
    std::vector<std::string> args = down;
    args.insert(args.end(), {"--numbered-before", "4"});
    const Outcome fits = RunOn(dir, args, "a\n");
    EXPECT_EQ(fits.code, 0) << fits.err;
    EXPECT_EQ(fits.out, "Aa\r\n");
    const Outcome fails = RunOn(dir, args, "a\nb\n");
    EXPECT_EQ(fails.code, 1);
    EXPECT_EQ(fails.out, "");
    WriteFile(dir.file("in.txt"), "a\nb\n");
    const Outcome fromStdin =
        RunProgram(args, dir.file("in.txt"), dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(fromStdin.code, 1);
    EXPECT_EQ(fromStdin.out, "");

    const std::string utf16 = "\xFF\xFE"
                              "a\0\n\0"s;
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--serial", "--numbered-before", "0"},
          std::vector<std::string>{"--serial", "--numbered-before", "5", "--encoding",
                                   "utf-16le"}}) {
        const Outcome o = RunOn(dir, wrong, utf16);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("--numbered-before cannot number a piece of UTF-16LE"),
                  std::string::npos)
            << o.err;
    }
    // Needs --serial; a count past 64 bits is wrong usage.
    EXPECT_EQ(RunOn(dir, {"--numbered-before", "1"}, "a\n").code, 2);
    EXPECT_EQ(RunOn(dir, {"--serial", "--numbered-before", "18446744073709551616"}, "a\n").code, 2);
    EXPECT_EQ(RunOn(dir, {"--serial", "--numbered-before", "18446744073709551615"}, "a\n").code, 0);
}

// A generated file cut at line k: the head converted as it is, the tail with
// --numbered-before <the head's lines in scope, by --count>; the two outputs
// together are the bytes of one run over the whole file.
TEST(CliNumberedBefore, PiecesMakeTheWhole) {
    using rowsmith::Encoding;
    using rowsmith::LineBreak;
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) {
        const std::string kinds[] = {"第" + std::to_string(i) + "条 本文ａｂ", "12. list item", "",
                                     "ソ表示 Mixed", "TODO ｶﾀｶﾅ"};
        lines.push_back(kinds[i % 5]);
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        rowsmith::TextFormat format;
        LineBreak lineBreak;
    };
    const Case cases[] = {
        {"decimal", {"--serial", "--start", "1"}, {Encoding::Utf8, false}, LineBreak::Lf},
        {"kanji counting down with repeat",
         {"--serial", "--format", "kanji", "--down", "--start", "100", "--step", "3", "--repeat",
          "2", "--pad", "zero", "--width", "4"},
         {Encoding::Utf8, true},
         LineBreak::CrLf},
        {"renumbering",
         {"--serial", "--start", "1", "--after", ". ", "--renumber", "--eol", "keep"},
         {Encoding::ShiftJis, false},
         LineBreak::CrLf},
        {"match scope",
         {"--match", "条|TODO", "--serial", "--format", "upper-roman", "--start", "1", "--head",
          "【", "--tail", "】"},
         {Encoding::ShiftJis, false},
         LineBreak::Lf},
        {"EUC-JP CR LF",
         {"--serial", "--format", "fullwidth", "--half", "alpha,digit", "--full", "kana"},
         {Encoding::EucJp, false},
         LineBreak::CrLf},
        {"EUC-JP LF",
         {"-v", "--match", "^$", "--serial", "--format", "upper-hex", "--start", "250", "--eol",
          "lf"},
         {Encoding::EucJp, false},
         LineBreak::Lf},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = encoded_text::FileOf(lines, c.format, c.lineBreak);
        // The pieces are read in the encoding found for the whole.
        const Outcome detect = RunOn(dir, {"--detect"}, whole);
        ASSERT_EQ(detect.code, 0) << detect.err;
        const std::string encoding = detect.out.substr(0, detect.out.find(' '));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--encoding", encoding});
        const Outcome one = RunOn(dir, args, whole);
        ASSERT_EQ(one.code, 0) << one.err;
        const std::string breakBytes = c.lineBreak == LineBreak::CrLf ? "\r\n" : "\n";
        for (const std::size_t k :
             {std::size_t{1}, std::size_t{7}, std::size_t{30}, std::size_t{59}}) {
            SCOPED_TRACE(k);
            // The head ends after the kth break.
            std::size_t cut = 0;
            for (std::size_t n = 0; n < k; ++n)
                cut = whole.find(breakBytes, cut) + breakBytes.size();
            const std::string head = whole.substr(0, cut);
            const std::string tail = whole.substr(cut);
            std::vector<std::string> count = {"--count"};
            count.insert(count.end(), args.begin(), args.end());
            const Outcome counted = RunOn(dir, count, head, "head.txt");
            ASSERT_EQ(counted.code, 0) << counted.err;
            const std::string inScope = counted.out.substr(
                counted.out.find(' ') + 1, counted.out.size() - counted.out.find(' ') - 2);
            const Outcome first = RunOn(dir, args, head, "head.txt");
            std::vector<std::string> rest = args;
            rest.insert(rest.end(), {"--numbered-before", inScope});
            const Outcome second = RunOn(dir, rest, tail, "tail.txt");
            EXPECT_EQ(first.code, 0) << first.err;
            EXPECT_EQ(second.code, 0) << second.err;
            EXPECT_TRUE(first.out + second.out == one.out);
        }
    }
}

} // namespace pieces
