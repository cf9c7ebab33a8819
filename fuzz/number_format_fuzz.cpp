// The serial number's formats, counting down, repeating and renumbering with
// random settings over random lines in a random encoding. Whatever they are:
// a pass refuses exactly when a line in scope would get a number that the
// table below says its format cannot write in the encoding (naming the first
// such line), before anything changes (the lines and the snapshot as they
// were); otherwise every line comes out as the batch command's block
// converter writes it, in blocks of any size; the numbers counted on are
// those written whole, and renumbering takes off the numbering written.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "tests/support/pass_runs.h"

using namespace rowsmith;

namespace {

void Check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// What each format can write in each encoding, written out here apart from
// the code under test: below 0 nothing; below 1 no letters, roman numerals
// or circled numbers (but ⓪, which UTF-8 has); above 3,999 no roman
// numerals, above 2,147,483,647 no kanji numerals, above 20 no circled
// numbers in Shift-JIS and EUC-JP, above 50 none in UTF-8.
bool Writable(NumberFormat format, Encoding held, std::int64_t n) {
    switch (format) {
    case NumberFormat::UpperAlpha:
    case NumberFormat::LowerAlpha:
        return n >= 1;
    case NumberFormat::UpperRoman:
    case NumberFormat::LowerRoman:
        return n >= 1 && n <= 3999;
    case NumberFormat::Kanji:
        return n >= 0 && n <= 2147483647;
    case NumberFormat::Circled:
        return held == Encoding::Utf8 ? n >= 0 && n <= 50 : n >= 1 && n <= 20;
    default:
        return n >= 0;
    }
}

// Bytes without line breaks, now and then made of the number characters.
std::string OneLine(FuzzedDataProvider& in, std::size_t maxLength) {
    std::string text = in.ConsumeRandomLengthString(maxLength);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Encoding held =
        in.PickValueInArray({Encoding::ShiftJis, Encoding::EucJp, Encoding::Utf8});
    OptionState o;
    o.CheckBoxT1 = in.ConsumeBool();
    o.RadioButtonH1 = in.ConsumeBool();
    o.RadioButtonH2 = !o.RadioButtonH1 && in.ConsumeBool();
    o.CheckBoxT2 = true;
    const int pad = in.ConsumeIntegralInRange(0, 3);
    o.RadioButtonR1 = pad == 0;
    o.RadioButtonR2 = pad == 1;
    o.RadioButtonR3 = pad == 2;
    o.RadioButtonR4 = pad == 3;
    o.EditR1 = std::to_string(in.ConsumeIntegralInRange(1, 100));
    o.EditR2 = std::string(1, static_cast<char>(in.ConsumeIntegralInRange(0x20, 0x7E)));
    o.EditR3 = std::to_string(in.ConsumeIntegralInRange(1, 100));
    o.EditS1 = std::to_string(in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 60)
                                               : in.ConsumeIntegral<std::int32_t>() & 0x7FFFFFFF);
    o.ComboBoxN1 = kNumberFormats[in.ConsumeIntegralInRange<std::size_t>(0, 9)];
    o.CheckBoxN1 = in.ConsumeBool();
    o.EditN1 = std::to_string(in.ConsumeIntegralInRange(1, 100));
    o.CheckBoxN2 = in.ConsumeBool();
    o.CheckBoxT3 = in.ConsumeBool();
    o.CheckBoxM1 = in.ConsumeBool();
    o.CheckBoxM2 = in.ConsumeBool();
    o.CheckBoxM3 = in.ConsumeBool();
    o.EditM1 = OneLine(in, 4);
    o.EditM2 = OneLine(in, 4);
    o.EditM3 = OneLine(in, 4);
    o.RadioButtonAll = in.ConsumeBool();

    std::vector<std::string> before(in.ConsumeIntegralInRange<std::size_t>(0, 300));
    for (std::string& line : before)
        line = OneLine(in, 12);
    LineSelection selection;
    for (int r = in.ConsumeIntegralInRange(0, 4); r > 0; --r) {
        const std::size_t first = in.ConsumeIntegralInRange<std::size_t>(0, before.size() + 3);
        selection.add(first, first + in.ConsumeIntegralInRange<std::size_t>(0, 100));
    }
    LineList lines;
    for (const std::string& line : before)
        lines.append(line);
    LineList undo{"earlier"};
    bool modified = false, undoEnabled = false;

    // The first line in scope (from 1) whose number the table refuses: the
    // numbers from the start, a step up (or down) after every `repeat` lines
    // in scope, counted here on their own.
    const std::int64_t start = std::stoll(o.EditS1);
    const std::int64_t step = std::stoll(o.EditR3) * (o.CheckBoxN1 ? -1 : 1);
    const std::int64_t repeat = std::stoll(o.EditN1);
    std::uint64_t refusedLine = 0;
    std::int64_t ordinal = 0;
    for (std::size_t i = 0; i < before.size() && refusedLine == 0; ++i) {
        if (!o.RadioButtonAll && !selection.contains(i))
            continue;
        if (!Writable(o.ComboBoxN1, held, start + step * (ordinal++ / repeat)))
            refusedLine = i + 1;
    }
    try {
        RunConversion(
            o, {lines, selection, undo, modified, undoEnabled, nullptr, held}, [](ErrorKind) {},
            LeadBytesFor(held));
    } catch (const UnwritableNumberError& e) {
        Check(refusedLine != 0);
        Check(std::string(e.what()).starts_with(std::to_string(refusedLine) + " 行目に付く番号 "));
        Check(lines.toVector() == before && undo.size() == 1 && !modified);
        return 0;
    }
    Check(refusedLine == 0);

    // The batch command's converter over the same lines, in blocks.
    const ConversionSettings settings = ReadSettings(o);
    std::string text;
    for (const std::string& line : before)
        text += line + "\r\n";
    const std::size_t blockLines = in.ConsumeIntegralInRange<std::size_t>(1, 50);
    LineScope scope;
    if (!o.RadioButtonAll)
        scope.ranges = &selection.ranges();
    const std::string out = pass_runs::ConvertInBlocks(settings, held, text, blockLines, scope);
    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i)
        expected += std::string(lines[i]) + "\r\n";
    Check(out == expected);

    // Counting on where the number stands writes what writing each number
    // whole writes, and renumbering takes off every numbering written.
    ConversionSettings again = settings;
    again.SerialRenumber = true;
    LineConverter counting(settings, held);
    LineConverter seeking(settings, held);
    LineConverter reading(again, held);
    const std::uint64_t numbered =
        std::min<std::uint64_t>(before.size(), FirstUnwritableLine(settings, held).value_or(~0ull));
    for (std::uint64_t k = 0; k < numbered; ++k) {
        seeking.seekOrdinal(k);
        Check(counting.prefix() == seeking.prefix());
        const std::string line = std::string(counting.prefix()) + "\n" + settings.TailText;
        Check(reading.ownText(line) == "\n");
        counting.advance();
    }
    return 0;
}
