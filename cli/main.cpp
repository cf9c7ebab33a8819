// rowsmith-cli: the window's conversion pass as a batch command.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "cli/messages.h"
#include "cli/run.h"
#include "core/files/text_file.h"

namespace {

// Ended by the user or the system while writing -o or --in-place: the
// temporary files go, then the signal ends the program as it would have.
// SIGPIPE among them: a closed standard output ends the program quietly, as
// it always has, and so does a warning written to a closed standard error,
// which may come while a file is being written.
void RemoveTemporaryFilesAndEnd(int signal) {
    rowsmith::SafeFileWriter::RemoveTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void SetUpSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFilesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction before {};
        // A signal ignored when the program started (nohup) stays ignored.
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(s, &action, nullptr);
    }
    // A write past the file-size limit (ulimit -f) fails with EFBIG, as on a
    // full disk: the file is named, its temporary files go, the target stays
    // as it was and --in-place goes on with the next file. By default SIGXFSZ
    // would end the program in the middle of that write.
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

int main(int argc, char** argv) {
    SetUpSignals();
    rowsmith::cli::SetUpTranslation();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    rowsmith::cli::Io io;
    io.diagnostics = [](std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    };
    return rowsmith::cli::Run(args, io);
}
