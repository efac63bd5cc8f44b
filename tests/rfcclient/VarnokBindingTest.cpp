// The binding of the RFC library: loading by name, the version cases, the entry points bound per
// version, failed loads that leave nothing behind, reference counting of RFC objects, the result check
// and the type mapping.
#include "RfcSimFixture.h"
#include "TestSupport.h"
#include "kwVarnokStdFunc.h"

using namespace talvex::test;
using D = TVarnokDataTypeKW;

namespace {

// Each row of the binding table points to a slot that holds the address of an entry point, or null
// while it is not bound. FromVersion is the library version from which the row applies.
bool AnyBound(int AFromVersion)
{
    for (const TRfcBindingRowKW& row : varnok::RfcBindingTable())
        if (row.FromVersion == AFromVersion && *row.Slot)
            return true;
    return false;
}

// This is also true when the table has no row for the version, so the version test checks AnyBound
// next to it. Together they tell a complete group from an empty or half-bound one.
bool AllBound(int AFromVersion)
{
    for (const TRfcBindingRowKW& row : varnok::RfcBindingTable())
        if (row.FromVersion == AFromVersion && !*row.Slot)
            return false;
    return true;
}

bool NoneBound()
{
    // The three groups are listed by hand; rows with a new FromVersion would go unchecked until it
    // is added here.
    return !AnyBound(0) && !AnyBound(60) && !AnyBound(62);
}

class VarnokBindingTest : public RfcSimTest
{
};

// A variant of the simulated library and what the binding must make of it: the version found,
// which groups of entry points get bound, and the data type behind RFC type code 29.
struct VersionCase
{
    const char* Name;
    const char* Variant;
    int Version;
    bool From60, From62;
    D Code29;
};
using talvex::test::PrintTo;

class VarnokBindingVersionTest : public RfcSimTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VarnokBindingVersionTest, BindsTheRowsOfItsVersion)
{
    const VersionCase& c = GetParam();
    // The name has to be set before the first object is counted, since the library is loaded at
    // that moment.
    varnok::RfcLibraryName = RfcSimLibrary(c.Variant);
    TVarnokEnvironmentKW::IncObjects();
    EXPECT_TRUE(varnok::RfcLibraryLoaded);
    EXPECT_EQ(varnok::RfcLibraryVersion, c.Version);
    // Structure handles start behind the built-in type codes, at 28 before version 60 and at 31
    // from then on. Codes 28 and 29 are therefore structures in an old library, but XML data and
    // string in a newer one.
    EXPECT_EQ(varnok::RfcFirstStructureHandle, c.Version < 60 ? 28 : 31);
    EXPECT_TRUE(AllBound(0));
    EXPECT_EQ(AllBound(60), c.From60);
    EXPECT_EQ(AnyBound(60), c.From60);
    EXPECT_EQ(AllBound(62), c.From62);
    EXPECT_EQ(AnyBound(62), c.From62);
    EXPECT_EQ(RfcType2DataType(29), c.Code29);
    EXPECT_EQ(RfcType2DataType(28), c.Version < 60 ? D::dtStructureKW : D::dtXMLDataKW);
    EXPECT_EQ(ExID2TypeHandle(QStringLiteral("g"), nullptr, true), c.Version < 60 ? D::dtNullKW : D::dtStringKW);
    // An entry point the library lacks must raise a clear message instead of calling through an
    // empty slot.
    if (c.Version < 60) {
        EXPECT_EQ(MessageOf([] { TVarnokEnvironmentKW::Get().RfcAllocString(4); }),
                  "LibRfc32.dll is of on old version and does not have [RfcAllocString] entry point.");
    } else {
        void* s = TVarnokEnvironmentKW::Get().RfcAllocString(4);
        EXPECT_NE(s, nullptr);
        // The string came from the library and has to go back to it before the count drops, as the
        // library is unloaded then.
        TVarnokEnvironmentKW::Get().RfcFreeString(s);
    }
    // Balances IncObjects above. The count returns to zero, which unloads the library and empties
    // the slots, and TearDown checks that no object is left.
    TVarnokEnvironmentKW::DecObjects();
    EXPECT_FALSE(varnok::RfcLibraryLoaded);
    EXPECT_TRUE(NoneBound());
}

