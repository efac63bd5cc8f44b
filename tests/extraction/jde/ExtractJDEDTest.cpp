// The JD Edwards extractor: the name and domain rules, the long-text conversion, the three XML
// readers on small files (with a recording step), the declaration read as ISO-8859-1 without touching the
// file, and whole runs from the sample JD Edwards source (a copy of bin/Samples/JDE) into a new repository.
#include "jde/ExtractJDED.h"
#include "DemoRepository.h"
#include "ExtractBaseGenericSteps.h"
#include "../ExtractionFixture.h"
#include "../ExtractWizardRun.h"
#include "cleanup/RepoCleanUp.h"
#include "jde/ExtractJDEDXML.h"
#include "jde/RtfPlainText.h"
#include "JdeSourceGenerator.h"
#include "relations/ExtractGenRelats.h"
#include "settings/TalvexProgSettings.h"
#include "windows/fExtractWizard.h"

#include "ScriptedDialogs.h"
#include "StatementTrace.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dmTalvex.h"
#include "logging/kwLogTreeMsg.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <optional>
#include <gtest/gtest.h>
#include <functional>
#include <map>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;

namespace {

QStringList Entries(const TExtractorBase& e, R AAtLeast)
{
    QStringList out;
    const TLogTreeMessageListKW& log = e.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* m = log.LogTreeMessages(i);
        if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= AAtLeast)
            out << m->LogTitle() + QStringLiteral(" :: ") + m->LogMessage().join(QStringLiteral(" | "));
    }
    return out;
}

void WriteFile(const QString& AFile, const QByteArray& ABytes)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
}

QByteArray ReadFile(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// ---- Rules ------------------------------------------------------------------------------------------

TEST(JDEDRules, ColumnNamesBecomeRepositoryNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"abc#1", "ABC_21"},        {"A@B", "A_1B"},    {"A\"B", "A_1B"},      {"X!", "X_0"},
        {"$%&'()", "_3_4_5_6_7_8"}, {"ABAN8", "ABAN8"}, {"q5rck#", "Q5RCK_2"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JDENameToRepoName(QString::fromLatin1(in)), QLatin1String(out)) << in;
    EXPECT_TRUE(IsUniqueIndexType("PU"));
    EXPECT_TRUE(IsUniqueIndexType("U"));
    EXPECT_FALSE(IsUniqueIndexType("N"));
    EXPECT_FALSE(IsUniqueIndexType("pu"));
}

// The repository domain names of data items: the usual name written into one buffer, and input the buffer does
// not take (letters beyond ASCII, blanks Unicode knows, lengths with a sign, array numbers beyond an int) left to
// the general rules.
TEST(JDEDRules, DomainNamesOfTheUsualAndTheOddDataItems)
{
    struct Case
    {
        QString cls, type, len, array, dec, name;
    } cases[] = {
        {"ABC", "S", "40", "0", "0", "ABC_S00040_00"},
        {" abc ", "string", "40", "0", "", "ABC_STRING00040"},
        {"", "", "0", "0", "", "U00000"},
        {"", "", "0", "0", "0", "U00000_00"},
        {"", "", "0", "", " ", "U00000"},
        {"AMOUNT", "MATH_NUMERIC", "15", "3", "2", "AMOUNT_MATH_NUMERIC00015_02_A3"},
        {"", "JDEDATE", "6", "0", "", "JDEDATE00006"},
        {"LONG", "STRING", "123456", "0", "12", "LONG_STRING123456_12"},
        {"\t abc\r\n", "string ", "0040", "00", " 1 ", "ABC_STRING00040_01"},
        {"", "", "", "", "", "U00000"},
        {"a", "", "999999999999999999", "999999999", "123", "A_999999999999999999_123_A999999999"},
        {"", "x", "1e+15", "0", "", "X00000"},
        {"", "x", "+5", "-2", "", "X00005"},
        {"", "x", "-3", "3", "", "X000-3_A3"},
        {"", "x", "5", "2147483648", "", "X00005"},
        {"", "x", "5", "1e+15", "", "X00005"},
        {QStringLiteral("stra\u00dfe"), "x", "5", "1", "", "STRASSE_X00005_A1"},
        {QStringLiteral("abc\u00a0"), QStringLiteral("\u00a0s"), "5", "0", QStringLiteral("\u00a02"), "ABC_S00005_02"},
        {"a", "b", QStringLiteral("\u0665"), "0", "", "A_B00000"},
        {QString(70, u'c'), QString(70, u't'), "1", "1", QString(30, u'd'),
         QString(70, u'C') + u'_' + QString(70, u'T') + "00001_" + QString(30, u'd') + "_A1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JDEDomainName(c.cls, c.type, c.len, c.array, c.dec).toStdString(), c.name.toStdString());
}

TEST(JDEDRules, RichTextBecomesPlainText)
{
    const std::pair<QString, QString> cases[] = {
        // What the dictionary holds: a font and colour table, a generator destination, paragraphs.
        {QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                        "{\\colortbl ;\\red0\\green0\\blue0;}{\\*\\generator Riched20 5.50.99.2070;}\\viewkind4\\uc1"
                        "\\pard\\f0\\fs20 A number that identifies an entry.\\par Use it for customers.\\par}"),
         QStringLiteral("A number that identifies an entry.\r\nUse it for customers.\r\n")},
        // Characters by code page and by Unicode with its fallback skipped; a tab, a bullet, escaped braces.
        {QStringLiteral("{\\rtf1\\ansi\\uc1 \\'e9dition \\u8364?uro\\tab x \\bullet  \\{a\\} \\\\ b\\'85}"),
         QStringLiteral("\u00e9dition \u20acuro\tx \u2022 {a} \\ b\u2026")},
        // A picture and a field instruction are no text; the field's result is.
        {QStringLiteral("{\\rtf1 before {\\pict\\wmetafile8 0a0b0c} {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt "
                        "link}} after\\line end}"),
         QStringLiteral("before  link after\r\nend")},
        // Unbalanced braces end at the end of the text.
        {QStringLiteral("{\\rtf1 open {\\b bold"), QStringLiteral("open bold")},
        {QStringLiteral("}}}{\\rtf1 x}"), QStringLiteral("x")},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(RTFToPlainText(rtf), text) << rtf.toStdString();
    // Deep nesting is bounded, not recursive.
    EXPECT_EQ(RTFToPlainText(QString(5000, u'{') + QStringLiteral("deep") + QString(5000, u'}')), "deep");
    // Groups beyond the bound end exactly the groups they opened: a skipped destination holding them stays
    // skipped after them, and one beyond the bound is skipped while the text around it is kept.
    const QString open(250, u'{'), close(250, u'}');
    EXPECT_EQ(RTFToPlainText("{\\rtf1{\\fonttbl" + open + close + "Arial;}Body}"), "Body");
    EXPECT_EQ(RTFToPlainText("{\\rtf1" + open + "A{\\fonttbl Arial;}B{\\*\\unknown x}C" + close + "D}"), "ABCD");
    EXPECT_EQ(RTFToPlainText("{\\rtf1{\\info" + open + "{x}" + close + "Title}{\\b Body}}"), "Body");
}

TEST(JDEDRules, LongTextsFromTheDictionary)
{
    using S = TExtractorStepJDED_ReadDataElementLongDescDB;
    EXPECT_EQ(S::LongTextFromSource(QStringLiteral("{\\rtf1\\ansi\\pard First line\\par\r\nSecond\\par\r\n\\par\r\n}")),
              "First line\r\nSecond");
    EXPECT_EQ(S::LongTextFromSource("Plain text^"), "Plain text");
    EXPECT_EQ(S::LongTextFromSource("\r\n\r\nPlain"), "Plain");
    EXPECT_EQ(S::LongTextFromSource("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\par\\par}").trimmed(), "");
    // Without the RTF header the text stays as it is.
    EXPECT_EQ(S::LongTextFromSource("a {\\b not rtf}"), "a {\\b not rtf}");
}

// ---- The readers ------------------------------------------------------------------------------------

namespace {

// The table step, recording what the reader hands it at each table end (before the rows are written).
class TRecordingTableStep : public TExtractorStepJDED_ReadTableXML
{
public:
    QStringList Tables;
    void TableObjsDBWrite() override
    {
        ArrangeFieldsByPrimaryKey();
        if (PlainRows())
            RecordPlainRows(*PlainRows());
        else
            RecordObjects();
        TExtractorStepJDED_ReadTableXML::TableObjsDBWrite();
    }
    // The plain rows in the same words as the objects.
    void RecordPlainRows(const TJDETableRows& ARows)
    {
        QStringList fields, indexes;
        for (const TJDETableRows::TField& f : ARows.Fields)
            fields << f.Name + u':' + f.DataElement + u':' + QString::number(f.Posit) +
                          (f.Key ? QStringLiteral(":K") : QString());
        for (const TJDETableRows::TIndex& i : ARows.Indexes) {
            QStringList items;
            for (const TJDETableRows::TIndexItem& it : i.Items)
                items << QString::number(it.Posit) + u'=' + it.FieldName;
            indexes << i.Name + (i.Unique ? ":AK" : ":IE") + (i.PrimaryKey ? ":PK" : "") + u'[' + items.join(u',') + u']';
        }
        Tables << ARows.Name + u'|' + ARows.SqlName + u'|' + ARows.SysCode + u'|' + ARows.Prefix + u'|' + ARows.Desc +
                      u'|' + fields.join(u',') + u'|' + indexes.join(u',');
    }
    void RecordObjects()
    {
        QStringList fields, indexes;
        for (TDD_Field* f : DD_FieldList())
            fields << f->DD_FIELDNAME() + u':' + f->DD_DATAELEMENTNAME() + u':' + QString::number(f->POSIT()) +
                          (f->KEY_FLAG() == TDD_Yes_No::dd_boolean_Yes ? QStringLiteral(":K") : QString());
        for (TDD_Index* i : DD_IndexList()) {
            QStringList items;
            for (TDD_IndexItem* it : *i->IndexItemList())
                items << QString::number(it->POSIT()) + u'=' + it->DD_FIELDNAME();
            indexes << i->DD_INDEXNAME() + (i->DD_INDEXTYPE() == TDD_IndexType::dd_indextype_AK ? ":AK" : ":IE") +
                           (i->JDE_TempLoadFlagForPK ? ":PK" : "") + u'[' + items.join(u',') + u']';
        }
        Tables << DD_Table().DD_TABLENAME() + u'|' + DD_Table().PHYSICAL_TABLENAME() + u'|' +
                      DD_Table().TEMP_EXTRACT_INFO1() + u'|' + DD_Table().TEMP_EXTRACT_INFO2() + u'|' +
                      DD_Table_Desc().SHORT_DESC() + u'|' + fields.join(u',') + u'|' + indexes.join(u',');
    }
};

// The view step with the column prefixes of a few tables, recording each view at its end.
class TRecordingViewStep : public TExtractorStepJDED_ReadViewXML
{
public:
    QStringList Views;
    std::map<QString, QString> Prefixes{{"F0101", "AB"}, {"F4211", "SD"}, {"F550101", "Q5"}};
    bool GetCachedTablePrefix(const QString& ATableName, QString& APrefix) override
    {
        const auto it = Prefixes.find(ATableName);
        APrefix = it == Prefixes.end() ? QString() : it->second;
        return it != Prefixes.end();
    }
    void ViewObjsDBWrite() override
    {
        QStringList cols;
        for (TDD_ViewField* f : DD_ViewFieldList())
            cols << QString::number(f->POSIT()) + u'=' + f->DD_VIEWFIELDNAME() + u'>' + f->DD_TABLENAME() + u'.' +
                        f->DD_FIELDNAME();
        Views << DD_View().DD_VIEWNAME() + u'|' + DD_View().TEMP_EXTRACT_INFO1() + u'|' + DD_View_Desc().SHORT_DESC() +
                     u'|' + cols.join(u',');
    }
};

class TRecordingSysCodeStep : public TExtractorStepJDED_ReadSysCodeXML
{
public:
    QStringList Codes;
    void TreeNodesDBWrite() override
    {
        Codes << QString::number(DD_TreeNode().DD_TREENODE_ID()) + u'=' + DD_TreeNode().TEMP_EXTRACT_INFO1() + u'|' +
                     DD_TreeNode_Desc().SHORT_DESC();
    }
};

class JDEDReaders : public talvex::test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        TalvexRepoSetting->SourceJDEXMLDirectory = dir.path();
        extractor = std::make_unique<TExtractorJDED>();
        extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    }
    void TearDown() override
    {
        extractor.reset();
        TalvexRepoSetting->SourceJDEXMLDirectory.clear();
        RepositoryTest::TearDown();
    }
    // Runs the step of class T on AXml as its file; the error text, or empty.
    template <class T> QString Read(T*& AStep, const char* AFile, const QByteArray& AXml)
    {
        WriteFile(dir.filePath(QLatin1String(AFile)), AXml);
        if (!AStep)
            AStep = extractor->AddExtractorStep<T>(true);
        try {
            AStep->DoExtract();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    static QByteArray Doc(const QByteArray& ABody)
    {
        return "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<OWSPECDOC>\n" + ABody + "\n</OWSPECDOC>\n";
    }

    std::unique_ptr<TExtractorJDED> extractor;
};

} // namespace

TEST_F(JDEDReaders, TablesAttributeByAttribute)
{
    struct Case
    {
        const char* xml;
        const char* tables; // the recorded tables joined by " ## "
    } cases[] = {
        // Key columns 3 and 1 come first in key order; names repaired; extra attributes ignored.
        {"<TABLE NAME='f55x' TYPE='TBLE'><TABLEHEADER DESC='Custom table  ' SYSCODE='55a' SQLNAME='crpdta.f55x' "
         "PREFIX='q5'/>"
         "<TABLECOLUMN SEQ='1' NAME='Q5AN8' LENGTH='8' DICT='an8'/><TABLECOLUMN SEQ='2' NAME='Q5ABC#1' DICT='ABC#1'/>"
         "<TABLECOLUMN SEQ='3' NAME='Q5CO' DICT='CO'/>"
         "<TABLEINDEXLIST><TABLEINDEX NDX='1' DESC='Key' TYPE='PU'><TABLEINDEXCOLUMN SEQ='1' DICT='CO'/>"
         "<TABLEINDEXCOLUMN SEQ='2' ORDER='A' DICT='AN8'/></TABLEINDEX>"
         "<TABLEINDEX NDX='b' TYPE='N'><TABLEINDEXCOLUMN SEQ='1' DICT='ABC#1'/></TABLEINDEX>"
         "<TABLEINDEX NDX='3' TYPE='U'/></TABLEINDEXLIST></TABLE>",
         "F55X|CRPDTA.F55X|55A|Q5|Custom table|Q5CO:CO:1:K,Q5AN8:AN8:2:K,Q5ABC_21:ABC#1:3|"
         "F55X_1:AK:PK[1=Q5CO,2=Q5AN8],F55X_B:IE[1=Q5ABC_21],F55X_3:AK[]"},
        // A table without index list is never written; the next one is.
        {"<TABLE NAME='F1'><TABLEHEADER PREFIX='AA'/><TABLECOLUMN SEQ='1' NAME='AAX' DICT='X'/></TABLE>"
         "<TABLE NAME='F2'><TABLEHEADER PREFIX='BB'/><TABLECOLUMN SEQ='1' NAME='BBX' DICT='X'/>"
         "<TABLEINDEXLIST/></TABLE>",
         "F2|||BB||BBX:X:1|"},
        // Outside OWSPECDOC nothing is read.
        {"<?xml version='1.0'?><OTHER><TABLE NAME='F3'><TABLECOLUMN SEQ='1' DICT='X'/><TABLEINDEXLIST/></TABLE>"
         "</OTHER>",
         ""},
        // A key column the table does not have: the others still come first.
        {"<TABLE NAME='F4'><TABLEHEADER PREFIX='CC'/><TABLECOLUMN SEQ='1' NAME='CCA' DICT='A'/>"
         "<TABLECOLUMN SEQ='2' NAME='CCB' DICT='B'/><TABLEINDEXLIST><TABLEINDEX NDX='1' TYPE='PU'>"
         "<TABLEINDEXCOLUMN SEQ='1' DICT='ZZ'/><TABLEINDEXCOLUMN SEQ='2' DICT='B'/></TABLEINDEX>"
         "</TABLEINDEXLIST></TABLE>",
         "F4|||CC||CCB:B:1:K,CCA:A:2|F4_1:AK:PK[1=CCZZ,2=CCB]"},
    };
    for (const bool rowWay : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
            TRecordingTableStep* step = nullptr;
            extractor = std::make_unique<TExtractorJDED>();
            extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
            extractor->SetRowWay(rowWay);
            const QByteArray xml = QByteArray(c.xml).replace('\'', '"');
            EXPECT_EQ(Read(step, "Tables.xml", xml.startsWith("<?") ? xml : Doc(xml)), QString());
            EXPECT_EQ(step->Tables.join(QStringLiteral(" ## ")), QLatin1String(c.tables)) << c.xml;
            talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE");
        }
}

TEST_F(JDEDReaders, TablesInTheWrongOrderStopWithTheirText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<TABLE NAME='F1'><TABLECOLUMN SEQ='1' NAME='A'/><TABLECOLUMN SEQ='2' NAME='B' DICT='B'/>",
         "Error in XML Tables TABLECOLUMN / end sequence \"DICT\" not found"},
        {"<TABLE NAME='F1'><TABLEINDEXLIST><TABLEINDEX NDX='1'/><TABLEINDEX NDX='2' TYPE='U'/>",
         "Error in XML Tables TABLEINDEX / end sequence \"NDX\" not found"},
        {"<TABLE NAME='F1'><TABLEINDEXLIST><TABLEINDEX NDX='1' TYPE='U'><TABLEINDEXCOLUMN SEQ='1'/>"
         "<TABLEINDEXCOLUMN SEQ='2' DICT='A'/>",
         "Error in XML Tables TABLEINDEXCOLUMN / end sequence \"SEQ\" not found"},
        {"<TABLE NAME='F1'><TABLECOLUMN NAME='A' SEQ='1' DICT='A'/>", "\"NAME\" before \"SEQ\""},
        {"<TABLE NAME='F1'><TABLEINDEXLIST><TABLEINDEX TYPE='U' NDX='1'/>", "\"TYPE\" before \"NDX\""},
        {"<TABLE NAME='F1'><TABLECOLUMN SEQ='one' DICT='A'/>", "\"SEQ\" is not a number: 'one'"},
        {"<TABLE NAME='F1'><TABLECOLUMN SEQ='1' DICT='A'/></TABLEX>", "XML error in"},
    };
    for (const bool rowWay : {true, false})
        for (const auto& [xml, error] : cases) {
            SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
            extractor->SetRowWay(rowWay);
            TRecordingTableStep* step = nullptr;
            const QString got = Read(step, "Tables.xml", Doc(QByteArray(xml).replace('\'', '"')));
            EXPECT_TRUE(got.contains(QLatin1String(error))) << xml << " -> " << got.toStdString();
            EXPECT_TRUE(got.contains(dir.filePath("Tables.xml"))) << got.toStdString();
            extractor = std::make_unique<TExtractorJDED>();
            extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        }
}

