/*
 * Exercises the warning check that turns certain Qt warnings into nonfatal test failures.
 * EXPECT_NONFATAL_FAILURE from gtest-spi catches the failure that using an unopened QBuffer
 * raises. AllowedQtWarnings excuses only the messages it lists, and only while it exists.
 * marksAFault decides which messages count as faults.
 */
#include "support/QtWarningCheck.h"

#include <QBuffer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// The check every test program runs under: a misuse Qt only warns about fails
// the test that made it, unless the test allowed it; other warnings print.
TEST(QtWarningCheck, AClosedDeviceUsedFailsTheTestUnlessAllowed)
{
    QBuffer closed;
    EXPECT_NONFATAL_FAILURE(closed.read(1), "QIODevice::read (QBuffer): device not open");
    EXPECT_NONFATAL_FAILURE(closed.write("x"), "QIODevice::write (QBuffer): device not open");
    {
        // Only the read message is allowed, so the write below still fails, and once this scope
        // ends the read fails again.
        const AllowedQtWarnings allowed({QStringLiteral("QIODevice::read (QBuffer): device not open")});
        EXPECT_EQ(closed.read(1), QByteArray());
        EXPECT_NONFATAL_FAILURE(closed.write("x"), "QIODevice::write (QBuffer): device not open");
    }
    EXPECT_NONFATAL_FAILURE(closed.read(1), "QIODevice::read (QBuffer): device not open");
    // This message is not on the fault list, so it only prints. Were it a fault, the test itself
    // would fail, since nothing catches it.
    qWarning("A warning of the program's own");
}

TEST(QtWarningCheck, KnowsTheWarningsThatMarkAFault)
{
    for (const char *fault : {"QIODevice::read (QTcpSocket): device not open",
                              "QObject::startTimer: Timers cannot be started from another thread",
                              "QObject::killTimer: Timers cannot be stopped from another thread",
                              "QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread"})
        EXPECT_TRUE(QtWarningCheck::marksAFault(QString::fromLatin1(fault))) << fault;
    // A plugin's limitation is not a misuse by the program, so it must not fail tests.
    EXPECT_FALSE(QtWarningCheck::marksAFault(QStringLiteral("This plugin does not support raise()")));
}
