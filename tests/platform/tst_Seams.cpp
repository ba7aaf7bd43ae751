/*
 * Checks the two test seams that stand in for user dialogs and fatal stops. While a
 * ScopedMessageAnswerer lives, dialogs are answered from its queue and their texts and requests
 * are recorded in call order. A nested answerer takes over until it is destroyed, and then the
 * outer one receives again. ScopedFatalErrorCatcher turns FatalError into a FatalErrorCalled
 * exception. Without a catcher, the process exits with FatalExitCode.
 */
#include "Fatal.h"
#include "Messages.h"

#include <gtest/gtest.h>

TEST(MessageSeam, AnswererRecordsTextsAndAnswersInOrder)
{
    ScopedMessageAnswerer answerer;
    // Only the first dialog takes this queued answer; the next two find the queue empty.
    answerer.answer(MessageButton::No);
    EXPECT_EQ(ShowMessageDialog("Save?", MessageKind::Confirmation,
                                MessageButton::Yes | MessageButton::No | MessageButton::Cancel),
              MessageButton::No);
    // Queue empty: the request's own default, else its first button.
    EXPECT_EQ(ShowMessageDialog("Retry?", MessageKind::Error,
                                MessageButton::Abort | MessageButton::Retry, MessageButton::Retry),
              MessageButton::Retry);
    // No queue and no default given, so the first button of Yes | No is returned.
    EXPECT_EQ(ShowMessageDialog("Go?", MessageKind::Confirmation,
                                MessageButton::Yes | MessageButton::No),
              MessageButton::Yes);
    // Plain messages are recorded in the same list as dialogs, after them in call order.
    ShowMessage("plain");
    EXPECT_EQ(answerer.texts(), QStringList({"Save?", "Retry?", "Go?", "plain"}));
    EXPECT_EQ(answerer.requests().at(0).kind, MessageKind::Confirmation);
}

TEST(MessageSeam, NestedAnswererRestoresThePreviousOne)
{
    ScopedMessageAnswerer outer;
    {
        ScopedMessageAnswerer inner;
        ShowMessage("inner");
        EXPECT_EQ(inner.texts(), QStringList({"inner"}));
    }
    // The inner answerer is gone, so this text reaches the outer one and "inner" never does.
    ShowMessage("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

TEST(FatalSeam, CatcherTurnsTheCallIntoAnException)
{
    ScopedFatalErrorCatcher catcher;
    try {
        FatalError("Maximum number of parameters exceeded!");
        // Reached only if FatalError returns instead of throwing.
        FAIL() << "FatalError returned";
    } catch (const FatalErrorCalled &e) {
        EXPECT_EQ(e.text(), "Maximum number of parameters exceeded!");
    }
}

TEST(FatalSeamDeathTest, DefaultHandlerExitsNonZero)
{
    // The threadsafe style starts the test binary again for the child instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with FatalExitCode and print "boom" to stderr.
    EXPECT_EXIT(FatalError("boom"), ::testing::ExitedWithCode(FatalExitCode), "boom");
}