TEST_F(JDEDReaders, ViewsTheirColumnsAndTheirNameRepairs)
{
    TRecordingViewStep* step = nullptr;
    const QByteArray xml =
        Doc("<BUSVIEW NAME='v0101a'><BVHEADER DESC='Address Book  ' SYSCODE='01a'/>"
            "<BVCOLUMN SEQ='1' TABLE='f0101' DICT='AN8'/><BVCOLUMN SEQ='65535' TABLE='F4211' DICT='AN8' INSTANCE='0'/>"
            "<BVCOLUMN SEQ='3' TABLE='F0101Z2' DICT='ALPH'/><BVCOLUMN SEQ='4' TABLE='F550101' DICT='RCK#'/></BUSVIEW>"
            "<BUSVIEW NAME='VNONE'><BVHEADER DESC='Nothing'/><BVCOLUMN SEQ='1' TABLE='F9' DICT='A'/></BUSVIEW>"
            "<BUSVIEW><BVCOLUMN SEQ='1' TABLE='F0101' DICT='A'/></BUSVIEW>");
    ASSERT_EQ(Read(step, "Views.xml", QByteArray(xml).replace('\'', '"')), QString());
    EXPECT_EQ(step->Views.join(QStringLiteral(" ## ")),
              "V0101A|01a|Address Book|1=AN8>F0101.ABAN8,-1=AN8>F4211.SDAN8,4=RCK_2>F550101.Q5RCK_2 ## VNONE||Nothing|")
        << "a column of a table not found is dropped; a view element without a name writes nothing";

    extractor = std::make_unique<TExtractorJDED>();
    extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    TRecordingViewStep* bad = nullptr;
    EXPECT_TRUE(Read(bad, "Views.xml",
                     Doc("<BUSVIEW NAME=\"V\"><BVCOLUMN SEQ=\"1\" TABLE=\"F0101\"/><BVCOLUMN SEQ=\"2\" DICT=\"B\"/>"))
                    .contains("Error in XML Views BVCOLUMN / end sequence \"DICT\" not found"));
}

TEST_F(JDEDReaders, TableLookupsBindTheirNames)
{
    // A table whose name holds a quote is found by its key; a name that would change a statement is only a
    // name that is not found.
    talvex::test::ExecSQL(dm->dbRepo(), "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, TEMP_EXTRACT_INFO2) VALUES "
                                        "('F''Q', 'T', 'QQ')");
    TExtractorStepJDED_ReadViewXML* step = extractor->ExtractorSteps().GetStepByClass<TExtractorStepJDED_ReadViewXML>();
    ASSERT_TRUE(step);
    ASSERT_EQ(Read(step, "Views.xml",
                   Doc("<BUSVIEW NAME=\"V1\"><BVHEADER DESC=\"Quoted\"/>"
                       "<BVCOLUMN SEQ=\"1\" TABLE=\"F&apos;Q\" DICT=\"AN8\"/>"
                       "<BVCOLUMN SEQ=\"2\" TABLE=\"X&apos; OR &apos;1&apos;=&apos;1\" DICT=\"AN8\"/></BUSVIEW>")),
              QString());
    EXPECT_EQ(Rows("SELECT DD_TABLENAME || '.' || DD_FIELDNAME FROM DD_VIEWFIELD WHERE DD_VIEWNAME='V1'"), "F'Q.QQAN8");
    EXPECT_EQ(Entries(*extractor, R::ltrInfo).filter("cannot find table 'X'' OR ''1''=''1'").size(), 1)
        << Entries(*extractor, R::ltrInfo).join('\n').toStdString();
}

TEST_F(JDEDReaders, ViewColumnsRefusedByTheDatabaseTryOtherNames)
{
    TDD_ViewField f;
    f.SetTEMP_EXTRACT_INFO1("AB1CD");
    QStringList names;
    for (int level = 0; level < 4; ++level)
        names << (TExtractorStepJDED_ReadViewXML::AlternativeFieldName(f, level) ? f.DD_FIELDNAME() : "skip");
    EXPECT_EQ(names.join(u','), "AB_1CD,AB_2CD,AB_3CD,skip");
    f.SetTEMP_EXTRACT_INFO1("X2Y3");
    ASSERT_TRUE(TExtractorStepJDED_ReadViewXML::AlternativeFieldName(f, 0));
    EXPECT_EQ(f.DD_FIELDNAME(), "X_1Y3");
    f.SetTEMP_EXTRACT_INFO1("ABCD");
    EXPECT_FALSE(TExtractorStepJDED_ReadViewXML::AlternativeFieldName(f, 0));
}

TEST_F(JDEDReaders, SystemCodesWithAlternateDescriptions)
{
    TRecordingSysCodeStep* step = nullptr;
    ASSERT_EQ(Read(step, "SysCodes.xml",
                   Doc("<SYSTEMCODE CODE=\"01\" DESC=\"Address Book\"/>"
                       "<SYSTEMCODE CODE=\"55\" DESC=\"Reserved for Clients\"><ALTDESC LANG=\"F\" CODE=\"X\" "
                       "DESC=\"Reserve\"/></SYSTEMCODE><SYSTEMCODE DESC=\"no code\"/>"
                       "<SYSTEMCODE CODE=\"42b\" DESC=\"Sales  \"/>")),
              QString());
    EXPECT_EQ(step->Codes.join(u','), "2=01|Address Book,3=55|Reserved for Clients,4=42b|Sales");
}

// A description longer than its column is cut to it (in bytes for a UTF-8 repository), never inside a character;
// names stay errors. Tables in every way the step reads them, views and system codes.
TEST_F(JDEDReaders, DescriptionsLongerThanTheirColumnsAreCut)
{
    const bool utf8 = TalvexRepoSetting->RepoServerIsUTF8();
    // 254 letters and a character of two UTF-16 units (four UTF-8 bytes) across the column's end; Latin-1
    // letters of two UTF-8 bytes.
    const QByteArray pair = QByteArray(254, 'a') + "&#x1F30D;tail";
    const QString pairCut(254, u'a');
    const QByteArray latin(300, '\xe9');
    const QString latinCut(utf8 ? 127 : 255, QChar(0xe9));
    for (const bool rowWay : {true, false}) {
        SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
        extractor = std::make_unique<TExtractorJDED>();
        extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        extractor->SetRowWay(rowWay);
        TRecordingTableStep* step = nullptr;
        ASSERT_EQ(Read(step, "Tables.xml",
                       Doc("<TABLE NAME=\"F1\"><TABLEHEADER DESC=\"" + pair + "\" PREFIX=\"AA\"/>"
                           "<TABLECOLUMN SEQ=\"1\" NAME=\"AAX\" DICT=\"X\"/><TABLEINDEXLIST/></TABLE>"
                           "<TABLE NAME=\"F2\"><TABLEHEADER DESC=\"" + latin + "\" PREFIX=\"BB\"/>"
                           "<TABLECOLUMN SEQ=\"1\" NAME=\"BBX\" DICT=\"X\"/><TABLEINDEXLIST/></TABLE>")),
                  QString());
        EXPECT_EQ(Rows("SELECT SHORT_DESC FROM DD_TABLE_DESC ORDER BY DD_TABLENAME"), pairCut + u',' + latinCut);
        talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE_DESC");
        talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE");
    }
    TRecordingViewStep* views = nullptr;
    ASSERT_EQ(Read(views, "Views.xml",
                   Doc("<BUSVIEW NAME=\"V1\"><BVHEADER DESC=\"" + pair + "\"/></BUSVIEW><BUSVIEW NAME=\"V2\"><BVHEADER DESC=\"" +
                       latin + "\"/></BUSVIEW>")),
              QString());
    EXPECT_EQ(views->Views, QStringList({"V1||" + pairCut + "|", "V2||" + latinCut + "|"}));
    TRecordingSysCodeStep* codes = nullptr;
    ASSERT_EQ(Read(codes, "SysCodes.xml",
                   Doc("<SYSTEMCODE CODE=\"01\" DESC=\"" + pair + "\"/><SYSTEMCODE CODE=\"02\" DESC=\"" + latin + "\"/>")),
              QString());
    EXPECT_EQ(codes->Codes, QStringList({"2=01|" + pairCut, "3=02|" + latinCut}));
}

// The declaration is taken without regard to case; a file whose declared encoding does not give its bytes is
// read, and the run says that characters were replaced.
TEST_F(JDEDReaders, TheDeclarationInAnyCaseAndReplacedCharactersAreSaid)
{
    const QByteArray body = "<TABLE NAME=\"F1\"><TABLEHEADER DESC=\"Z\xfcrich\" PREFIX=\"AA\"/>"
                            "<TABLECOLUMN SEQ=\"1\" NAME=\"AAX\" DICT=\"X\"/><TABLEINDEXLIST/></TABLE>";
    const QString warning = QStringLiteral("Characters of Tables.xml replaced");
    for (const bool rowWay : {true, false}) {
        SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
        for (const char* declaration : {"encoding=\"us-ascii\"", "encoding=\"Us-Ascii\"", "encoding=\"ASCII\""}) {
            SCOPED_TRACE(declaration);
            extractor = std::make_unique<TExtractorJDED>();
            extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
            extractor->SetRowWay(rowWay);
            TRecordingTableStep* step = nullptr;
            const bool replaced = !QByteArray(declaration).contains("-");
            ASSERT_EQ(Read(step, "Tables.xml", Doc(body).replace("encoding=\"US-ASCII\"", declaration)), QString());
            EXPECT_EQ(Rows("SELECT SHORT_DESC FROM DD_TABLE_DESC"),
                      replaced ? QStringLiteral("Z\ufffdrich") : QStringLiteral("Z\u00fcrich"));
            const QStringList warnings = Entries(*extractor, R::ltrWarning).filter(warning);
            EXPECT_EQ(warnings.size(), replaced ? 1 : 0) << Entries(*extractor, R::ltrInfo).join('\n').toStdString();
            if (replaced) {
                EXPECT_TRUE(warnings.value(0).contains(dir.filePath("Tables.xml"))) << warnings.value(0).toStdString();
            }
            talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE_DESC");
            talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE");
        }
    }
}

TEST_F(JDEDReaders, AMissingFileIsNamedInTestAndRealRuns)
{
    TRecordingSysCodeStep* step = extractor->AddExtractorStep<TRecordingSysCodeStep>(true);
    TJDEXMLSysCodes reader(step);
    try {
        reader.ProcessXML();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "File " + dir.filePath("SysCodes.xml") + " does not exist");
    }
}

TEST_F(JDEDReaders, TheDeclarationIsReadAsLatin1AndTheFileStaysAsItWas)
{
    const QByteArray body = "<TABLE NAME=\"F1\"><TABLEHEADER DESC=\"Soci\xe9t\xe9 \xe0 Z\xfcrich\" PREFIX=\"AA\"/>"
                            "<TABLECOLUMN SEQ=\"1\" NAME=\"AAX\" DICT=\"X\"/><TABLEINDEXLIST/></TABLE>";
    const QByteArray ascii = Doc(body);
    QByteArray latin1 = ascii;
    latin1.replace("encoding=\"US-ASCII\"", "encoding=\"ISO-8859-1\"");

    TRecordingTableStep* asDeclared = nullptr;
    ASSERT_EQ(Read(asDeclared, "Tables.xml", ascii), QString());
    EXPECT_EQ(ReadFile(dir.filePath("Tables.xml")), ascii) << "the input bytes are unchanged";
    EXPECT_FALSE(QFile::exists(dir.filePath("Tables.xml_$$$")));
    const QStringList declared = asDeclared->Tables;
    talvex::test::ExecSQL(dm->dbRepo(), "DELETE FROM DD_TABLE");

    extractor = std::make_unique<TExtractorJDED>();
    extractor->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    TRecordingTableStep* asRewritten = nullptr;
    ASSERT_EQ(Read(asRewritten, "Tables.xml", latin1), QString());
    EXPECT_EQ(declared, asRewritten->Tables);
    EXPECT_EQ(declared.value(0).section(u'|', 4, 4), QString::fromUtf8("Soci\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich"));
    EXPECT_EQ(Rows("SELECT SHORT_DESC FROM DD_TABLE_DESC"),
              QString::fromUtf8("Soci\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich"));
}

