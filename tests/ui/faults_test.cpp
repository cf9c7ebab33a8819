// Every fault a user can meet in the window's open, save and conversion ends
// with a clear message; the panes, Modified and the files on disk stay as they
// were, byte for byte.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LineListModel.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Something to do to one file right after a system call of the window's has
// looked at it: the only way to step in between the calls of one command.
struct CallHook {
    std::string path; // for access()
    ino_t inode = 0;  // for fstat()
    std::function<void()> act;
};
CallHook* accessHook = nullptr;
CallHook* fstatHook = nullptr;

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The test program's own access() and fstat(): the real calls, then the hook.
extern "C" int access(const char* path, int mode) {
    static const auto real = Next<int (*)(const char*, int)>("access");
    const int result = real(path, mode);
    if (result == 0 && accessHook && accessHook->path == path)
        std::exchange(accessHook, nullptr)->act();
    return result;
}

extern "C" int fstat(int fd, struct stat* st) {
    static const auto real = Next<int (*)(int, struct stat*)>("fstat");
    const int result = real(fd, st);
    if (result == 0 && fstatHook && fstatHook->inode == st->st_ino)
        std::exchange(fstatHook, nullptr)->act();
    return result;
}

namespace {

// While it lives, file permissions hold for the test as for any user: the
// superuser becomes "nobody" (the folder must let others reach its files).
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0)
            active_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsOrdinaryUser() {
        if (active_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool active_ = false;
};

// A small file system of its own, full after `bytes`; only for the superuser.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& at, std::size_t bytes) : at_(QFile::encodeName(at)) {
        QDir().mkpath(at);
        const std::string size = "size=" + std::to_string(bytes);
        mounted_ =
            ::geteuid() == 0 && ::mount("tmpfs", at_.constData(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_)
            ::umount(at_.constData());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray at_;
    bool mounted_ = false;
};

// A shown window working in a folder of its own that others may enter.
struct FaultWindow {
    QTemporaryDir dir;
    std::optional<SmallFileSystem> mount; // unmounted before the folder goes
    ShownForm w;

    FaultWindow() { QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)); }

    QString path(const std::string& name) const {
        return name.starts_with('/') ? QString::fromStdString(name)
                                     : dir.filePath(QString::fromStdString(name));
    }
    void write(const std::string& name, const std::string& bytes) const {
        WriteAll(path(name), bytes);
    }
    void trigger(const std::string& action) const {
        Find<QAction>(*w.form, action)->trigger();
        QApplication::processEvents();
    }
    void open(const std::string& name) const {
        w.log->choices.push_back(path(name));
        trigger("Open1");
    }
    void save(const std::string& name) const {
        w.log->choices.push_back(path(name));
        trigger("Save1");
    }
    Lines lines(const std::string& pane) const {
        return Find<QObject>(*w.form, pane)->findChild<LineListModel*>()->lines().toVector();
    }
    // Every file under the folder, hidden ones included, with its bytes.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!it.fileInfo().isFile())
                found[Utf8(it.filePath())] = "(not a regular file)";
            else if (file.open(QIODevice::ReadOnly))
                found[Utf8(it.filePath())] = file.readAll().toStdString();
            else
                found[Utf8(it.filePath())] = "(unreadable)";
        }
        return found;
    }
    // The messages shown after the first `skip` dialogs; the folder reads $DIR.
    std::vector<std::string> messagesAfter(std::size_t skip) const {
        std::vector<std::string> shown;
        for (std::size_t i = skip; i < w.log->shown.size(); ++i) {
            const DialogLog::Entry& e = w.log->shown[i];
            if (e.kind == DialogLog::Kind::Open || e.kind == DialogLog::Kind::Save)
                continue;
            QString text = e.text;
            text.replace(dir.path(), QStringLiteral("$DIR"));
            shown.push_back(Utf8(e.caption) + ": " + Utf8(text));
        }
        return shown;
    }
    void tailText(const char* text) const {
        w.click("CheckBoxT3");
        w.click("CheckBoxM3");
        auto* edit = w.operator()<QLineEdit>("EditM3");
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
};

struct State {
    Lines working, comparison;
    bool modified;
    std::map<std::string, std::string> disk;
    bool operator==(const State&) const = default;
};

State StateOf(const FaultWindow& win) {
    return {win.lines("ListBox1"), win.lines("ListBox2"), win.w.form->modified(), win.disk()};
}

