// The files named on the program's command line (`rowsmith FILE`, as the
// desktop entry starts it for a file the file manager opens with it): the
// first is opened as "開く(&O)" opens the file its dialog names, a missing
// or unreadable one with the same message, after which the window stays
// empty. One window works on one file, so the others are not opened: a note
// on `notes` (standard error) names them, before the first is opened.
#pragma once

#include <QStringList>

#include <cstdio>

class TMainForm;

// `names`: the arguments after the program's name, those Qt takes for itself
// already removed.
void OpenCommandLineFiles(TMainForm& form, const QStringList& names, std::FILE* notes);
