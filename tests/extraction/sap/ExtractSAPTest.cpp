// The SAP R/3 extractor: its step list, the helpers of its steps, the extract-file rewriting, and whole runs
// from the sample SAP source (a copy of bin/Samples/SAPSample.db) into a new SQLite repository.
#include "sap/ExtractSAP.h"
#include "ExtractStepRegistry.h"
#include "ExtractBaseGenericSteps.h"
#include "relations/ExtractGenRelats.h"
#include "../ExtractionFixture.h"
#include "SAPWithoutReorganisation.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "TestSupport.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using talvex::test::ScriptedMessageBoxes;
using A = TExtractorDDArea;
using R = TLogTreeMessageResultKW;

namespace {

class SAPExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractSAPClasses();
        SetUpSample(TERPType::ERPTypeSAP, QStringLiteral("SAP Repo"), QStringLiteral(TALVEX_SAP_SAMPLE_DB),
                    QStringLiteral("SAPSRC"), [this](TTalvexRepoSetting& s) {
                        s.SourceSAPViaRFC = false;
                        s.SourceSAPRFCExtractPath = dir.path();
                    });
    }
    std::unique_ptr<TExtractorSAP> NewExtractor() const
    {
        auto e = std::make_unique<TExtractorSAP>();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        return e;
    }
    bool Run(TExtractorSAP& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
    // A whole run of a new extractor, which must succeed.
    void Extract()
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    // Every DD_ table's rows in a fixed order (the settings hold times and are left out).
    QStringList Dump() const
    {
        return TablesDump({"DD_LANGUAGE",
                           "DD_DOMAIN",
                           "DD_DOMAIN_DESC",
                           "DD_DOMAINVALUE",
                           "DD_DOMAINVALUE_DESC",
                           "DD_DATAELEMENT",
                           "DD_DATAELEMENT_DESC",
                           "DD_TABLE",
                           "DD_TABLE_DESC",
                           "DD_FIELD",
                           "DD_FIELD_DESC",
                           "DD_INDEX",
                           "DD_INDEXITEM",
                           "DD_RELATIONSHIP",
                           "DD_RELATIONSHIPITEM",
                           "DD_VIEW",
                           "DD_VIEW_DESC",
                           "DD_VIEWFIELD",
                           "DD_TREE",
                           "DD_TREE_DESC",
                           "DD_TREENODE",
                           "DD_TREENODE_DESC",
                           "DD_TREESTRUCT",
                           "DD_TREENODE_TABLE",
                           "DD_TREENODE_VIEW",
                           "DD_TREENODECLASS",
                           "DD_TREENODECLASS_DESC"});
    }
};

} // namespace

// ---- Helpers ----------------------------------------------------------------------------------------

