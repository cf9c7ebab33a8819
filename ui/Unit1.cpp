#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QListView>
#include <QRadioButton>
#include <QWindow>

#include "ExceptionGuard.h"
#include "FixedRowDelegate.h"
#include "LineListModel.h"
#include "ui_Unit1.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr char kTextFileFilter[] = "テキストファイル(*.TXT)|*.TXT|すべてのファイル(*.*)|*.*";

constexpr int kFontPixels = 12;
constexpr int kPaneRowHeight = 12;
constexpr QSize kMinimumOuterSize(640, 480);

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

    Bind(ui->Open1, &QAction::triggered, &TMainForm::Open1Click);
    Bind(ui->Save1, &QAction::triggered, &TMainForm::Save1Click);
    Bind(ui->Undo1, &QAction::triggered, &TMainForm::Undo1Click);
    Bind(ui->N2, &QAction::triggered, &TMainForm::N2Click);
    Bind(ui->H1, &QAction::triggered, &TMainForm::H1Click);
    Bind(ui->About1, &QAction::triggered, &TMainForm::About1Click);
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
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A failure in the close handler keeps the window open.
    if (RunGuarded(*dialogs_, [this] { FormClose(); }))
        event->accept();
    else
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

// The commands behind the menu and the buttons, and the save prompt on close:
// bound and guarded already, their work still to be written.
void TMainForm::FormClose() {}
void TMainForm::Open1Click() {}
void TMainForm::Save1Click() {}
void TMainForm::Undo1Click() {}
void TMainForm::N2Click() {}
void TMainForm::H1Click() {}
void TMainForm::About1Click() {}
void TMainForm::Button1Click() {}
void TMainForm::Button2Click() {}
void TMainForm::Button3Click() {}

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
