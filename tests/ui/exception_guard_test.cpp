// A failure that escapes an event handler: shown in the exception dialog under
// the application title, and the program goes on.
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "ExceptionGuard.h"
#include "core/convert/errors.h"
#include "window_helpers.h"

namespace {

// Each case throws one message: text ending in a full stop, a space or a comma is shown as it is,
// as is the empty string, and any other text gets a "." added.
TEST(ExceptionDialog, MessageGetsAFullStopUnlessItEndsAtOrBelowOne) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"範囲チェックエラー", "範囲チェックエラー."},
        {"ファイル /tmp/a.txt は開けません", "ファイル /tmp/a.txt は開けません."},
        {"Out of memory", "Out of memory."},
        {"Code 7", "Code 7."},
        {"Already ends in a full stop.", "Already ends in a full stop."},
        {"Ends in a space ", "Ends in a space "},
        {"Ends in a comma,", "Ends in a comma,"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto log = std::make_shared<DialogLog>();
        FakeDialogs dialogs(log);
        // RunGuarded returns false when its body throws, so the failure stops here rather than in
        // the test.
        const bool ranToItsEnd = RunGuarded(dialogs, [&] { throw rowsmith::Error(c.message); });
        EXPECT_FALSE(ranToItsEnd);
        // The assertion ends the case before shown[0] is read if the dialog did not come exactly
        // once.
        ASSERT_EQ(log->shown.size(), 1u);
        EXPECT_EQ(log->shown[0].kind, DialogLog::Kind::Exception);
        EXPECT_EQ(log->shown[0].caption, QStringLiteral("Rowsmith"));
        EXPECT_EQ(log->shown[0].text, QString::fromUtf8(c.shown));
    }
}

TEST(ExceptionDialog, FailuresOfTheFamilyShowTheirOwnMessages) {
    auto log = std::make_shared<DialogLog>();
    FakeDialogs dialogs(log);
    RunGuarded(dialogs, [] { throw rowsmith::FileCreateError("/tmp/x.txt"); });
    RunGuarded(dialogs, [] { throw rowsmith::WriteError(); });
    ASSERT_EQ(log->shown.size(), 2u);
    EXPECT_EQ(log->shown[0].text, QStringLiteral("ファイル /tmp/x.txt を作成できません."));
    EXPECT_EQ(log->shown[1].text, QStringLiteral("ストリームへの書き込みエラー."));
    // A body that returns normally gives true and shows no dialog, so the log still holds two
    // entries.
    EXPECT_TRUE(RunGuarded(dialogs, [] {}));
    EXPECT_EQ(log->shown.size(), 2u);
}

// A handler that fails half way, clicked from the running event loop: what it
// did first stays done, the dialog comes, and the next commands work.
TEST(ExceptionDialog, ProgramGoesOnAfterAFailingHandler) {
    const ShownForm w;
    FakeDialogs dialogs(w.log);
    QPushButton failing(w.form.get());
    int started = 0;
    QObject::connect(&failing, &QPushButton::clicked, &failing, [&] {
        RunGuarded(dialogs, [&] {
            ++started;
            throw rowsmith::RangeError();
        });
    });

    QEventLoop loop;
    // The clicks run from inside loop.exec(), as a user's would from the running event loop;
    // loop.quit() ends it after the third.
    QTimer::singleShot(0, &loop, [&] {
        failing.click();
        failing.click();
        w.click("CheckBoxT1");
        loop.quit();
    });
    loop.exec();

    // Two means the step before the throw ran on each click, and the first failure did not stop
    // the second click.
    EXPECT_EQ(started, 2);
    ASSERT_EQ(w.log->shown.size(), 2u);
    for (const DialogLog::Entry& shown : w.log->shown) {
        EXPECT_EQ(shown.kind, DialogLog::Kind::Exception);
        EXPECT_EQ(shown.caption, QStringLiteral("Rowsmith"));
        EXPECT_EQ(shown.text, QStringLiteral("範囲チェックエラー."));
    }
    // LabelD1 enabled shows that the CheckBoxT1 click, made after both failures, still took
    // effect.
    EXPECT_TRUE(w("LabelD1")->isEnabled());
    EXPECT_TRUE(w.form->isVisible());
}

} // namespace
