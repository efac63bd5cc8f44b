// The system's user namespace is told by the identity map of the process's user ids; a map of a namespace of
// the process's own, a map that cannot be read, or none where the kernel would show one, is not the system's.
#include "UserNamespace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UidMapFile
{
public:
    explicit UidMapFile(const QString& AFile) : FPrevious(SetUidMapFile(AFile)) {}
    ~UidMapFile() { SetUidMapFile(FPrevious); }
    UidMapFile(const UidMapFile&) = delete;
    UidMapFile& operator=(const UidMapFile&) = delete;

private:
    QString FPrevious;
};

TEST(UserNamespace, OnlyTheIdentityMapIsTheSystems)
{
    const struct
    {
        const char* Map;
        bool Identity;
    } cases[] = {
        {"         0          0 4294967295\n", true},
        {"0 0 4294967295", true},
        {"         0       1000          1\n", false}, // unshare -r: root is the user
        {"      1001       1000          1\n", false}, // unshare --map-user=1001
        {"         0     100000      65536\n", false}, // a container's range
        {"         0          0 4294967294\n", false}, // all but one id
        {"0 0 4294967295\n1 1 1\n", false},
        {"", false},
        {"0 0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIdentityUidMap(c.Map), c.Identity) << c.Map;
}

TEST(UserNamespace, TheProcessIsJudgedByTheMapFileItReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& AName, const QByteArray& AText) {
        QFile f(dir.filePath(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        return f.fileName();
    };
    const struct
    {
        QString File;
        bool System;
        const char* Name;
    } cases[] = {
        {write("identity", "         0          0 4294967295\n"), true, "the identity map"},
        {write("mapped", "      1001       1000          1\n"), false, "a map of the process's own"},
        {write("empty", ""), false, "an empty map"},
        {dir.filePath("none"), true, "no map in its folder: a kernel without user namespaces"},
        {dir.filePath("no-proc/uid_map"), false, "no folder of the map: nothing to tell by"},
        {dir.path(), false, "a map that cannot be read"},
    };
    for (const auto& c : cases) {
        const UidMapFile map(c.File);
        EXPECT_EQ(IsSystemUserNamespace(), c.System) << c.Name;
    }
    // Without a file of the tests' the process's own map is read.
    QFile own(QStringLiteral("/proc/self/uid_map"));
    if (own.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(IsSystemUserNamespace(), IsIdentityUidMap(own.readAll()));
    }
}

} // namespace
