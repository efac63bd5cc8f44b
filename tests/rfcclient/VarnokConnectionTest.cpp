// Logon parameters and the client connection: the connection string, logging on to the simulated system,
// its attributes, the partner's formats, a refused logon, and the connection and function components
// with their events and a connection lost to a short dump.
#include "RfcSimFixture.h"
#include "TestSupport.h"
#include "kwVarnokStdFunc.h"
#include "kwVarnokvClient.h"

using namespace talvex::test;

namespace {

class VarnokConnectionTest : public RfcSimTest
{
};

// The keys come out in an order the alias fixes itself, not in the order of the setters.
// USE_SAPGUI is set first and still ends the string, while SAPTYPE is set last and opens it as
// TYPE=3.
TEST(VarnokAliasTest, ConnectionStringKeepsTheKeyOrderAndQuotesBlanks)
{
    TVarnokAliasKW a(nullptr);
    a.SetUSE_SAPGUI(TVarnokUseSapGUIKW::usgInvisibleKW);
    a.SetSYSNR(QStringLiteral("00"));
    a.SetLANG(QStringLiteral("EN"));
    a.SetCLIENT(QStringLiteral("100"));
    a.SetSAPTYPE(TVarnokSapTypeKW::stR3_3KW);
    EXPECT_EQ(a.ConnectionString(), "TYPE=3 CLIENT=100 LANG=EN SYSNR=00 USE_SAPGUI=2");
    a.SetDEST(QStringLiteral("Sales Server"));
    // The keys set through SetValue land between SYSNR and USE_SAPGUI. One assignment to RFC_TRACE
    // yields two entries, RFC_TRACE=1 and TRACE=1, and ABAP_DEBUG=0 shows that a zero is written
    // rather than treated as unset. Only the value with a blank in it, Sales Server, is put in
    // quotes.
    a.SetValue(QStringLiteral("SNC_LIB"), QStringLiteral("/lib/snc.so"));
    a.SetValue(QStringLiteral("RFC_TRACE"), QStringLiteral("1"));
    a.SetValue(QStringLiteral("ABAP_DEBUG"), QStringLiteral("0"));
    EXPECT_EQ(a.ConnectionString(), "TYPE=3 DEST=\"Sales Server\" CLIENT=100 LANG=EN SYSNR=00 SNC_LIB=/lib/snc.so "
                                    "RFC_TRACE=1 TRACE=1 ABAP_DEBUG=0 USE_SAPGUI=2");
    // There are three ways for a key to disappear: a value of nothing but blanks, the type
    // stNoneKW, and a value that was set and then emptied again. The key is left out altogether,
    // not written with an empty value.
    a.SetDEST(QStringLiteral("   "));
    a.SetSAPTYPE(TVarnokSapTypeKW::stNoneKW);
    a.SetUSER(QStringLiteral("DEMO"));
    a.SetUSER(QString());
    EXPECT_FALSE(a.ConnectionString().contains(QStringLiteral("DEST")));
    EXPECT_FALSE(a.ConnectionString().contains(QStringLiteral("TYPE=")));
    EXPECT_FALSE(a.ConnectionString().contains(QStringLiteral("USER")));
    a.SetPASSWD(QStringLiteral("top secret"));
    EXPECT_TRUE(a.ConnectionString().contains(QStringLiteral("PASSWD=\"top secret\"")));
    // The masked string replaces the whole value, quotes included, with eight asterisks, so its
    // length gives no hint of the length of the password.
    EXPECT_FALSE(a.MaskedConnectionString().contains(QStringLiteral("secret"))) << a.MaskedConnectionString().toStdString();
    EXPECT_TRUE(a.MaskedConnectionString().contains(QStringLiteral("PASSWD=********")));
}

TEST_F(VarnokConnectionTest, LogonReadsAttributesAndThePartnersFormats)
{
    auto c = Connect();
    EXPECT_TRUE(c->Active());
    EXPECT_NE(c->Handle(), 0u);
    EXPECT_EQ(c->Attributes().User(), "DEMO");
    EXPECT_EQ(c->Attributes().Client(), "100");
    EXPECT_EQ(c->Attributes().SystemID(), "SIM");
    EXPECT_EQ(c->Attributes().PartnerHost(), "simhost");
    EXPECT_EQ(c->Attributes().PartnerType(), "3");
    EXPECT_EQ(c->DetectedBytesPerChar(), TVarnokBytesPerCharKW::bcTwo);
    EXPECT_EQ(c->DetectedIntType(), TVarnokIntTypeKW::itLittleEndian);
    EXPECT_EQ(c->DetectedFloatType(), TVarnokFloatTypeKW::ftIEEE);
    EXPECT_EQ(c->ResultAlias().Value(QStringLiteral("USER")), "DEMO");
    // Changing a logon value closes the connection first.
    c->Params().SetUSER(QStringLiteral("OTHER"));
    EXPECT_FALSE(c->Active());
    // The detected formats belong to the logon, not to the object. Once the connection is closed
    // they fall back to itAutoDetect, so code that needs them must read them while the connection
    // is active.
    EXPECT_EQ(c->DetectedIntType(), TVarnokIntTypeKW::itAutoDetect);
    EXPECT_EQ(MessageOf([&] { c->Close(); }), "To perform this operation the connection must be active.");
}

TEST_F(VarnokConnectionTest, ABigEndianPartnerIsDetectedAndItsIntegersRead)
{
    // The variable has to be set before Connect, because the partner's formats are determined
    // during the logon.
    qputenv("TALVEX_RFCSIM_PARTNER", "big");
    auto c = Connect();
    EXPECT_EQ(c->DetectedIntType(), TVarnokIntTypeKW::itBigEndian);
    EXPECT_EQ(c->DetectedFloatType(), TVarnokFloatTypeKW::ftHexFloat);
    TVarnokSystemInfoKW info;
    info.SetConnection(c.get());
    info.ExecFunction();
    // The number 70000 is 0x00011170, so a big-endian partner sends the bytes 00 01 11 70. Read in
    // the opposite order they would give 0x70110100, which is 1880162560, so a missed byte swap
    // cannot go unnoticed.
    EXPECT_EQ(info.OutParameterByName(QStringLiteral("MAXIMAL_RESOURCES"))->AsInteger(), 70000);
    // No second call follows this change, yet the parameter now reads differently. The received
    // bytes are therefore kept as they came and converted on each read with the format in force at
    // that moment.
    info.DataFormat()->SetIntType(TVarnokIntTypeKW::itLittleEndian);
    EXPECT_NE(info.OutParameterByName(QStringLiteral("MAXIMAL_RESOURCES"))->AsInteger(), 70000)
        << "a forced byte order wins over the detected one";
    info.SetConnection(nullptr);
}

TEST_F(VarnokConnectionTest, ARefusedLogonLeavesTheConnectionInactiveAndNamesNoPassword)
{
    TVarnokClientConnectionKW c;
    // The second argument stands in for the password, so this logon is refused for its
    // credentials. The later attempt uses the helper's default logon and is refused by the
    // simulated fault instead.
    SetLogon(c.Params(), QStringLiteral("guessed-Pa55"));
    try {
        c.SetActive(true);
        // Without this line a logon that succeeds would skip the handler and its checks unnoticed.
        // ADD_FAILURE does not end the test, so the state checks below still run.
        ADD_FAILURE() << "the logon must be refused";
    } catch (const EVarnokNativeExceptionKW& e) {
        EXPECT_EQ(e.RFCCode(), 1);
        // Comparing the whole text also proves that the password given above is not repeated in
        // the message.
        EXPECT_EQ(e.Message(), "C_RFC_FAILURE: General error occurred.\r\nName or password is incorrect (repeat logon)");
    }
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.Handle(), 0u);
    // The error details outlast the exception, so a caller can still ask for the key after the
    // failed logon has been handled.
    EXPECT_EQ(c.ErrorInfo().Key(), "RFC_ERROR_LOGON_FAILURE");
    qputenv("TALVEX_RFCSIM_FAULT", "logon");
    SetLogon(c.Params());
    EXPECT_TRUE(MessageOf([&] { c.SetActive(true); }).startsWith(QStringLiteral("C_RFC_FAILURE: General error occurred.\r\n")));
}

