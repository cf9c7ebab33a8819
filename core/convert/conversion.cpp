#include "core/convert/conversion.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/convert/errors.h"
#include "core/lines/line_splitter.h"
#include "core/text/char_bounds.h"
#include "core/text/codec.h"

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

bool AnyConversionOn(const OptionState& o) {
    return o.CheckBoxT1 || o.CheckBoxT2 || o.CheckBoxT3 || o.CheckBoxK1 || o.CheckBoxP1;
}

ConversionSettings ReadSettings(const OptionState& o) {
    ConversionSettings s;
    if (o.CheckBoxK1)
        s.Kinds = o.Kinds;
    if (o.CheckBoxP1)
        s.Replacements = o.Replacements;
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
        s.SerialFillGiven = o.RadioButtonR4 && !o.RadioButtonR2 && !o.RadioButtonR3;
        s.SerialFormat = o.ComboBoxN1;
        s.SerialDown = o.CheckBoxN1;
        s.SerialRepeat = ParseWholeNumber(o.EditN1);
        if (!kRepeatRange.holds(s.SerialRepeat))
            throw RangeError();
        s.SerialRenumber = o.CheckBoxN2;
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

namespace {

std::int64_t SignedStep(const ConversionSettings& s) {
    return s.SerialDown ? -static_cast<std::int64_t>(s.SerialStep) : s.SerialStep;
}

// What the serial number counts by, and what stands around it.
NumberingSettings NumberingOf(const ConversionSettings& s) {
    return {.SerialEnabled = s.SerialEnabled,
            .SerialCounter = s.SerialCounter,
            .SerialStep = SignedStep(s),
            .SerialRepeat = s.SerialRepeat,
            .SerialWidth = s.SerialWidth,
            .SerialFill = s.SerialFill,
            .SerialFillGiven = s.SerialFillGiven,
            .SerialFormat = s.SerialFormat,
            .HeadText = s.HeadText,
            .AfterSerialText = s.AfterSerialText};
}

} // namespace

std::optional<std::uint64_t> FirstUnwritableLine(const ConversionSettings& s, Encoding held) {
    if (!s.SerialEnabled)
        return std::nullopt;
    const NumberWriter writer(s.SerialFormat, held);
    return FirstOrdinalOutside(s.SerialCounter, SignedStep(s), s.SerialRepeat, writer.smallest(),
                               writer.largest());
}

bool NumbersCanRunOut(const ConversionSettings& s) {
    // UTF-8 holds every character of every format.
    return FirstUnwritableLine(s, Encoding::Utf8).has_value();
}

UnwritableNumberError UnwritableNumber(const ConversionSettings& s, Encoding held,
                                       std::uint64_t ordinal, std::uint64_t lineNumber) {
    const NumberWriter writer(s.SerialFormat, held);
    return UnwritableNumberError(
        lineNumber, NumberAt(s.SerialCounter, SignedStep(s), s.SerialRepeat, ordinal),
        NumberFormatLabel(s.SerialFormat), EncodingName(held), writer.smallest(), writer.largest());
}

LineConverter::LineConverter(ConversionSettings settings, const LeadByteSet& leadBytes,
                             Encoding held)
    : settings_(std::move(settings)),
      caseMapper_(settings_.CaseEnabled && settings_.LowerToUpper,
                  settings_.CaseEnabled && settings_.UpperToLower, leadBytes),
      kinds_(settings_.Kinds, held), replacer_(settings_.Replacements, held),
      counter_(NumberingOf(settings_), held) {
    settings_.SerialRepeat = std::max(settings_.SerialRepeat, 1);
}

LineConverter::LineConverter(ConversionSettings settings, Encoding held)
    : LineConverter(std::move(settings), LeadBytesFor(HeldEncoding(held)), held) {}

void LineConverter::setEncoding(Encoding held) {
    setLeadBytes(LeadBytesFor(HeldEncoding(held)));
    kinds_ = KindMapper(settings_.Kinds, held);
    if (!settings_.Replacements.empty() && replacer_.held() != HeldEncoding(held))
        replacer_ = LineReplacer(settings_.Replacements, held);
    counter_.setEncoding(held);
}

std::string_view LineConverter::withoutNumbering(std::string_view line) {
    const std::size_t begin = counter_.numberingLength(line);
    std::size_t end = line.size();
    const std::string_view tail = settings_.TailText;
    // The tail only where a character begins: in Shift-JIS an ASCII tail
    // can be the second byte of a double-byte character.
    if (!tail.empty() && end - begin >= tail.size() && HoldsAt(line, end - tail.size(), tail) &&
        CharacterStart(line, end - tail.size(), counter_.numberWriter().held(), begin) ==
            end - tail.size())
        end -= tail.size();
    return line.substr(begin, end - begin);
}

namespace {

// Lines shorter than this go in runs of about this many bytes, whose case is
// converted at once in a buffer used again for every run; a longer line is
// converted where it lands.
constexpr std::size_t kRunBytes = std::size_t{64} << 10;

// Progress is told after about this many bytes of lines.
constexpr std::uint64_t kProgressStep = std::uint64_t{8} << 20;

// The lines of a pass, in order: every line of the ranges, each range a run
// of lines (the whole file is one).
class ScopeCursor {
public:
    ScopeCursor(const std::vector<LineSelection::Range>& ranges, std::size_t lines)
        : range_(ranges.begin()), end_(ranges.end()), lines_(lines) {
        settle();
    }
    bool done() const { return range_ == end_; }
    std::size_t line() const { return line_; }
    // Is the line after this one the next of the scope too?
    bool nextFollows() const { return line_ < last_; }
    void next() {
        if (line_ < last_) {
            ++line_;
            return;
        }
        ++range_;
        settle();
    }

private:
    void settle() {
        for (; range_ != end_; ++range_) {
            if (range_->first < lines_) {
                line_ = range_->first;
                last_ = std::min(range_->last, lines_ - 1);
                return;
            }
        }
    }

    std::vector<LineSelection::Range>::const_iterator range_, end_;
    std::size_t lines_;
    std::size_t line_ = 0;
    std::size_t last_ = 0;
};

// Calls onLf(at) for each LF among the n bytes at `text`, in order.
template <class OnLf> void ForEachLf(const char* text, std::size_t n, OnLf onLf) {
    std::size_t at = 0;
    for (; n - at >= 64; at += 64) {
        std::uint64_t cr = 0, lf = 0;
        BreakMasks64(text + at, cr, lf);
        for (; lf != 0; lf &= lf - 1)
            onLf(at + static_cast<std::size_t>(__builtin_ctzll(lf)));
    }
    for (; at < n; ++at)
        if (text[at] == '\n')
            onLf(at);
}

// Every line of the ranges of `in` converted into the same line of `out`;
// note(tooWide) after each, tell(bytes) after each line or run of lines.
template <class Note, class Tell>
void ConvertLines(const LineList& in, const std::vector<LineSelection::Range>& ranges,
                  LineList::Rewriter& out, LineConverter& converter, Note note, Tell tell) {
    ScopeCursor scope(ranges, in.size());
    if (!converter.convertsText()) {
        for (; !scope.done(); scope.next()) {
            const std::string_view line = in[scope.line()];
            out.rewrite(scope.line(),
                        [&](auto& bytes) { note(converter.appendConverted(line, bytes)); });
            tell(line.size() + 2);
        }
        return;
    }
    // A line break ends a character as the start of a line does, so a run
    // converted whole gives the bytes of its lines converted one by one. Lines
    // that follow each other in the list's bytes (each with its CR LF) are
    // taken into the run at once.
    // A run takes less than 3 * kRunBytes.
    ByteBuffer run;
    run.reserve(3 * kRunBytes);
    // The run with its character kinds changed, when any change: read from
    // the list's own bytes, a stretch of lines that follow each other at a
    // time.
    const KindMapper& kinds = converter.kindMapper();
    const bool kinded = converter.convertsKinds();
    // Replacing text (no kind changes then): the lines in which a rule's
    // bytes are found are converted on their own.
    const bool screened = converter.replaces();
    std::vector<std::size_t> hits;
    std::vector<char> replaced; // of the run's lines
    ByteBuffer kindedBytes;
    std::vector<std::string_view> stretches;
    std::vector<std::size_t> kindedLengths; // of the run's lines there
    std::vector<std::size_t> taken;         // the lines of the run
    taken.reserve(kRunBytes / 2);
    while (!scope.done()) {
        const std::string_view first = in[scope.line()];
        if (first.size() >= kRunBytes) {
            out.rewrite(scope.line(),
                        [&](auto& bytes) { note(converter.appendConverted(first, bytes)); });
            scope.next();
            tell(first.size() + 2);
            continue;
        }
        run.clear();
        stretches.clear();
        taken.clear();
        std::size_t runBytes = 0;
        while (!scope.done() && runBytes < kRunBytes) {
            const std::string_view line = in[scope.line()];
            if (line.size() >= kRunBytes)
                break;
            const char* from = line.data();
            const char* end = from + line.size() + 2;
            taken.push_back(scope.line());
            // The lines after it, as long as they lie right behind it.
            for (; scope.nextFollows() && static_cast<std::size_t>(end - from) < kRunBytes;) {
                const std::string_view after = in[scope.line() + 1];
                if (after.data() != end || after.size() >= kRunBytes)
                    break;
                scope.next();
                taken.push_back(scope.line());
                end += after.size() + 2;
            }
            const auto bytes = static_cast<std::size_t>(end - from);
            if (kinded)
                stretches.emplace_back(from, bytes);
            else
                run.append(from, bytes);
            runBytes += bytes;
            scope.next();
        }
        char* text = run.data();
        std::size_t textBytes = runBytes;
        if (kinded) {
            if (kindedBytes.size() < runBytes * KindMapper::kMostGrowth + KindMapper::kSlack)
                kindedBytes.resize(runBytes * KindMapper::kMostGrowth + KindMapper::kSlack);
            char* o = kindedBytes.data();
            // The run converted whole: a conversion makes and takes no LF, so
            // when it holds one LF for each line (none holds one of its own),
            // its LFs end its lines there too.
            for (const std::string_view stretch : stretches)
                o = kinds.convertTo(stretch, o);
            kindedLengths.resize(taken.size());
            std::size_t lines = 0;
            std::size_t begin = 0;
            ForEachLf(kindedBytes.data(), static_cast<std::size_t>(o - kindedBytes.data()),
                      [&](std::size_t lf) {
                          if (lines < taken.size())
                              kindedLengths[lines] = lf - 1 - begin;
                          ++lines;
                          begin = lf + 1;
                      });
            if (lines != taken.size()) {
                // Line by line, each with a CR LF of its own.
                o = kindedBytes.data();
                for (std::size_t k = 0; k < taken.size(); ++k) {
                    char* const start = o;
                    o = kinds.convertTo(in[taken[k]], o);
                    kindedLengths[k] = static_cast<std::size_t>(o - start);
                    o[0] = '\r';
                    o[1] = '\n';
                    o += 2;
                }
            }
            text = kindedBytes.data();
            textBytes = static_cast<std::size_t>(o - text);
        }
        if (screened) {
            hits.clear();
            converter.replaceCandidates(std::string_view(text, textBytes), hits);
            replaced.assign(taken.size(), 0);
            std::size_t k = 0;
            std::size_t end = in[taken[0]].size() + 2; // where line k ends, its break too
            for (const std::size_t hit : hits) {
                while (hit >= end && k + 1 < taken.size())
                    end += in[taken[++k]].size() + 2;
                replaced[k] = 1;
            }
        }
        converter.convertTextCase(text, textBytes);
        const char* at = text;
        for (std::size_t k = 0; k < taken.size(); ++k) {
            const std::size_t i = taken[k];
            const std::string_view line(at, kinded ? kindedLengths[k] : in[i].size());
            if (screened && replaced[k])
                out.rewrite(i, [&](auto& bytes) { note(converter.appendConverted(in[i], bytes)); });
            else
                out.rewrite(i, [&](auto& bytes) { note(converter.appendDecorated(line, bytes)); });
            at += line.size() + 2;
        }
        tell(runBytes);
    }
}

// A line in scope that would get a number its format cannot write stops the
// pass before anything changes. Settings that cannot be read are left to the
// pass, which fails on them after its snapshot as it always did.
void RefuseUnwritableNumbers(const OptionState& options, const PassTarget& target) {
    if (!options.CheckBoxT2)
        return;
    std::optional<ConversionSettings> settings;
    try {
        settings = ReadSettings(options);
    } catch (const Error&) {
        return;
    }
    const std::optional<std::uint64_t> first = FirstUnwritableLine(*settings, target.encoding);
    if (!first)
        return;
    const std::size_t lines = target.lines.size();
    std::uint64_t before = 0; // lines in scope before the range at hand
    const auto check = [&](std::size_t firstLine, std::size_t lastLine) {
        if (firstLine >= lines)
            return;
        lastLine = std::min(lastLine, lines - 1);
        const std::uint64_t count = lastLine - firstLine + 1;
        if (*first < before + count)
            throw UnwritableNumber(*settings, target.encoding, *first,
                                   firstLine + (*first - before) + 1);
        before += count;
    };
    if (settings->WholeFile) {
        if (lines > 0)
            check(0, lines - 1);
        return;
    }
    for (const LineSelection::Range& range : target.selection.ranges())
        check(range.first, range.last);
}

} // namespace

void RunConversion(const OptionState& options, PassTarget target, const MessageSink& show,
                   const LeadByteSet& leadBytes, const Progress& progress) {
    if (!AnyConversionOn(options))
        show(kNothingEnabled);

    RefuseUnwritableNumbers(options, target);
    if (options.CheckBoxP1)
        CheckReplaceRules(options.Replacements, target.encoding);

    target.undoList = target.lines;

    const ConversionSettings settings = [&] {
        try {
            return ReadSettings(options);
        } catch (...) {
            if (target.history)
                target.history->failedPass(target.lines);
            throw;
        }
    }();

    target.modified = true;
    target.undoEnabled = true;

    const LineList& in = target.lines;
    LineConverter converter(settings, leadBytes, target.encoding);
    bool tooWideShown = false;
    const auto note = [&](bool tooWide) {
        if (tooWide && !tooWideShown) {
            tooWideShown = true;
            show(kSerialTooWide);
        }
    };
    // The whole file is one run of lines; the lines out of scope stay shared
    // with the undo snapshot, so only the lines in scope cost anything.
    std::vector<LineSelection::Range> wholeFile;
    if (!in.empty())
        wholeFile.push_back({0, in.size() - 1});
    const std::vector<LineSelection::Range>& ranges =
        settings.WholeFile ? wholeFile : target.selection.ranges();
    std::uint64_t scopeBytes = 0;
    std::size_t scopeLines = 0;
    for (const LineSelection::Range& range : ranges) {
        if (range.first >= in.size())
            break;
        const std::size_t last = std::min(range.last, in.size() - 1);
        scopeBytes += in.runBytes(range.first, last);
        scopeLines += last - range.first + 1;
    }
    // Room for what the lines will take; ready ahead only what they will
    // likely take, numbers as wide as the last.
    std::size_t extra = settings.HeadText.size() + settings.TailText.size();
    std::size_t likely = extra;
    if (settings.SerialEnabled) {
        extra +=
            settings.AfterSerialText.size() + 12 + static_cast<std::size_t>(settings.SerialWidth);
        likely += settings.AfterSerialText.size() +
                  std::max<std::size_t>(static_cast<std::size_t>(settings.SerialWidth),
                                        std::to_string(in.size()).size());
    }
    // The steps kept make room first for what the pass will hold: the lines
    // it rewrites and their index entries, as they are now.
    if (target.history)
        target.history->makeRoom(in, scopeBytes + 8 * scopeLines);
    LineList out = in;
    // Characters made wider take more: room for a quarter more, which holds
    // most texts without moving what is written on the way.
    const std::uint64_t wider = converter.kindMapper().widens() ? scopeBytes / 4 : 0;
    out.reserveMore(scopeBytes + wider + scopeLines * extra);
    std::uint64_t done = 0;
    std::uint64_t toldAt = 0;
    const auto tell = [&](std::uint64_t bytes) {
        done += bytes;
        if (progress && (done - toldAt >= kProgressStep || done >= scopeBytes)) {
            toldAt = done;
            progress(done, scopeBytes);
        }
    };
    LineList::Rewriter rewriter(out);
    for (const LineSelection::Range& range : ranges)
        rewriter.willRewrite(range.first, range.last);
    {
        const PageWarmer warm = out.warmReserved(scopeBytes + scopeLines * likely);
        try {
            ConvertLines(in, ranges, rewriter, converter, note, tell);
        } catch (...) {
            // A pattern that ran past its limits on a line: the lines stay.
            if (target.history)
                target.history->failedPass(target.lines);
            throw;
        }
    }
    rewriter.finish();
    target.lines = std::move(out);
    if (target.history)
        target.history->pass(target.undoList, target.lines);
}

void RunConversion(const OptionState& options, PassTarget target, const MessageSink& show,
                   Encoding held, const Progress& progress) {
    target.encoding = held;
    RunConversion(options, target, show, LeadBytesFor(HeldEncoding(held)), progress);
}

} // namespace rowsmith
