// The shared operations on repository rows: generic domains and data elements (named from the type,
// created once), field lists, relationship counters and parent references, view-field checks and names.
#include "RepositorySqlSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"

using namespace repotest;
using TEnt = TEntityObjSQLHelperKW;

namespace {

// Adds a log to the repository database, so a test can check both the rows an operation wrote and
// the messages it left under Root.
class RepoOps : public RepositorySqlDb
{
protected:
    // Collects the titles directly below Root, in list order. Comparing the whole list also shows
    // that nothing else was logged there.
    QStringList Titles() const
    {
        QStringList out;
        for (const TLogTreeMessageKW* m : Log.GetChildLogMessages(Root))
            out << m->LogTitle();
        return out;
    }

    // Has to be declared before Root, whose initializer already calls it; members are initialized
    // in the order of declaration.
    TLogTreeMessageListKW Log;
    TLogTreeMessageKW* Root = Log.AddRootProcessLog(QStringLiteral("run"), QString(), false);
};

// Each case runs twice against the same database: the first round has to create the domain, the
// second has to find it and still deliver the same name and origin.
TEST_F(RepoOps, GenericDomainIsNamedFromItsTypeAndWrittenOnce)
{
    struct Case
    {
        const char* erpType;
        int len, dec;
        const char* name;
        const char* storedType;
        int storedLen;
    };
    // Decimals enter the name only when they are above zero: 2 adds "_2", while 0 and -1 add
    // nothing. A blank type replaces the whole definition, so length 55 with 3 decimals turns into
    // ERP_UNDEF with length 10 and no decimals.
    const Case cases[] = {
        {"CHAR", 10, 0, "<GENERIC_DOMAIN_CHAR_10>", "CHAR", 10},
        {"CHAR", 10, 2, "<GENERIC_DOMAIN_CHAR_10_2>", "CHAR", 10},
        {"DEC", 7, -1, "<GENERIC_DOMAIN_DEC_7>", "DEC", 7},
        {"  ", 55, 3, "<GENERIC_DOMAIN_ERP_UNDEF_10>", "ERP_UNDEF", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            // Clearing the log takes the old root message with it, so Root is set anew before it
            // is passed on. This also keeps the titles of the two rounds apart.
            Log.Clear();
            Root = Log.AddRootProcessLog(QStringLiteral("run"), QString(), false);
            TDD_Domain dom;
            dom.SetDD_DATATYPE_ERP(QLatin1String(c.erpType));
            dom.SetDATA_LENGTH(c.len);
            dom.SetDATA_DECIMALS(c.dec);
            dom.DBCreateGenericDomainIfNotExist(Root);
            // No name was set above, so this one was built by the call from type, length and
            // decimals.
            EXPECT_EQ(dom.DD_DOMAINNAME(), QLatin1String(c.name));
            EXPECT_EQ(dom.DD_ORIGIN(), TDD_ObjectOriginType::dd_ObjectOrginType_GenericDom);
            // the second call finds the row: nothing written, nothing logged
            EXPECT_EQ(Titles(), round == 0 ? QStringList{QStringLiteral("generic domain added: '") +
                                                         QLatin1String(c.name) + u'\''}
                                           : QStringList{});
        }
        const QString where = QStringLiteral(" FROM DD_DOMAIN WHERE DD_DOMAINNAME='") + QLatin1String(c.name) + u'\'';
        // One row after two rounds: the second call did not insert again. The cases can share the
        // database because their names differ.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*)") + where), QStringLiteral("1"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT DD_DATATYPE_ERP") + where), QLatin1String(c.storedType));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT DATA_LENGTH") + where), QString::number(c.storedLen));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT DD_ORIGIN") + where), QStringLiteral("GD"));
    }
}

// A name that is already set only suppresses the generated one. The row is still inserted, and
// still with the origin code GD of a generic domain.
TEST_F(RepoOps, DomainWithANameKeepsIt)
{
    TDD_Domain dom;
    dom.SetDD_DOMAINNAME(QStringLiteral("MATNR"));
    dom.SetDD_DATATYPE_ERP(QStringLiteral("CHAR"));
    dom.SetDATA_LENGTH(18);
    dom.SetDATA_DECIMALS(0);
    dom.DBCreateGenericDomainIfNotExist(Root);
    EXPECT_EQ(dom.DD_DOMAINNAME(), QStringLiteral("MATNR"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT DD_ORIGIN FROM DD_DOMAIN WHERE DD_DOMAINNAME='MATNR'")),
              QStringLiteral("GD"));
}

// Creating an element also creates the generic domain it refers to, so a single call can write two
// rows.
TEST_F(RepoOps, GenericDataElementBringsItsDomainAndIsWrittenOnce)
{
    struct Case
    {
        const char* erpType;
        int len;
        const char* name;
        const char* domain;
    };
    // Without a type the element and its domain part ways: the element name leaves the type out
    // and keeps the requested length 8, while the domain falls back to ERP_UNDEF with length 10.
    const Case cases[] = {
        {"", 8, "<GENERIC_DATAELEMENT_8>", "<GENERIC_DOMAIN_ERP_UNDEF_10>"},
        {"NUMC", 8, "<GENERIC_DATAELEMENT_NUMC_8>", "<GENERIC_DOMAIN_NUMC_8>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            TDD_DataElement de;
            de.DBCreateGenericDataElementIfNotExist(QLatin1String(c.erpType), c.len, 0, Root);
            EXPECT_EQ(de.DD_DATAELEMENTNAME(), QLatin1String(c.name));
            EXPECT_EQ(de.DBExist_Domain(), round == 0); // a found element is not read back
        }
        // Joins domain name and origin into one text, so a single query checks both columns.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT DD_DOMAINNAME||'/'||DD_ORIGIN FROM DD_DATAELEMENT WHERE "
                                        "DD_DATAELEMENTNAME='") +
                         QLatin1String(c.name) + u'\''),
                  QLatin1String(c.domain) + QStringLiteral("/GE"));
    }
    // The log is not cleared between rounds here, so these four titles cover all four calls. Each
    // domain comes before the element that refers to it, and the second rounds add nothing.
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("generic domain added: '<GENERIC_DOMAIN_ERP_UNDEF_10>'"),
                                     QStringLiteral("generic data element added: '<GENERIC_DATAELEMENT_8>'"),
                                     QStringLiteral("generic domain added: '<GENERIC_DOMAIN_NUMC_8>'"),
                                     QStringLiteral("generic data element added: '<GENERIC_DATAELEMENT_NUMC_8>'")}));
}

