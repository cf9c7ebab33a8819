#include "cli/close_call.h"

#include "core/encoding.h"
#include "core/number_format.h"

namespace rowsmith::cli {

namespace {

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
    if (o.CheckBoxT2 &&
        (IsFullWidthFormat(o.ComboBoxN1) || (o.RadioButtonR4 && !IsAscii(o.EditR2))))
        return true;
    return o.CheckBoxT3 && ((o.CheckBoxM1 && !IsAscii(o.EditM1)) ||
                            (o.CheckBoxT2 && o.CheckBoxM2 && !IsAscii(o.EditM2)) ||
                            (o.CheckBoxM3 && !IsAscii(o.EditM3)));
}

std::optional<std::string> CloseCallNote(const OptionState& options,
                                         const FileConversionResult& result,
                                         std::string_view name) {
    if (!result.closeCall || !TouchesMultibyte(options))
        return std::nullopt;
    const bool shiftJis = result.format.encoding == Encoding::ShiftJis;
    const std::string taken(EncodingName(shiftJis ? Encoding::ShiftJis : Encoding::EucJp));
    const std::string other(EncodingName(shiftJis ? Encoding::EucJp : Encoding::ShiftJis));
    const std::string what =
        name.empty() || name == "-" ? std::string("standard input") : "'" + std::string(name) + "'";
    return what + ": read as " + taken + ", a close call with " + other +
           " (its bytes are valid in both); if it is " + other + ", give --encoding " +
           (shiftJis ? "euc-jp" : "cp932");
}

} // namespace rowsmith::cli