namespace {

// Every element start with its attributes and every end as QXmlStreamReader gives them from the file as the
// readers see it (attribute values without their trailing blanks), and its error text.
QStringList StreamReaderEvents(const QString& AFile, QString& AError)
{
    TJDEXMLFileDevice f(AFile);
    if (!f.OpenFile(AError))
        return {};
    QStringList events;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            events << u'<' + xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                QStringView value = a.value();
                while (!value.isEmpty() && value.back().isSpace())
                    value.chop(1);
                events.last() += u' ' + a.name().toString() + QStringLiteral("=[") + value.toString() + u']';
            }
        } else if (token == QXmlStreamReader::EndElement)
            events << u'/' + xml.name().toString();
    }
    AError = xml.hasError() ? QStringLiteral("XML error in \"%1\" at line %2, column %3: %4")
                                  .arg(AFile)
                                  .arg(xml.lineNumber())
                                  .arg(xml.columnNumber())
                                  .arg(xml.errorString())
                            : QString();
    return events;
}

// Every element start with its attributes and every end, as the handlers see them.
class TEventRecorder : public TJDEXMLReaderBase
{
public:
    explicit TEventRecorder(bool AWhileParsing) : TJDEXMLReaderBase(nullptr), FWhileParsingWanted(AWhileParsing) {}
    QString XMLFileShortName() const override { return QStringLiteral("Events.xml"); }
    QStringList Events;

protected:
    void ElementStarted(QStringView AName) override { Events << u'<' + AName.toString(); }
    void EndElement(QStringView AName) override { Events << u'/' + AName.toString(); }
    void ProcessAttribute(QStringView AName, QStringView AValue) override
    {
        Events.last() += u' ' + AName.toString() + QStringLiteral("=[") + AValue.toString() + u']';
    }
    bool HandlesWhileParsing() const override { return FWhileParsingWanted; }

private:
    bool FWhileParsingWanted;
};

// A document of many tables, each line AIndent wide at its start, the whole more than one block of the scanner.
QByteArray ManyTables(int AIndent, int ATables)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<OWSPECDOC>\n";
    const QByteArray indent(AIndent, ' ');
    for (int t = 0; t < ATables; ++t) {
        const QByteArray n = QByteArray::number(t);
        xml += indent + "<TABLE NAME=\"F" + n + "\">\n" + indent + "<TABLEHEADER DESC=\"Table &amp; &#233;" + n +
               "  \" PREFIX='P" + n + "'/>\n";
        for (int c = 1; c <= 3; ++c)
            xml += indent + "<TABLECOLUMN SEQ=\"" + QByteArray::number(c) + "\"\n  NAME = \"C" + n + "\" DICT=\"D\" />\n";
        xml += indent + "<!-- index - list --><TABLEINDEXLIST\t></TABLEINDEXLIST ></TABLE>\r\n";
    }
    return xml + "</OWSPECDOC>\n";
}

} // namespace

// A file read ahead is read only so far: the reading thread waits once a few chunks wait for the step, which
// then takes the whole file.
TEST_F(JDEDReaders, AReadAheadWaitsOnceAFewChunksWait)
{
    class TAheadRecorder : public TEventRecorder
    {
    public:
        TAheadRecorder() : TEventRecorder(true) {}

    protected:
        bool HandlesAheadOfTheStep() const override { return true; }
    };
    const int tables = 15000; // some 44 chunks of the reading thread
    WriteFile(dir.filePath("Events.xml"), ManyTables(0, tables));
    TAheadRecorder reader;
    ASSERT_TRUE(reader.ReadAhead());
    bool idle = false;
    size_t waiting = reader.ChunksReadAhead(idle);
    while (!idle) {
        QThread::msleep(2);
        waiting = reader.ChunksReadAhead(idle);
    }
    EXPECT_LE(waiting, 20u);
    EXPECT_GT(waiting, 0u);
    reader.ProcessXMLFile(reader.XMLFileName());
    // The document's two events and twelve of each table: every one once.
    EXPECT_EQ(reader.Events.size(), 2 + tables * 12);
    EXPECT_EQ(reader.Events.value(reader.Events.size() - 3), "/TABLEINDEXLIST");
}

// The reader's own scanner gives the handlers the elements QXmlStreamReader gives, with the same error text
// (same line and column) and the same elements before it; what it does not take it leaves to QXmlStreamReader
// (a hand-over), which then skips the elements already given. Handlers on the calling and on the parsing thread.
TEST_F(JDEDReaders, TheOwnScannerGivesTheElementsAndErrorsOfTheStreamReader)
{
    const QByteArray ascii = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>";
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case
    {
        QByteArray xml;
        bool handOver;
    };
    std::vector<Case> cases = {
        // The forms taken: declarations, blanks in tags, both quotes, '>' and the other quote in values,
        // references, comments anywhere, line ends of both kinds.
        {ascii + "\n<A X=\"1\" Y='2'><B Z = \"a>b'c\"\n\tW='\"'/><C/></A>\n", false},
        {ascii + "<!-- a - b --><A V=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xe9;&#8364;\"><!----></A><!-- end -->",
         false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<A D=\"Soci\xe9t\xe9 \xff\xa0\"></A >\r\n", false},
        {ascii + "<A><B.c-d_e X=\"\"/></A>", false},
        {ManyTables(0, 40), false},
        // Forms left to QXmlStreamReader, without an error.
        {ascii + "<A><B X=\"1\"><![CDATA[<C/>]]></B><D/></A>", true},
        {ascii + "<!DOCTYPE A [<!ENTITY e \"v\">]><A X=\"&e;\"/>", true},
        {ascii + "<A><B>text</B></A>", true},
        {ascii + "<A><?pi data?><B/></A>", true},
        {ascii + "<A xmlns:n=\"u\"><n:B n:X=\"1\" Y=\"2\"/></A>", true},
        {ascii + "<A X=\"a\tb\nc\"/>", true},
        {ascii + "<A X=\"&#9;&#10;\"/>", true},
        {"<?xml version='1.0'?><A/>", true},
        {utf8 + "<A B=\"\"/>", true},
        {"<?xml version=\"1.0\"?><A/>", true},
        {"<A/>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><A/>", true},
        {utf8 + "<A X=\"\xc3\xa9\"/>", true},
        {"\xef\xbb\xbf<A/>", true},
        // Malformed: the same error text at the same place, the elements before it.
        {ascii + "<A><B X=\"1\"/><C X=\"1\" X=\"2\"/></A>", true},
        {ascii + "<A><B X=\"1\"Y=\"2\"/></A>", true},
        {ascii + "<A><B X=\"a<b\"/></A>", true},
        {ascii + "<A><B X=\"&bogus;\"/></A>", true},
        {ascii + "<A><B X=\"&#0;\"/></A>", true},
        {ascii + "<A><B X=\"&#xD800;\"/></A>", true},
        {ascii + "<A><B X=1/></A>", true},
        {ascii + "<A><B></C></A>", true},
        {ascii + "<A><B/></A><A/>", true},
        {ascii + "<A/>tail", true},
        {ascii + "<A><B X=\"1\"", true},
        {ascii + "<A><B X=\"1\"/><!-- open", true},
        {ascii + "<A><B/>", true},
        {ascii + "<A><!-- a -- b --></A>", true},
        {ascii + "<A><!-- a ---></A>", true},
        {utf8 + "<A><B/><C X=\"\xff\"/></A>", true},
        {utf8 + "<A><B/><C X=\"\xc3\"/></A>", true},
        {ascii + "\n <?xml version=\"1.0\"?><A/>", true},
        {"", true},
        {ascii, true},
        {ascii + "<A><1B/></A>", true},
        {ManyTables(2, 1500) + "<A/>", true},
        // A tag of megabytes is the stream reader's, as are a comment of megabytes and one cut off.
        {ascii + "<A><B/><C X=\"" + QByteArray(3 << 20, 'x') + "\"/><D/></A>", true},
        {ascii + "<A><B/><!--" + QByteArray(3 << 20, 'x') + "--><D/></A>", true},
        {ascii + "<A><B/><C X=\"" + QByteArray(3 << 20, 'x'), true},
    };
    // Every byte but the quote in a value of a Latin-1 file and of a UTF-8 file (left to QXmlStreamReader whole).
    for (int b = 1; b < 256; ++b)
        if (b != '"')
            for (const QByteArray& declaration : {ascii, utf8}) {
                const bool plain = declaration == ascii && ((b >= 0x20 && b < 0x7f && b != '<' && b != '&') || b >= 0xa0);
                cases.push_back({declaration + "<A><B X=\"a" + char(b) + "b\"/><C/></A>", !plain});
            }
    // Block ends at every place of a line.
    for (int indent = 0; indent < 16; ++indent)
        cases.push_back({ManyTables(indent, 900), false});

    const QString file = dir.filePath("Events.xml");
    for (const Case& c : cases) {
        WriteFile(file, c.xml);
        QString streamError;
        const QStringList streamEvents = StreamReaderEvents(file, streamError);
        for (const bool whileParsing : {false, true}) {
            const int before = TJDEXMLReaderBase::ScannerHandOvers();
            TEventRecorder reader(whileParsing);
            QString error;
            try {
                reader.ProcessXMLFile(file);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            const std::string shown = c.xml.left(300).toStdString();
            EXPECT_EQ(reader.Events, streamEvents) << shown;
            EXPECT_EQ(error.toStdString(), streamError.toStdString()) << shown;
            EXPECT_EQ(TJDEXMLReaderBase::ScannerHandOvers() - before, c.handOver ? 1 : 0) << shown;
        }
    }
    // The tables document as the handlers see it.
    WriteFile(file, ManyTables(1, 2));
    TEventRecorder reader(true);
    reader.ProcessXMLFile(file);
    EXPECT_EQ(reader.Events.mid(0, 4).join(u','), "<OWSPECDOC,<TABLE NAME=[F0],<TABLEHEADER DESC=[Table & \u00e90] "
                                                  "PREFIX=[P0],/TABLEHEADER");
    EXPECT_EQ(reader.Events.size(), 2 + 2 * 12);
}

// ---- Whole runs from the sample source --------------------------------------------------------------

namespace {

class JDEDExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractJDEDClasses();
        RegisterRelationshipGenerationSteps();
        SetUpSample(TERPType::ERPTypeJDED, QStringLiteral("JDE Repo"),
                    QDir(QStringLiteral(TALVEX_JDE_SAMPLE_DIR)).filePath("JDESample.db"), QStringLiteral("JDESRC"),
                    [this](TTalvexRepoSetting& s) { s.SourceJDEXMLDirectory = dir.filePath("xml"); });
        CopySampleXml();
    }
    // The sample's tables followed by more (AMoreTables replaces the end of its Tables.xml).
    void AppendTables(const char* AMoreTables) { AppendElements("Tables.xml", AMoreTables); }
    // The sample's file AFile with more elements (AMore replaces the end of the file).
    void AppendElements(const char* AFile, const char* AMore)
    {
        QFile f(dir.filePath("xml/" + QLatin1String(AFile)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const qsizetype end = text.lastIndexOf("</OWSPECDOC>");
        ASSERT_GT(end, 0);
        text.replace(end, text.size() - end, AMore);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
        f.close();
    }
    // The sample's source and XML files as they are.
    void CopySample()
    {
        FreshSource();
        CopySampleXml();
    }
    void CopySampleXml()
    {
        QDir(dir.filePath("xml")).removeRecursively();
        ASSERT_TRUE(QDir(dir.path()).mkpath("xml"));
        const QDir samples(QStringLiteral(TALVEX_JDE_SAMPLE_DIR));
        for (const char* f : {"Tables.xml", "Views.xml", "SysCodes.xml"})
            ASSERT_TRUE(QFile::copy(samples.filePath(QLatin1String(f)), dir.filePath("xml/" + QLatin1String(f))));
    }
    std::unique_ptr<TExtractorJDED> NewExtractor() const
    {
        auto e = std::make_unique<TExtractorJDED>();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        return e;
    }
    bool Run(TExtractorBase& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        EXPECT_TRUE(e.ExtractLanguagesCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
    // A whole run of a new extractor, which must succeed.
    void Extract()
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    // A data item of the address-number kind with its text in the source's base language.
    void AddTextedItem(const char* AItem, const QString& AText) const
    {
        ExecSource(QStringLiteral("INSERT INTO F9210 (FRDTAI,FRCLAS,FRDTAT,FRDTAS,FRCDEC,FRARRN,FROWDI) VALUES "
                                  "('%1','ADDNO','MATH_NUMERIC',8,'0',0,'%1')")
                       .arg(QLatin1String(AItem)));
        ExecSource(QStringLiteral("INSERT INTO F9202 (FRDTAI,FRLNGP,FRSYR,FRDSCR,FRCH1,FRCH2) VALUES ('%1','  ',"
                                  "NULL,'%2','','')")
                       .arg(QLatin1String(AItem), AText));
    }
    // A generated source of 300 tables into ADb and AXml, with AOdd the odd cases the generator knows; with ACut
    // its Tables.xml ends inside a table.
    void GenerateSource(const QString& ADb, const QString& AXml, bool ACut, bool AOdd = false) const
    {
        jdesource::SyntheticSize size;
        size.Tables = 300;
        size.Columns = size.Tables * 15;
        size.Views = size.Tables / 5;
        size.OddCases = AOdd;
        jdesource::GenerateSynthetic(ADb.toStdString(), AXml.toStdString(), size);
        if (!ACut)
            return;
        const QByteArray tables = ReadFile(AXml + "/Tables.xml");
        const qsizetype cut = tables.indexOf("<TABLECOLUMN", tables.size() * 2 / 3);
        ASSERT_GT(cut, 0);
        WriteFile(AXml + "/Tables.xml", tables.left(cut + 20));
    }
    // An extraction of the source file ASource and the XML folder AXml into a new repository numbered ANo:
    // whether it succeeded, every row with its rowid (ADump) and the info entries (ALog, without the memory in
    // use, the numbered names as "repo"). The repository stays open.
    bool RunIntoNewRepository(int ANo, const QString& ASource, const QString& AXml, QStringList& ADump, QStringList& ALog)
    {
        return RunIntoNewRepository(NewExtractor(), ANo, ASource, AXml, ADump, ALog);
    }
    // The same with the extractor given (its language chosen already); AStatements, where given, collects every
    // statement the repository connection runs in the extraction; AAfterRun looks at the extractor after its run.
    bool RunIntoNewRepository(std::unique_ptr<TExtractorJDED> AExtractor, int ANo, const QString& ASource,
                              const QString& AXml, QStringList& ADump, QStringList& ALog,
                              QStringList* AStatements = nullptr,
                              const std::function<void(TExtractorJDED&)>& AAfterRun = {})
    {
        dm->DBRepoClose();
        dm->dbSource().Close();
        NewRepository(QStringLiteral("JDE Run %1").arg(ANo), dir.filePath(QStringLiteral("run-%1.sqlite").arg(ANo)));
        TalvexRepoSetting->SourceJDEXMLDirectory = AXml;
        DacWriteUdlFile(dir.filePath("JDESRC.udl"), "Provider=SQLite;Data Source=" + ASource);
        std::unique_ptr<TExtractorJDED> e = std::move(AExtractor);
        QStringList unused;
        bool ok = false;
        {
            const talvex::test::TStatementTrace trace(
                AStatements ? DacSQLiteCursor::Handle(dm->dbRepo().Dac()) : nullptr, AStatements ? *AStatements : unused);
            ok = Run(*e);
        }
        if (AAfterRun)
            AAfterRun(*e);
        ADump = talvex::test::RowidDump(dm->dbRepo());
        ALog = Entries(*e, R::ltrInfo).filter(QRegularExpression(QStringLiteral("^(?!Memory Status: )")));
        ALog.replaceInStrings(QRegularExpression(QStringLiteral("(run-|JDE Run |REPO_)\\d+")), "repo");
        return ok;
    }
    std::string OneText(const QString& sql) const { return One(sql).toStdString(); }
    QStringList Dump() const
    {
        QStringList tables = TalvexRepositoryTableNames();
        tables.removeAll(QStringLiteral("DD_SETTING"));
        return TablesDump(tables);
    }
};

} // namespace

TEST_F(JDEDExtraction, StepListChecksAndGrantList)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 17);
    EXPECT_EQ(steps.ExtractorSteps(6)->DescriptionText(), "Domain from DB");
    EXPECT_EQ(steps.ExtractorSteps(9)->DescriptionText(), "Read Table Info from XML");
    EXPECT_EQ(steps.ExtractorSteps(12)->DescriptionText(), "Read System Code Hierarchy Info from XML");
    EXPECT_EQ(steps.ExtractorSteps(13)->DescriptionText(), "Read Data Element Long Description Info from DB");
    EXPECT_FALSE(steps.ExtractorSteps(15)->Selected()) << "the rule-based relationships are not selected";
    EXPECT_TRUE(steps.ExtractorSteps(16)->Selected()) << "the extended relationships are";
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                  static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
            << i;
    EXPECT_EQ(*e->SourceGrantTableNameList(), QStringList({"F9210", "F9202", "F00165"}));
    EXPECT_TRUE(e->SourceSQLServerTypeSet().count(TSQLServerTypeKW::SQLServerAccess));
    EXPECT_NE(dynamic_cast<TExtractorJDED*>(ExtractorClassForERPType(TERPType::ERPTypeJDED)().get()), nullptr);

    // Exactly one language, which becomes the default.
    QString err;
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E;D;"));
    EXPECT_FALSE(e->ExtractLanguagesCheck(err));
    EXPECT_EQ(err, ERPTypeAsDispStringLong(TERPType::ERPTypeJDED) +
                       " supports exactly one language, please check your extraction wizard language options");
    e = std::make_unique<TExtractorJDED>();
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("D;"));
    EXPECT_TRUE(e->ExtractLanguagesCheck(err)) << err.toStdString();
    ASSERT_TRUE(e->ExtractLanguages().HasDefaultLanguage());
    EXPECT_EQ(e->ExtractLanguages().DefaultLanguage()->LanguageIDRepo, "D");

    // The source check: the database, then the folder of the XML definition files.
    EXPECT_TRUE(e->SourceConnectionCheck(err, true)) << err.toStdString();
    TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("nowhere");
    EXPECT_FALSE(e->SourceConnectionCheck(err, true));
    EXPECT_FALSE(err.isEmpty());
    TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("xml");
}

