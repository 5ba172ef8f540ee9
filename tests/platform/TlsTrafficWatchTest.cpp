#include "platform/TlsTrafficWatch.h"

#include <gtest/gtest.h>

#include <functional>

// What the watch lets a connection carry besides its page, record by
// record as the TLS library reports them. The sizes are a TLS 1.3
// connection's: 5 bytes of header, 1 of content type and 16 of tag.

namespace {

constexpr qint64 tls13Overhead = 22;

// A record of the page with bytes of it, read and delivered.
void pageRecord(TlsTrafficWatch &watch, qint64 bytes, qint64 padding = 0)
{
    watch.recordReceived(bytes + tls13Overhead + padding);
    watch.delivered(bytes);
}

// A key update that asks for one back, and the client's answer.
void keyUpdateAnswered(TlsTrafficWatch &watch)
{
    watch.recordReceived(27);
    watch.recordSent(27);
}

void request(TlsTrafficWatch &watch, qint64 bytes)
{
    watch.requestStarting();
    watch.recordSent(bytes + tls13Overhead);
    watch.requested(bytes);
}

} // namespace

TEST(TlsTrafficWatch, EndsAConnectionOnlyPastItsBound)
{
    const struct {
        const char *name;
        std::function<void(TlsTrafficWatch &)> traffic;
        const char *refusedFor; // nullptr: goes on
    } cases[] = {
        {"a page in records of a byte each",
         [](TlsTrafficWatch &watch) {
             request(watch, 200);
             for (int record = 0; record < 100'000; ++record)
                 pageRecord(watch, 1);
         },
         nullptr},
        {"session tickets, a few key updates and close_notify",
         [](TlsTrafficWatch &watch) {
             watch.recordReceived(250);
             watch.recordReceived(250);
             request(watch, 200);
             for (int update = 0; update < 20; ++update) {
                 keyUpdateAnswered(watch);
                 pageRecord(watch, 16 * 1024);
             }
             watch.recordReceived(24);
         },
         nullptr},
        {"key updates without end and no page",
         [](TlsTrafficWatch &watch) {
             request(watch, 200);
             for (int update = 0; update < 400; ++update)
                 keyUpdateAnswered(watch);
         },
         "bytes of records that carry no page"},
        {"key updates between bytes of the page",
         [](TlsTrafficWatch &watch) {
             for (int update = 0; update < 400; ++update) {
                 keyUpdateAnswered(watch);
                 pageRecord(watch, 1);
             }
         },
         "bytes of records that carry no page"},
        {"a byte of page in records padded to their largest",
         [](TlsTrafficWatch &watch) {
             for (int record = 0; record < 2; ++record)
                 pageRecord(watch, 1, 16 * 1024);
         },
         "bytes of records that carry no page"},
        {"empty records",
         [](TlsTrafficWatch &watch) {
             for (int record = 0; record < 1000; ++record)
                 watch.recordReceived(tls13Overhead);
         },
         "bytes of records that carry no page"},
        {"a record of the page still being read",
         [](TlsTrafficWatch &watch) { watch.recordReceived(16 * 1024 + tls13Overhead + 255); },
         nullptr},
        {"a HelloRequest in the middle of the reply",
         [](TlsTrafficWatch &watch) {
             request(watch, 200);
             pageRecord(watch, 100);
             watch.helloRequestReceived();
         },
         "second handshake"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TlsTrafficWatch watch;
        // The handshake's own records are not counted.
        for (int record = 0; record < 10; ++record)
            watch.recordReceived(16 * 1024);
        watch.handshakeFinished();
        c.traffic(watch);
        if (c.refusedFor)
            EXPECT_TRUE(watch.refusal().contains(QLatin1String(c.refusedFor))) << watch.refusal().toStdString();
        else
            EXPECT_EQ(watch.refusal(), QString());
    }
}