std::string ManyLines() {
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

struct Fault {
    const char* what;
    // Prepares the fault; gives the name the dialog answers, or "" when it
    // cannot be made here (with the reason in `skipped`).
    std::function<std::string(FaultWindow&, std::string& skipped)> make;
    std::string message; // as the exception dialog shows it
    bool asOrdinaryUser = false;
};

// Runs the fault after an open and a pass, then checks that one message came
// and nothing changed; a fault that cannot be made here skips the test.
void RunFault(const char* command, const Fault& f) {
    SCOPED_TRACE(f.what);
    FaultWindow win;
    win.write("in.txt", ManyLines());
    win.open("in.txt");
    win.tailText("!");
    win.w.click("Button1");
    std::string skipped;
    const std::string name = f.make(win, skipped);
    if (name.empty())
        GTEST_SKIP() << f.what << ": " << skipped;
    State before = StateOf(win);
    const std::size_t shown = win.w.log->shown.size();
    win.w.log->choices.push_back(win.path(name));
    // Opening over the unsaved pass asks first: No.
    const bool open = std::string(command) == "Open1";
    std::vector<std::string> messages;
    if (open) {
        win.w.log->answers.push_back(false);
        messages.push_back("変換保存確認: 保存されていません、保存しますか？");
    }
    messages.push_back("Rowsmith: " + f.message);
    {
        std::optional<AsOrdinaryUser> user;
        if (f.asOrdinaryUser)
            user.emplace();
        win.trigger(command);
    }
    EXPECT_EQ(win.messagesAfter(shown), messages);
    State after = StateOf(win);
    if (open) {
        // The file opened is changed by the fault itself, not by the window.
        before.disk.erase(Utf8(win.path(name)));
        after.disk.erase(Utf8(win.path(name)));
    }
    EXPECT_TRUE(after == before);
    EXPECT_EQ(win.lines("ListBox1").size(), 20000u);
}

void RunFaults(const char* command, const std::vector<Fault>& faults) {
    for (const Fault& f : faults)
        RunFault(command, f);
}

} // namespace

// The faults of a save that need the superuser to be made are tests of their
// own below, each skipped without it.
TEST(Faults, Save) {
    const std::string created = " を作成できません.";
    std::vector<Fault> faults = {
        {"onto a read-only file",
         [](FaultWindow& win, std::string&) -> std::string {
             win.write("ro.txt", "old");
             QFile::setPermissions(win.path("ro.txt"), QFile::ReadOwner | QFile::ReadOther);
             return "ro.txt";
         },
         "ファイル $DIR/ro.txt" + created},
        {"into a folder without write permission",
         [](FaultWindow& win, std::string&) -> std::string {
             QDir(win.dir.path()).mkdir("locked");
             win.write("locked/out.txt", "old");
             QFile::setPermissions(win.path("locked"), QFile::Permissions(0x5555));
             return "locked/out.txt";
         },
         "ファイル $DIR/locked/out.txt" + created, true},
        {"into a folder that vanished after the dialog",
         [](FaultWindow& win, std::string&) -> std::string {
             QDir(win.dir.path()).mkdir("gone");
             QDir(win.dir.path()).rmdir("gone");
             return "gone/out.txt";
         },
         "ファイル $DIR/gone/out.txt" + created},
        {"onto a name that is a folder",
         [](FaultWindow& win, std::string&) -> std::string {
             QDir(win.dir.path()).mkdir("sub");
             win.write("sub/keep.txt", "kept");
             return "sub";
         },
         "ファイル $DIR/sub" + created},
        {"onto a loop of symbolic links",
         [](FaultWindow& win, std::string&) -> std::string {
             QFile::link("lb", win.path("la"));
             QFile::link("la", win.path("lb"));
             return "la";
         },
         "ファイル $DIR/la" + created},
    };
    RunFaults("Save1", faults);
}

TEST(Faults, SaveIntoAFullFileSystem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs the superuser";
    RunFault("Save1", {"into a full file system",
                       [](FaultWindow& win, std::string& skipped) -> std::string {
                           win.mount.emplace(win.path("full"), 64 * 1024);
                           if (!win.mount->mounted()) {
                               skipped = "the superuser may not mount a file system here";
                               return "";
                           }
                           win.write("full/out.txt", "old");
                           return "full/out.txt";
                       },
                       "ストリームへの書き込みエラー."});
}

TEST(Faults, SaveOntoAnotherUsersFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file of another user's";
    // The file is the superuser's, and the save is made as another user.
    const std::string created = " を作成できません.";
    RunFault("Save1", {"onto another user's file without write permission for others",
                       [](FaultWindow& win, std::string&) -> std::string {
                           win.write("mine.txt", "old");
                           QFile::setPermissions(win.path("mine.txt"), QFile::Permissions(0x6644));
                           return "mine.txt";
                       },
                       "ファイル $DIR/mine.txt" + created, true});
}

TEST(Faults, Open) {
    const std::string cannotOpen = " は開けません.";
    std::vector<Fault> faults = {
        {"a file that vanishes between the existence check and the read",
         [](FaultWindow& win, std::string&) -> std::string {
             win.write("vanishing.txt", "x\r\n");
             static CallHook hook;
             hook = {Utf8(win.path("vanishing.txt")), 0,
                     [&win] { QFile::remove(win.path("vanishing.txt")); }};
             accessHook = &hook;
             return "vanishing.txt";
         },
         "ファイル $DIR/vanishing.txt" + cannotOpen},
        {"a folder",
         [](FaultWindow& win, std::string&) -> std::string {
             QDir(win.dir.path()).mkdir("sub");
             return "sub";
         },
         "ファイル $DIR/sub" + cannotOpen},
        {"a file without read permission",
         [](FaultWindow& win, std::string&) -> std::string {
             win.write("secret.txt", "x\r\n");
             QFile::setPermissions(win.path("secret.txt"), QFile::Permissions(0x2200));
             return "secret.txt";
         },
         "ファイル $DIR/secret.txt" + cannotOpen, true},
        {"a file that grows while it is read",
         [](FaultWindow& win, std::string&) -> std::string {
             win.write("log.txt", std::string(3 << 20, 'x'));
             static CallHook hook;
             struct stat st {};
             ::stat(QFile::encodeName(win.path("log.txt")).constData(), &st);
             hook = {"", st.st_ino, [&win] {
                         QFile file(win.path("log.txt"));
                         ASSERT_TRUE(file.open(QIODevice::Append));
                         file.write("more\r\n");
                     }};
             fstatHook = &hook;
             return "log.txt";
         },
         "ファイル $DIR/log.txt" + cannotOpen},
        {"a FIFO",
         [](FaultWindow& win, std::string&) -> std::string {
             ::mkfifo(QFile::encodeName(win.path("fifo")).constData(), 0644);
             return "fifo";
         },
         "ファイル $DIR/fifo" + cannotOpen},
        {"an endless device", [](FaultWindow&, std::string&) -> std::string { return "/dev/zero"; },
         "ファイル /dev/zero" + cannotOpen},
    };
    RunFaults("Open1", faults);
    EXPECT_EQ(accessHook, nullptr);
    EXPECT_EQ(fstatHook, nullptr);
}

