// The conversion pass: character kinds, replaced text, letter case, serial
// number and inserted strings over every line or the selected ones, with a
// one-step undo snapshot; the selection is kept across the rewrite.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/char_kinds.h"
#include "core/convert/edit_history.h"
#include "core/convert/errors.h"
#include "core/convert/messages.h"
#include "core/convert/number_format.h"
#include "core/convert/replace_rules.h"
#include "core/convert/transforms.h"
#include "core/lines/line_list.h"
#include "core/lines/line_selection.h"
#include "core/lines/progress.h"
#include "core/text/codepage.h"
#include "core/text/encoding.h"

namespace rowsmith {

// The option controls as they stand, read whether or not they are enabled.
// Texts are bytes in the files' code page.
struct OptionState {
    bool CheckBoxT1 = false;    // letter case on
    bool RadioButtonH1 = true;  // all upper
    bool RadioButtonH2 = false; // all lower (neither: swap)
    bool CheckBoxT2 = false;    // serial number on
    bool RadioButtonR1 = true;  // no padding
    bool RadioButtonR2 = false; // space
    bool RadioButtonR3 = false; // zero
    bool RadioButtonR4 = false; // the character of EditR2
    std::string EditR1 = "1";   // width
    std::string EditR2 = "*";   // fill character
    std::string EditR3 = "1";   // step
    std::string EditS1 = "0";   // start number, 0 to 2,147,483,647
    bool CheckBoxT3 = false;    // string insertion on
    bool CheckBoxM1 = false;
    bool CheckBoxM2 = false;
    bool CheckBoxM3 = false;
    std::string EditM1;         // head
    std::string EditM2;         // after the serial number
    std::string EditM3;         // tail
    bool RadioButtonAll = true; // whole file; otherwise the selected lines

    // The serial number's format and counting, from the dialog "連番の書式";
    // the start values number as the serial number always did.
    NumberFormat ComboBoxN1 = NumberFormat::Decimal; // 書式
    bool CheckBoxN1 = false;                         // 番号を減らしていく
    std::string EditN1 = "1";                        // 同じ番号の行数, 1 to 100
    bool CheckBoxN2 = false;                         // 付いている番号を付け替える

    // Character kinds (full-width/half-width, hiragana/katakana): a switch
    // of its own and the choices of its dialog; off at start.
    bool CheckBoxK1 = false; // character kinds on
    CharKinds Kinds;         // each kind's width and the kana rule

    // Replacing text: a switch of its own and the rules of the dialog
    // "文字列の置換", in order; off at start. The rules are UTF-8 as typed,
    // whatever the file's encoding.
    bool CheckBoxP1 = false;               // 文字列置換を有効にする
    std::vector<ReplaceRule> Replacements; // 置換

    friend bool operator==(const OptionState&, const OptionState&) = default;
};

// The whole numbers the option controls take, at their ends included: the
// up-downs and the dialog keep to them, and the batch command's options too.
struct ValueRange {
    std::int32_t low;
    std::int32_t high;
    bool holds(std::int64_t value) const { return value >= low && value <= high; }
};
inline constexpr ValueRange kWidthRange{1, 100};                                      // EditR1
inline constexpr ValueRange kStepRange{1, 100};                                       // EditR3
inline constexpr ValueRange kRepeatRange{1, 100};                                     // EditN1
inline constexpr ValueRange kStartRange{0, std::numeric_limits<std::int32_t>::max()}; // EditS1

// Whether a pass converts anything: one of its switches is on.
bool AnyConversionOn(const OptionState& options);

// The values one pass uses.
struct ConversionSettings {
    bool CaseEnabled = false;
    bool LowerToUpper = true;
    bool UpperToLower = true;
    bool SerialEnabled = false;
    std::int64_t SerialCounter = 0;
    std::int32_t SerialWidth = 0;
    char SerialFill = ' ';
    std::int32_t SerialStep = 1;
    std::string HeadText;
    std::string AfterSerialText;
    std::string TailText;
    bool WholeFile = true;

    // The serial number's format and counting (read only with serial numbers on).
    NumberFormat SerialFormat = NumberFormat::Decimal;
    bool SerialDown = false;       // start, start - step, start - 2 step ...
    std::int32_t SerialRepeat = 1; // lines in scope that share one number
    bool SerialRenumber = false;   // take the numbering of an earlier pass off first
    bool SerialFillGiven = false;  // SerialFill is the typed one, kept in every format