TEST(SAPStepHelpers, MappingLinesSplitIntoTheirParts)
{
    struct Case
    {
        const char* line;
        const char* attr;
        const char* expr;
        const char* column;
        const char* type;
    } cases[] = {
        {"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DOMAINNAME", "", "DOMNAME", "TEXT Width 30"},
        {"SHORT_DESC|CTEXT=DDTEXT;TEXT Width 60", "SHORT_DESC", "CTEXT", "DDTEXT", "TEXT Width 60"},
        {"?=KEYFLAG;TEXT Width 1", "?", "", "KEYFLAG", "TEXT Width 1"},
        {"POSIT=POSITION", "POSIT", "", "", ""},
        {"nothing", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const TSAPMappingLine m = TSAPMappingLine::Parse(QLatin1String(c.line));
        EXPECT_EQ(m.RepoAttr, QLatin1String(c.attr)) << c.line;
        EXPECT_EQ(m.SourceExpr, QLatin1String(c.expr)) << c.line;
        EXPECT_EQ(m.SourceColumn, QLatin1String(c.column)) << c.line;
        EXPECT_EQ(m.DriverType, QLatin1String(c.type)) << c.line;
    }
    // A terminator beyond 255 characters counts as missing.
    EXPECT_EQ(TSAPMappingLine::Parse("A=" + QString(300, u'X') + ";TEXT").SourceColumn, QString());
}

TEST(SAPStepHelpers, NamesCardinalitiesTypesAndTableClasses)
{
    using S = TExtractorStepSAPBase;
    EXPECT_TRUE(S::IsRegularSAPName("MATNR"));
    for (const char* bad : {"", "   ", "$KUNNR", "%X", "&Y", "*", "-ZZ", ".INCLUDE"})
        EXPECT_FALSE(S::IsRegularSAPName(QLatin1String(bad))) << bad;
    using C = TDD_RelatCardinalityType;
    EXPECT_EQ(S::SAPCardinalityToRelatCardinality("1", "1"), C::dd_relat_cardin_type_E1);
    EXPECT_EQ(S::SAPCardinalityToRelatCardinality("1", "c"), C::dd_relat_cardin_type_1M);
    EXPECT_EQ(S::SAPCardinalityToRelatCardinality("1", "N"), C::dd_relat_cardin_type_Z1);
    EXPECT_EQ(S::SAPCardinalityToRelatCardinality("1", "CN"), C::dd_relat_cardin_type_ZM);
    EXPECT_EQ(S::SAPCardinalityToRelatCardinality("C", "1"), C::dd_relat_cardin_type_ZM);
    EXPECT_EQ(S::PackTypeLenDec("CH;AR", "12", "0"), "CHAR;12;0");
    QString type;
    int len = 0, dec = 0;
    S::UnpackTypeLenDec("NUMC;x", type, len, dec);
    EXPECT_EQ(type, "NUMC");
    EXPECT_EQ(len, 10);
    EXPECT_EQ(dec, 0);
    S::UnpackTypeLenDec("DEC;15;2", type, len, dec);
    EXPECT_EQ(len, 15);
    EXPECT_EQ(dec, 2);
    using T = TDD_TableType;
    EXPECT_EQ(TExtractorStepSAP::TableClassToTableType("POOL"), T::dd_tabletype_SAPPool);
    EXPECT_EQ(TExtractorStepSAP::TableClassToTableType("CLUSTER"), T::dd_tabletype_SAPCluster);
    EXPECT_EQ(TExtractorStepSAP::TableClassToTableType("transp"), T::dd_tabletype_Transp);
    EXPECT_EQ(TExtractorStepSAP::TableClassToTableType("POOL "), T::dd_tabletype_Transp);
}

TEST(SAPStepHelpers, DataElementTextRule)
{
    struct Case
    {
        const char *ddtext, *s, *m, *l, *shortDesc, *longDesc;
    } cases[] = {
        {"Dd", "S", "Medium", "Exactly twenty chars", "Exactly twenty chars",
         "Screen-Texts: S | Medium | Exactly twenty chars\r\nDD Text: Dd"},
        {"Dd", "S", "Medium", "Exactly twenty-one ch", "Medium",
         "Screen-Texts: S | Medium | Exactly twenty-one ch\r\nDD Text: Dd"},
        {" Dd ", " S ", " ", " ", "S", "Screen-Texts: S | \r\nDD Text: Dd"},
        {"Dd", "", "", "", "Dd", "Screen-Texts: \r\nDD Text: Dd"},
        {" ", " ", " ", " ", "ZZ_NOTEXT", "Screen-Texts: \r\nDD Text: "},
    };
    for (const Case& c : cases) {
        QString shortDesc, longDesc;
        TExtractorStepSAP_DD04T::BuildTexts("ZZ_NOTEXT", c.ddtext, c.s, c.m, c.l, shortDesc, longDesc);
        EXPECT_EQ(shortDesc, QLatin1String(c.shortDesc)) << c.l;
        EXPECT_EQ(longDesc, QLatin1String(c.longDesc)) << c.l;
    }
}

TEST(SAPStepHelpers, DocumentationLines)
{
    using D = TExtractorStepSAP_DOKTL;
    EXPECT_EQ(D::CleanDocLine("&DEFINITION&"), "\r\n");
    EXPECT_EQ(D::CleanDocLine("&"), "\r\n");
    EXPECT_EQ(D::CleanDocLine(""), "\r\n");
    EXPECT_EQ(D::CleanDocLine("   "), "   ");
    EXPECT_EQ(D::CleanDocLine("the <ZK>word</> only"), "the word only");
    EXPECT_EQ(D::CleanDocLine("an open <tag"), "an open <tag");
}

// ---- Extract files ----------------------------------------------------------------------------------

class SAPExtractFiles : public SAPExtraction
{
protected:
    // An extraction from load files of the preparation steps and the documentation step only.
    std::unique_ptr<TExtractorSAP> NewDocumentationExtractor() const
    {
        TalvexRepoSetting->SourceSAPViaRFC = true;
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
        auto e = NewExtractor();
        for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
            TExtractorStepBase* s = e->ExtractorSteps().ExtractorSteps(i);
            s->SetSelected(i < 6 || dynamic_cast<TExtractorStepSAP_DOKTL*>(s));
        }
        return e;
    }
    // AFile with ABytes, and the step of AExtractor of area T (by default the domain values, an area that may be
    // empty) with AColumns mapping lines of its own (none: no line is judged).
    template <class T = TExtractorStepSAP_DD07L>
    static T* AreaStepOnFile(TExtractorSAP& AExtractor, const QString& AFile, const QByteArray& ABytes, int AColumns)
    {
        QFile f(AFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ABytes);
        f.close();
        auto* step = AExtractor.ExtractorSteps().GetStepByClass<T>();
        for (int i = 0; i < AColumns; ++i)
            step->FMapping << QStringLiteral("?=C%1;TEXT Width 10").arg(i);
        return step;
    }
    QByteArray Normalize(const QByteArray& bytes)
    {
        const QString file = dir.filePath("DD01L.txt");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        auto e = NewExtractor();
        e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD01L>()->NormalizeRFCFlatFile(file);
        QFile r(file);
        EXPECT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QFile::exists(file + "_$$$"));
        return r.readAll();
    }
};

TEST_F(SAPExtractFiles, LinesEndingsBlankLinesAndUTF8)
{
    EXPECT_EQ(Normalize("A\tB\r\nC\n\n   \nD\rE"), QByteArray("A\tB\r\nC\r\nD\r\nE\r\n"));
    // The files are read as UTF-8: pure ASCII and UTF-8 text stay as they are, characters beyond the ANSI code
    // page (Greek, Cyrillic, CJK) whole; a line that is not UTF-8 is read as ANSI, rewritten in UTF-8.
    EXPECT_EQ(Normalize("plain\n"), QByteArray("plain\r\n"));
    EXPECT_EQ(Normalize("Gr\xc3\xb6\xc3\x9f"
                        "e \xce\xa7\xcf\x8e\xcf\x81\xce\xb5\xcf\x82 \xd0\xa1\xd1\x82\xd1\x80 \xe5\x9b\xbd\n"),
              QByteArray("Gr\xc3\xb6\xc3\x9f"
                         "e \xce\xa7\xcf\x8e\xcf\x81\xce\xb5\xcf\x82 \xd0\xa1\xd1\x82\xd1\x80 \xe5\x9b\xbd\r\n"));
    EXPECT_EQ(Normalize("Gr\xf6\xdf"
                        "e\nbad \xff\x80\n"),
              QByteArray("Gr\xc3\xb6\xc3\x9f"
                         "e\r\nbad \xc3\xbf\xe2\x82\xac\r\n"));
}

