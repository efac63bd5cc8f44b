// The repository a whole SAP extraction (every loading step and the full clean-up) produces, compared row
// by row with a golden dump: once from the sample SAP source and once from a small generated source. The
// golden dumps were taken from the row-by-row implementation of the loading and clean-up steps, so every
// faster way of doing a step has to give the same repository, down to which duplicate name got which
// number and where each field stands.
//
// After an intended change of what the extraction writes, rewrite the dumps with
//   TALVEX_WRITE_GOLDEN=1 test_extraction --gtest_filter='SAPGolden*'
// and review the difference in version control.
#include "ExtractionFixture.h"
#include "sap/ExtractSAP.h"

#include "SapSourceGenerator.h"
#include "ScriptedDialogs.h"
#include "dac/DacConnectionDef.h"
#include "kwLogTreeMsg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString GoldenFile(const char* AName)
{
    return QStringLiteral(TALVEX_FIXTURES) + QStringLiteral("/golden/") + QLatin1String(AName);
}

class SAPGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        talvex::test::TProcessDataModule& pdm = talvex::test::ProcessDataModule();
        const int no = ++pdm.Repos;
        dm = pdm.Dm.get();
        RegisterExtractSAPClasses();
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("SAP Golden %1").arg(no);
        s.ERPType = TERPType::ERPTypeSAP;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SAPSRC";
        s.SourceSAPViaRFC = false;
        talvex::test::CreateSQLiteRepository(*dm, s, dir.filePath("repo.sqlite"));
        talvex::test::OpenRepository(*dm, s.IniFileSectionName);
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
    }
    void TearDown() override
    {
        ADxConnectionPool().SetCurrentUDLPath({});
        dm->DBRepoClose();
        dm->dbSource().Close();
    }
    // Extracts ASource (an SAP source database) in the languages E and D with every selected step.
    void Extract(const QString& ASource)
    {
        DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + ASource);
        TExtractorSAP e;
        e.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        QString err;
        ASSERT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        talvex::test::ScriptedMessageBoxes boxes;
        const bool ok = e.RunExtract();
        QStringList errors;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
            if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
                errors << log.LogTreeMessages(i)->LogTitle() + QStringLiteral(": ") +
                              log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "));
        ASSERT_TRUE(ok) << errors.join(u'\n').toStdString();
    }
    QStringList Query(const QString& ASQL) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASQL);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out;
    }
    // Every repository table but the settings (which hold times): a heading with the row count, then each
    // row as its columns' SQL literals (so that 1 and '1' differ).
    QStringList Dump() const
    {
        QStringList out;
        const QStringList tables = Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                                        "name LIKE 'DD\\_%' ESCAPE '\\' AND name<>'DD_SETTING' "
                                                        "ORDER BY name"));
        for (const QString& t : tables) {
            const QStringList cols =
                Query(QStringLiteral("SELECT name FROM pragma_table_info('") + t + QStringLiteral("') ORDER BY cid"));
            QStringList quoted;
            for (const QString& c : cols)
                quoted << QStringLiteral("quote(") + c + u')';
            const QStringList rows = Query(QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||char(9)||")) +
                                           QStringLiteral(" FROM ") + t);
            out << QStringLiteral("## ") + t + u' ' + cols.join(u',') + QStringLiteral(" rows: ") +
                       QString::number(rows.size());
            // One line per row: line breaks inside texts are written as \r and \n.
            // Sorted as text, the order the comparison walks them in.
            QStringList lines;
            for (QString r : rows)
                lines << r.replace(u'\\', QStringLiteral("\\\\"))
                             .replace(u'\r', QStringLiteral("\\r"))
                             .replace(u'\n', QStringLiteral("\\n"));
            lines.sort();
            out << lines;
        }
        return out;
    }
    // Compares the dump with the golden file line by line and reports the first rows that differ, each
    // with the table it belongs to; with TALVEX_WRITE_GOLDEN set the file is written instead.
    void ExpectGolden(const char* AName) const
    {
        const QStringList dump = Dump();
        const QString file = GoldenFile(AName);
        if (qEnvironmentVariableIsSet("TALVEX_WRITE_GOLDEN")) {
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write((dump.join(u'\n') + u'\n').toUtf8());
            return;
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QStringList golden = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!golden.isEmpty() && golden.back().isEmpty())
            golden.removeLast();
        EXPECT_GT(golden.size(), 500) << "the golden dump holds a whole repository";
        QStringList report;
        QString goldenTable, dumpTable;
        qsizetype g = 0, d = 0;
        // Both dumps are sorted within each table: walk them together, as a merge, so that one missing row
        // shows as one difference and not as a shift of everything after it.
        while ((g < golden.size() || d < dump.size()) && report.size() < 20) {
            const QString* gl = g < golden.size() ? &golden.at(g) : nullptr;
            const QString* dl = d < dump.size() ? &dump.at(d) : nullptr;
            if (gl && gl->startsWith(QStringLiteral("## ")) && dl && dl->startsWith(QStringLiteral("## "))) {
                if (*gl != *dl)
                    report << QStringLiteral("table heading: golden ") + *gl + QStringLiteral(" / now ") + *dl;
                goldenTable = *gl;
                dumpTable = *dl;
                ++g;
                ++d;
                continue;
            }
            const bool gRow = gl && !gl->startsWith(QStringLiteral("## "));
            const bool dRow = dl && !dl->startsWith(QStringLiteral("## "));
            if (gRow && dRow && *gl == *dl) {
                ++g;
                ++d;
            } else if (gRow && (!dRow || *gl < *dl)) {
                report << QStringLiteral("only in golden (") + goldenTable.section(u' ', 1, 1) + QStringLiteral("): ") +
                              *gl;
                ++g;
            } else if (dRow) {
                report << QStringLiteral("only now (") + dumpTable.section(u' ', 1, 1) + QStringLiteral("): ") + *dl;
                ++d;
            } else {
                // A table on one side only.
                report << QStringLiteral("table list differs at: golden ") + (gl ? *gl : QStringLiteral("<end>")) +
                              QStringLiteral(" / now ") + (dl ? *dl : QStringLiteral("<end>"));
                break;
            }
        }
        EXPECT_TRUE(report.isEmpty()) << report.join(u'\n').toStdString();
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

TEST_F(SAPGolden, SampleSourceGivesTheSameRepositoryRowByRow)
{
    const QString source = dir.filePath("src.sqlite");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), source));
    QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Extract(source);
    ExpectGolden("SAPSample.repository.txt");
}

