#pragma once

// What the list benchmarks share: the record file of a busy receiver, a
// large ranking list, the window shown on one page, and the list laid out
// and painted as the user sees it.
#include "mainwindow/Window1.h"
#include "polling/ConnectionLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "RecordFileText.h"

#include <random>

namespace ListFillFixture {

constexpr int recordCount = 1'000'000;
constexpr int rankedReceivers = 72'000;

// The address sets of the two record files, by slot.
constexpr int manyAddresses = 200'000;
constexpr int fewAddresses = 1'000;

inline int addressesOfSlot(int slot)
{
    return slot == 0 ? manyAddresses : fewAddresses;
}

// The slot's record file: a million records (see recordFileText) from its
// address set; 200,000 draws of a million give about 198,650 distinct
// addresses, as on a busy public receiver.
inline void writeRecordFile(int slot)
{
    const QByteArray text = recordFileText(recordCount, addressesOfSlot(slot), 42 + unsigned(slot));
    QFile file(ConnectionLog::recordFilePath(slot));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// A ranking list body as the public service writes it.
inline QByteArray rankingList(int receivers)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> snr(0, 40);
    QByteArray out = "[\n";
    for (int i = 0; i < receivers; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "{\n\"id\":\"id" + n + "\",\n\"name\":\"Receiver " + n + " in some town\",\n\"snr\":\""
               + QByteArray::number(snr(random)) + "\",\n\"url\":\"http://kiwi" + n + ".example:8073\"\n},\n";
    }
    out += "]\n";
    return out;
}

// Resident memory in KiB, from /proc/self/status.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Shows a page without its tab-change handling (the Rankings page would
// start a download).
inline Window1 &shownWindow(int page)
{
    Window1 &window = window1();
    const QSignalBlocker blocker(window.TabPanelMain());
    window.TabPanelMain()->setCurrentIndex(page);
    return window;
}

// The view laid out and painted with its last row in sight, as the user
// sees the list once the handler has returned.
inline void layOutAndPaint(ListBox *list)
{
    QCoreApplication::processEvents();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    list->viewport()->repaint();
}

// What happens while the user looks at the list: posted work, deferred
// deletions included, runs to the end.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One click of "Generate" for one receiver's file (by address), to the filled view.
inline void clickGenerate(Window1 &window, int slot)
{
    window.PopupMenuUsageBy()->setCurrentIndex(0);
    window.PopupMenuUsageKiwis()->setCurrentIndex(slot + 1);
    window.PushButtonGenerateUsage()->click();
    layOutAndPaint(window.ListboxUsage());
}

} // namespace ListFillFixture