TEST_F(JDEDExtraction, SampleSourceIntoANewRepository)
{
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    const QStringList infos = Entries(*e, R::ltrInfo);
    const QStringList warnings = Entries(*e, R::ltrWarning);

    // Domains: the names of class, type, length, decimals and array member; the doubled ones.
    EXPECT_EQ(One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME IN ('AN8','WRK1','WRK2','AA03',"
                  "'ALPH') ORDER BY DD_DATAELEMENTNAME"),
              "AMOUNT_MATH_NUMERIC00015_02_A3,ALPHA40_STRING00040,ADDNO_MATH_NUMERIC00008_00,U00000_00,U00000");
    EXPECT_EQ(One("SELECT DD_DATATYPE_ERP || ':' || DD_DATATYPE || ':' || DATA_LENGTH || ':' || DATA_DECIMALS FROM "
                  "DD_DOMAIN WHERE DD_DOMAINNAME='AMOUNT_MATH_NUMERIC00015_02'"),
              "MATH_NUMERIC:N:15:2");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_DOMAINNAME='AUDIT_STRING00010'"), "1");
    EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.filter("Skip TDD_Domain").filter("AMOUNT_MATH_NUMERIC00015_02").size(), 1)
        << "the doubled domain with decimals is refused once; the one without is passed over silently\n"
        << warnings.join('\n').toStdString();

    // Data element texts: only the base language and no system-code override; long texts from RTF.
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='DOCO'"),
              "Document (Order No, Invoice, etc.)");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT_DESC WHERE DD_LANGUAGE_ID<>'E'"), "0");
    EXPECT_EQ(One("SELECT LONG_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='AN8'"),
              "A number that identifies an entry in the Address Book system. Use this number to identify employees, "
              "applicants, participants, customers, suppliers, tenants and locations.");
    const QString doco = One("SELECT LONG_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='DOCO'");
    EXPECT_TRUE(doco.contains(QString::fromUtf8("Next Numbers (\xc3\xa9"
                                                "dition 9.2)")))
        << doco.toStdString();
    EXPECT_TRUE(doco.contains(QString::fromUtf8("in \xe2\x82\xac"
                                                "uro")))
        << doco.toStdString();
    EXPECT_FALSE(doco.contains("rtf")) << doco.toStdString();
    EXPECT_EQ(One("SELECT LONG_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='ALPH'"),
              "The text that names or describes an address. This 40-character field appears on many screens and "
              "reports.");
    EXPECT_EQ(One("SELECT COALESCE(LONG_DESC,'-') FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME IN ('MCU','TAX') "
                  "ORDER BY 1"),
              "-,-");

    // Tables: the header, the key columns first, the index types, the names with special characters.
    EXPECT_EQ(One("SELECT T.PHYSICAL_TABLENAME || '|' || D.SHORT_DESC FROM DD_TABLE T JOIN DD_TABLE_DESC D ON "
                  "D.DD_TABLENAME=T.DD_TABLENAME WHERE T.DD_TABLENAME='F0101'"),
              QString::fromUtf8("F0101|Address Book Master (Adresses - Soci\xc3\xa9t\xc3\xa9)"));
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || KEY_FLAG FROM DD_FIELD WHERE DD_TABLENAME='F550101' AND POSIT<=4 "
                  "ORDER BY POSIT"),
              "Q5SEQ:Y,Q5CO:Y,Q5AN8:N,Q5RCK_2:N");
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='F550101' AND DD_DATAELEMENTNAME='PO@'"),
              "Q5PO_1");
    EXPECT_EQ(One("SELECT DD_INDEXNAME || ':' || DD_INDEXTYPE FROM DD_INDEX WHERE DD_TABLENAME='F4211' ORDER BY 1")
                  .toStdString(),
              "F4211_1:A,F4211_2:I,F4211_3:I,F4211_9:A,PK$:P")
        << "the clean-up adds the key index";
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_INDEXITEM WHERE DD_TABLENAME='F550101' AND DD_INDEXNAME='F550101_2'"),
              "Q5RCK_2");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('F0101Z2','F5501Z9')"), "0")
        << "no index list; no column with a data item";
    EXPECT_EQ(infos.filter("Table: F5501Z9 skipped (no valid fields found)").size(), 1);
    EXPECT_EQ(infos.filter("Primary Key Index-Field not found for Table: F4201 / FieldName: SHXYZ").size(), 1);
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='F4201' AND KEY_FLAG='Y' ORDER BY POSIT"),
              "SHDOCO,SHDCTO,SHKCOO,SHSFXO");

    // Views: joined columns renamed apart, the column at SEQ 65535 first, a view over a missing table dropped.
    EXPECT_EQ(One("SELECT DD_VIEWFIELDNAME || '>' || DD_TABLENAME || '.' || DD_FIELDNAME FROM DD_VIEWFIELD WHERE "
                  "DD_VIEWNAME='V0101JA' AND DD_VIEWFIELDNAME LIKE 'AN8%' ORDER BY 1"),
              "AN8>F0101.ABAN8,AN8_1>F0116.ALAN8");
    EXPECT_EQ(One("SELECT DD_VIEWFIELDNAME FROM DD_VIEWFIELD WHERE DD_VIEWNAME='V550101A' AND POSIT=1"), "SEQ");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEW WHERE DD_VIEWNAME='V0101Z2A'"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_VIEWNAME='V4101E'"), "4");
    EXPECT_EQ(infos.filter("cannot find table 'F0101Z2'").size(), 1)
        << "one entry until another table is missing\n"
        << infos.filter("cannot find").join('\n').toStdString();

    // The system-code hierarchy with tables and views under their codes.
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TREENODE_DESC WHERE DD_TREE_ID=1 AND DD_TREENODE_ID=1"),
              "System Codes Root Node");
    const QString node01 = One("SELECT DD_TREENODE_ID FROM DD_TREENODE WHERE DD_TREE_ID=1 AND TEMP_EXTRACT_INFO1='01'");
    EXPECT_EQ(One("SELECT DD_PARENTNODE_ID FROM DD_TREESTRUCT WHERE DD_TREE_ID=1 AND DD_CHILDNODE_ID=" + node01), "1");
    EXPECT_EQ(One("SELECT DD_TABLENAME FROM DD_TREENODE_TABLE WHERE DD_TREE_ID=1 AND DD_TREENODE_ID=" + node01 +
                  " ORDER BY 1"),
              "F0101,F0111,F0115,F01151,F0116,F0150");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_TREE_ID=1 AND DD_TREENODE_ID=" + node01), "4");
    EXPECT_EQ(One("SELECT N.SHORT_DESC FROM DD_TREENODE T JOIN DD_TREENODE_DESC N ON N.DD_TREE_ID=T.DD_TREE_ID AND "
                  "N.DD_TREENODE_ID=T.DD_TREENODE_ID WHERE T.TEMP_EXTRACT_INFO1='55'"),
              "Reserved for Clients");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE TEMP_EXTRACT_INFO1 IS NOT NULL"),
              One("SELECT COUNT(*) FROM DD_TREENODE_TABLE"));

    // Relationships from the rules of the extended generation.
    EXPECT_GT(One("SELECT COUNT(*) FROM DD_RELATIONSHIP").toInt(), 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME='F0101' AND "
                  "DD_CHILD_TABLENAME='F4201'"),
              "1");
    EXPECT_EQ(One("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'XX%'"), "0")
        << "the generation's temporary index goes with it";
}

TEST_F(JDEDExtraction, ASecondExtractionGivesTheSameRepository)
{
    Extract();
    const QStringList first = Dump();
    const QByteArray tables = ReadFile(dir.filePath("xml/Tables.xml"));
    Extract();
    EXPECT_GT(first.size(), 500);
    EXPECT_EQ(first, Dump());
    EXPECT_EQ(ReadFile(dir.filePath("xml/Tables.xml")), tables);
    QFile sample(QStringLiteral(TALVEX_JDE_SAMPLE_DIR) + "/Tables.xml");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(sample.readAll(), tables) << "the XML definition files are read, never rewritten";
}

// A restart from a later step (the tables, the views, the system codes, the long texts) gives the full run's
// repository: the clearing empties the restart area and the later ones, and the selected steps load them again.
TEST_F(JDEDExtraction, ARestartFromALaterStepGivesTheFullRunsRepository)
{
    Extract();
    const QStringList full = Dump();
    for (const char* from : {"Read Table Info from XML", "Read View Info from XML",
                             "Read System Code Hierarchy Info from XML", "Read Data Element Long Description Info from DB"}) {
        SCOPED_TRACE(from);
        auto e = NewExtractor();
        TExtractorStepList& steps = e->ExtractorSteps();
        TExtractorStepBase* step = nullptr;
        for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
            if (steps.ExtractorSteps(i)->DescriptionText() == QLatin1String(from))
                step = steps.ExtractorSteps(i);
        ASSERT_NE(step, nullptr);
        steps.SelectForRestartFromStep(step);
        EXPECT_FALSE(steps.GetStepByClass<TExtractorStepJDED_ReadDomainDB>()->Selected());
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(e->ExtractorDDPopulationRestartFrom(), step->ExtractorRestartArea());
        EXPECT_EQ(Dump(), full);
    }
}

// A run killed while it generates the extended relationships (the process dies as the first pass starts):
// the repository holds no work index of the passes, and a restart from that step gives the full run's
// repository.
TEST_F(JDEDExtraction, ARunKilledInTheExtendedRelationshipsLeavesNoWorkIndex)
{
    Extract();
    const QStringList full = Dump();
    const QString workIndex = "SELECT COUNT(*) FROM sqlite_master WHERE name='XXKDD_FIELD'";
    ASSERT_EQ(One(workIndex), "0");
    const QString section = TalvexRepoSetting->IniFileSectionName;
    const bool killed = talvex::test::KilledInChild([this](const std::function<void()>& AKill) {
        auto e = NewExtractor();
        e->LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* AMessage, bool) {
            if (AMessage->LogTitle().startsWith(QLatin1String("Create Extended Relationship, pass ")))
                AKill();
        };
        Run(*e);
    });
    ASSERT_TRUE(killed) << "the run never came to the extended relationships";
    dm->DBRepoClose();
    talvex::test::OpenRepository(*dm, section);
    EXPECT_EQ(OneText(workIndex), "0");

    auto e = NewExtractor();
    e->ExtractorSteps().SelectForRestartFromStep(
        e->ExtractorSteps().GetStepByClass<TExtractorStep_GenerateRelatsExtended>());
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    {
        ScriptedMessageBoxes boxes{mrYes};
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(boxes.Shown().size(), 1u) << "the restart question";
    }
    EXPECT_EQ(OneText(workIndex), "0");
    EXPECT_EQ(Dump(), full);
}

// Each data-element pass reads the view fields once, however many single-key fields it looks up in them (a
// read per field takes the square of the repository's size on a server, whose indexes of the view fields
// do not lead with the data element).
TEST_F(JDEDExtraction, TheDataElementPassesReadTheViewFieldsOncePerPass)
{
    QStringList statements;
    std::vector<qsizetype> passes;
    auto e = NewExtractor();
    e->LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* AMessage, bool) {
        if (AMessage->LogTitle().startsWith(QLatin1String("Create Extended Relationship for DataElements, pass ")) ||
            AMessage->LogTitle().startsWith(QLatin1String("Relationships generation finished")))
            passes.push_back(statements.size());
    };
    {
        const talvex::test::TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_GT(One("SELECT COUNT(*) FROM DD_FIELD F WHERE F.POSIT=1 AND F.KEY_FLAG='Y' AND NOT EXISTS (SELECT 1 FROM "
                  "DD_FIELD B WHERE B.DD_TABLENAME=F.DD_TABLENAME AND B.POSIT=2 AND B.KEY_FLAG='Y')")
                  .toInt(),
              1)
        << "the sample has several single-key tables";
    for (size_t i = 0; i + 1 < passes.size(); ++i)
        EXPECT_EQ(statements.mid(passes[i], passes[i + 1] - passes[i]).filter("DD_VIEWFIELD").size(), 1)
            << "pass " << i + 1;
}

// Tables after the sample's own whose columns lack what a column usually has: a column without a name and
// one naming a missing data element (created, and the row sent again), in tables read after others, so a
// field or index column object used again from an earlier table must not keep any of its values.
constexpr const char* OddColumnTables = R"(
  <TABLE NAME="F55ODD1" TYPE="TBLE">
    <TABLEHEADER DESC="Odd columns one" SYSCODE="55" SQLNAME="F55ODD1" PREFIX="Q7"/>
    <TABLECOLUMN SEQ="1" NAME="Q7AN8" DICT="AN8"/>
    <TABLECOLUMN SEQ="2" DICT="ALPH"/>
    <TABLECOLUMN SEQ="3" NAME="Q7ZZ01" DICT="ZZ01"/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="1" DESC="Key" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" ORDER="A" DICT="AN8"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
  <TABLE NAME="F55ODD2" TYPE="TBLE">
    <TABLEHEADER DESC="Odd columns two" SYSCODE="55" SQLNAME="F55ODD2" PREFIX="Q8"/>
    <TABLECOLUMN SEQ="4" DICT="MCU"/>
    <TABLECOLUMN SEQ="2" NAME="Q8MCU" DICT="MCU"/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="2" DESC="Not unique" TYPE="N">
        <TABLEINDEXCOLUMN SEQ="3" ORDER="D" DICT="MCU"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
</OWSPECDOC>
)";

