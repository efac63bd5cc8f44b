// The repository clean-up on small SQLite repositories built here: descriptions per language, unique
// logical names, key columns first, missing primary keys, tree nodes, view-field data elements,
// relationship passes and references, counters, checks and failures.
#include "cleanup/RepoCleanUp.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"

#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "FullDiskVfs.h"
#include "StatementTrace.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

namespace {

using talvex::test::TStatementTrace;

// AFn's result with the switch ASwitch off; the switch is on again afterwards, also where AFn throws.
template <class TFn>
auto WithSwitchOff(bool& ASwitch, TFn&& AFn)
{
    ASwitch = false;
    const auto on = qScopeGuard([&ASwitch] { ASwitch = true; });
    return AFn();
}

// One application component per process, as in the program.
TApplicationSkemaKW& Application()
{
    static TApplicationSkemaKW app;
    return app;
}

// The repository's object pool is attached to the meta base of the first data module only, so the
// suite keeps one data module and each test opens a repository of its own under one definition file;
// for the same reason these tests have an executable of their own.
class RepoCleanUp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        suiteDir = std::make_unique<QTemporaryDir>();
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", suiteDir->filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        QFile ini(suiteDir->filePath("Talvex.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.close();
        suiteDm = std::make_unique<TdmFrmTalvex>(&Application());
        suiteDm->DataModuleCreate();
    }
    static void TearDownTestSuite()
    {
        suiteDm.reset();
        suiteDir.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dm = suiteDm.get();
        ASSERT_TRUE(dm);
        NewRepository(dir.filePath("repo.sqlite"));
        root = logs.AddRootProcessLog(QStringLiteral("test"), {}, false);
    }
    // A new, empty repository in AFile with the languages E and D, open as the current one.
    void NewRepository(const QString& AFile)
    {
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("Clean-up Repo %1").arg(++repos);
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = AFile;
        // The scripts make the suite's first repository; the others are copies of it as it was then, as the
        // scripts take most of a small test's time.
        const QString empty = suiteDir->filePath(QStringLiteral("empty.sqlite"));
        const bool copied = QFile::exists(empty) && QFile::copy(empty, AFile);
        {
            TTalvexRepoSettingMgr mgr;
            mgr.ReadRepoSettings();
            // The repositories made before are closed: their definitions go, so that the file of definitions
            // read for each new repository does not grow with the suite.
            while (mgr.ReposCount() > 0)
                mgr.DeleteRepoSettingByIniFileSectionName(mgr.RepoSettings(0)->IniFileSectionName);
            mgr.SaveAsNewRepoSetting(s);
            mgr.ReadRepoSettings();
            if (!copied)
                mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(s.IniFileSectionName))
                    ->OpenRepoDB(dm->dbRepo(), true);
        }
        if (!copied) {
            dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
            dm->DBRepoClose();
            ASSERT_TRUE(QFile::copy(AFile, empty));
        }
        QString err;
        ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(s.IniFileSectionName, err)) << err.toStdString();
        // No test looks at what a crash would leave: the commits need not wait for the disk.
        Exec("PRAGMA synchronous = OFF");
        Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')");
        Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('D')");
    }
    void TearDown() override
    {
        if (dm)
            dm->DBRepoClose();
    }

    void Exec(const QString& ASQL)
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASQL);
        q.ExecSQL();
    }
    // A data element of domain DOM with its English and German texts (a null text is stored as NULL).
    void AddDataElementWithTexts(const char* ADataElement, const QString& AEnglish, const QString& AGerman)
    {
        Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES "
                            "('%1', 'DOM', 'E')")
                 .arg(QLatin1String(ADataElement)));
        for (const auto& [lang, text] : {std::pair{"E", AEnglish}, std::pair{"D", AGerman}})
            Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                                "VALUES ('%1', '%2', %3)")
                     .arg(QLatin1String(ADataElement), QLatin1String(lang),
                          text.isNull() ? QStringLiteral("NULL") : u'\'' + text + u'\''));
    }
    // The tables of the doubled-relationship screens' tests: a parent P of three key fields, a child C, and two
    // relationships between them that double nothing.
    void AddDoubledRelatsTables()
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (const char* t : {"P", "C"})
            Table(QLatin1String(t), "x");
        Field("P", "K", 1, true);
        Field("P", "K2", 2, true);
        Field("P", "K3", 3, true);
        Field("C", "A", 1, true);
        Field("C", "B", 2, false);
        Field("C", "X", 3, false);
        Relat(1, "P", "C", {"K>A", "K2>B"});
        Relat(2, "P", "C", {"K>X"});
    }
    // The data elements of the copy's tests: texts of every kind in two languages (one also in a third), and
    // many of texts of their own whose names the fields take out of their order.
    static QString CopyLongText() { return QString(40, u'W') + QStringLiteral(" long ") + QString(280, u'x'); }
    void AddCopyDataElements()
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        const std::tuple<const char*, QString, QString> elements[] = {
            {"DA", "Amount", "Betrag"},
            {"DB", "  Plant / Site ", QString::fromUtf8("Gr\u00f6\u00dfe (alt)")},
            {"DC", " ", QString()},
            {"DD", "", "Nur D"},
            {"DF", CopyLongText(), "Lang"},
            {"DU", "Unused", "Unbenutzt"},
        };
        for (const auto& [de, e, d] : elements)
            AddDataElementWithTexts(de, e, d);
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DA', 'F', "
             "'Foreign')");
        // Many data elements of texts of their own, taken by fields in an order other than theirs.
        Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 60) INSERT INTO "
             "DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) SELECT 'P' || (I * 37 % 61), 'DOM', 'E' "
             "FROM N");
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
             "DD_DATAELEMENTNAME, L.ID, 'Text ' || L.ID || ' ' || DD_DATAELEMENTNAME FROM DD_DATAELEMENT, (SELECT "
             "'E' AS ID UNION ALL SELECT 'D') L WHERE DD_DATAELEMENTNAME LIKE 'P%'");
    }
    // The copy's data elements and fields of three tables out of key order, every field with a text in both
    // languages; then the statements AAfter.
    void AddCopyFieldsOutOfKeyOrder(const QStringList& AAfter)
    {
        AddCopyDataElements();
        // T3 between T1's fields and T2's, with T1's texts: twins of T1's names, were the tables not told apart.
        for (const char* t : {"T1", "T2", "T3"})
            Table(QLatin1String(t), "Table");
        const std::tuple<const char*, const char*, const char*> fields[] = {
            {"T1", "A1", "DA"}, {"T3", "A1", "DA"}, {"T1", "B1", "DB"}, {"T3", "F1", "DF"}, {"T1", "F1", "DF"}};
        int posit = 0;
        for (const auto& [t, f, de] : fields) {
            Field(QLatin1String(t), QLatin1String(f), ++posit, false);
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='%1' WHERE DD_TABLENAME='%2' AND "
                                "DD_FIELDNAME='%3'")
                     .arg(QLatin1String(de), QLatin1String(t), QLatin1String(f)));
        }
        Exec("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
             "DD_DATAELEMENTNAME) SELECT 'T2', 'F' || DD_DATAELEMENTNAME, rowid, 'N', 'N', 'DOM', DD_DATAELEMENTNAME "
             "FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE 'P%' ORDER BY DD_DATAELEMENTNAME DESC");
        for (const QString& sql : AAfter)
            Exec(sql);
    }
    QStringList Column(const QString& ASQL)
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
    QString Scalar(const QString& ASQL)
    {
        const QStringList c = Column(ASQL);
        return c.isEmpty() ? QString() : c.first();
    }
    void Run(M AMode)
    {
        TRepoCleanUp c(root, byRows);
        c.Execute(AMode);
    }
    // The statements of a full reorganisation; AFailed tells whether it stopped with an error.
    QStringList RunAllTraced(bool& AFailed)
    {
        QStringList statements;
        AFailed = false;
        const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
        try {
            Run(M::repoCleanUpMode_All);
        } catch (const std::exception&) {
            AFailed = true;
        }
        return statements;
    }
    // Every title below the root, depth first, with "W:"/"E:" before warnings and errors. (The children of
    // every message are gathered in one pass: the tests' logs grow to many thousand messages.)
    QStringList Titles()
    {
        std::unordered_map<const TLogTreeMessageKW*, std::vector<TLogTreeMessageKW*>> children;
        for (int i = 0; i < logs.LogTreeMessagesCount(); ++i) {
            TLogTreeMessageKW* m = logs.LogTreeMessages(i);
            children[m->Parent()].push_back(m);
        }
        QStringList out;
        const std::function<void(const TLogTreeMessageKW*)> below = [&](const TLogTreeMessageKW* AParent) {
            const auto at = children.find(AParent);
            if (at == children.end())
                return;
            for (TLogTreeMessageKW* m : at->second) {
                const QString mark = m->LogResult() == R::ltrWarning ? QStringLiteral("W:")
                                     : m->LogResult() == R::ltrError ? QStringLiteral("E:")
                                                                     : QString();
                out << mark + m->LogTitle();
                below(m);
            }
        };
        below(root);
        return out;
    }
    void Table(const QString& AName, const QString& ADesc)
    {
        Exec(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('%1', 'T')").arg(AName));
        if (!ADesc.isNull())
            Exec(QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('%1', "
                                "'E', '%2')")
                     .arg(AName, ADesc));
    }
    void Field(const QString& ATable, const QString& AName, int APosit, bool AKey, const QString& ADesc = {},
               const QString& ADomain = QStringLiteral("DOM"))
    {
        const char* yn = AKey ? "Y" : "N";
        Exec(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                            "DD_DOMAINNAME) VALUES ('%1', '%2', %3, '%4', '%4', '%5')")
                 .arg(ATable, AName, QString::number(APosit), QLatin1String(yn), ADomain));
        if (!ADesc.isEmpty())
            Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                                "VALUES ('%1', '%2', 'E', '%3')")
                     .arg(ATable, AName, ADesc));
    }
    // The tables T1..T3 with AFields (table, field, data element) in turn; the field OWN has the description
    // AOwnText of its own.
    template <size_t N>
    void TablesOfFields(const std::tuple<const char*, const char*, const char*> (&AFields)[N], const QString& AOwnText)
    {
        for (const char* t : {"T1", "T2", "T3"})
            Table(QLatin1String(t), "Table");
        int posit = 0;
        for (const auto& [t, f, de] : AFields) {
            Field(QLatin1String(t), QLatin1String(f), ++posit, false,
                  QLatin1String(f) == QLatin1String("OWN") ? AOwnText : QString());
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='%1' WHERE DD_TABLENAME='%2' AND "
                                "DD_FIELDNAME='%3'")
                     .arg(QLatin1String(de), QLatin1String(t), QLatin1String(f)));
        }
    }
    // Table T9 with APlain fields, each of its own data element P1.. with texts in E and D: fields of texts of
    // their own, many against the few a case renames.
    void PlainFields(int APlain)
    {
        Table("T9", "Plain");
        Exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                            "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) SELECT "
                            "'P' || I, 'DOM', 'E' FROM N")
                 .arg(APlain));
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
             "DD_DATAELEMENTNAME, L.ID, 'Text ' || L.ID || ' ' || DD_DATAELEMENTNAME FROM DD_DATAELEMENT, (SELECT "
             "'E' AS ID UNION ALL SELECT 'D') L WHERE DD_DATAELEMENTNAME LIKE 'P%'");
        Exec("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
             "DD_DATAELEMENTNAME) SELECT 'T9', DD_DATAELEMENTNAME, rowid, 'N', 'N', 'DOM', DD_DATAELEMENTNAME "
             "FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE 'P%'");
    }
    // Table T1 with the fields F1..F3 of data element DE1, which has a text in the languages E, D and F.
    void FieldsOfOneDataElement()
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('DE1', 'DOM', 'E')");
        for (const char* lang : {"E", "D", "F"})
            Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                                "VALUES ('DE1', '%1', 'Text %1')")
                     .arg(QLatin1String(lang)));
        Table("T1", "Table");
        for (int f = 1; f <= 3; ++f)
            Field("T1", QStringLiteral("F%1").arg(f), f, false);
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME = 'DE1'");
    }
    // A relationship with items given as "parentField>childField" (an empty child field for generic ones).
    void Relat(int AId, const QString& AParent, const QString& AChild, const QStringList& AItems,
               const char* AOrigin = "E")
    {
        Exec(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
                            "DD_RELATTYPE, DD_ORIGIN) VALUES (%1, '%2', '%3', 'I', '%4')")
                 .arg(QString::number(AId), AParent, AChild, QLatin1String(AOrigin)));
        Exec(QStringLiteral("INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                            "(%1, 'E', 'r')")
                 .arg(AId));
        int posit = 1;
        for (const QString& it : AItems) {
            const QString child = it.section(u'>', 1);
            Exec(QStringLiteral("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                                "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (%1, %2, '%3', "
                                "'%4', '%5', %6)")
                     .arg(QString::number(AId), QString::number(posit++), AParent, it.section(u'>', 0, 0), AChild,
                          child.isEmpty() ? QStringLiteral("NULL") : QString(u'\'' + child + u'\'')));
        }
    }

    // Child fields whose parent reference the rules of its items decide (see ParentReferencesAreTheRowWays).
    void ParentReferenceCases()
    {
        for (const char* t : {"P1", "P2", "P3", "C", "D"})
            Table(QLatin1String(t), "x");
        for (const char* t : {"P1", "P2", "P3"}) {
            Field(QLatin1String(t), "K", 1, true);
            Field(QLatin1String(t), "L", 2, true);
        }
        for (const char* f : {"A", "B", "E", "G", "H", "Z"})
            Field("C", QLatin1String(f), 1, *f == 'A' || *f == 'B');
        Field("D", "Y", 1, false);
        Exec("UPDATE DD_FIELD SET DD_PARENT_TABLENAME='OLD', DD_PARENT_FIELDNAME='X' WHERE DD_TABLENAME='D'");
        Exec("UPDATE DD_FIELD SET DD_PARENT_TABLENAME='P9' WHERE DD_TABLENAME='C' AND DD_FIELDNAME='H'");
        // Ties of position on C.E: relationship 21's item is the earlier row, so it wins over 20's.
        Relat(21, "P2", "C", {"K>E"});
        Relat(20, "P1", "C", {"K>E"});
        // C.A: an identifying one (P2: A and B are keys) beats a non-identifying one (P1: Z is none).
        Relat(10, "P1", "C", {"K>A", "L>Z"});
        Relat(11, "P2", "C", {"K>A", "L>B"});
        // C.B: two identifying last members (P3's is followed by a generic item only, whose child field is
        // null) and a non-identifying one: the first in position order, P3's, keeps it.
        Relat(12, "P3", "C", {"K>B", "L>"});
        Relat(13, "P1", "C", {"L>G", "K>B"});
        // C.G: an item whose parent field is null; C.NOFIELD: a child field no field has.
        Relat(14, "P3", "C", {"K>G"});
        Exec("UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_FIELDNAME=NULL WHERE DD_RELATIONSHIP_ID=14");
        Relat(15, "P3", "C", {"K>NOFIELD"});
        // An item left without its relationship still counts; its relationship's type is none.
        Relat(16, "P2", "C", {"L>Z"});
        Exec("DELETE FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID=16");
        Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
             "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (16, 1, 'P2', 'L', 'C', 'Z')");
        // An empty child field and an item without child table are no candidates.
        Relat(17, "P1", "C", {"K>H"});
        Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_FIELDNAME='' WHERE DD_RELATIONSHIP_ID=17");
        Relat(18, "P1", "D", {"K>Y"});
        Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_TABLENAME=NULL WHERE DD_RELATIONSHIP_ID=18");
        Exec("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE='N' WHERE DD_RELATIONSHIP_ID IN (10, 13, 20, 21)");
        // A reference stored as a blob of the right bytes is written again as text; a field whose name is
        // stored as a blob is matched by no item's text.
        Exec("UPDATE DD_FIELD SET DD_PARENT_TABLENAME=CAST('P2' AS BLOB), DD_PARENT_FIELDNAME='K' WHERE "
             "DD_TABLENAME='C' AND DD_FIELDNAME='A'");
        Field("C", "W", 1, false);
        Exec("UPDATE DD_FIELD SET DD_FIELDNAME=CAST('W' AS BLOB) WHERE DD_TABLENAME='C' AND DD_FIELDNAME='W'");
        Relat(19, "P1", "C", {"K>W"});
    }

    // A small repository of odd cases for the relationship sub-steps, run both ways (the tests
    // RelationshipWays...OfOddCasesGiveTheRowWaysRepository).
    struct TRelatWaysCase
    {
        const char* Name;
        std::function<void()> Fill;
        M Mode = M::repoCleanUpMode_ReorgRelationshipsRefFields;
        // Statements run after the first run of the mode, each followed by another run.
        QStringList Then = {};
        // Statements the set-based way runs (true) or leaves out (false), by a part of their text.
        std::vector<std::pair<const char*, bool>> Runs = {};
        // A select of one text column and the rows it gives afterwards, both ways.
        QString Select = {};
        QStringList Rows = {};
        // Titles logged, by their beginning, and how often, both ways.
        std::vector<std::pair<QString, int>> Logged = {};
        // Further checks of the repository and the log (the titles of the runs), both ways.
        std::function<void(const QStringList&)> Check = {};
        // False for a repository only SQLite holds, whose values the row way's objects cannot take (longer than
        // their columns): the set-based way alone.
        bool RowWay = true;
    };
    // Each case into a repository of its own, set-based and row by row (TRepoCleanUp's ARowWay): the whole
    // repository (every DD_ table, every row with its rowid, the schema) and the log are the same both ways.
    void ExpectRelatWaysAlike(const std::vector<TRelatWaysCase>& ACases);

    // Many tables without twins among a few with them: twins of equal texts, of texts the naming rules make
    // equal, of other letters, in one language of a table only, and names renamed in a later pass after a
    // table between them that has none.
    void TwinsAmongManyTables()
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        // Tables without twins: their fields' texts differ, or are equal in different languages only.
        for (int t = 0; t < 60; ++t) {
            const QString table = QStringLiteral("X1_%1").arg(t, 3, 10, QChar(u'0'));
            Table(table, "Plain");
            Field(table, "A", 1, false, QStringLiteral("Text %1").arg(t));
            Field(table, "B", 2, false, QStringLiteral("Other %1").arg(t));
            Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                                "VALUES ('%1', 'B', 'D', 'Text %2')")
                     .arg(table)
                     .arg(t));
        }
        const std::pair<const char*, QStringList> twins[] = {
            // Equal texts; the second pass numbers X1's "Amount|2" twins, after which X2's first twin follows a
            // name equal to its own without regard to case (the tables X1_... lie between them).
            {"X1", {"AMOUNT1=E:Amount", "AMOUNT2=E:Amount", "Z=E:Amount|2"}},
            {"X2", {"AMOUNT1=E:amount", "AMOUNT3=E:amount", "Y=E:amount|3"}},
            // Texts that only the naming rules make equal.
            {"X3", {"TOTAL1=E:Total", "TOTAL2=E:Total ", "PLANT1=E:  Plant / Site ", "PLANT2=E:Plant/Site"}},
            // Twins in the second language only.
            {"X4", {"A=E:First", "B=E:Second", "A=D:Gleich", "B=D:Gleich"}},
            // Other letters, in the table's name and in the texts, with twins and without.
            {"T\u00c4B", {"S1=E:Gr\u00f6\u00dfe", "S2=E:Gr\u00f6\u00dfe", "S3=E:Other"}},
            {"T\u00d6B", {"S1=E:Eins", "S2=E:Zwei"}},
            {"X5", {"S1=E:Gr\u00f6\u00dfe (alt)", "S2=E:Gr\u00f6\u00dfe {alt}"}},
        };
        for (const auto& [table, fields] : twins) {
            const QString t = QString::fromUtf8(table);
            Table(t, "x");
            int posit = 0;
            for (const QString& f : fields) {
                const QString field = f.section(u'=', 0, 0), lang = f.section(u'=', 1).section(u':', 0, 0);
                if (lang == "E")
                    Field(t, field, ++posit, false);
                Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                    "SHORT_DESC) VALUES ('%1', '%2', '%3', '%4')")
                         .arg(t, field, lang, f.section(u':', 1)));
            }
        }
    }
    // Four tables of eight fields, their texts twins two by two and the tables' texts twins in one language,
    // descriptions of a domain and a data element besides; then the statements AChanges.
    void TwinsTwoByTwo(const QStringList& AChanges)
    {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        Exec("INSERT INTO DD_DOMAIN_DESC (DD_DOMAINNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DOM', 'E', 'Amount')");
        Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME) VALUES ('DE', 'DOM')");
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DE', 'D', "
             "'Betrag')");
        // Four tables of eight fields, the texts twins two by two and the tables' texts twins in one language.
        for (int t = 1; t <= 4; ++t) {
            const QString table = QStringLiteral("T%1").arg(t);
            Table(table, t <= 3 ? QStringLiteral("Table") : QStringLiteral("Table %1").arg(t));
            for (int f = 1; f <= 8; ++f) {
                const QString field = QStringLiteral("F%1").arg(f);
                Field(table, field, f, f == 1, QStringLiteral("Amount %1").arg((f + 1) / 2));
                Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                    "SHORT_DESC) VALUES ('%1', '%2', 'D', 'Betrag')")
                         .arg(table, field));
            }
        }
        for (const QString& c : AChanges)
            Exec(c);
    }
    // Every DD_ table, each row (its rowid first) as its columns' SQL literals, sorted.
    // (Read straight through the connection's handle: the tests dump whole repositories many times.)
    QStringList DumpAll()
    {
        DacConnection& db = dm->dbRepo().Dac();
        const auto column = [&db](const QString& ASQL) {
            DacSQLiteCursor c(db, ASQL);
            QStringList out;
            while (c.Next())
                out << c.Str(0);
            return out;
        };
        QStringList out;
        for (const QString& t : column("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'DD\\_%' "
                                       "ESCAPE '\\' ORDER BY name")) {
            QStringList quoted{"rowid"};
            for (const QString& c : column("SELECT name FROM pragma_table_info('" + t + "') ORDER BY cid"))
                quoted << "quote(" + c + ")";
            QStringList rows = column("SELECT " + quoted.join("||'|'||") + " FROM " + t);
            rows.sort();
            for (const QString& r : rows)
                out << t + ": " + r;
        }
        return out;
    }
    // Runs AMode on a repository AFill builds, once the set-based way and once row by row (each in a
    // repository of its own), and answers both results of ADump (a select of one text column) and both logs'
    // titles.
    struct TBothWays
    {
        QStringList SetBased, RowWay, SetTitles, RowTitles;
    };
    TBothWays BothWays(const std::function<void()>& AFill, M AMode, const QString& ADump)
    {
        TBothWays out;
        AFill();
        Run(AMode);
        out.SetBased = Column(ADump);
        out.SetTitles = Titles();
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-both-ways-%1.sqlite").arg(repos)));
        byRows = true;
        const auto back = qScopeGuard([this] { byRows = false; });
        AFill();
        Run(AMode);
        out.RowWay = Column(ADump);
        out.RowTitles = Titles().mid(out.SetTitles.size());
        return out;
    }

    static inline std::unique_ptr<QTemporaryDir> suiteDir;
    static inline std::unique_ptr<TdmFrmTalvex> suiteDm;
    static inline int repos = 0;
    QTemporaryDir dir;
    TdmFrmTalvex* dm = nullptr;
    // Whether Run cleans the SQLite repository up row by row, as a server's.
    bool byRows = false;
    TLogTreeMessageListKW logs;
    TLogTreeMessageKW* root = nullptr;
};

TEST_F(RepoCleanUp, ModeTextsNameEveryMode)
{
    EXPECT_EQ(RepoCleanUpModeText(M::repoCleanUpMode_Sync_Field_DD_DomainName), "Sync DD_FIELD DomainName");
    EXPECT_EQ(RepoCleanUpModeText(M::repoCleanUpMode_All), "Full Repository Check and Reorganisation");
    EXPECT_EQ(RepoCleanUpModeText(M::repoCleanUpMode_DropDBMSStatistics), "Drop DBMS Statistics for the Repository");
    EXPECT_EQ(RepoCleanUpModeByName("repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete"),
              M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete);
    EXPECT_EQ(RepoCleanUpModeByName("repoCleanUpMode_DropDBMSStatistics"), M::repoCleanUpMode_DropDBMSStatistics);
    EXPECT_THROW(RepoCleanUpModeByName("repoCleanUpMode_Nothing"), std::exception);
    EXPECT_EQ(TRepoCleanUp::CutToStoredLength(QStringLiteral("abc"), -5), QString());
    EXPECT_EQ(TRepoCleanUp::CutToStoredLength(QStringLiteral("Kundennummer"), 5), "Kunde");
    // Stored length, not characters: a two-byte letter does not fit in one byte.
    EXPECT_EQ(TRepoCleanUp::CutToStoredLength(QStringLiteral("\u00e4b"), 1), QString());
}

TEST_F(RepoCleanUp, StatisticsOnAnotherServerChangeNothing)
{
    TalvexRepoSetting->RepoServerType = TSQLServerTypeKW::SQLServerOracle;
    Run(M::repoCleanUpMode_DropDBMSStatistics);
    TalvexRepoSetting->RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    EXPECT_EQ(Titles(), (QStringList{"Repository Reorganisation process [Drop DBMS Statistics for the Repository]",
                                     "Repository Reorganisation finished"}));
    Run(M::repoCleanUpMode_CreateDBMSStatistics);
    EXPECT_TRUE(Titles().contains("create statistics"));
    EXPECT_FALSE(Titles().contains("E:Repository Reorganisation failed"));
}

