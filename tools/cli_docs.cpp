// Writes the batch command's manual page and its bash completion, both from
// the option table, so that they name every option, value and range as the
// parser takes them:
//
//   rowsmith_cli_docs man VERSION FILE         rowsmith-cli.1 (roff)
//   rowsmith_cli_docs completion FILE          the bash completion script
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/job/option_table.h"

namespace {

using rowsmith::HelpSection;
using rowsmith::OptionId;
using rowsmith::OptionSpec;
using rowsmith::ValueKind;

// The option's long name as the option table holds it, so the page and the script spell every name
// exactly as the parser takes it.
std::string Name(OptionId id) {
    return std::string(rowsmith::Option(id).longName);
}

// UTF-8 text as roff reads it whatever its input encoding: a backslash as
// \e, a hyphen as \- (so that option names can be copied), every other
// character above ASCII as \[uXXXX].
std::string Roff(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // ASCII bytes are copied one at a time, except the backslash and the hyphen, which are
        // escaped.
        if (c < 0x80) {
            out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, static_cast<char>(c));
            ++i;
            continue;
        }
        // The sequence length comes from the lead byte: 0xF0 and above is 4 bytes, 0xE0 and above
        // 3, anything else 2. The lead byte's payload bits are masked, and six bits are added from
        // each byte that follows. For "é" (C3 A9): length 2, code 0x03, then (0x03 << 6) | 0x29 =
        // 0xE9, written as \[u00E9].
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t code = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        // The loop stops at the end of the text, so a sequence cut short is built only from the
        // bytes present; i still advances by the full length, which then ends the outer loop.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        char buffer[16];
        // %04X pads to at least four hex digits; a four-byte code point can give five or six.
        std::snprintf(buffer, sizeof buffer, "\\[u%04X]", static_cast<unsigned>(code));
        out += buffer;
        i += length;
    }
    return out;
}