// Unlike a direct request for a generic element, the new element takes the name the field already
// refers to, so the field's reference becomes valid without being changed.
TEST_F(RepoOps, FieldWithAMissingDataElementGetsAGenericOneUnderThatName)
{
    TDD_Field f;
    f.SetDD_TABLENAME(QStringLiteral("KNA1"));
    f.SetDD_FIELDNAME(QStringLiteral("KUNNR"));
    f.SetDD_DATAELEMENTNAME(QStringLiteral("KUNNR_DE"));
    EXPECT_FALSE(f.DBExist_DataElement());
    f.CheckConstrainsForDataElementAndInsertIfNotExist(Root);
    EXPECT_TRUE(f.DBExist_DataElement());
    // The repeated call finds the element and stays silent: the three titles below all stem from
    // the first call. No type is given anywhere, hence the ERP_UNDEF domain with length 10.
    f.CheckConstrainsForDataElementAndInsertIfNotExist(Root);
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("table: 'KNA1' field: 'KUNNR' missing DataElement: 'KUNNR_DE'"),
                                     QStringLiteral("generic domain added: '<GENERIC_DOMAIN_ERP_UNDEF_10>'"),
                                     QStringLiteral("generic data element added: 'KUNNR_DE'")}));
}

TEST_F(RepoOps, FieldListsReadByPositionAndRenumber)
{
    // The rows go in out of order and with one row of another table, so the expected lists hold
    // only if the read sorts by POSIT and filters by table name.
    Sql(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG) VALUES "
                       "('KNA1','NAME1',3,'N'),('KNA1','KUNNR',2,'Y'),('KNA1','MANDT',1,'Y'),('VBAK','VBELN',1,'Y')"));
    TDD_Table t;
    t.SetDD_TABLENAME(QStringLiteral("KNA1"));
    TADxQueryVarKW q;
    const std::unique_ptr<TDD_FieldList> keys = t.CreatePKFieldList(q);
    // Resetting q inside the argument hands the second call an empty query variable instead of the
    // one the key list has used.
    const std::unique_ptr<TDD_FieldList> all = t.CreateAllFieldList(q = nullptr);
    auto names = [](const TDD_FieldList& AList) {
        QStringList out;
        for (const TDD_Field* f : AList)
            out << f->DD_FIELDNAME() + u':' + QString::number(f->POSIT());
        return out;
    };
    EXPECT_EQ(names(*keys), (QStringList{QStringLiteral("MANDT:1"), QStringLiteral("KUNNR:2")}));
    EXPECT_EQ(names(*all),
              (QStringList{QStringLiteral("MANDT:1"), QStringLiteral("KUNNR:2"), QStringLiteral("NAME1:3")}));
    EXPECT_TRUE(keys->GetFieldByName(QStringLiteral("KUNNR"))->IsPKey());
    EXPECT_FALSE(all->GetFieldByName(QStringLiteral("NAME1"))->IsPKey());
    // The lookup by name is case-sensitive and answers a miss with null, so callers have to check
    // the result before using it.
    EXPECT_EQ(all->GetFieldByName(QStringLiteral("kunnr")), nullptr);
    // Moves NAME1 to the front, yet it comes out last below: ReNumberPosits orders the fields by
    // their old POSIT before it numbers them. Its argument is the first number, so 10 gives 10, 11
    // and 12.
    all->Move(2, 0);
    all->ReNumberPosits(10);
    EXPECT_EQ(names(*all),
              (QStringList{QStringLiteral("MANDT:10"), QStringLiteral("KUNNR:11"), QStringLiteral("NAME1:12")}));
}

