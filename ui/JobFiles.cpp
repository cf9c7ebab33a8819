/*
 * Saves the window's settings to a job file and reads them back. save() takes the current job,
 * turns it into text, asks for a path (adding .rsjob when it has no suffix) and writes it through
 * QSaveFile. load() asks for a path and passes the job that ReadForWindow returns to apply_.
 * ReadForWindow reads the bytes, splits them into arguments with their line numbers, parses them
 * as the batch command does, and refuses the options the window lacks. Each failure it checks for
 * ends in one box naming the file and, where known, the line. Both commands run their work inside
 * RunGuarded.
 */
#include "JobFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <charconv>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ExceptionGuard.h"
#include "core/job/arguments.h"
#include "core/job/job_file.h"
#include "core/job/option_table.h"

namespace {

// The title of every box these commands show.
const QString kTitle = QStringLiteral("変換設定");

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What is wrong with a line, in the window's words.
QString Reason(const rowsmith::UsageError& e) {
    // The error's arguments by position; arg(i) gives an empty string past the end, so a short
    // list never reads out of range.
    const auto& a = e.args();
    const auto arg = [&a](std::size_t i) { return i < a.size() ? FromUtf8(a[i]) : QString(); };
    using K = rowsmith::UsageKind;
    switch (e.kind()) {
    case K::JobFileNotUtf8:
        return QStringLiteral("UTF-8 ではありません");
    case K::JobFileBadEscape:
        return QStringLiteral("「%1」は使えない書き方です").arg(arg(2));
    case K::JobFileNotAnOption:
        return QStringLiteral("「%1」は変換設定ではありません").arg(arg(2));
    case K::JobFileNeedsValue:
        return QStringLiteral("%1 の値がありません").arg(arg(2));
    case K::UnknownOption:
        return QStringLiteral("%1 は知らない設定です").arg(arg(0));
    case K::NotInRange:
        return QStringLiteral("%1 の %2 は %3 から %4 までの整数ではありません")
            .arg(arg(0), arg(1), arg(2), arg(3));
    case K::NotOneOf:
        return QStringLiteral("%1 の %2 は %3 のどれでもありません").arg(arg(0), arg(1), arg(2));
    case K::Needs:
        return QStringLiteral("%1 には %2 が必要です").arg(arg(0), arg(1));
    case K::BadPattern:
        return QStringLiteral("%1 の %2 は正しい正規表現ではありません: %3（%4 文字目）")
            .arg(arg(0), arg(1), arg(2), arg(3));
    default:
        // The batch command's wording, naming the option and the value.
        return FromUtf8(e.what());
    }
}

// The line of the last argument that names `option` (its long name), 0 for none.
std::size_t LineOf(const std::vector<rowsmith::JobFileArgument>& args, std::string_view option) {
    std::size_t line = 0;
    for (const rowsmith::JobFileArgument& arg : args) {
        const rowsmith::OptionSpec* spec = rowsmith::FindOption(
            std::string_view(arg.text).substr(0, std::string_view(arg.text).find('=')));
        if (spec && spec->longName == option)
            line = arg.line;
    }
    return line;
}

} // namespace

// The job-file filter comes first, so the dialogs offer it first.
QStringList JobFileFilters() {
    return {QStringLiteral("変換設定ファイル (*.rsjob)"), QStringLiteral("すべてのファイル (*)")};
}

JobFileCommands::JobFileCommands(QWidget* window, Dialogs& dialogs,
                                 std::function<rowsmith::Job()> current,
                                 std::function<void(const rowsmith::Job&)> apply)
    : QObject(window), window_(window), dialogs_(dialogs), current_(std::move(current)),
      apply_(std::move(apply)) {}