// The whole repository row by row against dumps taken from the batch-by-batch way of writing the XML
// steps' rows (each batch committed on its own, every attribute copied before it was looked at, a new
// object for every field): the sample with its odd rows, the sample with odd columns after it, and a small
// generated source. After an intended change of what the extraction writes, rewrite the dumps with
// TALVEX_WRITE_GOLDEN=1 test_extraction --gtest_filter='JDEDExtraction.*Golden*' and review the difference
// in version control.
TEST_F(JDEDExtraction, SampleAndGeneratedSourcesGiveTheGoldenRepositoryRowByRow)
{
    struct Case
    {
        const char* golden;
        int tables; // a generated source of this many tables, 0 for the sample
        const char* moreTables; // replaces the end of the sample's Tables.xml
    } cases[] = {{"JDESample.repository.txt", 0, nullptr},
                 {"JDEGenerated60.repository.txt", 60, nullptr},
                 {"JDESampleOddColumns.repository.txt", 0, OddColumnTables}};
    for (const Case& c : cases) {
        if (c.moreTables) {
            CopySample();
            TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("xml");
            DacWriteUdlFile(dir.filePath("JDESRC.udl"), "Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"));
            AppendTables(c.moreTables);
        }
        if (c.tables > 0) {
            jdesource::SyntheticSize size;
            size.Tables = c.tables;
            size.Columns = c.tables * 15;
            size.Views = c.tables / 5;
            const QString xml = dir.filePath("genxml");
            jdesource::GenerateSynthetic(dir.filePath("gen.sqlite").toStdString(), xml.toStdString(), size);
            TalvexRepoSetting->SourceJDEXMLDirectory = xml;
            dm->dbSource().Close();
            DacWriteUdlFile(dir.filePath("JDESRC.udl"), "Provider=SQLite;Data Source=" + dir.filePath("gen.sqlite"));
        }
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << c.golden << "\n" << Entries(*e, R::ltrError).join('\n').toStdString();
        talvex::test::ExpectRepositoryDumpAsGolden(talvex::test::RepositoryDump(dm->dbRepo()),
                                                   QStringLiteral(TALVEX_FIXTURES "/golden/") + QLatin1String(c.golden));
    }
}

// A table after the sample's: a column whose data element exists, one whose data element is missing and is
// created by the repair of a later column of the same data element that the database refuses (it has no
// name), and one whose data element stays missing.
constexpr const char* DomainTables = R"(
  <TABLE NAME="F55DOM" TYPE="TBLE">
    <TABLEHEADER DESC="Domains" SYSCODE="55" SQLNAME="F55DOM" PREFIX="Q9"/>
    <TABLECOLUMN SEQ="1" NAME="Q9AN8" DICT="AN8"/>
    <TABLECOLUMN SEQ="2" NAME="Q9ZZ77" DICT="ZZ77"/>
    <TABLECOLUMN SEQ="3" DICT="ZZ77"/>
    <TABLECOLUMN SEQ="4" NAME="Q9ZZ78" DICT="ZZ78"/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="1" DESC="Key" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" ORDER="A" DICT="AN8"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
</OWSPECDOC>
)";

// Ends the run where the reorganisation after the extraction would start (the step stays selected).
class TExtractorJDEDUntilReorganisation : public TExtractorJDED
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDED::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStep_ReorgAfterExtract*>(AStep))
            AContinue = false;
    }
};

// The table step writes each field's domain as the domain sync after it would set it: its data element's as
// stored, none for a missing one, and the domain of an element the repair of a refused field created for the
// fields of that element written before. Stopped where the reorganisation starts, every field holds it
// already; after it, every table and row equals the row way's, which leaves the domains to the sync.
TEST_F(JDEDExtraction, TheTableStepWritesTheDomainsTheSyncWouldSet)
{
    AppendTables(DomainTables);
    const QString fieldsOff = "SELECT COUNT(*) FROM DD_FIELD F WHERE F.DD_DOMAINNAME IS NOT (SELECT D.DD_DOMAINNAME "
                              "FROM DD_DATAELEMENT D WHERE D.DD_DATAELEMENTNAME=F.DD_DATAELEMENTNAME)";
    const QString domains = "SELECT DD_FIELDNAME || ':' || IFNULL(DD_DOMAINNAME, '-') FROM DD_FIELD WHERE "
                            "DD_TABLENAME='F55DOM' ORDER BY POSIT";
    QStringList dumps[2];
    int repo = 0;
    for (const bool atLoad : {true, false}) {
        SCOPED_TRACE(atLoad ? "written by the load" : "left to the sync");
        dm->DBRepoClose();
        ++repo;
        NewRepository(QStringLiteral("JDE Domains %1").arg(repo), dir.filePath(QStringLiteral("domains-%1.sqlite").arg(repo)));
        TExtractorJDEDUntilReorganisation e;
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        e.SetRowWay(!atLoad);
        ASSERT_TRUE(Run(e)) << Entries(e, R::ltrError).join('\n').toStdString();
        const QString created = One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='ZZ77'");
        EXPECT_FALSE(created.isEmpty()) << "the repair creates the missing data element";
        if (atLoad) {
            EXPECT_EQ(One(fieldsOff), "0");
            EXPECT_EQ(One(domains), "Q9AN8:" + One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE "
                                                   "DD_DATAELEMENTNAME='AN8'") +
                                        ",Q9ZZ77:" + created + ",Q9ZZ78:-");
        } else
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DOMAINNAME IS NOT NULL"), "0");
        const QString beforeSync = One(domains);
        TRepoCleanUp(nullptr, !atLoad).Execute(TRepoCleanUpMode::repoCleanUpMode_All);
        EXPECT_EQ(One(fieldsOff), "0");
        if (atLoad) {
            EXPECT_EQ(One(domains), beforeSync);
        }
        dumps[atLoad] = Dump();
    }
    EXPECT_GT(dumps[true].size(), 500);
    EXPECT_EQ(dumps[true], dumps[false]);
}

namespace {

// The first line where two dumps differ (with the line of the other), or empty when they are equal.
std::string FirstDifference(const QStringList& A, const QStringList& B)
{
    for (qsizetype i = 0; i < std::max(A.size(), B.size()); ++i) {
        const QString a = i < A.size() ? A.at(i) : QStringLiteral("(none)");
        const QString b = i < B.size() ? B.at(i) : QStringLiteral("(none)");
        if (a != b)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i).arg(a, b).toStdString();
    }
    return {};
}

} // namespace

namespace {

} // namespace

// Tables the repository takes whole, with the rules the table step applies on the way: an empty
// description, names with characters replaced, lower-case names, key fields before the others in key order,
// a key field the table does not have, a data element the dictionary does not know, an index column without
// a field, a second unique index, and a table without fields (skipped).
constexpr const char* DirectTables = R"(
  <TABLE NAME="f55dir1" TYPE="TBLE">
    <TABLEHEADER DESC="" SYSCODE="55" SQLNAME="f55dir1" PREFIX="q6"/>
    <TABLECOLUMN SEQ="3" NAME="Q6#AN8(" DICT="an8"/>
    <TABLECOLUMN SEQ="1" NAME="Q6MCU" DICT="MCU"/>
    <TABLECOLUMN SEQ="2" NAME="Q6ZZ99" DICT="ZZ99"/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="1" DESC="Key" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" ORDER="A" DICT="ZZ99"/>
        <TABLEINDEXCOLUMN SEQ="2" ORDER="A" DICT="NOPE"/>
      </TABLEINDEX>
      <TABLEINDEX NDX="2" DESC="Other" TYPE="UN">
        <TABLEINDEXCOLUMN SEQ="1" ORDER="D" DICT="MCU"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
  <TABLE NAME="F55DIR2" TYPE="TBLE">
    <TABLEHEADER SYSCODE="55" SQLNAME="F55DIR2" PREFIX="Q5"/>
    <TABLEINDEXLIST/>
  </TABLE>
</OWSPECDOC>
)";

namespace {

// Tables after the sample's for the rules the plain rows must follow as the objects do: columns of the same
// position (the objects' sort is not a stable one), a key column named twice in the key, a key naming no
// column, an index column read after a second NDX before its TYPE (it goes to the index before, under that
// index's name), a description cut to its column in UTF-8 bytes, and texts that are only blanks.
QByteArray PlainRowTables()
{
    return QByteArray(R"(
  <TABLE NAME="F55PL1" TYPE="TBLE">
    <TABLEHEADER DESC="   " SYSCODE="55" SQLNAME="F55PL1" PREFIX="P1"/>
    <TABLECOLUMN SEQ="2" NAME="P1A" DICT="AN8"/>
    <TABLECOLUMN SEQ="2" NAME="P1B" DICT="MCU"/>
    <TABLECOLUMN SEQ="2" NAME="P1C" DICT="ALPH"/>
    <TABLECOLUMN SEQ="1" NAME="P1D" DICT="ZZ01"/>
    <TABLECOLUMN SEQ="2" NAME="P1E" DICT=""/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="1" DESC="Key" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" DICT="C"/>
        <TABLEINDEXCOLUMN SEQ="2" DICT="NONE"/>
        <TABLEINDEXCOLUMN SEQ="3" DICT="C"/>
        <TABLEINDEXCOLUMN SEQ="4" DICT="A"/>
      </TABLEINDEX>
      <TABLEINDEX NDX="2" DESC="Second" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" DICT="B"/>
      </TABLEINDEX>
      <TABLEINDEX NDX="3" DESC="Pending">
        <TABLEINDEXCOLUMN SEQ="2" DICT="D"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
  <TABLE NAME="F55PL2" TYPE="TBLE">
    <TABLEHEADER DESC=")") + QByteArray(130, '\xe9') + QByteArray(R"(" SYSCODE="" PREFIX=""/>
    <TABLECOLUMN SEQ="0" NAME="X" DICT="AN8"/>
    <TABLECOLUMN SEQ="-1" NAME="Y" DICT="AN8"/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="k" TYPE="xU"/>
    </TABLEINDEXLIST>
  </TABLE>
</OWSPECDOC>
)");
}

} // namespace

// Tables after the sample's whose columns name data elements in either case, again from table to table (also
// after a table that is never written, having no index list), missing from the dictionary or empty; attributes
// in another order, characters a name cannot hold, a key column named by such a name, and a description of
// Latin-1 bytes under the file's US-ASCII declaration.
QByteArray NumberedTables()
{
    return QByteArray(R"(
  <TABLE TYPE="TBLE" NAME="f55num1">
    <TABLEHEADER PREFIX="n1" SQLNAME="F55NUM1" SYSCODE="55" DESC="Caf)") +
           QByteArray("\xe9 \xe0 la carte") + QByteArray(R"("/>
    <TABLECOLUMN SEQ="1" NAME="N1AN8" DICT="an8"/>
    <TABLECOLUMN SEQ="2" NAME="N1MCU$" DICT="MCU"/>
    <TABLECOLUMN SEQ="3" NAME="N1AN8B" DICT="AN8"/>
    <TABLECOLUMN SEQ="4" NAME="N1ZZ55" DICT="ZZ55"/>
    <TABLECOLUMN SEQ="5" NAME="N1E" DICT=""/>
    <TABLEINDEXLIST>
      <TABLEINDEX NDX="1" DESC="Key" TYPE="PU">
        <TABLEINDEXCOLUMN SEQ="1" DICT="MCU$"/>
      </TABLEINDEX>
    </TABLEINDEXLIST>
  </TABLE>
  <TABLE NAME="F55NUM2" TYPE="TBLE">
    <TABLEHEADER DESC="No index list" SYSCODE="55" SQLNAME="F55NUM2" PREFIX="N2"/>
    <TABLECOLUMN SEQ="1" NAME="N2ALPH" DICT="ALPH"/>
    <TABLECOLUMN SEQ="2" NAME="N2ZZ56" DICT="ZZ56"/>
  </TABLE>
  <TABLE NAME="F55NUM3" TYPE="TBLE">
    <TABLEHEADER DESC="Three" SYSCODE="55" SQLNAME="F55NUM3" PREFIX="N3"/>
    <TABLECOLUMN SEQ="1" NAME="N3ZZ56" DICT="zz56"/>
    <TABLECOLUMN SEQ="2" NAME="N3MCU" DICT="mcu"/>
    <TABLECOLUMN SEQ="3" NAME="N3ALPH" DICT="ALPH"/>
    <TABLECOLUMN SEQ="4" NAME="N3AN8" DICT="AN8"/>
    <TABLECOLUMN SEQ="5" NAME="N3ZZ55" DICT="ZZ55"/>
    <TABLEINDEXLIST/>
  </TABLE>
</OWSPECDOC>
)");
}

// Gives DD_FIELD's TEMP_EXTRACT_INFO1, a column the table step leaves null, a default before the table step:
// an insert not naming the column would store the default instead.
class TExtractorJDEDWithAFieldDefault : public TExtractorJDEDUntilReorganisation
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDEDUntilReorganisation::BeforeStep(AStep, AContinue);
        if (!dynamic_cast<TExtractorStepJDED_ReadTableXML*>(AStep))
            return;
        TADxConnectionKW& repo = dmFrmTalvex->dbRepo();
        const int version = talvex::test::RepoRows(repo, QStringLiteral("PRAGMA schema_version")).value(0).toInt();
        talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA writable_schema=ON"));
        talvex::test::ExecSQL(repo, QStringLiteral("UPDATE sqlite_master SET sql=replace(sql, 'TEMP_EXTRACT_INFO1 "
                                                   "VARCHAR(255)', 'TEMP_EXTRACT_INFO1 VARCHAR(255) DEFAULT ''none''') "
                                                   "WHERE type='table' AND name='DD_FIELD'"));
        talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA schema_version=") + QString::number(version + 1));
        talvex::test::ExecSQL(repo, QStringLiteral("PRAGMA writable_schema=OFF"));
    }
};

// Views after the sample's with the rules the view step applies on the way: an empty description, lower-case
// names, a column at SEQ 65535 (first), a column name joined from two tables (renamed apart), a character
// replaced in a name, a column of a table the repository does not hold (dropped), a view of such columns
// only (skipped), a view without a header (its description row under its own name), and one whose first
// column names no table (dropped, where the column before it in the file had one) and whose last names a
// field its table lacks.
constexpr const char* DirectViews = R"(
  <BUSVIEW NAME="v55dir1">
    <BVHEADER DESC="" SYSCODE="55" TYPE="BSVW"/>
    <BVCOLUMN SEQ="2" TABLE="f0101" DICT="AN8" INSTANCE="0"/>
    <BVCOLUMN SEQ="65535" TABLE="F0116" DICT="AN8" INSTANCE="0"/>
    <BVCOLUMN SEQ="3" TABLE="F550101" DICT="RCK#" INSTANCE="0"/>
    <BVCOLUMN SEQ="4" TABLE="F0101Z2" DICT="TAX" INSTANCE="0"/>
  </BUSVIEW>
  <BUSVIEW NAME="V55DIR2">
    <BVHEADER DESC="Only a missing table" SYSCODE="55" TYPE="BSVW"/>
    <BVCOLUMN SEQ="1" TABLE="F5599" DICT="AN8" INSTANCE="0"/>
  </BUSVIEW>
  <BUSVIEW NAME="V55DIR3">
    <BVCOLUMN SEQ="1" TABLE="F0101" DICT="ALPH" INSTANCE="0"/>
  </BUSVIEW>
  <BUSVIEW NAME="V55COL1">
    <BVCOLUMN SEQ="1" DICT="ALPH" INSTANCE="0"/>
    <BVCOLUMN SEQ="2" TABLE="F0101" DICT="AN8" INSTANCE="0"/>
    <BVCOLUMN SEQ="3" TABLE="F0101" DICT="ZZNOPE" INSTANCE="0"/>
  </BUSVIEW>
</OWSPECDOC>
)";

// A view of the sample's name again: the repository refuses its row, its description and its column of the
// same name.
constexpr const char* RefusedViews = R"(
  <BUSVIEW NAME="V0101A">
    <BVHEADER DESC="Address Book Master again" SYSCODE="01" TYPE="BSVW"/>
    <BVCOLUMN SEQ="1" TABLE="F0101" DICT="AN8" INSTANCE="0"/>
    <BVCOLUMN SEQ="2" TABLE="F0101" DICT="ADD1" INSTANCE="0"/>
  </BUSVIEW>
