/*
 * Checks the user-facing texts: MessageFor maps each ErrorKind to a caption and a text, and every
 * kind outside 1 to 4 falls back to one emergency pair. Each error class builds its what() from
 * its arguments. ExceptionDialogText leaves a message unchanged when it is empty or ends in "。",
 * ".", "," or a space, and otherwise appends ".".
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/convert/errors.h"
#include "core/convert/messages.h"

using namespace rowsmith;

TEST(MessageCatalogue, KindsAndFallback) {
    struct Row {
        ErrorKind kind;
        std::string_view caption, text;
    };
    // Kinds 0, 5 and -1 lie below and above the known range 1 to 4, so the fallback is checked on
    // both sides of it.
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
        // Streaming r.kind into the assertion names the failing kind in the message.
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

// The messages this program added end their sentence with "。", and the
// dialog adds nothing behind it; those above keep the dialog's ".".
TEST(Errors, OwnMessagesEndInAJapaneseFullStop) {
    struct Row {
        std::string message, shown;
    };
    // Each what() is copied into a std::string before the temporary exception is destroyed. An
    // upper bound of INT64_MAX turns the bracketed range into an open "1 以上" with no upper end.
    const Row rows[] = {
        {EncodeError("☃").what(), "「☃」には Shift-JIS で表せない文字があります。"},
        {EncodeError("先頭", "☃", "EUC-JP", "☃").what(),
         "先頭 の「☃」には EUC-JP で表せない文字「☃」があります。"},
        {EncodingError("a.txt", "UTF-16LE").what(),
         "ファイル a.txt は正しい UTF-16LE のテキストではありません。"},
        {FillCharacterError("ｱ", "UTF-8").what(),
         "埋め文字「ｱ」は UTF-8 で 1 バイトの文字ではありません。"},
        {UnwritableNumberError(4, 21, "丸数字", "Shift_JIS", 1, 20).what(),
         "4 行目に付く番号 21 は丸数字では書けません（Shift_JIS で書ける丸数字は 1 から 20 "
         "まで）。"},
        {UnwritableNumberError(1, 0, "英大文字", "UTF-16LE", 1, INT64_MAX).what(),
         "1 行目に付く番号 0 は英大文字では書けません（UTF-16LE で書ける英大文字は 1 以上）。"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.message, r.shown);
        // ExceptionDialogText adds nothing here because every one of these messages ends in "。".
        EXPECT_EQ(ExceptionDialogText(r.message), r.shown);
    }
}

TEST(ExceptionDialogText, AddsAFullStopAfterCharactersAboveIt) {
    struct Row {
        std::string_view message, shown;
    };
    // "、" and "）" still get a "." appended, so only "。", ".", ",", a trailing space and the empty
    // string leave a message unchanged.
    const Row rows[] = {
        {"範囲チェックエラー", "範囲チェックエラー."},
        {"ファイル a.txt は開けません", "ファイル a.txt は開けません."},
        {"文です。", "文です。"},
        {"括弧）", "括弧）."},
        {"句点でない、", "句点でない、."},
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
