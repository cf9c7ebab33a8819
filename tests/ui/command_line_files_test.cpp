// The program started on files (`rowsmith FILE...`): the first opens as
// "開く(&O)" opens it, with its message when it cannot, and the window is
// empty then; the others are named on standard error, not opened.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLineFiles.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;

// What the notes stream received.
class Notes {
public:
    // open_memstream gives a stream whose writes land in a buffer it allocates and grows. It
    // stores the buffer's address and length in buffer_ and size_ whenever the stream is flushed
    // or closed.
    Notes() : stream_(open_memstream(&buffer_, &size_)) {}
    // The stream is closed before the buffer is freed. Closing stores the final buffer_ and size_,
    // and until then the buffer belongs to the stream.
    ~Notes() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    // Copies are deleted because two objects would close the same stream and free the same buffer
    // twice.
    Notes(const Notes&) = delete;
    Notes& operator=(const Notes&) = delete;
    std::FILE* stream() const { return stream_; }
    // Exactly size_ bytes are copied, so output holding a zero byte comes back whole, and a Notes
    // nothing was written to gives an empty string.
    std::string text() const {
        // Flushing first makes buffer_ and size_ cover everything written so far; before a flush
        // they can lag behind or still be null.
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    // buffer_ and size_ are declared before stream_, so their initialisers run first. In the other
    // order they would reset to null and zero the values open_memstream had just stored.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

} // namespace

TEST(CommandLineFiles, FirstFileOpensTheOthersAreNamed) {
    // The folder and the three files in it are removed when the test ends.
    const QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    // Each file's first line is its own name, so the lines in the panes show which file was
    // opened; every line ends in CRLF.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_NO_FATAL_FAILURE(WriteAll(path(name), std::string(name) + "\r\nline 2\r\n"));
    // The expected messages carry absolute paths, so they are built from the folder's path; the
    // name "." gives a path ending in "/.".
    const std::string dirText = dir.path().toStdString();
    // Per case: the names passed, the lines both panes must then hold, the dialogs as "caption:
    // text", and the exact text written to the notes stream.
    const struct {
        const char* what;
        std::vector<const char*> names;
        Lines lines;
        std::vector<std::string> dialogs;
        std::string notes;
    } cases[] = {
        {"no file: the empty window", {}, {}, {}, ""},
        {"a file: opened", {"a.txt"}, {"a.txt", "line 2"}, {}, ""},
        {"a missing file: the open command's message, the empty window",
         {"missing.txt"},
         {},
         {"ファイルロードエラー: ファイルにアクセスできません"},
         ""},
        {"a folder: the open command's failure, the empty window",
         {"."},
         {},
         {"Rowsmith: ファイル " + dirText + "/. は開けません."},
         ""},
        {"two files: the first opened, the second named",
         {"a.txt", "b.txt"},
         {"a.txt", "line 2"},
         {},
         "rowsmith: a window works on one file; opening " + dirText + "/a.txt, not:\n  " + dirText +
             "/b.txt\n"},
        {"three files, the first missing: its message, the others named",
         {"missing.txt", "b.txt", "c.txt"},
         {},
         {"ファイルロードエラー: ファイルにアクセスできません"},
         "rowsmith: a window works on one file; opening " + dirText + "/missing.txt, not:\n  " +
             dirText + "/b.txt\n  " + dirText + "/c.txt\n"},
    };
    // Each case gets its own window, so dialogs and lines from one case never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownForm w;
        QStringList names;
        for (const char* name : c.names)
            names << path(name);
        // The notes go to this memory stream rather than to standard error, so they can be
        // compared exactly, line breaks and the two-space indent included.
        const Notes notes;
        OpenCommandLineFiles(*w.form, names, notes.stream());
        // Lets anything the open queued run before the panes and the log are read.
        QApplication::processEvents();

        // After an open both panes hold the file's lines, so both are checked against the same
        // list.
        for (const char* pane : {"ListBox1", "ListBox2"})
            EXPECT_EQ(Pane::ModelOf(w.operator()<LinePane>(pane))->lines().toVector(), c.lines)
                << pane;
        std::vector<std::string> dialogs;
        // Only the caption and text are compared, joined as "caption: text"; the kind of dialog is
        // not.
        for (const DialogLog::Entry& entry : w.log->shown)
            dialogs.push_back((entry.caption + ": " + entry.text).toStdString());
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(notes.text(), c.notes);
        // Whether the open worked or failed, the window is never left modified.
        EXPECT_FALSE(w.form->modified());
        // a.txt is the only file that ever opens here, so non-empty lines mean its name is in the
        // title; otherwise the title is the bare program name.
        EXPECT_EQ(w.form->windowTitle(), c.lines.empty() ? QStringLiteral("Rowsmith")
                                                         : QStringLiteral("a.txt - Rowsmith"));
        // Nothing has been converted, so undo has nothing to restore in any case.
        EXPECT_FALSE(w.operator()<QAction>("Undo1")->isEnabled());
    }
}
