#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>
#include <QWindow>

#include "ChangeMarks.h"
#include "CharKinds.h"
#include "CommandLineCopy.h"
#include "ExceptionGuard.h"
#include "FieldAccessible.h"
#include "FillCharacterValidator.h"
#include "JobFiles.h"
#include "LineBreakGuard.h"
#include "LineListModel.h"
#include "LinePane.h"
#include "LongWork.h"
#include "ManyFiles.h"
#include "NumberFormat.h"
#include "PassHistory.h"
#include "Replace.h"
#include "SelectLines.h"
#include "StartNumberValidator.h"
#include "Unit2.h"
#include "WhereAmI.h"
#include "core/convert/errors.h"
#include "core/convert/typed_texts.h"
#include "core/files/text_file.h"
#include "core/lines/line_format.h"
#include "core/text/codec.h"
#include "ui_Unit1.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr char kTextFileFilter[] = "テキストファイル(*.TXT)|*.TXT|すべてのファイル(*.*)|*.*";

constexpr int kFontPixels = 12;
// The window's outer size, frame included, when it opens and at its smallest,
// and the client area below the menu bar at that size under the frame the
// layout was drawn for.
constexpr QSize kOuterSize(640, 480);
constexpr QSize kClientSize(632, 434);

// The ComboBoxE1 entries after "自動判定", in their order.
constexpr rowsmith::Encoding kChoosableEncodings[] = {
    rowsmith::Encoding::ShiftJis, rowsmith::Encoding::EucJp, rowsmith::Encoding::Utf8,
    rowsmith::Encoding::Utf16LE, rowsmith::Encoding::Utf16BE};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetEnabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

// Return and Enter press the focused push button, as Space does.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

} // namespace

QSize MainWindowSize(const QMargins& frame, int menuBarHeight) {
    if (frame.isNull())
        return {kClientSize.width(), kClientSize.height() + menuBarHeight};
    return {kOuterSize.width() - frame.left() - frame.right(),
            kOuterSize.height() - frame.top() - frame.bottom()};
}

