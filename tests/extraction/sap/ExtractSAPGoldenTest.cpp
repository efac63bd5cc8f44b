// The repository a whole SAP extraction (every loading step and the full clean-up) produces, compared row
// by row with a golden dump: once from the sample SAP source and once from a small generated source. The
// golden dumps were taken from the row-by-row implementation of the loading and clean-up steps, so every
// faster way of doing a step has to give the same repository, down to which duplicate name got which
// number and where each field stands.
//
// After an intended change of what the extraction writes, rewrite the dumps with
//   TALVEX_WRITE_GOLDEN=1 test_extraction --gtest_filter='SAPGolden*'
// and review the difference in version control.
#include "../ExtractionFixture.h"
#include "sap/ExtractSAP.h"

#include "FullDiskVfs.h"
#include "SAPWithoutReorganisation.h"
#include "SapSourceGenerator.h"
#include "ScriptedDialogs.h"
#include "StatementTrace.h"
#include "application/kwDialogUtils.h"
#include "cleanup/RepoCleanUp.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteWatch.h"
#include "dac/DacStatement.h"
#include "logging/kwLogTreeMsg.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

QString GoldenFile(const char* AName)
{
    return QStringLiteral(TALVEX_FIXTURES) + QStringLiteral("/golden/") + QLatin1String(AName);
}

