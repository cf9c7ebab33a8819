#include "core/files/file_conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/block_stream.h"
#include "core/files/file_input.h"
#include "core/files/file_output.h"
#include "core/files/gated_output.h"
#include "core/files/line_count.h"
#include "core/text/codec.h"
#include "core/text/format_detector.h"

namespace rowsmith {
namespace {

// Whether every text typed for the file is ASCII, and so the same bytes in
// every encoding but UTF-16.
bool TypedTextsAreAscii(const OptionState& o) {
    const auto ascii = [](const std::string& text) { return AsciiLength(text) == text.size(); };
    return (!o.RadioButtonR4 || ascii(o.EditR2)) && (!o.CheckBoxM1 || ascii(o.EditM1)) &&
           (!o.CheckBoxM2 || ascii(o.EditM2)) && (!o.CheckBoxM3 || ascii(o.EditM3));
}

// Whether every replacement puts ASCII in place of what it matches: such
// replacing changes the ASCII lines alike in every encoding but UTF-16.
bool ReplacementsAreAscii(const OptionState& o) {
    return !o.CheckBoxP1 ||
           std::all_of(o.Replacements.begin(), o.Replacements.end(), [](const ReplaceRule& rule) {
               return AsciiLength(rule.to) == rule.to.size();
           });
}

// The byte count of progress reports between two calls of the hook, at least.
constexpr std::uint64_t kProgressStep = std::uint64_t{1} << 20;

// Whether standard output has to be held back for a number its format
// cannot write (see GatedOutput), and what tells it that it may write: for a
// named file, its lines, counted aside meanwhile, being too few to get one;
// nothing for standard input, which is held to the end. Not held when the
// numbers never run out, or when the lines in scope cannot reach the first
// number that cannot be written: the --lines ranges hold too few lines, or
// the size of the file (standard input's too, when it is a regular file)
// bounds its lines, a line taking a byte at least.
std::optional<std::function<bool()>>
OutputGate(FileOps& ops, const OptionState& options, const std::string& inputName,
           const Input& input, int standardInput, Encoding encoding,
           const std::vector<LineSelection::Range>* ranges, std::uint64_t numberedBefore,
           std::future<std::optional<std::uint64_t>>& lineCount) {
    const std::optional<std::uint64_t> first = FirstUnwritableLine(ReadSettings(options), encoding);
    if (!first)
        return std::nullopt;
    // Whether every line in scope among the first `lines` lines gets a number
    // that can be written, after those numbered before the input.
    const auto allWritable = [ranges, numberedBefore, first = *first](std::uint64_t lines) {
        const std::uint64_t scope = ranges ? LinesInRanges(*ranges, lines) : lines;
        return numberedBefore <= first && scope <= first - numberedBefore;
    };
    if (allWritable(UINT64_MAX))
        return std::nullopt;
    struct stat st {};
    const bool sized = input.rereadable()
                           ? ops.stat(inputName.c_str(), &st) == 0
                           : ops.fstat(standardInput, &st) == 0 && S_ISREG(st.st_mode);
    if (sized && allWritable(static_cast<std::uint64_t>(st.st_size)))
        return std::nullopt;
    if (!input.rereadable())
        return std::function<bool()>();
    lineCount = CountFileLinesAside(ops, inputName);
    return [&lineCount, allWritable] {
        const std::optional<std::uint64_t> lines = lineCount.get();
        return lines && allWritable(*lines);
    };
}

// Takes a pass's unconverted lines, written with their own breaks, and counts
// those breaks; writes nothing.
class BreakCounter : public Output {
public:
    explicit BreakCounter(FileSurvey& survey) : survey_(survey) {}
    void write(std::string_view bytes) override {
        for (const char c : bytes) {
            if (c == '\n') {
                if (afterCr_)
                    ++survey_.crLf;
                else
                    ++survey_.lf;
            } else if (afterCr_) {
                ++survey_.cr;
            }
            afterCr_ = c == '\r';
        }
    }
    void finish() override {
        if (afterCr_)
            ++survey_.cr;
        afterCr_ = false;
    }

private:
    FileSurvey& survey_;
    bool afterCr_ = false;
};

// ConvertFile; `oneOfMany`: a file of ConvertFiles, which is left as it was
// when it is no text, and whose target is always replaced safely; `survey`:
// SurveyFile, the lines going to a BreakCounter.
FileConversionResult Convert(const std::string& inputName, const std::string& outputName,
                             const FileConversionJob& job, const FileConversionIo& io,
                             bool oneOfMany, FileSurvey* survey = nullptr) {
    FileOps& ops = *io.files;
    Input input(ops, inputName, io.standardInput);
    const bool standardInput = inputName.empty() || inputName == "-";
    // A stream named with -o (a device, a FIFO) is written as standard output is.
    const bool device = !outputName.empty() && !oneOfMany && IsWrittenStraight(ops, outputName);
    const bool toStream = outputName.empty() || device;
    OptionState options = job.options;
    // A replacement that cannot be used in any encoding fails the file
    // before a byte is read or written.
    if (options.CheckBoxP1)
        CheckReplaceRules(options.Replacements, Encoding::Utf8);
    // Before the output, which may wait for it.
    std::future<std::optional<std::uint64_t>> lineCount;
    std::unique_ptr<Output> output;
    // Standard output is held back when a line may get a number its format
    // cannot write: then nothing is to be written.
    std::optional<std::function<bool()>> holdOutput;
    // UTF-16 standard input is checked as it is converted: a stream holds
    // everything until it has ended valid.
    bool holdToEnd = false;
    const auto openOutput = [&] {
        if (survey) {
            output = std::make_unique<BreakCounter>(*survey);
        } else if (!toStream) {
            output = MakeFileOutput(ops, outputName);
        } else {
            if (device)
                output = MakeDeviceOutput(ops, outputName);
            else
                output = MakeStandardOutput(ops, io.standardOutput);
            if (holdOutput)
                output = std::make_unique<GatedOutput>(std::move(output), *holdOutput, ops);
            if (holdToEnd)
                output =
                    std::make_unique<GatedOutput>(std::move(output), std::function<bool()>(), ops);
        }
        if (io.outputOpened)
            io.outputOpened();
    };
    std::uint64_t read = 0;
    std::uint64_t told = 0;
    const auto tell = [&](std::size_t n) {
        read += n;
        if (io.progress && read - told >= kProgressStep) {
            told = read;
            if (!io.progress(read, input.size()))
                throw FileConversionCancelled();
        }
    };
    // Declared before the stream, which writes into them until it ends.
    std::optional<Utf16Output> utf16Output;
    std::optional<Transcoder> utf16Input;
    std::optional<BlockStream> stream;
    // Standard input that begins with much ASCII converts it as it comes when
    // the typed texts are ASCII too and no ASCII is made full-width: it comes
    // out alike in every encoding but UTF-16, which a byte-order mark
    // announces at the very start. (Numbers that can run out wait for the
    // whole input.)
    std::function<void(std::span<char>)> goAhead;
    if (standardInput && !job.encoding && TypedTextsAreAscii(options) &&
        ReplacementsAreAscii(options) && !NumbersCanRunOut(ReadSettings(options)) &&
        !(options.CheckBoxK1 && options.Kinds.widensAscii())) {
        goAhead = [&](std::span<char> bytes) {
            if (!stream) {
                openOutput();
                stream.emplace(job, options, Encoding::ShiftJis, *output, io);
            }
            stream->feed(bytes);
        };
    }
    std::vector<char> ahead;
    bool closeCall = false;
    const TextFormat format = FindFormat(job, input, ahead, goAhead, closeCall);
    if (job.formatFound)
        job.formatFound(format);
    if (job.encodeTexts)
        job.encodeTexts(options, HeldEncoding(format.encoding));
    // A replacement the file's encoding cannot hold fails it before its
    // output is opened.
    if (options.CheckBoxP1)
        CheckReplaceRules(options.Replacements, format.encoding);
    if (toStream && !survey)
        holdOutput = OutputGate(ops, options, inputName, input, io.standardInput, format.encoding,
                                job.ranges, job.numberedBefore, lineCount);
    holdToEnd = toStream && !input.rereadable() && IsUtf16(format.encoding);
    if (io.progress && !io.progress(0, input.size()))
        throw FileConversionCancelled();
    if (!output)
        openOutput();

    // The byte-order mark belongs to the file: it goes out first, as it was,
    // but for a piece after the first, which has written it.
    const std::string_view mark = HeadBytes(format);
    if (!mark.empty() && job.numberedBefore == 0 && !survey)
        output->write(mark);
    if (IsUtf16(format.encoding)) {
        if (!survey)
            utf16Output.emplace(*output, format.encoding, outputName);
        utf16Input.emplace("UTF-8", IconvName(format.encoding));
    }
    Output& lineOutput = utf16Output ? static_cast<Output&>(*utf16Output) : *output;

    if (stream)
        stream->setEncoding(format.encoding);
    else
        stream.emplace(job, options, format.encoding, lineOutput, io);
    if (oneOfMany)
        stream->refuseNotText(input.file());
    std::string text;
    const auto feed = [&](std::span<char> bytes) {
        if (!utf16Input)
            return stream->feed(bytes);
        text.clear();
        if (!utf16Input->convert(std::string_view(bytes.data(), bytes.size()), text))
            throw NotValid(input, format.encoding, EncodingFault::LoneSurrogate);
        stream->feed(std::span<char>(text.data(), text.size()));
    };
    feed(std::span<char>(ahead).subspan(mark.size()));
    tell(ahead.size());
    if (!utf16Input) {
        // Read straight into the stream's blocks.
        while (const std::size_t n = input.read(stream->space())) {
            stream->commit(n);
            tell(n);
        }
    } else {
        std::vector<char> chunk(kReadChunk);
        while (const std::size_t n = input.read(chunk)) {
            feed(std::span<char>(chunk.data(), n));
            tell(n);
        }
    }
    if (utf16Input && !utf16Input->finished())
        throw NotValid(input, format.encoding, EncodingFault::OddByteCount);
    stream->finish();
    output->finish();
    return {format, stream->linesInScope(), stream->lines(), closeCall, stream->notText()};
}

} // namespace

FileConversionResult ConvertFile(const std::string& inputName, const std::string& outputName,
                                 const FileConversionJob& job, const FileConversionIo& io) {
    return Convert(inputName, outputName, job, io, false);
}

FileSurvey SurveyFile(const std::string& input, const FileConversionJob& job,
                      const FileConversionIo& io) {
    FileConversionJob read;
    read.encoding = job.encoding;
    read.lineBreak = LineBreak::Keep;
    read.ranges = job.ranges;
    read.match = job.match;
    read.formatFound = job.formatFound;
    FileSurvey survey;
    survey.result = Convert(input, {}, read, io, false, &survey);
    return survey;
}

std::string TargetOf(const std::string& file, const std::string& folder) {
    if (folder.empty())
        return file;
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ConvertFiles(std::span<const std::string> files, const std::string& folder,
                  const FileConversionJob& job, const FileConversionIo& io,
                  const std::function<void(std::size_t index)>& started,
                  const std::function<void(std::size_t index, const FileOutcome&)>& done) {
    using FileId = std::pair<dev_t, ino_t>;
    const auto idOf = [&](const std::string& name) -> std::optional<FileId> {
        struct stat st {};
        if (io.files->stat(name.c_str(), &st) != 0)
            return std::nullopt;
        return FileId{st.st_dev, st.st_ino};
    };
    // Into a folder: the files read are never written.
    std::set<FileId> sources;
    if (!folder.empty()) {
        for (const std::string& file : files) {
            if (const std::optional<FileId> id = idOf(file))
                sources.insert(*id);
        }
    }
    std::set<FileId> converted;
    std::set<FileId> written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (started)
            started(i);
        FileOutcome outcome;
        outcome.target = TargetOf(file, folder);
        const auto fail = [&](FailureKind kind, const std::string& name) {
            outcome.status = FileOutcome::Status::Failed;
            outcome.failure = std::make_exception_ptr(FileConversionError({kind, name}));
        };
        // A name that cannot be looked at is left to the conversion, which
        // says why it cannot open it.
        struct stat st {};
        if (io.files->stat(file.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                fail(FailureKind::NotRegularFile, file);
            else if (!converted.emplace(st.st_dev, st.st_ino).second)
                outcome.status = FileOutcome::Status::AlreadyConverted;
        }
        if (outcome.status == FileOutcome::Status::Converted && !folder.empty()) {
            if (const std::optional<FileId> id = idOf(outcome.target)) {
                if (sources.contains(*id))
                    fail(FailureKind::TargetIsSource, outcome.target);
                else if (written.contains(*id))
                    fail(FailureKind::TargetWrittenThisRun, outcome.target);
            }
        }
        if (outcome.status == FileOutcome::Status::Converted) {
            try {
                outcome.result = Convert(file, outcome.target, job, io, true);
            } catch (const FileConversionCancelled&) {
                return false;
            } catch (...) {
                outcome.status = FileOutcome::Status::Failed;
                outcome.failure = std::current_exception();
            }
            // Replaced by renaming, the file is a new one now: named again (by
            // a link to it), it is still the file converted.
            if (const std::optional<FileId> id = idOf(outcome.target)) {
                (folder.empty() ? converted : written).insert(*id);
            }
        }
        if (done)
            done(i, outcome);
    }
    return true;
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

} // namespace rowsmith