TEST_F(VarnokConnectionTest, ComponentsRunTheExportModuleAndForgetALostConnection)
{
    TVarnokvClientConnectionKW con;
    SetLogon(con.Params());
    con.SetLoginPrompt(false);
    int entered = 0, left = 0;
    con.SetWaitCursor(Qt::BlankCursor);
    con.OnEnterBusy = [&] { ++entered; };
    con.OnExitBusy = [&] { ++left; };
    auto fn = std::make_unique<TVarnokvFunctionKW>();
    fn->SetConnection(&con);
    fn->SetObjName(QStringLiteral("Z_TALVEX_RFCS_DDEXPV5"));
    // Nothing has opened the connection yet. Prepare does so on demand, which is why both the
    // connection and the function are checked afterwards.
    fn->Prepare();
    EXPECT_TRUE(con.Connected());
    EXPECT_TRUE(fn->Prepared());
    EXPECT_GT(entered, 0);
    // Equal counts mean that each entry into the busy state was left again. A missing exit would
    // leave a caller's wait cursor standing.
    EXPECT_EQ(entered, left);
    fn->SetConnection(&con);
    EXPECT_TRUE(fn->Prepared()) << "the same connection again changes nothing";
    const QString file = Dir.filePath(QStringLiteral("RFCFunc.ver"));
    fn->InParams().ParameterByName(QStringLiteral("P_EXP_AREA"))->SetAsString(QStringLiteral("DDANY"));
    fn->InParams().ParameterByName(QStringLiteral("P_EXP_FILE_NAME"))->SetAsString(file);
    fn->InParams().ParameterByName(QStringLiteral("P_TRIAL_MODE"))->SetAsString(QStringLiteral("V"));
    fn->ExecFunction();
    QFile ver(file);
    ASSERT_TRUE(ver.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ver.readLine().startsWith("5.0.1"));
    // The lengths in the message are bytes, not characters. The parameter holds one character of
    // two bytes, hence the maximum of 2, and YY needs 4.
    EXPECT_EQ(MessageOf([&] { fn->InParams().ParameterByName(QStringLiteral("P_TRIAL_MODE"))->SetAsString(QStringLiteral("YY")); }),
              "Character string is too long. Value length = 4. Maximum allowed = 2.");

    qputenv("TALVEX_RFCSIM_FAULT", "dump");
    fn->InParams().ParameterByName(QStringLiteral("P_TRIAL_MODE"))->SetAsString(QStringLiteral("N"));
    fn->InParams().ParameterByName(QStringLiteral("P_EXP_AREA"))->SetAsString(QStringLiteral("DD01L"));
    try {
        fn->ExecFunction();
        ADD_FAILURE() << "the short dump must reach the caller";
    } catch (const EVarnokNativeExceptionKW& e) {
        EXPECT_EQ(e.RFCCode(), 3);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("C_RFC_SYS_EXCEPTION: System exception occured, connection closed.\r\n")));
    }
    // The loss has to reach all three places: the component, the prepared function and the handle
    // of the inner connection. A handle kept after the dump would refer to a connection that no
    // longer exists.
    EXPECT_FALSE(con.Connected());
    EXPECT_FALSE(fn->Prepared());
    EXPECT_EQ(con.Connection().Handle(), 0u);
    qunsetenv("TALVEX_RFCSIM_FAULT");
    // A new connect prepares the function again.
    fn->Prepare();
    EXPECT_TRUE(fn->Prepared());
}

