// Drives the real main window through one typical use and saves a picture of
// it, for the README: opens a Shift-JIS sample file through the open command,
// selects the lines that end in katakana (行の選択), sets the options, runs a
// pass and grabs the window from the display.
//
//   rowsmith_screenshot OUTPUT.png
//   rowsmith_screenshot --many-files OUTPUT.png
//   rowsmith_screenshot --replace OUTPUT.png
//
// The second picture is of the whole screen with the dialog
// "複数のファイルに適用" after a run over the sample and a read-only copy of
// it, its failure shown; run on a screen of 640 x 480 it shows whether
// the dialog fits one. The third is of the whole screen with the dialog
// "文字列の置換" showing three rules over the page "文字列挿入", its switch on.
//
// Needs a real display: scripts/screenshot runs it under Xvfb. The window is
// driven as the window tests drive it, with their dialog answers.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "AppSetup.h"
#include "ManyFiles.h"
#include "ReplaceDialog.h"
#include "core/text/codec.h"
#include "window_helpers.h"

namespace {

constexpr std::string_view kSampleLines[] = {
    "item list／商品一覧", "apple りんご",      "Banana バナナ", "cherry さくらんぼ",
    "grape ぶどう",        "Lemon レモン",      "melon メロン",  "Orange オレンジ",
    "peach もも",          "Strawberry いちご", "kiwi キウイ",   "mango マンゴー",
};
// The lines the pass covers: those that end in katakana.
const SelectLinesSettings kSelection{rowsmith::MatchKind::RegularExpression,
                                     QStringLiteral("[ァ-ヶー]+$")};
constexpr QSize kWindowSize(760, 480);

void Type(const QObject& form, const char* name, const char* utf8) {
    auto* edit = Find<QLineEdit>(form, name);
    ShownForm::ShowPageOf(edit);
    edit->selectAll();
    edit->insert(QString::fromUtf8(utf8));
}

QString WriteSample(const QTemporaryDir& dir) {
    const rowsmith::Codec cp932("CP932");
    std::string bytes;
    for (const std::string_view line : kSampleLines)
        bytes += cp932.fromUtf8(line).value() + "\r\n";
    const QString path = dir.filePath(QStringLiteral("商品一覧.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write the sample file");
    return path;
}

void MakeScreenshot(const QString& output) {
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const ShownForm w;
    w.log->choices.push_back(WriteSample(dir));
    w.log->lineChoices.push_back(kSelection);
    TMainForm& form = *w.form;
    form.resize(kWindowSize);
    if (!QTest::qWaitForWindowExposed(&form))
        throw std::runtime_error("the window did not appear on the display");

    Find<QAction>(form, "Open1")->trigger();
    // Upper case, a zero-filled number of three digits from 1 and a mark
    // after it, over the selected lines only; each line saved with its own
    // break.
    for (const char* button : {"CheckBoxT1", "RadioButtonH1", "CheckBoxT2", "RadioButtonR3"})
        w.click(button);
    Type(form, "EditR1", "3");
    Type(form, "EditS1", "1");
    for (const char* button : {"CheckBoxT3", "CheckBoxM2"})
        w.click(button);
    Type(form, "EditM2", "：");
    w.click("CheckBoxM3");
    Type(form, "EditM3", " ★");
    Find<QComboBox>(form, "ComboBoxE2")->setCurrentIndex(2);
    w.click("RadioButton9");
    Find<QAction>(form, "SelectLines1")->trigger();
    w.click("Button1");
    // Only the open dialog and 行の選択 may have come up: the picture is of a
    // clean pass.
    for (const DialogLog::Entry& shown : w.log->shown) {
        if (shown.kind != DialogLog::Kind::Open && shown.kind != DialogLog::Kind::SelectLines)
            throw std::runtime_error("a dialog came up: " + shown.caption.toStdString() + ": " +
                                     shown.text.toStdString());
    }
    if (!Find<QAction>(form, "Undo1")->isEnabled())
        throw std::runtime_error("the pass did not run");
    // The options page the picture shows: the serial number and its start.
    ShownForm::ShowPageOf(w("EditS1"));
    QTest::qWait(300);

    const QPixmap picture = form.screen()->grabWindow(form.winId());
    if (picture.isNull() || !picture.save(output, "PNG"))
        throw std::runtime_error("cannot save the picture to " + output.toStdString());
}

void MakeManyFilesScreenshot(const QString& output) {
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString sample = WriteSample(dir);
    const QString readOnly = dir.filePath(QStringLiteral("読み取り専用.txt"));
    QFile::copy(sample, readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const ShownForm w;
    TMainForm& form = *w.form;
    if (!QTest::qWaitForWindowExposed(&form))
        throw std::runtime_error("the window did not appear on the display");
    w.click("CheckBoxT1");
    w.click("RadioButtonH1");
    w.log->answers.push_back(true);
    QPixmap picture;
    // Acts on the dialog once it is up (it runs modally).
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ManyFilesDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        dialog->addFiles({sample, readOnly});
        QSignalSpy ended(dialog, &ManyFilesDialog::runEnded);
        Find<QPushButton>(*dialog, "StartButton")->click();
        if (ended.wait(60'000)) {
            Find<QTableWidget>(*dialog, "ResultTable")->setFocus();
            QTest::qWait(300);
            picture = dialog->screen()->grabWindow(0);
        }
        dialog->reject();
    });
    watch.start(50);
    Find<QAction>(form, "ManyFiles1")->trigger();
    if (picture.isNull() || !picture.save(output, "PNG"))
        throw std::runtime_error("cannot save the picture to " + output.toStdString());
}

void MakeReplaceScreenshot(const QString& output) {
    const ShownForm w;
    TMainForm& form = *w.form;
    if (!QTest::qWaitForWindowExposed(&form))
        throw std::runtime_error("the window did not appear on the display");
    w.click("CheckBoxP1");
    QPixmap picture;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ReplaceDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        dialog->setRules({{"株式会社", "(株)", false, false},
                          {"(\\d+)-(\\d+)", "$1～$2", true, false},
                          {"tel:", "TEL:", false, true}});
        Find<QTableWidget>(*dialog, "TableQ1")->setCurrentCell(1, 2);
        QTest::qWait(300);
        picture = dialog->screen()->grabWindow(0);
        dialog->reject();
    });
    watch.start(50);
    Find<QPushButton>(form, "ButtonP1")->click();
    if (picture.isNull() || !picture.save(output, "PNG"))
        throw std::runtime_error("cannot save the picture to " + output.toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool manyFiles = argc == 3 && std::string_view(argv[1]) == "--many-files";
    const bool replace = argc == 3 && std::string_view(argv[1]) == "--replace";
    if (argc != 2 && !manyFiles && !replace) {
        std::fputs("usage: rowsmith_screenshot [--many-files | --replace] OUTPUT.png\n", stderr);
        return 2;
    }
    SetUpApplication(app);
    try {
        if (manyFiles)
            MakeManyFilesScreenshot(QString::fromLocal8Bit(argv[2]));
        else if (replace)
            MakeReplaceScreenshot(QString::fromLocal8Bit(argv[2]));
        else
            MakeScreenshot(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rowsmith_screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
