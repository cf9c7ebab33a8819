#include "conversion.h"

#include <charconv>
#include <limits>

#include "codec.h"
#include "errors.h"

namespace rowsmith {

std::int32_t ParseWholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.front() == '+' || ec != std::errc() ||
        end != digits.data() + digits.size()) {
        // The text as the user sees it.
        throw ConvertError(Codec("CP932").toUtf8(text));
    }
    return value;
}

ConversionSettings ReadSettings(const OptionState& o) {
    ConversionSettings s;
    s.CaseEnabled = o.CheckBoxT1;
    if (o.CheckBoxT1) {
        if (o.RadioButtonH1)
            s.UpperToLower = false;
        if (o.RadioButtonH2)
            s.LowerToUpper = false;
    }
    s.SerialEnabled = o.CheckBoxT2;
    if (o.CheckBoxT2) {
        s.SerialCounter = ParseWholeNumber(o.EditS1);
        if (s.SerialCounter < 0)
            throw RangeError();
        s.SerialWidth = o.RadioButtonR1 ? 0 : ParseWholeNumber(o.EditR1);
        if (o.RadioButtonR2) {
            s.SerialFill = ' ';
        } else if (o.RadioButtonR3) {
            s.SerialFill = '0';
        } else if (o.RadioButtonR4) {
            if (o.EditR2.empty())
                throw RangeError();
            s.SerialFill = o.EditR2.front();
        }
        s.SerialStep = ParseWholeNumber(o.EditR3);
    }
    if (o.CheckBoxT3) {
        if (o.CheckBoxM1)
            s.HeadText = o.EditM1;
        if (o.CheckBoxT2 && o.CheckBoxM2)
            s.AfterSerialText = o.EditM2;
        if (o.CheckBoxM3)
            s.TailText = o.EditM3;
    }
    s.WholeFile = o.RadioButtonAll;
    return s;
}

LineConverter::LineConverter(ConversionSettings settings, const LeadByteSet& leadBytes)
    : settings_(std::move(settings)),
      caseMapper_(settings_.CaseEnabled && settings_.LowerToUpper,
                  settings_.CaseEnabled && settings_.UpperToLower, leadBytes),
      number_(settings_.SerialCounter) {
    buildPrefix();
}

void LineConverter::buildPrefix() {
    const ConversionSettings& s = settings_;
    prefix_.assign(s.HeadText);
    prefixTooWide_ = false;
    if (s.SerialEnabled) {
        char digits[24];
        digitsLength_ = DecimalDigits(number_, digits);
        prefixTooWide_ = AppendPadded(prefix_, std::string_view(digits, digitsLength_),
                                      s.SerialWidth, s.SerialFill);
        digitsBegin_ = prefix_.size() - digitsLength_;
        prefix_.append(s.AfterSerialText);
    }
}

namespace {

// Lines shorter than this go in runs of about this many bytes, whose case is
// converted at once in a buffer used again for every run; a longer line is
// converted where it lands.
constexpr std::size_t kRunBytes = std::size_t{64} << 10;

// Every line of `in`, converted, appended to `out`; note(tooWide) after each.
template <class Note>
void ConvertAll(const LineList& in, LineList& out, LineConverter& converter, Note note) {
    const auto whole = [&](std::size_t i) {
        out.appendWith([&](auto& bytes) { note(converter.appendConverted(in[i], bytes)); });
    };
    if (!converter.convertsText()) {
        for (std::size_t i = 0; i < in.size(); ++i)
            whole(i);
        return;
    }
    // A line break ends a character as the start of a line does, so a run
    // converted whole gives the bytes of its lines converted one by one.
    ByteBuffer run;
    run.reserve(2 * kRunBytes);
    for (std::size_t i = 0; i < in.size();) {
        if (in[i].size() >= kRunBytes) {
            whole(i++);
            continue;
        }
        run.clear();
        std::size_t end = i;
        for (; end < in.size() && in[end].size() < kRunBytes && run.size() < kRunBytes; ++end) {
            const std::string_view line = in[end];
            run.append(line.data(), line.size());
            run.append("\r\n", 2);
        }
        converter.convertTextCase(run.data(), run.size());
        const char* at = run.data();
        for (; i < end; ++i) {
            const std::string_view line(at, in[i].size());
            out.appendWith([&](auto& bytes) { note(converter.appendDecorated(line, bytes)); });
            at += line.size() + 2;
        }
    }
}

} // namespace

void RunConversion(const OptionState& options, PassTarget target, const MessageSink& show,
                   const LeadByteSet& leadBytes) {
    if (!options.CheckBoxT1 && !options.CheckBoxT2 && !options.CheckBoxT3)
        show(kNothingEnabled);

    target.undoList = target.lines;

    const ConversionSettings settings = ReadSettings(options);

    target.modified = true;
    target.undoEnabled = true;

    const LineList& in = target.lines;
    LineConverter converter(settings, leadBytes);
    bool tooWideShown = false;
    const auto note = [&](bool tooWide) {
        if (tooWide && !tooWideShown) {
            tooWideShown = true;
            show(kSerialTooWide);
        }
    };
    std::size_t extra = settings.HeadText.size() + settings.TailText.size();
    if (settings.SerialEnabled)
        extra +=
            settings.AfterSerialText.size() + 12 + static_cast<std::size_t>(settings.SerialWidth);
    LineList out;
    if (settings.WholeFile) {
        out.reserve(in.size(), in.fileSize() + in.size() * extra);
        // Ready ahead only what the lines will likely take, numbers as wide as the last.
        std::size_t likely = settings.HeadText.size() + settings.TailText.size();
        if (settings.SerialEnabled)
            likely += settings.AfterSerialText.size() +
                      std::max<std::size_t>(static_cast<std::size_t>(settings.SerialWidth),
                                            std::to_string(in.size()).size());
        const PageWarmer warm = out.warmReserved(in.fileSize() + in.size() * likely);
        ConvertAll(in, out, converter, note);
        out.copyLineEnds(in); // each line keeps the break it was read with
    } else {
        // The lines out of scope stay shared with the undo snapshot: only the
        // selected lines cost anything.
        const auto inScope = [&](auto each) {
            for (const auto& range : target.selection.ranges())
                for (std::size_t i = range.first; i <= range.last && i < in.size(); ++i)
                    each(i);
        };
        std::size_t bytes = 0;
        inScope([&](std::size_t i) { bytes += in[i].size() + extra + 2; });
        out = in;
        out.reserveMore(bytes);
        inScope([&](std::size_t i) {
            out.replaceWith(i, [&](auto& b) { note(converter.appendConverted(in[i], b)); });
        });
    }
    target.lines = std::move(out);
}

} // namespace rowsmith