class SAPGolden : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterExtractSAPClasses();
        NewRepository(dir.filePath("repo.sqlite"));
    }
    // Creates a SQLite repository in AFile and opens it.
    void NewRepository(const QString& AFile)
    {
        talvex::test::TProcessDataModule& pdm = talvex::test::ProcessDataModule();
        const int no = ++pdm.Repos;
        dm = pdm.Dm.get();
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("SAP Golden %1").arg(no);
        s.ERPType = TERPType::ERPTypeSAP;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SAPSRC";
        s.SourceSAPViaRFC = false;
        talvex::test::CreateSQLiteRepository(*dm, s, AFile);
        talvex::test::OpenRepository(*dm, s.IniFileSectionName);
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
    }
    // A writable copy of the sample source in the test's folder.
    QString SampleSourceCopy()
    {
        const QString source = dir.filePath("src.sqlite");
        EXPECT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), source));
        QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return source;
    }
    // The case's second repository, which the runs write the row way until the returned guard ends.
    [[nodiscard]] auto RowWayRepositoryForCase(const char* ACaseName)
    {
        dm->DBRepoClose();
        NewRepository(
            dir.filePath(QStringLiteral("repo-rows-%1.sqlite").arg(QLatin1String(ACaseName)).replace(u' ', u'-')));
        rowWay = true;
        return qScopeGuard([this] { rowWay = false; });
    }
    // Whether Extract sends the SQLite repository the row way (TExtractorBase::SetRowWay).
    bool rowWay = false;
    // Opens ACon on the source file ASource, for changes to its rows.
    static void OpenSource(TADxConnectionKW& ACon, const QString& ASource)
    {
        ACon.SetConnectionName("GOLDENSRC");
        ACon.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + ASource);
        ACon.Open();
    }
    void TearDown() override
    {
        ADxConnectionPool().SetCurrentUDLPath({});
        dm->DBRepoClose();
        dm->dbSource().Close();
    }
    // Extracts ASource (an SAP source database) in the languages E and D with every selected step, or as a
    // restart from the step of class TRestart (the restart question answered yes).
    // TExtractor: the extractor class.
    template <class TRestart = void, class TExtractor = TExtractorSAP> void Extract(const QString& ASource)
    {
        DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + ASource);
        TExtractor e;
        e.SetRowWay(rowWay);
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        if constexpr (!std::is_void_v<TRestart>)
            e.ExtractorSteps().SelectForRestartFromStep(e.ExtractorSteps().template GetStepByClass<TRestart>());
        QString err;
        ASSERT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        talvex::test::ScriptedMessageBoxes boxes;
        if constexpr (!std::is_void_v<TRestart>)
            boxes.Answer(mrYes);
        const bool ok = e.RunExtract();
        QStringList errors;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
                errors << log.LogTreeMessages(i)->LogTitle() + QStringLiteral(": ") +
                              log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "));
        ASSERT_TRUE(ok) << errors.join(u'\n').toStdString();
        lastLogTitles.clear();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            lastLogTitles << log.LogTreeMessages(i)->LogTitle();
    }
    QStringList lastLogTitles;
    // Every repository table but the settings, row by row (ExtractionFixture.h).
    QStringList Dump() const { return talvex::test::RepositoryDump(dm->dbRepo()); }
    // The rows of one table in the dump, its header line first.
    QStringList TableDump(const QString& ATable) const
    {
        const QStringList dump = Dump();
        const auto from = std::find_if(dump.cbegin(), dump.cend(), [&](const QString& l) {
            return l.startsWith(QStringLiteral("## ") + ATable + u' ');
        });
        const auto to = std::find_if(from == dump.cend() ? from : from + 1, dump.cend(),
                                     [](const QString& l) { return l.startsWith(QStringLiteral("## ")); });
        return QStringList(from, to);
    }
    // The first column of the rows of ASQL over the repository, separated by blanks.
    std::string Column(const QString& ASQL) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASQL);
        q.Open();
        QStringList values;
        for (; !q.Eof(); q.Next())
            values << q.Fields()[0].AsString();
        return values.join(u' ').toStdString();
    }
    // The lines of two dumps that the other lacks, each named by the way that wrote it.
    static QStringList DumpDifferences(const QStringList& ASetBased, const QStringList& ARowWay)
    {
        const QSet<QString> setLines(ASetBased.cbegin(), ASetBased.cend()), rowLines(ARowWay.cbegin(), ARowWay.cend());
        QStringList differences;
        for (const QString& l : ARowWay)
            if (!setLines.contains(l))
                differences << QStringLiteral("only by rows: ") + l;
        for (const QString& l : ASetBased)
            if (!rowLines.contains(l))
                differences << QStringLiteral("only in one statement: ") + l;
        return differences;
    }
    // Whether a log entry of the last run starts with ATable and says that rows of it were loaded in one
    // statement and others left to the row way.
    bool LoadedBothWays(const QString& ATable) const
    {
        const QString t = ATable + QStringLiteral(": ");
        return std::any_of(lastLogTitles.cbegin(), lastLogTitles.cend(), [&](const QString& l) {
            return l.startsWith(t) && l.contains(QStringLiteral("records loaded in one statement")) &&
                   !l.endsWith(QStringLiteral(" 0 left to the row way"));
        });
    }
    // Inserts the rows (SQL value lists) into ATable of the source open on ACon.
    static void InsertRows(TADxConnectionKW& ACon, const char* ATable, const std::vector<const char*>& ARows)
    {
        for (const char* r : ARows) {
            TADxQueryKW q;
            q.SetConnection(&ACon);
            q.SetSQLText(QStringLiteral("INSERT INTO ") + QLatin1String(ATable) + QStringLiteral(" VALUES (") +
                         QString::fromUtf8(r) + u')');
            q.ExecSQL();
        }
    }
    // Adds to the source ASource rows of every kind the field, data element and foreign-key steps have to
    // tell apart (ASource: a copy of the sample source).
    static void AddOddRows(const QString& ASource)
    {
        TADxConnectionKW con("GoldenSrc");
        OpenSource(con, ASource);
        // TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, MANDATORY, ROLLNAME, CHECKTABLE, INTTYPE,
        // INTLEN, DATATYPE, LENG, DECIMALS, DOMNAME
        const std::string rows[] = {
            // the same field once more, in another version and further back
            "'T001','BUTXT','A','0001','0009',' ',' ','TEXT35',' ','C','000070','CHAR','000035','000000',' '",
            // no data element: generic ones, from blanks and from nulls
            "'T001','ZBLANKDE','A','0000','0010',' ',' ',' ',' ','C','000020','CHAR','000010','000000',' '",
            "'T001','ZNULLDE','A','0000','0011',NULL,NULL,NULL,NULL,'P','000009','DEC','000005','000002',NULL",
            "'T001','ZNULLDE2','A','0000','0012',' ',' ','   ',' ','P','000009','DEC','000005','000002',' '",
            // not a regular name
            "'T001','-ZSKIP','A','0000','0013',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
            // trailing and leading blanks, mandatory without key, a null number
            "'T001','ZPADDED   ','A','0000','0014',' ','X','BUTXT   ',' ','C',' 12','CHAR ','000035',NULL,' '",
            // a position that is no number
            "'T001','ZODDPOS','A','0000','x1',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
            // a key field with a blank mandatory flag
            "'T001','ZKEY','A','0000','0015','X',' ','BUKRS',' ','C','000008','CHAR','000004','000000',' '",
            // a name that differs from another field's in case only
            "'T001','bukrs','A','0000','0016',' ',' ','BUKRS',' ','C','000008','CHAR','000004','000000',' '",
            // a data element the repository does not hold
            "'T001','ZMISSDE','A','0000','0017',' ',' ','ZNOTTHERE',' ','C','000008','CHAR','000004','000000',' '",
            // odd numbers and types
            "'T001','ZWEIRD','A','0000','0018',' ',' ','BUTXT',' ','C','abc','CH;R','000004','-1',' '",
            "'T001','ZTABDE','A','0000','0019',' ',' ',char(9),' ','C','000004','NUMC','000004','000000',' '",
            // a key field after a field whose name collides with it, in a second version
            "'T001','ZKEY','A','0002','0020',' ',' ','ZNOTTHERE2',' ','C','000008','CHAR','000004','000000',' '",
            // a data element with texts too long for the descriptions
            "'T001','ZLONGFLD','A','0000','0021',' ',' ','ZLONGTX',' ','C','000004','CHAR','000004','000000',' '",
            // names that are another field's once trimmed, the plain one after and before the other
            "'T001','ZPADDED','A','0000','0022',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
            "'T001','ORT01 ','A','0000','0023',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
            // a name longer than its column, and a length of more digits than a number of the row way
            "'T001','Z" + std::string(130, 'L') +
                "','A','0000','0024',' ',' ','BUTXT',' ','C','000070','CHAR',"
                "'000035','000000',' '",
            "'T001','ZLONGNUM','A','0000','0025',' ',' ','BUTXT',' ','C','0000000012','CHAR','000035','000000',' '",
            // capitals outside ASCII: plain
            "'T001','ZÄNDERUNG','A','0000','0026',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
            // data elements of plain names with texts or a domain name the row way cuts or trims otherwise
            "'T001','ZHUGETX','A','0000','0027',' ',' ','ZHUGETX',' ','C','000004','CHAR','000004','000000',' '",
            "'T001','ZTABTX','A','0000','0028',' ',' ','ZTABTX',' ','C','000004','CHAR','000004','000000',' '",
            "'T001','ZLONGDOM','A','0000','0029',' ',' ','ZLONGDOM',' ','C','000004','CHAR','000004','000000',' '",
            // a data element the source does not hold at all: no domain
            "'T001','ZNODE','A','0000','0030',' ',' ','ZNOWHERE',' ','C','000004','CHAR','000004','000000',' '",
            // a data element only an inactive field names: not one in use
            "'T001','ZINACT','N','0000','0031',' ',' ','ZINACTDE',' ','C','000004','CHAR','000004','000000',' '",
            // a data element name stored as a blob: another name than the text of the same bytes
            "'T001','ZBLOBDE','A','0000','0032',' ',' ',X'5A424C4F42',' ','C','000070','CHAR','000035','000000',' '",
        };
        // TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, CHECKTABLE, FRKART, CARD, CARDLEFT, CHECKFLAG
        const char* headers[] = {
            "'T001','ORT01','A','0000','T005','KEY','CN','1','X'",
            "'T001','BUTXT','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZBLANKDE','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZNULLDE ','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZPADDED','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZKEY','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZODDPOS','A','0000','T001','KEY','CN','1','X'",
            "'T001','ZTABTX','A','0000','T005','KEY','CN','1','X'",
            // a field name with a trailing blank: the header is the plain name's, the source's filter is not
            "'T001','ZHDRPAD ','A','0000','T005','KEY','CN','1','X'",
        };
        // TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, PRIMPOS, FORTABLE, FORKEY, CHECKTABLE, CHECKFIELD
        const char* items[] = {
            // the language from the system fields; a member without table and field
            "'T001','ORT01','A','0000','0001','SYST','LANGU','T005','MANDT'",
            "'T001','ORT01','A','0000','0002',' ',' ','T005','LAND1'",
            // a generic member, then a gap in the positions: out of sync
            "'T001','BUTXT','A','0000','0001','*',' ','T005','MANDT'",
            "'T001','BUTXT','A','0000','0003','T001','BUTXT','T005','LAND1'",
            // a constant, then more members than the parent table has key fields
            "'T001','ZBLANKDE','A','0000','0001','''01''','X','T005','MANDT'",
            "'T001','ZBLANKDE','A','0000','0002','T001','ZBLANKDE','T005','LAND1'",
            "'T001','ZBLANKDE','A','0000','0003','T001','ZNULLDE','T005','SPRAS'",
            // a field name with a trailing blank
            "'T001','ZNULLDE ','A','0000','0001','T001','MANDT','T005','MANDT'",
            "'T001','ZNULLDE ','A','0000','0002','T001','ZNULLDE','T005','LAND1'",
            // positions that are numbers only once trimmed
            "'T001','ZPADDED','A','0000',' 1','T001','MANDT','T005','MANDT'",
            "'T001','ZPADDED','A','0000',' 2','T001','ZPADDED','T005','LAND1'",
            // one position twice, in two versions
            "'T001','ZKEY','A','0000','0001','T001','MANDT','T005','MANDT'",
            "'T001','ZKEY','A','0001','0001','T001','MANDT','T005','MANDT'",
            // a member from another table, the client from the system fields last
            "'T001','ZODDPOS','A','0000','0001','T001','MANDT','T001','MANDT'",
            "'T001','ZODDPOS','A','0000','0002','T005','LAND1','T001','BUKRS'",
            "'T001','ZODDPOS','A','0000','0003','SY','MANDT','T001','ZKEY'",
            // a member field with a tab the row way trims at its end
            "'T001','ZTABTX','A','0000','0001','T001','MANDT'||char(9),'T005','MANDT'",
            // an inactive member behind a plain foreign key's: not read
            "'T001','ORT01','N','0000','0003','T001','ORT01','T005','SPRAS'",
            // a foreign key whose names only trimmed are a header's: its source header is missing
            "'T001','ZHDRPAD','A','0000','0001','T001','MANDT','T005','MANDT'",
        };
        // ROLLNAME, AS4LOCAL, AS4VERS, DOMNAME, MEMORYID, HEADLEN, SCRLEN1, SCRLEN2, SCRLEN3, DATATYPE, LENG,
        // DECIMALS
        const std::string dataElements[] = {
            // no domain: generic ones, from a blank and from a null
            "'ZNOTTHERE','A','0000',' ',' ','20','10','20','40','CHAR','000004','000000'",
            "'ZNOTTHERE2','A','0000',NULL,' ','20','10','20','40','DEC','000009','000002'",
            // the same data element once more, in another version
            "'ZNOTTHERE','A','0001','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
            // a name that is another's with trailing blanks, and odd numbers
            "'BUTXT   ','A','0000','TEXT35  ',' ','20','10','20','40','CHAR','x','000000'",
            // a domain name longer than its column
            "'ZLONGDOM','A','0000','Z" + std::string(200, 'D') + "',' ','20','10','20','40','CHAR','000004','000000'",
            "'ZHUGETX','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
            "'ZTABTX','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
            "'ZINACTDE','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
            // the name of a blob, which only the field of the same blob uses
            "X'5A424C4F42','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
        };
        // ROLLNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT, REPTEXT, SCRTEXT_S, SCRTEXT_M, SCRTEXT_L
        const std::string texts[] = {
            // a long screen text of 21 characters, one of 20 with umlauts, all texts empty, null texts
            "'ZNOTTHERE','E','A','0000','DD text',' ','Short','Medium text','Long screen text of 21'",
            "'ZNOTTHERE','D','A','0000','DD-Text',' ','Kurz','Mittel','Länge über zwanzig Ä'",
            "'ZNOTTHERE2','E','A','0000',' ',' ',' ',' ',' '",
            "'ZNOTTHERE2','D','A','0000',NULL,NULL,NULL,NULL,NULL",
            // the same text once more, in another version; white space other than blanks
            "'ZNOTTHERE','E','A','0001','Again',' ','Again',' ',' '",
            "'BUTXT   ','E','A','0000',char(9)||'Tab',' ',' ',' ',' '",
            // a text too long for its column once put together
            "'ZLONGTX','E','A','0000','" + std::string(60, 'x') + "',' ','" + std::string(10, 'y') + "','" +
                std::string(70, 'z') + "','" + std::string(40, 'w') + "'",
            // a screen text longer than the short description
            "'ZHUGETX','E','A','0000','DD text',' ','Short','" + std::string(300, 'm') + "',' '",
            // a tab the row way trims at the end of a text, and the same texts without it
            "'ZTABTX','E','A','0000','Tab',' ','Short','Medium'||char(9),' '",
            "'ZTABTX','D','A','0000','Tab',' ','Short','Medium',' '",
        };
        auto pointers = [](const auto& ARows) {
            std::vector<const char*> p;
            for (const std::string& r : ARows)
                p.push_back(r.c_str());
            return p;
        };
        const std::vector<const char*> textPtrs = pointers(texts);
        for (const auto& [table, values] :
             {std::pair{"DD03L", pointers(rows)}, std::pair{"DD04L", pointers(dataElements)},
              std::pair{"DD04T", textPtrs},
              std::pair{"DD08L", std::vector<const char*>(std::begin(headers), std::end(headers))},
              std::pair{"DD05S", std::vector<const char*>(std::begin(items), std::end(items))}})
            InsertRows(con, table, values);
    }
    // The fields' domains as the reorganisation sets them: the one-statement load writes them when the
    // reorganisation follows, even where a test's run skips it (the row way leaves them to it).
    void SyncFieldDomains() const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(QStringLiteral("UPDATE DD_FIELD SET DD_DOMAINNAME=(SELECT D.DD_DOMAINNAME FROM DD_DATAELEMENT D "
                                    "WHERE D.DD_DATAELEMENTNAME=DD_FIELD.DD_DATAELEMENTNAME)"));
        q.ExecSQL();
    }
    // Compares the dump with the golden file; with TALVEX_WRITE_GOLDEN set the file is written instead.
    void ExpectGolden(const char* AName) const
    {
        talvex::test::ExpectRepositoryDumpAsGolden(Dump(), GoldenFile(AName));
    }

    // In memory where the system offers it: a whole extraction commits often, and on a busy disk the
    // waits for each commit, not the work, would make up the time of the test.
    static QString TempTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/talvex-golden-XXXXXX") : QString();
    }
    QTemporaryDir dir{TempTemplate()};
    TdmFrmTalvex* dm = nullptr;
};

} // namespace

