// Reading a name of a shared folder: a regular file is read whole and without waiting; a read that would
// wait, or that fails, is told as such and never taken for the end of the file.
#include "SharedFolderFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(SharedFolderFile, ARegularFileIsReadWholeWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("DD02L.txt"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MARA\tTRANSP\r\nT005\tTRANSP\r\n");
    }
    QFile f;
    QString error;
    ASSERT_EQ(OpenRegularFileForReading(f, name, error), TRegularFileOpen::Opened) << error.toStdString();
    // A read that would wait fails instead: the descriptor keeps O_NONBLOCK, which an ordinary file ignores.
    const int flags = ::fcntl(f.handle(), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_NE(flags & O_NONBLOCK, 0);
    EXPECT_EQ(f.readAll(), QByteArray("MARA\tTRANSP\r\nT005\tTRANSP\r\n"));
    EXPECT_FALSE(ReadFailed(f));
}

// What the file reads through when a read would wait (as a regular file a kernel interface stands behind,
// /proc/kmsg for root, does): the read fails at once and says why.
TEST(SharedFolderFile, AReadThatWouldWaitFailsAtOnceAndSaysSo)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    QFile f;
    ASSERT_TRUE(f.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    char buf[64];
    EXPECT_LT(f.read(buf, sizeof buf), 0);
    EXPECT_TRUE(ReadFailed(f));
    EXPECT_EQ(ReadFailureText(f), QStringLiteral("reading it would wait (it is no ordinary file)"));
    ::close(ends[1]);
}

// A regular file whose read fails (the memory of a process, read where nothing is mapped): the read says
// so, with the system's reason.
TEST(SharedFolderFile, AReadThatFailsIsToldWithItsReason)
{
    QFile f;
    QString error;
    ASSERT_EQ(OpenRegularFileForReading(f, QStringLiteral("/proc/self/mem"), error), TRegularFileOpen::Opened)
        << error.toStdString();
    char buf[64];
    EXPECT_LT(f.read(buf, sizeof buf), 0);
    EXPECT_TRUE(ReadFailed(f));
    EXPECT_FALSE(ReadFailureText(f).isEmpty());
    EXPECT_NE(ReadFailureText(f), QStringLiteral("reading it would wait (it is no ordinary file)"));
}

} // namespace
