/*
 * Tests the pure helpers in ReceiverCommands and DxAddressField on fixed inputs. They cover the
 * HTTP upgrade request, the random handshake keys, the time stamp, the SET command texts, the
 * cutting of label messages, and the splitting of pasted http addresses into host and port.
 */
#include "dxlabels/DxAddressField.h"
#include "dxlabels/ReceiverCommands.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace ReceiverCommands;

TEST(ReceiverCommands, UpgradeRequestLines)
{
    // The time stamp becomes the request path /kiwi/<stamp>/SND, host and port are used in both
    // Host and Origin, and the key is copied in unchanged.
    const QByteArray request = upgradeRequest(1700000000, "kiwi.local", 8073, "a2V5a2V5a2V5a2V5a2V5aw==");
    EXPECT_EQ(request,
              "GET /kiwi/1700000000/SND HTTP/1.1\r\n"
              "Host: kiwi.local:8073\r\n"
              "Connection: Upgrade\r\n"
              "Pragma: no-cache\r\n"
              "Cache-Control: no-cache\r\n"
              "User-Agent: Mozilla/5.0\r\n"
              "Upgrade: webSocket\r\n"
              "Origin: http://kiwi.local:8073\r\n"
              "Sec-WebSocket-Version: 13\r\n"
              "Accept-Encoding: gzip, deflate\r\n"
              "Accept-Language: en-US,en;q=0.9\r\n"
              "Sec-WebSocket-Key: a2V5a2V5a2V5a2V5a2V5aw==\r\n"
              "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n"
              "\r\n");
}

TEST(ReceiverCommands, KeysAreFreshSixteenByteValues)
{
    const QByteArray a = newKey();
    const QByteArray b = newKey();
    // Base64 of 16 bytes is 24 characters: six 4-character groups, the last one padded with "==".
    EXPECT_EQ(a.size(), 24);
    EXPECT_EQ(QByteArray::fromBase64(a).size(), 16);
    // Two calls in a row must give different keys.
    EXPECT_NE(a, b);
}

TEST(ReceiverCommands, TimeStampCountsSecondsSince1970)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two seconds of slack allow the clock to tick between the two reads.
    EXPECT_LE(std::abs(timeStamp() - now), 2);
}

TEST(ReceiverCommands, CommandTexts)
{
    EXPECT_EQ(authorization(false), "SET auth t=kiwi p=#");
    EXPECT_EQ(authorization(true), "SET auth t=admin p=#");
    EXPECT_EQ(audioOk(), QStringList({"SET AR OK in=12000 out=44100", "SET genattn=0", "SET gen=0 mix=-1",
                                      "SET squelch=0 param=0", "SET compression=0"}));
    // The low and high cut values are put in as passed; freq stays 1280.
    EXPECT_EQ(modulation(-2000, 2000), "SET mod=AMN low_cut=-2000 high_cut=2000 freq=1280");
    EXPECT_EQ(agc(), "SET agc=1 hang=0 thresh=-120 slope=6 decay=500 manGain=50");
    EXPECT_EQ(identity("me"), "SET ident_user=me");
    EXPECT_EQ(geoLocation("Local"), "SET geoloc=Local");
}

TEST(ReceiverCommands, LabelMessageLosesItsFirstObject)
{
    // Everything up to and including the first "}," is dropped, which removes the first object.
    EXPECT_EQ(cutLabelMessage(R"(mkr=[{"h":1},{"g":2},{"g":3}])"), R"({"g":2},{"g":3}])");
    // With no "}," in the text, only the first character is dropped.
    EXPECT_EQ(cutLabelMessage(R"(mkr=[{"x":1}])"), R"(kr=[{"x":1}])");
    // A result longer than 5,000,000 characters is cut to that size.
    EXPECT_EQ(cutLabelMessage("a},b" + QString(6000000, 'z')).size(), 5000000);
}

TEST(DxAddressField, SplitsPastedAddresses)
{
    // Each case gives the text, whether it should split, and the host and port expected when it
    // does.
    const struct {
        QString text;
        bool split;
        QString host, port;
    } cases[] = {
        {"http://kiwi.example:8073", true, "kiwi.example", "8073"},
        {"HTTP://kiwi.example:8073/path", true, "kiwi.example", "8073"},
        {"http://kiwi.example:", true, "kiwi.example", "0"},
        {"http://kiwi.example", false, {}, {}},
        {"http://a:1:2", false, {}, {}},
        {"https://kiwi.example:8073", false, {}, {}},
        {"kiwi.example:8073", false, {}, {}},
        {"http://" + QString(199, 'h') + ":8073", true, QString(199, 'h'), "0"},
        {"http://" + QString(190, 'h') + ":8073", true, QString(190, 'h'), "8073"},
    };
    for (const auto &c : cases) {
        const auto got = DxAddressField::splitHttpAddress(c.text);
        // ASSERT stops at the first case whose split result is wrong, so no later case
        // dereferences an empty result.
        ASSERT_EQ(got.has_value(), c.split) << c.text.toStdString();
        if (got) {
            EXPECT_EQ(got->host, c.host);
            EXPECT_EQ(got->port, c.port);
        }
    }
}

} // namespace