// With the area's mapping lines known, a line without their count of values is left out, named with its
// line number in the file as the module wrote it (blank lines and every kind of line end counted) and
// counted; without mapping lines nothing is judged.
TEST_F(SAPExtractFiles, MalformedLinesAreNamedCountedAndLeftOut)
{
    const QString file = dir.filePath("DD01L.txt");
    const struct
    {
        int Columns;
        QByteArray In;
        QByteArray Out;
        QList<int> Named;
    } cases[] = {
        {2, "A\tB\r\n\r\nC\r\nD\tE\tF\nG\tH\rI\tJ", "A\tB\r\nG\tH\r\nI\tJ\r\n", {3, 4}},
        {3, "\xEF\xBB\xBF" "a\t\tc\n   \n\t\n\t\t\n", "a\t\tc\r\n\t\t\r\n", {3}},
        {2, "A\tB\r\nGr\xc3\xb6\xc3\x9f" "e\r\n", "A\tB\r\n", {2}},
        {0, "A\tB\r\nC\r\n", "A\tB\r\nC\r\n", {}},
    };
    for (const auto& c : cases) {
        auto e = NewExtractor();
        auto* step = AreaStepOnFile(*e, file, c.In, c.Columns);
        step->NormalizeRFCFlatFile(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Out) << c.In.toStdString();
        EXPECT_EQ(step->MalformedLineCount(), c.Named.size()) << c.In.toStdString();
        const QString log = Entries(*e, R::ltrWarning).join('\n');
        for (const int line : c.Named)
            EXPECT_TRUE(log.contains(QStringLiteral("Line %1 of '%2' has ").arg(line).arg(file))) << log.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("%1 malformed lines of the extract file skipped").arg(c.Named.size())),
                  !c.Named.isEmpty())
            << log.toStdString();
    }
}

TEST_F(SAPExtractFiles, ALineWithoutLineFeedsFails)
{
    const QString file = dir.filePath("DD01L.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10001, 'x'));
    f.close();
    auto e = NewExtractor();
    try {
        e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD01L>()->NormalizeRFCFlatFile(file);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("do not contain any LineFeeds")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(file + "_$$$")) << "the temporary copy goes on a failure too";
}

// A file damaged as a whole stops the step naming it, where single malformed lines are only warnings: one of
// random bytes, one of whose lines none or fewer than half have the area's values, one cut short in a line.
// Neither the temporary copy nor half a file stays.
TEST_F(SAPExtractFiles, AFileDamagedAsAWholeStopsTheStepNamingIt)
{
    const QString file = dir.filePath("DD01L.txt");
    QByteArray random(20000, 0);
    quint32 seed = 7;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    const struct
    {
        int Columns;
        QByteArray In;
        const char* Error; // empty: the file is read
    } cases[] = {
        {8, random, "is damaged"},
        {3, "A\tB\r\nC\tD\r\nE\tF\r\n", "is damaged: 3 of its 3 lines could not be read"},
        {2, "A\tB\r\nC\r\nD\r\n", "is damaged: 2 of its 3 lines could not be read"},
        {2, "A\tB\r\nC\tD\r\nE\r\nF\r\n", ""},
        {3, "A\tB\tC\r\nD\tE\tF\r\nG\tH", "is cut short: its last line 3 ends"},
        {3, "A\tB\tC\r\nD\tE\tF\r\nG\tH\r\n", ""},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.left(40).toStdString());
        auto e = NewExtractor();
        auto* step = AreaStepOnFile(*e, file, c.In, c.Columns);
        QString error;
        try {
            step->NormalizeRFCFlatFile(file);
        } catch (const std::exception& x) {
            error = QString::fromUtf8(x.what());
        }
        if (*c.Error) {
            EXPECT_TRUE(error.startsWith("The extract file '" + file + "' " + c.Error)) << error.toStdString();
            EXPECT_FALSE(QFile::exists(file));
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_TRUE(QFile::exists(file));
        }
        EXPECT_FALSE(QFile::exists(file + "_$$$"));
        EXPECT_EQ(QDir(dir.path()).entryList({"DD01L.txt.*"}, QDir::Files | QDir::System), QStringList());
    }
}

