#include "cli/run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "cli/close_call.h"
#include "cli/command_line.h"
#include "cli/messages.h"
#include "core/convert/conversion.h"
#include "core/convert/messages.h"
#include "core/files/file_conversion.h"
#include "core/files/file_output.h"
#include "core/job/job_file.h"
#include "core/text/encoding.h"

#ifndef ROWSMITH_VERSION
#define ROWSMITH_VERSION "unknown"
#endif

namespace rowsmith::cli {
namespace {

constexpr std::string_view kProgram = "rowsmith-cli";

// A line on standard error.
void Say(const Io& io, std::string_view message) {
    io.diagnostics(std::string(kProgram) + ": " + std::string(message) + "\n");
}

// The window's warning of `kind`, on standard error; the run goes on.
void Warn(const Io& io, ErrorKind kind) {
    Say(io, WarningMessage(kind));
}

// What the engine is given for `cl`: its job, and where it reads, writes
// and warns.
FileConversionJob JobOf(const CommandLine& cl) {
    FileConversionJob job;
    job.options = cl.job.options;
    if (!cl.textsEncoded)
        job.encodeTexts = EncodeArgumentTexts;
    job.encoding = cl.job.encoding;
    job.lineBreak = cl.job.lineBreak;
    if (cl.job.lines)
        job.ranges = &cl.job.lines->ranges();
    job.match = cl.job.match;
    if (cl.job.numberedBefore) {
        job.numberedBefore = *cl.job.numberedBefore;
        // The pieces of a UTF-16 file cannot be cut at the bytes of a break.
        job.formatFound = [](const TextFormat& format) {
            if (IsUtf16(format.encoding))
                throw UsageError(UsageKind::NumberedBeforeUtf16,
                                 {std::string(Option(OptionId::NumberedBefore).longName),
                                  std::string(EncodingName(format.encoding))});
        };
    }
    return job;
}

FileConversionIo EngineIo(const Io& io) {
    FileConversionIo engine;
    engine.standardInput = io.standardInput;
    engine.standardOutput = io.standardOutput;
    engine.files = io.files;
    engine.blockBytes = io.blockBytes;
    engine.warn = [&io](ErrorKind kind) { Warn(io, kind); };
    return engine;
}

int Convert(const CommandLine& cl, const Io& io) {
    FileConversionIo engine = EngineIo(io);
    if (cl.nothingEnabled())
        engine.outputOpened = [&io] { Warn(io, kNothingEnabled); };
    const FileConversionResult result = ConvertFile(cl.input, cl.output, JobOf(cl), engine);
    if (const auto note = CloseCallNote(cl.job.options, result, cl.input))
        io.diagnostics(std::string(kProgram) + ": " + *note + "\n");
    if (result.notText)
        Say(io, NotTextWarning(cl.usesStandardInput() ? std::string() : cl.input));
    return kExitOk;
}

// --count and --detect: INPUT read as a pass reads it, one line written
// about it.
int Report(const CommandLine& cl, const Io& io) {
    FileConversionJob job = JobOf(cl);
    job.formatFound = {};
    const FileSurvey survey = SurveyFile(cl.input, job, EngineIo(io));
    std::string line;
    if (cl.action == CommandLine::Action::Count) {
        line = std::to_string(survey.result.lines) + " " +
               std::to_string(survey.result.linesConverted);
    } else {
        // One break for every line that has one; else (mixed, CR alone, or
        // no break at all) each line's own.
        const bool breaks = survey.crLf + survey.lf + survey.cr > 0;
        const LineBreak lineBreak = breaks && survey.crLf == 0 && survey.cr == 0 ? LineBreak::Lf
                                    : breaks && survey.lf == 0 && survey.cr == 0 ? LineBreak::CrLf
                                                                                 : LineBreak::Keep;
        line = std::string(
                   ValueName(OptionId::Encoding, static_cast<int>(survey.result.format.encoding))) +
               " " + std::string(ValueName(OptionId::Eol, static_cast<int>(lineBreak)));
    }
    WriteAll(*io.files, io.standardOutput, line + "\n", {});
    return kExitOk;
}

// --in-place: each file converted as `-o FILE FILE` converts it. A file that
// fails is named and stays as it was; the others are still converted (see
// ConvertFiles).
//
// A typed text that a file's encoding cannot hold is wrong usage, as it is
// without --in-place, and wins over a file that could not be read or
// written: the status is then 2, though the other files are converted.
int ConvertInPlace(const CommandLine& cl, const Io& io) {
    if (cl.nothingEnabled())
        Warn(io, kNothingEnabled);
    int status = kExitOk;
    ConvertFiles(cl.inPlace, {}, JobOf(cl), EngineIo(io), {},
                 [&](std::size_t index, const FileOutcome& outcome) {
                     if (outcome.status == FileOutcome::Status::Converted)
                         if (const auto note =
                                 CloseCallNote(cl.job.options, outcome.result, cl.inPlace[index]))
                             io.diagnostics(std::string(kProgram) + ": " + *note + "\n");
                     if (outcome.status != FileOutcome::Status::Failed)
                         return;
                     const std::string& file = cl.inPlace[index];
                     try {
                         std::rethrow_exception(outcome.failure);
                     } catch (const FileConversionError& e) {
                         Say(io, FailureMessage(e.failure()));
                         status = std::max(status, kExitIoFailure);
                     } catch (const UsageError& e) {
                         Say(io, Quoted(file) + ": " + UsageMessage(e));
                         status = kExitUsage;
                     } catch (const std::exception& e) {
                         Say(io, Quoted(file) + ": " + e.what());
                         status = std::max(status, kExitIoFailure);
                     }
                 });
    return status;
}

// The bytes of a job file named by "@FILE"; one that cannot be read is wrong
// usage, named with the system's error.
std::string ReadJobFileBytes(const Io& io, const std::string& file) {
    FileOps& ops = *io.files;
    const auto fail = [&](int error) -> std::string {
        throw UsageError(UsageKind::JobFileUnreadable, {Quoted(file), std::strerror(error)});
    };
    const int fd = ops.open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno);
    std::string bytes;
    struct stat st {};
    int error = 0;
    if (ops.fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ops.read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ops.close(fd);
    if (error != 0)
        return fail(error);
    return bytes;
}

} // namespace

int Run(std::span<const std::string_view> args, const Io& io) {
    const auto report = [&](std::string_view message) { Say(io, message); };
    try {
        const std::vector<std::string> expanded = ExpandJobFiles(
            args, [&io](const std::string& file) { return ReadJobFileBytes(io, file); });
        const std::vector<std::string_view> views(expanded.begin(), expanded.end());
        const CommandLine cl = ParseCommandLine(views);
        switch (cl.action) {
        case CommandLine::Action::Help:
            WriteAll(*io.files, io.standardOutput, UsageText(), {});
            return kExitOk;
        case CommandLine::Action::Version:
            WriteAll(*io.files, io.standardOutput,
                     std::string(kProgram) + " " + ROWSMITH_VERSION + "\n", {});
            return kExitOk;
        case CommandLine::Action::Count:
        case CommandLine::Action::Detect:
            return Report(cl, io);
        case CommandLine::Action::Convert:
            return cl.inPlace.empty() ? Convert(cl, io) : ConvertInPlace(cl, io);
        }
    } catch (const UsageError& e) {
        report(UsageMessage(e));
        io.diagnostics(std::string(Tr("Try 'rowsmith-cli --help' for more information.")) + "\n");
        return kExitUsage;
    } catch (const ProgramUsageError& e) {
        report(e.what());
        io.diagnostics(std::string(Tr("Try 'rowsmith-cli --help' for more information.")) + "\n");
        return kExitUsage;
    } catch (const FileConversionError& e) {
        report(FailureMessage(e.failure()));
        return kExitIoFailure;
    } catch (const std::exception& e) {
        report(e.what());
        return kExitIoFailure;
    }
    return kExitIoFailure;
}

} // namespace rowsmith::cli
