/*
 * Unit-tests FavoritesFile, which turns "url;port;name" lines into FavoriteEntry values and writes
 * rows of cells back to a file. A parameterised suite runs parseLine over single lines. The other
 * tests call read and write on files in temporary folders. They cover line endings, encodings,
 * missing files, failed writes, a named pipe in the file's place, and which of two paths supplies
 * the favourites to merge.
 */
#include "dxlabels/FavoritesFile.h"

#include "platform/Folders.h"
#include "support/FileSizeLimit.h"
#include "support/FinishesWithin.h"
#include "support/HangBound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folder first, so paths inside subfolders that do not exist yet can be
// written. Only the open is asserted.
void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct LineCase
{
    const char *line;
    std::optional<FavoriteEntry> expected;
};

// Lets gtest print a case as its quoted line instead of as raw bytes.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}

class FavoritesFileLines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(FavoritesFileLines, TakesOnlyLinesOfThreeFields)
{
    EXPECT_EQ(FavoritesFile::parseLine(QString::fromUtf8(GetParam().line)), GetParam().expected);
}

// Only a line of exactly three fields gives an entry. The port is parsed leniently: a non-number
// or empty port gives 0 and leading digits are kept, so "08073/x" gives 8073 and "8073.9" gives
// 8073. Spaces in the text fields are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoritesFileLines,
    ::testing::Values(
        LineCase{"a;8073;A", FavoriteEntry{"a", 8073, "A"}},
        LineCase{"b;x;B", FavoriteEntry{"b", 0, "B"}},
        LineCase{"c;1;2;C", std::nullopt},
        LineCase{"", std::nullopt},
        LineCase{"d;;D", FavoriteEntry{"d", 0, "D"}},
        LineCase{"e;8073;", FavoriteEntry{"e", 8073, ""}},
        LineCase{"e;8073", std::nullopt},
        LineCase{";;", FavoriteEntry{"", 0, ""}},
        LineCase{" a ;08073/x; A ", FavoriteEntry{" a ", 8073, " A "}},
        LineCase{"f;8073.9;F", FavoriteEntry{"f", 8073, "F"}}));

TEST(FavoritesFile, ReadsEntriesInFileOrderAcceptingCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("favorite-kiwi.txt");
    // The file mixes LF and CRLF and has no final line end. The four-field line and the empty line
    // are skipped.
    putFile(path, "a;8073;A\nb;x;B\r\nc;1;2;C\n\nd;;D");
    const QList<FavoriteEntry> expected{{"a", 8073, "A"}, {"b", 0, "B"}, {"d", 0, "D"}};
    EXPECT_EQ(FavoritesFile::read(path), expected);
}

TEST(FavoritesFile, MissingFileGivesNoEntries)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FavoritesFile::read(dir.filePath("none.txt")).isEmpty());
    // An empty path also reads as no entries.
    EXPECT_TRUE(FavoritesFile::read(QString()).isEmpty());
}

TEST(FavoritesFile, WritesCellsUnalteredWithALineEndAfterEachRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/favorite-kiwi.txt");
    // Cells are joined with ";" unescaped, so the cell "A;B" produces a line of four fields.
    ASSERT_TRUE(FavoritesFile::write(path, {{"a", "8073", "A;B"}, {" b", "x", ""}}));
    EXPECT_EQ(contents(path), QByteArray("a;8073;A;B\n b;x;\n"));
    // What writing produced reads back (the name with ";" is then skipped).
    const QList<FavoriteEntry> expected{{" b", 0, ""}};
    EXPECT_EQ(FavoritesFile::read(path), expected);
}

TEST(FavoritesFile, EmptyListGivesAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("favorite-kiwi.txt");
    // Writing no rows still creates the file, zero bytes long, since contents would otherwise
    // return "<missing>".
    ASSERT_TRUE(FavoritesFile::write(path, {}));
    EXPECT_EQ(contents(path), QByteArray());
}

TEST(FavoritesFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("favorite-kiwi.txt");
    putFile(path, "old;8073;Old\n");
    // A file-size limit makes the new file's write fail half-way (as a full
    // disk would), whatever rights the test runs with.
    bool written = true;
    {
        // Sets a 64-byte file-size limit for this scope. The row below is 107 bytes with its
        // separators and line end, so the write cannot complete.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.isSet());
        const QStringList row{QString(100, QLatin1Char('n')), "1", "New"};
        written = FavoritesFile::write(path, {row});
    }
    EXPECT_FALSE(written);
    // The old file's bytes must be intact after the failed write.
    EXPECT_EQ(contents(path), QByteArray("old;8073;Old\n"));
}