// ---- Both ways of writing the repository --------------------------------------------------------------

namespace {

// A source of the table below: its rows, whether the run goes on to the reorganisation (a run without it
// shows what the loads wrote, before the clean-up prunes or renames anything), the tables whose rows the
// set-based run must load partly in one statement and partly by rows, and its own checks.
struct TWaysSource
{
    const char* Name;
    // Makes the source in the fixture's folder; its file.
    std::function<QString(SAPGolden&)> Make;
    bool Reorganise = true;
    std::vector<const char*> BothWays;
    // Checks of the set-based run's repository and log.
    std::function<void(SAPGolden&)> CheckSetBased;
    // Further lines that the two ways must give alike (log entries, say).
    std::function<QStringList(SAPGolden&)> Compared;
};

class SAPWays : public SAPGolden, public ::testing::WithParamInterface<TWaysSource>
{
};

void PrintTo(const TWaysSource& ASource, std::ostream* AOut)
{
    *AOut << ASource.Name;
}

// The rows every odd-row source adds to the sample: the field, data element and foreign-key steps' cases.
QString OddSample(SAPGolden& AFix)
{
    const QString source = AFix.SampleSourceCopy();
    SAPGolden::AddOddRows(source);
    return source;
}

// Adds rows (SQL value lists) to tables of the source.
void AddRows(const QString& ASource, const std::vector<std::pair<const char*, std::vector<std::string>>>& ARows)
{
    TADxConnectionKW con("GoldenSrc");
    SAPGolden::OpenSource(con, ASource);
    for (const auto& [table, rows] : ARows) {
        std::vector<const char*> values;
        for (const std::string& r : rows)
            values.push_back(r.c_str());
        SAPGolden::InsertRows(con, table, values);
    }
}

void ExecOnSource(const QString& ASource, const QStringList& ASQL)
{
    TADxConnectionKW con("GoldenSrc");
    SAPGolden::OpenSource(con, ASource);
    for (const QString& sql : ASQL) {
        TADxQueryKW q;
        q.SetConnection(&con);
        q.SetSQLText(sql);
        q.ExecSQL();
    }
}

// A generated source AFile of ATables tables of ten fields, every APoolClusterEvery-th a pool or cluster table
// (0: none), changed by the statements AChanges.
QString GeneratedSource(SAPGolden& AFix, const char* AFile, std::int64_t ATables, std::int64_t APoolClusterEvery,
                        const QStringList& AChanges)
{
    const QString source = AFix.dir.filePath(QLatin1String(AFile));
    sapsource::SyntheticSize size;
    size.Tables = ATables;
    size.Fields = ATables * 10;
    size.PoolClusterEvery = APoolClusterEvery;
    sapsource::GenerateSynthetic(source.toStdString(), size);
    ExecOnSource(source, AChanges);
    return source;
}

// The generic data elements (by their names' start) in the order the load made them.
std::string GenericInOrder(SAPGolden& AFix, const char* ALike)
{
    return AFix.Column(QStringLiteral("SELECT group_concat(DD_DATAELEMENTNAME,' ') FROM (SELECT DD_DATAELEMENTNAME "
                                      "FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE '") +
                       QLatin1String(ALike) + QStringLiteral("%' ORDER BY rowid)"));
}

// Header rows (DD08L) of foreign keys whose codes and names the one statement reads as the row way does or
// leaves to it (a tab in the field name, a code outside ASCII), before, between and after plain ones.
// TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, CHECKTABLE, FRKART, CARD, CARDLEFT, CHECKFLAG
std::vector<std::string> HeaderRows()
{
    return {"'T001',char(9)||'ZTAB','A','0000','T005','KEY','1','1','X'",
            "'T001','  ZPADFK  ','A','0000','T005','KEY','1','1','X'",
            "'T001','ZC11','A','0000','T005','KEY','1','1','X'",
            "'T001','ZC1C','A','0000','T005','KEY','C','1','X'",
            "'T001','ZC1N','A','0000','T005','KEY','N','1','X'",
            "'T001','ZC1CN','A','0000','T005','KEY','CN','1','X'",
            "'T001','ZCC1','A','0000','T005','KEY','1','C','X'",
            "'T001','ZCLOW','A','0000','T005','KEY','n ',' 1','X'",
            "'T001','ZCLOWC','A','0000','T005','KEY','c','1','X'",
            "'T001','ZCNULL','A','0000','T005','KEY',NULL,NULL,'X'",
            "'T001','ZCNULL1','A','0000','T005','KEY',NULL,'1','X'",
            "'T001','ZCUML','A','0000','T005','KEY','ñ','1','X'",
            "'T005','ZC11','A','0000','T001','KEY','1','1','X'",
            "'T005','ZTAB'||char(9),'A','0000','T001','KEY','C','1','X'"};
}

// Foreign keys filtered by their headers and items in the order of their positions: a header only in an
// inactive version, one with a check table the extraction does not read, one whose field name is the items'
// in another case, and a key whose second item has the version ASecondVersion (null puts it before the
// first in the source's key; the items' table then allows a null version).
QString ItemsSource(SAPGolden& AFix, const char* ASecondVersion)
{
    const QString source = AFix.SampleSourceCopy();
    ExecOnSource(source,
                 {QStringLiteral("CREATE TABLE DD05S_N (TABNAME VARCHAR(30) NOT NULL, FIELDNAME VARCHAR(30) NOT NULL, "
                                 "AS4LOCAL VARCHAR(1) NOT NULL, AS4VERS VARCHAR(4), PRIMPOS VARCHAR(4) NOT NULL, "
                                 "FORTABLE VARCHAR(30), FORKEY VARCHAR(30), CHECKTABLE VARCHAR(30), CHECKFIELD "
                                 "VARCHAR(30), PRIMARY KEY (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, PRIMPOS))"),
                  QStringLiteral("INSERT INTO DD05S_N SELECT * FROM DD05S"), QStringLiteral("DROP TABLE DD05S"),
                  QStringLiteral("ALTER TABLE DD05S_N RENAME TO DD05S")});
    AddRows(source, {{"DD08L",
                      {"'T001','ZFKINACT','N','0000','T005','KEY','CN','1','X'",
                       "'T001','ZFKNOCHK','A','0000','ZNOTATABLE','KEY','CN','1','X'",
                       "'T001','zfkcase','A','0000','T005','KEY','CN','1','X'",
                       "'T001','ZFKNULLV','A','0000','T005','KEY','CN','1','X'"}},
                     {"DD05S",
                      {"'T001','ZFKINACT','A','0000','0001','T001','MANDT','T005','MANDT'",
                       "'T001','ZFKNOCHK','A','0000','0001','T001','MANDT','T005','MANDT'",
                       "'T001','ZFKCASE','A','0000','0001','T001','MANDT','T005','MANDT'",
                       "'T001','ZFKNULLV','A','0000','0001','T001','MANDT','T005','MANDT'",
                       "'T001','ZFKNULLV','A','0000','0002','T001','ZFKNULLV','T005','LAND1'"}}});
    ExecOnSource(source, {QStringLiteral("UPDATE DD05S SET AS4VERS=") + QLatin1String(ASecondVersion) +
                          QStringLiteral(" WHERE FIELDNAME='ZFKNULLV' AND PRIMPOS='0002'")});
    return source;
}

// Every foreign key in one statement: the step logs the rows it read.
void ItemsInOneStatement(SAPGolden& AFix)
{
    EXPECT_TRUE(std::any_of(AFix.lastLogTitles.cbegin(), AFix.lastLogTitles.cend(), [](const QString& t) {
        return t.startsWith(QStringLiteral("DD_RELATIONSHIPITEM: ")) &&
               t.endsWith(QStringLiteral(" 0 left to the row way"));
    })) << AFix.lastLogTitles.join(u'\n').toStdString();
}

// The positions of the foreign key of the second version's item in the order of their rows, and the count
// of rows the step read.
QStringList ItemsReadInPositionOrder(SAPGolden& AFix)
{
    QStringList lines{QStringLiteral("positions ") +
                      QString::fromStdString(AFix.Column(QStringLiteral(
                          "SELECT group_concat(POSIT,' ') FROM (SELECT I.POSIT FROM DD_RELATIONSHIPITEM I JOIN "
                          "DD_RELATIONSHIP R ON R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE "
                          "R.TEMP_EXTRACT_INFO1='ZFKNULLV' ORDER BY I.rowid)")))};
    EXPECT_EQ(lines.front(), QStringLiteral("positions 1 2"));
    for (const QString& t : AFix.lastLogTitles)
        if (t.startsWith(QStringLiteral("DD_RELATIONSHIPITEM: ")) && t.endsWith(QStringLiteral(" records extracted")))
            lines << t;
    EXPECT_EQ(lines.size(), 2) << AFix.lastLogTitles.join(u'\n').toStdString();
    return lines;
}

// Fields the odd keys' one read by a scan meets but must leave out, each needing a generic data element of its
// own kind (a table of another class, a table in another version only, a field in another version, a name
// starting with a dot), and fields stored out of their tables' and positions' order.
void AddScanRows(const QString& ASource)
{
    // TABNAME, AS4LOCAL, AS4VERS, TABCLASS, SQLTAB, CLIDEP, CONTFLAG, MAINFLAG, AS4USER, AS4DATE
    AddRows(ASource,
            {{"DD02L",
              {"'ZVIEWT','A','0000','VIEW','ZVIEWT',' ',' ',' ',' ',' '",
               "'ZNEWT','N','0000','TRANSP','ZNEWT',' ',' ',' ',' ',' '",
               "'A001','A','0000','TRANSP','A001',' ',' ',' ',' ',' '"}},
             // TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, MANDATORY, ROLLNAME, CHECKTABLE,
             // INTTYPE, INTLEN, DATATYPE, LENG, DECIMALS, DOMNAME
             {"DD03L",
              {"'ZVIEWT','ZVIEWGEN','A','0000','0001',' ',' ',' ',' ','P','000171','DEC','000008','000009',' '",
               "'ZNEWT','ZNEWGEN','A','0000','0001',' ',' ',' ',' ','P','000172','DEC','000008','000009',' '",
               "'T001','ZINACTGEN','N','0000','0045',' ',' ',' ',' ','P','000173','DEC','000008','000009',' '",
               "'T001','.ZDOTGEN','A','0000','0046',' ',' ',' ',' ','P','000174','DEC','000008','000009',' '",
               "'T001','ZGENLATE','A','0000','0047',' ',' ',' ',' ','P','000161','DEC','000008','000002',' '",
               "'T001','ZGENEARLY','A','0000','0035',' ',' ',' ',' ','P','000162','DEC','000008','000002',' '",
               "'A001','ZGENFIRST','A','0000','0001','X','X',' ',' ','P','000163','DEC','000008','000002',' '"}}});
}

void CheckScanRows(SAPGolden& AFix)
{
    // No generic data element for the fields left out; those of the fields kept in the order of their
    // tables and positions.
    EXPECT_EQ(GenericInOrder(AFix, "<GENERIC_DATAELEMENT_DEC_17"), "");
    EXPECT_EQ(GenericInOrder(AFix, "<GENERIC_DATAELEMENT_DEC_16"),
              "<GENERIC_DATAELEMENT_DEC_163_2> <GENERIC_DATAELEMENT_DEC_162_2> <GENERIC_DATAELEMENT_DEC_161_2>");
}

// A field name longer than its column whose cut is another field's name.
const std::string CutName = "ZCUT" + std::string(124, 'C');

// The cut field goes the row way, with its generic data element, where it is in the source.
void CheckCutName(SAPGolden& AFix, const char* AExpected)
{
    EXPECT_EQ(AFix.Column(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_FIELDNAME='") +
                          QString::fromStdString(CutName) + QStringLiteral("' AND DD_DATAELEMENTNAME LIKE '<%'")),
              AExpected);
}

// The sources: the shipped sample, generated ones with collisions, shared and missing texts, and the sample
// with rows of every kind the steps have to tell apart, one source per group of cases that would otherwise
// claim the same keys.
const TWaysSource WaysSources[] = {
    {"Sample",
     [](SAPGolden& F) { return F.SampleSourceCopy(); },
     true,
     {},
     [](SAPGolden& F) { F.ExpectGolden("SAPSample.repository.txt"); },
     {}},
    // Shared data elements give many fields one description per table, so the unique names are numbered and
    // grouped on a large scale; tables have two to four key fields, some behind other fields after the
    // clean-up's reordering, and foreign keys with system-field members. Tables that share a description (in
    // two cases, and one long enough to be cut), one whose description is another's numbered name, data
    // elements that share a text, texts missing in one language, and key fields behind other fields.
    {"Generated",
     [](SAPGolden& F) {
         return GeneratedSource(
             F, "gen.sqlite", 150, 0,
             {QStringLiteral("UPDATE DD02T SET DDTEXT = CASE CAST(substr(TABNAME,3) AS INTEGER) % 3 WHEN 0 THEN "
                             "'Customer' WHEN 1 THEN 'CUSTOMER' ELSE 'Customer master data with a text long enough to "
                             "be cut for the name' END WHERE CAST(substr(TABNAME,3) AS INTEGER) % 11 = 0"),
              QStringLiteral("UPDATE DD02T SET DDTEXT = 'Customer|ZT0000033' WHERE TABNAME = 'ZT0000005'"),
              QStringLiteral("UPDATE DD04T SET DDTEXT = 'Amount', SCRTEXT_M = 'Amount', SCRTEXT_L = 'Amount' WHERE "
                             "substr(ROLLNAME,-1) = '7'"),
              QStringLiteral("DELETE FROM DD04T WHERE DDLANGUAGE = 'D' AND substr(ROLLNAME,-1) = '3'"),
              QStringLiteral("UPDATE DD03L SET KEYFLAG = 'X' WHERE POSITION = '0005' AND CAST(substr(TABNAME,3) AS "
                             "INTEGER) % 7 = 3")});
     },
     true,
     {},
     [](SAPGolden& F) { F.ExpectGolden("SAPGenerated150.repository.txt"); },
     {}},
    // Twins among the texts (one text twice in a table and language, texts differing only in case or blanks,
    // long texts whose names meet the column's length), empty and blank texts, and texts missing in one
    // language; pool and cluster tables among the transparent ones.
    {"GeneratedTwinTexts",
     [](SAPGolden& F) {
         const QString longText = QString(45, u'L') + QStringLiteral(" long enough for the name to be cut");
         return GeneratedSource(
             F, "gen-texts.sqlite", 60, 7,
             {QStringLiteral("UPDATE DD04T SET DDTEXT = CASE CAST(substr(ROLLNAME,-1) AS INTEGER) % 5 WHEN 0 THEN "
                             "'Amount' WHEN 1 THEN 'AMOUNT' WHEN 2 THEN 'Amount ' WHEN 3 THEN ' Amount' ELSE '") +
                  longText +
                  QStringLiteral("' END, SCRTEXT_S = ' ', SCRTEXT_M = ' ', SCRTEXT_L = ' ' WHERE "
                                 "CAST(substr(ROLLNAME,-2) AS INTEGER) % 3 = 0"),
              QStringLiteral("UPDATE DD04T SET DDTEXT = ' ', SCRTEXT_S = ' ', SCRTEXT_M = ' ', SCRTEXT_L = ' ' "
                             "WHERE DDLANGUAGE = 'E' AND substr(ROLLNAME,-1) = '4'"),
              QStringLiteral("UPDATE DD04T SET DDTEXT = '', SCRTEXT_S = '', SCRTEXT_M = '', SCRTEXT_L = '' "
                             "WHERE DDLANGUAGE = 'D' AND substr(ROLLNAME,-1) = '8'"),
              QStringLiteral("DELETE FROM DD04T WHERE DDLANGUAGE = 'D' AND substr(ROLLNAME,-1) = '1'"),
              QStringLiteral("UPDATE DD02T SET DDTEXT = ' ' WHERE substr(TABNAME,-1) = '2'"),
              QStringLiteral("UPDATE DD02T SET DDTEXT = 'Customer' WHERE substr(TABNAME,-1) IN ('3', '5')")});
     },
     true,
     {},
     [](SAPGolden& F) {
         // Renamed twins among the field descriptions.
         const QStringList dump = F.Dump();
         EXPECT_TRUE(std::any_of(dump.begin(), dump.end(),
                                 [](const QString& ALine) { return ALine.contains(QLatin1String("Amount|")); }));
         EXPECT_EQ(F.Column(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('ZT0000006', "
                                           "'ZT0000013')")),
                   "2");
     },
     {}},
    // The plain rows in one statement, the odd ones by rows; between them every field row the step reads.
    // The data elements in use include one whose name is stored as a blob (the data element of the same blob is
    // read; a text of the same bytes would be another name), names with trailing blanks and the trimmed ones,
    // blank and null names, and a data element only an inactive field names.
    {"OddRows",
     OddSample,
     true,
     {"DD_FIELD", "DD_DATAELEMENT", "DD_DATAELEMENT_DESC", "DD_RELATIONSHIPITEM"},
     [](SAPGolden& F) {
         TADxConnectionKW con("GoldenSrc");
         SAPGolden::OpenSource(con, F.dir.filePath("src.sqlite"));
         TADxQueryKW q;
         q.SetConnection(&con);
         q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD03L WHERE TABNAME IN (SELECT TABNAME FROM DD02L WHERE "
                                     "TABCLASS IN ('TRANSP','POOL','CLUSTER') AND AS4LOCAL = 'A') AND AS4LOCAL = 'A' "
                                     "AND FIELDNAME NOT LIKE '.%'"));
         q.Open();
         const qint64 read = q.Fields()[0].AsInteger();
         qint64 both = -1;
         for (const QString& t : F.lastLogTitles)
             if (t.startsWith(QStringLiteral("DD_FIELD: ")) && t.contains(QStringLiteral("loaded in one statement")))
                 both = t.section(u' ', 1, 1).toLongLong() +
                        t.section(QStringLiteral(", "), 1).section(u' ', 0, 0).toLongLong();
         EXPECT_EQ(both, read);
         // The odd rows reached the repository as the row way writes them.
         EXPECT_EQ(F.Column(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME='T001' AND DD_FIELDNAME "
                                           "IN ('ZBLANKDE','ZNULLDE','ZPADDED','ZODDPOS','ZKEY','bukrs','ZMISSDE',"
                                           "'ZWEIRD')")),
                   "8");
         // The foreign keys out of sync are gone with their items (the clean-up takes those whose members do
         // not fit their parent's key fields); the others kept every member (none read for ZHDRPAD: its items
         // have no source header of their own names).
         EXPECT_EQ(
             F.Column(QStringLiteral("SELECT R.TEMP_EXTRACT_INFO1 || '=' || COUNT(I.POSIT) FROM DD_RELATIONSHIP R "
                                     "LEFT JOIN DD_RELATIONSHIPITEM I ON I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID "
                                     "WHERE R.DD_CHILD_TABLENAME='T001' GROUP BY R.DD_RELATIONSHIP_ID ORDER BY "
                                     "R.TEMP_EXTRACT_INFO1")),
             "LAND1=2 ORT01=2 SPRAS=1 WAERS=2 ZHDRPAD=0");
         // The blob's data element was read (the row way writes its name as text); the one only an inactive
         // field names was not.
         EXPECT_EQ(F.Column(QStringLiteral("SELECT typeof(DD_DATAELEMENTNAME) || ':' || DD_DOMAINNAME FROM "
                                           "DD_DATAELEMENT WHERE CAST(DD_DATAELEMENTNAME AS TEXT)='ZBLOB' ORDER BY "
                                           "rowid")),
                   "text:BUKRS");
         EXPECT_EQ(F.Column(QStringLiteral("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME='ZINACTDE'")),
                   "0");
     },
     // The fields of the foreign keys whose items are out of sync, as the warnings name them (the sample has
     // two of its own).
     [](SAPGolden& F) {
         QStringList fields;
         for (const QString& t : F.lastLogTitles)
             if (t.contains(QStringLiteral("(items out of sync)")))
                 fields << t.section(QStringLiteral(" Field: "), 1);
         fields.sort();
         EXPECT_EQ(fields.join(u' ').toStdString(), "BUTXT PSTYV ZBLANKDE ZKEY ZZCODE");
         return fields;
     }},
    // Fields and foreign-key items of every kind the one-statement loads compute in the program (a field's data
    // element, generic ones by the kind of blank names, its type, length and decimals with blanks or none;
    // members of the item's own table, of another, system fields, generic members, constants, blank and null
    // ones), in foreign keys that are in sync.
    {"OddRowsKeyTable",
     [](SAPGolden& F) {
         const QString source = OddSample(F);
         AddRows(
             source,
             {{"DD02L", {"'ZFKT','A','0000','TRANSP','ZFKT',' ',' ',' ',' ',' '"}},
              {"DD03L",
               {"'ZFKT','MANDT','A','0000','0001','X','X','MANDT',' ','C','000003','CLNT','000003','000000',' '",
                "'ZFKT','ZK1','A','0000','0002','X',' ',' ',' ','C',' 12','CHAR ','000012',NULL,' '",
                "'ZFKT','ZK2','A','0000','0003','X',' ',NULL,' ','P',NULL,NULL,'000005',' 2 ',' '",
                "'ZFKT','ZA','A','0000','0004',' ','X','   ',' ','N','000007','  NUMC','000007','000000',' '",
                "'ZFKT','ZB','A','0000','0005',' ',' ','BUKRS   ',' ','C','000008','CHAR','000004','000000',' '",
                "'ZFKT','ZC','A','0000','0006',' ',' ',' ',' ','P','000009','DEC','000005','000002',' '",
                "'ZFKT','ZD','A','0000','0007',' ',' ','BUTXT',' ','C','','CHAR','000035',' ',' '",
                "'ZFKT','ZE','A','0000','0008',' ',' ',' ',' ','P','  9','DEC','000005','2',' '"}},
              {"DD08L",
               {"'ZFKT','ZA','A','0000','ZFKT','KEY','CN','1','X'", "'ZFKT','ZB','A','0000','ZFKT','KEY','CN','1','X'",
                "'ZFKT','ZC','A','0000','ZFKT','KEY','CN','1','X'", "'ZFKT','ZD','A','0000','ZFKT','KEY','CN','1','X'",
                "'ZFKT','ZE','A','0000','ZFKT','KEY','CN','1','X'"}},
              {"DD05S",
               {"'ZFKT','ZA','A','0000','0001','ZFKT','MANDT','ZFKT','MANDT'",
                "'ZFKT','ZA','A','0000','0002','SYST','LANGU','ZFKT','ZK1'",
                "'ZFKT','ZA','A','0000','0003','SY','MANDT','ZFKT','ZK2'",
                "'ZFKT','ZB','A','0000','0001','*',' ','ZFKT','MANDT'",
                "'ZFKT','ZB','A','0000','0002','''01''',' ','ZFKT','ZK1'",
                "'ZFKT','ZB','A','0000','0003',' ZFKT ','  ZK1 ','ZFKT','ZK2'",
                "'ZFKT','ZC','A','0000','0001','T005','LAND1','ZFKT','MANDT'",
                "'ZFKT','ZC','A','0000','0002','SY','UNAME','ZFKT','ZK1'",
                "'ZFKT','ZC','A','0000','0003',NULL,NULL,'ZFKT','ZK2'",
                "'ZFKT','ZD','A','0000','0001','ZFKT',' ','ZFKT','MANDT'",
                "'ZFKT','ZD','A','0000','0002',' ','ZK2','ZFKT','ZK1'",
                "'ZFKT','ZD','A','0000','0003','SYST','MANDT','ZFKT','ZK2'",
                "'ZFKT','ZE','A','0000','0001','*','ZK1','ZFKT','MANDT'",
                "'ZFKT','ZE','A','0000','0002','''X''','ZK1','ZFKT','ZK1'",
                "'ZFKT','ZE','A','0000','0003','zfkt','ZK2','ZFKT','ZK2'"}}});
         return source;
     },
     false,
     {"DD_FIELD", "DD_RELATIONSHIPITEM"},
     [](SAPGolden& F) {
         // The rows of every kind are there, as the row way writes them.
         EXPECT_EQ(
             F.Column(QStringLiteral(
                 "SELECT R.TEMP_EXTRACT_INFO1 || I.POSIT || ':' || COALESCE(I.DD_CHILD_TABLENAME,'-') || '.' || "
                 "COALESCE(I.DD_CHILD_FIELDNAME,'-') || '=' || COALESCE(I.DD_CHILD_FIELDVALUE_FIXED,'-') FROM "
                 "DD_RELATIONSHIPITEM I JOIN DD_RELATIONSHIP R ON R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID WHERE "
                 "R.DD_CHILD_TABLENAME='ZFKT' ORDER BY R.TEMP_EXTRACT_INFO1, I.POSIT")),
             "ZA1:ZFKT.MANDT=- ZA2:ZFKT.LANGU=SYST->LANGU ZA3:ZFKT.MANDT=SY->MANDT ZB1:-.-=- ZB2:-.-='01' "
             "ZB3:ZFKT.ZK1=- ZC1:-.-=- ZC2:-.-=- ZC3:-.-=- ZD1:-.-=ZFKT ZD2:-.-=- ZD3:ZFKT.MANDT=SYST->MANDT "
             "ZE1:-.-=- ZE2:-.-='X' ZE3:-.-=-");
         EXPECT_EQ(
             F.Column(QStringLiteral("SELECT DD_FIELDNAME || ':' || COALESCE(DD_DATAELEMENTNAME,'-') || '/' || "
                                     "TEMP_EXTRACT_INFO1 FROM DD_FIELD WHERE DD_TABLENAME='ZFKT' ORDER BY POSIT")),
             "MANDT:MANDT/CLNT;3;0 ZK1:<GENERIC_DATAELEMENT_CHAR_12>/CHAR;12;0 "
             "ZK2:<GENERIC_DATAELEMENT_0_2>/;0;2 ZA:<GENERIC_DATAELEMENT_NUMC_7>/NUMC;7;0 "
             "ZB:BUKRS/CHAR;8;0 ZC:<GENERIC_DATAELEMENT_DEC_9_2>/DEC;9;2 ZD:BUTXT/CHAR;0;0 "
             "ZE:<GENERIC_DATAELEMENT_DEC_9_2>/DEC;9;2");
         // The generic data elements in the order the load made them: by the first field of each kind in the
         // order of tables and positions (not of field names), the row way's after.
         EXPECT_EQ(F.Column(QStringLiteral(
                       "SELECT DD_DATAELEMENTNAME FROM DD_DATAELEMENT WHERE DD_ORIGIN='GE' ORDER BY rowid")),
                   "<GENERIC_DATAELEMENT_NUMC_16> <GENERIC_DATAELEMENT_CHAR_20> <GENERIC_DATAELEMENT_DEC_9_2> "
                   "<GENERIC_DATAELEMENT_CHAR_12> <GENERIC_DATAELEMENT_0_2> <GENERIC_DATAELEMENT_NUMC_7> "
                   "<GENERIC_DATAELEMENT_NUMC_4> <GENERIC_DATAELEMENT_CHAR_70>");
     },
     {}},
    // Fields without a data element of one type whose lengths and decimals swap between them, and one whose
    // kind has a multi-digit length: two generic data elements, each field with its own kind's text. The
    // fields of generic data elements and of named ones with trailing blanks take their domains.
    {"OddRowsSwappedKinds",
     [](SAPGolden& F) {
         const QString source = OddSample(F);
         AddRows(source,
                 {{"DD03L",
                   {"'T001','ZSWAP1','A','0000','0091',' ',' ',' ',' ','P','000012','DEC','000006','000003',' '",
                    "'T001','ZSWAP2','A','0000','0092',' ',' ',' ',' ','P','000003','DEC','000002','000012',' '",
                    "'T001','ZWIDE','A','0000','0093',' ',' ',' ',' ','C','123456','CHAR','061728','000000',"
                    "' '"}}});
         return source;
     },
     false,
     {"DD_FIELD"},
     [](SAPGolden& F) {
         const QString swapped = QStringLiteral(" FROM DD_FIELD WHERE DD_TABLENAME = 'T001' AND DD_FIELDNAME IN "
                                                "('ZSWAP1','ZSWAP2','ZWIDE')");
         EXPECT_EQ(F.Column(QStringLiteral("SELECT DD_FIELDNAME || '=' || TEMP_EXTRACT_INFO1") + swapped +
                            QStringLiteral(" ORDER BY POSIT")),
                   "ZSWAP1=DEC;12;3 ZSWAP2=DEC;3;12 ZWIDE=CHAR;123456;0");
         EXPECT_EQ(F.Column(QStringLiteral("SELECT COUNT(DISTINCT DD_DATAELEMENTNAME) || '/' || COUNT(DD_DOMAINNAME)") +
                            swapped),
                   "3/3");
         EXPECT_NE(F.Column(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DATAELEMENTNAME LIKE '<%' AND "
                                           "DD_DOMAINNAME IS NOT NULL")),
                   "0");
     },
     {}},
    // Foreign-key headers of every cardinality, codes with blanks, small letters or none, and rows the row way
    // reads otherwise; they keep the ids of their places. Headers of two versions of one child table and field
    // tie in the order: among those of a table the step does not read they change nothing.
    {"HeadersTiesOfATableNotRead",
     [](SAPGolden& F) {
         const QString source = F.SampleSourceCopy();
         std::vector<std::string> rows = HeaderRows();
         rows.push_back("'ZNOTREAD','ZTIE','A','0000','T005','KEY','1','1','X'");
         rows.push_back("'ZNOTREAD','ZTIE','A','0001','T005','KEY','C','1','X'");
         AddRows(source, {{"DD08L", rows}});
         return source;
     },
     false,
     {"DD_RELATIONSHIP"},
     {},
     {}},
    // Among the rows the step reads, ties send the whole step the row way.
    {"HeadersTiesOfATableRead",
     [](SAPGolden& F) {
         const QString source = F.SampleSourceCopy();
         std::vector<std::string> rows = HeaderRows();
         rows.push_back("'T001','ZTIE','A','0000','T005','KEY','1','1','X'");
         rows.push_back("'T001','ZTIE','A','0001','T005','KEY','C','1','X'");
         AddRows(source, {{"DD08L", rows}});
         return source;
     },
     false,
     {},
     [](SAPGolden& F) { EXPECT_FALSE(F.LoadedBothWays(QStringLiteral("DD_RELATIONSHIP"))); },
     {}},
    // The items' filter keeps a foreign key by its source headers (whatever their version's state, their check
    // table one the extraction reads, the names exactly the items'), and the items of a foreign key go in in the
    // order of their positions, which the source's key order is only where a key's versions are all null or
    // none; the count of rows the step read is the row way's.
    {"ItemsVersionsGiven",
     [](SAPGolden& F) { return ItemsSource(F, "'0000'"); },
     false,
     {},
     ItemsInOneStatement,
     ItemsReadInPositionOrder},
    {"ItemsANullVersion",
     [](SAPGolden& F) { return ItemsSource(F, "NULL"); },
     false,
     {},
     ItemsInOneStatement,
     ItemsReadInPositionOrder},
    // Foreign keys whose header is there only in another case, only with a check table the extraction does not
    // read (a table of another class, in another version only, a name with a trailing blank, the name of an
    // active table stored as a blob), or not at all, a header of a table of another class, and data elements
    // only fields of a table of another class or of a table name stored as a blob use (the data elements in
    // use are read by a scan); with the odd rows (keys of two rows, in two versions) and the scan's rows.
    {"OddRowsForeignKeyFilter",
     [](SAPGolden& F) {
         const QString source = OddSample(F);
         AddScanRows(source);
         AddRows(source,
                 {// ROLLNAME, AS4LOCAL, AS4VERS, DOMNAME, MEMORYID, HEADLEN, SCRLEN1-3, DATATYPE, LENG, DECIMALS
                  {"DD04L",
                   {"'ZVIEWDE','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'",
                    "'ZBLOBTABDE','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'"}},
                  {"DD03L",
                   {"'ZVIEWT','ZVIEWF','A','0000','0002',' ',' ','ZVIEWDE',' ','C','000008','CHAR','000004','000000',"
                    "'BUKRS'",
                    "X'54303031','ZBLOBTABF','A','0000','0099',' ',' ','ZBLOBTABDE',' ','C','000008','CHAR','000004',"
                    "'000000','BUKRS'"}},
                  {"DD08L",
                   {"'T001','zfkcase','A','0000','T005','KEY','CN','1','X'",
                    "'T001','ZFKNOCHK','A','0000','ZNOTATABLE','KEY','CN','1','X'",
                    "'T001','ZFKVIEW','A','0000','ZVIEWT','KEY','CN','1','X'",
                    "'T001','ZFKNEW','A','0000','ZNEWT','KEY','CN','1','X'",
                    "'T001','ZFKBLANK','A','0000','T005 ','KEY','CN','1','X'",
                    "'T001','ZFKBLOB','A','0000',X'54303035','KEY','CN','1','X'",
                    "'ZVIEWT','ZFKOFVIEW','A','0000','T005','KEY','CN','1','X'",
                    "'T001','ZFKKEPT','A','0000','T005','KEY','CN','1','X'"}},
                  {"DD05S",
                   {"'T001','ZFKCASE','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKNOCHK','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKVIEW','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKNEW','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKBLANK','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKBLOB','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'ZVIEWT','ZFKOFVIEW','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKNOHDR','A','0000','0001','T001','MANDT','T005','MANDT'",
                    "'T001','ZFKKEPT','A','0000','0001','T001','MANDT','T005','MANDT'"}}});
         return source;
     },
     false,
     {"DD_FIELD", "DD_RELATIONSHIPITEM"},
     [](SAPGolden& F) {
         // Only the foreign key with its own header and an active check table has its item.
         EXPECT_EQ(F.Column(QStringLiteral("SELECT group_concat(R.TEMP_EXTRACT_INFO1,' ') FROM DD_RELATIONSHIPITEM I "
                                           "JOIN DD_RELATIONSHIP R ON R.DD_RELATIONSHIP_ID=I.DD_RELATIONSHIP_ID "
                                           "WHERE R.TEMP_EXTRACT_INFO1 LIKE 'ZFK%'")),
                   "ZFKKEPT");
         EXPECT_EQ(F.Column(QStringLiteral("SELECT COUNT(*) FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME IN "
                                           "('ZVIEWDE','ZBLOBTABDE')")),
                   "0");
         CheckScanRows(F);
         CheckCutName(F, "0");
     },
     {}},
    // Rows that no two share once their case and trailing blanks are set aside: field names longer than their
    // column whose cut is another field's name (the other one needing a generic data element that must not be
    // made before the rows of its key), names in small letters, a data element and a text of one in small
    // letters; with the scan's rows.
    {"NoKeyTwice",
     [](SAPGolden& F) {
         const QString source = F.SampleSourceCopy();
         AddScanRows(source);
         AddRows(
             source,
             {// TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, MANDATORY, ROLLNAME, CHECKTABLE, INTTYPE,
              // INTLEN, DATATYPE, LENG, DECIMALS, DOMNAME
              {"DD03L",
               {"'T001','" + CutName + "','A','0000','0040',' ',' ',' ',' ','P','000013','DEC','000007','000003',' '",
                "'T001','" + CutName +
                    "XY','A','0000','0041',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
                "'T001','" + CutName +
                    "LONGER','A','0000','0039',' ',' ',' ',' ','P','000015','DEC','000008','000004',' '",
                "'T001','zlower','A','0000','0042',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000',' '",
                "'T001','ZGENERIC','A','0000','0043',' ',' ',' ',' ','P','000011','DEC','000006','000005',' '",
                "'T001','ZLOWERDE','A','0000','0044',' ',' ','zlowerde',' ','C','000004','CHAR','000004','000000',' "
                "'"}},
              // ROLLNAME, AS4LOCAL, AS4VERS, DOMNAME, MEMORYID, HEADLEN, SCRLEN1-3, DATATYPE, LENG, DECIMALS
              {"DD04L", {"'zlowerde','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000'"}},
              // ROLLNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT, REPTEXT, SCRTEXT_S, SCRTEXT_M, SCRTEXT_L
              {"DD04T", {"'zlowerde','E','A','0000','Lower',' ','Lower','Lower','Lower'"}}});
         return source;
     },
     false,
     {"DD_FIELD"},
     [](SAPGolden& F) {
         CheckScanRows(F);
         CheckCutName(F, "1");
     },
     {}},
    // Table descriptions of every kind the text step has to tell apart: the plain ones go in in one statement,
    // the others (a blank, overlong or non-text text, a text in two versions) by rows. Null stays null, a blank
    // text is none, leading blanks stay and trailing ones go, a text is cut to 255 characters or, in two-byte
    // characters, to 255 bytes, and of two versions the first is kept.
    {"TableTexts",
     [](SAPGolden& F) {
         const QString source = F.SampleSourceCopy();
         const std::string overlong = "'" + std::string(300, 'x') + "'", umlauts = "'" + [] {
             std::string u;
             for (int i = 0; i < 200; ++i)
                 u += "\xC3\xA4";
             return u;
         }() + "'";
         // Table, language and the text's SQL.
         const std::vector<std::array<std::string, 3>> texts{
             {"T000", "E", "NULL"},
             {"T000", "D", "'   '"},
             {"T001", "E", "'Company Codes   '"},
             {"T001", "D", "'  Buchungskreise'"},
             {"T002", "E", overlong},
             {"T002", "D", umlauts},
             {"T005", "E", "X'436F756E7472696573'"},
             {"T005", "D", "4711"},
             {"T005S", "E", "'Tab'||char(9)"},
             {"T006", "E", "''"},
         };
         QStringList updates;
         for (const auto& [table, lang, text] : texts)
             updates << QStringLiteral("UPDATE DD02T SET DDTEXT=%1 WHERE TABNAME='%2' AND DDLANGUAGE='%3'")
                            .arg(QString::fromStdString(text), QString::fromStdString(table),
                                 QString::fromStdString(lang));
         ExecOnSource(source, updates);
         // TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT: a text in a second version; a language not
         // selected; an inactive text
         AddRows(source, {{"DD02T",
                           {"'T134','E','A','0001','Material types again'", "'T134','F','A','0000','Types de materiel'",
                            "'TVKO','E','N','0000','Inactive'"}}});
         return source;
     },
     false,
     {"DD_TABLE_DESC"},
     [](SAPGolden& F) {
         EXPECT_EQ(F.Column(QStringLiteral("SELECT DD_TABLENAME || DD_LANGUAGE_ID || ':' || "
                                           "COALESCE(length(SHORT_DESC),'-') FROM DD_TABLE_DESC WHERE DD_TABLENAME IN "
                                           "('T000','T001','T002','T134') ORDER BY DD_TABLENAME, DD_LANGUAGE_ID")),
                   "T000D:- T000E:- T001D:16 T001E:13 T002D:127 T002E:255 T134D:13 T134E:14");
     },
     {}},
};

} // namespace