// Each line is decoded on its own: a line that is valid UTF-8 is UTF-8, a line that is not is read as
// Windows-1252, and a warning names the lines so read (the first hundred) with the file.
TEST_F(SAPExtractFiles, ALineThatIsNotUTF8IsReadAsWindows1252AloneAndNamed)
{
    const QString file = dir.filePath("DD02T.txt");
    QByteArray many;
    QStringList first100;
    for (int i = 1; i <= 101; ++i) {
        many += "T" + QByteArray::number(i) + "\tD\tL\xe4nder\r\n";
        if (i <= 100)
            first100 << QString::number(i);
    }
    const QByteArray greek("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac");
    const struct
    {
        QByteArray In, Out;
        QString Named; // empty: no line is named
        QString NamedWithTheFile = {}; // lines valid as UTF-8 read as Windows-1252 with the file; empty: none
    } cases[] = {
        // One stray byte in the last line of a UTF-8 file.
        {"T005\tD\tL\xc3\xa4nder\r\nT005\tE\t" + greek + "\r\n\r\nMARA\tD\tMaterial\xe9\r\n",
         "T005\tD\tL\xc3\xa4nder\r\nT005\tE\t" + greek + "\r\nMARA\tD\tMaterial\xc3\xa9\r\n", "line 4 is"},
        // A file in Windows-1252: its lines beyond ASCII are named; a malformed one is left out, not named.
        {"A\tD\tL\xe4nder\r\nB\tE\tplain\r\nC\tD\tGr\xf6\xdf"
         "e\r\nD\t\xe4\r\nE\tD\t\x80\r\n",
         "A\tD\tL\xc3\xa4nder\r\nB\tE\tplain\r\nC\tD\tGr\xc3\xb6\xc3\x9f"
         "e\r\nE\tD\t\xe2\x82\xac\r\n",
         "lines 1, 3, 5 are"},
        {many, QString::fromLatin1(many).toUtf8(), "lines " + first100.join(", ") + ", ... are"},
        {"T005\tD\tL\xc3\xa4nder\r\nT005\tE\t" + greek + "\r\n", "T005\tD\tL\xc3\xa4nder\r\nT005\tE\t" + greek + "\r\n",
         ""},
        // A file in Windows-1252 with a line whose bytes happen to be valid UTF-8 ("\xc3\xa4", an A with tilde and
        // a currency sign): as most lines beyond ASCII are not UTF-8, it is Windows-1252 too, and named.
        {"A\tD\tL\xe4nder\r\nB\tD\t\xc3\xa4\r\nC\tD\tGr\xf6\xdf"
         "e\r\nD\tE\tplain\r\n",
         "A\tD\tL\xc3\xa4nder\r\nB\tD\t\xc3\x83\xc2\xa4\r\nC\tD\tGr\xc3\xb6\xc3\x9f"
         "e\r\nD\tE\tplain\r\n",
         "lines 1, 3 are", "line 2 is"},
        // As many lines beyond ASCII of each kind: each line on its own.
        {"A\tD\tL\xe4nder\r\nB\tD\t\xc3\xa4\r\n", "A\tD\tL\xc3\xa4nder\r\nB\tD\t\xc3\xa4\r\n", "line 1 is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.left(40).toStdString());
        auto e = NewExtractor();
        auto* step = AreaStepOnFile(*e, file, c.In, 3);
        step->NormalizeRFCFlatFile(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Out);
        const QString log = Entries(*e, R::ltrWarning).join('\n');
        if (c.Named.isEmpty())
            EXPECT_FALSE(log.contains("Windows-1252")) << log.toStdString();
        else
            EXPECT_TRUE(log.contains("'" + file + "': " + c.Named + " not UTF-8 and read as Windows-1252"))
                << log.toStdString();
        const QString withTheFile = "'" + file + "': " + c.NamedWithTheFile +
                                    " valid UTF-8 but read as Windows-1252, as most of the file's lines beyond ASCII "
                                    "are not UTF-8";
        if (c.NamedWithTheFile.isEmpty())
            EXPECT_FALSE(log.contains("valid UTF-8 but read as Windows-1252")) << log.toStdString();
        else
            EXPECT_TRUE(log.contains(withTheFile)) << log.toStdString();
    }
}

// A line is read whole or not at all: a Windows-1252 line of 4,000 bytes beyond ASCII is three times as long
// once rewritten in UTF-8 and comes back as one value; a line longer than any rewritten line can be is
// refused, naming it, and never split into rows.
TEST_F(SAPExtractFiles, ALineIsReadWholeOrRefusedNamingIt)
{
    const QString file = dir.filePath("DD02T.txt");
    const QByteArray long1252 = "L" + QByteArray(4000, '\x80') + "nder";
    auto e = NewExtractor();
    auto* step = AreaStepOnFile(*e, file, "T005\tD\t" + long1252 + "\r\nT006\tD\tnext\r\n", 3);
    step->NormalizeRFCFlatFile(file);
    {
        TSAPFlatFileRows rows(file, {"TABNAME", "DDLANGUAGE", "DDTEXT"}, {});
        ASSERT_FALSE(rows.Eof());
        EXPECT_EQ(rows.Value(0).toString(), "T005");
        EXPECT_EQ(rows.Value(2).toString(), "L" + QString(4000, QChar(0x20AC)) + "nder");
        rows.Next();
        ASSERT_FALSE(rows.Eof());
        EXPECT_EQ(rows.Value(0).toString(), "T006") << "the rest of a line taken for a row";
        rows.Next();
        EXPECT_TRUE(rows.Eof());
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("T005\tD\tshort\r\nT006\tD\t" + QByteArray(30001, 'x') + "\r\nT007\tD\tlast\r\n");
    f.close();
    try {
        TSAPFlatFileRows rows(file, {"TABNAME", "DDLANGUAGE", "DDTEXT"}, {});
        EXPECT_EQ(rows.Value(0).toString(), "T005");
        rows.Next();
        FAIL() << "the long line was read as " << rows.Value(0).toString().left(20).toStdString();
    } catch (const std::exception& x) {
        EXPECT_EQ(QString::fromUtf8(x.what()),
                  "Line 2 of the extract file '" + file + "' is longer than 30000 bytes and cannot be read");
    }
}

// A name of the shared folder that leads to a regular file whose read fails (the memory of a process; a read
// that would wait, as of /proc/kmsg for root, fails the same way) stops the rewriting and the reading naming
// the file, where the failed read passed for the end of an empty file.
TEST_F(SAPExtractFiles, AnAreaFileWhoseReadFailsStopsTheStepNamingIt)
{
    const QString file = dir.filePath("DD07L.txt");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), file));
    auto e = NewExtractor();
    QString error;
    try {
        e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD07L>()->NormalizeRFCFlatFile(file);
    } catch (const std::exception& x) {
        error = QString::fromUtf8(x.what());
    }
    EXPECT_TRUE(error.startsWith("Cannot read file '" + file + "': ")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file + "_$$$"));
    error.clear();
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath("DD07L.dat")));
    try {
        TSAPFlatFileRows rows(dir.filePath("DD07L.dat"), {"DOMNAME"}, {});
        FAIL() << "read as a file of " << (rows.Eof() ? "no row" : "rows");
    } catch (const std::exception& x) {
        error = QString::fromUtf8(x.what());
    }
    EXPECT_TRUE(error.startsWith("Cannot read file '" + dir.filePath("DD07L.dat") + "': ")) << error.toStdString();
}

// An extract file of no line (empty, or blank lines only) is damaged where the area cannot be empty (the
// tables, fields, data elements and domains); every other area may come empty.
TEST_F(SAPExtractFiles, AnAreaFileOfNoLineIsDamagedWhereTheAreaCannotBeEmpty)
{
    const QString file = dir.filePath("AREA.txt");
    const QStringList cannot{"DD01L", "DD02L", "DD03L", "DD04L"};
    auto e = NewExtractor();
    QStringList areas;
    for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
        auto* step = dynamic_cast<TExtractorStepSAPBase*>(e->ExtractorSteps().ExtractorSteps(i));
        if (!step)
            continue;
        const QString area = step->UniqueStepShortName();
        areas << area;
        for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n   \n\r")}) {
            SCOPED_TRACE(area.toStdString() + " " + bytes.toStdString());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            QString error;
            try {
                step->NormalizeRFCFlatFile(file);
            } catch (const std::exception& x) {
                error = QString::fromUtf8(x.what());
            }
            if (cannot.contains(area)) {
                EXPECT_EQ(error,
                          "The extract file '" + file + "' is empty: the area " + area + " cannot be without rows");
                EXPECT_FALSE(QFile::exists(file));
            } else {
                EXPECT_EQ(error, QString());
                EXPECT_TRUE(QFile::exists(file));
            }
        }
    }
    for (const QString& area : cannot)
        EXPECT_TRUE(areas.contains(area)) << area.toStdString();
}