namespace {
// Writes the mark for the chosen byte order, then each 16-bit code unit in that same order.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}
} // namespace

// Each file shows its letters as its editor wrote them: UTF-16 after its
// byte-order mark, UTF-8 (a byte-order mark skipped), Latin-1 when the bytes
// are no UTF-8. FF FE before 8-bit text still lists its favourites.
TEST(FavoritesFile, ReadsTheEncodingsEditorsWrite)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QList<FavoriteEntry> expected;
    };
    const QString utf16Text = QString::fromUtf8("m\xC3\xBC" "nchen.example;8073;M\xC3\xBC" "nchen\r\nb;8074;B\r\n");
    const QList<FavoriteEntry> munich{{QString::fromUtf8("m\xC3\xBC" "nchen.example"), 8073,
                                       QString::fromUtf8("M\xC3\xBC" "nchen")},
                                      {"b", 8074, "B"}};
    // The last two cases start with FF FE but are read as 8-bit text, with the two mark bytes kept
    // in the first URL as Latin-1 characters. In the odd-length case, 9 bytes cannot make whole
    // UTF-16 units.
    const Case cases[] = {
        {"UTF-16 LE", utf16(utf16Text, true), munich},
        {"UTF-16 BE", utf16(utf16Text, false), munich},
        {"Latin-1", "m\xFCnchen.example;8073;M\xFCnchen\nb;8074;B\n", munich},
        {"FF FE before 8-bit text", "\xFF\xFE" "a;8073;A\nb;8074;B\n",
         {{QString::fromLatin1("\xFF\xFE" "a"), 8073, "A"}, {"b", 8074, "B"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "a;8073;A\n", {{"a", 8073, "A"}}},
        {"UTF-8", "k\xC3\xB8" "be;1;K\xC3\xB8" "be\r\n",
         {{QString::fromUtf8("k\xC3\xB8" "be"), 1, QString::fromUtf8("K\xC3\xB8" "be")}}},
        {"UTF-16 mark, odd length", "\xFF\xFE" "a;1;AB\n", {{QString::fromLatin1("\xFF\xFE" "a"), 1, "AB"}}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("favorite-kiwi.txt");
    for (const Case &c : cases) {
        putFile(path, c.bytes);
        EXPECT_EQ(FavoritesFile::read(path), c.expected) << c.what;
    }
}

// A pipe in the file's place is neither waited on nor replaced.
TEST(FavoritesFile, PipeInPlaceOfTheFileIsNeitherWaitedOnNorReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("favorite-kiwi.txt");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    QList<FavoriteEntry> entries{{"x", 1, "X"}};
    // finishesWithin fails the test instead of hanging if opening the pipe blocks. entries starts
    // non-empty, so an empty result shows that read ran.
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { entries = FavoritesFile::read(path); })) << "reading blocked";
    EXPECT_TRUE(entries.isEmpty());
    bool written = true;
    ASSERT_TRUE(finishesWithin(hangBoundMs, [&] { written = FavoritesFile::write(path, {{"a", "1", "A"}}); }));
    // The write must fail and leave the pipe in place, which the file type confirms.
    EXPECT_FALSE(written);
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

TEST(FavoritesFile, MergeSourcePrefersTheFileBesideTheProgram)
{
    const QString beside = FavoritesFile::programFolderPath();
    const QString appData = FavoritesFile::applicationDataPath();
    ASSERT_FALSE(beside.isEmpty());
    ASSERT_FALSE(appData.isEmpty());
    // With no file beside the program, the application-data path is chosen; once such a file
    // exists it takes precedence. The file is removed again afterwards so later tests do not see
    // it.
    QFile::remove(beside);
    EXPECT_EQ(FavoritesFile::mergeSourcePath(), appData);
    putFile(beside, "p;1;P\n");
    EXPECT_EQ(FavoritesFile::mergeSourcePath(), beside);
    QFile::remove(beside);
}

} // namespace
