#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QListView>
#include <QRadioButton>
#include <QWindow>

#include "ExceptionGuard.h"
#include "FixedRowDelegate.h"
#include "LineBreakGuard.h"
#include "LineListModel.h"
#include "app/Unit2.h"
#include "core/codec.h"
#include "core/errors.h"
#include "core/text_file.h"
#include "ui_Unit1.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr char kTextFileFilter[] = "テキストファイル(*.TXT)|*.TXT|すべてのファイル(*.*)|*.*";

constexpr int kFontPixels = 12;
constexpr int kPaneRowHeight = 12;
constexpr QSize kMinimumOuterSize(640, 480);

// Typed text in the files' code page. A character the code page cannot hold
// stops the command before anything changes.
std::string FileText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (auto bytes = rowsmith::Codec("CP932").fromUtf8(utf8.toStdString()))
        return *std::move(bytes);
    throw rowsmith::EncodeError(utf8.toStdString());
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

} // namespace

TMainForm::TMainForm(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>()),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()),
      OpenDialog1(FileDialog::Kind::Open, QStringLiteral("ファイルを開く"),
                  QString::fromUtf8(kTextFileFilter)),
      SaveDialog1(FileDialog::Kind::Save, QString(), QString::fromUtf8(kTextFileFilter)) {
    ui->setupUi(this);
    QFont windowFont = font();
    windowFont.setPixelSize(kFontPixels);
    setFont(windowFont);
    SetUpPanes();
    RefuseLineBreaks({ui->EditM1, ui->EditM2, ui->EditM3, ui->EditR2});

    Bind(ui->Open1, &QAction::triggered, &TMainForm::Open1Click);
    Bind(ui->Save1, &QAction::triggered, &TMainForm::Save1Click);
    Bind(ui->Undo1, &QAction::triggered, &TMainForm::Undo1Click);
    Bind(ui->N2, &QAction::triggered, &TMainForm::N2Click);
    Bind(ui->H1, &QAction::triggered, &TMainForm::H1Click);
    Bind(ui->About1, &QAction::triggered, &TMainForm::About1Click);
    // The File menu's exit closes the window the ordinary way, save prompt included.
    connect(ui->Exit1, &QAction::triggered, this, &QWidget::close);
    Bind(ui->Button1, &QPushButton::clicked, &TMainForm::Button1Click);
    Bind(ui->Button2, &QPushButton::clicked, &TMainForm::Button2Click);
    Bind(ui->Button3, &QPushButton::clicked, &TMainForm::Button3Click);
    Bind(ui->CheckBoxT1, &QCheckBox::clicked, &TMainForm::CheckBoxT1Click);
    Bind(ui->CheckBoxT2, &QCheckBox::clicked, &TMainForm::CheckBoxT2Click);
    Bind(ui->CheckBoxT3, &QCheckBox::clicked, &TMainForm::CheckBoxT3Click);
    Bind(ui->CheckBoxM1, &QCheckBox::clicked, &TMainForm::CheckBoxM1Click);
    Bind(ui->CheckBoxM2, &QCheckBox::clicked, &TMainForm::CheckBoxM2Click);
    Bind(ui->CheckBoxM3, &QCheckBox::clicked, &TMainForm::CheckBoxM3Click);
    for (QRadioButton* button :
         {ui->RadioButtonR1, ui->RadioButtonR2, ui->RadioButtonR3, ui->RadioButtonR4})
        BindChosen(button, &TMainForm::RadioButtonR1Click);

    Modified = false;
    ui->Undo1->setEnabled(false);
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);

    RunGuarded(*dialogs_, [this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    RunGuarded(*dialogs_, [this] { FormDestroy(); });
}

template <typename Sender, typename Signal>
void TMainForm::Bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this,
            [this, handler] { RunGuarded(*dialogs_, [this, handler] { (this->*handler)(); }); });
}

void TMainForm::BindChosen(QRadioButton* button, Handler handler) {
    // A radio button is chosen once per change; choosing the chosen one is no change.
    connect(button, &QRadioButton::toggled, this, [this, handler](bool chosen) {
        if (chosen)
            RunGuarded(*dialogs_, [this, handler] { (this->*handler)(); });
    });
}

void TMainForm::SetUpPanes() {
    for (QListView* pane : {ui->ListBox2, ui->ListBox1}) {
        pane->setModel(new LineListModel(pane));
        pane->setItemDelegate(new FixedRowDelegate(kPaneRowHeight, pane));
        Pane::KeepTopWhileClosed(pane);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A failure in the close handler keeps the window open.
    event->accept();
    if (!RunGuarded(*dialogs_, [this, event] { FormClose(event); }))
        event->ignore();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    KeepOuterMinimumSize();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    KeepOuterMinimumSize();
}

void TMainForm::KeepOuterMinimumSize() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setMinimumSize(kMinimumOuterSize.width() - frame.left() - frame.right(),
                   kMinimumOuterSize.height() - frame.top() - frame.bottom());
}