TMainForm::TMainForm(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>()),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()),
      OpenDialog1(FileDialog::Kind::Open, QStringLiteral("ファイルを開く"),
                  QString::fromUtf8(kTextFileFilter)),
      SaveDialog1(FileDialog::Kind::Save, QString(), QString::fromUtf8(kTextFileFilter)) {
    InstallFieldAccessibility();
    ui->setupUi(this);
    // The width and the step take the numbers a pass takes.
    for (const auto& [upDown, range] : {std::pair{ui->UpDownR1, rowsmith::kWidthRange},
                                        std::pair{ui->UpDownR2, rowsmith::kStepRange}}) {
        upDown->setMaximum(range.high);
        upDown->setMinimum(range.low);
    }
    QFont windowFont = font();
    windowFont.setPixelSize(kFontPixels);
    setFont(windowFont);
    SetUpPanes();
    // (The fill character's own validator keeps line breaks out of EditR2.)
    RefuseLineBreaks({ui->EditM1, ui->EditM2, ui->EditM3});

    Bind(ui->Open1, &QAction::triggered, &TMainForm::Open1Click);
    Bind(ui->Save1, &QAction::triggered, &TMainForm::Save1Click);
    History = new PassHistory(ui->Undo1, ui->Redo1, ui->ListBox1, this);
    Bind(ui->Undo1, &QAction::triggered, &TMainForm::Undo1Click);
    Bind(ui->Redo1, &QAction::triggered, &TMainForm::Redo1Click);
    Bind(ui->N2, &QAction::triggered, &TMainForm::N2Click);
    Bind(ui->H1, &QAction::triggered, &TMainForm::H1Click);
    Bind(ui->About1, &QAction::triggered, &TMainForm::About1Click);
    auto* selectLines = new SelectLinesCommand(
        ui->ListBox1, *dialogs_, [this] { return rowsmith::HeldEncoding(FileFormat.encoding); },
        this);
    connect(ui->SelectLines1, &QAction::triggered, selectLines, &SelectLinesCommand::run);
    auto* copy = new CommandLineCopy(
        ui->ListBox1, selectLines, *dialogs_, [this] { return CurrentJob(); }, this);
    connect(ui->CopyCommandLine1, &QAction::triggered, copy, &CommandLineCopy::run);
    auto* jobFiles = new JobFileCommands(
        this, *dialogs_,
        [this, copy] {
            rowsmith::Job job = CurrentJob().job;
            // The rule of "行の選択" goes with the job while the selection is
            // the one it made.
            if (!job.options.RadioButtonAll && copy->rule())
                job.match = copy->rule();
            return job;
        },
        [this, selectLines](const rowsmith::Job& job) { ApplyJob(job, *selectLines); });
    connect(ui->SaveJob1, &QAction::triggered, jobFiles, &JobFileCommands::save);
    connect(ui->LoadJob1, &QAction::triggered, jobFiles, &JobFileCommands::load);
    connect(ui->ManyFiles1, &QAction::triggered, this, [this, selectLines] {
        ShowManyFilesDialog(this, *dialogs_,
                            {[this](rowsmith::Encoding held) { return ReadOptions(held); },
                             ChosenEncoding(), ChosenLineBreak(), selectLines->lastSettings()});
    });
    // The File menu's exit closes the window the ordinary way, save prompt included.
    connect(ui->Exit1, &QAction::triggered, this, &QWidget::close);
    Bind(ui->Button1, &QPushButton::clicked, &TMainForm::Button1Click);
    Bind(ui->Button2, &QPushButton::clicked, &TMainForm::Button2Click);
    Bind(ui->Button3, &QPushButton::clicked, &TMainForm::Button3Click);
    auto* enterPresses = new EnterPressesButton(this);
    for (QPushButton* button :
         {ui->Button1, ui->Button2, ui->Button3, ui->ButtonN1, ui->ButtonK1, ui->ButtonP1})
        button->installEventFilter(enterPresses);
    Bind(ui->CheckBoxT1, &QCheckBox::clicked, &TMainForm::CheckBoxT1Click);
    CharKinds = new CharKindsControls(ui->CheckBoxK1, ui->ButtonK1, ui->LabelK2, ui->LabelD4, this);
    Bind(ui->CheckBoxT2, &QCheckBox::clicked, &TMainForm::CheckBoxT2Click);
    Bind(ui->CheckBoxT3, &QCheckBox::clicked, &TMainForm::CheckBoxT3Click);
    Bind(ui->CheckBoxM1, &QCheckBox::clicked, &TMainForm::CheckBoxM1Click);
    Bind(ui->CheckBoxM2, &QCheckBox::clicked, &TMainForm::CheckBoxM2Click);
    Bind(ui->CheckBoxM3, &QCheckBox::clicked, &TMainForm::CheckBoxM3Click);
    Replacements = new ReplaceControls(ui->CheckBoxP1, ui->ButtonP1, ui->LabelP2, ui->LabelD5,
                                       *dialogs_, this);
    for (QRadioButton* button :
         {ui->RadioButtonR1, ui->RadioButtonR2, ui->RadioButtonR3, ui->RadioButtonR4})
        BindChosen(button, &TMainForm::RadioButtonR1Click);
    Bind(ui->ComboBoxE1, &QComboBox::currentIndexChanged, &TMainForm::ComboBoxE1Change);
    // The fill character must be one byte in the encoding of the lines shown.
    ui->EditR2->setValidator(new FillCharacterValidator(
        [this] { return rowsmith::HeldEncoding(FileFormat.encoding); }, ui->EditR2));
    ui->EditS1->setValidator(new StartNumberValidator(ui->EditS1));
    numberFormat_ = new NumberFormatChoice(ui->ButtonN1, ui->LabelN1);
    ShowFileFormat();

    Modified = false;
    ui->Undo1->setEnabled(false);
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    // A file dropped from a file manager opens as the open command opens it.
    setAcceptDrops(true);
    // The start size before the frame is known; FitToFrame makes it the
    // outer size once it is.
    startSize_ = MainWindowSize(QMargins(), menuBar()->sizeHint().height());
    setMinimumSize(startSize_);
    resize(startSize_);

    RunGuarded(*dialogs_, [this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    RunGuarded(*dialogs_, [this] { FormDestroy(); });
}

template <typename Sender, typename Signal>
void TMainForm::Bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, [this, handler] {
        RunGuarded(*dialogs_, [this, handler] { (this->*handler)(); });
        setWindowTitle(WindowTitle(FilePath, Modified));
    });
}