// Files that are no ordinary text still open whole, and save back byte for
// byte but for the line breaks.
TEST(Faults, UnusualFilesOpenWhole) {
    const std::string longLine = std::string(100 << 20, 'y');
    struct Case {
        const char* what;
        const std::string& bytes;
        Lines lines;
        std::string saved;
    };
    const std::string empty, binary("\x00\x01\xff\r\n\x00z"s), invalid("\x81\r\n\xff\xfe\x80\x82");
    const Case cases[] = {
        {"a file of 0 bytes", empty, {}, ""},
        {"a single line of 100 MB", longLine, {longLine}, longLine + "\r\n"},
        {"a binary file with NUL bytes",
         binary,
         {"\x00\x01\xff"s, "\x00z"s},
         "\x00\x01\xff\r\n\x00z\r\n"s},
        {"invalid Shift-JIS",
         invalid,
         {"\x81", "\xff\xfe\x80\x82"},
         "\x81\r\n\xff\xfe\x80\x82\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultWindow win;
        // What is checked is the lines, not how fast a pane draws them.
        win.w.form->hide();
        win.write("in.txt", c.bytes);
        win.open("in.txt");
        EXPECT_TRUE(win.lines("ListBox1") == c.lines);
        EXPECT_TRUE(win.lines("ListBox2") == c.lines);
        win.save("out.txt");
        EXPECT_TRUE(win.disk()[Utf8(win.path("out.txt"))] == c.saved);
        EXPECT_TRUE(win.messagesAfter(0).empty());
    }
}

// A line break typed or pasted into an edit whose text goes into the lines is
// refused: the edit keeps its text, the pass keeps the line count, and the
// saved file reopens with as many lines.
TEST(Faults, LineBreaksStayOutOfTheLines) {
    struct Case {
        const char* edit;
        std::vector<const char*> clicks; // what enables the edit
        const char* kept;                // the edit's text before the paste
    };
    const Case cases[] = {
        {"EditM1", {"CheckBoxT3", "CheckBoxM1"}, "<"},
        {"EditM2", {"CheckBoxT2", "CheckBoxT3", "CheckBoxM2"}, "-"},
        {"EditM3", {"CheckBoxT3", "CheckBoxM3"}, ">"},
        {"EditR2", {"CheckBoxT2", "RadioButtonR4"}, "*"},
    };
    for (const Case& c : cases) {
        for (const char* pasted : {"X\nY", "X\r\nY", "\r", "Z\n"}) {
            SCOPED_TRACE(std::string(c.edit) + " " + pasted);
            FaultWindow win;
            win.write("in.txt", "ab\r\ncd\r\n");
            win.open("in.txt");
            for (const char* click : c.clicks)
                win.w.click(click);
            auto* edit = win.w.operator()<QLineEdit>(c.edit);
            edit->setText(QString::fromUtf8(c.kept));
            // Pasted the way a user does it, and inserted as a drop does.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            // The one-character edit first cuts a paste to its length.
            const std::string first(pasted, 1);
            const std::string kept =
                edit->maxLength() == 1 && first != "\r" && first != "\n" ? first : c.kept;
            EXPECT_EQ(Utf8(edit->text()), kept);
            edit->end(false);
            edit->insert(QString::fromUtf8(pasted));
            EXPECT_EQ(Utf8(edit->text()), kept);

            win.w.click("Button1");
            EXPECT_EQ(win.lines("ListBox1").size(), 2u);
            win.save("out.txt");
            win.open("out.txt");
            EXPECT_EQ(win.lines("ListBox1").size(), 2u);
        }
    }
}

namespace {

// The address space the process has mapped, in bytes.
rlim_t MappedBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').front().toULongLong() * 1024;
    return 0;
}

} // namespace

// Out of memory while opening or converting, in a child process under an
// address-space limit: the exception dialog says so, the panes keep their
// lines, and the window goes on working once memory is there again.
TEST(Faults, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps more address space than any limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer maps more address space than any limit leaves";
#endif
#endif
    constexpr rlim_t kHeadroom = 48u << 20;
    std::string small;
    for (int i = 0; i < 200000; ++i)
        small += "ab\r\n";
    for (const char* command : {"Open1", "Button1"}) {
        SCOPED_TRACE(command);
        FaultWindow win;
        win.write("in.txt", small);
        win.open("in.txt");
        // The pass would need some 200,000 x 1,000 bytes more.
        win.tailText(std::string(1000, 't').c_str());
        // More than the headroom, but below the size that opens with a progress
        // dialog: the forked child cannot paint (the painter's threads stayed
        // behind in the parent).
        win.write("big.txt", std::string(60u << 20, 'x'));
        const std::size_t shown = win.w.log->shown.size();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The painter's helper threads stayed behind in the parent: the
            // child works with the window hidden.
            win.w.form->hide();
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            const rlimit before = limit;
            limit.rlim_cur = MappedBytes() + kHeadroom;
            ::setrlimit(RLIMIT_AS, &limit);
            if (std::string(command) == "Open1")
                win.open("big.txt");
            else
                win.w.click("Button1");
            ::setrlimit(RLIMIT_AS, &before);
            EXPECT_EQ(win.messagesAfter(shown),
                      std::vector<std::string>{"Rowsmith: メモリが不足しています。"});
            EXPECT_EQ(win.lines("ListBox1").size(), 200000u);
            EXPECT_EQ(win.lines("ListBox1").front(), "ab");
            EXPECT_EQ(win.lines("ListBox2").size(), 200000u);
            // With memory back, the same command works.
            if (std::string(command) == "Open1")
                win.open("big.txt");
            else
                win.w.click("Button1");
            EXPECT_EQ(win.messagesAfter(shown).size(), 1u);
            EXPECT_EQ(win.lines("ListBox1").size(), std::string(command) == "Open1" ? 1u : 200000u);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with " << status;
    }
}
