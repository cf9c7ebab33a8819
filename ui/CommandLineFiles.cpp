/*
 * Opens the first file named on the command line in the window; when more are named, it first
 * writes a note listing the rest to `notes`.
 */
#include "CommandLineFiles.h"

#include "Unit1.h"

void OpenCommandLineFiles(TMainForm& form, const QStringList& names, std::FILE* notes) {
    if (names.isEmpty())
        return;
    if (names.size() > 1) {
        QString note = QStringLiteral("rowsmith: a window works on one file; opening %1, not:\n")
                           .arg(names.front());
        for (qsizetype i = 1; i < names.size(); ++i)
            note += QStringLiteral("  %1\n").arg(names[i]);
        std::fputs(note.toLocal8Bit().constData(), notes);
        // Flushed so that the note is out before the file is opened.
        std::fflush(notes);
    }
    form.OpenNamedFile(names.front());
}
