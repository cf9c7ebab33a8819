// Every message box and file dialog of the program goes through Dialogs, so
// that the window's tests can answer them. QtDialogs shows the real ones.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/convert/line_matcher.h"

class QWidget;

// What a file dialog shows when it opens.
struct FileDialogSettings {
    QString title; // empty: the dialog's own default title
    // The filters as the user sees them, each "caption(patterns)" (see
    // NameFiltersFrom); the first is chosen at start.
    QStringList nameFilters;
    QString fileName; // offered at start; empty for none
};

// What the dialog "行の選択" asks for: which lines of the working pane to
// select, and whether they replace its selection or are added to it.
struct SelectLinesSettings {
    rowsmith::MatchKind kind = rowsmith::MatchKind::FixedString;
    QString text; // the text or pattern as typed; unused for NonEmpty
    bool invert = false;
    bool addToSelection = false;
    friend bool operator==(const SelectLinesSettings&, const SelectLinesSettings&) = default;
};

// What came of settings tried in the dialog "行の選択".
struct SelectLinesOutcome {
    bool selected = false; // lines were selected: the dialog closes
    // For a pattern that does not compile: the place of its error in the text
    // as typed (a QString position), where the text box's caret goes.
    std::optional<qsizetype> errorAt;
    friend bool operator==(const SelectLinesOutcome&, const SelectLinesOutcome&) = default;
};

// Tries the settings of the dialog "行の選択" when "選択" is pressed, with the
// dialog still open; message boxes it shows go over `dialog`.
using TrySelectLines =
    std::function<SelectLinesOutcome(const SelectLinesSettings& settings, QWidget* dialog)>;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A box with the caption, the text and one OK button, no icon; modal to
    // the whole application. Returns when the user has dismissed it.
    virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with the buttons Yes and No, no icon; true for Yes. Only the
    // two buttons answer it: Escape and closing the box do nothing.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question answered by one of `buttons` (captions with their "&"
    // shortcuts; at least one), no icon; the index of the button pressed.
    // The last button is the safe answer: Escape, closing the box and Enter
    // at first press it (so do doubles that do not answer it).
    virtual int askChoice(QWidget* parent, const QString& caption, const QString& text,
                          const QStringList& buttons);
    // The exception dialog: one OK button and the stop icon.
    virtual void exceptionDialog(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The open dialog: takes the name of a file that does not exist as long
    // as its folder does. Nothing when cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent,
                                                const FileDialogSettings& settings) = 0;
    // The save dialog: asks before an existing file is overwritten. Nothing
    // when cancelled.
    virtual std::optional<QString> saveFileName(QWidget* parent,
                                                const FileDialogSettings& settings) = 0;
    // The dialog "行の選択", showing `start` when it opens. Each press of
    // "選択" hands its settings to `tryThem`: the dialog closes once they
    // selected lines, and stays open otherwise, the text as typed (the caret
    // at the error of a pattern that does not compile). True when it closed
    // that way, false when cancelled.
    virtual bool selectLines(QWidget* parent, const SelectLinesSettings& start,
                             const TrySelectLines& tryThem) = 0;
    // The open dialog taking any number of existing files. Empty when
    // cancelled (so for doubles that do not answer it).
    virtual QStringList openFileNames(QWidget* parent, const FileDialogSettings& settings);
    // The dialog choosing a folder, `settings.fileName` the folder offered.
    // Nothing when cancelled (so for doubles that do not answer it).
    virtual std::optional<QString> folderName(QWidget* parent, const FileDialogSettings& settings);
};

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    int askChoice(QWidget* parent, const QString& caption, const QString& text,
                  const QStringList& buttons) override;
    void exceptionDialog(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override;
    std::optional<QString> saveFileName(QWidget* parent,
                                        const FileDialogSettings& settings) override;
    bool selectLines(QWidget* parent, const SelectLinesSettings& start,
                     const TrySelectLines& tryThem) override;
    QStringList openFileNames(QWidget* parent, const FileDialogSettings& settings) override;
    std::optional<QString> folderName(QWidget* parent, const FileDialogSettings& settings) override;
};

// The filters a file dialog shows, from a filter in the form
// "description|pattern|...": one entry per pair. A description that already
// ends in "(pattern)" is taken as it stands; otherwise the pattern is added in
// parentheses.
QStringList NameFiltersFrom(const QString& filter);

// The Qt name filter for a filter as shown: the filter whole, which the
// dialog shows as it is (with QFileDialog::HideNameFilterDetails), then the
// patterns of its parentheses as the system the captions come from matches
// them: "*.*" is every file, with a dot or without, and a Latin letter is
// either case ("*.TXT" finds a.txt, B.Txt and C.TXT). Patterns are parted by ";"
// or spaces; a bracket expression is kept as it is.
QString QtNameFilter(const QString& shown);

// One file dialog of the window: its settings and the full name last chosen
// in it, which it offers the next time it opens.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QString title, const QString& filter);

    // Runs the dialog; true when the user chose a name, which FileName() then holds.
    bool Execute(Dialogs& dialogs, QWidget* parent);

    const QString& FileName() const { return settings_.fileName; }
    const FileDialogSettings& Settings() const { return settings_; }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
    FileDialogSettings settings_;
};