// Shared data elements give many fields one description per table, so the unique names are numbered
// and grouped on a large scale; tables have two to four key fields, some behind other fields after the
// clean-up's reordering, and foreign keys with system-field members.
TEST_F(SAPGolden, GeneratedSourceGivesTheSameRepositoryRowByRow)
{
    const QString source = dir.filePath("gen.sqlite");
    sapsource::SyntheticSize size;
    size.Tables = 150;
    size.Fields = 1500;
    sapsource::GenerateSynthetic(source.toStdString(), size);
    {
        // Collisions and orders the generator does not make by itself: tables that share a description
        // (in two cases, and one long enough to be cut), one whose description is another's numbered
        // name, data elements that share a text, texts missing in one language, and key fields behind
        // other fields.
        TADxConnectionKW con("GoldenSrc");
        con.SetConnectionName("GOLDENSRC");
        con.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + source);
        con.Open();
        for (const char* sql :
             {"UPDATE DD02T SET DDTEXT = CASE CAST(substr(TABNAME,3) AS INTEGER) % 3 WHEN 0 THEN 'Customer' WHEN 1 "
              "THEN 'CUSTOMER' ELSE 'Customer master data with a text long enough to be cut for the name' END "
              "WHERE CAST(substr(TABNAME,3) AS INTEGER) % 11 = 0",
              "UPDATE DD02T SET DDTEXT = 'Customer|ZT0000033' WHERE TABNAME = 'ZT0000005'",
              "UPDATE DD04T SET DDTEXT = 'Amount', SCRTEXT_M = 'Amount', SCRTEXT_L = 'Amount' WHERE "
              "substr(ROLLNAME,-1) = '7'",
              "DELETE FROM DD04T WHERE DDLANGUAGE = 'D' AND substr(ROLLNAME,-1) = '3'",
              "UPDATE DD03L SET KEYFLAG = 'X' WHERE POSITION = '0005' AND CAST(substr(TABNAME,3) AS INTEGER) % 7 = "
              "3"}) {
            TADxQueryKW q;
            q.SetConnection(&con);
            q.SetSQLText(QString::fromLatin1(sql));
            q.ExecSQL();
        }
    }
    Extract(source);
    ExpectGolden("SAPGenerated150.repository.txt");
}
