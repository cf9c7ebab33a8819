// The real main window for the accessibility test (a11y_test.py): opens the
// file named on the command line through the open command, then does what
// each line of standard input asks and answers "ok LINE" on standard output
// once it is done ("error LINE" when it cannot be done):
//   focus NAME   focus moves to the control NAME as Tab moves it
//   key KEYS     KEYS (a QKeySequence such as "Ctrl+A") pressed in the focused control
//                (in the dialog up, when the focus is not in it)
//   click NAME   a mouse click on the button NAME, its option page shown first
//   open NAME    the same click, or the menu item NAME chosen, once the answer is
//                out: a dialog it opens is up while the next lines are read
//   quit         the program ends
// It prints "ready" once the window is shown, active and holds the file.
#include <QApplication>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

#include "AppSetup.h"
#include "window_helpers.h"

namespace {

void Answer(const char* word, const std::string& line) {
    std::cout << word << ' ' << line << std::endl;
}

bool Do(const ShownForm& w, const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (verb == "focus") {
        QWidget* control = w(rest);
        ShownForm::ShowPageOf(control);
        control->setFocus(Qt::TabFocusReason);
        return control->hasFocus();
    }
    if (verb == "key") {
        const QKeySequence keys(QString::fromStdString(rest));
        QWidget* focused = QApplication::focusWidget();
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog && (!focused || focused->window() != dialog))
            focused = dialog;
        if (keys.isEmpty() || !focused)
            return false;
        const QKeyCombination combination = keys[0];
        QTest::keyClick(focused, combination.key(), combination.keyboardModifiers());
        return true;
    }
    if (verb == "click") {
        w.click(rest);
        return true;
    }
    if (verb == "open") {
        const QString name = QString::fromStdString(rest);
        auto* action = w.form->findChild<QAction*>(name);
        auto* button = w.form->findChild<QAbstractButton*>(name);
        if (!action && !button)
            return false;
        QTimer::singleShot(0, w.form.get(), [&w, action, rest] {
            if (action)
                action->trigger();
            else
                w.click(rest);
        });
        return true;
    }
    if (verb == "quit") {
        QApplication::quit();
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: rowsmith_a11y_driver FILE\n", stderr);
        return 2;
    }
    SetUpApplication(app);
    const ShownForm w;
    w.log->choices.push_back(QString::fromLocal8Bit(argv[1]));
    Find<QAction>(*w.form, "Open1")->trigger();
    w.form->activateWindow();
    // Generous: the test's machine may be busy.
    if (!QTest::qWaitForWindowActive(w.form.get(), 120000)) {
        std::fputs("the window did not become active\n", stderr);
        return 1;
    }
    std::cout << "ready" << std::endl;

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QApplication::quit();
            return;
        }
        Answer(Do(w, line) ? "ok" : "error", line);
    });
    return QApplication::exec();
}