TEST_F(RepoOps, RelationshipCountersAndParentReferencesFollowTheRelationships)
{
    // The counters start at 7, a value no table should end with, so a counter that was not
    // rewritten shows up, also for T001, which has no relationships and must drop to 0/0.
    Sql(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,NUMBER_OF_PARENT_TABLES,NUMBER_OF_CHILD_TABLES) VALUES "
                       "('KNA1',7,7),('VBAK',7,7),('T001',7,7)"));
    // Relationships are counted, not distinct tables: the two rows from KNA1 to VBAK give KNA1 two
    // children and VBAK two parents. VBAP adds one child to VBAK.
    Sql(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME) VALUES "
                       "(1,'KNA1','VBAK'),(2,'KNA1','VBAK'),(3,'VBAK','VBAP')"));
    Sql(QStringLiteral(
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,"
        "DD_PARENT_FIELDNAME,DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) VALUES (1,1,'KNA1','KUNNR','VBAK','KUNNR')"));
    // VBAK.KUNNR is backed by the relationship item above and keeps its parent. VBAK.KUNAG names
    // the same parent field but has no item, so it loses the reference. KNA1.LAND1 has no item
    // either but belongs to another table and must stay.
    Sql(QStringLiteral(
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME) VALUES "
        "('VBAK','KUNNR','KNA1','KUNNR'),('VBAK','KUNAG','KNA1','KUNNR'),('VBAK','ERNAM',NULL,NULL),"
        "('KNA1','LAND1','T005','LAND1')"));
    for (const char* name : {"KNA1", "VBAK", "T001"}) {
        TDD_Table t;
        t.SetDD_TABLENAME(QLatin1String(name));
        t.RecalcNoOfTables();
    }
    // Reads as parents/children per table. The ordered subselect feeds the rows to GROUP_CONCAT by
    // name, so the text can be compared as a whole.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_TABLENAME||':'||NUMBER_OF_PARENT_TABLES||'/'||"
                              "NUMBER_OF_CHILD_TABLES, ' ') FROM (SELECT * FROM DD_TABLE ORDER BY DD_TABLENAME)")),
        QStringLiteral("KNA1:0/2 T001:0/0 VBAK:2/1"));
    TDD_Table vbak;
    vbak.SetDD_TABLENAME(QStringLiteral("VBAK"));
    vbak.DeleteNotExistingDD_ParentRefs();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DD_TABLENAME||'.'||DD_FIELDNAME||'>'||"
                                    "IFNULL(DD_PARENT_TABLENAME,'-'), ' ') FROM (SELECT * FROM DD_FIELD ORDER BY "
                                    "DD_TABLENAME,DD_FIELDNAME)")),
              QStringLiteral("KNA1.LAND1>T005 VBAK.ERNAM>- VBAK.KUNAG>- VBAK.KUNNR>KNA1"));
    // Both operations need a table name; without one they throw instead of working on no table or
    // on all of them.
    TDD_Table none;
    EXPECT_THROW(none.RecalcNoOfTables(), ESchemabankError);
    EXPECT_THROW(none.DeleteNotExistingDD_ParentRefs(), ESchemabankError);
}