// Version 72 binds both later groups, 61 only the one from 60, and the library without version
// information counts as 46 and gets neither.
INSTANTIATE_TEST_SUITE_P(Versions, VarnokBindingVersionTest,
                         ::testing::Values(VersionCase{"FileVersion7200", "rfcsim", 72, true, true, D::dtStringKW},
                                           VersionCase{"FileVersion6100", "rfcsim_v61", 61, true, false, D::dtStringKW},
                                           VersionCase{"NoVersion", "rfcsim_nover", 46, false, false, D::dtStructureKW}),
                         ByName);

// A load that fails halfway must undo itself: slots, library handle, environment instance and
// object count all return to their state before the call.
TEST_F(VarnokBindingTest, AMissingEntryPointFailsTheLoadAndFreesEverything)
{
    varnok::RfcLibraryName = RfcSimLibrary("rfcsim_noitleng");
    const QString msg = MessageOf<EVarnokExceptionKW>([] { TVarnokEnvironmentKW::IncObjects(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Could not initialise Trevant engine. Trevant requires an installed SAPgui")))
        << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(QStringLiteral("Reason : Entry point [ItLengU] was not found in SAP RFC library - [%1]")
                                 .arg(varnok::RfcLibraryName)))
        << msg.toStdString();
    EXPECT_FALSE(varnok::RfcLibraryLoaded);
    EXPECT_TRUE(NoneBound()) << "entry points bound before the missing one must not survive";
    EXPECT_TRUE(varnok::RfcLibraryFilePath().isEmpty()) << "the library must be freed";
    EXPECT_EQ(TVarnokEnvironmentKW::Instance(), nullptr);
    // The failed load gives its count back; the next object loads afresh.
    EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0);
    // With the proper name restored, the same process can load again; a count left over from the
    // failure would prevent that.
    varnok::RfcLibraryName = RfcSimLibrary();
    TVarnokSystemInfoKW info;
    EXPECT_TRUE(varnok::RfcLibraryLoaded);
}

TEST_F(VarnokBindingTest, AMissingFileNamesTheLibraryAndTheLoadersReason)
{
    // The text after the library name comes from the system's loader and varies, so only the part
    // up to it is compared.
    varnok::RfcLibraryName = QStringLiteral("librfc-not-there.so");
    const QString msg = MessageOf<EVarnokExceptionKW>([] { TVarnokSystemInfoKW info; });
    EXPECT_TRUE(msg.contains(QStringLiteral("Reason : Error when loading SAP RFC library - [librfc-not-there.so]. ")))
        << msg.toStdString();
    // The constructor raised, so C++ runs no destructor for this object. The count has to be given
    // back on the failure path itself.
    EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0);
    EXPECT_FALSE(varnok::RfcLibraryLoaded);
}

TEST_F(VarnokBindingTest, TheLibraryIsLoadedWhileAnRfcObjectLives)
{
    {
        TVarnokSystemInfoKW first;
        EXPECT_TRUE(varnok::RfcLibraryLoaded);
        // The lookup in lower case finds the structure RFCSI, so the name is not case-sensitive.
        EXPECT_NE(TVarnokEnvironmentKW::Get().StructureCache().FindStructure(QStringLiteral("rfcsi")), nullptr);
    }
    EXPECT_FALSE(varnok::RfcLibraryLoaded);
    EXPECT_EQ(TVarnokEnvironmentKW::Instance(), nullptr) << "the structure cache goes with the library";
    {
        // The open connection keeps the count above zero while the two short-lived objects come
        // and go, so neither of them unloads the library or defines its structure again.
        auto connection = Connect();
        const int structures = TVarnokEnvironmentKW::Get().StructureCache().Count();
        { TVarnokSystemInfoKW a; }
        { TVarnokSystemInfoKW b; }
        EXPECT_TRUE(varnok::RfcLibraryLoaded);
        EXPECT_EQ(TVarnokEnvironmentKW::Get().StructureCache().Count(), structures) << "RFCSI is defined once per load";
    }
    EXPECT_FALSE(varnok::RfcLibraryLoaded);
}

