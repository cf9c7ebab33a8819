// Why a file could not be converted, said in Japanese for the window: the
// facts core reports (a kind, the file, the system's error) worded as one or
// two sentences that name the file and the cause.
#pragma once

#include <QString>

#include <exception>
#include <string_view>

#include "core/files/file_failure.h"

// The failure in Japanese, naming the file and the cause: "ファイル /a/b.txt
// に書き込めません。読み取り専用です。" The file the text is shown beside
// (`shownBeside`, as core names it) is "このファイル". An error number the
// wording does not know is named by the system's own text, in parentheses.
QString FailureText(const rowsmith::FileFailure& failure, std::string_view shownBeside = {});

// What was thrown for a file: a FileConversionError as above, another error
// of the program by its own (Japanese) message, anything else in general
// words.
QString FailureText(const std::exception_ptr& failure, std::string_view shownBeside = {});