// After a reorganisation (or when a step asks for a sample) the statistics are taken from a sample and the
// connection keeps its own sample size; asked for by themselves, they count every row.
TEST_F(RepoCleanUp, StatisticsAfterAReorganisationComeFromASampleAndAskedForCountEveryRow)
{
    Table("T", "Table");
    Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000) INSERT INTO DD_FIELD "
         "(DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY) SELECT 'T', 'F' || I, I, 'N', 'N' FROM N");
    Exec("PRAGMA analysis_limit = 7");
    Run(M::repoCleanUpMode_AfterRepoImport);
    EXPECT_FALSE(Titles().contains("E:Repository Reorganisation failed"));
    EXPECT_EQ(Scalar("PRAGMA analysis_limit"), "7");
    EXPECT_FALSE(Scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'XPKDD_FIELD'").isEmpty());
    Exec("PRAGMA analysis_limit = 0");
    Run(M::repoCleanUpMode_CreateDBMSStatistics);
    EXPECT_TRUE(Scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'XPKDD_FIELD'").startsWith("5000 "));
    // Asked for by a step that only refreshes them after its own writes: from a sample again.
    {
        TRepoCleanUp c(root, byRows);
        c.SetSampledStatistics(true);
        c.Execute(M::repoCleanUpMode_CreateDBMSStatistics);
    }
    EXPECT_EQ(Scalar("PRAGMA analysis_limit"), "0");
    EXPECT_FALSE(Scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'XPKDD_FIELD'").startsWith("5000 "));
    EXPECT_FALSE(Scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'XPKDD_FIELD'").isEmpty());
}

TEST_F(RepoCleanUp, TableDescriptionsAreFilledForEveryLanguage)
{
    Table("KNA1", " ");
    Table("MARA", QString());
    Run(M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages);
    EXPECT_EQ(Column("SELECT DD_TABLENAME||'/'||DD_LANGUAGE_ID||'/'||SHORT_DESC FROM DD_TABLE_DESC ORDER BY 1"),
              (QStringList{"KNA1/D/KNA1", "KNA1/E/KNA1", "MARA/D/MARA", "MARA/E/MARA"}));
    const QStringList t = Titles();
    EXPECT_TRUE(t.contains("DD_TABLE_DESC: insert description text for all languages"));
    // E lacked MARA only, D lacked both.
    EXPECT_EQ(t.count("total No of records written: 1"), 1);
    EXPECT_EQ(t.count("total No of records written: 2"), 1);
}

TEST_F(RepoCleanUp, FullReorganisationMakesNamesUniqueKeysFirstAndIndexesComplete)
{
    Table("KNA1", "Customer");
    Table("KNB1", "Customer");
    // Table names longer than a name may be: the cut length would be negative.
    const QString longName = QString(70, u'X');
    Table(longName + "1", "Customer");
    Table(longName + "2", "Customer");
    Field("KNA1", "MANDT", 1, true, "Client");
    Field("KNA1", "KUNNR_A", 2, false, "Customer");
    Field("KNA1", "KUNNR_B", 3, false, "Customer");
    Field("KNB1", "A", 1, false);
    Field("KNB1", "B", 2, false);
    Field("KNB1", "K1", 3, true);
    Field("KNB1", "C", 4, false);
    Field("KNB1", "K2", 5, true);
    Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");

    Run(M::repoCleanUpMode_All);

    EXPECT_EQ(
        Column("SELECT LOGICAL_UNIQUENAME FROM DD_TABLE_DESC WHERE DD_LANGUAGE_ID='E' AND DD_TABLENAME LIKE 'KN%' "
               "ORDER BY 1"),
        (QStringList{"Customer|KNA1", "Customer|KNB1"}));
    EXPECT_EQ(Column("SELECT LOGICAL_UNIQUENAME FROM DD_FIELD_DESC WHERE DD_LANGUAGE_ID='E' AND DD_TABLENAME='KNA1' "
                     "ORDER BY 1"),
              (QStringList{"Client", "Customer|A", "Customer|B"}));
    // Both languages got every field's description.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC WHERE DD_LANGUAGE_ID='D'"), "8");
    EXPECT_EQ(
        Column("SELECT LOGICAL_UNIQUENAME FROM DD_TABLE_DESC WHERE DD_LANGUAGE_ID='E' AND DD_TABLENAME LIKE 'XX%' "
               "ORDER BY 1"),
        (QStringList{"|" + longName + "1", "|" + longName + "2"}));
    // Key columns first, the others behind them, each group in its old order.
    EXPECT_EQ(Column("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='KNB1' ORDER BY POSIT"),
              (QStringList{"K1", "K2", "A", "B", "C"}));
    EXPECT_EQ(Column("SELECT POSIT FROM DD_FIELD WHERE DD_TABLENAME='KNB1' ORDER BY POSIT"),
              (QStringList{"1", "2", "3", "4", "5"}));
    // Missing primary keys come from the key flags.
    EXPECT_EQ(Column("SELECT DD_FIELDNAME||'/'||POSIT||'/'||DESCENDING FROM DD_INDEXITEM WHERE DD_TABLENAME='KNB1' AND "
                     "DD_INDEXNAME='PK$' ORDER BY POSIT"),
              (QStringList{"K1/1/N", "K2/2/N"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_INDEX WHERE DD_INDEXTYPE='P'"), "2");
    // The auxiliary index is gone again.
    EXPECT_FALSE(dm->dbRepo().SchemaIndexExists("DD_FIELD_DESC", "XXLKDD_FIELD_DESC"));
    const QStringList t = Titles();
    EXPECT_TRUE(t.contains("Repository Reorganisation finished"));
    EXPECT_FALSE(t.contains("Repository Reorganisation failed"));
    EXPECT_TRUE(t.contains("Total No of Tables sorted: 1"));
}

TEST_F(RepoCleanUp, EmptyTreeBranchesGoLeafFirst)
{
    Exec("INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1)");
    Exec("INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, DELETEIFHASNOCHILDS) VALUES (1, 1, 'N')");
    Exec("INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, DELETEIFHASNOCHILDS) VALUES (1, 2, 'Y')");
    const auto node = [&](int AId, int AClass, int AParent) {
        Exec(QStringLiteral("INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, DD_TREENODECLASS_ID, HAS_CHILDNODES, "
                            "HAS_TREENODE_TABLES, HAS_TREENODE_VIEWS) VALUES (1, %1, %2, 'N', 'N', 'N')")
                 .arg(AId)
                 .arg(AClass));
        if (AParent)
            Exec(QStringLiteral(
                     "INSERT INTO DD_TREESTRUCT (DD_TREE_ID, DD_PARENTNODE_ID, DD_CHILDNODE_ID) VALUES (1, %1, "
                     "%2)")
                     .arg(AParent)
                     .arg(AId));
    };
    node(1, 1, 0); // root, kept
    node(2, 2, 1); // empty branch of three levels
    node(3, 2, 2);
    node(4, 2, 3);
    node(5, 2, 1); // holds a table
    Exec("INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 5, 'KNA1')");
    Run(M::repoCleanUpMode_TreeNodes);
    EXPECT_EQ(Column("SELECT DD_TREENODE_ID||HAS_CHILDNODES||HAS_TREENODE_TABLES FROM DD_TREENODE ORDER BY 1"),
              (QStringList{"1YN", "5NY"}));
    EXPECT_EQ(Column("SELECT DD_CHILDNODE_ID FROM DD_TREESTRUCT"), QStringList{"5"});
    const QStringList t = Titles();
    EXPECT_EQ(t.count("delete 1 empty nodes"), 3);
    EXPECT_TRUE(t.contains("cleanup TreeNodes / Loop: 4"));
    EXPECT_FALSE(t.contains("cleanup TreeNodes / Loop: 5"));
    // Every node has its descriptions in both languages.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_TREENODE_DESC"), "4");
}

TEST_F(RepoCleanUp, ATreeDeeperThanTheLoopLimitEndsWithAWarning)
{
    Exec("INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1)");
    Exec("INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, DELETEIFHASNOCHILDS) VALUES (1, 2, 'Y')");
    // An empty chain of 23 nodes: one leaf goes per loop.
    for (int id = 1; id <= 23; ++id) {
        Exec(QStringLiteral("INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, DD_TREENODECLASS_ID, HAS_CHILDNODES, "
                            "HAS_TREENODE_TABLES, HAS_TREENODE_VIEWS) VALUES (1, %1, 2, 'N', 'N', 'N')")
                 .arg(id));
        if (id > 1)
            Exec(QStringLiteral(
                     "INSERT INTO DD_TREESTRUCT (DD_TREE_ID, DD_PARENTNODE_ID, DD_CHILDNODE_ID) VALUES (1, %1, "
                     "%2)")
                     .arg(id - 1)
                     .arg(id));
    }
    Run(M::repoCleanUpMode_TreeNodes);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_TREENODE"), "2");
    const QStringList t = Titles();
    EXPECT_EQ(t.count("delete 1 empty nodes"), TRepoCleanUp::TreeNodeLoopLimit);
    EXPECT_TRUE(t.contains("W:tree cleaning was not fully successful (limit of Loops reached)"));
    EXPECT_TRUE(t.contains("Repository Reorganisation finished"));
}

TEST_F(RepoCleanUp, ViewFieldsInheritDataElementsLevelByLevel)
{
    Table("KNA1", "Customer");
    Field("KNA1", "KUNNR", 1, true);
    Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='KUNNR' WHERE DD_FIELDNAME='KUNNR'");
    Exec("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'V1')");
    Exec("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'V2')");
    Exec("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'V3')");
    Exec("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, DD_TABLENAME, "
         "DD_FIELDNAME) VALUES ('DB', 'V1', 'F', 1, 'TB', 'KNA1', 'KUNNR')");
    Exec("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, "
         "DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, DD_PARENT_VIEWFIELDNAME) VALUES ('DB', 'V2', 'F', 1, 'VW', 'DB', "
         "'V1', "
         "'F')");
    Exec("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, "
         "DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, DD_PARENT_VIEWFIELDNAME) VALUES ('DB', 'V3', 'F', 1, 'VW', 'DB', "
         "'V2', "
         "'F')");
    Run(M::repoCleanUpMode_All);
    EXPECT_EQ(Column("SELECT DD_DATAELEMENTNAME FROM DD_VIEWFIELD ORDER BY DD_VIEWNAME"),
              (QStringList{"KUNNR", "KUNNR", "KUNNR"}));
    const QStringList t = Titles();
    EXPECT_TRUE(t.contains("ViewFields (Pass 0 / Links to DB-Fields): scanned 1 updated 1"));
    EXPECT_TRUE(t.contains("ViewFields (Pass 1 / Links to other ViewFields): scanned 2 updated 1"));
    EXPECT_TRUE(t.contains("ViewFields (Pass 2 / Links to other ViewFields): scanned 1 updated 1"));
    EXPECT_TRUE(t.contains("ViewFields (Pass 3 / Links to other ViewFields): scanned 0 updated 0"));
}

TEST_F(RepoCleanUp, TwinRelationshipsGoWithTheirItemsAndReferencesFollowTheItems)
{
    Table("KNA1", "Customer");
    Table("VBAK", "Order");
    Field("KNA1", "KUNNR", 1, true);
    Field("VBAK", "VBELN", 1, true);
    Field("VBAK", "KUNNR", 2, false);
    // Three identical relationships between the same tables.
    for (int id : {1, 2, 3})
        Relat(id, "KNA1", "VBAK", {"KUNNR>KUNNR"});
    // A relationship whose only item has no child field: only generic or constant items.
    Relat(4, "KNA1", "KNA1", {"KUNNR>"});
    Run(M::repoCleanUpMode_ReorgRelationshipsRefFields);
    EXPECT_EQ(Column("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP ORDER BY 1"), (QStringList{"1", "4"}));
    // Nothing of the deleted ones is left behind.
    EXPECT_EQ(Column("SELECT DISTINCT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM ORDER BY 1"),
              (QStringList{"1", "4"}));
    EXPECT_EQ(Column("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP_DESC ORDER BY 1"), (QStringList{"1", "4"}));
    // The child field is no key field: non-identifying.
    EXPECT_EQ(Scalar("SELECT DD_RELATTYPE FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID=1"), "N");
    EXPECT_EQ(Scalar("SELECT DD_PARENT_TABLENAME||'.'||DD_PARENT_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME='VBAK' AND "
                     "DD_FIELDNAME='KUNNR'"),
              "KNA1.KUNNR");
    const QStringList t = Titles();
    EXPECT_TRUE(t.contains("deleted : 1 relationships"));
    EXPECT_TRUE(t.contains("deleted in Pass 2: 1 relationships"));
    EXPECT_TRUE(t.contains("delete Relationship: / Parent table: 'KNA1' / Child table: 'VBAK' / Relationship ID: '2'"));
    EXPECT_TRUE(
        t.contains("W:Warning: Relationships with only generic or constant Items exist. e.g Relationship_ID: '4' "
                   "/ Parent-Table: 'KNA1' / Child-Table: 'KNA1'"));
    EXPECT_TRUE(t.contains("Total No of Parent-Table/-Field references written: 1"));
}

// A disk that fills while the full run hands its pages to the file: the failure is the disk's, told as such.
TEST_F(RepoCleanUp, AFullDiskMetWhileThePagesAreHandedOverIsReportedAsSuch)
{
    talvex::test::TFullDiskVfs disk;
    // Opened through the full disk's file layer; closed before the layer ends.
    NewRepository(dir.filePath("repo-full-disk.sqlite"));
    const auto close = qScopeGuard([this] { dm->DBRepoClose(); });
    Table("KNA1", "Customer");
    Field("KNA1", "KUNNR", 1, true);
    Field("KNA1", "NAME1", 2, false);
    TRepoCleanUp::PagesHandedOver() = 0;
    disk.SetFull(true);
    EXPECT_THROW(Run(M::repoCleanUpMode_All), std::exception);
    disk.SetFull(false);
    EXPECT_EQ(TRepoCleanUp::PagesHandedOver(), 0);
    QString message;
    for (int i = 0; i < logs.LogTreeMessagesCount(); ++i)
        if (logs.LogTreeMessages(i)->LogTitle() == "Repository Reorganisation failed")
            message = logs.LogTreeMessages(i)->LogMessage().join('\n');
    EXPECT_EQ(message.toStdString(), "Error: database or disk is full");
}

TEST_F(RepoCleanUp, IdentifyingAndLastMembersWinTheParentReference)
{
    for (const char* t : {"P1", "P2", "P3", "C"})
        Table(QLatin1String(t), "x");
    Field("P1", "K", 1, true);
    Field("P1", "L", 2, true);
    Field("P2", "K", 1, true);
    Field("P2", "L", 2, true);
    Field("P3", "K", 1, true);
    Field("C", "A", 1, true);
    Field("C", "B", 2, true);
    Field("C", "Z", 3, false);
    // A: P1 non-identifying (C.Z is no key) against P2 identifying; B: two identifying, the last member wins.
    Relat(10, "P1", "C", {"K>A", "L>Z"});
    Relat(11, "P2", "C", {"K>A", "L>B"});
    Relat(12, "P3", "C", {"K>B"});
    Run(M::repoCleanUpMode_ReorgRelationshipsRefFields);
    EXPECT_EQ(Column("SELECT DD_FIELDNAME||'>'||DD_PARENT_TABLENAME||'.'||DD_PARENT_FIELDNAME FROM DD_FIELD WHERE "
                     "DD_TABLENAME='C' AND DD_PARENT_TABLENAME IS NOT NULL ORDER BY 1"),
              (QStringList{"A>P2.K", "B>P3.K", "Z>P1.L"}));
    Run(M::repoCleanUpMode_RecalcNoOfTableRelats);
    EXPECT_EQ(Scalar("SELECT NUMBER_OF_PARENT_TABLES FROM DD_TABLE WHERE DD_TABLENAME='C'"), "3");
    EXPECT_EQ(Scalar("SELECT NUMBER_OF_CHILD_TABLES FROM DD_TABLE WHERE DD_TABLENAME='P1'"), "1");
}

TEST_F(RepoCleanUp, AFailingStatementFailsTheModeAfterLoggingIt)
{
    Table("KNA1", "Customer");
    Table("VBAK", "Order");
    Relat(1, "KNA1", "VBAK", {"KUNNR>KUNNR"});
    Run(M::repoCleanUpMode_RecalcNoOfTableRelats);
    EXPECT_EQ(Scalar("SELECT NUMBER_OF_PARENT_TABLES FROM DD_TABLE WHERE DD_TABLENAME='VBAK'"), "1");
    Exec("ALTER TABLE DD_RELATIONSHIP RENAME TO DD_RELATIONSHIP_GONE");
    EXPECT_THROW(Run(M::repoCleanUpMode_RecalcNoOfTableRelats), std::exception);
    EXPECT_EQ(Scalar("SELECT NUMBER_OF_PARENT_TABLES FROM DD_TABLE WHERE DD_TABLENAME='VBAK'"), "0");
    const QStringList t = Titles();
    EXPECT_TRUE(t.contains("E:Exception occured!"));
    EXPECT_TRUE(t.contains("E:Repository Reorganisation failed"));
    bool sqlShown = false;
    for (int i = 0; i < logs.LogTreeMessagesCount(); ++i)
        if (logs.LogTreeMessages(i)->LogMessage().join('\n').contains("SQL Execute failed!"))
            sqlShown = true;
    EXPECT_TRUE(sqlShown);
}

// The counters count relationships by their ids: in a repository whose schema lets a relationship go without
// one, that relationship is not counted; with ids throughout every relationship is.
TEST_F(RepoCleanUp, RelationshipCountersCountTheRelationshipsWithAnId)
{
    Table("KNA1", "Customer");
    Table("VBAK", "Order");
    Relat(1, "KNA1", "VBAK", {"KUNNR>KUNNR"});
    Relat(2, "KNA1", "VBAK", {"KUNNR>KUNNR"});
    Relat(3, "VBAK", "KNA1", {"VBELN>VBELN"});
    const auto counters = [this] {
        return Column("SELECT DD_TABLENAME || '=' || NUMBER_OF_PARENT_TABLES || '/' || NUMBER_OF_CHILD_TABLES FROM "
                      "DD_TABLE ORDER BY 1");
    };
    Run(M::repoCleanUpMode_RecalcNoOfTableRelats);
    EXPECT_EQ(counters(), (QStringList{"KNA1=1/2", "VBAK=2/1"}));
    // The same table without its constraints (the views on it are left as they are).
    Exec("PRAGMA legacy_alter_table = ON");
    Exec("CREATE TABLE DD_RELATIONSHIP_LOOSE AS SELECT * FROM DD_RELATIONSHIP");
    Exec("DROP TABLE DD_RELATIONSHIP");
    Exec("ALTER TABLE DD_RELATIONSHIP_LOOSE RENAME TO DD_RELATIONSHIP");
    Exec("PRAGMA legacy_alter_table = OFF");
    Exec("CREATE INDEX XIE2DD_RELATIONSHIP ON DD_RELATIONSHIP(DD_CHILD_TABLENAME)");
    Exec("UPDATE DD_RELATIONSHIP SET DD_RELATIONSHIP_ID = NULL WHERE DD_RELATIONSHIP_ID = 2");
    Run(M::repoCleanUpMode_RecalcNoOfTableRelats);
    EXPECT_EQ(counters(), (QStringList{"KNA1=1/1", "VBAK=1/1"}));
}

// Fields as an extraction leaves them, all without domain: the sync builds the domain index anew, and it
// holds every field's new domain.
TEST_F(RepoCleanUp, ExtractedFieldsTakeTheirDomainsAndTheDomainIndexFollows)
{
    Table("KNA1", "Customer");
    for (int i = 0; i < 4; ++i)
        Field("KNA1", QStringLiteral("F%1").arg(i), i + 1, i == 0);
    Exec("UPDATE DD_FIELD SET DD_DOMAINNAME = NULL, DD_DATAELEMENTNAME = CASE WHEN POSIT < 4 THEN 'KUNNR' END");
    Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('KUNNR', 'KUNNR', 'E')");
    Run(M::repoCleanUpMode_Sync_Field_DD_DomainName);
    EXPECT_EQ(Column("SELECT DD_FIELDNAME || '=' || IFNULL(DD_DOMAINNAME, '-') FROM DD_FIELD ORDER BY 1"),
              (QStringList{"F0=KUNNR", "F1=KUNNR", "F2=KUNNR", "F3=-"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD INDEXED BY XIE2DD_FIELD WHERE DD_DOMAINNAME = 'KUNNR'"), "3");
    EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(RepoCleanUp, ImportReorganisationDropsStaleSubjectAreaMembersAndSyncsDomains)
{
    Table("KNA1", "Customer");
    Field("KNA1", "KUNNR", 1, true);
    Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='KUNNR', DD_DOMAINNAME='OLD'");
    Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('KUNNR', 'KUNNR', 'E')");
    Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_LOOKUP_ENTITYNAME, DD_ORIGIN) VALUES ('KUNNR', 'NOTABLE', 'E')");
    Exec("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'S')");
    Exec("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'KNA1')");
    Exec("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'GONE')");
    Run(M::repoCleanUpMode_AfterRepoImport);
    EXPECT_EQ(Column("SELECT DD_TABLENAME FROM DD_SUBJECTAREA_TABLE"), QStringList{"KNA1"});
    EXPECT_EQ(Scalar("SELECT DD_DOMAINNAME FROM DD_FIELD"), "KUNNR");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_LOOKUP_ENTITYNAME IS NOT NULL"), "0");
    // The field is key but no primary key exists: the final check says so.
    EXPECT_TRUE(Titles().contains("W:Warning: Fields with wrong Key-Flags exist. e.g Table: 'KNA1' / Field: 'KUNNR'"));
}

} // namespace

// The set-based ways of a SQLite repository give the row way's repository, row for row with rowids, on a table of
// fixtures that hold the cases the rules treat specially. The first, run twice, holds: descriptions shared
// within a table and across tables, differing in case only, empty or blank, missing in one language, long
// enough to be cut, equal to names the passes make (so that later passes number them, with the number
// carried from one table's last candidate to the next table's first), field names with common prefixes,
// key fields behind other fields, and view fields of two views whose duplicates form one group.
TEST_F(RepoCleanUp, TheSetBasedWaysGiveTheRowWaysRepository)
{
    const auto fill = [this] {
        const QStringList texts{"Amount",
                                "AMOUNT",
                                "amount",
                                "Amount|1",
                                "Amount|2",
                                "Amount|AMT",
                                "Amount|A",
                                "",
                                " ",
                                QString(),
                                "Customer",
                                "Customer|T01",
                                QString(70, u'L') + "ong"};
        const QStringList names{"AMOUNT1", "AMOUNT2", "AMOUNTX", "AMT", "A", "AB", "ABC", "KEY1", "KEY2", "F|1"};
        quint32 seed = 7;
        const auto next = [&seed](int AMod) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<quint32>(AMod));
        };
        const auto quoted = [](const QString& AText) {
            return AText.isNull() ? QStringLiteral("NULL") : u'\'' + AText + u'\'';
        };
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (int e = 0; e < 6; ++e) {
            Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES "
                                "('DE%1', 'DOM', 'E')")
                     .arg(e));
            for (const char* lang : {"E", "D"})
                if (e != 5 || *lang == 'E')
                    Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, "
                                        "SHORT_DESC) VALUES ('DE%1', '%2', %3)")
                             .arg(QString::number(e), QLatin1String(lang), quoted(texts.at(e % 4 == 3 ? 7 : e))));
        }
        // A data element whose text is a blank in one language (copied as it is) and null in the other.
        Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('DE6', 'DOM', 'E')");
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DE6', 'E', ' "
             "')");
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DE6', 'D', "
             "NULL)");
        for (int t = 0; t < 14; ++t) {
            const QString table = QStringLiteral("T%1").arg(t, 2, 10, QChar(u'0'));
            Table(table, texts.at((t * 5) % texts.size()));
            QStringList used;
            for (int f = 0; f < 8; ++f) {
                const QString field = names.at(next(static_cast<int>(names.size())));
                if (used.contains(field))
                    continue;
                used << field;
                const int d = next(static_cast<int>(texts.size()) + 2);
                Field(table, field, f + 1, field.startsWith(u'K') || (f == 5 && t % 3 == 0),
                      d < texts.size() ? texts.at(d) : QString());
                Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='DE%1' WHERE DD_TABLENAME='%2' AND "
                                    "DD_FIELDNAME='%3'")
                         .arg(QString::number(next(7)), table, field));
                if (next(4) == 0)
                    Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                        "SHORT_DESC) VALUES ('%1', '%2', 'D', %3)")
                             .arg(table, field, quoted(texts.at(next(static_cast<int>(texts.size()))))));
            }
        }
        // The second pass numbers X1's "Amount|2" twins into "Amount|3"; X2's first twin then follows a
        // name equal to its own without regard to case, so it is the one that gets the number.
        Table("X1", "x");
        Field("X1", "AMOUNT1", 1, false, "Amount");
        Field("X1", "AMOUNT2", 2, false, "Amount");
        Field("X1", "Z", 3, false, "Amount|2");
        Table("X2", "x");
        Field("X2", "AMOUNT1", 1, false, "amount");
        Field("X2", "AMOUNT3", 2, false, "amount");
        Field("X2", "Y", 3, false, "amount|3");
        // Two descriptions that differ only in a trailing blank give one name: twins all the same.
        Table("X4", "x");
        Field("X4", "TOTAL1", 1, false, "Total");
        Field("X4", "TOTAL2", 2, false, "Total ");
        // Descriptions that the naming rules make equal (blanks around a slash, brackets, a trailing bracket),
        // of ASCII and beyond it, for fields and for tables (named to stay out of the rows dropped below), and
        // control characters that are blanks to the trimming and one that is not.
        Table("W1", "Net Value - Doc. Currency");
        Table("W2", "Net Value-Doc-Currency");
        const char* w1Texts[] = {"  Plant / Site ", "Plant/Site", "Gr\u00f6\u00dfe (alt)", "Gr\u00f6\u00dfe {alt}",
                                 "Amount (", "Amount", "\"Key\": value", "\tTab (x)\v", "Unit\x1f "};
        const char* w1Fields[] = {"PLANT1", "PLANT2", "SIZE1", "SIZE2", "AMT1", "AMT2", "KEYV", "TAB1", "CTL1"};
        for (int i = 0; i < 9; ++i)
            Field("W1", w1Fields[i], i + 1, false, QString::fromUtf8(w1Texts[i]));
        // Table twins in two languages whose second pass in the first language (D) ends with the name that the
        // second language's first candidate has: which of its twins gets the number depends on the languages
        // being taken in their order.
        for (const char* t : {"Q1", "Q2", "QB"})
            Exec(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('%1', 'T')").arg(t));
        for (const auto& [t, lang, text] : {std::tuple{"Q1", "D", "Dup"}, std::tuple{"Q2", "D", "Dup"},
                                            std::tuple{"QB", "D", "Dup|Q1"}, std::tuple{"Q1", "E", "Dup"},
                                            std::tuple{"Q2", "E", "Dup"}, std::tuple{"QB", "E", "Dup|Q2"}})
            Exec(QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('%1', "
                                "'%2', '%3')")
                     .arg(QLatin1String(t), QLatin1String(lang), QLatin1String(text)));
        // Fields whose data elements the merge of names meets at its edges: names before and after all
        // others, one of non-ASCII letters (ordered by its bytes), one with a text in a language the
        // repository lacks, a description no field uses, and a name stored as a blob, which no text matches.
        const std::pair<const char*, const char*> elements[] = {
            {"AAA", "First"}, {"\u00c4DE", "Umlaut"}, {"ZZZ", "Last"}, {"DE3X", "Unused"}};
        for (const auto& [de, text] : elements) {
            Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES "
                                "('%1', 'DOM', 'E')")
                     .arg(QString::fromUtf8(de)));
            for (const char* lang : {"E", "D"})
                Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, "
                                    "SHORT_DESC) VALUES ('%1', '%2', '%3 %2')")
                         .arg(QString::fromUtf8(de), QLatin1String(lang), QLatin1String(text)));
        }
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('DE5', 'F', "
             "'Foreign')");
        Table("X5", "x");
        const char* x5Elements[] = {"ZZZ", "AAA", "\u00c4DE", "DE5", "AAA"};
        for (int i = 0; i < 5; ++i) {
            Field("X5", QStringLiteral("E%1").arg(i), i + 1, false);
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='%1' WHERE DD_TABLENAME='X5' AND "
                                "DD_FIELDNAME='E%2'")
                     .arg(QString::fromUtf8(x5Elements[i]), QString::number(i)));
        }
        Field("X5", "B", 6, false);
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME=CAST('DE1' AS BLOB) WHERE DD_TABLENAME='X5' AND "
             "DD_FIELDNAME='B'");
        // Relationships each deletion pass takes: twins, a doubled child member, an identifying one beside a
        // rule-based one of the same child table, and members whose domains differ in type.
        Exec("UPDATE DD_DOMAIN SET DD_DATATYPE='C', DATA_LENGTH=10, DATA_DECIMALS=0 WHERE DD_DOMAINNAME='DOM'");
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DATA_LENGTH, DATA_DECIMALS, DD_ORIGIN) VALUES "
             "('DOMY', 'N', 5, 0, 'E')");
        Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('DEY', 'DOMY', 'E')");
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='DEY' WHERE DD_TABLENAME='X2' AND DD_FIELDNAME='AMOUNT1'");
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='DE0' WHERE DD_TABLENAME='X1' AND DD_FIELDNAME='AMOUNT1'");
        Relat(1, "X1", "X2", {"AMOUNT1>AMOUNT3"});
        Relat(2, "X1", "X2", {"AMOUNT1>AMOUNT3"});
        Relat(3, "X1", "X2", {"AMOUNT1>AMOUNT3"});
        Relat(4, "X2", "X1", {"AMOUNT1>Z", "AMOUNT3>Z"});
        Field("X2", "K", 4, true);
        Relat(5, "X1", "X2", {"AMOUNT1>K"}, "RR");
        Relat(6, "X1", "X2", {"Z>K"});
        Relat(7, "X1", "X2", {"AMOUNT1>AMOUNT1"});
        Relat(8, "X2", "X1", {"Y>AMOUNT2"});
        for (const auto& [view, fields] :
             {std::pair{"V1", QStringList{"A1", "A2"}}, std::pair{"V2", QStringList{"B1", "B2", "C"}}}) {
            Exec(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', '%1')")
                     .arg(QLatin1String(view)));
            for (const QString& f : fields) {
                Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                    "DD_VIEWFIELDTYPE, DD_DATAELEMENTNAME) VALUES ('1', '%1', '%2', 'CL', 'DE1')")
                         .arg(QLatin1String(view), f));
                Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD_DESC (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                    "DD_LANGUAGE_ID, SHORT_DESC) VALUES ('1', '%1', '%2', 'E', '%3')")
                         .arg(QLatin1String(view), f, f == "C" ? QStringLiteral("Same|A1") : QStringLiteral("Same")));
            }
        }
        // View fields that take their data elements from table fields and, level by level, from other view
        // fields: to a field without data element, to one whose data element is empty, to no field, and to a
        // view field whose data element is a blob (that pass goes row by row).
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='' WHERE DD_TABLENAME='X4' AND DD_FIELDNAME='TOTAL2'");
        for (const char* view : {"V3", "V4", "V5"})
            Exec(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', '%1')")
                     .arg(QLatin1String(view)));
        const std::pair<const char*, const char*> toFields[] = {
            {"T1", "'X5', 'E0'"}, {"T2", "'X1', 'AMOUNT1'"}, {"T3", "'X4', 'TOTAL1'"},
            {"T4", "'X4', 'TOTAL2'"}, {"T5", "'NOPE', 'NOPE'"}};
        for (const auto& [field, target] : toFields)
            Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                "DD_VIEWFIELDTYPE, DD_TABLENAME, DD_FIELDNAME) VALUES ('1', 'V3', '%1', 'TB', %2)")
                     .arg(QLatin1String(field), QLatin1String(target)));
        Exec("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, DD_VIEWFIELDTYPE, "
             "DD_DATAELEMENTNAME) VALUES ('1', 'V3', 'B', 'CL', CAST('DEB' AS BLOB))");
        const std::tuple<const char*, const char*, const char*> toViews[] = {
            {"V4", "F1", "'V3', 'T1'"}, {"V4", "F3", "'V3', 'T3'"}, {"V4", "FB", "'V3', 'B'"},
            {"V5", "G1", "'V4', 'F1'"}, {"V5", "G2", "'V4', 'F3'"}};
        for (const auto& [view, field, parent] : toViews)
            Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                "DD_VIEWFIELDTYPE, DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, DD_PARENT_VIEWFIELDNAME) "
                                "VALUES ('1', '%1', '%2', 'VW', '1', %3)")
                     .arg(QLatin1String(view), QLatin1String(field), QLatin1String(parent)));
        // Domains the sync must see as different: one in other case, one a data element without domain
        // clears, a data element name in other case that matches none; and one already right.
        Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_ORIGIN) VALUES ('DEN', 'E')");
        Table("X3", "Domains");
        const std::pair<const char*, const char*> synced[] = {
            {"DE1", "dom"}, {"DEN", "DOM"}, {"de1", "DOM"}, {"DE2", "DOM"}};
        for (int i = 0; i < 4; ++i) {
            Field("X3", QStringLiteral("D%1").arg(i), i + 1, false, "Domain", QLatin1String(synced[i].second));
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='%1' WHERE DD_TABLENAME='X3' AND "
                                "DD_FIELDNAME='D%2'")
                     .arg(QLatin1String(synced[i].first), QString::number(i)));
        }
        // A description far behind the others in rowid order, so that the field descriptions' rows are
        // found by search rather than by a table of positions.
        Exec("INSERT INTO DD_FIELD_DESC (rowid, DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
             "(9000000, 'X3', 'D0', 'D', 'Domain')");
        // Names stored before the run: empty, stale and the ones the descriptions give (before the passes),
        // and a description of blanks only, whose name is empty and so stored as null.
        Field("X1", "BLANKS", 5, false, "  ");
        for (const char* t : {"DD_FIELD_DESC", "DD_TABLE_DESC", "DD_VIEWFIELD_DESC"})
            Exec(QStringLiteral("UPDATE %1 SET LOGICAL_UNIQUENAME = CASE rowid % 3 WHEN 0 THEN '' WHEN 1 THEN "
                                "'Stale' ELSE SHORT_DESC END")
                     .arg(QLatin1String(t)));
        Exec("UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME = '' WHERE DD_FIELDNAME = 'BLANKS'");
        // Fields as an extraction leaves them, without domain (so many that the sync builds the domain
        // index anew), with data elements of every kind above: matching, in other case, without domain,
        // unknown, none, and a name stored as a blob.
        Table("X6", "Extracted");
        for (int i = 0; i < 72; ++i)
            Field("X6", QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0')), i + 1, false);
        Exec("UPDATE DD_FIELD SET DD_DOMAINNAME = NULL, DD_DATAELEMENTNAME = CASE POSIT % 6 WHEN 0 THEN 'DE1' WHEN "
             "1 THEN 'de1' WHEN 2 THEN 'DEN' WHEN 3 THEN 'DEY' WHEN 4 THEN NULL ELSE CAST('DE1' AS BLOB) END WHERE "
             "DD_TABLENAME = 'X6'");
        // View fields over table fields (with a data element, without, with an empty one (X4's TOTAL2 above), and a field that
        // does not exist) and over other view fields two levels deep, the deeper one stored first.
        const std::pair<const char*, const char*> overTables[] = {
            {"X3", "D0"}, {"X1", "AMOUNT1"}, {"X4", "TOTAL1"}, {"X4", "TOTAL2"}, {"X9", "NONE"}};
        const std::pair<const char*, const char*> overViews[] = {
            {"V7", "W0"}, {"V6", "T0"}, {"V6", "T2"}, {"V1", "A1"}, {"V6", "T1"}};
        for (const char* view : {"V6", "V7"})
            Exec(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('1', '%1')")
                     .arg(QLatin1String(view)));
        for (int i = 0; i < 5; ++i) {
            Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, "
                                "DD_VIEWFIELDTYPE, DD_TABLENAME, DD_FIELDNAME) VALUES ('1', 'V6', 'T%1', %2, 'TB', "
                                "'%3', '%4')")
                     .arg(QString::number(i), QString::number(i + 1), QLatin1String(overTables[i].first),
                          QLatin1String(overTables[i].second)));
            Exec(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, "
                                "DD_VIEWFIELDTYPE, DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, DD_PARENT_VIEWFIELDNAME) "
                                "VALUES ('1', 'V7', 'W%1', %2, 'VW', '1', '%3', '%4')")
                     .arg(QString::number((i + 1) % 5), QString::number(i + 1), QLatin1String(overViews[i].first),
                          QLatin1String(overViews[i].second)));
        }
        // Relationship types the derivation sets or leaves: an empty one over key fields only stays empty, an
        // unknown one becomes identifying, an empty one over a field that is no key non-identifying; and
        // counters left by an earlier run.
        Table("X7", "Types");
        Field("X7", "K1", 1, true);
        Field("X7", "F1", 2, false);
        Relat(9, "X3", "X7", {"D0>K1"});
        Relat(10, "X4", "X7", {"TOTAL1>K1"});
        Relat(11, "X6", "X7", {"N00>F1"});
        Exec("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE = CASE DD_RELATIONSHIP_ID WHEN 10 THEN 'X' ELSE NULL END "
             "WHERE DD_RELATIONSHIP_ID >= 9");
        Exec("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = 7, NUMBER_OF_CHILD_TABLES = NULL WHERE DD_TABLENAME "
             "IN ('X5', 'X7')");
    };
    const auto dump = [this] { return DumpAll(); };

    const auto filled = [&] {
        TADxConnectionKW& con = dm->dbRepo();
        con.BeginTrans();
        fill();
        con.CommitTrans();
    };
    // Before the second run two descriptions go missing, each in one language only, behind rows that have all
    // of theirs, so that the second run must find it although nearly every description is in place.
    const auto dropped = [this] {
        for (const char* lang : {"D", "E"})
            Exec(QStringLiteral("DELETE FROM DD_FIELD_DESC WHERE rowid = (SELECT rowid FROM DD_FIELD_DESC WHERE "
                                "DD_LANGUAGE_ID = '%1' ORDER BY DD_TABLENAME DESC, DD_FIELDNAME DESC LIMIT 1 OFFSET %2)")
                     .arg(QLatin1String(lang), *lang == 'D' ? QStringLiteral("0") : QStringLiteral("1")));
        Exec("DELETE FROM DD_VIEWFIELD_DESC WHERE DD_VIEWNAME = 'V2' AND DD_VIEWFIELDNAME = 'C'");
    };
    filled();
    Run(M::repoCleanUpMode_All);
    const QStringList setBased = dump();
    const QStringList setTitles = Titles();
    // A second run over the reorganised repository, where the names are all in place already.
    dropped();
    Run(M::repoCleanUpMode_All);
    const QStringList setBasedAgain = dump();
    const qsizetype setRunsTitles = Titles().size();
    // Each field has its data element's domain, matched as stored, or none.
    EXPECT_EQ(Column("SELECT DD_FIELDNAME || '=' || IFNULL(DD_DOMAINNAME, '-') FROM DD_FIELD WHERE DD_TABLENAME = "
                     "'X3' ORDER BY 1"),
              (QStringList{"D0=DOM", "D1=-", "D2=-", "D3=DOM"}));
    EXPECT_EQ(Column("SELECT DISTINCT (POSIT % 6) || '=' || IFNULL(DD_DOMAINNAME, '-') FROM DD_FIELD WHERE "
                     "DD_TABLENAME = 'X6' ORDER BY 1"),
              (QStringList{"0=DOM", "1=-", "2=-", "3=DOMY", "4=-", "5=-"}));
    // View fields took the data elements of their fields, then level by level those of their view fields.
    EXPECT_EQ(Column("SELECT DD_VIEWFIELDNAME || '=' || IFNULL(DD_DATAELEMENTNAME, '-') FROM DD_VIEWFIELD WHERE "
                     "DD_VIEWNAME IN ('V6', 'V7') ORDER BY 1"),
              (QStringList{"T0=DE1", "T1=DE0", "T2=-", "T3=-", "T4=-", "W0=DE0", "W1=DE0", "W2=DE1", "W3=-",
                           "W4=DE1"}));
    EXPECT_EQ(Column("SELECT DD_RELATIONSHIP_ID || '=' || IFNULL(DD_RELATTYPE, '-') FROM DD_RELATIONSHIP WHERE "
                     "DD_RELATIONSHIP_ID >= 9 ORDER BY 1"),
              (QStringList{"10=I", "11=N", "9=-"}));
    EXPECT_EQ(Column("SELECT DD_TABLENAME || '=' || NUMBER_OF_PARENT_TABLES || '/' || NUMBER_OF_CHILD_TABLES FROM "
                     "DD_TABLE WHERE DD_TABLENAME IN ('X5', 'X6', 'X7') ORDER BY 1"),
              (QStringList{"X5=0/0", "X6=0/1", "X7=3/0"}));
    // The domain index the sync built anew is in place.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'DD_FIELD' AND sql "
                     "LIKE '%(DD_DOMAINNAME)%'"),
              "1");
    // Each field without a description took its data element's text in each language it has one in (the
    // later pass gives the others their field names).
    EXPECT_EQ(Column("SELECT DD_FIELDNAME || ':' || DD_LANGUAGE_ID || '=' || IFNULL(SHORT_DESC, '-') FROM "
                     "DD_FIELD_DESC WHERE DD_TABLENAME = 'X5' ORDER BY 1"),
              (QStringList{"B:D=B", "B:E=B", "E0:D=Last D", "E0:E=Last E", "E1:D=First D", "E1:E=First E",
                           "E2:D=Umlaut D", "E2:E=Umlaut E", "E3:D=E3", "E3:E=Amount|AMT", "E4:D=First D",
                           "E4:E=First E"}));
    // Twins by the naming rules are told apart as any others.
    EXPECT_EQ(Column("SELECT DD_TABLENAME || '=' || LOGICAL_UNIQUENAME FROM DD_TABLE_DESC WHERE DD_TABLENAME IN "
                     "('W1', 'W2') AND DD_LANGUAGE_ID = 'E' ORDER BY 1"),
              (QStringList{"W1=Net Value-Doc-Currency|W1", "W2=Net Value-Doc-Currency|W2"}));
    EXPECT_EQ(Column("SELECT DD_FIELDNAME || '=' || LOGICAL_UNIQUENAME FROM DD_FIELD_DESC WHERE DD_TABLENAME = 'W1' "
                     "AND DD_LANGUAGE_ID = 'E' ORDER BY 1"),
              (QStringList{"AMT1=Amount|1", "AMT2=Amount|2", "CTL1=Unit\x1f", "KEYV='Key'-value",
                           "PLANT1=Plant/Site|1", "PLANT2=Plant/Site|2",
                           QString::fromUtf8("SIZE1=Gr\u00f6\u00dfe{alt}|1"),
                           QString::fromUtf8("SIZE2=Gr\u00f6\u00dfe{alt}|2"), "TAB1=Tab{x}"}));
    EXPECT_EQ(Column("SELECT DD_LANGUAGE_ID || ':' || DD_TABLENAME || '=' || LOGICAL_UNIQUENAME FROM DD_TABLE_DESC "
                     "WHERE DD_TABLENAME IN ('Q1', 'Q2', 'QB') ORDER BY 1"),
              (QStringList{"D:Q1=Dup|Q1", "D:Q2=Dup|Q2", "D:QB=Dup|Q3", "E:Q1=Dup|Q1", "E:Q2=Dup|Q3", "E:QB=Dup|Q2"}));
    EXPECT_EQ(Column("SELECT DD_VIEWNAME || '.' || DD_VIEWFIELDNAME || '=' || IFNULL(DD_DATAELEMENTNAME, '-') FROM "
                     "DD_VIEWFIELD WHERE DD_VIEWNAME IN ('V3', 'V4', 'V5') ORDER BY 1"),
              (QStringList{"V3.B=DEB", "V3.T1=ZZZ", "V3.T2=DE0", "V3.T3=-", "V3.T4=-", "V3.T5=-", "V4.F1=ZZZ",
                           "V4.F3=-", "V4.FB=DEB", "V5.G1=ZZZ", "V5.G2=-"}));
    // Every deletion pass took one relationship or more.
    EXPECT_EQ(Column("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP ORDER BY 1"),
              (QStringList{"1", "5", "8", "9", "10", "11"}));
    // The fixture reaches the later passes, where the order of the candidates decides.
    EXPECT_TRUE(setTitles.contains("Loop: 3 entered")) << setTitles.join('\n').toStdString();
    EXPECT_FALSE(setTitles.contains("E:Repository Reorganisation failed"));

    dm->DBRepoClose();
    NewRepository(dir.filePath("repo-rows.sqlite"));
    byRows = true;
    filled();
    Run(M::repoCleanUpMode_All);
    const QStringList rowWay = dump();
    const qsizetype rowTitles = Titles().size();
    dropped();
    Run(M::repoCleanUpMode_All);
    const QStringList rowWayAgain = dump();
    byRows = false;

    const auto compare = [](const QStringList& ASetBased, const QStringList& ARowWay) {
        QStringList differences;
        for (const QString& l : ARowWay)
            if (!ASetBased.contains(l))
                differences << "only by rows: " + l;
        for (const QString& l : ASetBased)
            if (!ARowWay.contains(l))
                differences << "only set-based: " + l;
        EXPECT_EQ(ASetBased.size(), ARowWay.size());
        EXPECT_TRUE(differences.isEmpty()) << differences.mid(0, 30).join('\n').toStdString();
    };
    compare(setBased, rowWay);
    compare(setBasedAgain, rowWayAgain);
    // The second run gave the dropped descriptions back.
    for (const QString& table : {QStringLiteral("DD_FIELD_DESC: "), QStringLiteral("DD_VIEWFIELD_DESC: ")})
        EXPECT_EQ(setBasedAgain.filter(table).size(), setBased.filter(table).size()) << table.toStdString();
    // The blank description's name is stored as null whatever was stored before.
    EXPECT_EQ(setBased.filter(QRegularExpression("^DD_FIELD_DESC: \\d+\\|'X1'\\|'BLANKS'\\|'E'\\|'  '\\|NULL\\|NULL$"))
                  .size(),
              1)
        << setBased.join('\n').toStdString();
    // Both runs counted the same candidates in every pass.
    const auto passCounts = [](const QStringList& ATitles) {
        return ATitles.filter(QRegularExpression("^Loop: \\d+ (No of potential|total No of)"));
    };
    const QStringList titles = Titles();
    EXPECT_EQ(passCounts(setTitles), passCounts(titles.mid(setRunsTitles, rowTitles - setRunsTitles)));
    EXPECT_EQ(passCounts(titles.mid(setTitles.size(), setRunsTitles - setTitles.size())),
              passCounts(titles.mid(rowTitles)));

    // The table of further fixtures, each holding the cases one sub-step treats specially, cleaned up both ways
    // (each way in a repository of its own) and compared row for row with rowids.
    const QString keyField = QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, "
                                            "MANDATORY, DD_DOMAINNAME) VALUES (%1, %2, %3, %4, %5, 'DOM')");
    const QString table = QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES (%1, 'T')");
    const std::pair<const char*, std::function<void()>> fixtures[] = {
        {"twins among many tables", [this] { TwinsAmongManyTables(); }},
        {"stored texts and names of every kind",
         [this] {
             TwinsTwoByTwo(
                 {"UPDATE DD_FIELD_DESC SET SHORT_DESC=NULL WHERE DD_FIELDNAME='F1' AND DD_LANGUAGE_ID='D'",
                  "UPDATE DD_FIELD_DESC SET SHORT_DESC='' WHERE DD_FIELDNAME='F2' AND DD_LANGUAGE_ID='E'",
                  "UPDATE DD_FIELD_DESC SET SHORT_DESC=' ' WHERE DD_FIELDNAME='F3' AND DD_LANGUAGE_ID='D'",
                  "UPDATE DD_TABLE_DESC SET SHORT_DESC='' WHERE DD_TABLENAME='T2'",
                  "UPDATE DD_FIELD_DESC SET SHORT_DESC=CAST(SHORT_DESC AS BLOB) WHERE DD_FIELDNAME='F1'",
                  "UPDATE DD_FIELD_DESC SET SHORT_DESC=42 WHERE DD_FIELDNAME IN ('F2','F3') AND DD_LANGUAGE_ID='D'",
                  "UPDATE DD_FIELD_DESC SET SHORT_DESC=4.5 WHERE DD_FIELDNAME='F4'",
                  "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME=CAST('Amount' AS BLOB) WHERE DD_FIELDNAME='F5'",
                  "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME=7 WHERE DD_FIELDNAME='F6'",
                  "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME='Amount' WHERE DD_FIELDNAME='F7'",
                  "UPDATE DD_TABLE_DESC SET SHORT_DESC=12 WHERE DD_TABLENAME='T4'"});
         }},
        {"texts beyond ASCII and rowids apart",
         [this] {
             TwinsTwoByTwo(
                 {QString::fromUtf8("UPDATE DD_FIELD_DESC SET SHORT_DESC='Gr\u00f6\u00dfe' WHERE DD_FIELDNAME IN "
                                    "('F1','F2')"),
                  QString::fromUtf8("UPDATE DD_FIELD_DESC SET DD_TABLENAME='T\u00c4' WHERE DD_TABLENAME='T2'"),
                  QString::fromUtf8("UPDATE DD_TABLE_DESC SET SHORT_DESC='M\u00e4rz' WHERE DD_TABLENAME IN "
                                    "('T1','T3')"),
                  "UPDATE DD_FIELD_DESC SET rowid=-rowid WHERE DD_FIELDNAME='F1'",
                  "UPDATE DD_FIELD_DESC SET rowid=rowid+100000000 WHERE DD_FIELDNAME='F8'",
                  "DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME='F4' AND DD_LANGUAGE_ID='D'",
                  "UPDATE DD_TABLE_DESC SET rowid=rowid+50000000 WHERE DD_TABLENAME='T1'"});
         }},
        {"fields out of key order copied from data elements of every kind",
         [this] {
             AddCopyFieldsOutOfKeyOrder(
                 {"DELETE FROM DD_FIELD WHERE DD_TABLENAME = 'T2' AND rowid % 3 = 0",
                  "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
                  "DD_DATAELEMENTNAME) VALUES ('T1', 'Z1', 9, 'N', 'N', 'DOM', 'DA'), ('T1', 'C1', 10, 'N', 'N', "
                  "'DOM', 'DC'), ('T1', 'D1', 11, 'N', 'N', 'DOM', 'DD'), ('T1', 'N1', 12, 'N', 'N', 'DOM', NULL), "
                  "('T1', 'X1', 13, 'N', 'N', 'DOM', 'DX'), ('T1', 'BL', 14, 'N', 'N', 'DOM', CAST('DA' AS BLOB))",
                  QString::fromUtf8("UPDATE DD_FIELD SET DD_TABLENAME = 'T\u00c4' WHERE DD_TABLENAME = 'T3'"),
                  // The row way stores no text longer than the column.
                  "UPDATE DD_DATAELEMENT_DESC SET SHORT_DESC = substr(SHORT_DESC, 1, 60) WHERE DD_DATAELEMENTNAME "
                  "= 'DF'"});
         }},
        // The copy into an empty table writes names with no twin among them: the names pass takes them as final.
        {"field descriptions copied into an empty table without twins",
         [this] {
             Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
             PlainFields(40);
             Table("T1", "Table");
             AddDataElementWithTexts("DX", "Amount", "Betrag");
             AddDataElementWithTexts("DY", "amount (net)", QString::fromUtf8("Betr\u00e4ge"));
             Field("T1", "A", 1, false);
             Field("T1", "B", 2, false);
             Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME = CASE DD_FIELDNAME WHEN 'A' THEN 'DX' ELSE 'DY' END WHERE "
                  "DD_TABLENAME = 'T1'");
         }},
        {"key fields behind others, out of order and flagged oddly",
         [&] {
             Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
             for (const char* t : {"A", "B", "C", "D", "E"})
                 Exec(table.arg(u'\'' + QLatin1String(t) + u'\''));
             const std::tuple<const char*, const char*, const char*, const char*, const char*> fields[] = {
                 {"'A'", "'K1'", "1", "'Y'", "'Y'"},  {"'A'", "'X'", "2", "'N'", "'N'"},
                 {"'B'", "'X'", "1", "'N'", "'N'"},   {"'B'", "'K'", "2", "'Y'", "'N'"},
                 {"'A'", "'K2'", "3", "'Y'", "'Y'"},  {"'C'", "'K2'", "2", "'Y'", "'Y'"},
                 {"'C'", "'K1'", "1", "'Y'", "NULL"}, {"'C'", "'L'", "1", "'Y'", "CAST('Y' AS BLOB)"},
                 {"'D'", "'M'", "3", "'y'", "'N'"},   {"'D'", "'B'", "4", "CAST('Y' AS BLOB)", "'N'"},
                 {"'D'", "'N'", "NULL", "'Y'", "'Y'"}, {"'E'", "'K'", "1", "'Y'", "'N'"},
                 {"'E'", "'X'", "NULL", "'N'", "'N'"}};
             for (const auto& [t, f, posit, key, mandatory] : fields)
                 Exec(keyField.arg(QLatin1String(t), QLatin1String(f), QLatin1String(posit), QLatin1String(key),
                                   QLatin1String(mandatory)));
             Exec("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('C', 'PRIM', 'P')");
             Exec("INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, DD_FIELDNAME, POSIT, DESCENDING) VALUES "
                  "('C', 'PRIM', 'K1', 1, 'N'), ('C', 'PRIM', 'K2', 2, 'N')");
             Relat(1, "A", "B", {"K1>K", "K2>X"});
             Relat(2, "C", "E", {"K1>K", "K2>X"});
             Exec("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE=NULL WHERE DD_RELATIONSHIP_ID=2");
         }},
        {"descriptions of names differing in case and blanks, long, empty and beyond ASCII",
         [&] {
             Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 200) INSERT "
                  "INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
                  "DD_ORIGIN) SELECT (value * 7) % 200 + 1, 'P' || (value % 40), 'C' || value, 'I', 'E' FROM N");
             Exec("INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
                  "DD_RELATIONSHIP_ID, 'E', 'Own ' || DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE "
                  "DD_RELATIONSHIP_ID % 3 = 0");
             Exec("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('T1', '', 'S'), ('T2', "
                  "' ', 'S'), ('T2', 'I1', 'S')");
             for (const QString& t : {QStringLiteral("''"), QStringLiteral("' '"), QStringLiteral("'Abc'"),
                                      QStringLiteral("'ABC'"), QStringLiteral("'Abc '"), QStringLiteral("' Abc'"),
                                      "'" + QString(128, u'L') + "'", "'" + QString(127, u'L') + "M'",
                                      QString::fromUtf8("'Stra\u00dfe'"), QStringLiteral("'STRASSE'")})
                 Exec(table.arg(t));
             Exec("INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('Abc', 'e', 'x')");
         }},
    };
    for (const auto& [name, fixture] : fixtures) {
        SCOPED_TRACE(name);
        QStringList ways[2];
        for (const bool rows : {false, true}) {
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("repo-fixture-%1.sqlite").arg(repos)));
            fixture();
            byRows = rows;
            const auto back = qScopeGuard([this] { byRows = false; });
            Run(M::repoCleanUpMode_All);
            ways[rows] = dump();
        }
        EXPECT_FALSE(ways[false].isEmpty());
        compare(ways[false], ways[true]);
    }
}

