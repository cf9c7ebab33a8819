// One conversion pass with random settings over random lines and a random
// selection (of thousands of lines at times). Whatever the settings: the line
// count and the selection stay; a line out of scope stays as it was; a line in scope reads head
// text, number, after-number text, the line with its case converted, tail
// text; and only ASCII letters standing as single-byte characters change case.
// Then more steps as the window takes them (passes, lines replaced one by one,
// copies kept as the other pane and the undo snapshot keep them). After every
// step each list's bookkeeping holds (LineList::checkInvariants).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/convert/conversion.h"
#include "core/convert/errors.h"
#include "tests/support/case_rule.h"

using namespace rowsmith;

namespace {

void Check(bool holds) {
    if (!holds)
        __builtin_trap();
}

void CheckSound(const LineList& list) {
    try {
        list.checkInvariants();
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    }
}

// Bytes without line breaks, as typed texts and lines read from a file are.
std::string OneLine(FuzzedDataProvider& in, std::size_t maxLength) {
    std::string text = in.ConsumeRandomLengthString(maxLength);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A width or step: mostly a whole number in the range of its up-down,
// sometimes any text.
std::string NumberText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return OneLine(in, 4);
    return std::to_string(in.ConsumeIntegralInRange(1, 100));
}

OptionState RandomOptions(FuzzedDataProvider& in) {
    OptionState o;
    o.CheckBoxT1 = in.ConsumeBool();
    const int caseMode = in.ConsumeIntegralInRange(0, 2);
    o.RadioButtonH1 = caseMode == 0;
    o.RadioButtonH2 = caseMode == 1;
    o.CheckBoxT2 = in.ConsumeBool();
    const int pad = in.ConsumeIntegralInRange(0, 3);
    o.RadioButtonR1 = pad == 0;
    o.RadioButtonR2 = pad == 1;
    o.RadioButtonR3 = pad == 2;
    o.RadioButtonR4 = pad == 3;
    o.EditR1 = NumberText(in);
    o.EditR2 = OneLine(in, 1);
    o.EditR3 = NumberText(in);
    o.CheckBoxT3 = in.ConsumeBool();
    o.CheckBoxM1 = in.ConsumeBool();
    o.CheckBoxM2 = in.ConsumeBool();
    o.CheckBoxM3 = in.ConsumeBool();
    o.EditM1 = OneLine(in, 8);
    o.EditM2 = OneLine(in, 8);
    o.EditM3 = OneLine(in, 8);
    o.RadioButtonAll = in.ConsumeBool();
    return o;
}

// The number's decimal text filled on the left up to the width.
std::string Padded(std::int64_t number, std::int32_t width, char fill) {
    std::string digits = std::to_string(number);
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), fill);
    return digits;
}

// Passes, lines replaced and copies kept, while the input lasts: the lines
// stay as many, a pass leaves the lines before it as the snapshot, a line
// replaced reads as given, and a copy keeps its lines.
void MoreSteps(FuzzedDataProvider& in, LineList& lines, LineList& undo) {
    const std::size_t count = lines.size();
    LineList kept = lines;
    std::vector<std::string> keptLines = kept.toVector();
    for (int step = 0; step < 12 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const OptionState options = RandomOptions(in);
            LineSelection selection;
            for (int r = in.ConsumeIntegralInRange(0, 3); r > 0; --r) {
                const std::size_t first = in.ConsumeIntegralInRange<std::size_t>(0, count + 3);
                selection.add(first, first + in.ConsumeIntegralInRange<std::size_t>(0, 1500));
            }
            const std::vector<std::string> before = lines.toVector();
            bool modified = false, undoEnabled = false;
            try {
                RunConversion(options, {lines, selection, undo, modified, undoEnabled},
                              [](ErrorKind) {});
                Check(undo.toVector() == before);
            } catch (const Error&) {
                Check(lines.toVector() == before);
            }
            break;
        }
        case 1:
        case 2:
            if (count > 0) {
                const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, count - 1);
                const std::string line = OneLine(in, 40);
                lines.replace(i, line);
                Check(lines[i] == line);
            }
            break;
        default:
            kept = lines;
            keptLines = kept.toVector();
            break;
        }
        Check(lines.size() == count);
        CheckSound(lines);
        CheckSound(undo);
        CheckSound(kept);
    }
    Check(kept.toVector() == keptLines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const OptionState options = RandomOptions(in);

    std::vector<std::string> before(in.ConsumeIntegralInRange<std::size_t>(0, 1500));
    for (std::string& line : before)
        line = OneLine(in, 12);
    LineSelection selection;
    for (int r = in.ConsumeIntegralInRange(0, 6); r > 0; --r) {
        const std::size_t first = in.ConsumeIntegralInRange<std::size_t>(0, before.size() + 3);
        selection.add(first, first + in.ConsumeIntegralInRange<std::size_t>(0, 1500));
    }
    const LineSelection selected = selection;

    LineList lines;
    for (const std::string& line : before)
        lines.append(line);
    CheckSound(lines);
    LineList undo;
    bool modified = false, undoEnabled = false;
    int tooWideShown = 0;
    const LeadByteSet set = LeadByteSet::Cp932();
    bool failed = false;
    try {
        RunConversion(
            options, {lines, selection, undo, modified, undoEnabled},
            [&](ErrorKind kind) { tooWideShown += kind == kSerialTooWide; }, set);
    } catch (const Error&) {
        failed = true;
    }
    CheckSound(lines);
    CheckSound(undo);
    Check(lines.size() == before.size());
    Check(tooWideShown <= 1);
    if (failed) {
        // Only the settings can fail, before any line changes.
        Check(lines.toVector() == before);
        MoreSteps(in, lines, undo);
        return 0;
    }
    Check(modified && undoEnabled && undo.toVector() == before);
    Check(selection == selected);

    const bool caseOn = options.CheckBoxT1;
    const bool up = caseOn && !options.RadioButtonH2;
    const bool down = caseOn && !options.RadioButtonH1;
    const bool serial = options.CheckBoxT2;
    const bool strings = options.CheckBoxT3;
    const std::string head = strings && options.CheckBoxM1 ? options.EditM1 : "";
    const std::string after = strings && serial && options.CheckBoxM2 ? options.EditM2 : "";
    const std::string tail = strings && options.CheckBoxM3 ? options.EditM3 : "";
    std::int32_t width = 0, step = 1;
    char fill = ' ';
    if (serial) {
        width = options.RadioButtonR1 ? 0 : ParseWholeNumber(options.EditR1);
        step = ParseWholeNumber(options.EditR3);
        fill = options.RadioButtonR3 ? '0' : options.RadioButtonR4 ? options.EditR2[0] : ' ';
    }

    std::int64_t number = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string got(lines[i]);
        if (!options.RadioButtonAll && !selected.contains(i)) {
            Check(got == before[i]);
            continue;
        }
        std::string prefix = head;
        if (serial) {
            prefix += Padded(number, width, fill) + after;
            number += step;
        }
        Check(got.size() == prefix.size() + before[i].size() + tail.size());
        Check(got.starts_with(prefix) && got.ends_with(tail));
        const std::string body = got.substr(prefix.size(), before[i].size());
        Check(body == CaseByRule(before[i], up, down, set));
        for (std::size_t b = 0; b < body.size(); ++b) {
            if (body[b] == before[i][b])
                continue;
            const unsigned char c = static_cast<unsigned char>(before[i][b]);
            Check(ByteTypeAt(before[i], b, set) == mbSingleByte &&
                  ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')));
        }
    }
    MoreSteps(in, lines, undo);
    return 0;
}