</OWSPECDOC>
)";

// A link of V0101A to its system code ("01", the third node) already there when the system-code step
// starts: the repository refuses the step's own, after the links of the tables were written.
class TExtractorJDEDWithALinkBefore : public TExtractorJDED
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDED::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStepJDED_ReadSysCodeXML*>(AStep))
            talvex::test::ExecSQL(dmFrmTalvex->dbRepo(), "INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID, DD_TREENODE_ID, "
                                                         "DD_VIEWTYPE, DD_VIEWNAME) VALUES (1, 3, 'DB', 'V0101A')");
    }
};

// The set-based ways of a SQLite repository give the repository of the row way a server repository takes:
// every table row by row with its rowid, the schema, and the log but for the entries of a step that a refused
// row sent back to the bulk statements and the count of names the unique-name pass changed. (The set-based ways
// write the data items' texts with the names the pass gives, so that it changes only the twins', and the fields
// with the domains the domain sync gives; a run failing before the reorganisation leaves those names and
// domains, which the row way leaves empty, so they are left out of the comparison there, and so are the
// domains of the fields in the log.) The set-based ways: the database steps' direct writes and the steps
// sharing a transaction, "Tables.xml" read ahead into plain rows on the parsing thread and written directly
// with the fields' domains, the field indexes dropped for the load and its pages handed to the file as it goes
// (here every 500 fields), the views and the system-code links written directly, the clean-up's and the
// relationship generation's set-based passes. Sources: the shipped sample; the sample with tables and views of
// every rule the steps apply; the sample with rows the repository refuses (a data item in two cases, columns
// without a name or naming a missing data element, a view of the sample's name, a system-code link already
// there); the sample with a table name longer than its column and with its "SysCodes.xml" cut off (failures
// and what they keep); a generated source of a few hundred tables with the odd cases, and that source with its
// "Tables.xml" cut off in a table.
TEST_F(JDEDExtraction, TheSetBasedWaysGiveTheRowWaysRepositoryRowidByRowid)
{
    enum TKind { Sample, Rules, Refused, TooLong, CodesCut, Generated, GeneratedCut };
    struct TSource
    {
        const char* Name;
        TKind Kind;
        // The entries of steps sent back to the bulk statements in the set-based ways.
        int SentBack;
    };
    const TSource sources[] = {
        {"the shipped sample", Sample, 0},
        {"the sample with every rule", Rules, 0},
        {"the sample with refused rows", Refused, 5},
        {"the sample with a name too long", TooLong, 0},
        {"the sample with its system codes cut off", CodesCut, 0},
        {"a generated source with the odd cases", Generated, 1},
        {"that source cut off in a table", GeneratedCut, 1},
    };
    const QRegularExpression sentBack(QStringLiteral("^The (rows|tables|views) are read again and written through the "
                                                     "bulk statements|^The system code links are written again "
                                                     "through the bulk statements"));
    const QByteArray rules = QByteArray(DirectTables).replace("</OWSPECDOC>", "") +
                             PlainRowTables().replace("</OWSPECDOC>", "") + NumberedTables();
    const QByteArray refused = QByteArray(OddColumnTables).replace("</OWSPECDOC>", "") + DomainTables;
    const QByteArray tooLong = "<TABLE NAME=\"F55" + QByteArray(130, 'L') +
                               "\"><TABLECOLUMN SEQ=\"1\" NAME=\"A\" DICT=\"AN8\"/><TABLEINDEXLIST/></TABLE>"
                               "</OWSPECDOC>";
    int repo = 0;
    for (const TSource& source : sources) {
        SCOPED_TRACE(source.Name);
        const bool generated = source.Kind == Generated || source.Kind == GeneratedCut;
        const bool fails = source.Kind == TooLong || source.Kind == CodesCut || source.Kind == GeneratedCut;
        if (generated) {
            const QString xml = dir.filePath("genxml");
            QDir(xml).removeRecursively();
            ASSERT_NO_FATAL_FAILURE(GenerateSource(dir.filePath("gen.sqlite"), xml, source.Kind == GeneratedCut, true));
            TalvexRepoSetting->SourceJDEXMLDirectory = xml;
        } else {
            CopySample();
            TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("xml");
            if (source.Kind == Rules) {
                AppendTables(rules.constData());
                AppendElements("Views.xml", DirectViews);
            }
            if (source.Kind == Refused) {
                AppendTables(refused.constData());
                AppendElements("Views.xml", RefusedViews);
                AddTextedItem("an8", QStringLiteral("Lower case"));
            }
            if (source.Kind == TooLong)
                AppendTables(tooLong.constData());
            if (source.Kind == CodesCut)
                WriteFile(dir.filePath("xml/SysCodes.xml"),
                          "<?xml version=\"1.0\"?><OWSPECDOC><SYSTEMCODE CODE=\"00\" DESC=\"Foundation\" "
                          "REPORTCODE=\"00\"/><SYSTEMCODE CODE=\"01\" DESC");
        }
        const QString xmlDir = TalvexRepoSetting->SourceJDEXMLDirectory;
        const QString sourceFile = dir.filePath(generated ? "gen.sqlite" : "src.sqlite");
        QStringList dumps[2], logs[2];
        for (const bool rowWay : {true, false}) {
            SCOPED_TRACE(rowWay ? "row way" : "set-based ways");
            std::unique_ptr<TExtractorJDED> e;
            if (source.Kind == Refused)
                e = std::make_unique<TExtractorJDEDWithALinkBefore>();
            else
                e = std::make_unique<TExtractorJDED>();
            e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
            e->SetRowWay(rowWay);
            auto* tables = e->ExtractorSteps().GetStepByClass<TExtractorStepJDED_ReadTableXML>();
            ASSERT_NE(tables, nullptr);
            tables->SetFieldsBetweenPagesSent(500);
            int pagesSent = -1;
            const int handOvers = TJDEXMLReaderBase::ScannerHandOvers();
            const int aheads = TJDEXMLReaderBase::AheadReadsTakenOver();
            EXPECT_EQ(RunIntoNewRepository(
                          std::move(e), ++repo, sourceFile, xmlDir, dumps[rowWay], logs[rowWay], nullptr,
                          [&](TExtractorJDED& AExtractor) {
                              pagesSent = AExtractor.ExtractorSteps()
                                              .GetStepByClass<TExtractorStepJDED_ReadTableXML>()
                                              ->PagesSentEarly();
                              if (fails) {
                                  talvex::test::ExecSQL(dm->dbRepo(), "UPDATE DD_DATAELEMENT_DESC SET "
                                                                      "LOGICAL_UNIQUENAME=NULL");
                                  talvex::test::ExecSQL(dm->dbRepo(), "UPDATE DD_FIELD SET DD_DOMAINNAME=NULL");
                              }
                          }),
                      !fails)
                << logs[rowWay].join('\n').toStdString();
            EXPECT_EQ(logs[rowWay].filter(sentBack).size(), rowWay ? 0 : source.SentBack)
                << logs[rowWay].join('\n').toStdString();
            logs[rowWay].removeIf([&sentBack](const QString& AEntry) {
                return sentBack.match(AEntry).hasMatch() || AEntry.startsWith(QLatin1String("names changed: "));
            });
            logs[rowWay].replaceInStrings(QRegularExpression(QStringLiteral("LOGICAL_UNIQUENAME = [^;]*;")),
                                          QStringLiteral("LOGICAL_UNIQUENAME = ?;"));
            for (QString& entry : logs[rowWay])
                if (entry.contains(QLatin1String(" TDD_Field: ")))
                    entry.replace(QRegularExpression(QStringLiteral("DD_DOMAINNAME = [^;]*;")),
                                  QStringLiteral("DD_DOMAINNAME = ?;"));
            // The reader's own scanner takes every file whole but the one cut off; the table step takes the read
            // begun ahead in the set-based ways (where a refused row sends it back, its first load does).
            EXPECT_EQ(TJDEXMLReaderBase::ScannerHandOvers() - handOvers,
                      source.Kind == CodesCut || source.Kind == GeneratedCut ? 1 : 0);
            EXPECT_EQ(TJDEXMLReaderBase::AheadReadsTakenOver() - aheads, rowWay ? 0 : 1);
            // The pages handed over every 500 fields and at the load's end, where the load was direct.
            if (rowWay || source.Kind == Refused || source.Kind == TooLong)
                EXPECT_EQ(pagesSent, 0);
            else if (generated)
                EXPECT_GT(pagesSent, 2);
            else
                EXPECT_GT(pagesSent, 0);
            if (source.Kind == Rules) {
                EXPECT_EQ(
                    OneText("SELECT group_concat(DD_FIELDNAME || ':' || POSIT || KEY_FLAG || ':' || "
                            "IFNULL(DD_DOMAINNAME, '-'), ',') FROM (SELECT * FROM DD_FIELD WHERE "
                            "DD_TABLENAME='F55DIR1' ORDER BY POSIT)"),
                    ("Q6ZZ99:1Y:-,Q6MCU:2N:" +
                     One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='MCU'") +
                     ",Q6_2AN8_7:3N:" + One("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='AN8'"))
                        .toStdString());
                EXPECT_EQ(OneText("SELECT group_concat(DD_FIELDNAME || ':' || POSIT || KEY_FLAG, ',') FROM (SELECT * "
                                  "FROM DD_FIELD WHERE DD_TABLENAME='F55PL1' ORDER BY POSIT)"),
                          "P1C:1Y,P1A:2Y,P1D:3N,P1E:4N,P1B:5N");
                EXPECT_EQ(OneText("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME='F55DIR2'"), "0");
                EXPECT_EQ(logs[rowWay].filter("Primary Key Index-Field not found for Table: F55DIR1").size(), 1);
                EXPECT_EQ(logs[rowWay].filter("Primary Key Index-Field not found for Table: F55PL1").size(), 1);
                EXPECT_EQ(logs[rowWay].filter("Table: F55DIR2 skipped").size(), 1);
                // The column read first keeps its name; the column without a table is dropped, the one whose
                // field its table lacks stays.
                EXPECT_EQ(OneText("SELECT group_concat(DD_VIEWFIELDNAME || ':' || POSIT || '>' || DD_TABLENAME || '.' "
                                  "|| DD_FIELDNAME, ',') FROM (SELECT * FROM DD_VIEWFIELD WHERE DD_VIEWNAME='V55DIR1' "
                                  "ORDER BY POSIT)"),
                          "AN8_1:1>F0116.ALAN8,AN8:2>F0101.ABAN8,RCK_2:3>F550101.Q5RCK_2");
                EXPECT_EQ(OneText("SELECT group_concat(DD_VIEWFIELDNAME || ':' || POSIT || '>' || DD_TABLENAME || '.' "
                                  "|| DD_FIELDNAME, ',') FROM (SELECT * FROM DD_VIEWFIELD WHERE DD_VIEWNAME='V55COL1' "
                                  "ORDER BY POSIT)"),
                          "AN8:1>F0101.ABAN8,ZZNOPE:2>F0101.ABZZNOPE");
                EXPECT_EQ(OneText("SELECT DD_VIEWNAME || ':' || IFNULL(SHORT_DESC, '-') FROM DD_VIEW_DESC WHERE "
                                  "DD_VIEWNAME LIKE 'V55DIR%' ORDER BY 1"),
                          "V55DIR1:V55DIR1,V55DIR3:V55DIR3");
                EXPECT_EQ(logs[rowWay].filter("View: V55DIR2 skipped").size(), 1);
                EXPECT_EQ(logs[rowWay].filter("cannot find table 'F5599'").size(), 1);
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_VIEWNAME LIKE 'V55DIR%'"), "1");
                // The sample's long texts, written where the data items read hold their names.
                EXPECT_EQ(OneText("SELECT group_concat(DD_DATAELEMENTNAME, ',') FROM (SELECT DD_DATAELEMENTNAME FROM "
                                  "DD_DATAELEMENT_DESC WHERE LONG_DESC IS NOT NULL ORDER BY 1)"),
                          "ALPH,AN8,DOCO,ITM,LNID");
            }
            if (source.Kind == Refused) {
                EXPECT_EQ(OneText("SELECT group_concat(DD_FIELDNAME || ':' || POSIT || KEY_FLAG, ',') FROM (SELECT * "
                                  "FROM DD_FIELD WHERE DD_TABLENAME='F55DOM' ORDER BY POSIT)"),
                          "Q9AN8:1Y,Q9ZZ77:2N,Q9ZZ78:4N")
                    << "the unnamed column is refused after the repair";
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='AN8'"), "1");
                EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='AN8'"),
                          "Address Number");
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_VIEWNAME='V0101A'"), "1");
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_TREENODE_ID=3"), "4");
                EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_TABLE WHERE DD_TREENODE_ID=3"), "6");
            }
            if (source.Kind == TooLong) {
                EXPECT_EQ(logs[rowWay].filter("the string is too long").size(), 1)
                    << logs[rowWay].join('\n').toStdString();
            }
            if (source.Kind == GeneratedCut) {
                EXPECT_EQ(logs[rowWay].filter("XML error in").size(), 1) << logs[rowWay].join('\n').toStdString();
                EXPECT_NE(OneText("SELECT COUNT(*) FROM DD_FIELD"), "0") << "the tables before the damage are kept";
            }
        }
        EXPECT_GT(dumps[false].size(), 100);
        EXPECT_EQ(FirstDifference(dumps[false], dumps[true]), "");
        EXPECT_EQ(FirstDifference(logs[false], logs[true]), "");
    }
}

// Read up to the reorganisation (whose domain sync would mend a field's domain the step wrote wrongly), the
// table step's plain rows carry the domains as stored of data elements named in either case and none for one
// the dictionary lacks or an empty one, a description of Latin-1 bytes under the file's US-ASCII declaration, and
// leave null a column the plain rows do not give although it has a default (its insert then names every column).
TEST_F(JDEDExtraction, ThePlainRowsWriteTheDomainsAndLeaveAColumnWithADefaultNull)
{
    AppendTables((QByteArray(DirectTables).replace("</OWSPECDOC>", "") + PlainRowTables().replace("</OWSPECDOC>", "") +
                  NumberedTables())
                     .constData());
    auto e = std::make_unique<TExtractorJDEDWithAFieldDefault>();
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    QStringList dump, log;
    EXPECT_TRUE(RunIntoNewRepository(std::move(e), 1, dir.filePath("src.sqlite"), dir.filePath("xml"), dump, log));
    const auto domainOf = [this](const char* AItem) {
        return One(QStringLiteral("SELECT DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='%1'")
                       .arg(QLatin1String(AItem)));
    };
    EXPECT_EQ(OneText("SELECT group_concat(DD_FIELDNAME || ':' || IFNULL(DD_DOMAINNAME, '-'), ',') FROM (SELECT * FROM "
                      "DD_FIELD WHERE DD_TABLENAME IN ('F55NUM1', 'F55NUM3') ORDER BY DD_TABLENAME, POSIT)"),
              ("N1MCU_3:" + domainOf("MCU") + ",N1AN8:" + domainOf("AN8") + ",N1AN8B:" + domainOf("AN8") +
               ",N1ZZ55:-,N1E:-,N3ZZ56:-,N3MCU:" + domainOf("MCU") + ",N3ALPH:" + domainOf("ALPH") +
               ",N3AN8:" + domainOf("AN8") + ",N3ZZ55:-")
                  .toStdString());
    EXPECT_EQ(OneText("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='F55NUM1'"),
              "Caf\u00e9 \u00e0 la carte");
    EXPECT_EQ(OneText("SELECT COUNT(*) FROM pragma_table_info('DD_FIELD') WHERE dflt_value IS NOT NULL"), "1");
    EXPECT_EQ(OneText("SELECT COUNT(*) FROM DD_FIELD WHERE TEMP_EXTRACT_INFO1 IS NOT NULL"), "0");
}