// When the full reorganisation follows in the same run, the copy from the data elements writes each new
// description's name as the unique-name pass gives it before it looks for duplicates; the pass then writes
// only the names it changes (twins in several passes, blanks the fill replaced, stale names), each by its rowid
// where they are few among many rows, else in one pass through the table. Either way the repository is, row
// for row and rowid for rowid, the one of the copy without names.
TEST_F(RepoCleanUp, NamesWrittenByTheCopyGiveTheRepositoryOfTheCopyWithout)
{
    const auto fill = [this](int APlain) {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        // Data elements and their texts in E and D (null: none).
        const std::tuple<const char*, const char*, const char*> elements[] = {
            {"DA", "Amount", "Betrag"},
            {"DB", "amount", "Betrag"},
            {"DC", "Amount|2", " "},
            {"DU", "Gr\u00f6\u00dfe (alt)", "Gr\u00f6\u00dfe {alt}"},
            {"DP", "  Plant / Site ", "Plant/Site"},
            {"DN", nullptr, ""},
        };
        for (const auto& [de, e, d] : elements)
            AddDataElementWithTexts(de, e ? QString::fromUtf8(e) : QString(), QString::fromUtf8(d));
        // T1: the first pass makes two "Amount|2", the second one "Amount|3"; T2: names in other case; T3:
        // names the rules make equal, of ASCII and beyond, a text of blanks, no text, and a field with a
        // description of its own (its name stale) that the copy completes in the other language.
        const std::tuple<const char*, const char*, const char*> fields[] = {
            {"T1", "AMOUNT1", "DA"}, {"T1", "AMOUNT2", "DA"}, {"T1", "Z", "DC"},    {"T2", "A", "DA"},
            {"T2", "B", "DB"},       {"T3", "SIZE1", "DU"},   {"T3", "SIZE2", "DU"}, {"T3", "PLANT1", "DP"},
            {"T3", "PLANT2", "DP"},  {"T3", "N", "DN"},       {"T3", "OWN", "DA"}};
        TablesOfFields(fields, QStringLiteral("Amount"));
        Exec("UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME='Stale'");
        // Fields of texts of their own, so many that the renamed ones are few among them.
        if (APlain > 0) {
            PlainFields(APlain);
        }
    };
    const auto countOf = [](const QStringList& ATitles, const QString& AStart) {
        const QStringList l = ATitles.filter(QRegularExpression('^' + QRegularExpression::escape(AStart)));
        return l.isEmpty() ? -1 : l.first().mid(AStart.size()).toLongLong();
    };
    for (const int plain : {0, 200}) {
        SCOPED_TRACE(plain);
        // Without names from the copy.
        fill(plain);
        Run(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
        Run(M::repoCleanUpMode_All);
        const QStringList without = DumpAll();
        // With them.
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-named-%1.sqlite").arg(repos)));
        fill(plain);
        const qsizetype before = Titles().size();
        {
            TRepoCleanUp c(root, byRows);
            c.SetUniqueNamesFollow(true);
            c.Execute(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
        }
        EXPECT_EQ(Column("SELECT DD_FIELDNAME || ':' || DD_LANGUAGE_ID || '=' || quote(LOGICAL_UNIQUENAME) FROM "
                         "DD_FIELD_DESC WHERE DD_TABLENAME IN ('T1', 'T3') ORDER BY 1"),
                  (QStringList{"AMOUNT1:D='Betrag'", "AMOUNT1:E='Amount'", "AMOUNT2:D='Betrag'", "AMOUNT2:E='Amount'",
                               "OWN:D='Betrag'", "OWN:E='Stale'", "PLANT1:D='Plant/Site'", "PLANT1:E='Plant/Site'",
                               "PLANT2:D='Plant/Site'", "PLANT2:E='Plant/Site'",
                               QString::fromUtf8("SIZE1:D='Gr\u00f6\u00dfe{alt}'"),
                               QString::fromUtf8("SIZE1:E='Gr\u00f6\u00dfe{alt}'"),
                               QString::fromUtf8("SIZE2:D='Gr\u00f6\u00dfe{alt}'"),
                               QString::fromUtf8("SIZE2:E='Gr\u00f6\u00dfe{alt}'"), "Z:D=NULL", "Z:E='Amount|2'"}));
        Exec("CREATE TEMP TABLE COPIED AS SELECT rowid AS R, LOGICAL_UNIQUENAME AS N FROM DD_FIELD_DESC");
        const qint64 rows = Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC").toLongLong();
        Run(M::repoCleanUpMode_All);
        const qint64 changed = Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC D, temp.COPIED C WHERE C.R = D.rowid AND "
                                      "C.N IS NOT D.LOGICAL_UNIQUENAME")
                                   .toLongLong();
        Exec("DROP TABLE temp.COPIED");
        const QStringList titles = Titles().mid(before);
        const qsizetype fieldNames = titles.indexOf("DD_FIELD_DESC: Fill Unique Logical Name");
        ASSERT_GE(fieldNames, 0);
        // Renamed twins in T1 (five, two passes in E), T2 (two in D) and T3 (eight), OWN's stale name and the
        // blank (its field name now); N's descriptions (its field name in both languages) came after the copy.
        EXPECT_EQ(changed, 17);
        EXPECT_EQ(countOf(titles.mid(fieldNames), QStringLiteral("names changed: ")), changed + 2);
        EXPECT_EQ(rows, 20 + 2 * plain);
        EXPECT_TRUE(titles.contains("Loop: 2 No of potential renaming candidates found: 2"));
        const QStringList with = DumpAll();
        EXPECT_EQ(with, without);
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-plain-%1.sqlite").arg(repos)));
    }
}

// The full reorganisation's fill of empty field descriptions from the data elements writes each row's name as
// its unique-name pass gives it before it looks for duplicates, and the pass then writes only the names it
// changes: twins (one text twice in a table and language, texts equal but for case or blanks, long texts whose
// names meet the column's length, of ASCII and beyond), a blank text the pass renames, a field's own
// description and a field without any text. The repository is the one of the row way, every table row by row
// with rowids.
TEST_F(RepoCleanUp, TheFullReorganisationsFillWritesTheNamesItsPassGives)
{
    const QString longE = QString(56, u'L') + QStringLiteral(" end");
    const auto fill = [&](int APlain) {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        const std::tuple<const char*, QString, QString> elements[] = {
            {"DA", "Amount", "Betrag"},
            {"DB", "amount", "BETRAG"},
            {"DC", "Amount|2", " "},
            {"DP", "  Plant / Site ", "Plant/Site"},
            {"DL", longE, longE.toLower()},
            {"DU", QString::fromUtf8("Gr\u00f6\u00dfe"), QString::fromUtf8("GR\u00d6\u00dfE")},
            {"DV", "Size (alt)", QString::fromUtf8("Gr\u00f6\u00dfe (alt)")},
            {"DN", QString(), QString()},
        };
        for (const auto& [de, e, d] : elements)
            AddDataElementWithTexts(de, e, d);
        const std::tuple<const char*, const char*, const char*> fields[] = {
            {"T1", "AMOUNT1", "DA"}, {"T1", "AMOUNT2", "DA"},  {"T1", "Z", "DC"},      {"T1", "AMOUNT3", "DB"},
            {"T2", "PLANT1", "DP"},  {"T2", "PLANT2", "DP"},   {"T2", "LONG_FIELD_A", "DL"},
            {"T2", "LONG_FIELD_B", "DL"}, {"T2", "N", "DN"},   {"T3", "S1", "DU"},     {"T3", "S2", "DU"},
            {"T3", "OWN", "DA"},     {"T3", "SITE", "DP"},     {"T3", "V", "DV"}};
        TablesOfFields(fields, QStringLiteral("amount"));
        // Fields of texts of their own, so many that the pass writes the few changed names by their rowids.
        if (APlain > 0) {
            PlainFields(APlain);
        }
    };
    // The repository and the log of a full reorganisation of a new repository (or the row way), and the
    // statements run.
    struct TRun
    {
        QStringList Rows, Titles, Statements;
    };
    const auto run = [&](int APlain, bool ARowWay) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-fill-names-%1.sqlite").arg(repos)));
        fill(APlain);
        TRun out;
        const qsizetype before = Titles().size();
        byRows = ARowWay;
        const auto back = qScopeGuard([this] { byRows = false; });
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), out.Statements);
            Run(M::repoCleanUpMode_All);
        }
        out.Rows = DumpAll();
        out.Titles = Titles().mid(before);
        return out;
    };
    const auto fieldDescNamesWritten = [](const QStringList& ATitles) {
        const qsizetype at = ATitles.indexOf(QStringLiteral("DD_FIELD_DESC: Fill Unique Logical Name"));
        const QStringList l = ATitles.mid(at).filter(QRegularExpression(QStringLiteral("^names changed: ")));
        return at < 0 || l.isEmpty() ? -1 : l.first().mid(15).toLongLong();
    };
    for (const int plain : {0, 300}) {
        SCOPED_TRACE(plain);
        const TRun named = run(plain, false);
        const TRun rowWay = run(plain, true);
        const auto fillInsert = [](const TRun& ARun) {
            return ARun.Statements
                .filter(QRegularExpression(
                    QStringLiteral("^INSERT INTO DD_FIELD_DESC .*LOGICAL_UNIQUENAME.*TALVEX_CLEANUP_DE_TEXT")))
                .size();
        };
        EXPECT_EQ(fillInsert(named), 2);
        EXPECT_EQ(named.Rows, rowWay.Rows);
        // The pass writes the renamed twins (17: T1's AMOUNT1/2 and Z,
        // whose "Amount|2" meets AMOUNT2's, in E and AMOUNT1/2 in D, not AMOUNT3's "amount" of other case;
        // T2's PLANT1/2 and LONG_FIELD_A/B, names at the column's length, in E and D; T3's S1/S2 in E and D),
        // OWN's own description (no name), N's two (no text, its field name after the fill) and Z's blank in D;
        // not SITE's and V's, whose names differ from their texts but have no twin.
        const qint64 rows = Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC").toLongLong();
        EXPECT_EQ(rows, 28 + 2 * plain);
        EXPECT_EQ(fieldDescNamesWritten(named.Titles), 21)
            << named.Rows.filter("DD_FIELD_DESC: ").join(QLatin1Char('\n')).toStdString();
        const QString longName = QString(56, u'L') + QStringLiteral(" e|A'|");
        for (const QString& row : {QStringLiteral("'T1'|'Z'|'E'|'Amount|2'|'Amount|3'|"),
                                   QStringLiteral("'T1'|'Z'|'D'|'Z'|'Z'|"),
                                   QStringLiteral("'T3'|'SITE'|'E'|'  Plant / Site '|'Plant/Site'|"),
                                   QString::fromUtf8("'T3'|'V'|'D'|'Gr\u00f6\u00dfe (alt)'|'Gr\u00f6\u00dfe{alt}'|"),
                                   QStringLiteral("'T2'|'LONG_FIELD_A'|'E'|'") + longE + QStringLiteral("'|'") + longName})
            EXPECT_EQ(named.Rows.filter(row).size(), 1)
                << row.toStdString() << "\n" << named.Rows.filter("DD_FIELD_DESC: ").join(QLatin1Char(10)).toStdString();
    }
}