void TMainForm::ShowErrorMessage(rowsmith::ErrorKind Kind, bool CloseAfter) {
    const rowsmith::MessageText entry = rowsmith::MessageFor(Kind);
    dialogs_->message(this, FromUtf8(entry.caption), FromUtf8(entry.text));
    if (CloseAfter)
        close();
}

void TMainForm::FormCreate() {
    UndoList = std::make_unique<rowsmith::LineList>();
}

void TMainForm::FormDestroy() {
    UndoList.reset();
}

// The commands behind the menu and the buttons, and the save prompt on close.

void TMainForm::FormClose(QCloseEvent* Action) {
    if (!Modified)
        return;
    if (!dialogs_->askYesNo(this, QStringLiteral("変換保存確認"),
                            QStringLiteral("保存されていません、保存しますか？")))
        return;
    Save1Click();
    // Asked to save but the save dialog was cancelled: the conversion stays.
    if (Modified)
        Action->ignore();
}

void TMainForm::Open1Click() {
    if (!OpenDialog1.Execute(*dialogs_, this))
        return;
    const QString& name = OpenDialog1.FileName();
    if (CheckFileAccess(name) != 0) {
        ShowErrorMessage(rowsmith::kFileNotFound, false);
        return;
    }
    rowsmith::LineList lines;
    rowsmith::LoadLines(lines, QFile::encodeName(name).toStdString());
    Pane::Assign(ui->ListBox1, lines);
    Pane::Assign(ui->ListBox2, lines);
    Modified = false;
    ui->Undo1->setEnabled(false);
}

void TMainForm::Save1Click() {
    if (!SaveDialog1.Execute(*dialogs_, this))
        return;
    rowsmith::SaveLines(WorkingLines(), QFile::encodeName(SaveDialog1.FileName()).toStdString());
    Modified = false;
}

void TMainForm::Undo1Click() {
    Pane::Assign(ui->ListBox1, *UndoList);
    ui->Undo1->setEnabled(false);
}

void TMainForm::N2Click() {
    Pane::Assign(ui->ListBox1, ComparisonLines());
}

void TMainForm::H1Click() {
    Pane::Assign(ui->ListBox2, WorkingLines());
}

void TMainForm::About1Click() {
    ShowVersionDialog(this);
}

void TMainForm::Button1Click() {
    const rowsmith::OptionState options = ReadOptions();
    rowsmith::LineList lines = WorkingLines();
    rowsmith::LineSelection selection = Pane::Selection(ui->ListBox1);
    bool undoEnabled = ui->Undo1->isEnabled();
    rowsmith::RunConversion(options, {lines, selection, *UndoList, Modified, undoEnabled},
                            [this](rowsmith::ErrorKind kind) { ShowErrorMessage(kind, false); });
    ui->Undo1->setEnabled(undoEnabled);
    static_cast<LineListModel*>(ui->ListBox1->model())->updateLines(lines);
    Pane::Select(ui->ListBox1, selection);
}

void TMainForm::Button2Click() {
    const int top = Pane::TopIndex(ui->ListBox1);
    if (top != Pane::TopIndex(ui->ListBox2))
        Pane::SetTopIndex(ui->ListBox2, top);
}

void TMainForm::Button3Click() {
    const int top = Pane::TopIndex(ui->ListBox2);
    if (top != Pane::TopIndex(ui->ListBox1))
        Pane::SetTopIndex(ui->ListBox1, top);
}

const rowsmith::LineList& TMainForm::WorkingLines() const {
    return static_cast<const LineListModel*>(ui->ListBox1->model())->lines();
}

const rowsmith::LineList& TMainForm::ComparisonLines() const {
    return static_cast<const LineListModel*>(ui->ListBox2->model())->lines();
}

int TMainForm::CheckFileAccess(const QString& FileName) const {
    return rowsmith::CheckFileAccess(QFile::encodeName(FileName).toStdString());
}