// A test run from load files writes an empty extract file and "schema.ini": links planted under their names
// (in a folder shared with others) are replaced, and the files they point at stay as they were.
TEST_F(SAPExtractFiles, ATestRunFromLoadFilesFollowsNoPlantedLink)
{
    TalvexRepoSetting->SourceSAPViaRFC = true;
    TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
    auto restore = qScopeGuard([] { TalvexRepoSetting->SourceSAPViaRFC = false; });
    auto e = NewExtractor();
    bool past = false;
    for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
        TExtractorStepBase* s = e->ExtractorSteps().ExtractorSteps(i);
        s->SetSelected(!past);
        past = past || dynamic_cast<TExtractorStepSAP_DD01L*>(s);
    }
    QFile dat(dir.filePath("DD01L.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("MANDT\tCLNT\t000003\t000000\t\n");
    dat.close();
    QTemporaryDir other;
    const QString victims[] = {other.filePath("mine.txt"), other.filePath("mine.ini")};
    for (const QString& v : victims) {
        QFile f(v);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another user's file\n");
    }
    ASSERT_TRUE(QFile::link(victims[0], dir.filePath("DD01L.txt")));
    ASSERT_TRUE(QFile::link(victims[1], dir.filePath("schema.ini")));
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    }
    for (const QString& v : victims) {
        QFile f(v);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "another user's file\n") << v.toStdString();
    }
}

TEST_F(SAPExtractFiles, LoadFromFilesReadsTheKeptExtract)
{
    TalvexRepoSetting->SourceSAPViaRFC = true;
    TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
    auto e = NewExtractor();
    ASSERT_EQ(e->ExtractorSteps().ExtractorStepsCount(), 45) << "the file way adds DOKTL";
    EXPECT_NE(e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DOKTL>(), nullptr);
    // Only the domain step and the steps before it run.
    bool past = false;
    for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
        TExtractorStepBase* s = e->ExtractorSteps().ExtractorSteps(i);
        s->SetSelected(!past);
        if (dynamic_cast<TExtractorStepSAP_DD01L*>(s))
            past = true;
    }
    QFile dat(dir.filePath("DD01L.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("MANDT\tCLNT\t000003\t000000\t\nMATNR\tCHAR\t000018\t000000\tMARA\n\nZZ_GR\xc3\x96\xc3\x9f"
              "E\tCHAR\t000004\t000000\t\n");
    dat.close();
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    }
    EXPECT_EQ(One("SELECT DD_DOMAINNAME || ':' || COALESCE(DD_LOOKUP_ENTITYNAME, '') FROM DD_DOMAIN "
                  "ORDER BY DD_DOMAINNAME"),
              QString::fromUtf8("MANDT:,MATNR:MARA,ZZ_GR\xc3\x96\xc3\x9f"
                                "E:"));
    EXPECT_TRUE(QFile::exists(dir.filePath("DD01L.dat"))) << "the load file stays";
    EXPECT_FALSE(QFile::exists(dir.filePath("DD01L.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("schema.ini")));
    TalvexRepoSetting->SourceSAPViaRFC = false;
}

// ---- The extractor ----------------------------------------------------------------------------------

TEST_F(SAPExtraction, StepListAndGrantList)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 44) << "the SQL way has no DOKTL step";
    EXPECT_EQ(steps.GetStepByClass<TExtractorStepSAP_DOKTL>(), nullptr);
    EXPECT_EQ(steps.ExtractorSteps(6)->DescriptionText(), "DD01L / Domain");
    EXPECT_EQ(steps.ExtractorSteps(15)->DescriptionText(), "DD03L / Field");
    EXPECT_EQ(steps.ExtractorSteps(35)->DescriptionText(), "TREE2_PROG / SAP Application Tree (Programs)");
    EXPECT_EQ(steps.ExtractorSteps(42)->DescriptionText(), "Reorganisation of Repository after Extract");
    EXPECT_FALSE(steps.ExtractorSteps(43)->Selected()) << "the extended relationships are not selected";
    EXPECT_EQ(steps.GetStepByClass<TExtractorStepSAP_Tree2_TDEVC>()->UniqueStepShortName(), "TREE2_TDEVC");
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                  static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
            << i;
    auto grants = e->SourceGrantTableNameList();
    ASSERT_EQ(grants->size(), 28);
    EXPECT_EQ(grants->front(), "DD01L");
    EXPECT_EQ(grants->back(), "D010TAB");
    EXPECT_FALSE(grants->contains("DOKTL"));
    // The factory of the ERP type makes this class.
    EXPECT_NE(dynamic_cast<TExtractorSAP*>(ExtractorClassForERPType(TERPType::ERPTypeSAP)().get()), nullptr);
}

TEST_F(SAPExtraction, AnUnregisteredStepClassFailsWhenItRuns)
{
    auto step =
        std::make_unique<TExtractorStep_NotRegistered>("TExtractorStep_NoSuchStep", "No such step", A::ext_dd_reorg);
    EXPECT_EQ(step->DescriptionText(), "No such step");
    EXPECT_EQ(step->ExtractorRestartArea(), A::ext_dd_reorg);
    try {
        step->DoExtract();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("TExtractorStep_NoSuchStep"));
    }
}