// Where the full reorganisation's fill writes every field's description into an empty table, names without
// twins and no blank text, the unique-name pass of the field descriptions takes the names as final and reads
// nothing; wherever a twin, a text to replace or a row the fill did not write may stand, it reads every row.
TEST_F(RepoCleanUp, NamesTheFillShowsFinalSpareThePassItsRead)
{
    struct TField
    {
        const char* Table;
        const char* Field;
        QString E, D; // the data element's texts (null: none)
    };
    struct TCase
    {
        const char* Name;
        std::vector<TField> Fields;
        bool Proven, Twins;
        QStringList After = {};
    };
    const QString longText = QString(70, u'W');
    const std::vector<TCase> cases{
        // Texts differing in case, one text in two tables, long texts differing at their end, texts beyond ASCII.
        {"names all different",
         {{"T1", "A", "Amount", "Betrag"},
          {"T1", "B", "amount", "betrag"},
          {"T1", "C", "Amount (net)", "Betrag (netto)"},
          {"T2", "A", "Amount", "Betrag"},
          {"T2", "L1", longText + u'1', longText + u'1'},
          {"T2", "L2", longText + u'2', longText + u'2'},
          {"T2", "U", QString::fromUtf8("Gr\u00f6\u00dfe"), QString::fromUtf8("GR\u00d6SSE")}},
         true, false},
        {"one text twice in a table", {{"T1", "A", "Amount", "Betrag"}, {"T1", "B", "Amount", "Summe"}}, false, true},
        {"texts differing in blanks", {{"T1", "A", "Amount", "Betrag"}, {"T1", "B", "  Amount ", "Summe"}}, false, true},
        {"a long text twice", {{"T1", "A", longText, "Betrag"}, {"T1", "B", longText, "Summe"}}, false, true},
        {"twins in the second language", {{"T1", "A", "Amount", "Betrag"}, {"T1", "B", "Sum", "Betrag"}}, false, true},
        {"a blank text", {{"T1", "A", "Amount", " "}, {"T1", "B", "Sum", "Summe"}}, false, false},
        {"a field without a text", {{"T1", "A", "Amount", QString()}, {"T1", "B", "Sum", "Summe"}}, false, false},
        {"a description there before",
         {{"T1", "A", "Amount", "Betrag"}, {"T1", "B", "Sum", "Summe"}},
         false,
         false,
         {"INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', 'B', "
          "'E', 'Own')"}},
        {"a table name beyond ASCII",
         {{"T\u00c4", "A", "Amount", "Betrag"}, {"T\u00c4", "B", "Sum", "Summe"}},
         false,
         false},
    };
    const auto run = [&](const TCase& ACase, const QString& AName, bool& ARead) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AName.arg(repos)));
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        PlainFields(300);
        int posit = 0;
        for (const TField& f : ACase.Fields) {
            const QString table = QString::fromUtf8(f.Table);
            if (Scalar(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME='%1'").arg(table)) == "0")
                Table(table, "Table");
            const QByteArray de = "DE" + QByteArray::number(++posit);
            AddDataElementWithTexts(de.constData(), f.E, f.D);
            Field(table, QLatin1String(f.Field), posit, false);
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME='%1' WHERE DD_TABLENAME='%2' AND "
                                "DD_FIELDNAME='%3'")
                     .arg(QLatin1String(de), table, QLatin1String(f.Field)));
        }
        for (const QString& s : ACase.After)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        ARead = !statements.filter(QRegularExpression("^SELECT rowid,SHORT_DESC,LOGICAL_UNIQUENAME.* FROM "
                                                      "DD_FIELD_DESC ORDER BY rowid"))
                     .isEmpty();
        return DumpAll();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool read = false;
        const QStringList proven = run(c, QStringLiteral("repo-names-proven-%1.sqlite"), read);
        EXPECT_EQ(read, !c.Proven);
        // Every field has its two descriptions; the twins of a case are renamed.
        EXPECT_EQ(proven.filter(QRegularExpression("^DD_FIELD_DESC: ")).size(), 2 * (300 + qsizetype(c.Fields.size())));
        EXPECT_EQ(proven.filter(QRegularExpression("^DD_FIELD_DESC: .*'[^'|]+\\|[^']+'")).isEmpty(), !c.Twins)
            << proven.filter(QRegularExpression("^DD_FIELD_DESC: .*'T")).join('\n').toStdString();
    }
}

// The copy from the data elements writes the texts as read, and their names where the unique names follow, with
// texts of every kind (blank, empty, null, beyond ASCII, long, in one language only, unused, in a language the
// repository lacks), fields with a description of their own in one language, without data element or with one
// stored as a blob, and fields whose rowids run without gaps or with them.
TEST_F(RepoCleanUp, TheCopyWritesTheTextsAsRead)
{
    const auto fill = [this](bool AGaps) {
        AddCopyDataElements();
        Table("T1", "Table");
        const std::tuple<const char*, const char*, const char*> fields[] = {
            {"A1", "DA", nullptr}, {"A2", "DA", "E"}, {"B1", "DB", nullptr}, {"C1", "DC", nullptr},
            {"D1", "DD", "D"},     {"D2", "DD", nullptr}, {"F1", "DF", nullptr}, {"N1", nullptr, nullptr},
            {"X1", "DX", nullptr}, {"Z1", "DB", nullptr}};
        int posit = 0;
        for (const auto& [f, de, own] : fields) {
            Field("T1", QLatin1String(f), ++posit, false);
            Exec(QStringLiteral("UPDATE DD_FIELD SET DD_DATAELEMENTNAME=%1 WHERE DD_FIELDNAME='%2'")
                     .arg(de ? u'\'' + QLatin1String(de) + u'\'' : QStringLiteral("NULL"), QLatin1String(f)));
            if (own)
                Exec(QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                    "SHORT_DESC) VALUES ('T1', '%1', '%2', 'Own')")
                         .arg(QLatin1String(f), QLatin1String(own)));
        }
        Field("T1", "BL", ++posit, false);
        Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME=CAST('DA' AS BLOB) WHERE DD_FIELDNAME='BL'");
        Table("T2", "Plain");
        Exec("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
             "DD_DATAELEMENTNAME) SELECT 'T2', 'F' || DD_DATAELEMENTNAME, rowid, 'N', 'N', 'DOM', DD_DATAELEMENTNAME "
             "FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE 'P%' ORDER BY DD_DATAELEMENTNAME DESC");
        if (AGaps)
            Exec("DELETE FROM DD_FIELD WHERE DD_TABLENAME = 'T2' AND rowid % 3 = 0");
    };
    const auto copied = [&](bool ANames, bool AGaps) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-packed-%1.sqlite").arg(repos)));
        fill(AGaps);
        TRepoCleanUp c(root, byRows);
        c.SetUniqueNamesFollow(ANames);
        c.Execute(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
    };
    for (const bool names : {false, true})
        for (const bool gaps : {false, true}) {
            SCOPED_TRACE(QStringLiteral("names %1, gaps %2").arg(names).arg(gaps).toStdString());
            copied(names, gaps);
            EXPECT_EQ(Column("SELECT DD_FIELDNAME || ':' || DD_LANGUAGE_ID || '=' || quote(SHORT_DESC) || '/' || "
                             "quote(LOGICAL_UNIQUENAME) FROM DD_FIELD_DESC WHERE DD_TABLENAME = 'T1' AND DD_FIELDNAME "
                             "IN ('B1', 'C1', 'D1', 'D2', 'A2') ORDER BY 1"),
                      (QStringList{"A2:D='Betrag'/" + QString(names ? "'Betrag'" : "NULL"), "A2:E='Own'/NULL",
                                   "B1:D='" + QString::fromUtf8("Gr\u00f6\u00dfe (alt)") + "'/" +
                                       (names ? "'" + QString::fromUtf8("Gr\u00f6\u00dfe{alt}") + "'" : "NULL"),
                                   "B1:E='  Plant / Site '/" + QString(names ? "'Plant/Site'" : "NULL"),
                                   "C1:E=' '/NULL", "D1:D='Own'/NULL", "D2:D='Nur D'/" + QString(names ? "'Nur D'" : "NULL")}));
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC WHERE DD_TABLENAME = 'T2'").toInt(),
                      2 * Scalar("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME = 'T2'").toInt());
        }
}

// Where DD_FIELD_DESC holds no row, the copy from the data elements reads the fields once, in rowid order, for
// their tables and data elements, in the copy with and without names and in the full reorganisation (whose fill
// may show the names final, which needs the fields' tables told apart), with fields out of key order, texts of
// every kind, fields without a data element, of one missing or stored as a blob, rowids with gaps, twins in a
// table and table names beyond ASCII or stored as a blob. With a description there before, the fields are read
// in key order. (The row way's repository of these cases: TheSetBasedWaysGiveTheRowWaysRepository.)
TEST_F(RepoCleanUp, FieldsAreReadOnceWhereNoDescriptionIsThere)
{
    struct TCase
    {
        const char* Name;
        QStringList After;
        bool ReadOnce;
        bool NamesProven; // in the full reorganisation
    };
    const QString longText = CopyLongText();
    const std::vector<TCase> cases{
        {"plain", {}, true, true},
        {"rowids with gaps", {"DELETE FROM DD_FIELD WHERE DD_TABLENAME = 'T2' AND rowid % 3 = 0"}, true, true},
        {"twins in a table",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T1', 'Z1', 9, 'N', 'N', 'DOM', 'DA')"},
         true,
         false},
        {"texts of every kind",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T1', 'C1', 10, 'N', 'N', 'DOM', 'DC'), ('T1', 'D1', 11, 'N', 'N', 'DOM', "
          "'DD'), ('T1', 'N1', 12, 'N', 'N', 'DOM', NULL), ('T1', 'X1', 13, 'N', 'N', 'DOM', 'DX'), ('T1', 'BL', 14, "
          "'N', 'N', 'DOM', CAST('DA' AS BLOB))"},
         true,
         false},
        {"a table name beyond ASCII",
         {QString::fromUtf8("UPDATE DD_FIELD SET DD_TABLENAME = 'T\u00c4' WHERE DD_TABLENAME = 'T3'")},
         true,
         false},
        {"a table name stored as a blob",
         {"UPDATE DD_FIELD SET DD_TABLENAME = CAST('T3' AS BLOB) WHERE DD_TABLENAME = 'T3'"},
         true,
         false},
        {"a description there before",
         {"INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', 'B1', "
          "'E', 'Own')"},
         false,
         false},
    };
    const auto fill = [&](const TCase& ACase) { AddCopyFieldsOutOfKeyOrder(ACase.After); };
    // 0: the copy without names, 1: with names, 2: the full reorganisation.
    const auto run = [&](const TCase& ACase, int AMode, bool& AReadOnce, bool& ANamesRead) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-read-once-%1.sqlite").arg(repos)));
        fill(ACase);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            TRepoCleanUp c(root, byRows);
            if (AMode == 2) {
                c.Execute(M::repoCleanUpMode_All);
            } else {
                c.SetUniqueNamesFollow(AMode == 1);
                c.Execute(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
            }
        }
        AReadOnce = statements.contains("SELECT rowid,DD_TABLENAME,DD_DATAELEMENTNAME FROM DD_FIELD ORDER BY rowid");
        ANamesRead = !statements.filter(QRegularExpression("^SELECT rowid,SHORT_DESC,LOGICAL_UNIQUENAME.* FROM "
                                                           "DD_FIELD_DESC ORDER BY rowid"))
                          .isEmpty();
        return DumpAll();
    };
    for (const TCase& c : cases)
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(QStringLiteral("%1, mode %2").arg(QLatin1String(c.Name)).arg(mode).toStdString());
            bool once = false, namesRead = false;
            const QStringList readOnce = run(c, mode, once, namesRead);
            EXPECT_EQ(once, c.ReadOnce);
            if (mode == 2) {
                EXPECT_EQ(namesRead, !c.NamesProven);
            }
            EXPECT_GT(readOnce.filter(QRegularExpression("^DD_FIELD_DESC: ")).size(), 80);
        }
}

// The copy of the data elements' texts into empty field descriptions leaves out its select's test for a text in
// a language in which every field gets one, in the copy alone and in the full reorganisation (with names), with
// every field texted, rowids with gaps, twins, fields without a data element or a text, a description there
// before (the fields read in key order) and a third language in which most fields have no text.
TEST_F(RepoCleanUp, TheCopyTestsForATextOnlyInALanguageWhereAFieldLacksOne)
{
    const struct
    {
        const char* Name;
        QStringList After;
        int Untested; // languages whose rows are written without the test
        int Languages = 2;
    } cases[] = {
        {"every field texted", {}, 2},
        {"rowids with gaps", {"DELETE FROM DD_FIELD WHERE DD_TABLENAME = 'T2' AND rowid % 3 = 0"}, 2},
        {"twins in a table",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T1', 'Z1', 9, 'N', 'N', 'DOM', 'DA')"},
         2},
        {"fields without a text",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T1', 'C1', 10, 'N', 'N', 'DOM', 'DC'), ('T1', 'N1', 12, 'N', 'N', 'DOM', "
          "NULL), ('T1', 'X1', 13, 'N', 'N', 'DOM', 'DX'), ('T1', 'BL', 14, 'N', 'N', 'DOM', CAST('DA' AS BLOB))"},
         0},
        {"a field without a text in one language",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T3', 'D1', 11, 'N', 'N', 'DOM', 'DD')"},
         1},
        {"a description there before",
         {"INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', 'B1', "
          "'E', 'Own')"},
         1},
        {"a third language", {"INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('F')"}, 2, 3},
    };
    const QRegularExpression insert("^INSERT INTO DD_FIELD_DESC .*TALVEX_CLEANUP_DE_TEXT");
    const QRegularExpression tested("WHERE TALVEX_CLEANUP_DE_TEXT\\(A\\.rowid\\) IS NOT NULL");
    struct TRun
    {
        QStringList Dump, Titles;
        qsizetype Inserts = 0, Untested = 0;
    };
    // 0: the copy without names, 1: the full reorganisation (with names).
    const auto run = [&](const QStringList& AAfter, int AMode) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-shortcuts-%1.sqlite").arg(repos)));
        AddCopyFieldsOutOfKeyOrder(AAfter);
        const qsizetype before = Titles().size();
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            TRepoCleanUp c(root, byRows);
            c.Execute(AMode == 1 ? M::repoCleanUpMode_All
                                 : M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
        }
        TRun out{DumpAll(), Titles().mid(before)};
        const QStringList inserts = statements.filter(insert);
        out.Inserts = inserts.size();
        out.Untested = out.Inserts - inserts.filter(tested).size();
        return out;
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 2; ++mode) {
            SCOPED_TRACE(QStringLiteral("%1, mode %2").arg(QLatin1String(c.Name)).arg(mode).toStdString());
            const TRun both = run(c.After, mode);
            EXPECT_EQ(both.Untested, c.Untested);
            EXPECT_EQ(both.Inserts, c.Languages);
            EXPECT_GT(both.Dump.filter(QRegularExpression("^DD_FIELD_DESC: ")).size(), 80);
        }
}

// Among many tables without twins, the few that have them are read by themselves, in the order of the key:
// the numbers a later pass gives still follow the name the pass gave last in the table before (X1's "Amount|3"
// makes X2's first "amount|3" take the number), tables whose names are not ASCII are read as texts, and both
// ways give the same names and count the same candidates.
TEST_F(RepoCleanUp, TheFewTablesWithTwinsAmongManyGetTheRowWaysNames)
{
    const auto fill = [this] {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (int t = 0; t < 120; ++t) {
            const QString table = QStringLiteral("X1_%1").arg(t, 3, 10, QChar(u'0'));
            Table(table, "Plain");
            Field(table, "A", 1, false, QStringLiteral("Text %1 A").arg(t));
            Field(table, "B", 2, false, QStringLiteral("Text %1 B").arg(t));
        }
        for (const auto& [table, fields] :
             {std::pair{"X1", QStringList{"AMOUNT1=Amount", "AMOUNT2=Amount", "Z=Amount|2"}},
              std::pair{"X2", QStringList{"AMOUNT1=amount", "AMOUNT3=amount", "Y=amount|3"}},
              std::pair{"T\u00c4B", QStringList{"S1=Gr\u00f6\u00dfe", "S2=Gr\u00f6\u00dfe", "S3=Other"}},
              std::pair{"T\u00d6B", QStringList{"S1=Eins", "S2=Zwei"}}}) {
            const QString t = QString::fromUtf8(table);
            Table(t, "x");
            int posit = 0;
            for (const QString& f : fields)
                Field(t, f.section(u'=', 0, 0), ++posit, false, f.section(u'=', 1));
        }
    };
    const TBothWays r = BothWays(fill, M::repoCleanUpMode_All,
                                 "SELECT rowid||'|'||DD_TABLENAME||'.'||DD_FIELDNAME||':'||DD_LANGUAGE_ID||'='||"
                                 "quote(LOGICAL_UNIQUENAME) FROM DD_FIELD_DESC ORDER BY rowid");
    EXPECT_EQ(r.SetBased, r.RowWay);
    for (const char* row : {"X1.Z:E='Amount|3'", "X2.AMOUNT3:E='amount|2'", "X2.Y:E='amount|3'",
                            "T\u00c4B.S1:E='Gr\u00f6\u00dfe|1'", "X1_007.B:E='Text 7 B'"})
        EXPECT_EQ(r.SetBased.filter(QString::fromUtf8(row)).size(), 1)
            << row << "\n" << r.SetBased.filter(QRegularExpression("X1\\.|X2|T.B")).join('\n').toStdString();
    const auto passCounts = [](const QStringList& ATitles) {
        return ATitles.filter(QRegularExpression("^Loop: \\d+ (No of potential|total No of)"));
    };
    EXPECT_EQ(passCounts(r.SetTitles), passCounts(r.RowTitles));
    EXPECT_TRUE(r.SetTitles.contains("Loop: 2 No of potential renaming candidates found: 4"))
        << r.SetTitles.join('\n').toStdString();
}