// Each source extracted the set-based way and the row way a server repository takes (TExtractorBase::
// SetRowWay): the two repositories are the same, every table row for row (the ways may add rows in another
// order: rowids are compared where a source's own lines take them). A run without the
// reorganisation compares what the loads wrote, the fields' domains set as the reorganisation sets them (the
// set-based load writes them when the reorganisation follows, even where this run skips it; the row way leaves
// them to it) and without the field descriptions (the clean-up's copies before the reorganisation, which the
// set-based clean-up leaves to it).
TEST_P(SAPWays, TheSetBasedWayGivesTheRowWaysRepository)
{
    const TWaysSource& c = GetParam();
    const QString source = c.Make(*this);
    auto run = [&](bool ARowWay) {
        dm->DBRepoClose();
        NewRepository(
            dir.filePath(QStringLiteral("repo-%1-%2.sqlite")
                             .arg(QLatin1String(c.Name), ARowWay ? QStringLiteral("rows") : QStringLiteral("set"))));
        rowWay = ARowWay;
        auto restore = qScopeGuard([this] { rowWay = false; });
        if (c.Reorganise)
            Extract(source);
        else {
            Extract<void, TExtractorSAPWithoutReorganisation>(source);
            SyncFieldDomains();
        }
        QStringList dump = Dump();
        if (!c.Reorganise) {
            // The field descriptions the clean-up copies before the reorganisation: the set-based clean-up
            // leaves them to the reorganisation, which the run selects but skips.
            const auto from = std::find_if(dump.begin(), dump.end(), [](const QString& l) {
                return l.startsWith(QStringLiteral("## DD_FIELD_DESC "));
            });
            dump.erase(from, std::find_if(from == dump.end() ? from : from + 1, dump.end(),
                                          [](const QString& l) { return l.startsWith(QStringLiteral("## ")); }));
        }
        if (c.Compared)
            dump << c.Compared(*this);
        return dump;
    };
    const QStringList setBased = run(false);
    for (const char* table : c.BothWays)
        EXPECT_TRUE(LoadedBothWays(QLatin1String(table))) << table << "\n" << lastLogTitles.join(u'\n').toStdString();
    if (c.CheckSetBased)
        c.CheckSetBased(*this);
    const QStringList rowWayDump = run(true);
    EXPECT_FALSE(std::any_of(lastLogTitles.cbegin(), lastLogTitles.cend(), [](const QString& t) {
        return t.contains(QStringLiteral("loaded in one statement"));
    })) << lastLogTitles.join(u'\n').toStdString();
    EXPECT_EQ(setBased.size(), rowWayDump.size());
    EXPECT_TRUE(setBased == rowWayDump) << DumpDifferences(setBased, rowWayDump).mid(0, 20).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, SAPWays, ::testing::ValuesIn(WaysSources),
                         [](const ::testing::TestParamInfo<TWaysSource>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// A one-statement load of the foreign-key items that fails at its insert (a repository trigger refuses one
// foreign key's items) leaves the items to the row way: each foreign key out of sync is reported once, and the
// repository and the reports are those of the row way alone.
TEST_F(SAPGolden, AFailedOneStatementItemLoadReportsEachForeignKeyOutOfSyncOnce)
{
    const QString source = SampleSourceCopy();
    AddOddRows(source);
    const auto refuse = [this] {
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("CREATE TRIGGER refuse_items BEFORE INSERT ON "
                                                           "DD_RELATIONSHIPITEM WHEN NEW.DD_CHILD_TABLENAME = 'TVKOT' "
                                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    };
    refuse();
    auto reports = [this] {
        QStringList titles = lastLogTitles.filter(QStringLiteral("(items out of sync)")) +
                             lastLogTitles.filter(QStringLiteral("(item with DB-errors)"));
        titles.sort();
        return titles;
    };
    Extract(source);
    ASSERT_TRUE(lastLogTitles.contains(
        QStringLiteral("DD_RELATIONSHIPITEM: the rows cannot be loaded in one statement; they are moved one by one")))
        << lastLogTitles.join(u'\n').toStdString();
    const QStringList fallback = reports();
    const QStringList fallbackDump = Dump();
    ASSERT_FALSE(fallback.filter(QStringLiteral("(items out of sync)")).isEmpty());
    EXPECT_EQ(QSet<QString>(fallback.cbegin(), fallback.cend()).size(), fallback.size())
        << fallback.join(u'\n').toStdString();
    {
        auto rowWay = RowWayRepositoryForCase("refused items");
        refuse();
        Extract(source);
    }
    EXPECT_EQ(fallback.join(u'\n').toStdString(), reports().join(u'\n').toStdString());
    EXPECT_EQ(fallbackDump, Dump());
}

// A load in one statement behind a savepoint that begins the repository's transaction (the loads run outside one):
// where its release, the transaction's commit, cannot be made (a reader of the repository file, as another
// instance's grid showing its first rows, holds its read transaction longer than the busy wait; the disk is full
// as the pages go to the file), the savepoint is taken back with the transaction it began, and the rows go the row
// way: the run ends OK with the clean run's repository and leaves no transaction held.
TEST_F(SAPGolden, ALoadWhoseSavepointCannotBeReleasedEndsItsTransactionAndGoesTheRowWay)
{
    const QString source = SampleSourceCopy();
    Extract(source);
    const QStringList clean = Dump();
    struct TCase
    {
        const char* Savepoint;
        bool Reader; // else a full disk
    };
    const TCase cases[] = {
        {"talvex_insert_first", true},
        {"talvex_insert_first", false},
        {"talvex_insert", true},
        {"talvex_insert", false},
    };
    int no = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Savepoint << (c.Reader ? " reader" : " full disk"));
        // The process's file layer while it lives: the repository opened through it is closed before it ends.
        talvex::test::TFullDiskVfs disk;
        const auto close = qScopeGuard([this] {
            dm->DBRepoClose();
            dm->dbSource().Close();
        });
        const QString file = dir.filePath(QStringLiteral("trouble-%1.sqlite").arg(++no));
        NewRepository(file);
        // The wait for the reader is short in a test.
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("PRAGMA busy_timeout = 20"));
        DacConnection reader;
        reader.Open(DacConnectionDef::FromConnectionString("READER", "Provider=SQLite;Data Source=" + file));
        const QRegularExpression release(
            QStringLiteral("^RELEASE (SAVEPOINT )?%1(_\\d+)?$").arg(QLatin1String(c.Savepoint)));
        bool armed = false, reading = false;
        {
            const DacSQLiteWatch watch(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), DacSQLiteWatch::TWhen::Start,
                                       [&](const char* ASQL, qint64) {
                                           if (reading) {
                                               // The reader goes once the release has failed.
                                               reading = false;
                                               reader.Rollback();
                                               return;
                                           }
                                           if (armed || !release.match(QString::fromUtf8(ASQL)).hasMatch())
                                               return;
                                           armed = true;
                                           if (!c.Reader) {
                                               disk.RefuseNextWrite();
                                               return;
                                           }
                                           reader.StartTransaction();
                                           DacStatement read(&reader);
                                           read.SetSQL(QStringLiteral("SELECT COUNT(*) FROM DD_SETTING"));
                                           read.Open();
                                           reading = true;
                                       });
            Extract(source);
        }
        ASSERT_TRUE(armed) << "no " << c.Savepoint;
        EXPECT_TRUE(c.Reader || disk.Refused());
        EXPECT_FALSE(dm->dbRepo().Dac().DatabaseInTransaction()) << "held for no one";
        const QStringList moved = lastLogTitles.filter(QStringLiteral("they are moved one by one"));
        EXPECT_EQ(moved.size(), 1) << lastLogTitles.join(u'\n').toStdString();
        const QStringList dump = Dump();
        EXPECT_TRUE(clean == dump) << DumpDifferences(clean, dump).mid(0, 20).join(u'\n').toStdString();
        reader.Close();
    }
}