void TMainForm::BindChosen(QRadioButton* button, Handler handler) {
    // A radio button is chosen once per change; choosing the chosen one is no change.
    connect(button, &QRadioButton::toggled, this, [this, handler](bool chosen) {
        if (chosen)
            RunGuarded(*dialogs_, [this, handler] { (this->*handler)(); });
    });
}

void TMainForm::SetUpPanes() {
    for (LinePane* pane : {ui->ListBox2, ui->ListBox1})
        pane->setModel(new LineListModel(pane));
    Pane::ModelOf(ui->ListBox1)->shareStartsWith(*Pane::ModelOf(ui->ListBox2));
    new ChangeMarks(ui->ListBox1, ui->ListBox2, this);
    new PositionLabel(ui->ListBox1, ui->LabelP1, this);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A failure in the close handler keeps the window open.
    event->accept();
    if (!RunGuarded(*dialogs_, [this, event] { FormClose(event); }))
        event->ignore();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitToFrame();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FitToFrame();
}

void TMainForm::FitToFrame() {
    // The window manager tells the frame once the window is on the screen (a
    // move follows); until the user sizes the window it keeps the start size.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize fitting = MainWindowSize(frame, menuBar()->height());
    setMinimumSize(fitting);
    if (size() == startSize_ && fitting != startSize_) {
        startSize_ = fitting;
        resize(fitting);
    }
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
    // Asked to save but the save dialog was cancelled: the conversion stays.
    if (!OfferToSave())
        Action->ignore();
}

bool TMainForm::OfferToSave() {
    if (!Modified || !dialogs_->askYesNo(this, QStringLiteral("変換保存確認"),
                                         QStringLiteral("保存されていません、保存しますか？")))
        return true;
    Save1Click();
    return !Modified;
}

void TMainForm::Open1Click() {
    if (!OfferToSave() || !OpenDialog1.Execute(*dialogs_, this))
        return;
    OpenFile(OpenDialog1.FileName());
}

void TMainForm::OpenNamedFile(const QString& FileName) {
    RunGuarded(*dialogs_, [this, &FileName] { OpenFile(FileName); });
    setWindowTitle(WindowTitle(FilePath, Modified));
}

void TMainForm::OpenFile(const QString& name) {
    if (CheckFileAccess(name) != 0) {
        ShowErrorMessage(rowsmith::kFileNotFound, false);
        return;
    }
    LongWork work(this);
    const rowsmith::Progress progress = work.fileProgress(
        QStringLiteral("読み込み中"), QStringLiteral("ファイルを読み込んでいます..."),
        static_cast<std::uint64_t>(QFileInfo(name).size()), true);
    rowsmith::LineList lines;
    const std::optional<rowsmith::TextFormat> format =
        rowsmith::LoadLines(lines, QFile::encodeName(name).toStdString(), ChosenEncoding(),
                            rowsmith::FileOps::System(), progress);
    // Cancelled: the panes stay as they were.
    if (!format)
        return;
    FileFormat = *format;
    FilePath = name;
    ShowFileFormat();
    Pane::Assign(ui->ListBox1, lines);
    Pane::Assign(ui->ListBox2, lines);
    Modified = false;
    History->clear();
    // Undo is off until the next pass takes a snapshot of its own: the lines
    // of the last one need no memory any more.
    *UndoList = rowsmith::LineList();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    RunGuarded(*dialogs_, [this, &urls] { FormDragDrop(urls); });
    setWindowTitle(WindowTitle(FilePath, Modified));
}

