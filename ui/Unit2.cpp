#include "Unit2.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "ModalInput.h"
#include "ui_Unit2.h"

TVersionForm* VersionForm = nullptr;

namespace {
constexpr int kFontPixels = 12;
constexpr int kTitlePixels = 27;
} // namespace

TVersionForm::TVersionForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TVersionForm>()) {
    ui->setupUi(this);
    // Pixel sizes do not survive the form file; the stored layout is at 96 dpi.
    QFont dialogFont = font();
    dialogFont.setPixelSize(kFontPixels);
    setFont(dialogFont);
    QFont titleFont = ui->Label1->font();
    titleFont.setPixelSize(kTitlePixels);
    ui->Label1->setFont(titleFont);
    // The caption bar carries no icon.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    setFixedSize(223, 82);
    ui->Label2->adjustSize();
}

TVersionForm::~TVersionForm() = default;

QLabel* TVersionForm::Image1() const {
    return ui->Image1;
}
QLabel* TVersionForm::Label1() const {
    return ui->Label1;
}
QLabel* TVersionForm::Label2() const {
    return ui->Label2;
}
QLabel* TVersionForm::Label3() const {
    return ui->Label3;
}

void TVersionForm::showEvent(QShowEvent* event) {
    // Centred on the screen each time, wherever the main window is.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (parentWidget() && parentWidget()->screen())
        screen = parentWidget()->screen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void ShowVersionDialog(QWidget* owner) {
    auto dialog = std::make_unique<TVersionForm>(owner);
    VersionForm = dialog.get();
    struct Forget {
        ~Forget() { VersionForm = nullptr; }
    } forget;
    // Only the dialog takes input until it is closed.
    const ModalInputGuard onlyTheDialog(dialog.get());
    dialog->exec();
}