// A copy from the data elements that left every field with a description in every language spares the
// reorganisation after it the search for missing ones, but only while nothing could have made one missing:
// whatever changes between the two, the reorganisation must end with every field described in every
// language, with the texts and the log of the row way. Changes that leave every field they touch described
// (fields written with their descriptions, fields deleted, a description written again) keep the copy's word
// unless they touch more fields than the room allows.
TEST_F(RepoCleanUp, ACompleteCopyIsTakenAtItsWordOnlyUntilADescriptionCouldGoMissing)
{
    const QString copy = QStringLiteral("DD_FIELD_DESC: fill empty descriptions with DD_DATAELEMENT descriptions");
    QString file = dir.filePath("repo.sqlite");
    // Fields F<from>..F<to> of T1 with their descriptions in E and D.
    const auto describedFields = [this](int AFrom, int ATo) {
        const QString n =
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT %1 UNION ALL SELECT I + 1 FROM N WHERE I < %2) ")
                .arg(AFrom)
                .arg(ATo);
        Exec(n + "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
                 "DD_DATAELEMENTNAME) SELECT 'T1', 'F' || I, I, 'N', 'N', 'DOM', 'DE1' FROM N");
        Exec(n + "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT 'T1', "
                 "'F' || I, L.ID, 'Own ' || L.ID FROM N, (SELECT 'E' AS ID UNION ALL SELECT 'D') L");
    };
    const struct
    {
        const char* Change;
        std::function<void()> Make;
        bool Proven; // the copy's word stands (with the fields' notes)
    } cases[] = {
        {"nothing", [] {}, true},
        {"a domain and a text",
         [this] {
             Exec("UPDATE DD_FIELD SET DD_DOMAINNAME = NULL");
             Exec("UPDATE DD_FIELD_DESC SET SHORT_DESC = 'Other' WHERE DD_FIELDNAME = 'F1'");
         },
         true},
        {"a field inserted",
         [this] {
             Field("T1", "F4", 4, false);
             Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME = 'DE1' WHERE DD_FIELDNAME = 'F4'");
         },
         false},
        {"fields inserted with their descriptions", [&] { describedFields(4, 40); }, true},
        {"fields inserted with their descriptions, one of them in one language only",
         [&] {
             describedFields(4, 40);
             Exec("DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F17' AND DD_LANGUAGE_ID = 'D'");
         },
         false},
        {"a description of a field inserted with them in a language the repository lacks",
         [&] {
             describedFields(4, 5);
             Exec("UPDATE DD_FIELD_DESC SET DD_LANGUAGE_ID = 'F' WHERE DD_FIELDNAME = 'F5' AND DD_LANGUAGE_ID = 'E'");
         },
         false},
        {"more fields inserted with their descriptions than the room allows",
         [&] { describedFields(4, 4 + TRepoCleanUp::TouchedFieldsRoom); }, false},
        {"a field deleted with its descriptions",
         [this] { Exec("DELETE FROM DD_FIELD WHERE DD_FIELDNAME = 'F2'"); }, true},
        {"a description deleted and written again",
         [this] {
             Exec("DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F2' AND DD_LANGUAGE_ID = 'D'");
             Exec("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', "
                  "'F2', 'D', 'Again')");
         },
         true},
        {"a field renamed", [this] { Exec("UPDATE DD_FIELD SET DD_FIELDNAME = 'F9' WHERE DD_FIELDNAME = 'F2'"); },
         false},
        {"a description deleted",
         [this] { Exec("DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F2' AND DD_LANGUAGE_ID = 'D'"); }, false},
        {"a description moved to another language",
         [this] {
             Exec("UPDATE DD_FIELD_DESC SET DD_LANGUAGE_ID = 'F' WHERE DD_FIELDNAME = 'F3' AND DD_LANGUAGE_ID = 'E'");
         },
         false},
        {"a description replaced by another",
         [this] {
             Exec("INSERT OR REPLACE INTO DD_FIELD_DESC (rowid, DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                  "SHORT_DESC) SELECT rowid, 'T1', 'X', 'E', 'x' FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F1' AND "
                  "DD_LANGUAGE_ID = 'D'");
         },
         false},
        // No delete trigger fires for the row taken; the index is gone again when the proof is taken.
        {"a description replaced on a unique index of its text",
         [this] {
             Exec("UPDATE DD_FIELD_DESC SET SHORT_DESC = DD_FIELDNAME || DD_LANGUAGE_ID");
             Exec("CREATE UNIQUE INDEX XTEXT ON DD_FIELD_DESC (SHORT_DESC, DD_LANGUAGE_ID)");
             Exec("INSERT OR REPLACE INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                  "VALUES ('T1', 'X', 'D', 'F1D')");
             Exec("DROP INDEX XTEXT");
         },
         false},
        {"a language added", [this] { Exec("INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('F')"); }, false},
        // Another connection to the repository's file, as another program would write.
        {"a description deleted by another connection",
         [&file] {
             const QString name = QStringLiteral("another-writer");
             {
                 QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                 other.setDatabaseName(file);
                 ASSERT_TRUE(other.open());
                 QSqlQuery q(other);
                 EXPECT_TRUE(q.exec("DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F1' AND DD_LANGUAGE_ID = 'E'"));
             }
             QSqlDatabase::removeDatabase(name);
         },
         false},
        {"the description table made anew without one row",
         [this] {
             const QString create = Scalar("SELECT sql FROM sqlite_master WHERE name = 'DD_FIELD_DESC'");
             const QString index = Scalar("SELECT sql FROM sqlite_master WHERE name = 'XPKDD_FIELD_DESC'");
             Exec("CREATE TABLE KEPT AS SELECT * FROM DD_FIELD_DESC WHERE DD_FIELDNAME <> 'F3' OR DD_LANGUAGE_ID "
                  "<> 'D'");
             Exec("DROP TABLE DD_FIELD_DESC");
             Exec(create);
             Exec(index);
             Exec("INSERT INTO DD_FIELD_DESC SELECT * FROM KEPT");
             Exec("DROP TABLE KEPT");
         },
         false},
    };
    const auto fill = [this] { FieldsOfOneDataElement(); };
    const QString dump = QStringLiteral(
        "SELECT F.DD_FIELDNAME || ':' || L.DD_LANGUAGE_ID || '=' || IFNULL((SELECT D.SHORT_DESC FROM DD_FIELD_DESC D "
        "WHERE D.DD_TABLENAME = F.DD_TABLENAME AND D.DD_FIELDNAME = F.DD_FIELDNAME AND D.DD_LANGUAGE_ID = "
        "L.DD_LANGUAGE_ID), '-') FROM DD_FIELD F, DD_LANGUAGE L ORDER BY 1");
    // The copies' entries: each one's title and what it logged per language.
    const auto copyLogs = [&copy](const QStringList& ATitles) {
        QStringList out;
        for (qsizetype i = 0; i < ATitles.size(); ++i)
            if (ATitles.at(i) == copy)
                for (qsizetype j = i; j < ATitles.size() && (j == i || ATitles.at(j).startsWith("source opened") ||
                                                             ATitles.at(j).startsWith("total No of records"));
                     ++j)
                    out << ATitles.at(j);
        return out;
    };
    struct TRun
    {
        QStringList Dump, Logs;
        bool Searched = false; // the reorganisation read the fields for missing descriptions
    };
    // The copy, the change, the reorganisation, in a repository of its own.
    const auto run = [&](const std::function<void()>& AMake) {
        const qsizetype before = Titles().size();
        fill();
        Run(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
        AMake();
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        TRun r{Column(dump), copyLogs(Titles().mid(before))};
        r.Searched =
            !statements.filter(QRegularExpression("FROM DD_FIELD ORDER BY DD_TABLENAME,DD_FIELDNAME")).isEmpty();
        return r;
    };
    // Each way in a repository of its own.
    const auto runWith = [&](bool ARowWay, const std::function<void()>& AMake) {
        dm->DBRepoClose();
        file = dir.filePath(QStringLiteral("repo-%1.sqlite").arg(repos));
        NewRepository(file);
        byRows = ARowWay;
        auto back = qScopeGuard([this] { byRows = false; });
        return run(AMake);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        const TRun setBased = runWith(false, c.Make);
        // The copy's word goes with the reorganisation.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_temp_master"), "0");
        EXPECT_EQ(setBased.Searched, !c.Proven);
        EXPECT_FALSE(setBased.Dump.join(u' ').contains(u'-')) << setBased.Dump.join(u' ').toStdString();
        // Two copies were logged, each with its languages.
        EXPECT_GE(setBased.Logs.filter("total No of records").size(), 4);
        // Where the word does not stand, or nothing could void it, the row way gives the texts and the log.
        const bool onlyByNotes = c.Proven && QLatin1String(c.Change) != QLatin1String("nothing") &&
                                 QLatin1String(c.Change) != QLatin1String("a domain and a text");
        if (!onlyByNotes) {
            const TRun rowWay = runWith(true, c.Make);
            EXPECT_EQ(setBased.Dump, rowWay.Dump);
            EXPECT_EQ(setBased.Logs, rowWay.Logs);
        }
    }
}

// The room of the copy's proof is a quarter of the fields' rowid span, TouchedFieldsRoom at least: fields whose
// rowids start past 1 and span more than four rooms, and fields within one room. Between the copy and the
// reorganisation more fields come with their descriptions than TouchedFieldsRoom but fewer than the wide span's
// room, so the proof stands there only by that room and the reorganisation searches for fields without a
// description only where it does not.
TEST_F(RepoCleanUp, TheProofsRoomIsAQuarterOfTheFieldsRowidSpan)
{
    const struct
    {
        const char* Case;
        std::vector<int> RowIds; // of T1's fields F1.. of data element DE1
        const char* Room;
        bool Searched;
    } cases[] = {
        {"rowids 2,001 to 10,000", {2001, 2002, 6000, 10000}, "2000", false},
        {"rowids 1 to 3", {1, 2, 3}, "1000", true},
    };
    int repoNo = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        struct TRun
        {
            QString Room;
            QStringList All, Titles;
            bool Searched = false;
        };
        const auto run = [&] {
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("room-%1.sqlite").arg(++repoNo)));
            const qsizetype before = Titles().size();
            Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
            Exec("INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES ('DE1', 'DOM', "
                 "'E')");
            for (const char* lang : {"E", "D"})
                Exec(QStringLiteral("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, "
                                    "SHORT_DESC) VALUES ('DE1', '%1', 'Text %1')")
                         .arg(QLatin1String(lang)));
            Table("T1", "Table");
            int f = 0;
            for (const int rowid : c.RowIds)
                Exec(QStringLiteral("INSERT INTO DD_FIELD (rowid, DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, "
                                    "MANDATORY, DD_DOMAINNAME, DD_DATAELEMENTNAME) VALUES (%1, 'T1', 'F%2', %2, 'N', "
                                    "'N', 'DOM', 'DE1')")
                         .arg(rowid)
                         .arg(++f));
            Run(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
            TRun r;
            r.Room = Scalar("SELECT ROOM FROM temp.TALVEX_FIELD_DESCS_PROOF");
            // More fields with their descriptions than TouchedFieldsRoom, fewer than a quarter of the wide span.
            const QString n = QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                                             "I < %1) ")
                                  .arg(TRepoCleanUp::TouchedFieldsRoom + 200);
            Exec(n + "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME) "
                     "SELECT 'T2', 'G' || I, I, 'N', 'N', 'DOM' FROM N");
            Exec(n + "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
                     "'T2', 'G' || I, L.ID, 'Own ' || L.ID FROM N, (SELECT 'E' AS ID UNION ALL SELECT 'D') L");
            QStringList statements;
            {
                const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
                Run(M::repoCleanUpMode_All);
            }
            r.Searched =
                !statements.filter(QRegularExpression("FROM DD_FIELD ORDER BY DD_TABLENAME,DD_FIELDNAME")).isEmpty();
            r.All = DumpAll();
            r.Titles = Titles().mid(before);
            return r;
        };
        const TRun bySearches = run();
        EXPECT_EQ(bySearches.Room, QLatin1String(c.Room));
        EXPECT_EQ(bySearches.Searched, c.Searched);
        EXPECT_GT(bySearches.All.filter(QRegularExpression("^DD_FIELD_DESC: ")).size(),
                  2 * TRepoCleanUp::TouchedFieldsRoom);
    }
}

// A copy from the data elements into an empty DD_FIELD_DESC that wrote no empty text spares the fill of field
// descriptions for all languages in the mode after it its update of empty texts, but only while no text could
// have become empty: the update is left out only where nothing could have changed, and no text it replaces is
// left.
TEST_F(RepoCleanUp, TheUpdateOfEmptyTextsIsLeftOutOnlyAfterACopyThatWroteNone)
{
    const struct
    {
        const char* Case;
        std::function<void()> Before; // before the copy
        std::function<void()> Between; // between the copy and the fill
        bool Updated; // the fill's update of empty texts runs
    } cases[] = {
        {"texts all filled", [] {}, [] {}, false},
        {"a data element text of a single blank",
         [this] {
             AddDataElementWithTexts("DE2", " ", "Zwei");
             Field("T1", "F4", 4, false);
             Exec("UPDATE DD_FIELD SET DD_DATAELEMENTNAME = 'DE2' WHERE DD_FIELDNAME = 'F4'");
         },
         [] {}, true},
        {"a description there before the copy",
         [this] {
             Exec("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T1', "
                  "'F2', 'E', '')");
         },
         [] {}, true},
        {"a text emptied after the copy",
         [] {}, [this] { Exec("UPDATE DD_FIELD_DESC SET SHORT_DESC = ' ' WHERE DD_FIELDNAME = 'F1'"); }, true},
        {"a text changed after the copy, none empty",
         [] {}, [this] { Exec("UPDATE DD_FIELD_DESC SET SHORT_DESC = 'Other' WHERE DD_FIELDNAME = 'F1'"); }, true},
        {"a description written again after the copy with no text",
         [] {},
         [this] {
             Exec("DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME = 'F3' AND DD_LANGUAGE_ID = 'D'");
             Exec("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID) VALUES ('T1', 'F3', 'D')");
         },
         true},
    };
    int repoNo = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        struct TRun
        {
            QStringList All, Titles;
            bool Updated = false;
        };
        const auto run = [&] {
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("filled-%1.sqlite").arg(++repoNo)));
            const qsizetype before = Titles().size();
            FieldsOfOneDataElement();
            c.Before();
            Run(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
            c.Between();
            QStringList statements;
            {
                const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
                Run(M::repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages);
            }
            TRun r;
            r.Updated = !statements.filter(QRegularExpression("^UPDATE DD_FIELD_DESC SET SHORT_DESC= ")).isEmpty();
            r.All = DumpAll();
            r.Titles = Titles().mid(before);
            return r;
        };
        const TRun proven = run();
        EXPECT_EQ(proven.Updated, c.Updated);
        EXPECT_TRUE(proven.Titles.contains("DD_FIELD_DESC: update empty description texts"))
            << proven.Titles.join('\n').toStdString();
        // No text the update replaces is left.
        EXPECT_EQ(
            proven.All.filter(QRegularExpression("^DD_FIELD_DESC: ([^|]*\\|){4}(NULL|''|' ')\\|")).size(), 0)
            << proven.All.filter(QRegularExpression("^DD_FIELD_DESC: ")).join('\n').toStdString();
    }
}

// A copy that writes most of the descriptions' rows builds their key index once afterwards, with a small cache
// that the connection's size replaces again right after the build, with the statement that made it; a copy of a
// few rows keeps the index; a copy that fails leaves the table with its key index and without the rows written.
// Every way leaves a sound file.
TEST_F(RepoCleanUp, TheFieldDescriptionKeyComesBackAfterACopyOfManyRows)
{
    const struct
    {
        const char* Case;
        const char* Before;
        bool Rebuilt;
        bool Fails;
        const char* Rows;
    } cases[] = {
        {"every description missing", "SELECT 1", true, false, "6"},
        {"few missing",
         "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT DD_TABLENAME, "
         "DD_FIELDNAME, L.DD_LANGUAGE_ID, 'Own' FROM DD_FIELD, DD_LANGUAGE L WHERE DD_FIELDNAME <> 'F3'",
         false, false, "6"},
        {"an insert failing",
         "CREATE TRIGGER FAIL_F3 BEFORE INSERT ON DD_FIELD_DESC WHEN NEW.DD_FIELDNAME = 'F3' AND "
         "NEW.DD_LANGUAGE_ID = 'D' BEGIN SELECT RAISE(ABORT, 'refused'); END",
         true, true, "0"},
    };
    // The key index as SQLite holds it: unique, and its columns in order.
    const QString keyIndexQuery = QStringLiteral(
        "SELECT (SELECT \"unique\" FROM pragma_index_list('DD_FIELD_DESC') WHERE name = 'XPKDD_FIELD_DESC') || ':' || "
        "(SELECT group_concat(name) FROM (SELECT name FROM pragma_index_info('XPKDD_FIELD_DESC') ORDER BY seqno))");
    ASSERT_EQ(Scalar(keyIndexQuery), "1:DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID");
    // The statement of the index as the schema holds it, which a rebuilt index keeps.
    const QString keyIndexSQL = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'XPKDD_FIELD_DESC'");
    const QString created = Scalar(keyIndexSQL);
    ASSERT_FALSE(created.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Exec("DELETE FROM DD_FIELD_DESC");
        Exec("DROP TRIGGER IF EXISTS FAIL_F3");
        Exec("DELETE FROM DD_FIELD");
        Exec("DELETE FROM DD_TABLE");
        Exec("DELETE FROM DD_DATAELEMENT_DESC");
        Exec("DELETE FROM DD_DATAELEMENT");
        Exec("DELETE FROM DD_DOMAIN");
        FieldsOfOneDataElement();
        Exec(QLatin1String(c.Before));
        const QString rowsBefore = Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC");
        Exec("PRAGMA main.cache_size = -3000");
        sqlite3* db = DacSQLiteCursor::Handle(dm->dbRepo().Dac());
        ASSERT_TRUE(db);
        QStringList statements;
        bool failed = false;
        {
            const TStatementTrace trace(db, statements);
            try {
                Run(M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        failed = failed || !Titles().filter(QRegularExpression("^E:")).isEmpty();
        EXPECT_EQ(failed, c.Fails);
        EXPECT_EQ(Scalar(keyIndexQuery), "1:DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID");
        EXPECT_EQ(Scalar(keyIndexSQL), created);
        EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Scalar("PRAGMA main.cache_size"), "-3000");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD_DESC"), c.Fails ? rowsBefore : QString(c.Rows));
        const QStringList builds = statements.filter(QRegularExpression("^CREATE UNIQUE INDEX XPKDD_FIELD_DESC\\b"));
        EXPECT_EQ(statements.contains("DROP INDEX XPKDD_FIELD_DESC"), c.Rebuilt);
        EXPECT_EQ(builds.size(), c.Rebuilt ? 1 : 0) << statements.join('\n').toStdString();
        if (!builds.isEmpty()) {
            const qsizetype at = statements.indexOf(builds.first());
            ASSERT_GT(at, 0);
            ASSERT_LT(at + 1, statements.size());
            EXPECT_EQ(statements.at(at - 1), "PRAGMA main.cache_size = -8192");
            EXPECT_TRUE(statements.at(at + 1).startsWith("PRAGMA main.cache_size = -"));
            EXPECT_NE(statements.at(at + 1), "PRAGMA main.cache_size = -8192");
        }
    }
}

// Where nearly every description differs (tables of a large repository), the few met again far behind the first,
// and ones that differ but give the same name, still make twins.
TEST_F(RepoCleanUp, NamesOfNearlyAllDifferentDescriptionsStillFindTheirTwins)
{
    Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 70000) INSERT INTO "
         "DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT 'T' || value, 'E', CASE value WHEN 68001 "
         "THEN 'Desc 5' WHEN 69001 THEN 'Desc 5' WHEN 67000 THEN 'Twin' WHEN 67500 THEN 'Twin ' ELSE 'Desc ' || "
         "value END FROM N");
    Run(M::repoCleanUpMode_All);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_TABLE_DESC WHERE LOGICAL_UNIQUENAME = SHORT_DESC"), "69995");
    EXPECT_EQ(Column("SELECT DD_TABLENAME || '=' || LOGICAL_UNIQUENAME FROM DD_TABLE_DESC WHERE "
                     "LOGICAL_UNIQUENAME IS NOT SHORT_DESC ORDER BY 1"),
              (QStringList{"T5=Desc 5|T5", "T67000=Twin|T67000", "T67500=Twin|T67500", "T68001=Desc 5|T68001",
                           "T69001=Desc 5|T69001"}));
}

// Descriptions whose texts fill more than the first block the pass keeps them in (two languages of some tens of
// thousands of different texts), twins of plain and of other letters whose first row comes long before its
// twin, and a blank: the whole repository (every table, every row with its rowid) and the counts of the log
// are the row way's.
TEST_F(RepoCleanUp, NamesOfManyDifferentTextsAreTheRowWaysInTheWholeRepository)
{
    const auto fill = [this] {
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 30000) INSERT INTO "
             "DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT 'T' || value, L.ID, CASE value "
             "WHEN 2 THEN 'Twin (A)' WHEN 29990 THEN 'Twin {A}' WHEN 29991 THEN 'Twin (A)' WHEN 3 THEN "
             "'Gr\u00f6\u00dfe' WHEN 29992 THEN 'Gr\u00f6\u00dfe' WHEN 4 THEN '   ' ELSE 'A description long enough for its block ' || value END "
             "FROM N, (SELECT 'E' AS ID UNION ALL SELECT 'D') L ORDER BY value, L.ID");
    };
    fill();
    Run(M::repoCleanUpMode_All);
    const QStringList setBased = DumpAll();
    const QStringList setTitles = Titles();
    EXPECT_EQ(Column("SELECT DD_TABLENAME || '=' || quote(LOGICAL_UNIQUENAME) FROM DD_TABLE_DESC WHERE "
                     "DD_LANGUAGE_ID = 'E' AND DD_TABLENAME IN ('T2', 'T3', 'T4', 'T5', 'T29990', 'T29991', "
                     "'T29992') ORDER BY rowid"),
              (QStringList{"T2='Twin{A}|T2'", QString::fromUtf8("T3='Gr\u00f6\u00dfe|T3'"), "T4=NULL",
                           "T5='A description long enough for its block 5'", "T29990='Twin{A}|T29990'",
                           "T29991='Twin{A}|T29991'", QString::fromUtf8("T29992='Gr\u00f6\u00dfe|T29992'")}));
    dm->DBRepoClose();
    NewRepository(dir.filePath(QStringLiteral("repo-row-way-%1.sqlite").arg(repos)));
    byRows = true;
    fill();
    Run(M::repoCleanUpMode_All);
    byRows = false;
    const QStringList rowWay = DumpAll();
    ASSERT_EQ(setBased.size(), rowWay.size());
    for (qsizetype i = 0; i < setBased.size(); ++i)
        ASSERT_EQ(setBased[i], rowWay[i]) << i;
    const auto passCounts = [](const QStringList& ATitles) {
        return ATitles.filter(QRegularExpression("^Loop: \\d+ (No of potential|total No of)"));
    };
    EXPECT_EQ(passCounts(setTitles), passCounts(Titles().mid(setTitles.size())));
}

// The proof that a rewrite of the references left no field with one, which that rewrite keeps on the connection
// for the rewrite after the relationship steps' deletions where it is told they follow: that rewrite leaves out
// its reset only where the proof was kept and no field got a reference since. A reference updated (a text, even an
// empty one), a field inserted or replaced with one, one written by another connection, or a mode in between
// (which takes the proof) before one is written: each case into a repository of its own with the proof kept and
// without (the first rewrite not told that the relationship steps follow), the whole repository (every table, every
// row with its rowid) and the log are the reset's, and the reset runs but where nothing came in between.
TEST_F(RepoCleanUp, NoReferencesProofLeavesOutOnlyAResetThatWritesNothing)
{
    const QString reference = QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME='P2',DD_PARENT_FIELDNAME='K' "
                                             "WHERE DD_TABLENAME='C' AND DD_FIELDNAME='A'");
    struct TCase
    {
        const char* Name;
        std::function<void()> Change;
        bool Resets;
        // Whether the first rewrite is told that the relationship steps follow.
        bool Keeps = true;
    };
    const TCase cases[] = {
        {"nothing in between", [] {}, false},
        {"nothing in between, no relationship steps told to follow", [] {}, true, false},
        {"a reference updated", [&] { Exec(reference); }, true},
        {"half a reference, an empty text",
         [&] { Exec("UPDATE DD_FIELD SET DD_PARENT_FIELDNAME='' WHERE DD_TABLENAME='D'"); }, true},
        {"a field inserted with a reference",
         [&] {
             Exec("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, DD_PARENT_TABLENAME) VALUES "
                  "('D', 'NEW', 2, 'N', 'P1')");
         },
         true},
        {"a field replaced with a reference",
         [&] {
             Exec("INSERT OR REPLACE INTO DD_FIELD (rowid, DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, "
                  "DD_PARENT_FIELDNAME) SELECT rowid, DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, 'K' FROM DD_FIELD "
                  "WHERE DD_TABLENAME='D'");
         },
         true},
        {"a reference written by another connection",
         [&] {
             const QString name = QStringLiteral("no-references-other-writer");
             QString error;
             {
                 QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                 other.setDatabaseName(Scalar("SELECT file FROM pragma_database_list WHERE name = 'main'"));
                 if (!other.open()) {
                     error = other.lastError().text();
                 } else {
                     QSqlQuery q(other);
                     if (!q.exec(reference))
                         error = q.lastError().text();
                 }
             }
             QSqlDatabase::removeDatabase(name);
             ASSERT_TRUE(error.isEmpty()) << error.toStdString();
         },
         true},
        {"a mode in between, then a reference",
         [&] {
             Run(M::repoCleanUpMode_RecalcNoOfTableRelats);
             Exec(reference);
         },
         true},
    };
    const QRegularExpression reset(QStringLiteral("^UPDATE DD_FIELD SET DD_PARENT_TABLENAME = NULL"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList dumps[2], titles[2];
        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "with the proof" : "without");
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("repo-no-references-%1.sqlite").arg(repos)));
            ParentReferenceCases();
            // No item to point at: the rewrite leaves every field without a reference.
            Exec("DELETE FROM DD_RELATIONSHIPITEM");
            {
                TRepoCleanUp first(root);
                first.SetKeepsReferencesProof(on && c.Keeps);
                first.Execute(M::repoCleanUpMode_ReorgRelationshipsRefFields);
            }
            ASSERT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME IS NOT NULL OR "
                             "DD_PARENT_FIELDNAME IS NOT NULL"),
                      "0");
            ASSERT_NO_FATAL_FAILURE(c.Change());
            const qsizetype before = Titles().size();
            QStringList statements;
            {
                const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
                Run(M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete);
            }
            EXPECT_EQ(statements.filter(reset).size(), on && !c.Resets ? 0 : 1);
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME IS NOT NULL OR "
                             "DD_PARENT_FIELDNAME IS NOT NULL"),
                      "0");
            dumps[on] = DumpAll();
            titles[on] = Titles().mid(before);
        }
        EXPECT_GT(dumps[true].size(), 20);
        EXPECT_EQ(dumps[true].join(u'\n').toStdString(), dumps[false].join(u'\n').toStdString());
        EXPECT_EQ(titles[true].join(u'\n').toStdString(), titles[false].join(u'\n').toStdString());
    }
}

// The key-flag checks after primary keys were made from key flags, both ways alike: tables whose primary key
// the run made cannot fail them, while a table that brought its own primary key is named for a key field
// outside it and for an item that is no key field; without such tables nothing is named. A table with two
// primary keys of its own and an index without items are named either way.
TEST_F(RepoCleanUp, KeyFlagChecksAfterNewPrimaryKeysNameWhatTheRowWayNames)
{
    const QString warning = QStringLiteral("W:Warning: Fields with wrong Key-Flags exist.");
    for (const bool ownKeys : {true, false}) {
        SCOPED_TRACE(ownKeys);
        if (!ownKeys) {
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("repo-keys.sqlite")));
            root = logs.AddRootProcessLog(QStringLiteral("test"), {}, false);
        }
        const auto fill = [this, ownKeys] {
            // Tables without a primary key, whose key fields stand anywhere.
            for (const char* t : {"A1", "A2"}) {
                Table(QLatin1String(t), "x");
                Field(QLatin1String(t), "N", 1, false);
                Field(QLatin1String(t), "K", 2, true);
                Field(QLatin1String(t), "L", 3, true);
            }
            // An index without items, which the check of indexes names either way.
            Exec("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('A2', 'EMPTY', 'I')");
            if (!ownKeys)
                return;
            // A table with two primary keys of its own, which the check of primary keys names.
            Table("B0", "x");
            Field("B0", "K", 1, true);
            for (const char* i : {"PRIM", "PRIM2"}) {
                Exec(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('B0', "
                                    "'%1', 'P')")
                         .arg(QLatin1String(i)));
                Exec(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, DD_FIELDNAME, POSIT, "
                                    "DESCENDING) VALUES ('B0', '%1', 'K', 1, 'N')")
                         .arg(QLatin1String(i)));
            }
            // Tables with a primary key of their own: B1's lacks its key field Y, B2's holds its field N.
            for (const char* t : {"B1", "B2"}) {
                Table(QLatin1String(t), "x");
                Field(QLatin1String(t), "K", 1, true);
                Field(QLatin1String(t), "Y", 2, true);
                Field(QLatin1String(t), "N", 3, false);
                Exec(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('%1', "
                                    "'PRIM', 'P')")
                         .arg(QLatin1String(t)));
                const QStringList items = t[1] == '1' ? QStringList{"K"} : QStringList{"K", "Y", "N"};
                int posit = 0;
                for (const QString& f : items)
                    Exec(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, DD_FIELDNAME, POSIT, "
                                        "DESCENDING) VALUES ('%1', 'PRIM', '%2', %3, 'N')")
                             .arg(QLatin1String(t), f, QString::number(++posit)));
            }
        };
        const TBothWays r = BothWays(fill, M::repoCleanUpMode_All,
                                     "SELECT DD_TABLENAME||'.'||DD_INDEXNAME||'.'||DD_FIELDNAME||'.'||POSIT FROM "
                                     "DD_INDEXITEM ORDER BY 1");
        EXPECT_EQ(r.SetBased, r.RowWay);
        // The log of the checks, titles and warnings, both ways.
        const auto checks = [](const QStringList& ATitles) {
            QStringList out;
            for (const QString& t : ATitles)
                if (t.startsWith(QLatin1String("Check")) || t.startsWith(QLatin1String("W:Warning")))
                    out << t;
            return out.join('\n').toStdString();
        };
        EXPECT_EQ(checks(r.SetTitles), checks(r.RowTitles));
        QStringList named;
        for (const QString& t : r.SetTitles)
            if (t.startsWith(warning))
                named << t.mid(warning.size());
        const QStringList expected =
            ownKeys ? QStringList{" e.g Table: 'B2' / Field: 'N'", " e.g Table: 'B1' / Field: 'Y'"} : QStringList{};
        EXPECT_EQ(named, expected) << named.join('\n').toStdString();
        EXPECT_TRUE(r.SetBased.contains("A2.PK$.K.1"));
        EXPECT_TRUE(r.SetTitles.contains("W:Warning: Indexes without Items exist. e.g Table: 'A2' / Index: 'EMPTY'"))
            << checks(r.SetTitles);
        EXPECT_EQ(r.SetTitles.contains("W:Warning: Tables with >1 PK exist. e.g Table: 'B0'"), ownKeys)
            << checks(r.SetTitles);
    }
}