void TMainForm::FormDragDrop(const QList<QUrl>& Urls) {
    if (Urls.size() != 1) {
        dialogs_->message(
            this, QStringLiteral("ファイルドロップエラー"),
            QStringLiteral("ファイルは一度に 1 つだけ開けます（%1 個がドロップされました）")
                .arg(Urls.size()));
        return;
    }
    if (!Urls.front().isLocalFile()) {
        dialogs_->message(this, QStringLiteral("ファイルドロップエラー"),
                          QStringLiteral("%1 はこのコンピュータのファイルではありません")
                              .arg(Urls.front().toDisplayString()));
        return;
    }
    if (OfferToSave())
        OpenFile(Urls.front().toLocalFile());
}

void TMainForm::Save1Click() {
    if (!SaveDialog1.Execute(*dialogs_, this))
        return;
    LongWork work(this);
    const rowsmith::Progress progress =
        work.fileProgress(QStringLiteral("保存中"), QStringLiteral("ファイルを保存しています..."),
                          WorkingLines().fileSize(), false);
    rowsmith::SaveLines(WorkingLines(), QFile::encodeName(SaveDialog1.FileName()).toStdString(),
                        FileFormat, ChosenLineBreak(), rowsmith::FileOps::System(), progress);
    FilePath = SaveDialog1.FileName();
    Modified = false;
    History->saved();
}

void TMainForm::Undo1Click() {
    History->undo(Modified);
}

void TMainForm::Redo1Click() {
    History->redo(Modified);
}

void TMainForm::N2Click() {
    Pane::Assign(ui->ListBox1, ComparisonLines());
    History->replaced();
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
    const rowsmith::LineSelection selection = Pane::Selection(ui->ListBox1);
    bool undoEnabled = ui->Undo1->isEnabled();
    LongWork work(this);
    rowsmith::RunConversion(
        options,
        {lines, selection, *UndoList, Modified, undoEnabled, History->history(),
         FileFormat.encoding},
        [this, &work](rowsmith::ErrorKind kind) {
            work.withNormalCursor([&] { ShowErrorMessage(kind, false); });
        },
        rowsmith::LeadBytesFor(HeldEncoding(FileFormat.encoding)),
        work.workProgress(QStringLiteral("変換中"), QStringLiteral("行を変換しています...")));
    ui->Undo1->setEnabled(undoEnabled);
    // As many lines as before: the pane keeps its selection, whatever its
    // size, its caret line and its scroll position.
    Pane::ModelOf(ui->ListBox1)->updateLines(lines);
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
    return Pane::ModelOf(ui->ListBox1)->lines();
}

const rowsmith::LineList& TMainForm::ComparisonLines() const {
    return Pane::ModelOf(ui->ListBox2)->lines();
}

int TMainForm::CheckFileAccess(const QString& FileName) const {
    return rowsmith::CheckFileAccess(QFile::encodeName(FileName).toStdString());
}

rowsmith::OptionState TMainForm::ReadTypedOptions() const {
    // Ticked states are read whether or not the control is enabled; a text
    // only where the pass will use it.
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
    numberFormat_->readInto(o);
    CharKinds->readInto(o);
    Replacements->readInto(o);
    const bool serial = o.CheckBoxT2;
    const bool strings = o.CheckBoxT3;
    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    o.EditR1 = serial ? text(ui->EditR1) : std::string();
    o.EditR2 = serial && o.RadioButtonR4 ? text(ui->EditR2) : std::string();
    o.EditR3 = serial ? text(ui->EditR3) : std::string();
    o.EditS1 = serial ? text(ui->EditS1) : std::string();
    o.EditM1 = strings && o.CheckBoxM1 ? text(ui->EditM1) : std::string();
    o.EditM2 = strings && serial && o.CheckBoxM2 ? text(ui->EditM2) : std::string();
    o.EditM3 = strings && o.CheckBoxM3 ? text(ui->EditM3) : std::string();
    return o;
}

