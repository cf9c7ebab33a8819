// The main window: the comparison and working panes with the splitter between
// them, the option panel at the right and the main menu. The controls, their
// settings and the start values stored with them live in Unit1.ui.
#pragma once

#include <QMainWindow>

#include <memory>

#include "CommandLineCopy.h"
#include "Dialogs.h"
#include "core/convert/conversion.h"
#include "core/convert/messages.h"
#include "core/lines/line_list.h"
#include "core/text/encoding.h"

namespace Ui {
class TMainForm;
}

class CharKindsControls;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QUrl;
class QRadioButton;
class PassHistory;
class NumberFormatChoice;
class ReplaceControls;
class SelectLinesCommand;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Builds the controls from the form, then sets the start state (Modified
    // 0, undo disabled, the letter-case page shown), then runs FormCreate.
    // Message boxes and file dialogs go through `dialogs` (the real ones when
    // none is given).
    explicit TMainForm(std::unique_ptr<Dialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool modified() const { return Modified; }
    // The format of the file whose lines are shown, as the panes show them and
    // the next pass and save treat them.
    const rowsmith::TextFormat& fileFormat() const { return FileFormat; }
    const rowsmith::LineList* undoList() const { return UndoList.get(); }
    PassHistory& passHistory() const { return *History; }

    // Opens the named file into both panes as the open command does once its
    // dialog has given the name (the program's command line names it).
    void OpenNamedFile(const QString& FileName);

    // The option controls as the conversion pass reads them, the texts in
    // the encoding `held` (none: the one the working lines are held in).
    rowsmith::OptionState ReadOptions(rowsmith::EncodingChoice held = std::nullopt) const;

public slots:
    void FormCreate();
    void FormDestroy();
    // The close event: offers to save an unsaved conversion first. Leaves
    // `Action` accepted unless the user asked to save and the save did not
    // happen.
    void FormClose(QCloseEvent* Action);
    // OfferToSave, then the open dialog, then the file into both panes.
    void Open1Click();
    void Save1Click();
    void Undo1Click();
    void Redo1Click();
    void N2Click();
    void H1Click();
    void About1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckBoxT1Click();
    void CheckBoxT2Click();
    void CheckBoxT3Click();
    void CheckBoxM1Click();
    void CheckBoxM2Click();
    void CheckBoxM3Click();
    void RadioButtonR1Click();
    // The encoding chosen: the shown lines are read again in it (their bytes
    // stay as they are), and the next open reads a file in it. "自動判定"
    // finds the encoding afresh from the working lines.
    void ComboBoxE1Change();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    using Handler = void (TMainForm::*)();

    // Binds `handler` to `signal` of `sender` through the exception guard.
    template <typename Sender, typename Signal>
    void Bind(Sender* sender, Signal signal, Handler handler);
    // Binds `handler` to `button` becoming the chosen button of its group.
    void BindChosen(QRadioButton* button, Handler handler);
    void SetUpPanes();
    // The start size and the minimum size under the window's frame, as far as
    // it is known (MainWindowSize).
    void FitToFrame();

    void ShowErrorMessage(rowsmith::ErrorKind Kind, bool CloseAfter);
    // The close prompt's question when a conversion is unsaved, before the
    // window closes or other lines replace the working ones. Yes runs the save
    // command. False when the lines must stay: Yes, and the save did not
    // happen (a save that fails throws).
    bool OfferToSave();
    // Opens the named file into both panes, as the open command does once its
    // dialog has given the name.
    void OpenFile(const QString& FileName);
    // Files dropped on the window: one is opened as the open command opens it,
    // after the close prompt's question (OfferToSave).
    void FormDragDrop(const QList<QUrl>& Urls);
    int CheckFileAccess(const QString& FileName) const;
    const rowsmith::LineList& WorkingLines() const;
    const rowsmith::LineList& ComparisonLines() const;
    // What "変換開始" would do now, for the command line that does it (the
    // lines in scope left to the command).
    CopiedJob CurrentJob() const;
    // The controls set from a loaded job, as if the user had set them.
    void ApplyJob(const rowsmith::Job& job, SelectLinesCommand& selectLines);
    // The option controls, their texts as typed (UTF-8).
    rowsmith::OptionState ReadTypedOptions() const;
    // The encoding ComboBoxE1 names; none for "自動判定".
    rowsmith::EncodingChoice ChosenEncoding() const;
    rowsmith::LineBreak ChosenLineBreak() const;
    // The panes and LabelE3 show the lines as held in FileFormat.
    void ShowFileFormat();

    std::unique_ptr<Ui::TMainForm> ui;
    std::unique_ptr<Dialogs> dialogs_;
    FileDialog OpenDialog1;
    FileDialog SaveDialog1;
    // The character-kind conversion's controls (owned by the window).
    CharKindsControls* CharKinds = nullptr;
    // Replacing text's controls (owned by the window).
    ReplaceControls* Replacements = nullptr;

    bool Modified = false;
    // How the lines of the file opened are taken now.
    rowsmith::TextFormat FileFormat;
    // The file the working lines were last opened from or saved to; none at first.
    QString FilePath;
    std::unique_ptr<rowsmith::LineList> UndoList;
    // The passes to take back and apply again (a child of the window).
    PassHistory* History = nullptr;
    NumberFormatChoice* numberFormat_ = nullptr; // owned by its button
    // The size the window opened at, until the user sizes it.
    QSize startSize_;
};

// The size of the window itself (menu bar and client area) at its start and
// smallest: the outer size 640 x 480 less `frame`; where the platform puts no
// frame around it (no window manager, the offscreen platform) the client area
// the layout was drawn for, 632 x 434, below a menu bar `menuBarHeight` high.
QSize MainWindowSize(const QMargins& frame, int menuBarHeight);

// The one main window of the program, set by the program entry.
extern TMainForm* MainForm;