    // Character kinds, converted before the letter case.
    CharKinds Kinds; // changes nothing unless switched on
    // The replacements, applied after the character kinds and before the
    // letter case; empty unless switched on.
    std::vector<ReplaceRule> Replacements;
};

// Reads the settings out of the option state. The serial fields are read only
// with serial numbers on; an empty fill character, a negative start number or
// a repeat outside 1 to 100 throws RangeError, a width, step, start or repeat
// that is no whole number ConvertError.
ConversionSettings ReadSettings(const OptionState& options);

// A whole decimal number (optional sign, digits) in 32 bits, or ConvertError.
std::int32_t ParseWholeNumber(std::string_view text);

// The first line in scope (counted from 0) that would get a number its format
// cannot write in `held`; none when any number of lines can be numbered. Here
// and below `held` may be a file's encoding or the one its lines are held in:
// UTF-16 and UTF-8 write the same numbers (the message names the one given).
std::optional<std::uint64_t> FirstUnwritableLine(const ConversionSettings& settings, Encoding held);
// Whether numbering can fail at all, in whatever encoding: counting down,
// or a format with a smallest number above the start or a largest one.
bool NumbersCanRunOut(const ConversionSettings& settings);
// The failure for line `lineNumber` of the file (from 1), the line in scope
// `ordinal` (from 0), numbered with `settings` in `held`.
UnwritableNumberError UnwritableNumber(const ConversionSettings& settings, Encoding held,
                                       std::uint64_t ordinal, std::uint64_t lineNumber);

// Converts one line after another as a pass does; keeps the serial counter.
class LineConverter {
public:
    // Lines in the system code page (Shift-JIS) or of other `leadBytes`; the
    // character kinds are those of Shift-JIS. Throws ReplaceRuleError for a
    // replacement that cannot be used on lines held in `held` (as does
    // setEncoding).
    explicit LineConverter(ConversionSettings settings,
                           const LeadByteSet& leadBytes = LeadByteSet::System(),
                           Encoding held = Encoding::ShiftJis);
    // Lines held in `held`, with its lead bytes.
    LineConverter(ConversionSettings settings, Encoding held);

    // Appends the converted line: head, serial number, after-serial text, the
    // line with its character kinds converted, its text replaced, and then its
    // case converted, tail. Returns whether the serial number was wider than
    // its width (it then goes in unpadded).
    template <class Out> bool appendConverted(std::string_view line, Out& out) {
        return append(line, out, true);
    }

    // Converting whole texts ahead of their lines: when convertsText(), the
    // character kinds of each line go first, into a new text with the lines'
    // breaks (kindMapper(), when convertsKinds()); convertTextCase() then may
    // take any run of that text, or of the input when no kind changes (line
    // breaks included, cut anywhere, in order), and appendDecorated() does the
    // rest for each line. (Renumbering looks at each line as it was, so it
    // converts line by line.) Replacing text goes with it only when
    // replacesByBytes() and no kind changes: the lines that may change
    // (replaceCandidates() of the text as read) are then converted whole, with
    // appendConverted(), and the others decorated; otherwise line by line.
    bool convertsText() const {
        return caseMapper_.convertsText() && !settings_.SerialRenumber &&
               (replacer_.changesNothing() || (replacer_.prefilters() && kinds_.changesNothing()));
    }
    bool convertsKinds() const { return !kinds_.changesNothing(); }
    void convertTextCase(char* text, std::size_t n) {
        caseMapper_.convertText(text, n, textCarry_);
    }
    template <class Out> bool appendDecorated(std::string_view line, Out& out) {
        return append(line, out, false);
    }

    const ConversionSettings& settings() const { return settings_; }

    // The pieces of a line for writers that place the bytes themselves: what
    // goes in front of the next line in scope (head, number, after-serial
    // text) and whether its number is too wide, the tail, and the step to the
    // next line in scope.
    std::string_view prefix() { return counter_.prefix(); }
    // The same in parts, for a writer that places the bytes itself (see
    // NumberCounter::PrefixParts).
    using PrefixParts = NumberCounter::PrefixParts;
    PrefixParts prefixParts() const { return counter_.prefixParts(); }
    bool prefixTooWide() const { return counter_.prefixTooWide(); }
    std::string_view tail() const { return settings_.TailText; }
    void advance() { counter_.advance(); }
    // The most bytes prefix() can ever take (NumberCounter::prefixBound()).
    std::size_t prefixBound() const { return counter_.prefixBound(); }
    // Numbers as for the line in scope `ordinal` (counted from 0) of a pass
    // (NumberCounter::seekOrdinal()).
    void seekOrdinal(std::uint64_t ordinal) { counter_.seekOrdinal(ordinal); }
    // The line's own text: with renumbering, without what this pass puts in
    // front (head, a number of the format after any run of the fill,
    // after-serial text) when the line starts with all of it, and without the
    // tail when it ends with it; otherwise the line.
    std::string_view ownText(std::string_view line) {
        return settings_.SerialRenumber ? withoutNumbering(line) : line;
    }
    bool renumbers() const { return settings_.SerialRenumber; }
    const CaseMapper& caseMapper() const { return caseMapper_; }
    const KindMapper& kindMapper() const { return kinds_; }
    // Whether the pass replaces text.
    bool replaces() const { return !replacer_.changesNothing(); }
    // Whether it replaces only texts searched as bytes (LineReplacer::prefilters).
    bool replacesByBytes() const { return replacer_.prefilters(); }
    // Where the bytes of a rule are found in `text` (replacesByBytes()).
    void replaceCandidates(std::string_view text, std::vector<std::size_t>& at) const {
        replacer_.findCandidates(text, at);
    }
    // A line's own text with its kinds converted and its text replaced, not
    // its case: the line itself, or bytes held here until the next call.
    std::string_view replacedText(std::string_view line) {
        if (!kinds_.changesNothing()) {
            kinded_.clear();
            kinds_.appendConverted(line, kinded_);
            line = kinded_;
        }
        return replacer_.replace(line);
    }

