#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/messages.h"

using namespace rowsmith;

TEST(MessageCatalogue, KindsAndFallback) {
    struct Row {
        ErrorKind kind;
        std::string_view caption, text;
    };
    const Row rows[] = {
        {1, "ファイルロードエラー", "ファイルにアクセスできません"},
        {2, "設定エラー", "変換項目が選択されていません"},
        {3, "選択範囲エラー", "選択項目が多すぎます"},
        {4, "連番挿入エラー", "挿入番号が桁合わせ幅を超えました"},
        {0, "Emergency!!", "Program Destroy!?"},
        {5, "Emergency!!", "Program Destroy!?"},
        {-1, "Emergency!!", "Program Destroy!?"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MessageFor(r.kind).caption, r.caption) << r.kind;
        EXPECT_EQ(MessageFor(r.kind).text, r.text) << r.kind;
    }
}

TEST(Errors, CarryTheirTexts) {
    EXPECT_STREQ(FileOpenError("/tmp/a.txt").what(), "ファイル /tmp/a.txt は開けません");
    EXPECT_STREQ(FileCreateError("b.txt").what(), "ファイル b.txt を作成できません");
    EXPECT_STREQ(WriteError().what(), "ストリームへの書き込みエラー");
    EXPECT_STREQ(RangeError().what(), "範囲チェックエラー");
    EXPECT_STREQ(ConvertError("1a").what(), "'1a' は整数ではありません");
}

TEST(ExceptionDialogText, AddsAFullStopAfterCharactersAboveIt) {
    struct Row {
        std::string_view message, shown;
    };
    const Row rows[] = {
        {"範囲チェックエラー", "範囲チェックエラー."},
        {"ends in a letter", "ends in a letter."},
        {"digit 7", "digit 7."},
        {"already.", "already."},
        {"space ", "space "},
        {"comma,", "comma,"},
        {"slash/", "slash/."},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExceptionDialogText(r.message), r.shown) << r.message;
}
