/*
 * Checks the memory builder, the buffered file stream and the memory stream with change
 * notification. Memory tests look at size, capacity, position and content after each operation.
 * File tests write through the buffered stream and then read the file through a separate handle,
 * so the stream has to be flushed or destroyed before the comparison. One long pseudo-random run
 * repeats the same steps on a memory stream and on a file, and expects equal results throughout.
 */
#include "objects/kwStdObjStreamHelper.h"
#include "objects/kwStdObjStreams.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using talvex::test::Hex;
using talvex::test::MessageOf;

namespace {

// Copies the bytes without touching the position, unlike TransferHMemory, which leaves it at the
// end.
QByteArray Content(TMemoryBuilderKW& b) { return QByteArray(static_cast<const char*>(b.Memory()), b.Size()); }

// ------------------------------------------------------------------------------------ TMemoryBuilderKW

TEST(TMemoryBuilderKW, OwnMemoryGrowsInSteps)
{
    TMemoryBuilderKW b(nullptr, 1);
    EXPECT_TRUE(b.OwnMemory());
    EXPECT_EQ(b.Size(), 1);
    EXPECT_EQ(b.Capacity(), 8192);

    // One byte more than the first step of 8192, so the capacity must go to the next multiple,
    // 16384. The write starts at 0 and covers the initial byte, so Size is 8193, not 8194.
    const QByteArray data(8193, 'x');
    EXPECT_EQ(b.Write(data.constData(), data.size()), 8193);
    EXPECT_EQ(b.Capacity(), 16384);
    EXPECT_EQ(b.Size(), 8193);

    // The argument is a total capacity, not an addition: 20000 rounds up to 3 * 8192 = 24576. Size
    // does not change.
    b.Extend(20000);
    EXPECT_EQ(b.Capacity(), 24576);
    EXPECT_EQ(b.Size(), 8193);

    b.SetSize(b.Size()); // the current size again trims the capacity to it
    EXPECT_EQ(b.Capacity(), 8193);

    // The position stood at 8193 after the write; shrinking pulls it back to the new end.
    b.SetSize(10);
    EXPECT_EQ(b.Position(), 10);
    b.Clear();
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Memory(), nullptr);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Position(), 0);
}

TEST(TMemoryBuilderKW, BorrowedMemoryIsWrittenInPlaceButNeverGrows)
{
    char mem[16] = {};
    {
        TMemoryBuilderKW b(mem, 16);
        EXPECT_FALSE(b.OwnMemory());
        EXPECT_EQ(b.Size(), 16);
        // Offset 14 plus 2 bytes ends exactly at 16, the last write that fits.
        b.Seek(14, TSeekOrigin::soBeginning);
        EXPECT_EQ(b.Write("ab", 2), 2);
        EXPECT_EQ(mem[14], 'a');
        EXPECT_EQ(mem[15], 'b');

        // 15 + 2 = 17 would need one byte more than the array has, so the write raises an error
        // instead of storing a part.
        b.Seek(15, TSeekOrigin::soBeginning);
        EXPECT_EQ(MessageOf([&] { b.Write("cd", 2); }), QStringLiteral("The not owned memory cannot be reallocated"));
        EXPECT_EQ(MessageOf([&] { b.SetSize(20); }), QStringLiteral("The not owned memory cannot be reallocated"));
        EXPECT_EQ(b.Size(), 16);
        EXPECT_EQ(b.Memory(), mem);
    } // destroying must not free the borrowed array (the sanitizer would report it)
    // Still 'b' and not 'c': the refused write did not store its first byte either.
    EXPECT_EQ(mem[15], 'b');
}

