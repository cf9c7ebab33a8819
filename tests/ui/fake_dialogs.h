// Answers the window's message boxes and file dialogs in the tests and keeps
// a log of what was shown.
#pragma once

#include <QString>

#include <deque>
#include <memory>
#include <optional>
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
    std::deque<bool> answers;                   // for askYesNo, in order; No when none left
    std::deque<std::optional<QString>> choices; // for the file dialogs; cancel when none left
    // For the dialog "行の選択"; cancel when none left. `offered` keeps what
    // it showed each time it opened.
    std::deque<std::optional<SelectLinesSettings>> lineChoices;
    std::vector<SelectLinesSettings> offered;
};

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

    std::optional<SelectLinesSettings> selectLines(QWidget*,
                                                   const SelectLinesSettings& start) override {
        log_->shown.push_back(
            {DialogLog::Kind::SelectLines, QStringLiteral("行の選択"), start.text});
        log_->offered.push_back(start);
        return Next(log_->lineChoices).value_or(std::nullopt);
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
