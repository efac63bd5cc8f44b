// The repository wizard's RFC "Test Connection" against the simulated SAP system: success, a refused
// logon and a missing export module, each answered with the wizard's box and the RFC layer's text; the
// password never shows.
#include "BrowserFixture.h"

#include "ScriptedDialogs.h"
#include "kwVarnokBase.h"
#include "kwVarnokStdObj.h"
#include "repository/fRepositoryWizard.h"
#include "sap/ExtractSAPRFC.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace talvex::test;

namespace {

// The simulator's user file and the wizard's settings both take the password from here, so the
// first logon matches; the file holds only its hash.
const QString kPassword = QStringLiteral("wizard-Pa55");

class RepositoryWizardRFC : public BrowserFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below already write into the fixture's
        // directory.
        BrowserFixture::SetUp();
        InstallSAPRFCConnectivity();
        QFile users(dir.filePath("users.txt"));
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        // One user per line, tab-separated: client, user name, SHA-256 of the password in hex.
        // Client 800 and DDREADER must equal the values WizardOnRFCPage fills in, or even the
        // success case would be refused.
        users.write("800\tDDREADER\t" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha256).toHex() + "\n");
        // Closing flushes the line to disk before the file is handed on by name.
        users.close();
        qputenv("TALVEX_RFCSIM_USERS", users.fileName().toLocal8Bit());
        varnok::RfcLibraryName = QStringLiteral(TALVEX_RFCSIM_DIR "/librfcsim.so");
        QDir(dir.path()).mkpath("extract");
    }
    void TearDown() override
    {
        // The library name is a global that outlives the fixture, so it is put back for tests that
        // run later in the same process.
        varnok::RfcLibraryName = varnok::DefaultRfcLibraryName();
        BrowserFixture::TearDown();
    }
    // The wizard on its RFC page, filled with the simulated system's logon.
    std::unique_ptr<TfrmRepositoryWizard> WizardOnRFCPage(TTalvexRepoSetting& s)
    {
        s.Name = "SAP ECC over RFC";
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoSQLiteDBFileName = dir.filePath("rfc.sdb");
        s.SourceSAPViaRFC = true;
        s.SourceSAPRFCApplServer = "sapecc01.example.com";
        s.SourceSAPRFCClientNo = "800";
        s.SourceSAPRFCSystemNo = "00";
        s.SourceSAPRFCUserName = "DDREADER";
        s.SourceSAPRFCPassword = kPassword;
        s.SourceSAPRFCLanguage = "E";
        s.SourceSAPRFCFuncName = "Z_TALVEX_RFCS_DDEXPV5";
        s.SourceSAPRFCExtractPath = dir.filePath("extract");
        auto w = std::make_unique<TfrmRepositoryWizard>();
        w->Init(s, TRepositoryWizardMode::repoWiz_ModifyAll);
        w->adjustSize();
        w->show();
        // Answers for up to two message boxes that may come up while the loop pages forward.
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
        // Stops at page index 5 or earlier if Next is disabled, so the caller checks for itself
        // which page it got.
        while (w->PageIndex() < 5 && w->btnNext->isEnabled())
            w->btnNext->click();
        return w;
    }
    static QString TestConnection(TfrmRepositoryWizard& w)
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w.btnTestSourceRFCConnection->click();
        // The last box shown is the result. With no box the text is empty, so the caller's
        // comparison fails instead of back() being called on an empty list.
        return boxes.Shown().empty() ? QString() : boxes.Shown().back().Text;
    }
};

TEST_F(RepositoryWizardRFC, TestConnectionAgainstTheSimulatedSystem)
{
    TTalvexRepoSetting s;
    auto w = WizardOnRFCPage(s);
    // Fatal, since the checks below mean nothing on another source page.
    ASSERT_EQ(w->pcSource->currentIndex(), 1) << "the RFC page";
    EXPECT_EQ(TestConnection(*w), "Connection successfully established");
    Screenshot(*w, "repository-wizard-rfc-test");
    EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0) << "the test closes its connection";

    w->edSAPRFCPassword->setText("not-the-password");
    const QString refused = TestConnection(*w);
    EXPECT_EQ(refused, "Connection failed!\r\n\r\nReason: C_RFC_FAILURE: General error occurred.\r\nName or password is "
                       "incorrect (repeat logon)");
    EXPECT_FALSE(refused.contains("not-the-password"));

    // With the right password back in place, the unknown function name is the one wrong input
    // left, so this failure comes from the module lookup and not from the logon.
    w->edSAPRFCPassword->setText(kPassword);
    w->edSAPRFCFuncName->setText("Z_NO_SUCH_MODULE");
    EXPECT_EQ(TestConnection(*w), "Connection failed!\r\n\r\nReason: RFC-Connect failed: Cannot access the "
                                  "RFC-Function\r\nFunction Name: Z_NO_SUCH_MODULE\r\nError: RFC custom exception "
                                  "'FU_NOT_FOUND'.");
}

} // namespace
