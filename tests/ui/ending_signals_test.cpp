// SIGINT, SIGTERM and SIGHUP end the window by that signal, but never in the
// middle of a save: the child program (ending_signals_child.cpp) is sent one
// idle, from inside a save that lets events through, and as the window's
// save starts; the target then holds exactly the new bytes, under each of
// its hard links, and no temporary file stays in the folder. A save past the
// file-size limit fails as on a full disk, SIGXFSZ ignored.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/qt_test_files.h"

extern char** environ;

namespace {

// How the child ended: the signal that ended it, or 1000 + its exit code. It
// starts with the signals it is tested with at their default actions,
// whatever the test was started with; its standard output goes to `output`
// when one is named.
int RunChild(const std::vector<std::string>& args, const QString& output = QString()) {
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), ENDING_SIGNALS_CHILD_PATH);
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outputName = QFile::encodeName(output);
    if (!output.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 1, outputName.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

// A target file in a folder of its own holding `old`, with a second hard
// link to it when `secondLink`; afterwards, whether the folder holds nothing
// else (no temporary file left).
struct Target {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("target.txt"));
    QString link = dir.filePath(QStringLiteral("link.txt"));
    bool secondLink;

    Target(const QByteArray& old, bool linked) : secondLink(linked) {
        WriteAll(path, old.toStdString());
        if (secondLink) {
            EXPECT_EQ(::link(QFile::encodeName(path), QFile::encodeName(link)), 0);
        }
    }
    std::string name() const { return QFile::encodeName(path).toStdString(); }
    std::string entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
            .join(' ')
            .toStdString();
    }
    std::string expectedEntries() const {
        return secondLink ? "link.txt target.txt" : "target.txt";
    }
};

} // namespace

TEST(EndingSignals, IdleWindowEndsBySignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EQ(RunChild({"idle", std::to_string(signal)}), signal);
    }
}

TEST(EndingSignals, SaveEndsBeforeTheSignalDoes) {
    struct Case {
        const char* scenario;
        bool secondLink;
        QByteArray old;
        std::string saved;
    };
    // Old bytes longer than the new ones: new bytes followed by old would show.
    const QByteArray old = QByteArray(1 << 20, 'o') + "\nold\n";
    const Case cases[] = {
        {"save", false, old, "new\r\nbytes\r\n"},
        {"save", true, old, "new\r\nbytes\r\n"},
        {"window", false, "old\nlines", "old\r\nlines\r\n"},
        {"window", true, "old\nlines", "old\r\nlines\r\n"},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.scenario) + (c.secondLink ? ", two links, " : ", ") +
                         strsignal(signal));
            const Target target(c.old, c.secondLink);
            EXPECT_EQ(RunChild({c.scenario, std::to_string(signal), target.name()}), signal);
            EXPECT_EQ(ReadAll(target.path), c.saved);
            if (c.secondLink) {
                EXPECT_EQ(ReadAll(target.link), c.saved);
            }
            EXPECT_EQ(target.entries(), target.expectedEntries());
        }
    }
}

// The window saves a file under a file-size limit (ulimit -f): a save whose
// new bytes would pass it, or the copy aside of whose old bytes would (a file
// of two names is written in place), fails with the box of a full disk, the
// file as it was under each of its names and no temporary file left; a save
// that stays under it is done.
TEST(EndingSignals, SavePastTheFileSizeLimitFails) {
    // 10,000 lines of 10 bytes with LF, 11 with CR LF; the limit between.
    QByteArray lf;
    QByteArray crlf;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray line = QByteArray::number(10000 + i) + "abcd";
        lf += line + "\n";
        crlf += line + "\r\n";
    }
    const std::string limit = std::to_string(105000);
    const std::string fullDisk = "ストリームへの書き込みエラー.\n";
    struct Case {
        const char* what;
        QByteArray old;
        const char* lineBreak;
        bool secondLink;
        std::string boxes; // the texts of the boxes shown
        QByteArray after;
    };
    const Case cases[] = {
        {"the new bytes past the limit", lf, "crlf", false, fullDisk, lf},
        {"the new bytes past the limit, two links", lf, "crlf", true, fullDisk, lf},
        {"the copy aside past the limit, two links", crlf, "lf", true, fullDisk, crlf},
        {"the new bytes under the limit", crlf, "lf", false, "", lf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir logs;
        const Target target(c.old, c.secondLink);
        const QString boxes = logs.filePath(QStringLiteral("boxes"));
        EXPECT_EQ(RunChild({"limit", limit, target.name(), c.lineBreak}, boxes), 1000);
        EXPECT_EQ(ReadAll(boxes), c.boxes);
        EXPECT_TRUE(ReadAll(target.path) == c.after.toStdString());
        if (c.secondLink) {
            EXPECT_TRUE(ReadAll(target.link) == c.after.toStdString());
        }
        EXPECT_EQ(target.entries(), target.expectedEntries());
    }
}
