// Long lines in the panes, offscreen.
//
//   bench_long_lines scroll BYTES
//     For each kind of text (EUC-JP あ, Shift-JIS メ, Shift-JIS あ, UTF-8 あ),
//     a pane of 200 lines of which 12 are BYTES long, all on screen, painted
//     once; then sideways scroll steps to 1/2, 3/4 and the end of the bar and
//     back to 1/4, each with its repaint. Prints "KIND SECONDS": the median
//     time of one step over 8 rounds; and "KIND-first SECONDS": the lines
//     set and first painted (where the starts of the long lines are read).
//   bench_long_lines open FILE
//     The real main window opens FILE (File > Open) and paints it; prints
//     "open-paint SECONDS".
#include <QAction>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/kana_runs.h"
#include "ui/AppSetup.h"
#include "ui/Dialogs.h"
#include "ui/LineListModel.h"
#include "ui/LinePane.h"
#include "ui/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Scroll(std::size_t bytes) {
    for (const kana_runs::Kind& kind : kana_runs::kKinds) {
        LinePane view;
        auto* model = new LineListModel(&view);
        view.setModel(model);
        view.resize(640, 480);
        view.show();
        model->setEncoding(kind.encoding);
        const std::string line = kana_runs::Line(kind, bytes);
        rowsmith::LineList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(i >= 2 && i < 14 ? std::string_view(line) : "short");
        const auto first = Clock::now();
        Pane::Assign(&view, lines);
        QApplication::processEvents();
        view.viewport()->repaint();
        const double firstPaint = Seconds(first);
        QScrollBar* bar = view.horizontalScrollBar();
        std::vector<double> steps;
        for (int round = 0; round < 8; ++round) {
            for (int quarter : {2, 3, 4, 1}) {
                const auto start = Clock::now();
                bar->setValue(
                    static_cast<int>(static_cast<long long>(bar->maximum()) * quarter / 4));
                view.viewport()->repaint();
                QApplication::processEvents();
                steps.push_back(Seconds(start));
            }
        }
        std::printf("%s %.6f\n%s-first %.6f\n", kind.name, Median(steps), kind.name, firstPaint);
        std::fflush(stdout);
    }
}

// Gives the one file name to the open dialog; every other dialog is a fault.
class OpenOnly : public Dialogs {
public:
    explicit OpenOnly(QString name) : name_(std::move(name)) {}
    void message(QWidget*, const QString& caption, const QString& text) override {
        throw std::runtime_error(caption.toStdString() + ": " + text.toStdString());
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    void exceptionDialog(QWidget*, const QString& caption, const QString& text) override {
        throw std::runtime_error(caption.toStdString() + ": " + text.toStdString());
    }
    std::optional<QString> openFileName(QWidget*, const FileDialogSettings&) override {
        return name_;
    }
    std::optional<QString> saveFileName(QWidget*, const FileDialogSettings&) override {
        return std::nullopt;
    }
    bool selectLines(QWidget*, const SelectLinesSettings&, const TrySelectLines&) override {
        return false;
    }

private:
    QString name_;
};

void Open(const char* file) {
    TMainForm form(std::make_unique<OpenOnly>(QString::fromLocal8Bit(file)));
    form.resize(1024, 768);
    form.show();
    QApplication::processEvents();
    auto* pane = form.findChild<LinePane*>(QStringLiteral("ListBox1"));
    const auto start = Clock::now();
    form.findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    QApplication::processEvents();
    pane->viewport()->repaint();
    std::printf("open-paint %.6f\n", Seconds(start));
    if (pane->model()->rowCount() == 0)
        throw std::runtime_error("nothing opened");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s scroll BYTES | open FILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SetUpApplication(app);
    try {
        const std::string mode = argv[1];
        if (mode == "scroll")
            Scroll(std::strtoull(argv[2], nullptr, 10));
        else if (mode == "open")
            Open(argv[2]);
        else
            throw std::runtime_error("no mode " + mode);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