// Text lines of a page: each escaped, none starting with a control character.
std::string RoffLines(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        // When the last line has no LF, find returns npos and substr takes the rest of the text.
        const std::size_t end = text.find('\n');
        const std::string line = Roff(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Empty lines are dropped, so a blank line in the source text adds nothing to the page.
        if (line.empty())
            continue;
        // A text line that begins with "." or "'" would be read as a roff request; the zero-width
        // \& in front keeps it as text.
        if (line[0] == '.' || line[0] == '\'')
            out += "\\&";
        out += line + "\n";
    }
    return out;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    // The search resumes just past the inserted text, so a replacement that contains `from` is not
    // replaced again. For example, replacing "{low}" with "0" in "{low}-{low}" gives "0-0".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// An option's help with its range written in.
std::string HelpOf(const OptionSpec& spec) {
    // "{low}" becomes the range's low bound in decimal, and "{high}" becomes the text that
    // RangeHigh gives for the option.
    std::string help = Replaced(std::string(spec.help), "{low}", std::to_string(spec.range.low));
    return Replaced(help, "{high}", rowsmith::RangeHigh(spec));
}

std::string ManPage(std::string_view version) {
    const std::string serial = Name(OptionId::Serial);
    const std::string count = Name(OptionId::Count);
    const std::string detect = Name(OptionId::Detect);
    const std::string inPlace = Name(OptionId::InPlace);
    const std::string output = Name(OptionId::Output);
    std::string page;
    // The date field of .TH is left empty, and the version is escaped like every other text.
    page += ".TH ROWSMITH\\-CLI 1 \"\" \"rowsmith " + Roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\n"
            "rowsmith\\-cli \\- rewrite the lines of Japanese text files as one pass of "
            "Rowsmith does\n";
    page += ".SH SYNOPSIS\n"
            ".B rowsmith\\-cli\n"
            "[\\fB@\\fIJOB\\fR]... [\\fIOPTIONS\\fR] [\\fIINPUT\\fR]\n"
            ".br\n"
            ".B rowsmith\\-cli\n"
            "[\\fB@\\fIJOB\\fR]... [\\fIOPTIONS\\fR] \\fB" +
            Roff(inPlace) +
            "\\fR \\fIFILE\\fR...\n"
            ".br\n"
            ".B rowsmith\\-cli\n"
            "\\fB" +
            Roff(count) + "\\fR|\\fB" + Roff(detect) + "\\fR [\\fIOPTIONS\\fR] [\\fIINPUT\\fR]\n";
    page += ".SH DESCRIPTION\n" +
            RoffLines("rowsmith-cli converts every line of INPUT (a file; \"-\" or nothing for\n"
                      "standard input) as one pass of the window program rowsmith does, and\n"
                      "writes each line followed by CR LF, or the break the options choose. It\n"
                      "reads Shift-JIS (CP932), EUC-JP, UTF-8 and UTF-16, found from the bytes\n"
                      "or given, and never changes a byte of a multibyte character it does not\n"
                      "convert. Texts given in the options are UTF-8 and are written in the\n"
                      "input's encoding. Large files are read in blocks and converted on two\n"
                      "cores, memory staying flat whatever their size.\n");
    // The subsections of OPTIONS follow this order; within each one, options keep the order of the
    // option table.
    const std::pair<HelpSection, const char*> sections[] = {
        {HelpSection::Output, "Output"},
        {HelpSection::Conversions, "Conversions, applied in this order to each line"},
        {HelpSection::Scope, "Scope and encoding"},
        {HelpSection::Other, "Other"},
    };
    page += ".SH OPTIONS\n";
    for (const auto& [section, title] : sections) {
        page += ".SS " + Roff(title) + "\n";
        for (const OptionSpec& spec : rowsmith::Options()) {
            if (spec.section != section)
                continue;
            std::string names;
            // An option with a short name is listed as "-x, " followed by its long name.
            if (spec.shortName)
                names += std::string{'-', spec.shortName} + ", ";
            names += spec.longName;
            const std::string lead = rowsmith::HelpLead(spec);
            // `value` is the index just past the long name in the help lead. Anything after it,
            // less the one separating character, is the value's placeholder and is set in italics:
            // a lead of "--start N" gives the index 7 and the placeholder "N".
            const std::size_t value = lead.find(spec.longName) + spec.longName.size();
            page += ".TP\n\\fB" + Roff(names) + "\\fR";
            if (value < lead.size())
                page += " \\fI" + Roff(lead.substr(value + 1)) + "\\fR";
            page += "\n" + RoffLines(HelpOf(spec));
        }
    }
    // Each .IP \(bu 2 starts a bullet item indented by two. The last paragraph names its options
    // through Name, so it changes along with the table.
    page +=
        ".SH JOB FILES\n" +
        RoffLines("An argument @JOB (before \"--\", and not the value of an option) stands for\n"
                  "the options in the job file JOB, as if typed there; options after it win.\n"
                  "A job file is UTF-8 whatever the encoding of the files it converts, one\n"
                  "argument a line; a CR before the LF is dropped and a UTF-8 byte-order\n"
                  "mark at its start is skipped.\n") +
        ".IP \\(bu 2\n" + RoffLines("A line starting with \"#\" is a comment.\n") +
        ".IP \\(bu 2\n" + RoffLines("An empty line is skipped.\n") + ".IP \\(bu 2\n" +
        RoffLines("A line starting with \"\\\" is escaped: the rest is the argument with\n"
                  "\"\\\\\" for \"\\\", \"\\n\" for LF and \"\\r\" for CR (any other \"\\\" is\n"
                  "malformed); \"\\\" alone is an empty argument.\n") +
        ".IP \\(bu 2\n" +
        RoffLines("Any other line is the argument as it stands, spaces, quotes and tabs\n"
                  "included.\n") +
        ".PP\n" +
        RoffLines("It holds only a job's options and their values: a file name, another job\n"
                  "file, \"--\" or one of " +
                  output + ", " + inPlace + ", " + count + ", " + detect + ", " +
                  Name(OptionId::Help) + " and " + Name(OptionId::Version) +
                  " in it is wrong\n"
                  "usage naming the file and line, as is a job file that cannot be read.\n");
    page += ".SH EXIT STATUS\n"
            ".TP\n0\n" +
            RoffLines("Done, also after a warning (no conversion chosen, a number wider than\n"
                      "its width, an input that holds a NUL byte).\n") +
            ".TP\n1\n" +
            RoffLines("Input or output failed; or a line would get a number its format cannot\n"
                      "write (found before anything is written). With " +
                      inPlace +
                      ", any FILE, which\n"
                      "is left as it was while the others are converted.\n") +
            ".TP\n2\n" +
            RoffLines("Wrong usage: an unknown option, a value out of range, a pattern that\n"
                      "does not compile, a job file that cannot be read or holds more than a\n"
                      "job's options, a text the input's encoding cannot hold (with " +
                      inPlace +
                      ",\n"
                      "of any FILE; 2 wins over 1). Nothing is written then.\n");
    // The example commands sit inside .nf/.fi and .RS/.RE, so they are indented and kept line for
    // line without filling.
    page += ".SH EXAMPLES\n" + RoffLines("Number the lines 1, 2, 3... and frame each one:\n") +
            ".PP\n.nf\n.RS\n" +
            RoffLines("rowsmith-cli " + serial + " " + Name(OptionId::Start) + " 1 " +
                      Name(OptionId::Head) + " '【' " + Name(OptionId::Tail) +
                      " '】' in.txt -o out.txt\n") +
            ".RE\n.fi\n" + RoffLines("The encoding, the line break and the lines of a file:\n") +
            ".PP\n.nf\n.RS\n" +
            RoffLines("rowsmith-cli " + detect + " in.txt\nrowsmith-cli " + count + " " +
                      Name(OptionId::Match) + " TODO in.txt\n") +
            ".RE\n.fi\n";
    page += ".SH ENVIRONMENT\n" +
            RoffLines("LANG, LC_ALL, LC_MESSAGES and LANGUAGE choose the language of the messages\n"
                      "(English, or Japanese where the catalogue is installed). TMPDIR: where\n"
                      "standard input is held back while its encoding is found.\n");
    page += ".SH SEE ALSO\n.BR rowsmith (1)\n";
    return page;
}

// A bash word list, single-quoted.
std::string Words(const std::vector<std::string>& words) {
    // Joins the words with single spaces inside one pair of single quotes: {"a", "b"} gives 'a b'.
    std::string list;
    for (const std::string& w : words)
        list += (list.empty() ? "" : " ") + w;
    return "'" + list + "'";
}

// Only values marked as shown are offered, and a kind list also accepts "all", added at the end.
std::vector<std::string> ValueWords(const OptionSpec& spec) {
    std::vector<std::string> words;
    for (const rowsmith::OptionValue& v : spec.values)
        if (v.shown)
            words.emplace_back(v.name);
    if (spec.kind == ValueKind::KindList)
        words.emplace_back("all");
    return words;
}

// Every option adds its long name, and its short form where it has one, to the option words. Each
// option that takes a value gets a case arm keyed on the previous word. The long names of options
// that take two values gather in secondOf, so that the word after their second value gets no
// completion.
std::string Completion() {
    std::vector<std::string> names;
    std::string values;   // the case arms for an option's (first) value
    std::string secondOf; // the options that take two values
    for (const OptionSpec& spec : rowsmith::Options()) {
        names.emplace_back(spec.longName);
        std::string patterns(spec.longName);
        if (spec.shortName) {
            names.push_back(std::string{'-', spec.shortName});
            patterns += std::string("|-") + spec.shortName;
        }
        // Options without a value get no arm, so the word after them falls through to the later
        // cases.
        if (spec.arity == 0)
            continue;
        if (spec.arity == 2)
            secondOf += (secondOf.empty() ? "" : "|") + std::string(spec.longName);
        std::string action;
        switch (spec.kind) {
        case ValueKind::Choice:
        case ValueKind::Pad:
            // Choice and pad options complete from their shown value words; a kind list completes
            // only the word after its last comma. For example, "a,b" keeps "a," as the prefix and
            // completes "b", with no space added.
            action = "_rowsmith_cli_words " + Words(ValueWords(spec)) + " \"$cur\"";
            break;
        case ValueKind::KindList:
            action = "_rowsmith_cli_list " + Words(ValueWords(spec)) + " \"$cur\"";
            break;
        case ValueKind::File:
            action = "_rowsmith_cli_files \"$cur\"";
            break;
        default:
            // An empty reply leaves bash offering nothing for the value.
            action = "COMPREPLY=()"; // a number or a text of the user's
        }
        // Each arm matches the long name, and the short form after "|", then runs its action and
        // returns.
        values += "    " + patterns + ")\n        " + action + "\n        return ;;\n";
    }
    // The completion function first treats "=" as its own word for --option=VALUE. After "--" it
    // offers only files. Otherwise it tries the value arms on the previous word, then the
    // second-value arm on the word before that, and finally @job files, option names or plain
    // files by the current word's shape. When no option takes two values, that second arm's
    // pattern is "--".
    std::string script =
        "# bash completion for rowsmith-cli, made from its option table.\n"
        "\n"
        "_rowsmith_cli_words() {\n"
        "    local IFS=$'\\n'\n"
        "    COMPREPLY=($(IFS=' ' compgen -W \"$1\" -- \"$2\"))\n"
        "}\n"
        "\n"
        "# A comma list: the words after the last comma.\n"
        "_rowsmith_cli_list() {\n"
        "    local head=\n"
        "    [[ $2 == *,* ]] && head=${2%,*},\n"
        "    local IFS=$'\\n'\n"
        "    COMPREPLY=($(IFS=' ' compgen -P \"$head\" -W \"$1\" -- \"${2##*,}\"))\n"
        "    compopt -o nospace 2>/dev/null\n"
        "}\n"
        "\n"
        "_rowsmith_cli_files() {\n"
        "    local IFS=$'\\n'\n"
        "    COMPREPLY=($(compgen -f -- \"$1\"))\n"
        "    compopt -o filenames 2>/dev/null\n"
        "}\n"
        "\n"
        "_rowsmith_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev= before= i\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    ((COMP_CWORD > 1)) && before=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    # --option=VALUE: bash makes \"=\" a word of its own.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]]; then\n"
        "        prev=$before before=\n"
        "    fi\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
        "            _rowsmith_cli_files \"$cur\"\n"
        "            return\n"
        "        fi\n"
        "    done\n"
        "    case $prev in\n" +
        values +
        "    esac\n"
        "    case $before in\n"
        "    " +
        (secondOf.empty() ? std::string("--") : secondOf) +
        ")\n"
        "        COMPREPLY=()\n"
        "        return ;;\n"
        "    esac\n"
        "    case $cur in\n"
        "    @*)\n"
        "        local IFS=$'\\n'\n"
        "        COMPREPLY=($(compgen -f -P @ -- \"${cur#@}\"))\n"
        "        ;;\n"
        "    -*)\n"
        "        _rowsmith_cli_words " +
        Words(names) +
        " \"$cur\"\n"
        "        ;;\n"
        "    *)\n"
        "        _rowsmith_cli_files \"$cur\"\n"
        "        ;;\n"
        "    esac\n"
        "}\n"
        "complete -F _rowsmith_cli rowsmith-cli\n";
    return script;
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode writes each LF as it is, and trunc replaces any earlier contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The result is false if the file could not be opened or the write or flush failed.
    return static_cast<bool>(out.flush());
}

} // namespace

// Exits with 0 when the file is written, 1 when writing fails and 2 for any other argument list:
// for example, "man 1.0 rowsmith-cli.1" writes the page into rowsmith-cli.1.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "man")
        return WriteFile(args[2], ManPage(args[1])) ? 0 : 1;
    if (args.size() == 2 && args[0] == "completion")
        return WriteFile(args[1], Completion()) ? 0 : 1;
    std::cerr << "usage: rowsmith_cli_docs man VERSION FILE | completion FILE\n";
    return 2;
}
