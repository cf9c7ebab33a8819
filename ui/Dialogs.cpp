/*
 * Shows the program's message boxes and file dialogs through QtDialogs, each modal to the whole
 * application and blocking until answered. The base Dialogs answers askChoice, openFileNames and
 * folderName as if cancelled, without showing anything. All file dialogs go through Run, which
 * applies a FileDialogSettings, turns each shown filter into the Qt filter that matches letters in
 * either case, and returns the first chosen path. FileDialog builds its shown filters once with
 * NameFiltersFrom from a "description|pattern" string. It keeps the last chosen name, which Run
 * then offers the next time the dialog opens.
 */
#include "Dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

#include "SelectLinesDialog.h"

namespace {

// Shared by message, exceptionDialog and the open dialog's missing-folder warning: one OK button,
// returning only once the box is dismissed.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// A question that only Yes or No answers: Escape and the close button of the
// title bar (which the box does not offer) do nothing, so that neither can be
// taken for No.
class YesNoBox : public QMessageBox {
public:
    YesNoBox(const QString& caption, const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                      parent) {
        setWindowModality(Qt::ApplicationModal);
        // CustomizeWindowHint is set so that dropping the close-button hint replaces the default
        // title-bar buttons instead of being overridden by them.
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape matches Cancel; it is swallowed here so that QMessageBox cannot turn it into No.
        if (event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Closing after an answer is the box's own doing.
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// The open dialog takes a name whether or not the file exists, but not one
// whose folder is missing.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.first());
            // A folder name is let through so that the dialog can enter it. A file in a folder
            // that does not exist, such as "/no/such/a.txt", shows "/no/such" in the warning, and
            // the dialog stays open.
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                ShowBox(this, QMessageBox::Warning, windowTitle(),
                        QStringLiteral(
                            "%1\nパスが存在しません。パスが正しいかどうかを確認してください。")
                            .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// The caller keeps `dialog`, so it can read every selected file afterwards; only the first one is
// returned here.
std::optional<QString> Run(QFileDialog& dialog, const FileDialogSettings& settings,
                           QFileDialog::FileMode mode = QFileDialog::AnyFile) {
    if (!settings.title.isEmpty())
        dialog.setWindowTitle(settings.title);
    dialog.setFileMode(mode);
    // The combo shows each filter as it is; the patterns matched follow it.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const QString& shown : settings.nameFilters)
        nameFilters << QtNameFilter(shown);
    dialog.setNameFilters(nameFilters);
    // With no filters nothing is selected; otherwise the first filter is the one in force at
    // start.
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.first());
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::ApplicationModal);
    // A dialog that is accepted with nothing selected counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

void QtDialogs::message(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(parent, QMessageBox::NoIcon, caption, text);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    YesNoBox box(caption, text, parent);
    return box.exec() == QMessageBox::Yes;
}

int QtDialogs::askChoice(QWidget* parent, const QString& caption, const QString& text,
                         const QStringList& buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> pressed;
    // The first button takes AcceptRole, middle ones ActionRole and the last RejectRole. A single
    // button is also the last, so it gets RejectRole.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        pressed.push_back(box.addButton(
            buttons[i], last ? QMessageBox::RejectRole
                             : (i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole)));
    }
    // No buttons: -1 is returned and no box is shown.
    if (pressed.empty())
        return -1;
    box.setEscapeButton(pressed.back());
    box.setDefaultButton(pressed.back());
    box.exec();
    // A close that pressed none of the buttons, so clickedButton() is null or unknown, counts as
    // the last button, the safe answer.
    const auto chosen = std::find(pressed.begin(), pressed.end(), box.clickedButton());
    return chosen == pressed.end() ? static_cast<int>(pressed.size()) - 1
                                   : static_cast<int>(chosen - pressed.begin());
}

// Used by doubles that do not answer the question: it picks the last button, or gives -1 when
// there are no buttons.
int Dialogs::askChoice(QWidget*, const QString&, const QString&, const QStringList& buttons) {
    return static_cast<int>(buttons.size()) - 1;
}

void QtDialogs::exceptionDialog(QWidget* parent, const QString& caption, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, caption, text);
}

