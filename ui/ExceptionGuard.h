// The one guard around every event handler: a failure of the exception family
// that escapes a handler ends that handler where it stands, is shown in the
// exception dialog, and the program goes on with what the handler had already
// done. Nothing is rolled back.
#pragma once

#include <exception>
#include <utility>

class Dialogs;

// Shows the exception dialog for `failure`: its message, with "." added by the
// full-stop rule, under the application title, with one OK button and the
// stop icon.
void ShowException(Dialogs& dialogs, const std::exception& failure);

// Runs `handler`; true when it ran to its end, false when a failure escaped it
// (and was shown).
template <typename Handler> bool RunGuarded(Dialogs& dialogs, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& failure) {
        ShowException(dialogs, failure);
        return false;
    }
}