    // Another encoding's lead bytes from here on; the counter goes on.
    void setLeadBytes(const LeadByteSet& leadBytes) {
        caseMapper_ = CaseMapper(settings_.CaseEnabled && settings_.LowerToUpper,
                                 settings_.CaseEnabled && settings_.UpperToLower, leadBytes);
    }
    // Lines held in another encoding from here on (its lead bytes, and its
    // characters for the numbers); the counter goes on.
    void setEncoding(Encoding held);
    const NumberWriter& numberWriter() const { return counter_.numberWriter(); }

private:
    template <class Out> bool append(std::string_view line, Out& out, bool convertCase) {
        line = ownText(line);
        const std::string_view prefix = counter_.prefix();
        const bool tooWide = counter_.prefixTooWide();
        out.append(prefix.data(), prefix.size());
        advance();
        if (!convertCase) {
            out.append(line.data(), line.size());
        } else if (!replacer_.changesNothing()) {
            caseMapper_.appendConverted(replacedText(line), out);
        } else if (kinds_.changesNothing()) {
            caseMapper_.appendConverted(line, out);
        } else {
            const std::size_t start = out.size();
            kinds_.appendConverted(line, out);
            if (!caseMapper_.changesNothing())
                caseMapper_.convertInPlace(out.data() + start, out.size() - start);
        }
        out.append(settings_.TailText.data(), settings_.TailText.size());
        return tooWide;
    }

    std::string_view withoutNumbering(std::string_view line);

    ConversionSettings settings_;
    CaseMapper caseMapper_;
    KindMapper kinds_;
    LineReplacer replacer_; // made for the held encoding by setEncoding
    std::string kinded_;    // a line with its kinds converted, to be replaced
    bool textCarry_ = false;
    // The serial number and what goes in front of each line with it.
    NumberCounter counter_;
};

// What a pass works on: the working lines and their selection, the undo
// snapshot and the two flags the window shows. The selection decides the scope
// of a pass over the selected lines; the pass keeps it whole, however many
// lines it holds: the lines selected before are those selected after. The
// history, when there is one, gets the pass as its last step, or a step that
// changes nothing when the pass stops after its snapshot.
struct PassTarget {
    LineList& lines;
    const LineSelection& selection;
    LineList& undoList;
    bool& modified;
    bool& undoEnabled;
    EditHistory* history = nullptr;
    // The file's encoding: its characters write the numbers.
    Encoding encoding = Encoding::ShiftJis;
};

// Called at the moment a message box belongs in the pass: kind 2 before the
// snapshot, kind 4 at the first number too wide (at most once per pass).
using MessageSink = std::function<void(ErrorKind)>;

// One pass, in this order: the enabled test (kind 2 when no conversion is on;
// the pass goes on and leaves every line as it is), the test of the numbers
// (a line in scope that would get a number its format cannot write throws
// UnwritableNumberError, and nothing changes), the test of the replacements
// when they are on (CheckReplaceRules throws, and nothing changes), the undo
// snapshot, the settings (a failure here throws with only the snapshot
// replaced), modified and undo enabled, every line in scope rewritten (a
// pattern that runs past PCRE2's limits on a line throws Error there, and the
// lines stay as they were). The whole file is one run of lines and each
// selected range another; a run costs about what its bytes cost. `progress`
// hears now and then how many of the bytes in scope (lines with CR LF, as
// read) are done, and last that all are; its answer is not asked for: a pass
// always runs to its end.
// The lines are held in `target.encoding`, of `leadBytes`.
void RunConversion(const OptionState& options, PassTarget target, const MessageSink& show,
                   const LeadByteSet& leadBytes = LeadByteSet::System(),
                   const Progress& progress = {});
// The lines are held in `held`, with its lead bytes.
void RunConversion(const OptionState& options, PassTarget target, const MessageSink& show,
                   Encoding held, const Progress& progress = {});

} // namespace rowsmith
