// Reaching and driving the main window's controls by their designer names.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Unit1.h"
#include "fake_dialogs.h"

// The control named `name` in `root`; throws (failing the test) when missing.
template <typename T = QWidget> T* Find(const QObject& root, const std::string& name) {
    T* found = root.findChild<T*>(QString::fromStdString(name));
    if (!found)
        throw std::runtime_error("no control named " + name);
    return found;
}

// The names that a dialog open over `window` shares with the window's own
// controls: while it is open, a control looked up by name in the window could
// be the dialog's.
inline std::vector<std::string> NamesShared(const QWidget& dialog, const QWidget& window) {
    std::vector<std::string> shared;
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        for (const QWidget* other : window.findChildren<QWidget*>(control->objectName()))
            if (other != control && !dialog.isAncestorOf(other)) {
                shared.push_back(control->objectName().toStdString());
                break;
            }
    }
    return shared;
}

// A main window answering its dialogs from `log`, shown on the offscreen screen.
struct ShownForm {
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    std::unique_ptr<TMainForm> form;

    ShownForm()
        : ShownForm([](std::shared_ptr<DialogLog> log) {
              return std::make_unique<FakeDialogs>(std::move(log));
          }) {}
    // Answered by the dialogs `makeDialogs(log)` makes instead.
    template <typename MakeDialogs>
    explicit ShownForm(MakeDialogs makeDialogs)
        : form(std::make_unique<TMainForm>(makeDialogs(log))) {
        form->show();
        QApplication::processEvents();
    }

    template <typename T = QWidget> T* operator()(const std::string& name) const {
        return Find<T>(*form, name);
    }

    // A mouse click on the button's indicator, with its option page shown first.
    void click(const std::string& name) const {
        auto* button = Find<QAbstractButton>(*form, name);
        ShowPageOf(button);
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
    }

    // Types `text` into the edit `name` as a paste would, replacing what it
    // held, with its option page shown first.
    void type(const std::string& name, const char* text) const {
        auto* line = Find<QLineEdit>(*form, name);
        ShowPageOf(line);
        line->selectAll();
        line->insert(QString::fromUtf8(text));
    }

    // A mouse click on the "up" or "down" arrow of an up-down.
    void clickArrow(const std::string& upDown, const std::string& arrow) const {
        auto* button = Find<QAbstractButton>(*Find(*form, upDown), arrow);
        ShowPageOf(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static void ShowPageOf(QWidget* control) {
        for (QWidget* page = control->parentWidget(); page && page->parentWidget();
             page = page->parentWidget()) {
            auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
            if (pages && pages->indexOf(page) >= 0)
                pages->setCurrentWidget(page);
        }
    }
};

// What a progress dialog showed while it was up.
struct ProgressSeen {
    QString caption, text;
    bool cancelButton = false;
    bool busyCursor = false;
};

// Looks at the window's progress dialog as soon as the window handles
// events, and cancels it when `cancel`.
inline void WatchProgress(const ShownForm& w, std::optional<ProgressSeen>& seen, bool cancel) {
    QTimer::singleShot(0, w.form.get(), [&w, &seen, cancel] {
        auto* dialog = w.form->findChild<QProgressDialog*>();
        if (!dialog || !dialog->isVisible())
            return;
        const QCursor* cursor = QApplication::overrideCursor();
        seen = ProgressSeen{dialog->windowTitle(), dialog->labelText(),
                            !dialog->findChildren<QPushButton*>().isEmpty(),
                            cursor && cursor->shape() == Qt::WaitCursor};
        if (cancel)
            dialog->cancel();
    });
}
