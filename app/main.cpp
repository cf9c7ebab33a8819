// The program entry: sets up the application, creates the main window, opens
// the file the command line names and runs the event loop. The exit code is 0
// on every path; SIGINT, SIGTERM and SIGHUP end the program by that signal,
// after the save under way if there is one, and a save past the file-size
// limit fails as on a full disk.
#include <QApplication>

#include "ui/AppSetup.h"
#include "ui/CommandLineFiles.h"
#include "ui/Dialogs.h"
#include "ui/EndingSignals.h"
#include "ui/ExceptionGuard.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    // First, before Qt starts a thread: every thread then holds them.
    const sigset_t held = HoldEndingSignals();
    QApplication app(argc, argv);
    SetUpApplication(app);
    const EndingSignals endingSignals(held);
    // Reports a failure of the start-up itself; the main window reports its own.
    QtDialogs dialogs;
    RunGuarded(dialogs, [] {
        TMainForm form;
        MainForm = &form;
        struct Forget {
            ~Forget() { MainForm = nullptr; }
        } forget;
        form.show();
        OpenCommandLineFiles(form, QApplication::arguments().mid(1), stderr);
        QApplication::exec();
    });
    return 0;
}
