/*
 * Checks ListText::copyText: each row's cells joined by tabs, every row ended with
 * TextUtil::lineEnd(), line ends inside a cell deleted, a lone carriage return kept, and no rows
 * giving an empty string.
 */
#include "mainwindow/ListText.h"
#include "platform/TextUtil.h"

#include <gtest/gtest.h>

TEST(ListText, CopyTextCases)
{
    const QString end = TextUtil::lineEnd();
    struct Case {
        const char *name;
        QList<QStringList> rows;
        QString expected;
    };
    const Case cases[] = {
        {"no rows", {}, QString()},
        {"four cells", {{"a", "b", "c", "d"}}, "a\tb\tc\td" + end},
        {"every row ends", {{"x"}, {"y"}}, "x" + end + "y" + end},
        {"line end inside a cell deleted", {{"ab" + end + "cd"}}, "abcd" + end},
        {"empty cells keep their tabs", {{"", "", "", ""}}, "\t\t\t" + end},
        {"empty one-column row", {{""}}, end},
        {"lone carriage return stays", {{"a\rb"}}, "a\rb" + end},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListText::copyText(c.rows), c.expected) << c.name;
}
