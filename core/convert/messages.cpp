/*
 * Maps each error kind to the caption and text of its message box; kinds 1 to 4 have their own,
 * and any other value gets the fallback pair.
 */
#include "core/convert/messages.h"

namespace rowsmith {

MessageText MessageFor(ErrorKind kind) {
    switch (kind) {
    case kFileNotFound:
        return {"ファイルロードエラー", "ファイルにアクセスできません"};
    case kNothingEnabled:
        return {"設定エラー", "変換項目が選択されていません"};
    case kTooManySelected:
        return {"選択範囲エラー", "選択項目が多すぎます"};
    case kSerialTooWide:
        return {"連番挿入エラー", "挿入番号が桁合わせ幅を超えました"};
    default:
        return {"Emergency!!", "Program Destroy!?"};
    }
}

} // namespace rowsmith
