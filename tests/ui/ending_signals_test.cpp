// SIGINT, SIGTERM and SIGHUP end the window by that signal, but never in the
// middle of a save: the child program (ending_signals_child.cpp) is sent one
// idle, from inside a save that lets events through, and as the window's
// save starts; the target then holds exactly the new bytes, under each of
// its hard links, and no temporary file stays in the folder.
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

extern char** environ;

namespace {

// How the child ended: the signal that ended it, or 1000 + its exit code.
int RunChild(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), ENDING_SIGNALS_CHILD_PATH);
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(unreadable)";
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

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
            QTemporaryDir dir;
            const QString target = dir.filePath(QStringLiteral("target.txt"));
            const QString link = dir.filePath(QStringLiteral("link.txt"));
            WriteAll(target, c.old);
            QStringList expected = {QStringLiteral("target.txt")};
            if (c.secondLink) {
                ASSERT_EQ(::link(QFile::encodeName(target), QFile::encodeName(link)), 0);
                expected.append(QStringLiteral("link.txt"));
            }
            EXPECT_EQ(RunChild({c.scenario, std::to_string(signal),
                                QFile::encodeName(target).toStdString()}),
                      signal);
            EXPECT_EQ(ReadAll(target), c.saved);
            if (c.secondLink) {
                EXPECT_EQ(ReadAll(link), c.saved);
            }
            const QStringList left =
                QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            expected.sort();
            EXPECT_EQ(left.join(' ').toStdString(), expected.join(' ').toStdString());
        }
    }
}
