// Drives the real main window as a user does and times each step: open a
// file, select the lines that hold a text and those a regular expression
// matches (行の選択, the dialog answered), a whole-file pass with every
// option, a save right after it, (undone untimed) selecting every line with
// Ctrl+A and a pass over them all, selecting 100,000 lines, a pass over them
// and a save right after it, undo, both copies between the panes, save, and
// scrolling the working pane to its end. Each step is timed until the window
// has handled every event it caused, its repaint included.
//
// Prints one line per step, "STEP SECONDS", the lines each 行の選択 selected
// ("select-text-lines N"), then "peak KIB" (the peak resident memory of the
// whole process). Run it on the offscreen platform.
// Usage: bench_window INPUT OUTPUT
//
// With "history" first, the history of passes instead: open the file, five
// whole-file passes (letter case swapped, so every line is written anew and
// the file keeps its size), "peak-passes KIB" right after them and "steps N"
// kept, then undo as many times as the history allows and redo as many, each
// timed ("undo SECONDS", "redo SECONDS"). BOUND "none" keeps the last pass
// alone, as the one-step undo did; "default" keeps the window's own bound.
// Usage: bench_window history INPUT BOUND
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/AppSetup.h"
#include "ui/Dialogs.h"
#include "ui/LinePane.h"
#include "ui/PassHistory.h"
#include "ui/Unit1.h"
#include "ui/UpDown.h"

namespace {

// The answers the dialogs give: file names in turn, and the settings of the
// dialog "行の選択" when it next opens.
struct Script {
    std::deque<QString> names;
    std::optional<SelectLinesSettings> lineChoice;
};

// Answers the dialogs from the script; every box is taken as seen.
class ScriptedDialogs : public Dialogs {
public:
    explicit ScriptedDialogs(Script& script) : script_(script) {}

    void message(QWidget*, const QString&, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    void exceptionDialog(QWidget*, const QString& caption, const QString& text) override {
        throw std::runtime_error(caption.toStdString() + ": " + text.toStdString());
    }
    std::optional<QString> openFileName(QWidget*, const FileDialogSettings&) override {
        return next();
    }
    std::optional<QString> saveFileName(QWidget*, const FileDialogSettings&) override {
        return next();
    }
    // One press of "選択"; cancelled when it selected nothing.
    bool selectLines(QWidget* parent, const SelectLinesSettings&,
                     const TrySelectLines& tryThem) override {
        const std::optional<SelectLinesSettings> choice =
            std::exchange(script_.lineChoice, std::nullopt);
        return choice && tryThem(*choice, parent).selected;
    }

private:
    std::optional<QString> next() {
        if (script_.names.empty())
            return std::nullopt;
        QString name = script_.names.front();
        script_.names.pop_front();
        return name;
    }

    Script& script_;
};

class Driver {
public:
    Driver() : form_(std::make_unique<ScriptedDialogs>(script_)) {
        form_.resize(1024, 768);
        form_.show();
        QApplication::processEvents();
    }

    template <typename T = QWidget> T* find(const char* name) const {
        T* found = form_.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            throw std::runtime_error(std::string("no control named ") + name);
        return found;
    }

    void chooseFile(const char* name) { script_.names.emplace_back(QString::fromLocal8Bit(name)); }
    void answerSelectLines(SelectLinesSettings settings) {
        script_.lineChoice = std::move(settings);
    }
    void trigger(const char* action) const { find<QAction>(action)->trigger(); }
    void click(const char* button) const {
        auto* control = find<QAbstractButton>(button);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
    }
    void type(const char* edit, const char* text) const {
        auto* line = find<QLineEdit>(edit);
        line->selectAll();
        line->insert(QString::fromUtf8(text));
    }
    void clickLine(int row, Qt::KeyboardModifiers modifiers = {}) const {
        auto* pane = find<LinePane>("ListBox1");
        const QRect place = pane->visualRect(pane->model()->index(row, 0));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, modifiers, place.center());
    }

    TMainForm& form() { return form_; }

    // Runs `step` and the events it causes; prints its time.
    template <typename Step> void time(const char* name, Step step) const {
        const auto start = std::chrono::steady_clock::now();
        step();
        QApplication::processEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s %.6f\n", name, took.count());
        std::fflush(stdout);
    }

private:
    Script script_;
    TMainForm form_;
};

long PeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Five whole-file passes, then every undo and every redo the history allows.
void RunHistory(Driver& window, const char* input, bool bounded) {
    if (!bounded)
        window.form().passHistory().setBound({0, 0});
    window.chooseFile(input);
    window.time("open", [&] { window.trigger("Open1"); });
    window.click("CheckBoxT1");
    window.click("RadioButtonH3");
    for (int pass = 0; pass < 5; ++pass)
        window.time("pass", [&] { window.click("Button1"); });
    std::printf("peak-passes %ld\n", PeakKiB());
    auto* undo = window.find<QAction>("Undo1");
    auto* redo = window.find<QAction>("Redo1");
    int steps = 0;
    for (; undo->isEnabled(); ++steps)
        window.time("undo", [&] { undo->trigger(); });
    std::printf("steps %d\n", steps);
    for (int i = 0; i < steps; ++i) {
        if (!redo->isEnabled())
            throw std::runtime_error("redo stopped before every undo was applied again");
        window.time("redo", [&] { redo->trigger(); });
    }
    if (steps < 1 || redo->isEnabled())
        throw std::runtime_error("the history did not keep the last pass alone to redo");
}

} // namespace