// The components' events as a caller sees them: connecting and preparing, a call, a call that fails with an
// ABAP exception (once passed on, once silenced by the connection's handler), a call that loses the
// connection to a short dump, and a close. The connection component reports its errors as their sender;
// the function component's events come from its inner function.
TEST_F(VarnokConnectionTest, ComponentsReportTheirEventsInOrderAroundCallsFailuresAndALostConnection)
{
    // The log is declared before the components because their handlers hold references to it.
    // Locals are destroyed in reverse order, so it still exists if a component raises an event
    // while it is being destroyed.
    QStringList log;
    TVarnokvClientConnectionKW con;
    TVarnokvFunctionKW fn;
    // Taking the log also empties it, so each comparison below covers just the events since the
    // previous one. A step whose events are not taken would spill them into the next comparison.
    const auto take = [&log] { return std::exchange(log, {}); };
    const auto note = [&log](const char* AName) { return [&log, AName] { log << QLatin1String(AName); }; };
    // The returned handler compares the sender's address with the inner function. Any other sender
    // adds a suffix to the entry, which makes the list comparison fail without a separate check
    // for each event.
    const auto noteFn = [&log, &fn](const char* AName) {
        return [&log, &fn, AName](TVarnokObjectKW* ASender) {
            log << QLatin1String(AName) + (ASender == &fn.RFCFunction() ? "" : " from another sender");
        };
    };
    bool silence = false;
    con.BeforeConnect = note("BeforeConnect");
    con.AfterConnect = note("AfterConnect");
    con.BeforeDisconnect = note("BeforeDisconnect");
    con.AfterDisconnect = note("AfterDisconnect");
    con.OnEnterBusy = note("EnterBusy");
    con.OnExitBusy = note("ExitBusy");
    // The action is changed only while silence is set. Left untouched, it lets the exception go on
    // to the function's handler and then to the caller.
    con.OnError = [&](TVarnokvClientConnectionKW* ASender, const std::exception&, TVarnokErrorActionKW& AAction) {
        log << (ASender == &con ? "Connection.OnError" : "Connection.OnError from another sender");
        if (silence)
            AAction = TVarnokErrorActionKW::eaSilence;
    };
    fn.AfterPrepare = noteFn("AfterPrepare");
    fn.AfterUnPrepare = noteFn("AfterUnPrepare");
    fn.BeforePrepare = noteFn("BeforePrepare");
    fn.BeforeUnPrepare = noteFn("BeforeUnPrepare");
    fn.AfterCall = noteFn("AfterCall");
    fn.BeforeCall = noteFn("BeforeCall");
    fn.OnError = [&](TVarnokObjectKW* ASender, const std::exception& E, TVarnokErrorActionKW&) {
        log << (ASender == &fn.RFCFunction() ? "Function.OnError " : "Function.OnError from another sender ") +
                   QString::fromUtf8(E.what());
    };
    SetLogon(con.Params());
    con.SetLoginPrompt(false);
    con.SetWaitCursor(Qt::BlankCursor);
    fn.SetConnection(&con);
    fn.SetObjName(QStringLiteral("Z_TALVEX_RFCS_DDEXPV5"));
    const auto param = [&fn](const char* AName, const QString& AValue) {
        fn.InParams().ParameterByName(QLatin1String(AName))->SetAsString(AValue);
    };

    // Connecting (the logon reads the partner's formats) and preparing (reading the interface).
    const QStringList connectAndPrepare{"BeforeConnect", "EnterBusy",     "ExitBusy", "AfterConnect",
                                        "BeforePrepare", "EnterBusy",     "ExitBusy", "AfterPrepare"};
    fn.Prepare();
    EXPECT_EQ(take(), connectAndPrepare);

    param("P_EXP_AREA", QStringLiteral("DDANY"));
    param("P_EXP_FILE_NAME", Dir.filePath(QStringLiteral("RFCFunc.ver")));
    param("P_TRIAL_MODE", QStringLiteral("V"));
    fn.ExecFunction();
    // The function is already prepared, so no connect or prepare events appear. The busy pair lies
    // inside the call pair.
    EXPECT_EQ(take(), QStringList({"BeforeCall", "EnterBusy", "ExitBusy", "AfterCall"}));

    qputenv("TALVEX_RFCSIM_FAULT", "abap");
    param("P_TRIAL_MODE", QStringLiteral("N"));
    param("P_EXP_AREA", QStringLiteral("DD01L"));
    EXPECT_EQ(MessageOf<EVarnokCustomExceptionKW>([&] { fn.ExecFunction(); }), "RFC custom exception 'EXPORT_FAILED'.");
    // The connection's handler runs before the function's, and both run while the connection is
    // still busy. ExitBusy and AfterCall follow although the call throws, so work done in
    // AfterCall must not assume success.
    EXPECT_EQ(take(), QStringList({"BeforeCall", "EnterBusy", "Connection.OnError",
                                   "Function.OnError RFC custom exception 'EXPORT_FAILED'.", "ExitBusy", "AfterCall"}));
    // An ABAP exception ends only the call. Unlike the short dump below, it leaves the connection
    // open and the function prepared.
    EXPECT_TRUE(con.Connected());
    EXPECT_TRUE(fn.Prepared());

    // The connection's handler decides the action; the function's handler then no longer runs.
    silence = true;
    // The abap fault is still set, so the call fails again, but a silenced error reaches the
    // caller as an ordinary return. Only the connection's handler learns of the failure.
    EXPECT_NO_THROW(fn.ExecFunction());
    EXPECT_EQ(take(), QStringList({"BeforeCall", "EnterBusy", "Connection.OnError", "ExitBusy", "AfterCall"}));
    silence = false;

    // A short dump drops the connection inside the call: the function is unprepared before the call ends.
    // The component's own disconnect events belong to a close by its caller; the loss shows in Connected.
    qputenv("TALVEX_RFCSIM_FAULT", "dump");
    EXPECT_TRUE(MessageOf<EVarnokNativeExceptionKW>([&] { fn.ExecFunction(); })
                    .startsWith(QStringLiteral("C_RFC_SYS_EXCEPTION: System exception occured, connection closed.\r\n")));
    const QStringList lost = take();
    // This has to be an ASSERT, because the checks below index into the list and a shorter one
    // would be read past its end. The eight entries are three before the function's error, the
    // error itself and four after it.
    ASSERT_EQ(lost.size(), 8) << lost.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(lost.mid(0, 3), QStringList({"BeforeCall", "EnterBusy", "Connection.OnError"}));
    EXPECT_TRUE(lost[3].startsWith(QStringLiteral("Function.OnError C_RFC_SYS_EXCEPTION: "))) << lost[3].toStdString();
    EXPECT_EQ(lost.mid(4), QStringList({"BeforeUnPrepare", "AfterUnPrepare", "ExitBusy", "AfterCall"}));
    EXPECT_FALSE(con.Connected());
    // Closing the component after a loss is allowed and raises no events, whereas Close on the
    // inner connection class throws when the connection is inactive.
    con.Close();
    EXPECT_EQ(take(), QStringList());

    qunsetenv("TALVEX_RFCSIM_FAULT");
    fn.Prepare();
    // Connecting after a loss gives the same sequence as the first time, so nothing of the lost
    // connection is left over to shorten it.
    EXPECT_EQ(take(), connectAndPrepare);
    con.Close();
    // Functions are unprepared after BeforeDisconnect but before the busy pair of the close
    // itself, so they give up their state before the connection goes away.
    EXPECT_EQ(take(), QStringList({"BeforeDisconnect", "BeforeUnPrepare", "AfterUnPrepare", "EnterBusy", "ExitBusy",
                                   "AfterDisconnect"}));
}