// The statements of the relationship step that write the fields' references and count the relationships.
struct TRelationshipScans
{
    int ReferenceWrites = 0, CounterWrites = 0;
};

// Counts the relationship step's statements into AScans, after writing what an earlier run could have left:
// a field's parent reference, a table's relationship counter.
class TExtractorJDEDCountingRelationshipScans : public TExtractorJDED
{
public:
    // AOtherConnection: the reference is written through a connection of its own to the repository file ARepo.
    TExtractorJDEDCountingRelationshipScans(TRelationshipScans& AScans, bool AReference, bool ACounter,
                                            const QString& ARepo = {})
        : FScans(AScans), FReference(AReference), FCounter(ACounter), FOtherConnection(ARepo)
    {
    }
    ~TExtractorJDEDCountingRelationshipScans() override { StopCounting(); }
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDED::BeforeStep(AStep, AContinue);
        if (!dynamic_cast<TExtractorStep_GenerateRelatsExtended*>(AStep))
            return;
        TADxConnectionKW& repo = dmFrmTalvex->dbRepo();
        const QString reference = "UPDATE DD_FIELD SET DD_PARENT_TABLENAME='F0101',DD_PARENT_FIELDNAME='ABAN8' WHERE "
                                  "rowid=(SELECT MAX(rowid) FROM DD_FIELD)";
        if (FReference && !FOtherConnection.isEmpty()) {
            TADxConnectionKW other("JdeRepoReference");
            other.SetConnectionName("JDEREPOREFERENCE");
            other.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + FOtherConnection);
            other.Open();
            talvex::test::ExecSQL(other, reference);
            other.Close();
        } else if (FReference) {
            talvex::test::ExecSQL(repo, reference);
        }
        if (FCounter)
            talvex::test::ExecSQL(repo, "UPDATE DD_TABLE SET NUMBER_OF_CHILD_TABLES=2 WHERE rowid=(SELECT MIN(rowid) "
                                        "FROM DD_TABLE)");
        ASSERT_NE(DacSQLiteCursor::Handle(repo.Dac()), nullptr);
        FTrace = std::make_unique<talvex::test::TStatementTrace>(DacSQLiteCursor::Handle(repo.Dac()), FStatements);
    }
    void StopCounting()
    {
        if (!FTrace)
            return;
        FTrace.reset();
        for (const QString& sql : std::as_const(FStatements)) {
            if (sql.startsWith(QLatin1String("UPDATE DD_FIELD SET DD_PARENT_TABLENAME")))
                ++FScans.ReferenceWrites;
            if (sql.startsWith(QLatin1String("INSERT INTO temp.TALVEX_CLEANUP_COUNTS")))
                ++FScans.CounterWrites;
        }
        FStatements.clear();
    }
    void AfterRun() override
    {
        StopCounting();
        TExtractorJDED::AfterRun();
    }

private:
    TRelationshipScans& FScans;
    bool FReference, FCounter;
    QString FOtherConnection;
    QStringList FStatements;
    std::unique_ptr<talvex::test::TStatementTrace> FTrace;
};

// The relationship step leaves out the scans that can change no row: its reset of references before the
// clean-up's rewrite where the repository clean-up runs (with none, its reset is all that clears a reference left
// over), the rewrite after its deletions where the reorganisation's rewrite proved that no field holds a
// reference (a proof that must not stand where a field got one in between: written on the run's connection, or
// by another connection), the counters where no relationship exists and every counter is 0 already. The sample
// gets relationships (one of two members, whose first child field only the rewrite points at its parent); the
// generated source gets none. The reference left over is cleared in every case.
TEST_F(JDEDExtraction, TheRelationshipStepLeavesOutTheScansThatChangeNothing)
{
    // The repository clean-up the steps run, put back at the end.
    const TGenerateRelatsRepoCleanUpFunc cleanUp = SetGenerateRelatsRepoCleanUp({});
    SetGenerateRelatsRepoCleanUp(cleanUp);
    auto restore = qScopeGuard([&cleanUp] { SetGenerateRelatsRepoCleanUp(cleanUp); });
    struct TCase
    {
        const char* Name;
        bool Generated, CleanUp, Reference, Counter, OtherConnection;
        // The step's statements that write references and that count relationships.
        int References, Counts;
    };
    const TCase cases[] = {
        {"the sample", false, true, false, false, false, 1, 1},
        {"the sample with a reference and a counter left over", false, true, true, true, false, 2, 1},
        {"a generated source", true, true, false, false, false, 0, 0},
        {"a generated source with a counter left over", true, true, false, true, false, 0, 1},
        {"a generated source with a reference written on the run's connection", true, true, true, false, false, 1, 0},
        {"a generated source with a reference written by another connection", true, true, true, false, true, 1, 0},
        {"a generated source without the clean-up", true, false, true, true, false, 1, 0},
    };
    const QString xml = dir.filePath("relxml");
    ASSERT_NO_FATAL_FAILURE(GenerateSource(dir.filePath("rel.sqlite"), xml, false));
    int repo = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetGenerateRelatsRepoCleanUp(c.CleanUp ? cleanUp : TGenerateRelatsRepoCleanUpFunc{});
        TRelationshipScans scans;
        ++repo;
        auto e = std::make_unique<TExtractorJDEDCountingRelationshipScans>(
            scans, c.Reference, c.Counter,
            c.OtherConnection ? dir.filePath(QStringLiteral("run-%1.sqlite").arg(repo)) : QString());
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        QStringList dump, log;
        ASSERT_TRUE(RunIntoNewRepository(std::move(e), repo,
                                         c.Generated ? dir.filePath("rel.sqlite") : dir.filePath("src.sqlite"),
                                         c.Generated ? xml : dir.filePath("xml"), dump, log));
        EXPECT_EQ(scans.ReferenceWrites, c.References);
        EXPECT_EQ(scans.CounterWrites, c.Counts);
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP") == "0", c.Generated);
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME='F0101' AND "
                      "DD_PARENT_FIELDNAME='ABAN8' AND rowid=(SELECT MAX(rowid) FROM DD_FIELD)"),
                  "0")
            << "the reference left over is cleared";
        if (c.Generated) {
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME IS NOT NULL"), "0");
        }
        if (c.CleanUp) {
            EXPECT_EQ(One("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'TALVEX_N%'"), "0")
                << "no proof is left behind";
        }
    }
}

// The domain, data-element and data-element text steps, and the view, system-code and long-text steps, share
// one transaction each (the later steps behind a savepoint each) instead of committing on their own, with rows
// refused in a step that begins the transaction (a view of the sample's name) and behind a savepoint (a data item
// the repository holds in upper case, in both data-element steps; a link already there), and with a step failing
// behind a savepoint (the texts' table gone, a cut system-code file, the long texts' column gone): what the steps
// before it wrote is committed when the run ends, and no transaction is left open.
TEST_F(JDEDExtraction, StepsSharingATransactionKeepWhatTheStepsBeforeAFailureWrote)
{
    enum TSource { Refused, TextsGone, CodesCut, LongTextsGone };
    const QString again = QStringLiteral(" again ");
    int repo = 0;
    for (const TSource source : {Refused, TextsGone, CodesCut, LongTextsGone}) {
        SCOPED_TRACE(int(source));
        const QString sourceFile = dir.filePath("src.sqlite");
        CopySample();
        TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("xml");
        if (source == Refused) {
            AddTextedItem("an8", QStringLiteral("Lower case"));
            AppendElements("Views.xml", RefusedViews);
        }
        if (source == TextsGone)
            ExecSource("DROP TABLE F9202");
        if (source == CodesCut)
            WriteFile(dir.filePath("xml/SysCodes.xml"),
                      "<?xml version=\"1.0\"?><OWSPECDOC><SYSTEMCODE CODE=\"00\" DESC=\"Foundation\" "
                      "REPORTCODE=\"00\"/><SYSTEMCODE CODE=\"01\" DESC");
        if (source == LongTextsGone)
            ExecSource("ALTER TABLE F00165 RENAME COLUMN GDTXVC TO GDTEXT");
        const bool fails = source != Refused;
        QStringList dump, log, statements;
        std::unique_ptr<TExtractorJDED> e;
        if (source == Refused)
            e = std::make_unique<TExtractorJDEDWithALinkBefore>();
        else
            e = std::make_unique<TExtractorJDED>();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        EXPECT_EQ(RunIntoNewRepository(std::move(e), ++repo, sourceFile, dir.filePath("xml"), dump, log, &statements),
                  !fails);
        EXPECT_GT(dump.size(), 100);
        EXPECT_FALSE(dm->dbRepo().InTransaction());
        // Committed: another connection sees what the steps before the failing one wrote.
        TADxConnectionKW other("JdeRepoOther");
        other.SetConnectionName("JDEREPOOTHER");
        other.SetDirectADOConnectionString("Provider=SQLite;Data Source=" +
                                           dir.filePath(QStringLiteral("run-%1.sqlite").arg(repo)));
        other.Open();
        // Each table with the step writing it (the data elements', the tables', the views', the codes').
        const std::pair<const char*, int> tables[] = {{"DD_DOMAIN", 0}, {"DD_DATAELEMENT", 0}, {"DD_TABLE", 1},
                                                      {"DD_VIEW", 2},   {"DD_VIEWFIELD", 2},   {"DD_TREENODE", 3}};
        // The first step not reached (or failing) in this source.
        const int reached = source == TextsGone ? 1 : source == CodesCut ? 3 : 4;
        for (const auto& [table, step] : tables) {
            if (step >= reached)
                continue;
            TADxQueryKW q;
            q.SetConnection(&other);
            q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
            q.Open();
            EXPECT_NE(q.Fields()[0].AsString(), "0") << table;
        }
        other.Close();
        if (source == Refused) {
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='AN8'"), "1");
            EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_VIEW WHERE DD_VIEWNAME='V0101A'"), "1");
            EXPECT_EQ(log.filter(again).size(), 4) << "data elements, texts, views, links\n"
                                                   << log.join('\n').toStdString();
            // Domains, data elements, their texts; views, system codes, long texts: the later steps of each
            // run behind a savepoint (the refused data items take one again for the bulk statements of both
            // their steps).
            EXPECT_EQ(statements.filter(QRegularExpression("^SAVEPOINT TALVEX_JDE_STEP")).size(), 6);
        } else {
            EXPECT_GT(statements.filter(QRegularExpression("^SAVEPOINT TALVEX_JDE_STEP")).size(), 0);
        }
    }
}

TEST_F(JDEDExtraction, TestRunOpensEveryStatementChecksTheFilesAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DATAELEMENT"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE"), "0");

    QFile::remove(dir.filePath("xml/Views.xml"));
    auto again = NewExtractor();
    EXPECT_FALSE(again->RunTest());
    EXPECT_EQ(Entries(*again, R::ltrError).filter("File " + dir.filePath("xml/Views.xml") + " does not exist").size(),
              1)
        << Entries(*again, R::ltrError).join('\n').toStdString();
}

TEST_F(JDEDExtraction, BadInputStopsTheStepNamingItAndKeepsWhatWasExtracted)
{
    struct Case
    {
        const char* source; // SQL on the source, or empty
        const char* file;   // an XML definition file to replace, or empty
        const char* content;
        const char* error;
        const char* kept; // a count that must be above 0 afterwards
    } cases[] = {
        {"ALTER TABLE F9210 RENAME COLUMN FRCLAS TO FRCLASS", "", "", "FRCLAS", ""},
        {"DROP TABLE F9202", "", "", "F9202", "DD_DATAELEMENT"},
        {"ALTER TABLE F00165 RENAME COLUMN GDTXVC TO GDTEXT", "", "",
         "Cannot find the necessary fields to extract the long description texts", "DD_TREENODE"},
        {"", "Views.xml",
         "<?xml version=\"1.0\"?><OWSPECDOC><BUSVIEW NAME=\"V1\"><BVCOLUMN SEQ=\"1\" TABLE=\"F0101\"/>"
         "<BVCOLUMN SEQ=\"2\" TABLE=\"F0101\" DICT=\"AN8\"/>",
         "Error in XML Views BVCOLUMN / end sequence \"DICT\" not found", "DD_TABLE"},
        {"", "Tables.xml",
         "<?xml version=\"1.0\"?><OWSPECDOC><TABLE NAME=\"F1\"><TABLEHEADER PREFIX=\"A\"/>"
         "<TABLECOLUMN SEQ=\"1\" NAME=\"AX\" DICT=\"AN8\"/><TABLEINDEXLIST/></TABLE><TABLE NAME=\"F2\">"
         "<TABLECOLUMN SEQ=\"1\" NAME=\"BX\"",
         "Tables.xml", "DD_DATAELEMENT"},
    };
    for (const Case& c : cases) {
        CopySample();
        if (*c.source)
            ExecSource(QLatin1String(c.source));
        if (*c.file)
            WriteFile(dir.filePath("xml/" + QLatin1String(c.file)), c.content);
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.error;
        const QStringList errors = Entries(*e, R::ltrError);
        // Once: a step that tries a quicker way first and falls back must not report the failure twice.
        EXPECT_EQ(errors.filter(QLatin1String(c.error)).size(), 1) << c.error << "\n"
                                                                   << errors.join('\n').toStdString();
        if (*c.kept) {
            EXPECT_NE(One(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(c.kept)), "0") << c.error;
        }
    }
    // The table completed before the damaged one was written.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='F1'"), "1");
}

// The domain names of data items whose sizes, decimals and array numbers are stored as numbers at the edges
// (below and at 10^15, beyond 2^53, negative, as a double, as text with a sign or blanks, null, beyond 16 and 32
// bits) and whose classes and types have lower case, letters beyond ASCII and blanks Unicode knows, on the
// sample's columns and with those three columns declared as 16-, 64- and 32-bit integers.
TEST_F(JDEDExtraction, DomainNamesOfNumbersAtTheEdges)
{
    ExecSource(QStringLiteral(
        "INSERT INTO F9210 (FRDTAI,FRCLAS,FRDTAT,FRDTAS,FRCDEC,FRARRN,FROWDI) VALUES "
        "('ZWN1','abc','string',0,0,0,'ZWN1'), ('ZWN2','ADDNO','MATH_NUMERIC',999999999999999,12,3,'ZWN2'), "
        "('ZWN3','ADDNO','MATH_NUMERIC',1000000000000000,'2',1000000000000000,'ZWN3'), "
        "('ZWN4','','',9007199254740993,NULL,-1,'ZWN4'), ('ZWN5','x','y',-3,-4,2147483648,'ZWN5'), "
        "('ZWN6','x','y',12.0,' 2 ',2.5,'ZWN6'), ('ZWN7','x','y','+7','','  4 ','ZWN7'), "
        "('ZWN8',NULL,NULL,NULL,NULL,NULL,'ZWN8'), ('ZWN9','stra\u00dfe','\u00a0str\u00a0',40,1,65536,'ZWN9'), "
        "('ZWNA','\t cls ','typ',32767,32768,-2147483649,'ZWNA'), ('ZWNB','x','y',40000,-32769,7,'ZWNB')"));
    int repo = 0;
    for (const bool integers : {false, true}) {
        SCOPED_TRACE(integers ? "integer columns" : "the sample's columns");
        if (integers)
            for (const char* sql :
                 {"CREATE TABLE F9210X (FRDTAI VARCHAR(10) NOT NULL, FRCLAS VARCHAR(10), FRDTAT VARCHAR(20), FRDTAS "
                  "SMALLINT, FRCDEC BIGINT, FRARRN INTEGER, FROWDI VARCHAR(32), PRIMARY KEY (FRDTAI))",
                  "INSERT INTO F9210X SELECT * FROM F9210", "DROP TABLE F9210", "ALTER TABLE F9210X RENAME TO F9210"})
                ExecSource(QLatin1String(sql));
        QStringList dump, log;
        ASSERT_TRUE(RunIntoNewRepository(++repo, dir.filePath("src.sqlite"), dir.filePath("xml"), dump, log));
        EXPECT_GT(dump.size(), 500);
        // What the extraction makes of the edges: exponents and wrapped values included.
        EXPECT_EQ(OneText("SELECT DD_DATAELEMENTNAME || ':' || DD_DOMAINNAME FROM DD_DATAELEMENT WHERE "
                          "DD_DATAELEMENTNAME LIKE 'ZWN%' ORDER BY 1"),
                  integers ? "ZWN1:ABC_STRING00000_00,ZWN2:ADDNO_MATH_NUMERIC32767_12_A3,"
                             "ZWN3:ADDNO_MATH_NUMERIC-32768_02,ZWN4:U00001,ZWN5:X_Y000-3_-4,ZWN6:X_Y00012_02_A3,"
                             "ZWN7:X_Y00007_00_A4,ZWN8:U00000,ZWN9:STRASSE_STR00040_01_A65536,"
                             "ZWNA:CLS_TYP32767_32768_A2147483647,ZWNB:X_Y-25536_-32769_A7"
                           : "ZWN1:ABC_STRING00000_00,ZWN2:ADDNO_MATH_NUMERIC999999999999999_12_A3,"
                             "ZWN3:ADDNO_MATH_NUMERIC00000_02,ZWN4:U00000,ZWN5:X_Y000-3_-4,ZWN6:X_Y00012_02,"
                             "ZWN7:X_Y00007_A4,ZWN8:U00000,ZWN9:STRASSE_STR00040_01_A65536,ZWNA:CLS_TYP32767_32768,"
                             "ZWNB:X_Y40000_-32769_A7");
    }
}

