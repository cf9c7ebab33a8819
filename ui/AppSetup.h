// What the program sets on the application object before the main window is
// created.
#pragma once

class QApplication;
class QIcon;

// The application title: the name under which the system shows the running
// program, and the caption of the exception dialog.
inline constexpr char kApplicationTitle[] = "Rowsmith";

// Sets the title and the program's icon, the style, the fonts that stand in
// for the window fonts on a system without them, and Qt's own texts in Japanese.
void SetUpApplication(QApplication& app);

// The program's icon, 32 x 32 in 16 colours.
QIcon ProgramIcon();