// Field descriptions as an extraction leaves them, none with a name yet: twins, a description of blanks
// only (its name stays null) and one in the second language only. Both ways give each row the same name,
// and the log counts only the rows that got one.
TEST_F(RepoCleanUp, FirstNamesOfNewDescriptionsAreTheRowWaysAndCountOnlyNamedRows)
{
    const auto fill = [this] {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        Table("KNA1", "Customer");
        Field("KNA1", "KUNNR_A", 1, true, "Customer");
        Field("KNA1", "KUNNR_B", 2, false, "Customer");
        Field("KNA1", "BLANKS", 3, false, "  ");
        Field("KNA1", "NAME", 4, false);
        Exec("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('KNA1', "
             "'NAME', 'D', 'Name')");
    };
    const TBothWays r = BothWays(fill, M::repoCleanUpMode_All,
                                 "SELECT rowid||'|'||DD_FIELDNAME||'|'||DD_LANGUAGE_ID||'|'||quote(LOGICAL_UNIQUENAME) "
                                 "FROM DD_FIELD_DESC ORDER BY rowid");
    EXPECT_EQ(r.SetBased, r.RowWay);
    for (const char* row : {"|KUNNR_A|E|'Customer|A'", "|KUNNR_B|E|'Customer|B'", "|BLANKS|E|NULL", "|NAME|D|'Name'"})
        EXPECT_EQ(r.SetBased.filter(QLatin1String(row)).size(), 1) << row << "\n" << r.SetBased.join('\n').toStdString();
    const qsizetype named = r.SetBased.size() - r.SetBased.filter(QStringLiteral("|NULL")).size();
    ASSERT_EQ(r.SetBased.size(), 8);
    EXPECT_EQ(named, 7);
    EXPECT_TRUE(r.SetTitles.contains(QStringLiteral("names changed: ") + QString::number(named)))
        << r.SetTitles.join('\n').toStdString();
}

// Where the tables are many and few of them have twins, the unique names read in key order only the tables that
// may have some (found while the descriptions are read): each kind of twin is found and numbered, in the order
// the passes give. (The row way's repository of this fixture: TheSetBasedWaysGiveTheRowWaysRepository.)
TEST_F(RepoCleanUp, NamesReadOnlyForTablesThatMayHaveTwinsFindEveryTwin)
{
    TwinsAmongManyTables();
    Run(M::repoCleanUpMode_All);
    EXPECT_EQ(Column("SELECT DD_TABLENAME || '.' || DD_FIELDNAME || ':' || DD_LANGUAGE_ID || '=' || "
                     "LOGICAL_UNIQUENAME FROM DD_FIELD_DESC WHERE LOGICAL_UNIQUENAME LIKE '%|%' ORDER BY 1")
                  .join('\n')
                  .toStdString(),
              (QStringList{QString::fromUtf8("T\u00c4B.S1:E=Gr\u00f6\u00dfe|1"),
                           QString::fromUtf8("T\u00c4B.S2:E=Gr\u00f6\u00dfe|2"), "X1.AMOUNT1:E=Amount|1", "X1.AMOUNT2:E=Amount|2", "X1.Z:E=Amount|3",
                           "X2.AMOUNT1:E=amount|1", "X2.AMOUNT3:E=amount|2", "X2.Y:E=amount|3",
                           "X3.PLANT1:E=Plant/Site|1", "X3.PLANT2:E=Plant/Site|2", "X3.TOTAL1:E=Total|1",
                           "X3.TOTAL2:E=Total|2", "X4.A:D=Gleich|A", "X4.B:D=Gleich|B",
                           QString::fromUtf8("X5.S1:E=Gr\u00f6\u00dfe{alt}|1"),
                           QString::fromUtf8("X5.S2:E=Gr\u00f6\u00dfe{alt}|2")}
                  .join('\n')
                  .toStdString()));
}

// The unique names find the twins in both tables of descriptions whatever the texts and stored names hold: null,
// empty, blank, blobs, numbers and beyond ASCII, a table name as a blob, rowids below one, far apart and with
// gaps. (The row way's repository of these cases: TheSetBasedWaysGiveTheRowWaysRepository.)
TEST_F(RepoCleanUp, NamesFindTheTwinsOfStoredValuesOfEveryKind)
{
    const struct
    {
        const char* Case;
        QStringList Changes;
    } cases[] = {
        {"plain", {}},
        {"texts empty",
         {"UPDATE DD_FIELD_DESC SET SHORT_DESC=NULL WHERE DD_FIELDNAME='F1'",
          "UPDATE DD_FIELD_DESC SET SHORT_DESC='' WHERE DD_FIELDNAME='F2' AND DD_LANGUAGE_ID='E'",
          "UPDATE DD_FIELD_DESC SET SHORT_DESC=' ' WHERE DD_FIELDNAME='F3' AND DD_LANGUAGE_ID='D'",
          "UPDATE DD_TABLE_DESC SET SHORT_DESC='' WHERE DD_TABLENAME='T2'"}},
        {"blobs and numbers",
         {"UPDATE DD_FIELD_DESC SET SHORT_DESC=CAST(SHORT_DESC AS BLOB) WHERE DD_FIELDNAME='F1'",
          "UPDATE DD_FIELD_DESC SET SHORT_DESC=42 WHERE DD_FIELDNAME IN ('F2','F3') AND DD_LANGUAGE_ID='E'",
          "UPDATE DD_FIELD_DESC SET SHORT_DESC=4.5 WHERE DD_FIELDNAME='F4'",
          "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME=CAST('Amount' AS BLOB) WHERE DD_FIELDNAME='F5'",
          "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME=7 WHERE DD_FIELDNAME='F6'",
          "UPDATE DD_FIELD_DESC SET LOGICAL_UNIQUENAME='Amount' WHERE DD_FIELDNAME='F7'",
          "UPDATE DD_FIELD_DESC SET DD_TABLENAME=CAST(DD_TABLENAME AS BLOB) WHERE DD_TABLENAME='T3'",
          "UPDATE DD_TABLE_DESC SET SHORT_DESC=CAST(SHORT_DESC AS BLOB) WHERE DD_TABLENAME='T1'",
          "UPDATE DD_TABLE_DESC SET SHORT_DESC=12 WHERE DD_TABLENAME='T4'"}},
        {"beyond ASCII",
         {"UPDATE DD_FIELD_DESC SET SHORT_DESC='Gr\u00f6\u00dfe' WHERE DD_FIELDNAME IN ('F1','F2')",
          "UPDATE DD_FIELD_DESC SET DD_TABLENAME='T\u00c4' WHERE DD_TABLENAME='T2'",
          "UPDATE DD_TABLE_DESC SET SHORT_DESC='M\u00e4rz' WHERE DD_TABLENAME IN ('T1','T3')"}},
        {"rowids apart",
         {"UPDATE DD_FIELD_DESC SET rowid=-rowid WHERE DD_FIELDNAME='F1'",
          "UPDATE DD_FIELD_DESC SET rowid=rowid+100000000 WHERE DD_FIELDNAME='F8'",
          "DELETE FROM DD_FIELD_DESC WHERE DD_FIELDNAME='F4' AND DD_LANGUAGE_ID='D'",
          "UPDATE DD_TABLE_DESC SET rowid=rowid+50000000 WHERE DD_TABLENAME='T1'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QString name = QString::fromLatin1(c.Case).left(5).replace(u' ', u'-');
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-lean-%1.sqlite").arg(name)));
        TwinsTwoByTwo(c.Changes);
        Run(M::repoCleanUpMode_All);
        // The twins were renamed in both tables of descriptions.
        EXPECT_FALSE(Column("SELECT 1 FROM DD_FIELD_DESC WHERE LOGICAL_UNIQUENAME LIKE '%|%'").isEmpty());
        EXPECT_FALSE(Column("SELECT 1 FROM DD_TABLE_DESC WHERE LOGICAL_UNIQUENAME LIKE '%|%'").isEmpty());
    }
}

// Descriptions of relationships and indexes filled for all languages: none there yet (both languages written,
// the second's keys between the first's), some there in one language, nearly all there, one language into an
// empty table, and an insert refused (the languages written before it stay, as in the row way). The whole
// repository (every table, every row with its rowid) and the log are the row way's, and no commit falls between
// the languages' inserts of one table.
TEST_F(RepoCleanUp, DescriptionsForAllLanguagesInOneTransactionAreTheRowWays)
{
    const struct
    {
        const char* Case;
        const char* Before;
        int Inserts; // of DD_RELATIONSHIP_DESC
        bool Fails;
    } cases[] = {
        {"no descriptions", "SELECT 1", 2, false},
        {"every third with a text in one language",
         "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
         "DD_RELATIONSHIP_ID, 'E', 'Own ' || DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID % 3 = 0 "
         "ORDER BY DD_RELATIONSHIP_ID DESC",
         2, false},
        {"nearly all there",
         "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
         "DD_RELATIONSHIP_ID, L.DD_LANGUAGE_ID, 'Own' FROM DD_RELATIONSHIP, DD_LANGUAGE L WHERE "
         "DD_RELATIONSHIP_ID % 50 <> 7",
         2, false},
        {"one language into an empty table", "DELETE FROM DD_LANGUAGE WHERE DD_LANGUAGE_ID = 'D'", 1, false},
        {"an insert refused",
         "CREATE TRIGGER FAIL_E BEFORE INSERT ON DD_RELATIONSHIP_DESC WHEN NEW.DD_RELATIONSHIP_ID = 500 AND "
         "NEW.DD_LANGUAGE_ID = 'E' BEGIN SELECT RAISE(ABORT, 'refused'); END",
         2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Relationships and indexes inserted out of key order, so that the rows' order and the keys' differ.
        const auto fill = [&] {
            Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 1000) INSERT "
                 "INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
                 "DD_ORIGIN) SELECT (value * 7) % 1000 + 1, 'P' || (value % 40), 'C' || value, 'I', 'E' FROM N");
            Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 500) INSERT "
                 "INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) SELECT 'T' || (value % 97), 'I' || value, "
                 "'S' FROM N");
            Exec("INSERT INTO DD_INDEX_DESC (DD_TABLENAME, DD_INDEXNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
                 "DD_TABLENAME, DD_INDEXNAME, 'D', 'Index' FROM DD_INDEX WHERE DD_INDEXNAME LIKE 'I1%'");
            Exec(QLatin1String(c.Before));
        };
        // Runs the full mode on a new repository; answers whether it failed.
        const auto run = [&](const QString& AName) {
            dm->DBRepoClose();
            NewRepository(dir.filePath(AName.arg(repos)));
            fill();
            try {
                Run(M::repoCleanUpMode_All);
            } catch (const std::exception&) {
                return true;
            }
            return false;
        };
        const qsizetype titlesBefore = Titles().size();
        // Every statement, and a mark where a transaction commits.
        QStringList statements;
        const auto traced = [&](const QString& AName) {
            dm->DBRepoClose();
            NewRepository(dir.filePath(AName.arg(repos)));
            fill();
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements, true);
            try {
                Run(M::repoCleanUpMode_All);
            } catch (const std::exception&) {
                return true;
            }
            return false;
        };
        EXPECT_EQ(traced(QStringLiteral("repo-texts-%1.sqlite")), c.Fails);
        EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
        const QStringList setBased = DumpAll();
        const QStringList setTitles = Titles().mid(titlesBefore);
        // The inserts of DD_RELATIONSHIP_DESC and what lies between them.
        const QRegularExpression insert("INSERT INTO DD_RELATIONSHIP_DESC\\b.*"); // lists match it whole
        const qsizetype first = statements.indexOf(insert);
        const qsizetype last = statements.lastIndexOf(insert);
        ASSERT_GE(first, 0);
        EXPECT_EQ(statements.mid(first, last - first + 1).filter(insert).size(), c.Inserts);
        EXPECT_FALSE(statements.mid(first, last - first + 1).contains(QStringLiteral("<commit>")))
            << statements.mid(first, last - first + 1).join('\n').toStdString();
        byRows = true;
        const bool rowFailed = run(QStringLiteral("repo-texts-row-way-%1.sqlite"));
        byRows = false;
        EXPECT_EQ(rowFailed, c.Fails);
        const QStringList rowWay = DumpAll();
        ASSERT_EQ(setBased.size(), rowWay.size());
        for (qsizetype i = 0; i < setBased.size(); ++i)
            ASSERT_EQ(setBased[i].toStdString(), rowWay[i].toStdString()) << i;
        const auto texts = [](const QStringList& ATitles) {
            return ATitles.filter(QRegularExpression("(rows fetched|records written|insert description text)"));
        };
        const QStringList rowTitles = Titles().mid(titlesBefore + setTitles.size());
        EXPECT_FALSE(texts(setTitles).isEmpty());
        EXPECT_EQ(texts(setTitles), texts(rowTitles));
        // The languages come in the order D, E.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC WHERE DD_LANGUAGE_ID = 'D'"),
                  Scalar("SELECT COUNT(*) FROM DD_RELATIONSHIP, DD_LANGUAGE L WHERE L.DD_LANGUAGE_ID = 'D'"));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_RELATIONSHIP_DESC WHERE DD_LANGUAGE_ID = 'E'"),
                  c.Fails ? QStringLiteral("0") : Scalar("SELECT COUNT(*) FROM DD_RELATIONSHIP"));
    }
}

// The sort of key columns to the front reads first, in one pass over the fields in row order, whether any table
// has a key field behind a field of no key, and leaves its grouping out where none has. A table of cases: whether
// the grouping ran, and the count logged.
TEST_F(RepoCleanUp, KeysBehindAreReadFirstAndGroupedOnlyWhereThere)
{
    struct TCase
    {
        const char* Name;
        QStringList Fill;
        bool Groups;
        int Sorted;
    };
    const auto field = [](const char* ATable, const char* AName, const char* APosit, const char* AKey) {
        return QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                              "DD_DOMAINNAME) VALUES (%1, '%2', %3, %4, 'N', 'DOM')")
            .arg(QLatin1String(ATable), QLatin1String(AName), QLatin1String(APosit), QLatin1String(AKey));
    };
    const QStringList keysFirst{field("'A'", "K", "1", "'Y'"), field("'A'", "X", "2", "'N'"),
                                field("'B'", "K1", "1", "'Y'"), field("'B'", "K2", "2", "'Y'"),
                                field("'B'", "X", "3", "'N'")};
    const std::vector<TCase> cases{
        {"keys first everywhere", keysFirst, false, 0},
        {"a key behind another field", keysFirst + QStringList{field("'C'", "X", "1", "'N'"), field("'C'", "K", "2", "'Y'")},
         true, 1},
        // The table's rows come apart in row order: its bounds must be kept while another table's rows pass.
        {"a key behind a field some rows later",
         QStringList{field("'D'", "K", "3", "'Y'")} + keysFirst + QStringList{field("'D'", "X", "2", "'N'")}, true, 1},
        {"a table's rows apart with its keys first",
         QStringList{field("'D'", "K", "1", "'Y'")} + keysFirst + QStringList{field("'D'", "X", "2", "'N'")}, false, 0},
        {"a key and another field on one position",
         keysFirst + QStringList{field("'C'", "X", "2", "'N'"), field("'C'", "K", "2", "'Y'")}, false, 0},
        // Only the texts 'Y' and 'N' are flags; null positions count for neither bound.
        {"flags that are neither key nor other",
         keysFirst + QStringList{field("'C'", "X", "1", "'N'"), field("'C'", "L", "5", "'y'"),
                                 field("'C'", "M", "6", "NULL"), field("'C'", "B", "7", "CAST('Y' AS BLOB)"),
                                 field("'C'", "K", "NULL", "'Y'"), field("'E'", "X", "NULL", "'N'"),
                                 field("'E'", "K", "4", "'Y'")},
         false, 0},
        // Values compared only by SQLite's order of mixed kinds: the grouping decides.
        {"a position stored as a text", keysFirst + QStringList{field("'C'", "X", "3", "'N'"), field("'C'", "K", "'P'", "'Y'")},
         true, 1},
        {"a position stored as a real", keysFirst + QStringList{field("'C'", "K", "1.5", "'Y'"), field("'C'", "X", "2", "'N'")},
         true, 0},
        {"a table name stored as a blob",
         keysFirst + QStringList{field("CAST('A' AS BLOB)", "X", "1", "'N'"), field("CAST('A' AS BLOB)", "K", "2", "'Y'")},
         true, 1},
    };
    const auto run = [this](const TCase& ACase, bool& AGrouped) {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (const QString& s : ACase.Fill)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        AGrouped = !statements.filter("TALVEX_CLEANUP_POSITS").isEmpty();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-keys-behind-%1.sqlite").arg(repos)));
        const qsizetype before = Titles().size();
        bool grouped = false;
        run(c, grouped);
        const QStringList titles = Titles().mid(before);
        EXPECT_EQ(grouped, c.Groups);
        EXPECT_TRUE(titles.contains(QStringLiteral("Total No of Tables sorted: %1").arg(c.Sorted)))
            << titles.join('\n').toStdString();
    }
}

// The primary keys made from key flags number their items while the key fields are read in row order, where
// each table's come together in the numbering's order, and the read of the sort of key columns finds the field
// the check of mandatory key fields names. A table of cases: whether the numbering's sort and the check's own read
// ran, and the field the check names.
TEST_F(RepoCleanUp, KeysAreNumberedAndMandatoryFlagsFoundInRowOrder)
{
    struct TCase
    {
        const char* Name;
        QStringList Fill;
        bool Sorted, Checked;
        const char* Named;
    };
    // Table and field names, positions and flags as SQL literals.
    const auto field = [](const char* ATable, const char* AName, const char* APosit, const char* AKey,
                          const char* AMandatory = "'Y'") {
        return QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                              "DD_DOMAINNAME) VALUES (%1, %2, %3, %4, %5, 'DOM')")
            .arg(QLatin1String(ATable), QLatin1String(AName), QLatin1String(APosit), QLatin1String(AKey),
                 QLatin1String(AMandatory));
    };
    // Two tables' key fields in the numbering's order (B's two on one position, by name), and a table with a
    // primary key of its own whose key fields stand in any order.
    const QStringList ordered{field("'A'", "'K1'", "1", "'Y'"),
                              field("'A'", "'K2'", "2", "'Y'"),
                              field("'A'", "'X'", "3", "'N'", "'N'"),
                              field("'C'", "'K2'", "2", "'Y'"),
                              field("'C'", "'K1'", "1", "'Y'"),
                              "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('C', 'PRIM', 'P')",
                              "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, DD_FIELDNAME, POSIT, DESCENDING) "
                              "VALUES ('C', 'PRIM', 'K1', 1, 'N'), ('C', 'PRIM', 'K2', 2, 'N')",
                              field("'B'", "'K'", "1", "'Y'"),
                              field("'B'", "'L'", "1", "'Y'"),
                              field("'B'", "'X'", "2", "'N'")};
    const auto with = [&](std::initializer_list<QString> AMore) { return ordered + QStringList(AMore); };
    const std::vector<TCase> cases{
        {"key fields in order, all mandatory", ordered, false, false, nullptr},
        // Tables in any order, each table's fields together: the work table's key gives the window's order.
        {"a table after a greater one", with({field("'AA'", "'K'", "1", "'Y'")}), false, false, nullptr},
        {"a table's rows apart", with({field("'A'", "'K3'", "3", "'Y'")}), true, false, nullptr},
        {"positions falling", with({field("'D'", "'K'", "2", "'Y'"), field("'D'", "'L'", "1", "'Y'")}), true, false,
         nullptr},
        {"names falling on one position", with({field("'D'", "'L'", "1", "'Y'"), field("'D'", "'K'", "1", "'Y'")}),
         true, false, nullptr},
        {"a null position", with({field("'D'", "'K'", "NULL", "'Y'")}), true, false, nullptr},
        // Values the sort's read leaves to its grouping: the check then reads for itself.
        {"a position stored as a text", with({field("'D'", "'K'", "'P'", "'Y'")}), true, true, nullptr},
        {"a position stored as a real", with({field("'D'", "'K'", "1.5", "'Y'")}), true, true, nullptr},
        {"a table name stored as a blob", with({field("CAST('D' AS BLOB)", "'K'", "1", "'Y'")}), true, true,
         nullptr},
        {"a field name stored as a blob", with({field("'D'", "CAST('K' AS BLOB)", "1", "'Y'")}), true, false,
         nullptr},
        {"key fields not mandatory: the first in row order",
         with({field("'E'", "'K'", "1", "'Y'", "'N'"), field("'F'", "'K'", "1", "'Y'", "'N'")}), false, false,
         "Table: 'E' / Field: 'K'"},
        // Only a key flag of the text 'Y' with a mandatory flag that is not null nor the text 'Y'.
        {"flags of other kinds",
         with({field("'E'", "'K'", "1", "'Y'", "NULL"), field("'E'", "'L'", "2", "'Y'", "CAST('Y' AS BLOB)"),
               field("'F'", "'K'", "1", "'y'", "'N'"), field("'F'", "'L'", "2", "CAST('Y' AS BLOB)", "'N'")}),
         false, false, "Table: 'E' / Field: 'L'"},
        {"a key behind another field: the check reads",
         with({field("'G'", "'X'", "1", "'N'", "'N'"), field("'G'", "'K'", "2", "'Y'", "'N'")}), false, true,
         "Table: 'G' / Field: 'K'"},
        {"the first field of rowid 0",
         with({"INSERT INTO DD_FIELD (rowid, DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME) "
               "VALUES (0, '0', 'K', 1, 'Y', 'N', 'DOM')"}),
         false, false, "Table: '0' / Field: 'K'"},
    };
    const QString warning = QStringLiteral("W:Warning: PK Fields that are not flagged as Mandatory do exist. e.g ");
    const auto run = [this](const TCase& ACase, bool& ASorted, bool& AChecked) {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (const QString& s : ACase.Fill)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        ASorted = !statements.filter("PARTITION BY DD_TABLENAME ORDER BY POSIT,DD_FIELDNAME").isEmpty();
        AChecked = !statements.filter("MANDATORY<>").isEmpty();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-row-order-%1.sqlite").arg(repos)));
        const qsizetype before = Titles().size();
        bool sorted = false, checked = false;
        run(c, sorted, checked);
        const QStringList titles = Titles().mid(before);
        EXPECT_EQ(sorted, c.Sorted);
        EXPECT_EQ(checked, c.Checked);
        const QStringList named = titles.filter(warning);
        EXPECT_EQ(named, c.Named ? QStringList{warning + QLatin1String(c.Named)} : QStringList{})
            << titles.join('\n').toStdString();
        EXPECT_NE(Scalar("SELECT COUNT(*) FROM DD_INDEXITEM WHERE DD_INDEXNAME = 'PK$'"), "0");
    }
}

// The relationship types take the child fields' key flags from the sort's read of every field, and probe only the
// key index of the fields for each item. A table of cases: whether the probe took the flags from the read, and the
// relationships' types.
TEST_F(RepoCleanUp, RelationshipTypesTakeTheKeyFlagsFromTheSortsRead)
{
    struct TCase
    {
        const char* Name;
        QStringList Fill;
        bool FromSort;
        const char* Types;
    };
    // The parent table P (keys K and K2) and the child table C with the key field K and the field X of no key; the
    // relationships 1 (on C.K) and 2 (on C.X), stored with the other type each.
    const auto base = [this] {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        for (const char* t : {"P", "C"})
            Table(QLatin1String(t), "x");
        Field("P", "K", 1, true);
        Field("P", "K2", 2, true);
        Field("C", "K", 1, true);
        Field("C", "X", 2, false);
        Relat(1, "P", "C", {"K>K"});
        Relat(2, "P", "C", {"K>X"});
        Exec("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE='N' WHERE DD_RELATIONSHIP_ID=1");
        Exec("UPDATE DD_RELATIONSHIP SET DD_RELATTYPE='I' WHERE DD_RELATIONSHIP_ID=2");
    };
    // A field of table D on position APosit with the key flag AKey (an SQL literal), the child field of
    // relationship AId (from P.K2), whose other item (P.K on D.K, a key field) comes first.
    const auto flagged = [](int AId, const char* AName, const char* AKey, int APosit = 2) {
        return QStringList{
            QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                           "DD_DOMAINNAME) VALUES ('D', '%1', %2, %3, 'N', 'DOM')")
                .arg(QLatin1String(AName), QString::number(APosit), QLatin1String(AKey)),
            QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
                           "DD_RELATTYPE, DD_ORIGIN) VALUES (%1, 'P', 'D', 'I', 'E')")
                .arg(AId),
            QStringLiteral("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                           "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (%1, 1, 'P', 'K', 'D', "
                           "'K'), (%1, 2, 'P', 'K2', 'D', '%2')")
                .arg(QString::number(AId), QLatin1String(AName))};
    };
    const QStringList tableD{"INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('D', 'T')",
                             "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                             "DD_DOMAINNAME) VALUES ('D', 'K', 1, 'Y', 'Y', 'DOM')"};
    const std::vector<TCase> cases{
        {"child fields of a key and of no key", {}, true, "1:I 2:N"},
        // Only the text 'N' is no key.
        {"flags of other kinds",
         tableD + flagged(3, "L", "'n'") + flagged(4, "M", "NULL") + flagged(5, "B", "CAST('N' AS BLOB)") +
             flagged(6, "S", "'N '") + flagged(7, "Z", "'N'"),
         true, "1:I 2:N 3:I 4:I 5:I 6:I 7:N"},
        {"a child field no field has, and one whose name is stored as a blob",
         tableD + flagged(3, "NOFIELD", "'N'") +
             QStringList{"UPDATE DD_FIELD SET DD_FIELDNAME=CAST('NOFIELD' AS BLOB) WHERE DD_FIELDNAME='NOFIELD'"} +
             flagged(4, "W", "'N'") + QStringList{"DELETE FROM DD_FIELD WHERE DD_FIELDNAME='W'"},
         true, "1:I 2:N 3:I 4:I"},
        // Rowids far apart, below zero and above the others: the flags go by the rowid, not by the row's place.
        {"rowids far apart",
         tableD + flagged(3, "R", "'N'") + flagged(4, "Q", "'Y'") + flagged(5, "O", "'N'") +
             QStringList{"UPDATE DD_FIELD SET rowid=-7 WHERE DD_FIELDNAME='R'",
                         "UPDATE DD_FIELD SET rowid=5000000000 WHERE DD_FIELDNAME='Q'",
                         "UPDATE DD_FIELD SET rowid=-3 WHERE DD_TABLENAME='D' AND DD_FIELDNAME='K'"},
         true, "1:I 2:N 3:N 4:I 5:N"},
        // The sort's read stops at a key behind another field: the relationship types read the flags.
        {"a key behind another field: the types read the flags",
         tableD + flagged(3, "X", "'N'", 0), false, "1:I 2:N 3:N"},
        // A type left empty stays empty.
        {"an empty type", QStringList{"UPDATE DD_RELATIONSHIP SET DD_RELATTYPE=NULL WHERE DD_RELATIONSHIP_ID=1"},
         true, "1: 2:N"},
    };
    const auto run = [&](const TCase& ACase, bool& AFromSort) {
        base();
        for (const QString& s : ACase.Fill)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        AFromSort = !statements.filter("talvex_cleanup_no_key_flag(F.rowid)").isEmpty();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-flags-from-sort-%1.sqlite").arg(repos)));
        bool fromSort = false;
        run(c, fromSort);
        EXPECT_EQ(fromSort, c.FromSort);
        EXPECT_EQ(Column("SELECT DD_RELATIONSHIP_ID || ':' || COALESCE(DD_RELATTYPE, '') FROM DD_RELATIONSHIP ORDER BY "
                         "DD_RELATIONSHIP_ID")
                      .join(' ')
                      .toStdString(),
                  std::string(c.Types));
    }
}

void RepoCleanUp::ExpectRelatWaysAlike(const std::vector<TRelatWaysCase>& ACases)
{
    const auto schema = [this] {
        return Column("SELECT type||' '||name||' '||COALESCE(sql,'') FROM sqlite_master ORDER BY type,name") +
               Column("SELECT 'temp '||name FROM sqlite_temp_master ORDER BY name");
    };
    for (const TRelatWaysCase& c : ACases) {
        SCOPED_TRACE(c.Name);
        QStringList dumps[2], titles[2], statements;
        for (const bool rowWay : {false, true}) {
            if (rowWay && !c.RowWay)
                break;
            SCOPED_TRACE(rowWay ? "row way" : "set-based");
            dm->DBRepoClose();
            NewRepository(dir.filePath(QStringLiteral("repo-relat-ways-%1.sqlite").arg(repos)));
            c.Fill();
            const qsizetype before = Titles().size();
            {
                std::optional<TStatementTrace> trace;
                if (!rowWay)
                    trace.emplace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
                TRepoCleanUp(root, rowWay).Execute(c.Mode);
                for (const QString& sql : c.Then) {
                    Exec(sql);
                    TRepoCleanUp(root, rowWay).Execute(c.Mode);
                }
            }
            dumps[rowWay] = DumpAll() + schema();
            titles[rowWay] = Titles().mid(before);
            if (!c.Select.isEmpty()) {
                EXPECT_EQ(Column(c.Select).join(u'\n').toStdString(), c.Rows.join(u'\n').toStdString());
            }
            for (const auto& [title, count] : c.Logged)
                EXPECT_EQ(std::count_if(titles[rowWay].cbegin(), titles[rowWay].cend(),
                                        [&title](const QString& ATitle) { return ATitle.startsWith(title); }),
                          count)
                    << title.toStdString() << '\n' << titles[rowWay].join(u'\n').toStdString();
            if (c.Check)
                c.Check(titles[rowWay]);
        }
        for (const auto& [part, runs] : c.Runs)
            EXPECT_EQ(!statements.filter(QLatin1String(part)).isEmpty(), runs) << part;
        if (!c.RowWay)
            continue;
        EXPECT_EQ(dumps[false].join(u'\n').toStdString(), dumps[true].join(u'\n').toStdString());
        EXPECT_EQ(titles[false].join(u'\n').toStdString(), titles[true].join(u'\n').toStdString());
    }
}

