#include "FailureText.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "core/convert/errors.h"

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The file as a sentence names it, a particle to follow: "ファイル /a/b.txt ",
// "このファイル" for the one the text is shown beside, or standard input or
// output when it has no name.
QString Named(const rowsmith::FileFailure& f, std::string_view shownBeside,
              const QString& standard) {
    if (f.file.empty())
        return standard;
    if (f.file == shownBeside)
        return QStringLiteral("このファイル");
    return QStringLiteral("ファイル %1 ").arg(FromUtf8(f.file));
}

// The cause an error number stands for, as a sentence; empty for none.
QString Cause(int error) {
    switch (error) {
    case 0:
        return {};
    case EROFS:
        return QStringLiteral("読み取り専用です。");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("空き容量が足りません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("権限がありません。");
    case ENOENT:
        return QStringLiteral("見つかりません。");
    default:
        // The system's text may be English: it goes in parentheses.
        return QStringLiteral("システムのエラーです（%1）。")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString FaultText(rowsmith::EncodingFault fault) {
    switch (fault) {
    case rowsmith::EncodingFault::OddByteCount:
        return QStringLiteral("バイト数が奇数です。");
    case rowsmith::EncodingFault::LoneSurrogate:
        return QStringLiteral("対になっていないサロゲートがあります。");
    case rowsmith::EncodingFault::None:
        break;
    }
    return {};
}

} // namespace

QString FailureText(const rowsmith::FileFailure& f, std::string_view shownBeside) {
    using Kind = rowsmith::FailureKind;
    const QString in = Named(f, shownBeside, QStringLiteral("標準入力"));
    const QString out = Named(f, shownBeside, QStringLiteral("標準出力"));
    const QString cause = Cause(f.error);
    switch (f.kind) {
    case Kind::CannotOpen:
        return QStringLiteral("%1を開けません。").arg(in) + cause;
    case Kind::CannotRead:
        return QStringLiteral("%1を読み込めません。").arg(in) + cause;
    case Kind::NotRegularFile:
        return QStringLiteral("%1は通常のファイルではないため、変換しません。").arg(in);
    case Kind::NotText:
        return QStringLiteral(
                   "%1はテキストファイルではないため（NUL バイトを含みます）、元のままにしました。")
            .arg(in);
    case Kind::NotValidEncoding:
        return QStringLiteral("%1は %2 として正しくありません。")
                   .arg(in, f.detail.empty() ? QStringLiteral("UTF-16") : FromUtf8(f.detail)) +
               FaultText(f.fault);
    case Kind::CannotWrite:
        return QStringLiteral("%1に書き込めません。").arg(out) + cause;
    case Kind::CannotCreate:
        return QStringLiteral("%1を作成できません。").arg(out) + cause;
    case Kind::ReadOnly:
        // The file's own mode or its file system: read-only either way.
        return QStringLiteral("%1に書き込めません。読み取り専用です。").arg(out);
    case Kind::NoTemporaryFile:
        return (f.detail.empty()
                    ? QStringLiteral("%1を控える一時ファイルを作成できません。").arg(in)
                    : QStringLiteral("%1を控える一時ファイルをフォルダー %2 に作成できません。")
                          .arg(in, FromUtf8(f.detail))) +
               cause;
    case Kind::CannotHoldOutput:
        return QStringLiteral("番号が書けると分かるまで出力を控える一時ファイルを使えません。") +
               cause;
    case Kind::TargetIsSource:
        return QStringLiteral("%1は変換するファイルの一つのため、書き込みません。").arg(out);
    case Kind::TargetWrittenThisRun:
        return QStringLiteral("%1には同じ名前のファイルをこの実行で書いたため、書き込みません。")
            .arg(out);
    case Kind::NotWritableAsUtf16:
        return QStringLiteral(
                   "%1に書き込めません。UTF-8 ではないバイトを含む行があり、%2 では書けません。")
            .arg(out, FromUtf8(f.detail));
    }
    return QStringLiteral("%1を変換できません。").arg(in) + cause;
}

QString FailureText(const std::exception_ptr& failure, std::string_view shownBeside) {
    try {
        std::rethrow_exception(failure);
    } catch (const rowsmith::FileConversionError& e) {
        return FailureText(e.failure(), shownBeside);
    } catch (const rowsmith::Error& e) {
        // The program's own errors carry their Japanese message, which the
        // exception dialog shows as it stands; here it is a sentence.
        QString text = FromUtf8(e.what());
        if (!text.endsWith(QStringLiteral("。")))
            text += QStringLiteral("。");
        return text;
    } catch (...) {
        return QStringLiteral("予期しないエラーで変換できませんでした。");
    }
}