TEST(TMemoryBuilderKW, ReadSeekAndWriteBeyondEnd)
{
    TMemoryBuilderKW b;
    b.Write("abc", 3);
    char buf[8] = {};
    // Two from the end of "abc" is offset 1. The read asks for 8 bytes, gets the 2 that are there
    // and leaves the position at 3, from where the next seek reaches 8.
    EXPECT_EQ(b.Seek(-2, TSeekOrigin::soEnd), 1);
    EXPECT_EQ(b.Read(buf, 8), 2);
    EXPECT_EQ(QByteArray(buf, 2), "bc");
    EXPECT_EQ(b.Seek(5, TSeekOrigin::soCurrent), 8); // no clamping
    EXPECT_EQ(b.Read(buf, 1), 0);
    // A negative position is accepted by Seek, but reads and writes there transfer nothing and
    // return 0.
    b.Seek(-1, TSeekOrigin::soBeginning);
    EXPECT_EQ(b.Read(buf, 1), 0);
    EXPECT_EQ(b.Write("z", 1), 0);

    // Writing at 5 with Size 3 grows the content to 6 bytes, and the skipped bytes 3 and 4 must
    // read as zero.
    b.Seek(5, TSeekOrigin::soBeginning);
    b.Write("z", 1);
    EXPECT_EQ(Hex(Content(b)), QStringLiteral("61626300007A"));
}

TEST(TMemoryBuilderKW, Remove)
{
    struct
    {
        qint64 from, length;
        const char* expected;
    } cases[] = {
        {2, 3, "00010506070809"},
        {11, 1, "00010203040506070809"},  // offset beyond Size
        {8, 100, "0001020304050607"},     // cut at the end
        {0, 0, "00010203040506070809"},   // nothing to delete
        {-1, 2, "00010203040506070809"},  // before the beginning
    };
    for (const auto& c : cases) {
        TMemoryBuilderKW b;
        // Each byte equals its own offset, so the expected hex shows directly which offsets were
        // removed. Removing 3 bytes from offset 2 takes out 02, 03 and 04.
        for (char i = 0; i < 10; ++i)
            b.Write(&i, 1);
        b.Remove(c.from, c.length);
        EXPECT_EQ(Hex(Content(b)), QString::fromLatin1(c.expected)) << c.from << "/" << c.length;
    }
}

TEST(TMemoryBuilderKW, FillFromStartKeepsSizeAndPosition)
{
    struct
    {
        // A negative length fills the whole content, and one beyond Size is cut to Size, so 99
        // changes 4 bytes.
        qint64 length;
        const char* expected;
    } cases[] = {{-1, "78787878"}, {2, "78786364"}, {99, "78787878"}, {0, "61626364"}};
    for (const auto& c : cases) {
        TMemoryBuilderKW b;
        b.Write("abcd", 4);
        // A position other than 0 shows that Fill starts at the first byte and not here: length 2
        // gives "xxcd".
        b.SetPosition(1);
        b.Fill(c.length, 'x');
        EXPECT_EQ(Hex(Content(b)), QString::fromLatin1(c.expected)) << c.length;
        EXPECT_EQ(b.Position(), 1);
    }
}

TEST(TMemoryBuilderKW, ToStringAndTransfer)
{
    TMemoryBuilderKW b;
    TStreamHelperKW(b).WriteUnicodeStringNoLen(QStringLiteral("ab"));
    EXPECT_EQ(b.ToString(), QStringLiteral("ab")); // no terminating zero: ends at Size
    // Adds a 16-bit zero and then a 'c'. ToString has to stop at that zero although Size is now 8.
    b.Write("\0\0c\0", 4);
    EXPECT_EQ(b.ToString(), QStringLiteral("ab"));

    // Moved to the start to show that the transfer still covers all 8 bytes and not those from the
    // position on.
    b.SetPosition(0);
    EXPECT_EQ(Hex(b.TransferHMemory()), QStringLiteral("6100620000006300"));
    EXPECT_EQ(b.Position(), 8);
}

// ------------------------------------------------------------------------------- TBufferedFileStreamKW