// The relationship types and the five deletion passes, set-based and row by row alike (ExpectRelatWaysAlike), on
// what their rules treat specially. The set-based way leaves out the selects of doubled child and parent members
// where one read of the items tells that they find nothing, and that of completely doubled relationships where no
// two items of different relationships share position and names: which selects ran is named for each case. What
// the read does not compare (items of a relationship apart, names stored as blobs, ids and positions that are no
// whole numbers) leaves the answer to the selects. Members of domains that do not fit go, their parent fields
// looked up once each: several items share a parent field, relationships are inserted out of id order, parent
// fields and domains that do not exist and a null length keep theirs.
TEST_F(RepoCleanUp, RelationshipWaysDeletionPassesOfOddCasesGiveTheRowWaysRepository)
{
    static constexpr const char* child = "DD_CHILD_FIELDNAME IS NOT NULL GROUP BY";
    static constexpr const char* parent = "GROUP BY DD_RELATIONSHIP_ID,DD_PARENT_FIELDNAME";
    static constexpr const char* complete = "RI2.DD_RELATIONSHIP_ID<>RI.DD_RELATIONSHIP_ID";
    const QString left = QStringLiteral("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP ORDER BY 1");
    // The tables P (keys K, K2, K3) and C, and two relationships between them that double nothing, then AMore.
    const auto doubled = [this](std::function<void()> AMore) {
        return [this, AMore] {
            AddDoubledRelatsTables();
            AMore();
        };
    };
    const auto domains = [this](std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>
                                    ADomains) {
        for (const auto& [name, type, length, decimals] : ADomains)
            Exec(QStringLiteral("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DATA_LENGTH, DATA_DECIMALS, "
                                "DD_ORIGIN) VALUES ('%1', %2, %3, %4, 'E')")
                     .arg(QLatin1String(name), QLatin1String(type), QLatin1String(length), QLatin1String(decimals)));
    };
    const std::vector<TRelatWaysCase> cases{
        {"no twins", doubled([] {}), M::repoCleanUpMode_ReorgRelationshipsRefFields, {},
         {{child, false}, {parent, false}, {complete, false}}, left, {"1", "2"}},
        {"a child field twice in one relationship", doubled([this] { Relat(3, "P", "C", {"K3>B", "K2>B"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, true}, {parent, true}}, left, {"1", "2"}},
        {"a parent field twice in one relationship", doubled([this] { Relat(3, "P", "C", {"K3>B", "K3>X"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, false}, {parent, true}, {complete, true}}, left,
         {"1", "2"}},
        {"two null parent fields in one relationship",
         doubled([this] {
             Relat(3, "P", "C", {"K3>B", "K2>X"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_FIELDNAME=NULL WHERE DD_RELATIONSHIP_ID=3");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, false}, {parent, true}}, left, {"1", "2"}},
        {"two generic items in one relationship", doubled([this] { Relat(3, "P", "C", {"K3>", "K2>"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, false}, {parent, false}}, left, {"1", "2", "3"}},
        {"names in another case", doubled([this] { Relat(3, "P", "C", {"K3>B", "K2>b"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, false}, {parent, false}}, left, {"1", "2", "3"}},
        {"a relationship's items apart",
         doubled([this] {
             Relat(3, "P", "C", {"K3>B"});
             Relat(4, "P", "C", {"K2>X"});
             Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                  "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (3, 2, 'P', 'K2', 'C', 'B')");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, true}, {parent, true}}, left, {"1", "2", "4"}},
        {"a child field stored as a blob",
         doubled([this] {
             Relat(3, "P", "C", {"K3>B", "K2>B"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_FIELDNAME=CAST('B' AS BLOB) WHERE DD_RELATIONSHIP_ID=3 "
                  "AND POSIT=2");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, true}, {parent, true}}, left, {"1", "2", "3"}},
        {"an id stored as a text",
         doubled([this] {
             Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                  "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES ('Z', 1, 'P', 'K', 'C', 'A')");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{child, true}, {parent, true}}, left, {"1", "2"}},
        {"a relationship doubling another", doubled([this] { Relat(3, "P", "C", {"K>A", "K2>B"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, true}}, left, {"1", "2"}},
        {"the same items at other positions", doubled([this] { Relat(3, "P", "C", {"K2>B", "K>A"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, false}}, left, {"1", "2", "3"}},
        {"the same items but a name in another case", doubled([this] { Relat(3, "P", "c", {"K>A", "K2>B"}); }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, false}}, left, {"1", "2", "3"}},
        // Items with a null among their names match none.
        {"twins of generic items",
         doubled([this] {
             Relat(3, "P", "C", {"K>", "K2>"});
             Relat(4, "P", "C", {"K>", "K2>"});
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, false}}, left, {"1", "2", "3", "4"}},
        {"a position that is no whole number",
         doubled([this] {
             Relat(3, "P", "C", {"K>A"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET POSIT=1.5 WHERE DD_RELATIONSHIP_ID=3");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, true}}, left, {"1", "2", "3"}},
        {"a child table stored as a blob",
         doubled([this] {
             Relat(3, "P", "C", {"K>A", "K2>B"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_TABLENAME=CAST('C' AS BLOB) WHERE DD_RELATIONSHIP_ID=3");
         }),
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {{complete, true}}, left, {"1", "2", "3"}},
        // Types, lengths or decimals that differ; the same shape under another name; a parent field without a domain
        // that exists and one that is no field; a null length; one fitting and one misfitting member.
        {"members of domains that do not fit",
         [this, domains] {
             domains({{"C10", "'C'", "10", "0"}, {"C10B", "'C'", "10", "0"}, {"C12", "'C'", "12", "0"},
                      {"N10", "'N'", "10", "0"}, {"N10D", "'N'", "10", "2"}, {"CNUL", "'C'", "NULL", "0"}});
             Table("P", "x");
             Field("P", "K", 1, true, {}, "C10");
             Field("P", "L", 2, true, {}, "NOSUCH");
             Field("P", "M", 3, true, {}, "C10");
             Table("C", "x");
             const std::pair<const char*, const char*> childFields[] = {{"SAME", "C10"}, {"SHAPE", "C10B"},
                                                                         {"LONGER", "C12"}, {"NUM", "N10"},
                                                                         {"DEC", "N10D"}, {"NUL", "CNUL"}};
             int posit = 0;
             for (const auto& [field, domain] : childFields)
                 Field("C", QLatin1String(field), ++posit, false, {}, QLatin1String(domain));
             int id = 0;
             for (const auto& [field, domain] : childFields)
                 Relat(++id, "P", "C", {QStringLiteral("K>") + QLatin1String(field)});
             Relat(++id, "P", "C", {"L>LONGER"});
             Relat(++id, "P", "C", {"GONE>NUM"});
             Relat(++id, "P", "C", {"K>SAME", "M>DEC"});
         },
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {}, left, {"1", "2", "6", "7", "8"}},
        // The misfits go in the order of their ids; the check names the first remaining item on a non-key parent
        // field in row order.
        {"parent fields shared by several items, relationships out of id order",
         [this, domains] {
             domains({{"C10", "'C'", "10", "0"}, {"C10B", "'C'", "10", "0"}, {"C12", "'C'", "12", "0"},
                      {"N10", "'N'", "10", "0"}});
             Table("P", "p");
             Field("P", "K", 1, true, {}, "C10");
             Field("P", "K2", 2, true, {}, "C12");
             Field("P", "N", 3, false, {}, "C10");
             Table("Q", "q");
             Field("Q", "K", 1, true, {}, "N10");
             Table("C", "c");
             const std::pair<const char*, const char*> childFields[] = {
                 {"A", "C10"}, {"B", "C12"}, {"D", "C10B"}, {"E", "N10"}, {"G", "C12"}};
             int posit = 0;
             for (const auto& [field, domain] : childFields)
                 Field("C", QLatin1String(field), ++posit, false, {}, QLatin1String(domain));
             Relat(9, "P", "C", {"K>B"});
             Relat(3, "P", "C", {"K>A"});
             Relat(10, "P", "C", {"N>D"});
             Relat(7, "P", "C", {"K2>G"});
             Relat(5, "Q", "C", {"K>A"});
             Relat(2, "P", "C", {"K>D"});
             Relat(8, "P", "C", {"N>A"});
             Relat(4, "P", "C", {"K2>B", "N>E"});
             Relat(6, "Q", "C", {"K>E"});
             Relat(1, "P", "C", {"N>G"});
         },
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {}, left, {"2", "3", "6", "7", "8", "10"},
         {{"W:Warning: Relationship-Items that do not point to Parent PK Fields exist. e.g Relationship_ID: '10' / "
           "Parent-Table: 'P' / Parent-Field: 'N'",
           1}},
         [](const QStringList& ATitles) {
             const QStringList deleted = ATitles.filter(QStringLiteral("delete Relationship:"));
             ASSERT_EQ(deleted.size(), 4) << ATitles.join('\n').toStdString();
             EXPECT_TRUE(deleted[0].endsWith(QStringLiteral("'1'")) && deleted[1].endsWith(QStringLiteral("'4'")) &&
                         deleted[2].endsWith(QStringLiteral("'5'")) && deleted[3].endsWith(QStringLiteral("'9'")))
                 << deleted.join('\n').toStdString();
         }},
    };
    ExpectRelatWaysAlike(cases);
}

// The rewrite of the fields' parent references, set-based and row by row alike (ExpectRelatWaysAlike): child fields
// whose reference the rules of their items decide (ParentReferenceCases), every reference gone without any item,
// references changed by hand between two rewrites (a parent field wrong, a parent table gone, a parent field stored
// as a blob of the right bytes, a stale half reference, empty texts where no reference belongs), many child tables
// with names in other cases and letters, a child field whose name (70,000 bytes) needs a block of its own, names
// stored as blobs beside the same bytes as texts, an empty child table name; and the check of references right
// after the rewrite: references from items whose texts it compares as equal are all found again, one without
// parent field or from an item with a text stored as a blob is named, a later text item for the same child field
// wins.
TEST_F(RepoCleanUp, RelationshipWaysParentReferencesOfOddCasesGiveTheRowWaysRepository)
{
    const QString references = QStringLiteral("SELECT DD_TABLENAME||'.'||DD_FIELDNAME||'>'||quote(DD_PARENT_TABLENAME)||"
                                              "'.'||quote(DD_PARENT_FIELDNAME) FROM DD_FIELD ORDER BY 1");
    const QString longName(70000, u'x');
    const auto manyChildTables = [this] {
        ParentReferenceCases();
        Field("P1", "M", 3, true);
        Field("P1", "N", 4, true);
        Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 600) INSERT INTO DD_TABLE "
             "(DD_TABLENAME, DD_TABLETYPE) SELECT CASE I % 3 WHEN 0 THEN 'ct' ELSE 'CT' END || I || CASE I % 7 WHEN 0 "
             "THEN '\u00e9' ELSE '' END, 'T' FROM N");
        Exec("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME) SELECT "
             "T.DD_TABLENAME, F.N, F.P, CASE WHEN F.P = 1 AND T.rowid % 2 = 0 THEN 'Y' ELSE 'N' END, 'N', 'DOM' FROM "
             "DD_TABLE T, (SELECT 'F1' AS N, 1 AS P UNION ALL SELECT 'f2', 2 UNION ALL SELECT 'F\u00fc3', 3 UNION ALL "
             "SELECT 'F4', 4) F WHERE T.DD_TABLENAME NOT IN ('P1', 'P2', 'P3', 'C', 'D')");
        // Every child table: a relationship from P1 over all four fields (parent fields K, L, M, N), then one
        // from P2 or P3 over F1 alone, identifying where F1 is a key field.
        Exec("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
             "DD_ORIGIN) SELECT 1000 + T.rowid * 2 + K.I, CASE K.I WHEN 0 THEN 'P1' WHEN 1 THEN 'P' || (2 + T.rowid % "
             "2) END, T.DD_TABLENAME, 'N', 'E' FROM DD_TABLE T, (SELECT 0 AS I UNION ALL SELECT 1) K WHERE "
             "T.DD_TABLENAME NOT IN ('P1', 'P2', 'P3', 'C', 'D') ORDER BY T.rowid DESC, K.I");
        Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
             "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) SELECT R.DD_RELATIONSHIP_ID, F.POSIT, R.DD_PARENT_TABLENAME, "
             "substr('KLMN', F.POSIT, 1), F.DD_TABLENAME, F.DD_FIELDNAME FROM DD_RELATIONSHIP R "
             "JOIN DD_FIELD F ON F.DD_TABLENAME = R.DD_CHILD_TABLENAME WHERE R.DD_RELATIONSHIP_ID >= 1000 AND "
             "(R.DD_PARENT_TABLENAME = 'P1' OR F.POSIT = 1) ORDER BY R.rowid, F.POSIT");
        Relat(901, "P1", "CT4", {"M>F1", "N>f2"});
        Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_TABLENAME = CAST('CT4' AS BLOB) WHERE DD_RELATIONSHIP_ID = 901 "
             "AND POSIT = 1");
        Relat(902, "P3", "CT5", {"K>F1"});
        Exec("UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_FIELDNAME = CAST('K' AS BLOB) WHERE DD_RELATIONSHIP_ID = 902");
        Relat(903, "P2", "", {"K>F1"});
    };
    std::vector<TRelatWaysCase> cases{
        {"child fields whose items decide", [this] { ParentReferenceCases(); },
         M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete, {}, {}, references,
         {"C.A>'P2'.'K'", "C.B>'P3'.'K'", "C.E>'P2'.'K'", "C.G>'P3'.NULL", "C.H>NULL.NULL", "C.W>NULL.NULL",
          "C.Z>'P2'.'L'", "D.Y>NULL.NULL", "P1.K>NULL.NULL", "P1.L>NULL.NULL", "P2.K>NULL.NULL", "P2.L>NULL.NULL",
          "P3.K>NULL.NULL", "P3.L>NULL.NULL"},
         {{"Total No of Parent-Table/-Field references written: 7", 1}}},
        {"every reference gone without any item, a half one too", [this] { ParentReferenceCases(); },
         M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete,
         {"DELETE FROM DD_RELATIONSHIPITEM", "UPDATE DD_FIELD SET DD_PARENT_FIELDNAME='X' WHERE DD_TABLENAME='D'"},
         {},
         "SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME IS NOT NULL OR DD_PARENT_FIELDNAME IS NOT NULL",
         {"0"}},
        {"references changed by hand between two rewrites", [this] { ParentReferenceCases(); },
         M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete,
         {"UPDATE DD_FIELD SET DD_PARENT_FIELDNAME='L' WHERE DD_TABLENAME='C' AND DD_FIELDNAME='E'",
          "UPDATE DD_FIELD SET DD_PARENT_TABLENAME=NULL WHERE DD_TABLENAME='C' AND DD_FIELDNAME='B'",
          "UPDATE DD_FIELD SET DD_PARENT_FIELDNAME=CAST('L' AS BLOB) WHERE DD_TABLENAME='C' AND DD_FIELDNAME='Z'",
          "UPDATE DD_FIELD SET DD_PARENT_FIELDNAME='X' WHERE DD_TABLENAME='D'",
          "UPDATE DD_FIELD SET DD_PARENT_TABLENAME='', DD_PARENT_FIELDNAME='' WHERE DD_TABLENAME='P1' AND "
          "DD_FIELDNAME='K'"},
         {},
         "SELECT DD_FIELDNAME||'>'||quote(DD_PARENT_TABLENAME)||'.'||quote(DD_PARENT_FIELDNAME) FROM DD_FIELD WHERE "
         "DD_TABLENAME IN ('C','D') OR DD_FIELDNAME='K' AND DD_TABLENAME='P1' ORDER BY 1",
         {"A>'P2'.'K'", "B>'P3'.'K'", "E>'P2'.'K'", "G>'P3'.NULL", "H>NULL.NULL", "K>NULL.NULL", "W>NULL.NULL",
          "Y>NULL.NULL", "Z>'P2'.'L'"}},
        // CT4.F1 takes the reference of the item on its table's name stored as a blob, which comes after the items
        // on every text (a group of its own): that of a first member of no identifying relationship, where among the
        // items on the text the last member from P2 or P3 would win.
        {"many child tables, names in other cases and letters, names stored as blobs", manyChildTables,
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {},
         "SELECT DD_TABLENAME || '.' || DD_FIELDNAME || '>' || quote(DD_PARENT_TABLENAME) || '.' || "
         "quote(DD_PARENT_FIELDNAME) FROM DD_FIELD WHERE DD_TABLENAME IN ('CT1', 'CT2', 'CT4', 'CT5', 'ct6') ORDER BY 1",
         {"CT1.F1>'P2'.'K'", "CT1.F4>'P1'.'N'", QString::fromUtf8("CT1.F\u00fc3>'P1'.'M'"), "CT1.f2>'P1'.'L'",
          "CT2.F1>'P3'.'K'", "CT2.F4>'P1'.'N'", QString::fromUtf8("CT2.F\u00fc3>'P1'.'M'"), "CT2.f2>'P1'.'L'",
          "CT4.F1>'P1'.'M'", "CT4.F4>'P1'.'N'", QString::fromUtf8("CT4.F\u00fc3>'P1'.'M'"),
          "CT4.f2>'P1'.'N'", "CT5.F1>'P2'.'K'", "CT5.F4>'P1'.'N'", QString::fromUtf8("CT5.F\u00fc3>'P1'.'M'"),
          "CT5.f2>'P1'.'L'", "ct6.F1>'P3'.'K'", "ct6.F4>'P1'.'N'", QString::fromUtf8("ct6.F\u00fc3>'P1'.'M'"),
          "ct6.f2>'P1'.'L'"},
         {},
         [this](const QStringList&) {
             EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DD_FIELD WHERE DD_PARENT_TABLENAME IS NOT NULL"), "2405");
         }},
        // A child field whose name needs a block of the names of its own.
        {"a child field name of 70,000 bytes",
         [this, longName] {
             ParentReferenceCases();
             Table("CT2", "x");
             Field("CT2", "F1", 1, false);
             Exec(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                                 "DD_DOMAINNAME) VALUES ('CT2', '%1', 9, 'N', 'N', 'DOM')")
                      .arg(longName));
             Relat(900, "P2", "CT2", {"K>" + longName, "L>F1"});
         },
         M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {},
         QStringLiteral("SELECT CASE WHEN DD_FIELDNAME = '%1' THEN 'long' ELSE DD_FIELDNAME END || '>' || "
                        "quote(DD_PARENT_TABLENAME) || '.' || quote(DD_PARENT_FIELDNAME) FROM DD_FIELD WHERE "
                        "DD_TABLENAME = 'CT2' ORDER BY 1")
             .arg(longName),
         {"F1>'P2'.'L'", "long>'P2'.'K'"}, {}, {}, false},
    };
    // The check of the references right after their rewrite.
    const std::pair<const char*, bool> checked[] = {
        {"", false},
        {"UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_FIELDNAME=NULL WHERE DD_RELATIONSHIP_ID=2", true},
        {"UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_TABLENAME=CAST('P1' AS BLOB) WHERE DD_RELATIONSHIP_ID=2", true},
        {"UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_TABLENAME=CAST('C' AS BLOB) WHERE DD_RELATIONSHIP_ID=2", true},
        {"UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_FIELDNAME=CAST('B' AS BLOB) WHERE DD_RELATIONSHIP_ID=2", true},
        // Relationship 1's item for C.A is a blob, but relationship 3's (identifying) replaces it.
        {"UPDATE DD_RELATIONSHIPITEM SET DD_PARENT_TABLENAME=CAST('P1' AS BLOB) WHERE DD_RELATIONSHIP_ID=1", false},
    };
    for (const auto& [change, warns] : checked)
        cases.push_back(
            {*change ? change : "the reference check: items that match",
             [this, change = change] {
                 for (const char* t : {"P1", "P2", "C"})
                     Table(QLatin1String(t), "x");
                 for (const char* t : {"P1", "P2"}) {
                     Field(QLatin1String(t), "K", 1, true);
                     Field(QLatin1String(t), "L", 2, true);
                 }
                 for (const char* f : {"A", "B", "S"})
                     Field("C", QLatin1String(f), 1, *f == 'A');
                 // A stale reference, which the rewrite removes.
                 Exec("UPDATE DD_FIELD SET DD_PARENT_TABLENAME='OLD', DD_PARENT_FIELDNAME='X' WHERE DD_FIELDNAME='S'");
                 Relat(1, "P1", "C", {"K>A", "L>B"});
                 Relat(2, "P2", "C", {"K>B"});
                 Relat(3, "P2", "C", {"K>A"});
                 if (*change)
                     Exec(QLatin1String(change));
             },
             M::repoCleanUpMode_ReorgRelationshipsRefFields, {}, {}, {}, {},
             {{"W:Warning: Fields with wrong Parent-Table/-Field references exist.", warns ? 1 : 0},
              {"Check for Fields that reference to a Parent-Table/-Field without a corresponding Relationships-Item",
               1}}});
    ExpectRelatWaysAlike(cases);
}

// The final checks of relationships, set-based and row by row alike (ExpectRelatWaysAlike). The set-based way leaves
// out the checks' selects of relationships without items and with only generic or constant items where the parent
// references' read found an item with a child field for every relationship (an empty name counts; ids that are no
// whole numbers leave it to the selects): which way ran is named for each case. The check of items on non-key
// parent fields names the first in row order; items on key fields, on fields without a key flag and on fields that
// do not exist are no finding.
TEST_F(RepoCleanUp, RelationshipWaysChecksOfOddCasesGiveTheRowWaysRepository)
{
    static constexpr const char* withoutItems = "FROM DD_RELATIONSHIP M WHERE NOT EXISTS";
    static constexpr const char* onlyGeneric = "I.DD_CHILD_FIELDNAME IS NOT NULL)";
    const QString relat = QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, "
                                         "DD_CHILD_TABLENAME, DD_RELATTYPE, DD_ORIGIN) VALUES (%1, 'P', 'C', 'I', 'E')");
    // The tables P and C with two relationships that have child fields (the second a generic item too), then AMore.
    const auto checks = [this](std::function<void()> AMore) {
        return [this, AMore] {
            AddDoubledRelatsTables();
            Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
                 "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (2, 2, 'P', 'K2', 'C', NULL)");
            AMore();
        };
    };
    const auto warnings = [](int AWithoutItems, int AOnlyGeneric) {
        return std::vector<std::pair<QString, int>>{
            {"W:Warning: Relationships without Items exist.", AWithoutItems},
            {"W:Warning: Relationships with only generic or constant Items exist.", AOnlyGeneric}};
    };
    const auto selects = [](bool ARun) {
        return std::vector<std::pair<const char*, bool>>{{withoutItems, ARun}, {onlyGeneric, ARun}};
    };
    const M checksMode = M::repoCleanUpMode_ReorgRelationshipsRefFields;
    const std::vector<TRelatWaysCase> cases{
        {"every relationship with a child field", checks([] {}), checksMode, {}, selects(false), {}, {},
         warnings(0, 0)},
        {"no relationship", checks([this] { Exec("DELETE FROM DD_RELATIONSHIP"); }), checksMode, {}, selects(false),
         {}, {}, warnings(0, 0)},
        {"a relationship without items", checks([this, relat] { Exec(relat.arg(3)); }), checksMode, {},
         selects(true), {}, {}, warnings(1, 1)},
        {"a relationship of generic items only", checks([this] { Relat(3, "P", "C", {"K>", "K2>"}); }), checksMode,
         {}, selects(true), {}, {}, warnings(0, 1)},
        {"an empty child field",
         checks([this] {
             Relat(3, "P", "C", {"K>"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET DD_CHILD_FIELDNAME='' WHERE DD_RELATIONSHIP_ID=3");
         }),
         checksMode, {}, selects(false), {}, {}, warnings(0, 0)},
        {"a relationship and its item of a real id",
         checks([this, relat] {
             Exec(relat.arg(QStringLiteral("3.5")));
             Exec("INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                  "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME) VALUES (3.5, 1, 'P', 'K', 'C', 'B')");
         }),
         checksMode, {}, selects(true), {}, {}, warnings(0, 0)},
        {"an item's id stored as a blob",
         checks([this] {
             Relat(3, "P", "C", {"K>B"});
             Exec("UPDATE DD_RELATIONSHIPITEM SET DD_RELATIONSHIP_ID=CAST('3' AS BLOB) WHERE DD_RELATIONSHIP_ID=3");
         }),
         checksMode, {}, selects(true), {}, {}, warnings(1, 1)},
        {"items on parent fields of no key, of no key flag and of no field",
         [this] {
             Table("P", "x");
             Table("C", "x");
             Field("P", "K", 1, true);
             Field("P", "N", 2, false);
             Field("P", "X", 3, false);
             Exec("UPDATE DD_FIELD SET KEY_FLAG=NULL WHERE DD_TABLENAME='P' AND DD_FIELDNAME='X'");
             for (const char* f : {"A", "B", "D"})
                 Field("C", QLatin1String(f), 1, false);
             Relat(30, "P", "C", {"K>A"});
             Relat(31, "P", "C", {"MISSING>B"});
             Relat(34, "P", "C", {"X>A"});
             Relat(33, "P", "C", {"N>B"});
             Relat(32, "P", "C", {"N>D"});
         },
         checksMode, {}, {}, QStringLiteral("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP ORDER BY 1"),
         {"30", "31", "32", "33", "34"},
         {{"W:Warning: Relationship-Items that do not point to Parent PK Fields exist. e.g Relationship_ID: '33' / "
           "Parent-Table: 'P' / Parent-Field: 'N'",
           1}}},
    };
    ExpectRelatWaysAlike(cases);
}

// The relationship counters of the reorganisation after an import, set-based and row by row alike
// (ExpectRelatWaysAlike). The set-based way takes each table's counts from the parent references' read where the
// names compare as their bytes (names of no table, stored as blobs, relationships without id), else from the names'
// indexes (names compared without case, a column of numeric affinity): which way ran is named for each case.
TEST_F(RepoCleanUp, RelationshipWaysCountersOfOddCasesGiveTheRowWaysRepository)
{
    // DD_RELATIONSHIP made anew with the child table's column as AChildColumn and an id that may be null.
    const auto relationshipsAnew = [this](const char* AChildColumn) {
        Exec("PRAGMA legacy_alter_table = ON");
        Exec(QStringLiteral("CREATE TABLE DD_RELATIONSHIP_ANEW (DD_RELATIONSHIP_ID INTEGER, DD_PARENT_TABLENAME "
                            "VARCHAR(128), DD_CHILD_TABLENAME %1, DD_RELATTYPE VARCHAR(1), DD_CARDINALITY VARCHAR(2), "
                            "DD_ORIGIN VARCHAR(2), TEMP_EXTRACT_INFO1 VARCHAR(255), TECH_DESC VARCHAR(3999))")
                 .arg(QLatin1String(AChildColumn)));
        Exec("INSERT INTO DD_RELATIONSHIP_ANEW SELECT DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, "
             "DD_RELATTYPE, DD_CARDINALITY, DD_ORIGIN, TEMP_EXTRACT_INFO1, TECH_DESC FROM DD_RELATIONSHIP ORDER BY "
             "rowid");
        Exec("DROP TABLE DD_RELATIONSHIP");
        Exec("ALTER TABLE DD_RELATIONSHIP_ANEW RENAME TO DD_RELATIONSHIP");
        Exec("PRAGMA legacy_alter_table = OFF");
        Exec("CREATE UNIQUE INDEX XPKDD_RELATIONSHIP ON DD_RELATIONSHIP (DD_RELATIONSHIP_ID)");
        Exec("CREATE INDEX XIE1DD_RELATIONSHIP ON DD_RELATIONSHIP (DD_PARENT_TABLENAME)");
        Exec("CREATE INDEX XIE2DD_RELATIONSHIP ON DD_RELATIONSHIP (DD_CHILD_TABLENAME)");
    };
    // The tables P, C and X with three relationships among them, then AMore; the reorganisation after an import.
    const auto counters = [this](std::function<void()> AMore) {
        return [this, AMore] {
            Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
            for (const char* t : {"P", "C", "X"})
                Table(QLatin1String(t), "x");
            Field("P", "K", 1, true);
            Field("C", "A", 1, true);
            Field("C", "B", 2, true);
            Field("X", "K", 1, true);
            Relat(1, "P", "C", {"K>A"});
            Relat(2, "P", "C", {"K>B"});
            Relat(3, "C", "P", {"A>K"});
            AMore();
        };
    };
    const QString counted = QStringLiteral("SELECT CAST(DD_TABLENAME AS TEXT) || '=' || NUMBER_OF_PARENT_TABLES || '/' "
                                           "|| NUMBER_OF_CHILD_TABLES FROM DD_TABLE ORDER BY 1");
    const auto countedBy = [](bool AFromRead) {
        return std::vector<std::pair<const char*, bool>>{{"talvex_cleanup_relat_count(", AFromRead},
                                                         {"TALVEX_CLEANUP_COUNTS", !AFromRead}};
    };
    const M importMode = M::repoCleanUpMode_AfterRepoImport;
    const std::vector<TRelatWaysCase> cases{
        {"relationships among the tables", counters([] {}), importMode, {}, countedBy(true), counted,
         {"C=2/1", "P=1/2", "X=0/0"}},
        {"counters right already",
         counters([this] {
             Exec("UPDATE DD_TABLE SET NUMBER_OF_PARENT_TABLES = CASE DD_TABLENAME WHEN 'C' THEN 2 WHEN 'P' THEN 1 "
                  "ELSE 0 END, NUMBER_OF_CHILD_TABLES = CASE DD_TABLENAME WHEN 'C' THEN 1 WHEN 'P' THEN 2 ELSE 0 END");
         }),
         importMode, {}, countedBy(true), counted, {"C=2/1", "P=1/2", "X=0/0"}},
        // A child table no table has; a child table's name stored as a blob equals no text.
        {"a name of no table and a name stored as a blob",
         counters([this] {
             Relat(4, "P", "GONE", {"K>Z"});
             Exec("UPDATE DD_RELATIONSHIP SET DD_CHILD_TABLENAME = CAST('C' AS BLOB) WHERE DD_RELATIONSHIP_ID = 2");
         }),
         importMode, {}, countedBy(true), counted, {"C=1/1", "P=1/3", "X=0/0"}},
        // A blob equals a blob of the same bytes.
        {"a table's name stored as a blob",
         counters([this] {
             Relat(5, "X", "C", {"K>B"});
             Exec("UPDATE DD_RELATIONSHIP SET DD_PARENT_TABLENAME = CAST('X' AS BLOB) WHERE DD_RELATIONSHIP_ID = 5");
             Exec("UPDATE DD_TABLE SET DD_TABLENAME = CAST('X' AS BLOB) WHERE DD_TABLENAME = 'X'");
         }),
         importMode, {}, countedBy(true), counted, {"C=3/1", "P=1/2", "X=0/1"}},
        {"a relationship without id",
         counters([relationshipsAnew, this] {
             relationshipsAnew("VARCHAR(128)");
             Exec("UPDATE DD_RELATIONSHIP SET DD_RELATIONSHIP_ID = NULL WHERE DD_RELATIONSHIP_ID = 2");
         }),
         importMode, {}, countedBy(true), counted, {"C=1/1", "P=1/1", "X=0/0"}},
        {"child tables compared without case",
         counters([relationshipsAnew, this] {
             relationshipsAnew("VARCHAR(128) COLLATE NOCASE");
             Relat(6, "X", "c", {"K>B"});
         }),
         importMode, {}, countedBy(false), counted, {"C=3/1", "P=1/2", "X=0/1"}},
        {"a child table's column of numeric affinity",
         counters([relationshipsAnew, this] {
             relationshipsAnew("NUMBER(10)");
             Relat(6, "X", "7", {"K>B"});
             Table("7", "x");
         }),
         importMode, {}, countedBy(false), counted, {"7=1/0", "C=2/1", "P=1/2", "X=0/1"}},
        {"no relationship, a counter left over",
         counters([this] {
             Exec("DELETE FROM DD_RELATIONSHIPITEM");
             Exec("DELETE FROM DD_RELATIONSHIP");
             Exec("UPDATE DD_TABLE SET NUMBER_OF_CHILD_TABLES = 5 WHERE DD_TABLENAME = 'C'");
         }),
         importMode, {}, countedBy(true), counted, {"C=0/0", "P=0/0", "X=0/0"}},
    };
    ExpectRelatWaysAlike(cases);
}

// The descriptions of a language that has none yet go in straight from the base table, without the work table the
// other languages take. A table of cases, each run in a repository of its own with that way and without it: how
// many work tables the relationship and table descriptions took, the whole repository (every table, every row with
// its rowid), the log and whether the mode failed, equal both ways.
TEST_F(RepoCleanUp, DescriptionsOfALanguageWithoutAnyGoInStraightAsThroughTheWorkTable)
{
    struct TCase
    {
        const char* Name;
        QStringList Before;
        int RelationshipWorkTables; // with the straight way; without it one per language
        int TableWorkTables;
        bool Fails;
    };
    const QString relDesc = QStringLiteral("INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, "
                                           "SHORT_DESC) SELECT DD_RELATIONSHIP_ID, '%1', 'Own ' || DD_RELATIONSHIP_ID "
                                           "FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID % 3 = 0");
    const QString table = QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES (%1, 'T')");
    const std::vector<TCase> cases{
        {"nothing described", {}, 0, 0, false},
        {"one language there in part",
         {relDesc.arg('E'), "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T7', 'E', "
                            "'Seven')"},
         1,
         1,
         false},
        // The languages compare as the select compares them: case counts.
        {"only languages outside the repository's",
         {relDesc.arg('F'), relDesc.arg('d'),
          "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('T7', 'e', 'Seven')"},
         0,
         0,
         false},
        // An empty name gives no text but counts as a row the select took; a blank is a text.
        {"empty and blank names",
         {"INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('T1', '', 'S'), ('T2', ' ', 'S')",
          table.arg("''"), table.arg("' '")},
         0,
         0,
         false},
        // Twins for the unique names that follow: names differing only in case or blanks, one at the column's length,
        // one beyond ASCII.
        {"names differing in case and blanks, long and beyond ASCII",
         {table.arg("'Abc'"), table.arg("'ABC'"), table.arg("'Abc '"), table.arg("' Abc'"),
          table.arg("'" + QString(128, u'L') + "'"), table.arg("'" + QString(127, u'L') + "M'"),
          table.arg(QStringLiteral("'Straße'")), table.arg(QStringLiteral("'STRASSE'"))},
         0,
         0,
         false},
        // The second language's insert fails: the first one's rows stay.
        {"an insert refused",
         {"CREATE TRIGGER FAIL_E BEFORE INSERT ON DD_RELATIONSHIP_DESC WHEN NEW.DD_RELATIONSHIP_ID = 500 AND "
          "NEW.DD_LANGUAGE_ID = 'E' BEGIN SELECT RAISE(ABORT, 'refused'); END"},
         0,
         0,
         true},
    };
    // Runs the full mode on a new repository; answers the repository and counts the work tables.
    const auto run = [&](const TCase& ACase, const QString& AName, int& ARelWork, int& ATableWork, bool& AFailed) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AName.arg(repos)));
        // Relationships, indexes and tables inserted out of key order, so that the rows' order and the keys' differ.
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 1000) INSERT "
             "INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
             "DD_ORIGIN) SELECT (value * 7) % 1000 + 1, 'P' || (value % 40), 'C' || value, 'I', 'E' FROM N");
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 500) INSERT "
             "INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) SELECT 'T' || (value % 97), 'I' || value, "
             "'S' FROM N");
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 300) INSERT "
             "INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) SELECT 'T' || ((value * 13) % 300), 'T' FROM N");
        for (const QString& s : ACase.Before)
            Exec(s);
        const QStringList statements = RunAllTraced(AFailed);
        ARelWork = static_cast<int>(
            statements.filter(QRegularExpression("^CREATE TEMP TABLE TALVEX_CLEANUP_TEXTS AS SELECT DD_RELATIONSHIP_ID,"))
                .size());
        ATableWork = static_cast<int>(
            statements.filter(QRegularExpression("^CREATE TEMP TABLE TALVEX_CLEANUP_TEXTS AS SELECT DD_TABLENAME,'"))
                .size());
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int relWork = 0, tableWork = 0;
        bool failed = false;
        run(c, QStringLiteral("repo-texts-straight-%1.sqlite"), relWork, tableWork, failed);
        EXPECT_EQ(relWork, c.RelationshipWorkTables);
        EXPECT_EQ(tableWork, c.TableWorkTables);
        EXPECT_EQ(failed, c.Fails);
    }
}

// The update of empty description texts is left to the unique-name pass, which runs it only where its read meets
// a text the update would replace. A table of cases, each run in a repository of its own with that way and without
// it: whether the update of the field descriptions and of the table descriptions ran, the whole repository (every
// table, every row with its rowid) and the log, equal both ways.
TEST_F(RepoCleanUp, EmptyTextsUpdatedByTheNamesPassGiveTheRepositoryOfTheUpdateBefore)
{
    struct TCase
    {
        const char* Name;
        QStringList Before;
        bool FieldUpdate, TableUpdate; // with the names pass's way; without it both run
        bool Fails = false;
    };
    const QString desc = QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                        "SHORT_DESC) VALUES ('T1', '%1', '%2', %3)");
    const QString field = QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, "
                                         "MANDATORY, DD_DOMAINNAME) VALUES ('T1', '%1', %2, 'N', 'N', 'DOM')");
    // Twins in one table and language (one text twice, texts differing only in case or blanks, a long text twice
    // whose names meet the column's length), in both languages.
    QStringList twins{"INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('T1', 'T')"};
    const QString longText = u'\'' + QString(70, u'W') + u'\'';
    const std::pair<const char*, QString> texts[] = {{"A", "'Twin'"},  {"B", "'Twin'"},  {"C", "'twin'"},
                                                     {"D", "'Twin '"}, {"E", longText}, {"F", longText}};
    int posit = 0;
    for (const auto& [name, text] : texts) {
        twins << field.arg(QLatin1String(name)).arg(++posit);
        for (const char* lang : {"E", "D"})
            twins << desc.arg(QLatin1String(name), QLatin1String(lang), text);
    }
    const std::vector<TCase> cases{
        {"no empty text", twins, false, false},
        {"a null text", twins + QStringList{field.arg("G").arg(7), desc.arg("G", "D", "NULL")}, true, false},
        {"an empty text", twins + QStringList{field.arg("G").arg(7), desc.arg("G", "E", "''")}, true, false},
        {"a blank text", twins + QStringList{field.arg("G").arg(7), desc.arg("G", "E", "' '")}, true, false},
        // Only a text that compares equal to '' or ' ' is replaced.
        {"two blanks and a blob of one",
         twins + QStringList{field.arg("G").arg(7), desc.arg("G", "E", "'  '"), field.arg("H").arg(8),
                             desc.arg("H", "E", "CAST(' ' AS BLOB)")},
         false, false},
        // The inserts for all languages write a blank field name as its text: the update writes it again.
        {"a blank name the inserts write", twins + QStringList{field.arg(" ").arg(7)}, true, false},
        {"a data element's blank text the fill copies",
         twins + QStringList{"INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) VALUES "
                             "('BL', 'DOM', 'E')",
                             "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) "
                             "VALUES ('BL', 'E', ' '), ('BL', 'D', 'Blank')",
                             "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, "
                             "DD_DOMAINNAME, DD_DATAELEMENTNAME) VALUES ('T1', 'G', 7, 'N', 'N', 'DOM', 'BL')"},
         true, false},
        // The last of many rows: the read has gone through the others.
        {"a table's empty text last", twins + QStringList{"INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, "
                                                          "SHORT_DESC) VALUES ('T9', 'D', '')"},
         false, true},
        // The mode fails at the inserts for all languages: the empty texts are replaced all the same.
        {"an insert refused after an empty text",
         twins + QStringList{field.arg("G").arg(7), desc.arg("G", "E", "''"), field.arg("Z").arg(8),
                             "CREATE TRIGGER FAIL_Z BEFORE INSERT ON DD_FIELD_DESC WHEN NEW.DD_FIELDNAME = 'Z' BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END"},
         true, false, true},
    };
    const auto run = [&](const TCase& ACase, const QString& AName, bool& AFieldUpdate, bool& ATableUpdate) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AName.arg(repos)));
        PlainFields(300);
        for (const QString& s : ACase.Before)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            bool failed = false;
            try {
                Run(M::repoCleanUpMode_All);
            } catch (const std::exception&) {
                failed = true;
            }
            EXPECT_EQ(failed, ACase.Fails);
        }
        AFieldUpdate = !statements.filter(QRegularExpression("^UPDATE DD_FIELD_DESC SET SHORT_DESC=")).isEmpty();
        ATableUpdate = !statements.filter(QRegularExpression("^UPDATE DD_TABLE_DESC SET SHORT_DESC=")).isEmpty();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool fieldUpdate = false, tableUpdate = false;
        run(c, QStringLiteral("repo-empty-by-names-%1.sqlite"), fieldUpdate, tableUpdate);
        EXPECT_EQ(fieldUpdate, c.FieldUpdate);
        EXPECT_EQ(tableUpdate, c.TableUpdate);
    }
}

// The extraction's own fill of table descriptions for all languages keeps the work table even where a language
// has no description yet (SAP BW's text steps update those rows right after, which costs three times as long
// after the straight insert); the full reorganisation takes the straight way. Either way every table gets its
// name as the text in both languages.
TEST_F(RepoCleanUp, OnlyTheFullReorganisationPutsTheTextsOfALanguageWithoutAnyStraightIn)
{
    for (const auto& [mode, workTables] : {std::pair{M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages, 2},
                                           std::pair{M::repoCleanUpMode_All, 0}}) {
        SCOPED_TRACE(RepoCleanUpModeText(mode).toStdString());
        dm->DBRepoClose();
        NewRepository(dir.filePath(QStringLiteral("repo-straight-%1.sqlite").arg(workTables)));
        Exec("INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE) VALUES ('T2', 'T'), ('T1', 'T')");
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(mode);
        }
        EXPECT_EQ(statements.filter(QRegularExpression("^CREATE TEMP TABLE TALVEX_CLEANUP_TEXTS AS .* FROM DD_TABLE "))
                      .size(),
                  workTables);
        EXPECT_EQ(Scalar("SELECT group_concat(DD_TABLENAME || DD_LANGUAGE_ID || '=' || SHORT_DESC, ',') FROM (SELECT * "
                         "FROM DD_TABLE_DESC ORDER BY rowid)")
                      .toStdString(),
                  "T1D=T1,T2D=T2,T1E=T1,T2E=T2");
    }
}

// The view fields' descriptions taken from their fields' go in straight from the view fields in a language that has
// none yet, and through the work table in one that has some; where they left no view field without one, the inserts
// for all languages right after do not look again. A table of cases, each run in a repository of its own with these
// ways and without them: how many languages took the work table, whether the inserts looked, whether the mode
// failed, the whole repository (every table, every row with its rowid) and the log, equal both ways.
TEST_F(RepoCleanUp, ViewFieldDescriptionsOfALanguageWithoutAnyGoInStraightAsThroughTheWorkTable)
{
    struct TCase
    {
        const char* Name;
        QStringList Before;
        int WorkTables; // with the straight way; without it one per language
        bool Fails;
        int Copied;            // view-field descriptions with a field's text from the fill
        bool Complete = false; // no view field left without one: the inserts for all languages do not look again
    };
    const QString viewDesc = QStringLiteral("INSERT INTO DD_VIEWFIELD_DESC (DD_VIEWTYPE, DD_VIEWNAME, "
                                            "DD_VIEWFIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT DD_VIEWTYPE, "
                                            "DD_VIEWNAME, DD_VIEWFIELDNAME, '%1', 'Own' FROM DD_VIEWFIELD WHERE "
                                            "POSIT % 5 = 0");
    const QString fieldDesc = QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, "
                                             "SHORT_DESC) VALUES ('T9', '%1', '%2', %3)");
    const std::vector<TCase> cases{
        {"nothing described", {}, 0, false, 300},
        {"one language there in part", {viewDesc.arg('D')}, 1, false, 270},
        // The languages compare as the select compares them: case counts.
        {"only languages outside the repository's", {viewDesc.arg('F'), viewDesc.arg('e')}, 0, false, 300},
        // A field's empty text gives no row but counts as one the select took; a blank is a text.
        {"fields' texts empty, blank and null",
         {fieldDesc.arg("P2", "E", "''"), fieldDesc.arg("P4", "E", "' '"), fieldDesc.arg("P6", "D", "NULL")},
         0,
         false,
         297},
        // Only the view fields of fields with texts in both languages.
        {"every view field with a text", {"DELETE FROM DD_VIEWFIELD WHERE POSIT > 150"}, 0, false, 300, true},
        // All but the view field of another view's, which the copy leaves without one (the fields' empty texts are
        // replaced before).
        {"every view field of a field with a text",
         {"DELETE FROM DD_VIEWFIELD WHERE POSIT > 150 AND POSIT < 201"},
         0,
         false,
         300},
        // The second language's insert fails: the first one's rows stay.
        {"an insert refused",
         {"CREATE TRIGGER FAIL_E BEFORE INSERT ON DD_VIEWFIELD_DESC WHEN NEW.DD_VIEWFIELDNAME = 'C100' AND "
          "NEW.DD_LANGUAGE_ID = 'E' BEGIN SELECT RAISE(ABORT, 'refused'); END"},
         0,
         true,
         150},
    };
    const auto run = [&](const TCase& ACase, const QString& AName, int& AWork, int& ALooks, bool& AFailed) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AName.arg(repos)));
        PlainFields(300);
        // View fields out of key order over the fields P2..P400 (those beyond P300 have no field, so no text),
        // and a view field of another view's (no table, so no text).
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 7) INSERT INTO "
             "DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) SELECT 'DB', 'V' || value FROM N");
        Exec("WITH RECURSIVE N(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM N WHERE value < 200) INSERT INTO "
             "DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, DD_TABLENAME, "
             "DD_FIELDNAME) SELECT 'DB', 'V' || (value % 7 + 1), 'C' || ((value * 13) % 200), value, 'TB', 'T9', "
             "'P' || (value * 2) FROM N");
        Exec("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, "
             "DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, DD_PARENT_VIEWFIELDNAME) VALUES ('DB', 'V1', 'X', 201, 'VW', "
             "'DB', 'V2', 'C13')");
        for (const QString& s : ACase.Before)
            Exec(s);
        const QStringList statements = RunAllTraced(AFailed);
        AWork = static_cast<int>(
            statements.filter(QRegularExpression("^CREATE TEMP TABLE TALVEX_CLEANUP_TEXTS AS SELECT A.DD_VIEWTYPE,"))
                .size());
        ALooks = static_cast<int>(
            statements.filter(QRegularExpression("^SELECT EXISTS \\(SELECT 1 FROM DD_VIEWFIELD A WHERE")).size());
        return DumpAll();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int work = 0, looks = 0;
        bool failed = false;
        const QStringList straight = run(c, QStringLiteral("repo-view-texts-straight-%1.sqlite"), work, looks, failed);
        EXPECT_EQ(work, c.WorkTables);
        EXPECT_EQ(failed, c.Fails);
        // Whether the inserts for all languages looked for view fields without a description after the copy did.
        EXPECT_EQ(looks, c.Fails ? 1 : c.Complete ? 1 : 2);
        // The field descriptions reached the view fields.
        EXPECT_EQ(straight.filter(QRegularExpression("^DD_VIEWFIELD_DESC: .*'Text [ED] P")).size(), c.Copied);
    }
}

