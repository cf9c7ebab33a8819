// The window's Japanese wording of a file that could not be converted: each
// kind of failure and each cause the system gives, said as a sentence that
// names the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "FailureText.h"
#include "core/convert/errors.h"
#include "core/files/file_failure.h"
#include "tests/support/qt_test_files.h"

namespace {

using rowsmith::EncodingFault;
using rowsmith::FailureKind;
using rowsmith::FileFailure;

TEST(FailureText, EachKindAndCauseInJapanese) {
    struct Case {
        FileFailure failure;
        std::string expected;
    };
    const std::string eio = std::strerror(EIO);
    const Case cases[] = {
        // The file's mode, or its file system, forbids writing.
        {{FailureKind::ReadOnly, "/d/f_readonly.txt"},
         "ファイル /d/f_readonly.txt に書き込めません。読み取り専用です。"},
        {{FailureKind::CannotCreate, "/d/a.txt", EROFS},
         "ファイル /d/a.txt を作成できません。読み取り専用です。"},
        {{FailureKind::CannotWrite, "/d/a.txt", ENOSPC},
         "ファイル /d/a.txt に書き込めません。空き容量が足りません。"},
        {{FailureKind::CannotWrite, "/d/a.txt", EDQUOT},
         "ファイル /d/a.txt に書き込めません。空き容量が足りません。"},
        {{FailureKind::CannotOpen, "/d/a.txt", EACCES},
         "ファイル /d/a.txt を開けません。権限がありません。"},
        {{FailureKind::CannotCreate, "/d/a.txt", EPERM},
         "ファイル /d/a.txt を作成できません。権限がありません。"},
        {{FailureKind::CannotOpen, "/d/gone.txt", ENOENT},
         "ファイル /d/gone.txt を開けません。見つかりません。"},
        // A cause without a wording of its own: the system's text, which may
        // be English, in parentheses.
        {{FailureKind::CannotWrite, "/d/a.txt", EIO},
         "ファイル /d/a.txt に書き込めません。システムのエラーです（" + eio + "）。"},
        // No error number: the failure alone.
        {{FailureKind::CannotRead, "/d/a.txt"}, "ファイル /d/a.txt を読み込めません。"},
        {{FailureKind::NotText, "/d/a.bin"},
         "ファイル /d/a.bin はテキストファイルではないため（NUL バイトを含みます）、"
         "元のままにしました。"},
        {{FailureKind::NotRegularFile, "/d/fifo.txt"},
         "ファイル /d/fifo.txt は通常のファイルではないため、変換しません。"},
        {{FailureKind::TargetWrittenThisRun, "/out/a.txt"},
         "ファイル /out/a.txt には同じ名前のファイルをこの実行で書いたため、書き込みません。"},
        {{FailureKind::TargetIsSource, "/d/a.txt"},
         "ファイル /d/a.txt は変換するファイルの一つのため、書き込みません。"},
        {{FailureKind::NotValidEncoding, "/d/a.txt", 0, "UTF-16LE", EncodingFault::OddByteCount},
         "ファイル /d/a.txt は UTF-16LE として正しくありません。バイト数が奇数です。"},
        {{FailureKind::NotValidEncoding, "/d/a.txt", 0, "UTF-16BE", EncodingFault::LoneSurrogate},
         "ファイル /d/a.txt は UTF-16BE として正しくありません。"
         "対になっていないサロゲートがあります。"},
        {{FailureKind::NotWritableAsUtf16, "/d/a.txt", 0, "UTF-16LE"},
         "ファイル /d/a.txt に書き込めません。UTF-8 ではないバイトを含む行があり、UTF-16LE "
         "では書けません。"},
        {{FailureKind::NoTemporaryFile, "/d/a.txt", ENOSPC, "/tmp"},
         "ファイル /d/a.txt を控える一時ファイルをフォルダー /tmp に作成できません。"
         "空き容量が足りません。"},
        // Standard input and output have no name.
        {{FailureKind::CannotOpen, "", ENOENT}, "標準入力を開けません。見つかりません。"},
        {{FailureKind::CannotWrite, "", ENOSPC},
         "標準出力に書き込めません。空き容量が足りません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Utf8(FailureText(c.failure)), c.expected);
        // Thrown, as the engine reports it.
        EXPECT_EQ(
            Utf8(FailureText(std::make_exception_ptr(rowsmith::FileConversionError(c.failure)))),
            c.expected);
    }
}

// Beside its own file (a row of a table naming it) the file is "このファイル";
// another file (the target in a folder) is still named.
TEST(FailureText, TheFileItIsShownBesideIsThisFile) {
    const FileFailure readOnly{FailureKind::ReadOnly, "/d/a.txt"};
    EXPECT_EQ(Utf8(FailureText(readOnly, "/d/a.txt")),
              "このファイルに書き込めません。読み取り専用です。");
    EXPECT_EQ(Utf8(FailureText(readOnly, "/e/a.txt")),
              "ファイル /d/a.txt に書き込めません。読み取り専用です。");
    const FileFailure fifo{FailureKind::NotRegularFile, "/d/fifo.txt"};
    EXPECT_EQ(Utf8(FailureText(std::make_exception_ptr(rowsmith::FileConversionError(fifo)),
                               "/d/fifo.txt")),
              "このファイルは通常のファイルではないため、変換しません。");
}

// Other failures: the program's own errors by their Japanese message, made a
// sentence; anything else in general words.
TEST(FailureText, OtherFailures) {
    EXPECT_EQ(Utf8(FailureText(std::make_exception_ptr(rowsmith::FileOpenError("a.txt")))),
              "ファイル a.txt は開けません。");
    EXPECT_EQ(Utf8(FailureText(std::make_exception_ptr(rowsmith::Error("もう文です。")))),
              "もう文です。");
    EXPECT_EQ(Utf8(FailureText(std::make_exception_ptr(std::bad_alloc()))),
              "予期しないエラーで変換できませんでした。");
    EXPECT_EQ(Utf8(FailureText(std::make_exception_ptr(42))),
              "予期しないエラーで変換できませんでした。");
}

} // namespace
