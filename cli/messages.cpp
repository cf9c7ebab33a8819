/*
 * Words each message the batch command gives for usage errors, file failures and warnings, passing
 * every English text through Tr() so that gettext can give it in the locale's language.
 * SetUpTranslation takes the locale from the environment and binds the text domain to a catalogue
 * folder, which is the one beside the program when it exists. FailureMessage picks a wording by
 * the failure's kind and fills it through Format, naming the file with Named and the system's
 * error with Because.
 */
#include "cli/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef ROWSMITH_LOCALEDIR
// The catalogue folder used only when none is found beside the program, or when the program's own
// path cannot be read.
#define ROWSMITH_LOCALEDIR "/usr/share/locale"
#endif

namespace rowsmith::cli {
namespace {

// The system's text for the failure's error (translated by the C library
// under the locale), or `otherwise` when the system reported none.
std::string Because(const FileFailure& f, const char* otherwise) {
    // An error of 0 means the system reported none; strerror words its text after LC_MESSAGES, so
    // it follows the locale set by SetUpTranslation.
    return f.error != 0 ? std::string(std::strerror(f.error)) : std::string(otherwise);
}

} // namespace

const char* Tr(const char* english) {
    return ::dgettext(kTextDomain, english);
}

void SetUpTranslation() {
    std::setlocale(LC_ALL, "");
    std::error_code ec;
    // On Linux this gives the program's real path, for example /opt/rs/bin/rowsmith-cli, whose
    // folder's ../share/locale is /opt/rs/share/locale; on failure ec is set and the path is
    // empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path folder = program.parent_path().parent_path() / "share" / "locale";
    // ec is tested before is_directory reuses it, so a failed read_symlink is never masked by a
    // later success.
    if (ec || !std::filesystem::is_directory(folder, ec))
        folder = ROWSMITH_LOCALEDIR;
    ::bindtextdomain(kTextDomain, folder.c_str());
}

std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    return FormatMessage(format, args);
}

std::string UsageMessage(const UsageError& error) {
    // The format is looked up in the catalogue by its English text; it is copied into a
    // std::string because a string_view need not end in a NUL, which dgettext requires.
    return FormatMessage(Tr(std::string(UsageFormat(error.kind())).c_str()), error.args());
}

std::string Named(const std::string& file, std::string_view standard) {
    return file.empty() ? std::string(standard) : "'" + file + "'";
}

std::string FailureMessage(const FileFailure& f) {
    // Both names come from the same file, and the failure's kind chooses which one it uses: read
    // failures name the input, write failures the output.
    const std::string in = Named(f.file, Tr("standard input"));
    const std::string out = Named(f.file, Tr("standard output"));
    switch (f.kind) {
    case FailureKind::CannotOpen:
        return Format(Tr("cannot open %s: %s"), {in, Because(f, Tr("failed"))});
    case FailureKind::CannotRead:
        return Format(Tr("cannot read %s: %s"), {in, Because(f, Tr("failed"))});
    case FailureKind::NotRegularFile:
        return Format(Tr("cannot convert %s: not a regular file"), {in});
    case FailureKind::NotText:
        return Format(Tr("left %s as it was: not a text file (it holds a NUL byte)"), {in});
    case FailureKind::NotValidEncoding:
        switch (f.fault) {
        case EncodingFault::OddByteCount:
            return Format(Tr("cannot read %s: it is not valid %s (an odd byte count)"),
                          {in, f.detail});
        case EncodingFault::LoneSurrogate:
            return Format(Tr("cannot read %s: it is not valid %s (a lone surrogate)"),
                          {in, f.detail});
        case EncodingFault::None:
            break;
        }
        // Reached for EncodingFault::None; detail here fills the second %s with the encoding's
        // name.
        return Format(Tr("cannot read %s: it is not valid %s"), {in, f.detail});
    case FailureKind::CannotWrite:
        return Format(Tr("cannot write %s: %s"), {out, Because(f, Tr("nothing was written"))});
    case FailureKind::CannotCreate:
        return Format(Tr("cannot create %s: %s"), {out, Because(f, Tr("failed"))});
    case FailureKind::ReadOnly:
        return Format(Tr("cannot write %s: it is read-only"), {out});
    case FailureKind::NoTemporaryFile:
        // An empty detail means there is no folder to name, so the shorter wording is used.
        if (f.detail.empty())
            return Format(Tr("cannot hold %s back: no temporary file: %s"),
                          {in, Because(f, Tr("failed"))});
        return Format(Tr("cannot hold %s back: no temporary file in %s: %s"),
                      {in, "'" + f.detail + "'", Because(f, Tr("failed"))});
    case FailureKind::CannotHoldOutput:
        if (f.detail.empty())
            return Format(Tr("cannot hold standard output back until the input has ended: %s"),
                          {Because(f, Tr("failed"))});
        return Format(
            Tr("cannot hold standard output back until the input has ended: no temporary file "
               "in %s: %s"),
            {"'" + f.detail + "'", Because(f, Tr("failed"))});
    case FailureKind::TargetIsSource:
        return Format(Tr("cannot write %s: it is one of the files converted"), {out});
    case FailureKind::TargetWrittenThisRun:
        return Format(Tr("cannot write %s: another file of the same name was written there"),
                      {out});
    case FailureKind::NotWritableAsUtf16:
        return Format(Tr("cannot write %s: a line holds bytes that are no UTF-8 and cannot be "
                         "written as %s"),
                      {out, f.detail});
    }
    // Reached only for a kind value outside the named cases.
    return Format(Tr("cannot convert %s"), {in});
}

std::string NotTextWarning(const std::string& file) {
    return Format(Tr("%s holds a NUL byte and is no text file; converted all the same"),
                  {Named(file, Tr("standard input"))});
}

std::string WarningMessage(ErrorKind kind) {
    switch (kind) {
    case kNothingEnabled:
        return Tr("no conversion is chosen; the lines are written as they are");
    case kSerialTooWide:
        return Tr("a serial number is wider than --width; it is written whole");
    default:
        // Any other kind takes the core's own text as it is, without passing it through Tr().
        return std::string(MessageFor(kind).text);
    }
}

} // namespace rowsmith::cli