// The view fields of tables' fields take their fields' data elements by one UPDATE in place where every key is a
// text and no field's data element is a blob, and through the work table otherwise. A table of cases, each run in
// a repository of its own with that way and without it: whether the work table of the first pass was taken, the
// whole repository (every table, every row with its rowid) and the log, equal both ways.
TEST_F(RepoCleanUp, ViewFieldDataElementsWrittenInPlaceGiveTheRepositoryOfTheWorkTable)
{
    struct TCase
    {
        const char* Name;
        QStringList Before;
        bool WorkTable;       // of the first pass, with the way in place; without it always
        const char* Elements; // the view fields' data elements afterwards, in key order
    };
    const QString viewField = QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                             "POSIT, DD_VIEWFIELDTYPE, DD_TABLENAME, DD_FIELDNAME) VALUES ('DB', "
                                             "'V9', %1, 9, 'TB', 'T1', 'F1')");
    const char* plain = "DE1,DE1,DE1,-,OWN,-,DE1,DE1,DE1,DE1,-";
    const std::vector<TCase> cases{
        {"plain", {}, false, plain},
        {"a field's data element empty",
         {"UPDATE DD_FIELD SET DD_DATAELEMENTNAME='' WHERE DD_FIELDNAME='F2'"},
         false,
         "DE1,-,DE1,-,OWN,-,-,DE1,-,DE1,-"},
        // Another field's blob (no view field's) sends the pass through the work table all the same.
        {"a field's data element a blob",
         {"INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DOMAINNAME, "
          "DD_DATAELEMENTNAME) VALUES ('T1', 'B', 9, 'N', 'N', 'DOM', CAST('DE1' AS BLOB))"},
         true,
         plain},
        // A key index of the fields that is not unique could let a view field meet two fields.
        {"the fields' key index not unique",
         {"DROP INDEX XPKDD_FIELD", "CREATE INDEX XPKDD_FIELD ON DD_FIELD (DD_TABLENAME, DD_FIELDNAME)"},
         true,
         plain},
        {"a view field's name a blob",
         {viewField.arg("CAST('W' AS BLOB)")},
         true,
         "DE1,DE1,DE1,-,OWN,-,DE1,DE1,DE1,DE1,-,-"},
    };
    const auto run = [&](const TCase& ACase, const QString& AName, bool& AWork) {
        dm->DBRepoClose();
        NewRepository(dir.filePath(AName.arg(repos)));
        FieldsOfOneDataElement();
        Field("T1", "NODE", 4, false);
        Exec("INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'V1'), ('DB', 'V2'), ('DB', 'V3')");
        // V1 over T1's fields (one of them with a data element of its own already, one of a field T1 lacks, one
        // without a data element), V2 over V1's and V3 over V2's: the later passes see the first one's writes.
        const QString tb = QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                          "POSIT, DD_VIEWFIELDTYPE, DD_TABLENAME, DD_FIELDNAME, DD_DATAELEMENTNAME) "
                                          "VALUES ('DB', 'V1', '%1', %2, 'TB', 'T1', '%3', %4)");
        Exec(tb.arg("C3").arg(1).arg("F3", "NULL"));
        Exec(tb.arg("C1").arg(2).arg("F1", "NULL"));
        Exec(tb.arg("C2").arg(3).arg("F2", "NULL"));
        Exec(tb.arg("CO").arg(4).arg("F1", "'OWN'"));
        Exec(tb.arg("CX").arg(5).arg("NOFIELD", "NULL"));
        Exec(tb.arg("CN").arg(6).arg("NODE", "NULL"));
        const QString vw = QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, "
                                          "POSIT, DD_VIEWFIELDTYPE, DD_PARENT_VIEWTYPE, DD_PARENT_VIEWNAME, "
                                          "DD_PARENT_VIEWFIELDNAME) VALUES ('DB', '%1', '%2', %3, 'VW', 'DB', '%4', "
                                          "'%5')");
        Exec(vw.arg("V2", "C2").arg(1).arg("V1", "C2"));
        Exec(vw.arg("V2", "C3").arg(2).arg("V1", "C3"));
        Exec(vw.arg("V3", "C2").arg(1).arg("V2", "C2"));
        Exec(vw.arg("V3", "C3").arg(2).arg("V2", "C3"));
        Exec(vw.arg("V3", "CX").arg(3).arg("V2", "CX"));
        for (const QString& s : ACase.Before)
            Exec(s);
        QStringList statements;
        {
            const TStatementTrace trace(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), statements);
            Run(M::repoCleanUpMode_All);
        }
        AWork = !statements
                     .filter(QRegularExpression(
                         "^CREATE TEMP TABLE TALVEX_CLEANUP_VIEWFIELDS AS .* WHERE DD_VIEWFIELDTYPE='TB'"))
                     .isEmpty();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool work = false;
        run(c, QStringLiteral("repo-view-elements-in-place-%1.sqlite"), work);
        EXPECT_EQ(work, c.WorkTable);
        EXPECT_EQ(Column("SELECT COALESCE(DD_DATAELEMENTNAME, '-') FROM DD_VIEWFIELD ORDER BY DD_VIEWNAME, "
                         "CAST(DD_VIEWFIELDNAME AS TEXT) NULLS LAST")
                      .join(',')
                      .toStdString(),
                  c.Elements);
    }
}

// Inside a caller's transaction (a run that shares one among its steps), the full reorganisation hands the pages
// of its largest passes to the file and yet makes nothing lasting: the caller's rollback gives back the
// repository as it was before, and its commit gives a sound file with the reorganisation's rows.
TEST_F(RepoCleanUp, PagesHandedOverInsideTheCallersTransactionStayItsToCommitOrTakeBack)
{
    const auto fill = [this] {
        Exec("INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_ORIGIN) VALUES ('DOM', 'E')");
        Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<400) INSERT INTO DD_DATAELEMENT "
             "(DD_DATAELEMENTNAME, DD_DOMAINNAME, DD_ORIGIN) SELECT 'DE' || I, 'DOM', 'E' FROM N");
        Exec("INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC) SELECT "
             "DD_DATAELEMENTNAME, 'E', 'Text of data element ' || DD_DATAELEMENTNAME FROM DD_DATAELEMENT WHERE "
             "rowid % 7 <> 0");
        Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<300) INSERT INTO DD_TABLE "
             "(DD_TABLENAME, DD_TABLETYPE) SELECT 'T' || I, 'T' FROM N");
        Exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<30) INSERT INTO DD_FIELD "
             "(DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME) SELECT T.DD_TABLENAME, "
             "'F' || N.I, 31 - N.I, CASE WHEN N.I > 28 THEN 'Y' ELSE 'N' END, 'N', 'DE' || ((T.rowid * 31 + N.I) % 450) "
             "FROM DD_TABLE T, N ORDER BY T.rowid, N.I");
    };
    sqlite3* db = nullptr;
    const auto runInCallersTransaction = [&](bool ACommit) {
        TRepoCleanUp::PagesHandedOver() = 0;
        db = DacSQLiteCursor::Handle(dm->dbRepo().Dac());
        dm->dbRepo().Dac().BeginSharedTransaction();
        Run(M::repoCleanUpMode_All);
        EXPECT_EQ(TRepoCleanUp::PagesHandedOver(), 2);
        EXPECT_TRUE(DacSQLiteInTransaction(db));
        if (!ACommit)
            DacSQLiteExec(db, QStringLiteral("ROLLBACK"));
        // Commits, or (after the rollback) ends the transaction that is gone, raising that it is.
        if (ACommit)
            dm->dbRepo().Dac().CommitSharedTransaction();
        else
            EXPECT_THROW(dm->dbRepo().Dac().CommitSharedTransaction(), DacError);
        EXPECT_FALSE(dm->dbRepo().Dac().InSharedTransaction());
        EXPECT_FALSE(DacSQLiteInTransaction(db));
    };
    fill();
    const QStringList before = DumpAll();
    runInCallersTransaction(false);
    EXPECT_EQ(DumpAll(), before);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), "0");
    dm->DBRepoClose();
    NewRepository(dir.filePath(QStringLiteral("repo-pages-%1.sqlite").arg(repos)));
    fill();
    runInCallersTransaction(true);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), "0");
    EXPECT_GT(DumpAll().filter("DD_FIELD_DESC: ").size(), 9000);
    EXPECT_FALSE(Titles().contains(QStringLiteral("E:Repository Reorganisation failed")));
}