void JobFileCommands::save() {
    RunGuarded(dialogs_, [this] {
        // What the pass would refuse is refused before a file is chosen.
        const rowsmith::Job job = current_();
        // Written to text before the dialog, so a job that cannot be written stops here with no
        // file chosen.
        const std::string text = rowsmith::WriteJobFile(job);
        const std::optional<QString> path = dialogs_.saveFileName(
            window_, {QStringLiteral("変換設定を保存"), JobFileFilters(), {}});
        if (!path)
            return;
        QString target = *path;
        // Only a name with no suffix gets one: "out" becomes "out.rsjob", "out.txt" stays as it
        // is.
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".rsjob");
        // Written whole beside the file and renamed over it: a failure leaves
        // the file as it was.
        QSaveFile file(target);
        // A short write counts as a failure too; after a failed open or write, commit() is never
        // called, so the temporary file is dropped.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.commit()) {
            dialogs_.message(window_, kTitle,
                             QStringLiteral("変換設定ファイル %1 を書けません: %2。")
                                 .arg(QFileInfo(target).fileName(), file.errorString()));
        }
    });
}

void JobFileCommands::load() {
    // A cancelled dialog returns nothing and load() ends before RunGuarded, with nothing applied.
    const std::optional<QString> path = dialogs_.openFileName(
        window_, {QStringLiteral("変換設定を読み込む"), JobFileFilters(), {}});
    if (!path)
        return;
    RunGuarded(dialogs_, [&] {
        if (const std::optional<rowsmith::Job> job = ReadForWindow(window_, dialogs_, *path))
            apply_(*job);
    });
}

// Static, so a job file can be read for a window without a JobFileCommands.
std::optional<rowsmith::Job> JobFileCommands::ReadForWindow(QWidget* window, Dialogs& dialogs,
                                                            const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto tell = [&](std::size_t line, const QString& reason) {
        dialogs.message(window, kTitle,
                        line > 0 ? QStringLiteral("変換設定ファイル %1 の %2 行目: %3。")
                                       .arg(name)
                                       .arg(line)
                                       .arg(reason)
                                 : QStringLiteral("変換設定ファイル %1: %2。").arg(name, reason));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file could not be opened: there is no line to name.
        tell(0, QStringLiteral("読めません（%1）").arg(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    std::vector<rowsmith::JobFileArgument> args;
    try {
        args = rowsmith::ReadJobFile(std::string_view(bytes.constData(), bytes.size()),
                                     name.toStdString());
    } catch (const rowsmith::UsageError& e) {
        // The errors of a job file's lines give the file, then the line.
        const auto& a = e.args();
        std::size_t line = 0;
        // args[1] holds the line number as text. If it is not a number, from_chars leaves line at
        // 0, and the box names no line.
        if (a.size() > 1)
            std::from_chars(a[1].data(), a[1].data() + a[1].size(), line);
        tell(line, Reason(e));
        return std::nullopt;
    }
    // The views point into the strings in args, which stay alive until this function returns.
    std::vector<std::string_view> words;
    for (const rowsmith::JobFileArgument& arg : args)
        words.emplace_back(arg.text);
    rowsmith::Job job;
    try {
        job = rowsmith::ParseArguments(words).job;
    } catch (const rowsmith::UsageError& e) {
        // The first argument of a parse error is looked up as an option's long name to find its
        // line; an error with no arguments names no line.
        tell(e.args().empty() ? 0 : LineOf(args, e.args()[0]), Reason(e));
        return std::nullopt;
    }
    // The options the window has no control for.
    for (const auto& [id, given] :
         {std::pair{rowsmith::OptionId::Lines, job.lines.has_value()},
          std::pair{rowsmith::OptionId::NumberedBefore, job.numberedBefore.has_value()}}) {
        if (!given)
            continue;
        // This name hides the file name only inside the loop; tell captured the outer one and
        // still names the file.
        const std::string_view name = rowsmith::Option(id).longName;
        tell(LineOf(args, name),
             QStringLiteral("%1 はこのウィンドウにない設定です").arg(FromUtf8(name)));
        return std::nullopt;
    }
    // Reached only when the file read, parsed and asked for neither --lines nor --numbered-before.
    return job;
}
