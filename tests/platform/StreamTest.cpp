/*
 * Checks the conversion between Unicode strings and single-byte text, and then the memory and file
 * streams. The conversion tests go both ways, so that bytes read as text can be written back
 * unchanged. The stream tests follow size and position through writes, seeks and resizes, as each
 * step depends on the position the one before it left. The file tests work in a temporary folder
 * of their own and reopen the same file in different modes.
 */
#include "AnsiCodePage.h"
#include "Stream.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using talvex::test::Hex;

namespace {

// ---------------------------------------------------------------------------------------- code page

TEST(AnsiCodePage, HighControlRangeMapsToItsCharacters)
{
    // The bytes 81, 8D, 8F, 90 and 9D have no character in Windows-1252 and become the control
    // characters of the same number, which lets them survive the way back.
    const QByteArray bytes = QByteArray::fromHex("80818A8C8D8F9091999D9E9F");
    const QString text = StringFromAnsi(bytes);
    EXPECT_EQ(text, QStringLiteral("\u20AC\u0081\u0160\u0152\u008D\u008F\u0090\u2018\u2122\u009D\u017E\u0178"));
    EXPECT_EQ(AnsiFromString(text), bytes);
}

TEST(AnsiCodePage, EveryByteSurvivesRoundTrip)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = StringFromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(AnsiFromString(text), all);
}

// A character without a byte becomes one 3F, even when it takes two QChars, so the result can be
// shorter than the string.
TEST(AnsiCodePage, MissingCharactersBecomeQuestionMarks)
{
    struct
    {
        QString text;
        const char* hex;
    } cases[] = {
        {QStringLiteral("a\u4E2Db"), "613F62"},
        {QStringLiteral("\u0080\u009F"), "3F3F"},   // control characters the code page replaced
        {QStringLiteral("\U0001F600x"), "3F78"},     // one mark for a surrogate pair
        {QStringLiteral("\u00E4\u00FF"), "E4FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(AnsiFromString(c.text)), QString::fromLatin1(c.hex)) << c.hex;
}

// ------------------------------------------------------------------------------------ TMemoryStream

TEST(TMemoryStream, WriteSeekReadAndResize)
{
    TMemoryStream m;
    EXPECT_EQ(m.Write("hello", 5), 5);
    EXPECT_EQ(m.Seek(1, TSeekOrigin::soBeginning), 1);
    char buf[8] = {};
    // Eight bytes are asked for, but only four lie after position 1: Read returns what there is.
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_EQ(QByteArray(buf, 4), "ello");
    // The position stood at 5 and is pulled back to the new end.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    m.SetSize(4);
    EXPECT_EQ(Hex(m.Bytes()), QStringLiteral("68650000"));
    // Seeking past the end is allowed; the write then fills the gap at 4 and 5 with zeros and
    // makes the size 7.
    m.Seek(6, TSeekOrigin::soBeginning);
    m.Write("!", 1);
    EXPECT_EQ(Hex(m.Bytes()), QStringLiteral("68650000000021"));

    m.SetPosition(0);
    // Unlike Read, ReadBuffer takes a short read as an error: 8 bytes are wanted and 7 are there.
    EXPECT_THROW(m.ReadBuffer(buf, 8), EReadError);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

// -------------------------------------------------------------------------------------- TFileStream

class FileStream : public ::testing::Test
{
protected:
    QString PathOf(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(FileStream, ModesCreateTruncateAndKeep)
{
    const QString path = PathOf("f.bin");
    {
        TFileStream f(path, FileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
        EXPECT_EQ(f.Size(), 6);
    }
    {
        TFileStream f(path, FileMode::fmOpenWrite | FileMode::fmShareDenyWrite); // opening does not empty it
        EXPECT_EQ(f.Size(), 6);
        f.Seek(1, TSeekOrigin::soBeginning);
        f.WriteBuffer("X", 1);
        char c;
        // Reading in the wrong mode gives 0 bytes and does not throw.
        EXPECT_EQ(f.Read(&c, 1), 0); // write-only
    }
    {
        TFileStream f(path, FileMode::fmOpenRead);
        char buf[6];
        f.ReadBuffer(buf, 6);
        EXPECT_EQ(QByteArray(buf, 6), "aXcdef");
        EXPECT_EQ(f.Write("z", 1), 0); // read-only
    }
    {
        TFileStream f(path, FileMode::fmOpenReadWrite);
        // Starts from position 6, so that the cut to 3 has to move the position as well.
        f.Seek(0, TSeekOrigin::soEnd);
        f.SetSize(3);
        EXPECT_EQ(f.Size(), 3);
        EXPECT_EQ(f.Position(), 3);
    }
    // Creating over an existing file empties it.
    TFileStream f(path, FileMode::fmCreate);
    EXPECT_EQ(f.Size(), 0);
}

TEST_F(FileStream, OpenFailuresNameTheFile)
{
    const QString missing = PathOf("missing.bin");
    try {
        TFileStream f(missing, FileMode::fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(missing))) << e.what();
    }
    // Missing folders are not created, so this fails even in create mode.
    EXPECT_THROW(TFileStream(PathOf("no/such/dir.bin"), FileMode::fmCreate), EFCreateError);
}

TEST_F(FileStream, MemoryStreamFileRoundTripAndCopy)
{
    TMemoryStream m;
    // More than 64 KB, so a copy in blocks up to that size needs several rounds.
    const QByteArray data(70000, 'k');
    m.WriteBuffer(data.constData(), data.size());
    m.SaveToFile(PathOf("m.bin"));

    TMemoryStream back;
    back.LoadFromFile(PathOf("m.bin"));
    EXPECT_EQ(back.Bytes(), data);
    EXPECT_EQ(back.Position(), 0);

    TMemoryStream copy;
    // Starts away from 0, so the full count shows that the copy went back to the beginning.
    back.SetPosition(5);
    EXPECT_EQ(copy.CopyFrom(back, 0), 70000); // 0: the whole source from its beginning
    EXPECT_EQ(copy.Bytes(), data);
    // Leaves 10 bytes where 20 are asked for.
    back.SetPosition(69990);
    EXPECT_THROW(copy.CopyFrom(back, 20), EReadError);
}

} // namespace
