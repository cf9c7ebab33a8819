// A program of its own for ending_signals_test.cpp: set up as the program
// entry sets up the window, with one more thread that does nothing (as Qt's
// own threads do), it is sent a signal idle or in the middle of a save and
// must end by that signal, the save done; or it saves past the file-size
// limit, and SIGXFSZ must not end it.
//
//   ending_signals_child idle SIGNAL
//   ending_signals_child save SIGNAL FILE
//       saves two lines over FILE; its first write into FILE itself (a file
//       of several hard links is written in place) or else into the
//       temporary file sends the signal and lets events through, as the
//       progress dialog of a large save does
//   ending_signals_child window SIGNAL FILE
//       the window opens FILE and saves it; the signal comes as the save
//       dialog closes
//   ending_signals_child limit BYTES FILE crlf|lf
//       the window opens FILE; with the file-size limit (RLIMIT_FSIZE) set
//       to BYTES, it saves FILE with those line breaks, prints the text of
//       each box shown, a line each, and exits with 0
//
// Ended otherwise, it exits with 3 when the event loop ended, 4 when the
// signal was not taken while the save let events through, 5 when the save
// failed, 6 when the limit could not be set.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "EndingSignals.h"
#include "Unit1.h"
#include "core/files/text_file.h"
#include "fake_dialogs.h"

namespace {

void SendToSelf(int signal) {
    ::kill(::getpid(), signal);
}

class SignalingOps : public rowsmith::FileOps {
public:
    SignalingOps(int signal, std::string target) : signal_(signal), target_(std::move(target)) {
        struct stat st {};
        inPlace_ = ::stat(target_.c_str(), &st) == 0 && st.st_nlink > 1;
    }

    int open(const char* path, int flags, mode_t mode) override {
        const int fd = FileOps::open(path, flags, mode);
        if (path == target_ && (flags & O_ACCMODE) == O_RDWR)
            targetFd_ = fd;
        return fd;
    }
    int mkstemp(char* pathTemplate) override {
        const int fd = FileOps::mkstemp(pathTemplate);
        if (temporaryFd_ < 0)
            temporaryFd_ = fd;
        return fd;
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (!sent_ && fd >= 0 && fd == (inPlace_ ? targetFd_ : temporaryFd_)) {
            sent_ = true;
            SendToSelf(signal_);
            QCoreApplication::processEvents();
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, signal_) == 1)
                std::_Exit(4);
        }
        return FileOps::write(fd, buffer, count);
    }

private:
    int signal_;
    std::string target_;
    bool inPlace_ = false;
    int targetFd_ = -1;
    int temporaryFd_ = -1;
    bool sent_ = false;
};

class SignalingDialogs : public FakeDialogs {
public:
    SignalingDialogs(std::shared_ptr<DialogLog> log, int signal)
        : FakeDialogs(std::move(log)), signal_(signal) {}
    std::optional<QString> saveFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override {
        std::optional<QString> name = FakeDialogs::saveFileName(parent, settings);
        SendToSelf(signal_);
        return name;
    }

private:
    int signal_;
};

} // namespace

int main(int argc, char** argv) {
    const sigset_t held = HoldEndingSignals();
    std::mutex mutex;
    std::condition_variable_any never;
    const std::jthread other([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
    });
    QApplication app(argc, argv);
    const EndingSignals endingSignals(held);
    if (argc < 3)
        return 2;
    const std::string scenario = argv[1];
    const int signal = std::atoi(argv[2]);
    const QString file = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    auto log = std::make_shared<DialogLog>();
    log->choices = {file, file};
    TMainForm form(scenario == "limit" ? std::make_unique<FakeDialogs>(log)
                                       : std::make_unique<SignalingDialogs>(log, signal));
    form.show();
    if (scenario == "limit") {
        if (argc < 5)
            return 2;
        const rlim_t bytes = std::strtoull(argv[2], nullptr, 10);
        const bool lf = std::string_view(argv[4]) == "lf";
        QTimer::singleShot(0, [&form, &log, bytes, lf] {
            form.findChild<QAction*>(QStringLiteral("Open1"))->trigger();
            form.findChild<QComboBox*>(QStringLiteral("ComboBoxE2"))->setCurrentIndex(lf ? 1 : 0);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur =
                limit.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, limit.rlim_max);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                std::_Exit(6);
            form.findChild<QAction*>(QStringLiteral("Save1"))->trigger();
            for (const DialogLog::Entry& shown : log->shown) {
                if (shown.kind != DialogLog::Kind::Open && shown.kind != DialogLog::Kind::Save)
                    std::printf("%s\n", shown.text.toStdString().c_str());
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return QApplication::exec();
    }
    if (scenario == "idle") {
        SendToSelf(signal);
    } else if (scenario == "save") {
        QTimer::singleShot(0, [&] {
            SignalingOps ops(signal, argv[3]);
            try {
                rowsmith::SaveLines(rowsmith::LineList{"new", "bytes"}, argv[3], ops);
            } catch (...) {
                std::_Exit(5);
            }
        });
    } else if (scenario == "window") {
        QTimer::singleShot(0, [&] {
            form.findChild<QAction*>(QStringLiteral("Open1"))->trigger();
            form.findChild<QAction*>(QStringLiteral("Save1"))->trigger();
        });
    } else {
        return 2;
    }
    QApplication::exec();
    return 3;
}