rowsmith::OptionState TMainForm::ReadOptions(rowsmith::EncodingChoice heldChoice) const {
    rowsmith::OptionState o = ReadTypedOptions();
    const rowsmith::Encoding held =
        heldChoice.value_or(rowsmith::HeldEncoding(FileFormat.encoding));
    try {
        rowsmith::EncodeTypedTexts(o, held);
    } catch (const rowsmith::TypedTextError& e) {
        const std::string encoding(rowsmith::EncodingName(e.encoding()));
        // The fill character goes into the lines as one byte: a character of
        // more would leave half of it in every padded line.
        if (e.kind() == rowsmith::TypedTextError::Kind::FillNotOneByte)
            throw rowsmith::FillCharacterError(e.text(), encoding);
        // The message names the box by the caption the user sees beside it.
        const QAbstractButton* box = e.field() == rowsmith::TypedField::Fill
                                         ? static_cast<QAbstractButton*>(ui->RadioButtonR4)
                                     : e.field() == rowsmith::TypedField::Head ? ui->CheckBoxM1
                                     : e.field() == rowsmith::TypedField::AfterSerial
                                         ? ui->CheckBoxM2
                                         : ui->CheckBoxM3;
        throw rowsmith::EncodeError(box->text().toStdString(), e.text(), encoding, e.character());
    }
    return o;
}

CopiedJob TMainForm::CurrentJob() const {
    // What a pass would refuse is refused here too.
    ReadOptions();
    CopiedJob copied;
    copied.job.options = ReadTypedOptions();
    copied.job.encoding = ChosenEncoding();
    copied.job.lineBreak = ChosenLineBreak();
    copied.input = QFile::encodeName(FilePath).toStdString();
    return copied;
}

void TMainForm::ApplyJob(const rowsmith::Job& job, SelectLinesCommand& selectLines) {
    const rowsmith::OptionState& o = job.options;
    // A control is set as a click sets it, so that the rules of the panel
    // follow; one the rules keep disabled is only set.
    const auto set = [](QAbstractButton* button, bool on) {
        if (button->isChecked() == on)
            return;
        if (button->isEnabled())
            button->click();
        else
            button->setChecked(on);
    };
    set(ui->CheckBoxT1, o.CheckBoxT1);
    set(o.RadioButtonH1   ? ui->RadioButtonH1
        : o.RadioButtonH2 ? ui->RadioButtonH2
                          : ui->RadioButtonH3,
        true);
    set(ui->CheckBoxK1, o.CheckBoxK1);
    CharKinds->setKinds(o.Kinds);
    set(ui->CheckBoxP1, o.CheckBoxP1);
    Replacements->setRules(o.Replacements);
    set(ui->CheckBoxT2, o.CheckBoxT2);
    set(o.RadioButtonR2   ? ui->RadioButtonR2
        : o.RadioButtonR3 ? ui->RadioButtonR3
        : o.RadioButtonR4 ? ui->RadioButtonR4
                          : ui->RadioButtonR1,
        true);
    const auto number = [](const std::string& text, int otherwise) {
        try {
            return rowsmith::ParseWholeNumber(text);
        } catch (const rowsmith::Error&) {
            return otherwise;
        }
    };
    ui->UpDownR1->setPosition(number(o.EditR1, 1));
    ui->UpDownR2->setPosition(number(o.EditR3, 1));
    if (o.RadioButtonR4)
        ui->EditR2->setText(QString::fromStdString(o.EditR2));
    ui->EditS1->setText(QString::fromStdString(o.EditS1));
    numberFormat_->setSettings({o.ComboBoxN1, o.CheckBoxN1, number(o.EditN1, 1), o.CheckBoxN2});
    set(ui->CheckBoxT3, o.CheckBoxT3);
    set(ui->CheckBoxM1, o.CheckBoxM1);
    set(ui->CheckBoxM2, o.CheckBoxM2);
    set(ui->CheckBoxM3, o.CheckBoxM3);
    ui->EditM1->setText(QString::fromStdString(o.EditM1));
    ui->EditM2->setText(QString::fromStdString(o.EditM2));
    ui->EditM3->setText(QString::fromStdString(o.EditM3));
    // The rule of "行の選択" is offered as the dialog's last settings, and the
    // pass goes over the lines it selects.
    if (job.match) {
        selectLines.setLastSettings({job.match->kind, QString::fromStdString(job.match->pattern),
                                     job.match->invert, false});
        set(ui->RadioButton9, true);
    } else {
        set(ui->RadioButtonAll, true);
    }
    const auto chosen = std::find(std::begin(kChoosableEncodings), std::end(kChoosableEncodings),
                                  job.encoding.value_or(rowsmith::Encoding::ShiftJis));
    ui->ComboBoxE1->setCurrentIndex(
        job.encoding ? static_cast<int>(chosen - std::begin(kChoosableEncodings)) + 1 : 0);
    ui->ComboBoxE2->setCurrentIndex(job.lineBreak == rowsmith::LineBreak::Lf     ? 1
                                    : job.lineBreak == rowsmith::LineBreak::Keep ? 2
                                                                                 : 0);
}