rowsmith::OptionState TMainForm::ReadOptions() const {
    // Ticked states are read whether or not the control is enabled; a text is
    // taken into the files' code page only where the pass will use it.
    rowsmith::OptionState o;
    o.CheckBoxT1 = ui->CheckBoxT1->isChecked();
    o.RadioButtonH1 = ui->RadioButtonH1->isChecked();
    o.RadioButtonH2 = ui->RadioButtonH2->isChecked();
    o.CheckBoxT2 = ui->CheckBoxT2->isChecked();
    o.RadioButtonR1 = ui->RadioButtonR1->isChecked();
    o.RadioButtonR2 = ui->RadioButtonR2->isChecked();
    o.RadioButtonR3 = ui->RadioButtonR3->isChecked();
    o.RadioButtonR4 = ui->RadioButtonR4->isChecked();
    o.CheckBoxT3 = ui->CheckBoxT3->isChecked();
    o.CheckBoxM1 = ui->CheckBoxM1->isChecked();
    o.CheckBoxM2 = ui->CheckBoxM2->isChecked();
    o.CheckBoxM3 = ui->CheckBoxM3->isChecked();
    o.RadioButtonAll = ui->RadioButtonAll->isChecked();
    const bool serial = o.CheckBoxT2;
    const bool strings = o.CheckBoxT3;
    o.EditR1 = serial ? FileText(ui->EditR1->text()) : std::string();
    o.EditR2 = serial && o.RadioButtonR4 ? FileText(ui->EditR2->text()) : std::string();
    o.EditR3 = serial ? FileText(ui->EditR3->text()) : std::string();
    o.EditM1 = strings && o.CheckBoxM1 ? FileText(ui->EditM1->text()) : std::string();
    o.EditM2 = strings && serial && o.CheckBoxM2 ? FileText(ui->EditM2->text()) : std::string();
    o.EditM3 = strings && o.CheckBoxM3 ? FileText(ui->EditM3->text()) : std::string();
    return o;
}

// The option rules: each click on a switch, a string check box or a
// digit-alignment button sets the enabled state of the controls that depend on
// it, and nothing else.

void TMainForm::CheckBoxT1Click() {
    SetEnabled({ui->LabelD1, ui->RadioButtonH1, ui->RadioButtonH2, ui->RadioButtonH3},
               ui->CheckBoxT1->isChecked());
}

void TMainForm::CheckBoxT2Click() {
    if (!ui->CheckBoxT2->isChecked()) {
        SetEnabled({ui->LabelD2, ui->RadioButtonR1, ui->RadioButtonR2, ui->RadioButtonR3,
                    ui->RadioButtonR4, ui->LabelR1, ui->LabelR2, ui->LabelR3, ui->UpDownR1,
                    ui->UpDownR2, ui->EditR2, ui->CheckBoxM2, ui->EditM2},
                   false);
        return;
    }
    SetEnabled({ui->LabelD2, ui->RadioButtonR1, ui->RadioButtonR2, ui->RadioButtonR3,
                ui->RadioButtonR4, ui->LabelR3, ui->UpDownR2},
               true);
    if (!ui->RadioButtonR1->isChecked())
        SetEnabled({ui->UpDownR1, ui->LabelR1}, true);
    if (ui->RadioButtonR4->isChecked())
        SetEnabled({ui->EditR2, ui->LabelR2}, true);
    if (ui->CheckBoxT3->isChecked())
        SetEnabled({ui->CheckBoxM2, ui->EditM2}, true);
}

void TMainForm::CheckBoxT3Click() {
    if (!ui->CheckBoxT3->isChecked()) {
        SetEnabled({ui->LabelD3, ui->CheckBoxM1, ui->EditM1, ui->CheckBoxM2, ui->EditM2,
                    ui->CheckBoxM3, ui->EditM3},
                   false);
        return;
    }
    SetEnabled({ui->LabelD3, ui->CheckBoxM1, ui->EditM1, ui->CheckBoxM3, ui->EditM3}, true);
    if (ui->CheckBoxT2->isChecked())
        SetEnabled({ui->CheckBoxM2, ui->EditM2}, true);
}

void TMainForm::CheckBoxM1Click() {
    ui->EditM1->setEnabled(ui->CheckBoxM1->isChecked());
}

void TMainForm::CheckBoxM2Click() {
    ui->EditM2->setEnabled(ui->CheckBoxM2->isChecked());
}

void TMainForm::CheckBoxM3Click() {
    ui->EditM3->setEnabled(ui->CheckBoxM3->isChecked());
}

void TMainForm::RadioButtonR1Click() {
    // Decided by the group's current choice, whichever button raised it.
    SetEnabled({ui->EditR2, ui->LabelR2}, ui->RadioButtonR4->isChecked());
    SetEnabled({ui->UpDownR1, ui->LabelR1}, !ui->RadioButtonR1->isChecked());
}
