// SIGINT, SIGTERM and SIGHUP in the window: they end the program by that
// signal, as they would unhandled, but never in the middle of a save.
//
// The three are held (blocked) in every thread: HoldEndingSignals() runs first
// in main, before Qt starts any thread, and every thread started later keeps
// them held. An EndingSignals object then takes them from a signalfd on the
// event loop of the thread that made it. One taken while no file is being
// saved ends the program at once; one taken in the middle of a save (whose
// progress dialog lets events through) waits until the save is over, the file
// written in place or renamed and the temporary files gone, and then ends it.
//
// HoldEndingSignals() also ignores SIGXFSZ: a save that writes past the
// file-size limit (ulimit -f) then fails as on a full disk, with the
// window's error box and the file and its folder as they were, where the
// signal's default action would end the program in the middle of the write.
#pragma once

#include <signal.h>

#include <QObject>

class QSocketNotifier;

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, so in every thread
// it starts from then on, and returns those it blocked: a signal ignored when
// the program started (SIGHUP under nohup) stays ignored and is not held.
// Ignores SIGXFSZ.
sigset_t HoldEndingSignals();

class EndingSignals : public QObject {
public:
    // Takes the `held` signals on this thread's event loop from now on.
    explicit EndingSignals(const sigset_t& held, QObject* parent = nullptr);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    void take();
    void endOnceSaved();
    // Ends the process by `signal`.
    [[noreturn]] static void End(int signal);

    int fd_ = -1;
    int pending_ = 0; // the signal that waits for a save to end
    QSocketNotifier* notifier_ = nullptr;
};