TEST_F(SAPExtraction, TheLoadsGiveTheConnectionItsCacheSizesBack)
{
    // The loads change the cache sizes of the repository connection while they insert and while they build
    // the indexes again; afterwards the user's sizes hold again.
    const QString main = One("PRAGMA main.cache_size"), temp = One("PRAGMA temp.cache_size");
    std::unique_ptr<TExtractorSAP> e = std::make_unique<TExtractorSAPWithoutReorganisation>();
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    // At least one load wrote all its rows in one statement (and so built its indexes with the small cache).
    ASSERT_FALSE(Entries(*e, R::ltrInfo).filter(" 0 left to the row way").isEmpty());
    EXPECT_EQ(One("PRAGMA main.cache_size"), main);
    EXPECT_EQ(One("PRAGMA temp.cache_size"), temp);
}

TEST_F(SAPExtraction, SampleSourceIntoANewRepository)
{
    std::unique_ptr<TExtractorSAP> e = std::make_unique<TExtractorSAPWithoutReorganisation>();
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    const QStringList warnings = Entries(*e, R::ltrWarning);

    // Domains, their fixed values: the null key and the collision retried as <A>; the ten-character one skipped.
    EXPECT_EQ(One("SELECT DD_DOMAINVALUE_KEY FROM DD_DOMAINVALUE WHERE DD_DOMAINNAME='ZZ_NULLVAL' ORDER BY POSIT"),
              "<null>,01");
    EXPECT_EQ(One("SELECT DD_DOMAINVALUE_KEY FROM DD_DOMAINVALUE WHERE DD_DOMAINNAME='ZZ_DUPVAL' ORDER BY POSIT"),
              "A,<A>,LONGCODE10");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_DOMAINNAME IN ('ZZ_NODOM','ZZ_INACTIVE')"), "0");

    // Generic data element of a field without one; generic domain of a data element without one.
    const QString generic =
        One("SELECT DD_DATAELEMENTNAME FROM DD_FIELD WHERE DD_TABLENAME='MARA' AND DD_FIELDNAME='ZZBUILTIN'");
    EXPECT_TRUE(generic.startsWith("<GENERIC_DATAELEMENT_NUMC_16")) << generic.toStdString();
    EXPECT_EQ(One("SELECT DD_ORIGIN FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='" + generic + "'"), "GE");
    EXPECT_TRUE(One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='ZZ_GENDOM'")
                    .startsWith("<GENERIC_DOMAIN_CHAR_12"));

    // The DD04T text rule.
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DATAELEMENT_DESC WHERE DD_LANGUAGE_ID='E' AND DD_DATAELEMENTNAME IN "
                  "('ZZ_LTXT20','ZZ_LTXT21','ZZ_ONLYS','ZZ_NOTEXT') ORDER BY DD_DATAELEMENTNAME"),
              "Exactly twenty chars,Medium label,ZZ_NOTEXT,Short only");

    // Tables and fields.
    EXPECT_EQ(
        One("SELECT DD_TABLENAME || ':' || DD_TABLETYPE FROM DD_TABLE WHERE DD_TABLENAME IN ('A004','KONV','MARA') "
            "ORDER BY 1"),
        "A004:P,KONV:C,MARA:T");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('KAPOL','SYST','ZZOLD')"), "0");
    EXPECT_EQ(
        One("SELECT KEY_FLAG || MANDATORY || POSIT FROM DD_FIELD WHERE DD_TABLENAME='KNA1' AND DD_FIELDNAME='MANDT'"),
        "YY1");
    EXPECT_EQ(
        One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='KNA1' AND DD_FIELDNAME IN ('.INCLUDE','-ZZDUMMY')"),
        "0");
    EXPECT_EQ(One("SELECT DD_INDEXTYPE FROM DD_INDEX WHERE DD_TABLENAME='VBAK' AND DD_INDEXNAME='Z01'"), "A");
    // A text of a field that does not exist is dropped with a warning.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD_DESC WHERE DD_FIELDNAME='ZZGONE'"), "0");
    EXPECT_EQ(warnings.filter("field description cannot be added / missing table: 'KNA1' field: 'ZZGONE'").size(), 1);

    // View fields: "*" takes the view field name when the base table has that field.
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_VIEWFIELD WHERE DD_VIEWNAME='MARAV' AND DD_VIEWFIELDNAME='MTART'"),
              "MTART");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_VIEWNAME='MARAV' AND DD_VIEWFIELDNAME IN "
                  "('ZZNOFIELD','.APPEND')"),
              "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEW WHERE DD_VIEWNAME IN ('V_TVKO','ZZOLDV')"), "0");

    // Foreign keys: cardinalities, the system-field member, constants and generic members.
    EXPECT_EQ(
        One("SELECT DD_PARENT_TABLENAME || ':' || DD_CARDINALITY FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME='T001' "
            "ORDER BY DD_PARENT_TABLENAME"),
        "T002:1M,T005:ZM,TCURC:Z1");
    EXPECT_EQ(
        One("SELECT I.POSIT || ':' || I.DD_PARENT_FIELDNAME || ':' || COALESCE(I.DD_CHILD_FIELDNAME,'') || ':' || "
            "COALESCE(I.DD_CHILD_FIELDVALUE_FIXED,'') FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
            "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE R.DD_CHILD_TABLENAME='TVKOT' ORDER BY I.POSIT"),
        "1:MANDT:MANDT:SYST->MANDT,2:VKORG:VKORG:");
    EXPECT_EQ(
        One("SELECT COALESCE(I.DD_CHILD_FIELDVALUE_FIXED,'') FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
            "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE R.DD_CHILD_TABLENAME='A004' ORDER BY I.POSIT")
            .contains("'A'"),
        true);
    // Out of sync: deleted with one warning each; no item is left behind.
    EXPECT_EQ(
        One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE (DD_CHILD_TABLENAME='VBAP' AND DD_PARENT_TABLENAME='TVPT') "
            "OR DD_PARENT_TABLENAME='ZZBADKEY'"),
        "0");
    EXPECT_EQ(warnings.filter("items out of sync").filter("Child_Table: VBAP Field: PSTYV").size(), 1)
        << warnings.join('\n').toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIPITEM I WHERE NOT EXISTS (SELECT 1 FROM DD_RELATIONSHIP R WHERE "
                  "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID)"),
              "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON "
                  "R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE R.DD_CHILD_TABLENAME='VBPA' AND "
                  "R.DD_PARENT_TABLENAME='VBAP'"),
              "2");

    // Tree 1: root > FI > FI-GL > FI-GL-GL; the odd position ids; the extra node and its texts.
    auto nodeOf = [&](const QString& pos) {
        return One("SELECT DD_TREENODE_ID FROM DD_TREENODE WHERE DD_TREE_ID=1 AND DD_TREENODECLASS_ID=1 AND "
                   "TEMP_EXTRACT_INFO2='" +
                   pos + "'");
    };
    auto parentOf = [&](const QString& pos) {
        return One("SELECT DD_PARENTNODE_ID FROM DD_TREESTRUCT WHERE DD_TREE_ID=1 AND DD_CHILDNODE_ID=" + nodeOf(pos));
    };
    EXPECT_EQ(parentOf("FI"), "1");
    EXPECT_EQ(parentOf("FI-GL"), nodeOf("FI"));
    EXPECT_EQ(parentOf("FI-GL-GL"), nodeOf("FI-GL"));
    EXPECT_EQ(parentOf("FI-XX-YY"), nodeOf("FI"));
    EXPECT_EQ(parentOf("CA-XYZ-ABC"), "1");
    EXPECT_EQ(parentOf("ABCDEFGHIJ"), nodeOf("ZZ|$$"));
    EXPECT_EQ(parentOf("ABCDEFGHI"), "1");
    EXPECT_EQ(parentOf("-LEAD"), "");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TREENODE_DESC WHERE DD_TREE_ID=1 AND DD_TREENODE_ID=" + nodeOf("ZZ|$$") +
                  " ORDER BY DD_LANGUAGE_ID"),
              "ZZ|$$ / Generic,ZZ|$$ / Generic");
    EXPECT_EQ(
        One("SELECT SHORT_DESC FROM DD_TREENODE_DESC WHERE DD_TREE_ID=1 AND DD_LANGUAGE_ID='E' AND DD_TREENODE_ID=" +
            nodeOf("FI-GL")),
        "FI-GL / General Ledger Accounting");
    const QString noComp =
        One("SELECT DD_TREENODE_ID FROM DD_TREENODE WHERE DD_TREE_ID=1 AND TEMP_EXTRACT_INFO1='ZZ_NOCOMP'");
    EXPECT_EQ(One("SELECT DD_PARENTNODE_ID FROM DD_TREESTRUCT WHERE DD_TREE_ID=1 AND DD_CHILDNODE_ID=" + noComp),
              nodeOf("ZZ|$$"));
    EXPECT_EQ(
        One("SELECT SHORT_DESC FROM DD_TREENODE_DESC N JOIN DD_TREENODE T ON T.DD_TREE_ID=N.DD_TREE_ID AND "
            "T.DD_TREENODE_ID=N.DD_TREENODE_ID WHERE T.DD_TREE_ID=2 AND T.TEMP_EXTRACT_INFO1='ZZ_NOTEXT' ORDER BY "
            "N.DD_LANGUAGE_ID"),
        "ZZ_NOTEXT,ZZ_NOTEXT / Package text only in English");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE WHERE TEMP_EXTRACT_INFO1='ZZ_EMPTY'"), "0");
    EXPECT_GT(One("SELECT COUNT(*) FROM DD_TREENODE_TABLE WHERE DD_TREE_ID=2").toInt(), 0);
    EXPECT_GT(One("SELECT COUNT(*) FROM DD_TREENODE WHERE DD_TREE_ID=2 AND DD_TREENODECLASS_ID=4").toInt(), 0);
}

