// Answers the window's message boxes and file dialogs in the tests and keeps
// a log of what was shown.
#pragma once

#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "Dialogs.h"

struct DialogLog {
    enum class Kind { Message, Question, Exception, Open, Save, SelectLines };
    struct Entry {
        Kind kind;
        QString caption; // the title of a file dialog
        QString text;    // the name a file dialog offered
    };
    std::vector<Entry> shown;
    std::deque<bool> answers; // for askYesNo, in order; No when none left
    // For askChoice (logged as a Question), the index of the button pressed,
    // in order; the last button (the safe one) when none left.
    std::deque<int> picks;
    std::deque<std::optional<QString>> choices; // for the file dialogs; cancel when none left
    // For the open dialog of many files (logged as Open); cancel when none left.
    std::deque<QStringList> fileLists;
    // For the dialog "行の選択": its presses of "選択", in order, each with the
    // settings given. After a press that selected nothing the dialog is still
    // open and takes the next; nothing, or none left, is its cancel.
    // `offered` keeps what it showed each time it opened, `outcomes` what each
    // press came to.
    std::deque<std::optional<SelectLinesSettings>> lineChoices;
    std::vector<SelectLinesSettings> offered;
    std::vector<SelectLinesOutcome> outcomes;
};

// For the tests' failure messages.
inline void PrintTo(const SelectLinesOutcome& outcome, std::ostream* out) {
    *out << (outcome.selected ? "selected" : "nothing selected");
    if (outcome.errorAt)
        *out << ", error at " << *outcome.errorAt;
}

class FakeDialogs : public Dialogs {
public:
    explicit FakeDialogs(std::shared_ptr<DialogLog> log) : log_(std::move(log)) {}

    void message(QWidget*, const QString& caption, const QString& text) override {
        log_->shown.push_back({DialogLog::Kind::Message, caption, text});
    }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override {
        log_->shown.push_back({DialogLog::Kind::Question, caption, text});
        return Next(log_->answers).value_or(false);
    }
    int askChoice(QWidget*, const QString& caption, const QString& text,
                  const QStringList& buttons) override {
        log_->shown.push_back({DialogLog::Kind::Question, caption, text});
        return Next(log_->picks).value_or(static_cast<int>(buttons.size()) - 1);
    }
    void exceptionDialog(QWidget*, const QString& caption, const QString& text) override {
        log_->shown.push_back({DialogLog::Kind::Exception, caption, text});
    }
    std::optional<QString> openFileName(QWidget*, const FileDialogSettings& settings) override {
        log_->shown.push_back({DialogLog::Kind::Open, settings.title, settings.fileName});
        return Next(log_->choices).value_or(std::nullopt);
    }
    std::optional<QString> saveFileName(QWidget*, const FileDialogSettings& settings) override {
        log_->shown.push_back({DialogLog::Kind::Save, settings.title, settings.fileName});
        return Next(log_->choices).value_or(std::nullopt);
    }
    QStringList openFileNames(QWidget*, const FileDialogSettings& settings) override {
        log_->shown.push_back({DialogLog::Kind::Open, settings.title, settings.fileName});
        return Next(log_->fileLists).value_or(QStringList());
    }
    // Logged as an open dialog; answered from `choices`.
    std::optional<QString> folderName(QWidget*, const FileDialogSettings& settings) override {
        log_->shown.push_back({DialogLog::Kind::Open, settings.title, settings.fileName});
        return Next(log_->choices).value_or(std::nullopt);
    }

    // The boxes a press shows go over `parent`: there is no dialog window.
    bool selectLines(QWidget* parent, const SelectLinesSettings& start,
                     const TrySelectLines& tryThem) override {
        log_->shown.push_back(
            {DialogLog::Kind::SelectLines, QStringLiteral("行の選択"), start.text});
        log_->offered.push_back(start);
        for (;;) {
            const std::optional<SelectLinesSettings> press =
                Next(log_->lineChoices).value_or(std::nullopt);
            if (!press)
                return false;
            log_->outcomes.push_back(tryThem(*press, parent));
            if (log_->outcomes.back().selected)
                return true;
        }
    }

private:
    template <typename T> static std::optional<T> Next(std::deque<T>& queue) {
        std::optional<T> next;
        if (!queue.empty()) {
            next.emplace(std::move(queue.front()));
            queue.pop_front();
        }
        return next;
    }

    std::shared_ptr<DialogLog> log_;
};