// A repository trigger's RAISE(FAIL) keeps what a statement wrote before the row it refuses. The load in one
// statement that it fails is taken back whole before its rows go the row way: the row way then refuses that row
// alone, as a run the row way from the start does, and meets none of the rows before it as rows already there.
TEST_F(SAPGolden, ALoadInOneStatementThatATriggerFailsPartWayLeavesNoRowsToTheRowWay)
{
    const QString source = SampleSourceCopy();
    const auto refuse = [this] {
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("CREATE TRIGGER refuse_field BEFORE INSERT ON DD_FIELD "
                                                           "WHEN NEW.DD_TABLENAME = 'T001' AND NEW.DD_FIELDNAME = "
                                                           "'BUTXT' BEGIN SELECT RAISE(FAIL, 'refused'); END"));
    };
    const auto skips = [this] {
        QStringList titles = lastLogTitles.filter(QRegularExpression(QStringLiteral("^Skip TDD_Field")));
        titles.sort();
        return titles;
    };
    refuse();
    Extract(source);
    ASSERT_TRUE(lastLogTitles.contains(
        QStringLiteral("DD_FIELD: the rows cannot be loaded in one statement; they are moved one by one")))
        << lastLogTitles.join(u'\n').toStdString();
    const QStringList fallback = skips();
    const QStringList fallbackDump = Dump();
    EXPECT_EQ(fallback.size(), 1) << fallback.join(u'\n').toStdString();
    {
        auto rowWay = RowWayRepositoryForCase("refused field");
        refuse();
        Extract(source);
    }
    EXPECT_EQ(fallback.join(u'\n').toStdString(), skips().join(u'\n').toStdString());
    EXPECT_TRUE(fallbackDump == Dump()) << DumpDifferences(fallbackDump, Dump()).mid(0, 20).join(u'\n').toStdString();
}