int main(int argc, char* argv[]) {
    const bool history = argc == 4 && std::string(argv[1]) == "history";
    if (argc != 3 && !history) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n       %s history INPUT none|default\n",
                     argv[0], argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SetUpApplication(app);
    if (history) {
        try {
            Driver window;
            RunHistory(window, argv[2], std::string(argv[3]) != "none");
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 1;
        }
        std::printf("peak %ld\n", PeakKiB());
        return 0;
    }
    try {
        Driver window;
        auto* pane = window.find<LinePane>("ListBox1");

        window.chooseFile(argv[1]);
        window.time("open", [&] { window.trigger("Open1"); });

        // 行の選択 over the lines as opened: a katakana text, and four digits
        // in a row. The selection goes before the next step.
        const int rows = pane->model()->rowCount();
        const struct {
            const char* step;
            SelectLinesSettings settings;
        } selections[] = {
            {"select-text", {rowsmith::MatchKind::FixedString, QStringLiteral("アイ")}},
            {"select-regex", {rowsmith::MatchKind::RegularExpression, QStringLiteral("[0-9]{4}")}},
        };
        for (const auto& selection : selections) {
            window.answerSelectLines(selection.settings);
            window.time(selection.step, [&] { window.trigger("SelectLines1"); });
            const std::size_t selected = Pane::Selection(pane).count();
            if (rows > 0 && selected == 0)
                throw std::runtime_error(std::string(selection.step) + " selected no line");
            std::printf("%s-lines %zu\n", selection.step, selected);
        }
        pane->selectionModel()->clearSelection();

        // Every option: swap the case, a zero-filled number of width 7, a
        // head, a text after the number and a tail.
        window.click("CheckBoxT1");
        window.click("RadioButtonH3");
        window.click("CheckBoxT2");
        window.click("RadioButtonR3");
        window.find<UpDown>("UpDownR1")->setPosition(7);
        window.click("CheckBoxT3");
        for (const char* box : {"CheckBoxM1", "CheckBoxM2", "CheckBoxM3"})
            window.click(box);
        window.type("EditM1", "H");
        window.type("EditM2", "-");
        window.type("EditM3", "T");
        window.time("pass", [&] { window.click("Button1"); });
        // Saved right after the pass: the lines as the pass wrote them.
        window.chooseFile(argv[2]);
        window.time("save-after-pass", [&] { window.trigger("Save1"); });

        // The same pass over every line selected, from the same lines: the
        // whole-file pass is undone first, so that no more lists are held
        // than by the whole-file pass.
        window.trigger("Undo1");
        QApplication::processEvents();
        window.time("select-all", [&] {
            pane->setFocus();
            QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        });
        window.click("RadioButton9");
        window.time("pass-all-selected", [&] { window.click("Button1"); });

        const int last = std::min(rows, 100'000) - 1;
        window.time("select", [&] {
            window.clickLine(0);
            pane->scrollTo(pane->model()->index(last, 0));
            window.clickLine(last, Qt::ShiftModifier);
        });
        window.time("pass-selected", [&] { window.click("Button1"); });
        // Saved right after it: lines the pass wrote among lines it left.
        window.chooseFile(argv[2]);
        window.time("save-after-pass-selected", [&] { window.trigger("Save1"); });

        window.time("undo", [&] { window.trigger("Undo1"); });
        window.time("copy-to-comparison", [&] { window.trigger("H1"); });
        window.time("copy-to-working", [&] { window.trigger("N2"); });

        window.chooseFile(argv[2]);
        window.time("save", [&] { window.trigger("Save1"); });

        window.time("scroll-to-end", [&] {
            pane->setFocus();
            QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(pane, Qt::Key_PageUp);
        });
        // What a user would see: the caret a page above the last line, shown.
        const int caret = pane->currentIndex().row();
        if (rows > 1 &&
            (caret >= rows - 1 ||
             !pane->visualRect(pane->currentIndex()).intersects(pane->viewport()->rect())))
            throw std::runtime_error("scrolling to the end left the caret at line " +
                                     std::to_string(caret));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    std::printf("peak %ld\n", PeakKiB());
    return 0;
}