rowsmith::EncodingChoice TMainForm::ChosenEncoding() const {
    const int index = ui->ComboBoxE1->currentIndex();
    if (index <= 0 || index > static_cast<int>(std::size(kChoosableEncodings)))
        return std::nullopt;
    return kChoosableEncodings[index - 1];
}

rowsmith::LineBreak TMainForm::ChosenLineBreak() const {
    // "CRLF", "LF", "元のまま": each line's own break, as it was read.
    switch (ui->ComboBoxE2->currentIndex()) {
    case 1:
        return rowsmith::LineBreak::Lf;
    case 2:
        return rowsmith::LineBreak::Keep;
    default:
        return rowsmith::LineBreak::CrLf;
    }
}

void TMainForm::ComboBoxE1Change() {
    // UTF-16 lines are held as UTF-8 and other lines as the file's bytes: a
    // change to or from UTF-16 waits for the next open.
    if (rowsmith::IsUtf16(FileFormat.encoding))
        return;
    rowsmith::EncodingChoice wanted = ChosenEncoding();
    if (!wanted) {
        // Found afresh from the lines as they are held, as an open finds it.
        LongWork work(this);
        wanted = rowsmith::DetectLineFormat(WorkingLines(), rowsmith::HeadBytes(FileFormat),
                                            rowsmith::LineBreakBytes(ChosenLineBreak()))
                     .encoding;
    }
    if (rowsmith::IsUtf16(*wanted))
        return;
    FileFormat.encoding = *wanted;
    ShowFileFormat();
}

void TMainForm::ShowFileFormat() {
    for (LinePane* pane : {ui->ListBox1, ui->ListBox2})
        Pane::ModelOf(pane)->setEncoding(FileFormat.encoding);
    ui->LabelE3->setText(QString::fromStdString(rowsmith::FormatName(FileFormat)));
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
                    ui->UpDownR2, ui->EditR2, ui->CheckBoxM2, ui->EditM2, ui->LabelS1, ui->EditS1,
                    ui->ButtonN1, ui->LabelN1},
                   false);
        return;
    }
    SetEnabled({ui->LabelD2, ui->RadioButtonR1, ui->RadioButtonR2, ui->RadioButtonR3,
                ui->RadioButtonR4, ui->LabelR3, ui->UpDownR2, ui->LabelS1, ui->EditS1, ui->ButtonN1,
                ui->LabelN1},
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