// The reorganisation sets every field's domain name to its data element's (none without one). When it
// follows in the run, the field step writes that value at once for the rows it loads in one statement, the
// generic data elements it makes included, and leaves the sync only the rows of the row way; when it does
// not follow, the step writes no domain, as the row way.
TEST_F(SAPGolden, FieldsInOneStatementTakeTheirDataElementsDomainWhenTheSyncFollows)
{
    // A run whose selection (after the check, which asks for the reorganisation) has none.
    class TReorganisationNotSelected : public TExtractorSAP
    {
    public:
        void BeforeRun() override
        {
            TExtractorSAP::BeforeRun();
            ExtractorSteps().GetStepByClass<TExtractorStep_ReorgAfterExtract>()->SetSelected(false);
        }
    };
    // The fields whose domain the sync would still change (but the one of the overlong name).
    const QString unsynced = QStringLiteral(
        "SELECT F.DD_FIELDNAME FROM DD_FIELD F WHERE F.DD_DOMAINNAME IS NOT (SELECT D.DD_DOMAINNAME FROM "
        "DD_DATAELEMENT D WHERE D.DD_DATAELEMENTNAME=F.DD_DATAELEMENTNAME) AND length(F.DD_FIELDNAME)<100 ORDER "
        "BY 1");
    const QString withDomain = QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DOMAINNAME IS NOT NULL");
    const QString source = SampleSourceCopy();
    AddOddRows(source);

    Extract<void, TExtractorSAPWithoutReorganisation>(source);
    ASSERT_TRUE(LoadedBothWays(QStringLiteral("DD_FIELD")));
    // The rows of the row way only: the odd ones and the sample's fields whose names they share.
    EXPECT_EQ(Column(unsynced), "BUKRS BUTXT ORT01 ZBLOBDE ZKEY ZLONGNUM ZODDPOS ZPADDED ZTABDE ZWEIRD bukrs");
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_FIELDNAME IN ('ZBLANKDE','ZNODE') AND "
                                    "DD_DOMAINNAME IS NULL")),
              "1");
    EXPECT_NE(Column(withDomain), "0");

    dm->DBRepoClose();
    NewRepository(dir.filePath("repo-nosync.sqlite"));
    Extract<void, TReorganisationNotSelected>(source);
    ASSERT_TRUE(LoadedBothWays(QStringLiteral("DD_FIELD")));
    EXPECT_EQ(Column(withDomain), "0");
}