class BufferedFile : public ::testing::Test
{
protected:
    QString PathOf(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    // Returns the full path. The local QFile closes on return, so the content is on disk before a
    // test opens the file.
    QString Make(const char* name, const QByteArray& content)
    {
        QFile f(PathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // Uses a handle of its own and so sees what has reached the file, not what a stream still
    // buffers. Flush or destroy the stream first.
    QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Removes the directory with its files when the fixture is destroyed, after the test's local
    // streams have closed.
    QTemporaryDir dir;
};

// The same values through a memory builder and through the file: the file must hold the same bytes.
TEST_F(BufferedFile, WrittenFileHoldsExactlyTheBytesInOrder)
{
    const QByteArray big(10000, 'B');
    // Takes the base class so that memory and file go through identical calls. Records of 5 bytes
    // do not line up with a buffer whose size is a power of two, and the 10000-byte block is
    // larger than the buffer.
    auto writeAll = [&](TStream& s) {
        TStreamHelperKW S(s);
        for (qint32 i = 0; i < 5000; ++i) {
            S.WriteInteger(i);
            S.WriteByte(quint8(i));
        }
        S.WriteBlock(big.constData(), qint32(big.size()), true);
        S.WriteUTF8(QStringLiteral("end"));
    };
    TMemoryBuilderKW expected;
    writeAll(expected);
    const QString path = PathOf("out.bin");
    {
        // Size must already count bytes that are still buffered. Leaving this scope closes the
        // file, which the comparison below depends on.
        TBufferedFileStreamKW f(path, FileMode::fmCreate);
        writeAll(f);
        EXPECT_EQ(f.Size(), expected.Size());
    }
    EXPECT_EQ(FileBytes(path), Content(expected));

    TBufferedFileStreamKW in(path, FileMode::fmOpenRead | FileMode::fmShareDenyWrite);
    TStreamHelperKW S(in);
    for (qint32 i = 0; i < 5000; ++i) {
        ASSERT_EQ(S.ReadIntegerValue(), i);
        ASSERT_EQ(S.ReadByteValue(), quint8(i));
    }
    QByteArray back(10000, '\0');
    // The result includes the 4-byte length prefix: 4 + 10000.
    EXPECT_EQ(S.ReadDynArrayBlock(back, -1, true), 10004);
    EXPECT_EQ(back, big);
    QString end;
    S.ReadUTF8(end);
    EXPECT_EQ(end, QStringLiteral("end"));
    EXPECT_EQ(in.Position(), in.Size());
}

TEST_F(BufferedFile, ReadsReturnWhatIsThere)
{
    const QString path = Make("five.bin", "12345");
    TBufferedFileStreamKW f(path, FileMode::fmOpenRead);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 10), 5);
    EXPECT_EQ(QByteArray(buf, 5), "12345");
    EXPECT_EQ(f.Read(buf, 10), 0);
    f.Seek(-2, TSeekOrigin::soEnd);
    EXPECT_EQ(f.Read(buf, 10), 2);
    EXPECT_EQ(QByteArray(buf, 2), "45");
}

TEST_F(BufferedFile, DirectReadSeesBufferedWrites)
{
    const QString path = Make("nine.bin", QByteArray(9000, 'A'));
    TBufferedFileStreamKW f(path, FileMode::fmOpenReadWrite);
    // The three bytes may still be in the buffer when the large read goes to the file, so pending
    // writes have to be stored first. Bytes 8 to 13 must then read A A x y z A.
    f.Seek(10, TSeekOrigin::soBeginning);
    f.Write("xyz", 3);
    f.SetPosition(0);
    QByteArray all(9000, '\0');
    EXPECT_EQ(f.Read(all.data(), all.size()), 9000); // larger than the buffer: straight from the file
    EXPECT_EQ(all.mid(8, 6), "AAxyzA");
}

// A small write after a direct transfer, inside the old window: only the written bytes may change.
TEST_F(BufferedFile, SmallWriteAfterDirectWriteKeepsNeighbouringBytes)
{
    const QString path = Make("mix.bin", QByteArray(9000, 'A'));
    {
        TBufferedFileStreamKW f(path, FileMode::fmOpenReadWrite);
        const QByteArray block(8192, 'B');
        EXPECT_EQ(f.Write(block.constData(), block.size()), 8192);
        f.Seek(100, TSeekOrigin::soBeginning);
        EXPECT_EQ(f.Write("CCCC", 4), 4);
    }
    // 100 + 4 + 8088 = 8192 bytes from the two writes, then 808 untouched ones, 9000 in all. Stale
    // window content would show up as 'A' bytes next to the C's.
    const QByteArray expected = QByteArray(100, 'B') + "CCCC" + QByteArray(8192 - 104, 'B') + QByteArray(808, 'A');
    EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(BufferedFile, WriteBeyondEndLeavesZerosInBetween)
{
    const QString path = Make("ten.bin", "0123456789");
    {
        TBufferedFileStreamKW f(path, FileMode::fmOpenReadWrite);
        // Offsets 10 to 14 are never written. The 2 bytes at 15 make the size 17, which has to be
        // right before the file is closed.
        f.Seek(15, TSeekOrigin::soBeginning);
        f.Write("xy", 2);
        EXPECT_EQ(f.Size(), 17);
        EXPECT_EQ(f.Seek(0, TSeekOrigin::soEnd), 17);
    }
    EXPECT_EQ(Hex(FileBytes(path)), Hex(QByteArray("0123456789") + QByteArray(5, '\0') + "xy"));
}

TEST_F(BufferedFile, SetSizeAndFlush)
{
    const QString path = PathOf("size.bin");
    TBufferedFileStreamKW f(path, FileMode::fmCreate);
    const QByteArray data(100, 'd');
    f.WriteBuffer(data.constData(), data.size());
    // Cuts off half of what was written and moves the position from 100 to 50, so the next byte
    // lands at offset 50 and the file ends with 51 bytes.
    f.SetSize(50);
    EXPECT_EQ(f.Size(), 50);
    EXPECT_EQ(f.Position(), 50);
    f.Write("e", 1);
    f.Flush();
    EXPECT_EQ(FileBytes(path), QByteArray(50, 'd') + "e");
}

// Small writes, reads and jumps across many windows, in and beyond the file, against the same steps on
// memory: the stream skips system calls that would not move the file, so every path must still land.
TEST_F(BufferedFile, MixedTransfersAcrossWindowsMatchMemory)
{
    const QString path = PathOf("mixed.bin");
    TBufferedFileStreamKW f(path, FileMode::fmCreate, 64);
    TMemoryStream m;
    // A fixed seed makes a failing step repeatable. The generator relies on unsigned wraparound,
    // and next drops the low 8 bits because they repeat after short periods. n must not be 0.
    quint32 seed = 12345;
    const auto next = [&](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    char a[200];
    char b[200];
    for (int step = 0; step < 3000; ++step) {
        // Gives 1 to 20, or 1 to 150 about once in eight steps; 150 exceeds the 64-byte buffer and
        // still fits the arrays of 200.
        const qint64 len = 1 + next(next(8) == 0 ? 150 : 20); // now and then longer than the buffer
        switch (next(4)) {
        case 0: { // jump, sometimes past the end
            // The added 40 keeps the range above zero while the stream is empty, and allows jumps
            // up to 39 bytes past the end.
            const qint64 to = next(quint32(m.Size() + 40));
            f.SetPosition(to);
            m.SetPosition(to);
            break;
        }
        case 1: {
            const qint64 n = f.Read(a, len);
            ASSERT_EQ(n, m.Read(b, len)) << "step " << step;
            ASSERT_EQ(QByteArray(a, n), QByteArray(b, n)) << "step " << step;
            break;
        }
        // Two of the four values end here, so about half the steps write. The letters shift with
        // the step, which makes misplaced or old bytes visible.
        default: {
            for (qint64 i = 0; i < len; ++i)
                a[i] = char('a' + (step + i) % 26);
            const qint64 at = m.Position();
            if (at > m.Size()) { // memory leaves the gap undefined; the file fills it with zeros
                const qint64 old = m.Size();
                m.SetSize(at);
                std::memset(m.Memory() + old, 0, size_t(at - old));
            }
            m.Write(a, len);
            ASSERT_EQ(f.Write(a, len), len);
        }
        }
        ASSERT_EQ(f.Position(), m.Position()) << "step " << step;
    }
    f.Flush();
    EXPECT_EQ(FileBytes(path), m.Bytes());
}

TEST_F(BufferedFile, UnknownSeekOriginIsAnInternalError)
{
    TBufferedFileStreamKW f(PathOf("seek.bin"), FileMode::fmCreate);
    // An origin outside the three known ones must raise the error and not be taken for one of
    // them.
    EXPECT_EQ(MessageOf([&] { f.Seek(0, static_cast<TSeekOrigin>(7)); }),
              QStringLiteral("Internal Error\r\nTBufferedFileStreamKW.Seek: this code segment should never be used."));
}

// -------------------------------------------------------------------------------------- TMemoryStreamKW

TEST(TMemoryStreamKW, OnModifiedFiresOnWritesSizeChangesAndClearingContent)
{
    TMemoryStreamKW m;
    int fired = 0;
    m.SetOnModified([&](TMemoryStreamKW* sender) {
        EXPECT_EQ(sender, &m);
        ++fired;
    });
    // The steps share one stream and build on each other, so their order matters. A write of 0
    // bytes still fires, while setting the same size or clearing an empty stream does not.
    struct
    {
        const char* step;
        std::function<void()> act;
        int fires;
    } steps[] = {
        {"clear empty", [&] { m.Clear(); }, 0},
        {"write nothing", [&] { m.Write("", 0); }, 1},
        {"write", [&] { m.Write("abc", 3); }, 1},
        {"same size", [&] { m.SetSize(3); }, 0},
        {"other size", [&] { m.SetSize(5); }, 1},
        {"clear content", [&] { m.Clear(); }, 1},
        {"load from stream",
         [&] {
             TMemoryStream src;
             src.Write("12345", 5);
             m.LoadFromStream(src);
         },
         1},
        {"load same size",
         [&] {
             // Same size as before, so no event fires although the bytes change. The check after
             // the loop proves that they were replaced, and that loading ignores the source's
             // position at its end.
             TMemoryStream src;
             src.Write("67890", 5);
             m.LoadFromStream(src);
         },
         0},
    };
    for (const auto& s : steps) {
        fired = 0;
        s.act();
        EXPECT_EQ(fired, s.fires) << s.step;
    }
    EXPECT_EQ(m.Bytes(), "67890");
}

// A stream whose reads fail.
class FailingStream : public TMemoryStream
{
public:
    qint64 Read(void*, qint64) override { throw EReadError(QStringLiteral("Stream read error")); }
};

TEST(TMemoryStreamKW, ModifiedToStream)
{
    QByteArray data(5000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    // Equal up to the last byte, so a comparison that stops early would miss the difference.
    QByteArray lastDiffers = data;
    lastDiffers[4999] = char(lastDiffers[4999] + 1);

    struct
    {
        const char* name;
        QByteArray mine, other;
        bool modified;
    } cases[] = {
        {"both empty", {}, {}, false},
        {"same content", data, data, false},
        {"last byte differs", data, lastDiffers, true},
        {"first block differs", "x" + data.mid(1), data, true},
        {"other size", data, data.left(4999), true},
        {"one empty", {}, "a", true},
    };
    for (const auto& c : cases) {
        TMemoryStreamKW mine;
        mine.Write(c.mine.constData(), c.mine.size());
        TMemoryStream other;
        other.Write(c.other.constData(), c.other.size());
        // Placed in the middle to check that the comparison covers the whole stream anyway and
        // puts the position back.
        other.SetPosition(c.other.size() / 2);
        EXPECT_EQ(mine.ModifiedToStream(other), c.modified) << c.name;
        EXPECT_EQ(other.Position(), c.other.size() / 2) << c.name;
    }

    TMemoryStreamKW mine;
    mine.Write("abc", 3);
    // Content and size match, so the comparison has to read. The read error must not escape: it
    // counts as modified, and the position still returns to 1.
    FailingStream failing;
    failing.Write("abc", 3);
    failing.SetPosition(1);
    EXPECT_TRUE(mine.ModifiedToStream(failing));
    EXPECT_EQ(failing.Position(), 1);
}

} // namespace
