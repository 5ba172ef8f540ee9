#pragma once

#include "app/App.h"
#include "mainwindow/Window1.h"
#include "support/FakeReceiver.h"
#include "support/SettingsReset.h"

#include <QSignalBlocker>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A main window whose receivers, if any, all point at a local listener that
// this fixture owns, so whatever the window sends stays on this machine.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { resetSettings(); }

    void TearDown() override
    {
        window.reset();
        resetSettings();
    }

    // The port of local listener i, started on first use; connections to it
    // are accepted and never answered.
    QString sinkPort(int i = 0)
    {
        while (int(sinks.size()) <= i) {
            auto sink = std::make_unique<QTcpServer>();
            EXPECT_TRUE(sink->listen(QHostAddress::LocalHost, 0));
            sinks.push_back(std::move(sink));
        }
        return QString::number(sinks.at(i)->serverPort());
    }

    // Configures n receivers at 127.0.0.1, receiver i on listener i.
    void configureReceivers(int n)
    {
        QStringList addresses;
        QStringList ports;
        for (int i = 0; i < n; ++i) {
            addresses << QStringLiteral("127.0.0.1");
            ports << sinkPort(i);
        }
        setReceivers(addresses, ports);
    }

    // For a fake receiver of the test's that the window polls too (for its
    // SNR history, say): its /users and /status go unanswered, as the
    // listeners' do. The program hands a polling reply to its one main
    // window, window1(), not to this test's: a reply would open that window
    // beside this one, shown and polling, for the tests after this one. A
    // receiver whose address carries a path is polled below it.
    static void answerNoPolls(FakeReceiver &receiver, const QByteArray &below = {})
    {
        FakeReceiver::Response never;
        never.noAnswer = true;
        receiver.setOverride(below + "/users", never);
        receiver.setOverride(below + "/status", never);
    }

    Window1 &open()
    {
        window = std::make_unique<Window1>();
        return *window;
    }

    // Shows a page without running the tab-change handling (which may
    // download from outside addresses).
    void showPage(int page)
    {
        const QSignalBlocker blocker(window->TabPanelMain());
        window->TabPanelMain()->setCurrentIndex(page);
    }

    // Appends a row to the Setup list as the user would type it.
    void addSetupRow(const QString &address, const QString &port)
    {
        ListBox *list = window->ListboxSetup();
        const int row = list->addRow(address);
        list->setCellText(row, 1, port);
    }

    std::unique_ptr<Window1> window;
    std::vector<std::unique_ptr<QTcpServer>> sinks;
};