// The field load looks each field's domain up among all data elements in memory: with thousands of them
// (names that share their hash slots, data elements that share domains) every field of a data element
// takes that data element's domain, without the reorganisation's sync to set it right afterwards.
TEST_F(SAPGolden, FieldsInOneStatementTakeTheDomainsOfManyDataElements)
{
    const QString source = dir.filePath("gen-domains.sqlite");
    sapsource::SyntheticSize size;
    size.Tables = 400;
    size.Fields = 6000;
    sapsource::GenerateSynthetic(source.toStdString(), size);
    Extract<void, TExtractorSAPWithoutReorganisation>(source);
    // All of them in one statement, counted as the insert met them.
    ASSERT_TRUE(
        lastLogTitles.contains(QStringLiteral("DD_FIELD: 6000 records loaded in one statement, 0 left to the row way")))
        << lastLogTitles.join(u'\n').toStdString();
    TADxQueryKW q;
    q.SetConnection(&dm->dbRepo());
    q.SetSQLText(QStringLiteral(
        "SELECT COUNT(*), SUM(F.DD_DOMAINNAME IS NOT D.DD_DOMAINNAME), COUNT(DISTINCT D.DD_DATAELEMENTNAME), "
        "COUNT(DISTINCT F.DD_DOMAINNAME) FROM DD_FIELD F JOIN DD_DATAELEMENT D ON "
        "D.DD_DATAELEMENTNAME=F.DD_DATAELEMENTNAME"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 6000);
    EXPECT_EQ(q.Fields()[1].AsInteger(), 0);
    EXPECT_GT(q.Fields()[2].AsInteger(), 500);
    EXPECT_GT(q.Fields()[3].AsInteger(), 100);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD WHERE DD_DOMAINNAME IS NULL"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 0);
}

// The data element step keeps the data elements the fields use for the step of their texts; a restart at
// the texts reads them itself and loads the same texts.
TEST_F(SAPGolden, RestartAtTheDataElementTextsLoadsTheSameTexts)
{
    const QString source = SampleSourceCopy();
    auto texts = [this] { return TableDump(QStringLiteral("DD_DATAELEMENT_DESC")); };
    Extract(source);
    const QStringList full = texts();
    ASSERT_GT(full.size(), 10);
    Extract<TExtractorStepSAP_DD04T>(source);
    EXPECT_TRUE(std::any_of(lastLogTitles.cbegin(), lastLogTitles.cend(), [](const QString& t) {
        return t.startsWith(QStringLiteral("DD_DATAELEMENT_DESC: ")) && t.contains(QStringLiteral("one statement"));
    })) << lastLogTitles.join(u'\n').toStdString();
    EXPECT_EQ(texts(), full);
}

// A run stopped while the foreign-key headers load in one statement (before the insert, after it, or once
// the step is done) leaves the headers' table with its indexes, and the restart from that step gives the
// repository of a run that was never stopped.
TEST_F(SAPGolden, ARunStoppedInOrAfterTheRelationshipHeadersRestartsToTheSameRepository)
{
    const QString source = SampleSourceCopy();
    {
        // A header the row way reads (a tab in its field name) beside the plain ones: both ways run.
        TADxConnectionKW con("GoldenSrc");
        OpenSource(con, source);
        TADxQueryKW q;
        q.SetConnection(&con);
        q.SetSQLText(
            QStringLiteral("INSERT INTO DD08L VALUES ('T001',char(9)||'ZTAB','A','0000','T005','KEY','1','1','X')"));
        q.ExecSQL();
    }
    Extract(source);
    ASSERT_TRUE(LoadedBothWays(QStringLiteral("DD_RELATIONSHIP"))) << lastLogTitles.join(u'\n').toStdString();
    const QStringList full = Dump();
    const QString indexSql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                            "tbl_name='DD_RELATIONSHIP' AND sql IS NOT NULL ORDER BY 1");
    const QString indexes = talvex::test::RepoRows(dm->dbRepo(), indexSql).join(u',');
    ASSERT_TRUE(indexes.contains(u',')) << indexes.toStdString();

    struct Case
    {
        const char* Where;
        std::function<bool(const QString&)> StopsAt;
    } cases[] = {
        {"before the insert", [](const QString& t) { return t == QLatin1String("Drop Indexes"); }},
        {"after the insert",
         [](const QString& t) {
             return t.startsWith(QLatin1String("DD_RELATIONSHIP: ")) && t.contains(QLatin1String("one statement"));
         }},
        {"after the step",
         [](const QString& t) {
             return t.startsWith(QLatin1String("DD_RELATIONSHIP: ")) && t.endsWith(QLatin1String("in the repository"));
         }},
    };
    int no = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Where);
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("stopped%1.sqlite").arg(++no)));
        DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + source);
        {
            TExtractorSAP e;
            e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
            QString err;
            ASSERT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
            bool inStep = false, stopped = false;
            e.LogTreeMessageList().OnAddLogMessage = [&](TLogTreeMessageKW* AMessage, bool) {
                const QString t = AMessage->LogTitle();
                inStep = inStep || t == QLatin1String("DD08L / Relationship Header");
                if (inStep && !stopped && c.StopsAt(t)) {
                    stopped = true;
                    e.Terminate();
                    throw std::runtime_error("extraction process flagged as terminated");
                }
            };
            talvex::test::ScriptedMessageBoxes boxes;
            EXPECT_FALSE(e.RunExtract());
            ASSERT_TRUE(stopped);
        }
        EXPECT_EQ(talvex::test::RepoRows(dm->dbRepo(), indexSql).join(u',').toStdString(), indexes.toStdString());
        Extract<TExtractorStepSAP_DD08L>(source);
        EXPECT_TRUE(LoadedBothWays(QStringLiteral("DD_RELATIONSHIP"))) << lastLogTitles.join(u'\n').toStdString();
        EXPECT_EQ(Dump(), full);
    }
}
