#pragma once

#include <QTest>

#include <gtest/gtest.h>

// How long a test waits for something that must happen. It is a bound for a
// hang, not a timing: on a busy machine what takes milliseconds may take
// seconds, and a test fails only when the event never comes.
inline constexpr int hangBoundMs = 60000;

// Handles events until condition() holds; false when it still does not
// after hangBoundMs.
template <typename Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, hangBoundMs);
}

// QTest's QTRY_ macros only return from the test body when they time out,
// which GoogleTest counts as a pass; these fail the test instead.
#define EVENTUALLY_EQ(actual, expected)                                                                 \
    do {                                                                                                \
        (void)eventually([&] { return (actual) == (expected); });                                      \
        ASSERT_EQ(actual, expected);                                                                    \
    } while (false)

#define EVENTUALLY_TRUE(condition) ASSERT_TRUE(eventually([&] { return bool(condition); })) << #condition
