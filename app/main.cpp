// The program entry: sets up the application, creates the main window and
// runs the event loop. The command line is not read, and the exit code is 0
// on every path.
#include <QApplication>

#include "ui/AppSetup.h"
#include "ui/Dialogs.h"
#include "ui/ExceptionGuard.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    // Reports a failure of the start-up itself; the main window reports its own.
    QtDialogs dialogs;
    RunGuarded(dialogs, [] {
        TMainForm form;
        MainForm = &form;
        struct Forget {
            ~Forget() { MainForm = nullptr; }
        } forget;
        form.show();
        QApplication::exec();
    });
    return 0;
}
