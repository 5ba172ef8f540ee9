/*
 * Checks the text commands sent to a receiver for DX labels, and the export of label rows to a
 * file. labelRequest, modifyCommand, addCommand and deleteCommand build SET commands from
 * LabelFields, and give no value when a needed field is missing or the frequency is out of range.
 * encodedValue percent-encodes a text and ends it with x, and exportLine and DxLabelExport write
 * rows as lines of semicolon-separated fields.
 */
#include "dxlabels/DxLabelCommands.h"
#include "dxlabels/DxLabelExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace DxLabelCommands;

// One filled label; each test copies it and changes only the field it is about.
LabelFields sample()
{
    LabelFields f;
    f.gid = "17";
    f.freq = "07050.50";
    f.name = "Radio One";
    f.low = "-100";
    f.high = "2800";
    f.offset = "0";
    f.notes = "";
    f.modeRow = 2;
    f.typeRow = 1;
    return f;
}

TEST(DxLabelCommands, LabelRequestUsesTheRange)
{
    EXPECT_EQ(labelRequest(0, 30000), "SET MARKER min=0 max=30000 zoom=14 width=2000000000");
    EXPECT_EQ(labelRequest(-100, 7), "SET MARKER min=-100 max=7 zoom=14 width=2000000000");
}

TEST(DxLabelCommands, ModifySendsTheFieldsAsTyped)
{
    // Modify sends the fields as typed, keeping the leading zero of 07050.50; m=18 comes from mode
    // row 2 and type row 1, and an empty low is sent as "lo=".
    EXPECT_EQ(modifyCommand(sample()),
              "SET DX_UPD g=17 f=07050.50 lo=-100 hi=2800 o=0 m=18 i=Radio%20Onex n=x p=x");
    LabelFields f = sample();
    f.low.clear();
    EXPECT_TRUE(modifyCommand(f)->contains(" lo= hi=2800"));
}

TEST(DxLabelCommands, AddSendsNumbersAndANewId)
{
    LabelFields f = sample();
    f.gid = "ignored";
    f.low.clear();
    f.notes = "a&b";
    // Add ignores gid and sends g=-1, and it sends typed numbers as their values: 07050.50 becomes
    // 7050.5 and an empty low becomes 0. The '&' in the notes is encoded as %26.
    EXPECT_EQ(addCommand(f), "SET DX_UPD g=-1 f=7050.5 lo=0 hi=2800 o=0 m=18 i=Radio%20Onex n=a%26bx p=x");
}

TEST(DxLabelCommands, FrequencyIdAndNameAreChecked)
{
    const struct {
        const char *freq;
        bool sent;
    } cases[] = {{"30000", true}, {"30000.01", false}, {"0", false}, {"-5", false}, {"abc", false}, {"0.1", true}};
    for (const auto &c : cases) {
        LabelFields f = sample();
        f.freq = c.freq;
        EXPECT_EQ(modifyCommand(f).has_value(), c.sent) << c.freq;
        EXPECT_EQ(addCommand(f).has_value(), c.sent) << c.freq;
    }
    LabelFields noName = sample();
    noName.name.clear();
    EXPECT_FALSE(modifyCommand(noName));
    EXPECT_FALSE(addCommand(noName));
    LabelFields noId = sample();
    noId.gid.clear();
    EXPECT_FALSE(modifyCommand(noId));
    // Add sends -1 for the id, so it needs none; modify has no label to name without one.
    EXPECT_TRUE(addCommand(noId));
}

TEST(DxLabelCommands, Delete)
{
    EXPECT_EQ(deleteCommand("17"), "SET DX_UPD g=17 f=-1");
    // An empty id gives no command.
    EXPECT_FALSE(deleteCommand(""));
}

TEST(DxLabelCommands, EncodedValuesEndInX)
{
    EXPECT_EQ(encodedValue(""), "x");
    // Space, semicolon and percent are encoded, and "Köln" is encoded from its UTF-8 bytes.
    EXPECT_EQ(encodedValue("a b;c%"), "a%20b%3Bc%25x");
    EXPECT_EQ(encodedValue(QString::fromUtf8("K\xC3\xB6ln")), "K%C3%B6lnx");
}

TEST(DxLabelExport, LinesHoldNineFieldsWithoutSemicolons)
{
    const QStringList row = {"5", "7050", "USB", "A;B", "-100", "2800", "0", "???", "1700", "2", "n;o;tes", "p"};
    // A twelve-column row keeps columns 0 to 7 and column 10, drops columns 8, 9 and 11, and loses
    // every semicolon inside a field.
    EXPECT_EQ(exportLine(row), "5;7050;USB;AB;-100;2800;0;???;notes");
    EXPECT_EQ(DxLabelExport::fileText({row, row}).count('\n'), 2);
}

TEST(DxLabelExport, WritesWholeFileAndLeavesOldOneWhenItCannot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents that are longer than the new ones\n");
    }
    const QList<QStringList> rows = {{"1", "7050", "AM", "x", "0", "0", "0", "Active", "0", "0", "n", ""}};
    ASSERT_TRUE(DxLabelExport::write(path, rows).isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old, longer contents are replaced entirely, with no tail of them left.
    EXPECT_EQ(file.readAll(), QByteArray("1;7050;AM;x;0;0;0;Active;n\n"));
    // A path inside a missing folder gives a non-empty error text.
    EXPECT_FALSE(DxLabelExport::write(dir.filePath("missing/labels.txt"), rows).isEmpty());
}

TEST(DxLabelExport, PipeChosenAsTheFileIsLeftInPlace)
{
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.filePath("labels.txt"));
    // A named pipe stands where the file would go; the write must return an error text and leave
    // the pipe as it was.
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    EXPECT_FALSE(DxLabelExport::write(dir.filePath("labels.txt"), {{"1", "7050", "AM", "x"}}).isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

} // namespace
