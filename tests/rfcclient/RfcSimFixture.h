#pragma once
// The simulated SAP system for the RFC tests: the binding loads the simulated library by path, a user list
// with one user lives in a temporary folder, and every environment switch of the simulator is reset.
#include "kwVarnokBase.h"
#include "kwVarnokClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex::test {

inline QString RfcSimLibrary(const char* AVariant = "rfcsim")
{
    return QStringLiteral(TALVEX_RFCSIM_DIR "/lib%1.so").arg(QLatin1String(AVariant));
}

inline const QString kSimUser = QStringLiteral("DEMO");
inline const QString kSimPassword = QStringLiteral("s3cret-Pa55");

class RfcSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QFile users(Dir.filePath(QStringLiteral("users.txt")));
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        users.write("100\tDEMO\t" + QCryptographicHash::hash(kSimPassword.toUtf8(), QCryptographicHash::Sha256).toHex() + "\n");
        users.close();
        qputenv("TALVEX_RFCSIM_USERS", users.fileName().toLocal8Bit());
        qunsetenv("TALVEX_RFCSIM_FAULT");
        qunsetenv("TALVEX_RFCSIM_PARTNER");
        varnok::RfcLibraryName = RfcSimLibrary();
    }

    void TearDown() override
    {
        qunsetenv("TALVEX_RFCSIM_FAULT");
        qunsetenv("TALVEX_RFCSIM_PARTNER");
        EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0) << "an RFC object outlived its test";
        varnok::RfcLibraryName = varnok::DefaultRfcLibraryName();
    }

    // The logon values of the simulated system's user.
    static void SetLogon(TVarnokAliasKW& AParams, const QString& APassword = kSimPassword)
    {
        AParams.SetSAPTYPE(TVarnokSapTypeKW::stR3_3KW);
        AParams.SetASHOST(QStringLiteral("simhost"));
        AParams.SetSYSNR(QStringLiteral("00"));
        AParams.SetCLIENT(QStringLiteral("100"));
        AParams.SetUSER(kSimUser);
        AParams.SetPASSWD(APassword);
        AParams.SetLANG(QStringLiteral("E"));
    }

    // An open connection to the simulated system.
    std::unique_ptr<TVarnokClientConnectionKW> Connect()
    {
        auto c = std::make_unique<TVarnokClientConnectionKW>();
        SetLogon(c->Params());
        c->SetLoginPrompt(false);
        c->SetActive(true);
        return c;
    }

    QTemporaryDir Dir;
};

} // namespace talvex::test
