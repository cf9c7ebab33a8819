// Long use of one window: open, pass, undo, both copies and save, cycle after
// cycle on a 10,000-line file. Every save gives the exact bytes, and resident
// memory stays flat from cycle 100 on. ROWSMITH_SOAK_CYCLES sets the number of
// cycles (1,000 unless given).
#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "LineListModel.h"
#include "PassHistory.h"
#include "tests/support/qt_test_files.h"
#include "window_helpers.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

long ResidentKiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

TEST(Soak, ThousandCyclesKeepBytesAndMemory) {
    const int cycles = qEnvironmentVariableIsSet("ROWSMITH_SOAK_CYCLES")
                           ? qEnvironmentVariableIntValue("ROWSMITH_SOAK_CYCLES")
                           : 1000;
    QTemporaryDir dir;
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += "line " + std::to_string(i) + " \x82\xa0 aBc\n";
    std::string saved; // what every save must write: the same lines with CR LF
    for (int i = 0; i < 10000; ++i)
        saved += "line " + std::to_string(i) + " \x82\xa0 aBc\r\n";
    {
        QFile in(dir.filePath("in.txt"));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    ShownForm w;
    w.click("CheckBoxT1");
    w.click("RadioButtonH3");
    w.click("CheckBoxT2");
    w.click("CheckBoxT3");
    w.click("CheckBoxM3");
    w.operator()<QLineEdit>("EditM3")->insert("!");
    const auto trigger = [&](const char* action) { Find<QAction>(*w.form, action)->trigger(); };
    const auto working = [&] {
        return Find<QObject>(*w.form, "ListBox1")->findChild<LineListModel*>()->lines();
    };

    long at100 = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        w.log->choices.push_back(dir.filePath("in.txt"));
        trigger("Open1");
        w.click("Button1");
        ASSERT_EQ(working().size(), 10000u);
        ASSERT_EQ(std::string(working()[9999]), "9999LINE 9999 \x82\xa0 AbC!");
        trigger("Undo1");
        trigger("N2");
        trigger("H1");
        w.log->choices.push_back(dir.filePath("out.txt"));
        trigger("Save1");
        QApplication::processEvents();
        ASSERT_TRUE(ReadAll(dir.filePath("out.txt")) == saved) << "cycle " << cycle;
        ASSERT_TRUE(w.log->choices.empty());
        // The open and save dialogs only; the log starts afresh so that its
        // own growth is not counted as the window's.
        ASSERT_EQ(w.log->shown.size(), 2u);
        w.log->shown.clear();
        w.log->shown.shrink_to_fit();
        if (cycle == std::min(100, cycles))
            at100 = ResidentKiB();
    }
    const long atEnd = ResidentKiB();
    std::printf("resident memory: %ld KiB at cycle %d, %ld KiB at cycle %d (%+ld KiB)\n", at100,
                std::min(100, cycles), atEnd, cycles, atEnd - at100);
    EXPECT_LT(atEnd - at100, 1024) << "resident memory grew";
}

// Fifty passes over one selected line of 10 MB, the history of passes kept
// to a bound: the bytes of each replaced line are given back once no step
// holds them, so resident memory stays flat once the history holds what its
// bound allows (it grew by the line's size every pass, 450 MB over the 45
// passes measured, when a list kept the bytes of its replaced lines). With a
// bound of nothing, the history keeps the last pass alone, as the one-step
// undo did; with 64 MiB it keeps six lines' worth, reached by pass 10. What
// the allocator and the thread that gets reserved pages ready keep at a given
// moment varies with the machine and its load by a line or two, so the bound
// is four lines: far below the fault.
TEST(Soak, PassesOverOneLargeSelectedLineKeepMemory) {
    QTemporaryDir dir;
    const std::string large(10 << 20, 'a');
    {
        QFile in(dir.filePath("in.txt"));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        const std::string bytes = "first\n" + large + "\nlast\n";
        in.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    const struct {
        std::uint64_t bound;
        int flatFrom;
    } cases[] = {{0, 5}, {std::uint64_t{64} << 20, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE("history bound " + std::to_string(c.bound));
        ShownForm w;
        w.form->passHistory().setBound({c.bound, 0});
        w.log->choices.push_back(dir.filePath("in.txt"));
        Find<QAction>(*w.form, "Open1")->trigger();
        auto* view = Find<QAbstractItemView>(*w.form, "ListBox1");
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
        w.click("RadioButton9");
        w.click("CheckBoxT1");
        w.click("RadioButtonH3"); // swap: every pass changes the line
        const auto working = [&] { return view->findChild<LineListModel*>()->lines(); };

        long atFlat = 0;
        for (int pass = 1; pass <= 50; ++pass) {
            w.click("Button1");
            ASSERT_EQ(working().size(), 3u);
            ASSERT_EQ(working()[1].size(), large.size());
            ASSERT_EQ(working()[1][0], pass % 2 ? 'A' : 'a') << "pass " << pass;
            if (pass == c.flatFrom)
                atFlat = ResidentKiB();
        }
        const long atEnd = ResidentKiB();
        std::printf("resident memory: %ld KiB at pass %d, %ld KiB at pass 50 (%+ld KiB)\n", atFlat,
                    c.flatFrom, atEnd, atEnd - atFlat);
        // AddressSanitizer keeps freed memory in quarantine: resident memory says
        // nothing there, and the bytes the lists hold are checked in the core tests.
        if (!kUnderAddressSanitizer) {
            EXPECT_LT(atEnd - atFlat, 4 * 10 * 1024) << "resident memory grew";
        }
        EXPECT_EQ(w.form->undoList()->at(1)[0], 'A');
    }
}
