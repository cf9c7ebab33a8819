/*
 * Decides whether the batch command owes a note about a Shift-JIS/EUC-JP close call.
 * TouchesMultibyte checks the options for a conversion that changes or writes non-ASCII bytes.
 * CloseCallNote gives the note only when the result reports a close call and that check holds; it
 * names the encoding taken, the other one, and the --encoding value that picks it.
 */
#include "cli/close_call.h"

#include "cli/messages.h"
#include "core/convert/number_format.h"
#include "core/job/option_table.h"
#include "core/text/encoding.h"

namespace rowsmith::cli {

namespace {

// Any byte of 0x80 or above counts as non-ASCII, and an empty text is ASCII, so an empty inserted
// text never makes a pass touch multibyte characters.
bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool TouchesMultibyte(const OptionState& o) {
    if (o.CheckBoxK1 && !o.Kinds.changesNothing())
        return true;
    // The fill text EditR2 counts only with RadioButtonR4 on, and only when the serial number
    // itself is on.
    if (o.CheckBoxT2 &&
        (IsFullWidthFormat(o.ComboBoxN1) || (o.RadioButtonR4 && !IsAscii(o.EditR2))))
        return true;
    // Inserted texts count only with CheckBoxT3 on; EditM2 also needs the serial number
    // (CheckBoxT2) on.
    return o.CheckBoxT3 && ((o.CheckBoxM1 && !IsAscii(o.EditM1)) ||
                            (o.CheckBoxT2 && o.CheckBoxM2 && !IsAscii(o.EditM2)) ||
                            (o.CheckBoxM3 && !IsAscii(o.EditM3)));
}

std::optional<std::string> CloseCallNote(const OptionState& options,
                                         const FileConversionResult& result,
                                         std::string_view name) {
    if (!result.closeCall || !TouchesMultibyte(options))
        return std::nullopt;
    // Any encoding other than Shift-JIS is reported as EUC-JP taken, with Shift-JIS as the other.
    const bool shiftJis = result.format.encoding == Encoding::ShiftJis;
    const std::string taken(EncodingName(shiftJis ? Encoding::ShiftJis : Encoding::EucJp));
    const std::string other(EncodingName(shiftJis ? Encoding::EucJp : Encoding::ShiftJis));
    // "-" is passed on as an empty name, so both it and an empty name are described as standard
    // input.
    const std::string what =
        Named(name == "-" ? std::string() : std::string(name), Tr("standard input"));
    return Format(Tr("%1$s: read as %2$s, a close call with %3$s (its bytes are valid in both); "
                     "if it is %3$s, give %4$s %5$s"),
                  {what, taken, other, Option(OptionId::Encoding).longName,
                   ValueName(OptionId::Encoding,
                             static_cast<int>(shiftJis ? Encoding::EucJp : Encoding::ShiftJis))});
}

} // namespace rowsmith::cli
