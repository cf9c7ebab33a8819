// Keeps line breaks out of the edits whose text goes into the lines: a typed,
// pasted or dropped text holding CR or LF is refused whole and the edit keeps
// what it held, as a line break there would split every line it goes into.
#pragma once

#include <initializer_list>

class QLineEdit;

void RefuseLineBreaks(std::initializer_list<QLineEdit*> edits);
