#include "ExceptionGuard.h"

#include <QApplication>

#include "Dialogs.h"
#include "core/errors.h"

void ShowException(Dialogs& dialogs, const std::exception& failure) {
    const std::string text = rowsmith::ExceptionDialogText(failure.what());
    dialogs.exceptionDialog(QApplication::activeWindow(), QCoreApplication::applicationName(),
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