TEST_F(VarnokBindingTest, CheckRCRaisesByReturnCode)
{
    TVarnokSystemInfoKW holder; // keeps the library loaded
    TVarnokEnvironmentKW& env = TVarnokEnvironmentKW::Get();
    // Codes 0 and 7 pass without an exception, so a code other than zero is not an error in
    // itself.
    EXPECT_EQ(MessageOf([&] { env.CheckRC(0, {}); }), "<no exception>");
    EXPECT_EQ(MessageOf([&] { env.CheckRC(7, {}); }), "<no exception>");
    try {
        env.CheckRC(2, QStringLiteral("NOT_FOUND"));
        // Without this line the test would pass if nothing was raised, because the checks stand in
        // the catch block.
        ADD_FAILURE() << "rc 2 must raise";
    } catch (const EVarnokCustomExceptionKW& e) {
        EXPECT_EQ(e.ID(), "NOT_FOUND");
        EXPECT_EQ(e.RFCCode(), 2);
        EXPECT_EQ(e.Message(), "RFC custom exception 'NOT_FOUND'.");
    }
    try {
        env.CheckRC(23, {});
        ADD_FAILURE() << "rc 23 must raise";
    } catch (const EVarnokNativeExceptionKW& e) {
        EXPECT_EQ(e.RFCCode(), 23);
        // Code 23 has no name or description to put in front, so the message begins with the bare
        // full stop; code 13 below shows the same layout with both filled in.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(".\r\n")));
    }
    EXPECT_TRUE(MessageOf([&] { env.CheckRC(13, {}); }).startsWith(QStringLiteral("C_RFC_NOT_FOUND: Function not found.\r\n")));
}

TEST_F(VarnokBindingTest, TypeMappingBothWays)
{
    // The last argument decides how an unsupported type ends: false returns dtNullKW, true raises
    // with a reason.
    EXPECT_EQ(ExID2TypeHandle(QStringLiteral("h"), nullptr, false), D::dtNullKW);
    EXPECT_TRUE(MessageOf([] { ExID2TypeHandle(QStringLiteral("h"), nullptr, true); })
                    .startsWith(QStringLiteral("Table type ('h') parameters are not supported.")));
    EXPECT_EQ(MessageOf([] { ExID2TypeHandle(QStringLiteral("Q"), nullptr, true); }), "Data type 'Q' is unsupported .");
    EXPECT_EQ(ExID2TypeHandle(QString(), nullptr, false), D::dtStructureKW);
    // Letters and types are matched by position, and the loop ends at the terminating zero of the
    // letters. A new letter needs its type at the same index. Case matters: "s" and "b" are the
    // short integers.
    const char* letters = "CDPTXNFIsbL";
    const D types[] = {D::dtCharKW, D::dtDateKW, D::dtBCDKW, D::dtTimeKW, D::dtByteKW, D::dtNumKW,
                       D::dtFloatKW, D::dtIntKW, D::dtInt2KW, D::dtInt1KW, D::dtLineTypeKW};
    for (int i = 0; letters[i]; ++i) {
        EXPECT_EQ(ExID2TypeHandle(QString(QLatin1Char(letters[i])), nullptr, true), types[i]) << letters[i];
        EXPECT_EQ(TypeHandle2ExID(types[i], nullptr), QLatin1Char(letters[i]));
        // The way through the RFC type code is lossless except for the line type, which comes back
        // as dtNullKW.
        EXPECT_EQ(RfcType2DataType(DataType2RfcType(types[i])), types[i] == D::dtLineTypeKW ? D::dtNullKW : types[i]);
    }
    EXPECT_EQ(DataType2RfcType(D::dtStructureKW), 17u);
    EXPECT_EQ(RfcType2DataType(17), D::dtStructureKW);
    EXPECT_EQ(RfcType2DataType(5), D::dtNullKW);
    EXPECT_EQ(DataTypeName(D::dtBCDKW), "dtBCDKW");
}

} // namespace
