// The commands "変換設定を保存(&V)..." and "変換設定を読み込む(&L)...": the
// window's settings kept in a job file (one argument of rowsmith-cli a
// line), and set again from one.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/job/job.h"

class Dialogs;
class QWidget;

class JobFileCommands : public QObject {
    Q_OBJECT

public:
    // `current` gives the window's settings as a job; `apply` sets the
    // window's controls from one. Boxes and file dialogs go through
    // `dialogs`, over `window`.
    JobFileCommands(QWidget* window, Dialogs& dialogs, std::function<rowsmith::Job()> current,
                    std::function<void(const rowsmith::Job&)> apply);

    void save();
    void load();

    // The job of the file `path` as the window can take it; none after a box
    // that names the file and the line of what is wrong: a file that cannot
    // be read, a malformed line, an option the window does not have (--lines,
    // --numbered-before), a value out of range.
    static std::optional<rowsmith::Job> ReadForWindow(QWidget* window, Dialogs& dialogs,
                                                      const QString& path);

private:
    QWidget* window_;
    Dialogs& dialogs_;
    std::function<rowsmith::Job()> current_;
    std::function<void(const rowsmith::Job&)> apply_;
};

// The file dialogs' filters for job files.
QStringList JobFileFilters();