TEST_F(SAPExtraction, ASecondExtractionGivesTheSameRepository)
{
    Extract();
    const QStringList first = Dump();
    Extract();
    const QStringList second = Dump();
    EXPECT_GT(first.size(), 1000);
    EXPECT_EQ(first, second);
}

TEST_F(SAPExtraction, AMissingSourceTableOrColumnStopsTheStepNamingIt)
{
    struct Case
    {
        const char* sql;
        const char* name;
        const char* step;
    } cases[] = {{"ALTER TABLE DD01L DROP COLUMN ENTITYTAB", "ENTITYTAB", "DD01L / Domain"},
                 {"DROP TABLE DD07T", "DD07T", "DD07T / Domain Values Description"}};
    for (const Case& c : cases) {
        FreshSource();
        ExecSource(QLatin1String(c.sql));
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e));
        const QStringList errors = Entries(*e, R::ltrError);
        EXPECT_FALSE(errors.filter(QLatin1String(c.name)).isEmpty()) << errors.join('\n').toStdString();
        // The run stopped in that step: nothing after it was loaded.
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD"), "0");
    }
}

// The user stops while DD_FIELD loads (the stop raises from the status notification, as the window does):
// the secondary indexes dropped for the load are back all the same.
TEST_F(SAPExtraction, AStopDuringALoadLeavesTheTargetWithItsIndexes)
{
    const QString indexes =
        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='DD_FIELD' AND sql IS NOT NULL ORDER BY 1";
    const QStringList before = Rows(indexes);
    ASSERT_FALSE(before.filter("XIE1").isEmpty()) << before.join(',').toStdString();
    auto e = NewExtractor();
    bool stopped = false;
    // The log entry that ends the loop over the rows: every row is in, the indexes are not back yet.
    e->LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* AMessage, bool) {
        if (!stopped && AMessage->LogTitle().startsWith("DD_FIELD: ") &&
            AMessage->LogTitle().endsWith("records extracted")) {
            EXPECT_TRUE(Rows(indexes).filter("XIE1").isEmpty()) << "dropped for the load";
            stopped = true;
            e->Terminate();
            throw std::runtime_error("extraction process flagged as terminated");
        }
    };
    EXPECT_FALSE(Run(*e));
    ASSERT_TRUE(stopped) << "the load of a table with secondary indexes was never stopped";
    EXPECT_EQ(Rows(indexes), before);
}

