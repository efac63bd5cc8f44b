#pragma once
// Shared helpers of the security tests: the cheapest password-hash cost for the whole run, a way to read
// the message of a raised error, and a time zone of the process's own (ZoneScope.h).
#include "ZoneScope.h"
#include "kwSecPassword.h"

#include "UserNamespace.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <ctime>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

namespace talvex::test {

class SecCheapHashes : public ::testing::Environment
{
public:
    void SetUp() override { SecSetPasswordCost(SecMinimalPasswordCost()); }
};

// The process as it would run in a user namespace of its own (unshare --map-user=1001) with a /proc of its
// own beside it: for a while the process's map is read in a folder of the tests', which is no kernel's process
// file system, whatever map it holds.
class ForeignUserNamespace
{
public:
    ForeignUserNamespace()
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        EXPECT_TRUE(QDir(FDir.path()).mkdir(pid));
        EXPECT_TRUE(QFile::link(pid, FDir.filePath(QStringLiteral("self"))));
        QFile map(FDir.filePath(pid + QStringLiteral("/uid_map")));
        EXPECT_TRUE(map.open(QIODevice::WriteOnly));
        map.write("      1001       1000          1\n");
        map.close();
        FPrevious = SetProcFolder(FDir.path());
    }
    ~ForeignUserNamespace() { SetProcFolder(FPrevious); }
    ForeignUserNamespace(const ForeignUserNamespace&) = delete;
    ForeignUserNamespace& operator=(const ForeignUserNamespace&) = delete;

private:
    QTemporaryDir FDir;
    QString FPrevious;
};

// The process as it would run where the kernel shows nothing to tell its user namespace by (it refuses openat2,
// as before Linux 5.6, or shows no map): for a while the process's map is looked for where there is no folder.
class UntoldUserNamespace
{
public:
    UntoldUserNamespace() : FPrevious(SetProcFolder(FDir.filePath(QStringLiteral("no-proc")))) {}
    ~UntoldUserNamespace() { SetProcFolder(FPrevious); }
    UntoldUserNamespace(const UntoldUserNamespace&) = delete;
    UntoldUserNamespace& operator=(const UntoldUserNamespace&) = delete;

private:
    QTemporaryDir FDir;
    QString FPrevious;
};

inline QString MessageOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace talvex::test