// The data items' texts cut to their columns: a text (of the most letters its column takes) and a long text cut
// inside a two-byte letter, a long text of an item without a text row and one of an item whose text is empty.
TEST_F(JDEDExtraction, TextsCutToTheirColumns)
{
    AddTextedItem("ZLT1", QString(250, u'b') + QString(5, u'\u00f6'));
    AddTextedItem("ZLT3", QString());
    ExecSource("INSERT INTO F9210 (FRDTAI,FRCLAS,FRDTAT,FRDTAS,FRCDEC,FRARRN,FROWDI) VALUES ('ZLT2','ADDNO',"
               "'MATH_NUMERIC',8,'0',0,'ZLT2')");
    for (const char* item : {"ZLT1", "ZLT2", "ZLT3"})
        ExecSource(QStringLiteral("INSERT INTO F00165 (GDOBNM,GDTXKY,GDMOSEQN,GDLNGP,GDTXVC) VALUES ('GT92002','%1|||',"
                                  "1,'  ','%2')")
                       .arg(QLatin1String(item), QString(3998, u'a') + QString(30, u'\u00e4')));
    QStringList dump, log;
    {
        ASSERT_TRUE(RunIntoNewRepository(1, dir.filePath("src.sqlite"), dir.filePath("xml"), dump, log));
        EXPECT_EQ(OneText("SELECT DD_DATAELEMENTNAME || ':' || IFNULL(length(CAST(SHORT_DESC AS BLOB)), '-') || ':' || "
                          "IFNULL(length(CAST(LONG_DESC AS BLOB)), '-') FROM DD_DATAELEMENT_DESC WHERE "
                          "DD_DATAELEMENTNAME LIKE 'ZLT%' ORDER BY 1"),
                  "ZLT1:254:3998,ZLT2:4:-,ZLT3:4:3998");
    }
    EXPECT_GT(dump.size(), 500);
}

TEST_F(JDEDExtraction, TheOlderTextColumnOfTheLongTexts)
{
    ExecSource("ALTER TABLE F00165 RENAME COLUMN GDTXVC TO GDTXFT");
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    EXPECT_TRUE(One("SELECT LONG_DESC FROM DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME='AN8'")
                    .startsWith("A number that identifies an entry"));
}

TEST_F(JDEDExtraction, TheShippedDemoDefinitionFillsOnItsFirstOpening)
{
    // The definition as shipped: the XML definition files in a folder relative to the definition file.
    TTalvexRepoSetting s;
    s.Name = QString::fromLatin1(JDEDemoRepositoryName);
    s.ERPType = TERPType::ERPTypeJDED;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.SourceDBConnectionDefName = "JDESRC";
    const QString iniFolder = QFileInfo(RepoSettingIniFileName()).absolutePath();
    const QString xml = QDir(iniFolder).relativeFilePath(dir.filePath("xml"));
    ASSERT_FALSE(QFileInfo(xml).isAbsolute());
    s.SourceJDEXMLDirectory = xml;
    dm->DBRepoClose();
    talvex::test::CreateSQLiteRepository(*dm, s, dir.filePath("demo.sqlite"));
    talvex::test::OpenRepository(*dm, s.IniFileSectionName);
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    EXPECT_EQ(TalvexRepoSetting->SourceJDEXMLDirectoryPath(), QDir(iniFolder).filePath(xml));

    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME='F4211'"), "1");
    const QString fields = One("SELECT COUNT(*) FROM DD_FIELD");
    EXPECT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD"), fields) << "a second opening reuses what was extracted";
}

// ---- The extraction wizard --------------------------------------------------------------------------

namespace {

class JDEDExtractWizard : public JDEDExtraction
{
protected:
    void SetUp() override
    {
        JDEDExtraction::SetUp();
        logs.emplace();
    }
    void TearDown() override
    {
        logs.reset();
        JDEDExtraction::TearDown();
    }

    // The logs the test wrote go at its end; those of other runs stay.
    std::optional<talvex::test::NewExtractLogs> logs;
};

} // namespace

TEST_F(JDEDExtractWizard, OneLanguageThenATestAndARealRun)
{
    QString err;
    std::unique_ptr<TfrmExtractWizard> w = TfrmExtractWizard::Create(nullptr, err);
    ASSERT_TRUE(w) << err.toStdString();
    EXPECT_EQ(w->windowTitle(), ERPTypeAsDispStringLong(TERPType::ERPTypeJDED) + " Extraction Wizard");
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageConfiguration);
    {
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnTestConnection->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Connection successfully established");
    }
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageSteps);
    ASSERT_EQ(w->clbSteps->count(), 17);
    EXPECT_EQ(w->clbSteps->item(9)->text(), "Read Table Info from XML");
    EXPECT_EQ(w->clbSteps->item(15)->checkState(), Qt::Unchecked);
    w->btnNext->click();
    ASSERT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);

    // Two languages: Next is not offered, the extractor's reason stands beside it.
    const int e = talvex::test::WizardLanguageRow(*w, "E"), d = talvex::test::WizardLanguageRow(*w, "D");
    ASSERT_GE(e, 0);
    ASSERT_GE(d, 0);
    w->clbLanguages->setCurrentRow(e);
    w->btnLangSetAsDefault->click();
    w->clbLanguages->item(d)->setCheckState(Qt::Checked);
    {
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(w->btnNext->isEnabled());
        EXPECT_TRUE(w->lblNextHint->text().contains("supports exactly one language"))
            << w->lblNextHint->text().toStdString();
        w->btnNext->click();
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(w->CurrentPage(), TfrmExtractWizard::PageLanguages);
    }
    w->clbLanguages->item(d)->setCheckState(Qt::Unchecked);
    ASSERT_NO_FATAL_FAILURE(talvex::test::WizardTestsThenExtracts(*w, *dm));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME='F0101'"), "1");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE WHERE DD_TREE_ID=1 AND TEMP_EXTRACT_INFO1='42'"), "1");
    w->resize(w->sizeHint().expandedTo(QSize(820, 640)));
    w->show();
    const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
    if (!out.isEmpty())
        w->grab().toImage().save(out + "/extraction-wizard-jde.png");
    w->btnCancel->click();
}

namespace {

// An extractor whose repository refuses, from the first step of the class TStep on, what a trigger (ATrigger, the
// body of a temporary trigger) refuses: from the reorganisation on, a pass of the clean-up then fails part-way.
template <class TStep> class TExtractorJDEDRefusingFrom : public TExtractorJDED
{
public:
    explicit TExtractorJDEDRefusingFrom(const char* ATrigger) : FTrigger(ATrigger) {}
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorJDED::BeforeStep(AStep, AContinue);
        if (*FTrigger && dynamic_cast<TStep*>(AStep))
            talvex::test::ExecSQL(dmFrmTalvex->dbRepo(),
                                  QStringLiteral("CREATE TEMP TRIGGER TALVEX_TEST_REFUSE ") + QLatin1String(FTrigger));
    }

private:
    const char* FTrigger;
};
using TExtractorJDEDWithARefusingPass = TExtractorJDEDRefusingFrom<TExtractorStep_ReorgAfterExtract>;

} // namespace

// The reorganisation's passes share one transaction (a pass that can take its work back behind a savepoint) and
// hand the largest passes' pages to the file before the commit. With a pass failing part-way, what the passes
// before the failure wrote is committed (another connection sees it) and no transaction is left open: the
// key-index pass whose index items are refused after it wrote the indexes (its savepoint takes the indexes back,
// pages already written included) and the view-field texts' insert stopping after 50 rows (a statement without
// a transaction of its own keeps them).
TEST_F(JDEDExtraction, PassesSharingATransactionKeepWhatThePassesBeforeAFailureWrote)
{
    struct Case
    {
        const char* trigger; // refuses the writes of one pass
        int keptViewFieldTexts; // the view-field texts another connection sees
    } cases[] = {
        {"BEFORE INSERT ON main.DD_INDEXITEM BEGIN SELECT RAISE(ABORT, 'refused'); END", 0},
        {"BEFORE INSERT ON main.DD_VIEWFIELD_DESC WHEN (SELECT COUNT(*) FROM DD_VIEWFIELD_DESC) >= 50 BEGIN "
         "SELECT RAISE(FAIL, 'refused'); END",
         50},
    };
    int repo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        CopySample();
        TalvexRepoSetting->SourceJDEXMLDirectory = dir.filePath("xml");
        QStringList dump, log, statements;
        auto e = std::make_unique<TExtractorJDEDWithARefusingPass>(c.trigger);
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        EXPECT_FALSE(RunIntoNewRepository(std::move(e), ++repo, dir.filePath("src.sqlite"), dir.filePath("xml"), dump,
                                          log, &statements));
        EXPECT_FALSE(dm->dbRepo().InTransaction());
        EXPECT_GT(statements.filter("SAVEPOINT TALVEX_CLEANUP_PASS").size(), 0);
        TADxConnectionKW other("JdeRepoPasses");
        other.SetConnectionName("JDEREPOPASSES");
        other.SetDirectADOConnectionString("Provider=SQLite;Data Source=" +
                                           dir.filePath(QStringLiteral("run-%1.sqlite").arg(repo)));
        other.Open();
        const auto count = [&other](const char* ASql) {
            TADxQueryKW q;
            q.SetConnection(&other);
            q.SetSQLText(QLatin1String(ASql));
            q.Open();
            return q.Fields()[0].AsInteger();
        };
        // The field descriptions of the fill, a pass before either failure, and the view fields' data
        // elements, a pass between the two.
        EXPECT_GT(count("SELECT COUNT(*) FROM DD_FIELD_DESC"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DD_VIEWFIELD WHERE DD_DATAELEMENTNAME IS NOT NULL") > 0,
                  c.keptViewFieldTexts != 0);
        // The key-index pass took back its indexes with their refused items, or stood before the failure.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DD_INDEX WHERE DD_INDEXNAME='PK$'") > 0, c.keptViewFieldTexts > 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DD_VIEWFIELD_DESC"), c.keptViewFieldTexts);
        other.Close();
    }
}

// Tables the repository refuses (a trigger here) take their fields, indexes and descriptions with them. Each is
// logged once as refused, with its values, and once with the number of its rows left out, the first few named by
// their keys; no row left out gets an entry of its own or a look-up in the repository, and the other tables are
// written as in a run without the refusal.
TEST_F(JDEDExtraction, ARefusedTableIsLoggedOnceWithTheNumberOfItsRowsLeftOut)
{
    const QStringList refused{"F0101", "F4211"};
    const QString in = "('" + refused.join("','") + "')";
    const QStringList children{"DD_FIELD", "DD_INDEX", "DD_TABLE_DESC"};
    QStringList dump, log, clean;
    ASSERT_TRUE(RunIntoNewRepository(NewExtractor(), 1, dir.filePath("src.sqlite"), dir.filePath("xml"), dump, log,
                                     nullptr, [&](TExtractorJDED& AExtractor) {
                                         clean = talvex::test::LogEntries(AExtractor, R::ltrWarning);
                                     }));
    // What the table step writes of each (the reorganisation adds a key index "PK$" where a table has none).
    std::map<QString, int> rowsOf;
    for (const QString& table : refused)
        for (const QString& child : children)
            rowsOf[table] += One("SELECT COUNT(*) FROM " + child + " WHERE DD_TABLENAME='" + table + "'" +
                                 (child == "DD_INDEX" ? " AND DD_INDEXNAME<>'PK$'" : ""))
                                 .toInt();
    const QString others = "SELECT COUNT(*) FROM %1 WHERE DD_TABLENAME NOT IN " + in;
    std::map<QString, QString> kept;
    for (const QString& table : children + QStringList{"DD_TABLE"})
        kept[table] = One(others.arg(table));

    auto e = std::make_unique<TExtractorJDEDRefusingFrom<TExtractorStepJDED_ReadTableXML>>(
        "BEFORE INSERT ON main.DD_TABLE WHEN NEW.DD_TABLENAME IN ('F0101', 'F4211') BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
    QStringList warnings, statements;
    ASSERT_TRUE(RunIntoNewRepository(std::move(e), 2, dir.filePath("src.sqlite"), dir.filePath("xml"), dump, log,
                                     &statements, [&](TExtractorJDED& AExtractor) {
                                         warnings = talvex::test::LogEntries(AExtractor, R::ltrWarning);
                                     }));
    QStringList skips = warnings.filter(QRegularExpression("^Skip "));
    for (const QString& w : clean)
        skips.removeOne(w);
    EXPECT_EQ(skips.filter(QRegularExpression("^Skip TDD_Table: ")).size(), 2) << skips.join('\n').toStdString();
    for (const QString& table : refused) {
        ASSERT_GT(rowsOf[table], 3) << table.toStdString();
        EXPECT_EQ(skips
                      .filter(QRegularExpression(
                          QStringLiteral("^Skip %1 rows that refer to TDD_Table: DD_TABLENAME = %2; :: Error: the row "
                                         "of DD_TABLE they refer to was not written: refused.* / Left out: "
                                         "(TDD_Table_Desc|TDD_Field|TDD_Index): DD_TABLENAME = %2;"
                                         "[^/]* / TDD_[A-Za-z_]+: DD_TABLENAME = %2;[^/]* / TDD_[A-Za-z_]+: "
                                         "DD_TABLENAME = %2;[^/]* / and %3 more$")
                              .arg(rowsOf[table])
                              .arg(table)
                              .arg(rowsOf[table] - 3)))
                      .size(),
                  1)
            << table.toStdString() << "\n"
            << skips.join('\n').toStdString();
    }
    EXPECT_EQ(skips.size(), 4) << skips.join('\n').toStdString();
    for (const QString& child : children)
        EXPECT_EQ(One("SELECT COUNT(*) FROM " + child + " WHERE DD_TABLENAME IN " + in), "0") << child.toStdString();
    for (const auto& [child, count] : kept)
        EXPECT_EQ(One(others.arg(child)), count) << child.toStdString();
    // Asked once for each refused table, as rows refer to it; never for a row left out.
    EXPECT_EQ(statements.filter("SELECT COUNT(*) FROM DD_TABLE WHERE").size(), 2);
    for (const QString& child : children)
        EXPECT_EQ(statements.filter("SELECT COUNT(*) FROM " + child + " WHERE").size(), 0) << child.toStdString();
}