// A restart from the relationship items empties every member, the generated relationships' too: those are
// generated again in the same run, and no relationship is left without members.
TEST_F(SAPExtraction, ARestartFromTheRelationshipItemsRebuildsTheGeneratedRelationships)
{
    const QString noMembers = "SELECT DD_ORIGIN || ':' || COUNT(*) FROM DD_RELATIONSHIP R WHERE NOT EXISTS (SELECT * "
                              "FROM DD_RELATIONSHIPITEM I WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID) GROUP BY DD_ORIGIN";
    const QString generated = "SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_ORIGIN='XR'";
    {
        auto e = NewExtractor();
        e->ExtractorSteps().GetStepByClass<TExtractorStep_GenerateRelatsExtended>()->SetSelected(true);
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    const QString before = One(generated);
    ASSERT_NE(before, "0") << "the sample gives extended relationships";
    ASSERT_EQ(One(noMembers), "");
    auto e = NewExtractor();
    e->ExtractorSteps().SelectForRestartFromStep(e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD05S>());
    EXPECT_FALSE(e->ExtractorSteps().GetStepByClass<TExtractorStep_GenerateRelatsExtended>()->Selected());
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(e->ExtractorDDPopulationRestartFrom(), A::ext_dd_relationshipitem);
    EXPECT_EQ(One(noMembers), "");
    EXPECT_EQ(One(generated), before);
    EXPECT_FALSE(Entries(*e, R::ltrInfo).filter("Generate Extended Relationships").isEmpty())
        << Entries(*e, R::ltrInfo).join('\n').toStdString();
}

TEST_F(SAPExtraction, FieldRepairCreatesTheMissingDataElementAndRetries)
{
    auto e = NewExtractor();
    auto* step = e->ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD03L>();
    TDD_Field fld;
    fld.SetDD_TABLENAME("MARA");
    fld.SetDD_FIELDNAME("ZZOLDDE");
    fld.SetDD_DATAELEMENTNAME("ZZ_NO_DE");
    fld.SetTEMP_EXTRACT_INFO1("CHAR;40;0");
    TADErrorAction action = TADErrorAction::eaFail;
    bool suppress = false;
    step->RepairParamArrayRow(fld, "no data element", 0, action, suppress);
    EXPECT_EQ(action, TADErrorAction::eaRetry);
    EXPECT_EQ(fld.DD_DATAELEMENTNAME(), "<GENERIC_DATAELEMENT_CHAR_40>");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='<GENERIC_DATAELEMENT_CHAR_40>'"), "1");
    step->RepairParamArrayRow(fld, "still failing", 1, action, suppress);
    EXPECT_EQ(action, TADErrorAction::eaSkip);
}

TEST_F(SAPExtraction, TestRunOpensEveryStatementAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE"), "0");
}

TEST_F(SAPExtractFiles, LongDataElementTextsFromTheDocumentationFile)
{
    auto e = NewDocumentationExtractor();
    for (const char* sql : {"INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                            "('MATNR','E','Material')",
                            "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                            "('KUNNR','E','Customer')"}) {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(QLatin1String(sql));
        q.ExecSQL();
    }
    QFile dat(dir.filePath("DOKTL.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("KUNNR\tE\t0001\t000001\tU1\t&DEFINITION&\n"
              "KUNNR\tE\t0001\t000002\tAS\tKey of the <ZK>customer</>\n"
              "MATNR\tE\t0001\t000001\tAS\tKey of the material\n"
              "MATNR\tD\t0001\t000001\tAS\tSchluessel des Materials\n");
    dat.close();
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    }
    EXPECT_EQ(One("SELECT DD_DATAELEMENTNAME || '=' || LONG_DESC FROM DD_DATAELEMENT_DESC ORDER BY 1"),
              "KUNNR=Key of the customer,MATNR=Key of the material")
        << "the symbol line adds only a break that is trimmed; no German row exists, so none is written";
    TalvexRepoSetting->SourceSAPViaRFC = false;
}

// A load file written with a UTF-8 byte-order mark: the mark is no part of the first value.
TEST_F(SAPExtractFiles, AByteOrderMarkIsNoPartOfTheFirstValue)
{
    EXPECT_EQ(Normalize("\xEF\xBB\xBFMATNR\tE\tKey\r\nKUNNR\tE\tKey\r\n"), "MATNR\tE\tKey\r\nKUNNR\tE\tKey\r\n");
    EXPECT_EQ(Normalize("\xEF\xBB\xBFMATNR\tE\tSchl\xC3\xBCssel\n"), "MATNR\tE\tSchl\xC3\xBCssel\r\n");
}

// Texts up to the server's long-text length are kept whole; a longer one is cut to it. Neither ends the step.
TEST_F(SAPExtractFiles, LongDataElementTextsAsLongAsTheServerAllows)
{
    auto e = NewDocumentationExtractor();
    for (const char* name : {"KUNNR", "MATNR", "VBELN"}) {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                                    "VALUES ('%1','E','x')")
                         .arg(QLatin1String(name)));
        q.ExecSQL();
    }
    const int limit = TalvexRepoSetting->RepoServerDDLongDescLength();
    ASSERT_EQ(limit, 3999);
    QFile dat(dir.filePath("DOKTL.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("KUNNR\tE\t0001\t000001\tAS\t" + QByteArray(2500, 'k') + "\n" +   // over the old 2000
              "MATNR\tE\t0001\t000001\tAS\tKey of the material\n" +             //
              "VBELN\tE\t0001\t000001\tAS\t" + QByteArray(3000, 'v') + "\n" +   //
              "VBELN\tE\t0001\t000002\tAS\t" + QByteArray(3000, 'w') + "\n");   // over the limit
    dat.close();
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    EXPECT_EQ(One("SELECT DD_DATAELEMENTNAME || '=' || LENGTH(LONG_DESC) FROM DD_DATAELEMENT_DESC ORDER BY 1"),
              "KUNNR=2500,MATNR=19,VBELN=" + QString::number(limit));
    TalvexRepoSetting->SourceSAPViaRFC = false;
}