TEST_F(RepoOps, FactTableListFollowsParentLevels)
{
    // Builds a chain of parents: FCUBE is a child of DCUBE1, DCUBE1 of SCUST, and SCUST of XROOT.
    Sql(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME) VALUES "
                       "(1,'/BIC/DCUBE1','/BIC/FCUBE'),(2,'/BIC/SCUST','/BIC/DCUBE1'),(3,'/BIC/XROOT','/BIC/SCUST')"));
    auto list = [](const char* ATable, TDD_SAPBWTable_FactAddMode AMode) {
        TDD_Table t;
        t.SetDD_TABLENAME(QLatin1String(ATable));
        QStringList out;
        const std::unique_ptr<TDD_TableList> tables = t.CreateFactAddTableList(AMode);
        for (const TDD_Table* x : *tables)
            out << x->DD_TABLENAME();
        return out;
    };
    using M = TDD_SAPBWTable_FactAddMode;
    // The list starts with the table itself and goes up two parent levels, so XROOT on the third
    // level is left out.
    EXPECT_EQ(list("/BIC/FCUBE", M::dd_sapbwtable_LogiFact_add_l2),
              (QStringList{QStringLiteral("/BIC/FCUBE"), QStringLiteral("/BIC/DCUBE1"), QStringLiteral("/BIC/SCUST")}));
    // XROOT has no parent at this point, so even the deeper mode returns just the table itself.
    // The relationships added below come after this check for that reason.
    EXPECT_EQ(list("/BIC/XROOT", M::dd_sapbwtable_PhysFact_add_l3), QStringList{QStringLiteral("/BIC/XROOT")});
    // the physical levels reach the info-cube tables below the third parent level
    Sql(QStringLiteral("INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME) VALUES "
                       "(4,'/BIC/XROOT','/BI0/TTEXT'),(5,'/BIC/XTOP','/BI0/TTEXT')"));
    // The order matters and repeats are kept. After the three parent levels comes TTEXT, a child
    // of XROOT, then TTEXT's parents XROOT and XTOP, then TTEXT once more. Code that uses the list
    // has to cope with a table appearing twice.
    EXPECT_EQ(list("/BIC/FCUBE", M::dd_sapbwtable_PhysFact_add_l3),
              (QStringList{"/BIC/FCUBE", "/BIC/DCUBE1", "/BIC/SCUST", "/BIC/XROOT", "/BI0/TTEXT", "/BIC/XROOT",
                           "/BIC/XTOP", "/BI0/TTEXT"}));
}