std::optional<QString> QtDialogs::openFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    OpenFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return Run(dialog, settings);
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Set off explicitly so that Qt asks before an existing file is overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return Run(dialog, settings);
}

bool QtDialogs::selectLines(QWidget* parent, const SelectLinesSettings& start,
                            const TrySelectLines& tryThem) {
    SelectLinesDialog dialog(parent);
    dialog.setSettings(start);
    dialog.setTry(tryThem);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

// Both base defaults answer as if the dialog were cancelled.
QStringList Dialogs::openFileNames(QWidget*, const FileDialogSettings&) {
    return {};
}

std::optional<QString> Dialogs::folderName(QWidget*, const FileDialogSettings&) {
    return std::nullopt;
}

QStringList QtDialogs::openFileNames(QWidget* parent, const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Run returns only the first name, so the whole list is read back from the dialog.
    if (Run(dialog, settings, QFileDialog::ExistingFiles))
        return dialog.selectedFiles();
    return {};
}

std::optional<QString> QtDialogs::folderName(QWidget* parent, const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Run(dialog, settings, QFileDialog::Directory);
}

// Walks the '|'-separated parts two at a time, and a trailing odd part is dropped. "Text|*.txt|All
// (*.*)|*.*" gives "Text (*.txt)" and "All (*.*)", while an empty string gives an empty list.
QStringList NameFiltersFrom(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            result << description;
        else
            result << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return result;
}

QString QtNameFilter(const QString& shown) {
    // A filter with no parenthesised patterns at its end is passed on unchanged, with no patterns
    // added.
    if (!shown.endsWith(QLatin1Char(')')))
        return shown;
    const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return shown;
    // Takes the text between the last '(' and the final ')': "All (*.*; *.log)" yields the
    // patterns "*.*" and "*.log".
    const QStringList patterns =
        shown.sliced(open + 1, shown.size() - open - 2)
            .split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
    QStringList matched;
    for (const QString& pattern : patterns) {
        // "*.*" would need a dot, so it becomes "*" in order to match names without one.
        if (pattern == QStringLiteral("*.*")) {
            matched << QStringLiteral("*");
            continue;
        }
        QString either;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == QLatin1Char('[')) {
                // The search for ']' starts at i+2, so a ']' right after '[' is a member of the
                // set. Without a closing ']', the '[' falls through as an ordinary character.
                const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 2);
                if (close > 0) {
                    either += pattern.sliced(i, close + 1 - i);
                    i = close;
                    continue;
                }
            }
            const QChar lower = c.toLower(), upper = c.toUpper();
            // Only ASCII characters with two cases get a pair: "*.txt" becomes "*.[tT][xX][tT]",
            // while '*', '.', digits and non-ASCII characters are kept. The result for "Text
            // (*.txt)" is "Text (*.txt) (*.[tT][xX][tT])".
            if (c.unicode() < 0x80 && lower != upper)
                either += QLatin1Char('[') + lower + upper + QLatin1Char(']');
            else
                either += c;
        }
        matched << either;
    }
    return QStringLiteral("%1 (%2)").arg(shown, matched.join(QLatin1Char(' ')));
}

// fileName starts empty, so nothing is offered the first time the dialog opens.
FileDialog::FileDialog(Kind kind, QString title, const QString& filter) : kind_(kind) {
    settings_.title = std::move(title);
    settings_.nameFilters = NameFiltersFrom(filter);
}

bool FileDialog::Execute(Dialogs& dialogs, QWidget* parent) {
    const std::optional<QString> chosen = kind_ == Kind::Open
                                              ? dialogs.openFileName(parent, settings_)
                                              : dialogs.saveFileName(parent, settings_);
    // When cancelled, the previously chosen name is kept and offered again.
    if (!chosen)
        return false;
    settings_.fileName = *chosen;
    return true;
}
