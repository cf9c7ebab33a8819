#include "EndingSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>

#include "core/files/text_file.h"

sigset_t HoldEndingSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaddset(&held, s);
    }
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
    return held;
}

EndingSignals::EndingSignals(const sigset_t& held, QObject* parent)
    : QObject(parent), fd_(::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC)) {
    if (fd_ < 0) {
        // Without a signalfd they would stay held for good: let this thread
        // take them as it would unhandled.
        pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndingSignals::take);
}

EndingSignals::~EndingSignals() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void EndingSignals::take() {
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t n = ::read(fd_, &info, sizeof info);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof info))
            return;
        break;
    }
    if (pending_ != 0)
        return;
    pending_ = static_cast<int>(info.ssi_signo);
    if (!rowsmith::SafeFileWriter::AnyAlive())
        End(pending_);
    // A save is under way, letting events through: the program ends when the
    // event loop next waits, once no save is left.
    notifier_->setEnabled(false);
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
            this, &EndingSignals::endOnceSaved);
}

void EndingSignals::endOnceSaved() {
    if (!rowsmith::SafeFileWriter::AnyAlive())
        End(pending_);
}

void EndingSignals::End(int signal) {
    rowsmith::SafeFileWriter::RemoveTemporaryFiles();
    ::signal(signal, SIG_DFL);
    // Raised for this thread, where it is held; let through, it ends the process.
    ::raise(signal);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::_Exit(128 + signal); // not reached
}