TEST_F(RepoOps, ViewFieldsLoseReferencesToMissingTableFields)
{
    Sql(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME) VALUES ('KNA1','KUNNR')"));
    TDD_ViewFieldList list;
    // One reference that exists, one whose table is known but whose field is not, and one that is
    // empty.
    const char* refs[][2] = {{"KNA1", "KUNNR"}, {"KNA1", "GONE"}, {"", ""}};
    for (auto& r : refs) {
        auto* f = static_cast<TDD_ViewField*>(list.AppendEntityObj());
        f->SetDD_VIEWNAME(QStringLiteral("V1"));
        f->SetDD_VIEWFIELDNAME(QLatin1String(r[1]) + QStringLiteral("_V"));
        f->SetDD_TABLENAME(QLatin1String(r[0]));
        f->SetDD_FIELDNAME(QLatin1String(r[1]));
    }
    // A broken reference is cleared in both columns, table and field, but the view field itself
    // stays in the list. The empty reference counts as no reference, so only GONE_V is logged.
    list.CheckConstrainsForTableFieldsAndRemoveIfnotExist(Root);
    EXPECT_EQ(list[0]->DD_FIELDNAME(), QStringLiteral("KUNNR"));
    EXPECT_TRUE(list[1]->DD_TABLENAME_Obj()->IsNull());
    EXPECT_TRUE(list[1]->DD_FIELDNAME_Obj()->IsNull());
    EXPECT_EQ(Titles(), QStringList{QStringLiteral(
                            "view: 'V1' viewfield: 'GONE_V' / parent table link does not exist: 'KNA1'/'GONE'")});
}

TEST(ViewFieldNames, EqualNamesGetRunningNumbersAndPositionsStartAtOne)
{
    RepoBank();
    struct Case
    {
        QStringList in, out;
    };
    // The first of several equal names stays as it is and the following ones get _1, _2 and so on.
    // The output is also sorted by name: A, B, A becomes A, A_1, B.
    const Case cases[] = {
        {{"A", "B", "A"}, {"A", "A_1", "B"}},
        {{"A", "A", "A"}, {"A", "A_1", "A_2"}},
        {{"C", "B"}, {"B", "C"}},
        {{"X"}, {"X"}},
    };
    for (const Case& c : cases) {
        TDD_ViewFieldList list;
        // Positions fall from 20 while fields are appended, so the list order is the reverse of
        // the position order.
        int posit = 20;
        for (const QString& n : c.in) {
            auto* f = static_cast<TDD_ViewField*>(list.AppendEntityObj());
            f->SetDD_VIEWFIELDNAME(n);
            f->SetPOSIT(posit--);
        }
        // Sorts by the old position and numbers from 1. The last field appended had the lowest
        // position, so it has to come first now.
        list.ReNumberPosits();
        EXPECT_EQ(list[0]->POSIT(), 1);
        EXPECT_EQ(list[0]->DD_VIEWFIELDNAME(), c.in.last());
        list.UnifyViewFieldNames();
        QStringList names;
        for (const TDD_ViewField* f : list)
            names << f->DD_VIEWFIELDNAME();
        EXPECT_EQ(names, c.out);
    }
}

TEST(RelationshipRule, TextQuotesTheTables)
{
    RepoBank();
    TDD_Relationship r;
    // The quote inside the name checks the escaping: it is doubled, as in SQL text, and T'1
    // appears as 'T''1'. The child field names are put in without quotes.
    r.SetDD_PARENT_TABLENAME(QStringLiteral("T'1"));
    r.SetDD_CHILD_TABLENAME(QStringLiteral("T2"));
    r.ERP_TempGenerateRelatsRuleBased_ChildFieldNames = QStringLiteral("A,B");
    r.ERP_TempGenerateRelatsRuleBased_RuleLine = 12;
    EXPECT_EQ(r.ERP_TempGenerateRelatsRuleBased_RuleAsText(),
              QStringLiteral("Parent table: 'T''1' / Child table: 'T2' / Child Field Names: A,B / Ref Line: 12"));
    // A new index already has its item list, empty but not null, so it can be used without a
    // check.
    TDD_Index idx;
    EXPECT_EQ(idx.IndexItemList()->Count(), 0);
}

} // namespace