TEST_F(VarnokConnectionTest, FreeingTheConnectionComponentFirstDetachesItsFunctions)
{
    // The component is held by pointer so that it can be destroyed while the function, a plain
    // local, lives on.
    auto con = std::make_unique<TVarnokvClientConnectionKW>();
    SetLogon(con->Params());
    con->SetLoginPrompt(false);
    TVarnokvFunctionKW fn;
    fn.SetConnection(con.get());
    fn.SetObjName(QStringLiteral("SYSTEM_ATTACH_GUI"));
    fn.Prepare();
    fn.ExecFunction();
    // Destruction has to clear the function's pointer as well as its prepared state. Otherwise the
    // function would be left pointing at freed memory, which its own destructor could still reach.
    con.reset();
    EXPECT_EQ(fn.Connection(), nullptr);
    EXPECT_FALSE(fn.Prepared());
}

TEST_F(VarnokConnectionTest, TheStructureReaderSizesEXIDByThePartnersCharacterWidth)
{
    auto c = Connect();
    // The reader with a connection must come first, because it puts the layout into the cache that
    // the second reader then meets.
    TVarnokGetUnicodeStructureKW wide(c.get());
    EXPECT_EQ(wide.TableByName(QStringLiteral("FIELDS"))->FieldByName(QStringLiteral("EXID"))->DataSize(), 4);
    // The second reader finds the wide layout of RFC_FLDS_U in the cache; its own longer row still fits.
    TVarnokGetUnicodeStructureKW narrow(nullptr);
    // The row must be at least as long as the fields laid over it. Here EXID takes four
    // characters, or 8 bytes at two bytes each, against 4 bytes in the wide reader, so a row of
    // the cached length alone would be too short.
    EXPECT_GE(narrow.TableByName(QStringLiteral("FIELDS"))->RecordSize(),
              narrow.TableByName(QStringLiteral("FIELDS"))->Fields().FieldsRfcDataSize());
    EXPECT_EQ(narrow.TableByName(QStringLiteral("FIELDS"))->FieldByName(QStringLiteral("EXID"))->CharacterSize(), 4);
}

} // namespace
