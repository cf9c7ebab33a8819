#include "ExceptionGuard.h"

#include <QApplication>

#include <new>

#include "Dialogs.h"
#include "core/convert/errors.h"

void ShowException(Dialogs& dialogs, const std::exception& failure) {
    // Running out of memory is told in words, not by the library's type name.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    const std::string text =
        rowsmith::ExceptionDialogText(outOfMemory ? "メモリが不足しています。" : failure.what());
    dialogs.exceptionDialog(QApplication::activeWindow(), QCoreApplication::applicationName(),
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
