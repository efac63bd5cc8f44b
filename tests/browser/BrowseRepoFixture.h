/*
 * Gives each test a data module connected to its own SQLite repository that holds a small, fixed
 * set of metadata rows. SetUp opens the repository, runs the statements of FixtureSql in their
 * order and then ties the coded value types to the meta model of the current data module. A test
 * reads through Source and can add rows of its own with Sql, or the prepared ones with AddGerman
 * and AddThreeTrees, once SetUp is through. Tests compare against the literal names, positions and
 * row counts, so a changed row can break tests far from here.
 */
#pragma once
// A small SAP-like repository for the browser's lists and detail windows, created from the scripts:
//   tables  MARA (materials), MARC (plant data), T001W (plants), T134 (material types), MAKT (texts)
//   MARC    fields MANDT 1, MATNR 2 -> MARA, WERKS 3 -> T001W, PSTAT 4, ..., MMSTA 9, LVORM 10
//           indexes "MARC~D" (WERKS, MATNR) and the key "XPK_MARC" (MANDT, MATNR, WERKS)
//           parent relationships 1 MARA (MATNR), 2 T001W (WERKS, extended), 3 T134 (generic item only)
//   view    DB "V_MARC_PLANT": MATNR from MARC, NAME1 from T001W, STATUS calculated, VMSTA from MVKE (not in the repository)
//   domains MATNR, WERKS_D (lookup T001W), PSTAT_D with values; subject area 1 "Materials" = MARA, MARC
// Descriptions in English ("E"); AddGerman adds a second language with German texts.
#include "BrowserFixture.h"
#include "TalvexObj.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"

#include <vector>

namespace browsertest {

// The program's data module on a repository created from the scripts, filled with the rows below.
class BrowserDb : public talvex::test::BrowserFixture
{
protected:
    // A fixture that derives from this one and has its own SetUp must call this one first, since
    // the rows and the value lists exist only after it.
    void SetUp() override
    {
        // Comes first because the steps below work on the data module and the test's folder.
        talvex::test::BrowserFixture::SetUp();
        NewRepository(QStringLiteral("Fixture"));
        // The settings lead to the file in the test's own folder, so rows that a test adds are not
        // seen by the next one.
        TTalvexRepoSetting s;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoSQLiteDBFileName = dir.filePath(QStringLiteral("Fixture.sqlite"));
        // The connection must be open before the first insert below.
        s.OpenRepoDB(dm->dbRepo(), false);
        // One statement per call, in list order; a statement added to the list may build on the
        // rows of those before it.
        for (const char* sql : FixtureSql())
            Sql(QString::fromUtf8(sql));
        // The coded values keep the value lists of the first meta model of the process, which an earlier
        // test's data module has freed: point them at this one.
        const TMetaKW& meta = *dm->SkemaTalvex().Meta();
        // These calls set state that is shared by the whole process, so they are repeated for each
        // test and not just once per run. A type left out would go on pointing at the value lists
        // of a data module that is gone, so a further coded type read by the tests needs its line
        // here.
        TDD_DataType_Enum::HookToMeta(meta);
        TDD_TableType_Enum::HookToMeta(meta);
        TDD_ViewType_Enum::HookToMeta(meta);
        TDD_ViewFieldType_Enum::HookToMeta(meta);
        TDD_RelatType_Enum::HookToMeta(meta);
        TDD_RelatCardinalityType_Enum::HookToMeta(meta);
        TDD_ObjectOriginType_Enum::HookToMeta(meta);
        TDD_IndexType_Enum::HookToMeta(meta);
        TDD_Yes_No_Enum::HookToMeta(meta);
    }
    // Lets a test add or change rows on top of the fixture's, through the same call that SetUp
    // uses.
    void Sql(const QString& AText) { Exec(AText); }
    // Three application trees, 4 "Logistics", 6 "Materials" and 8 "Finance", each under root node 1, for the
    // tests that find a table or view in the trees that hold it.
    void AddThreeTrees()
    {
        // FixtureSql inserts no trees, so the ids 4, 6 and 8 are free; call this once per test, as
        // a second call would insert the same ids again. Only the tree rows and their texts are
        // written: the nodes, root node 1 included, and the link to a table or view are left to
        // the test.
        Sql(QStringLiteral("INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (4, 1), (6, 1), (8, 1)"));
        // The names exist in English only, also after AddGerman.
        Sql(QStringLiteral("INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                           "(4, 'E', 'Logistics'), (6, 'E', 'Materials'), (8, 'E', 'Finance')"));
    }
    // Belongs to the current test's data module, so the reference must not be kept beyond the
    // test.
    TMetaSourceKW& Source() { return dm->msTalvex(); }

    // The translation is partial: the five tables get a German short text but no long one, and of
    // the fields only MATNR and WERKS of MARC are translated. MANDT of MARC, for instance, has an
    // English text and no German one, as have the domains, data elements and views. A test can
    // thus see both a translated and an untranslated entry in the same list.
    void AddGerman()
    {
        // The language row goes in before the texts that refer to it. It names no columns, so it
        // relies on DD_LANGUAGE having just the id and the name, in that order.
        for (const char* s :
             {"INSERT INTO DD_LANGUAGE VALUES ('D', 'Deutsch')",
              "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES ('MARA', 'D', "
              "'Allgemeine Materialdaten'), ('MARC', 'D', 'Werksdaten zum Material'), ('T001W', 'D', 'Werke'), "
              "('T134', 'D', 'Materialarten'), ('MAKT', 'D', 'Materialkurztexte')",
              "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
              "('MARC', 'MATNR', 'D', 'Materialnummer'), ('MARC', 'WERKS', 'D', 'Werk')"})
            Sql(QString::fromUtf8(s));
    }

    // Each list entry is one whole statement, built from adjacent literals that the compiler
    // joins: a comma left out between two entries would merge them into one, and a space left out
    // at a line's end would join two words. The pointers refer to string literals and stay valid
    // for the whole run. Some rows are out of order on purpose of their positions: MARC's LVORM
    // (10) is inserted before MANDT (1), and value B (2) of PSTAT_D before A (1), so a list that
    // ignores POSIT shows a different order.
    static std::vector<const char*> FixtureSql()
    {
        // Several rows are deliberately uneven and worth keeping so. The parent and child counts
        // are stored numbers, not derived ones: T134 says 2 children, while one relationship names
        // it as parent. T134 also has a physical name of its own, KAPOL. Relationship ids do not
        // follow the parents' names: sorted by parent, those of MARC come as 2 (MARA), 1 (T001W),
        // 3 (T134). Only relationship 1 has a description. Relationship 3 has no child fields,
        // just the fixed value ROH in its first item. LVORM, MMSTA and NAME1 have neither data
        // element nor domain.
        return {
            "INSERT INTO DD_LANGUAGE VALUES ('E', 'English')",
            "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME, NUMBER_OF_PARENT_TABLES, "
            "NUMBER_OF_CHILD_TABLES, TECH_DESC) VALUES ('MARA', 'T', 'MARA', 1, 2, NULL), "
            "('MARC', 'T', 'MARC', 3, 0, 'Plant view of the material master'), ('T001W', 'T', 'T001W', 0, 1, NULL), "
            "('T134', 'P', 'KAPOL', 0, 2, NULL), ('MAKT', 'T', 'MAKT', 1, 0, NULL)",
            "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) VALUES "
            "('MARA', 'E', 'General Material Data', 'Client-wide material master'), "
            "('MARC', 'E', 'Plant Data for Material', 'One row per material and plant'), "
            "('T001W', 'E', 'Plants/Branches', NULL), ('T134', 'E', 'Material Types', NULL), "
            "('MAKT', 'E', 'Material Descriptions', NULL)",
            "INSERT INTO DD_DOMAIN (DD_DOMAINNAME, DD_DATATYPE, DD_DATATYPE_ERP, DATA_LENGTH, DATA_DECIMALS, "
            "DD_LOOKUP_ENTITYNAME) VALUES ('MATNR', 'S', 'CHAR', 18, 0, 'MARA'), ('WERKS_D', 'S', 'CHAR', 4, 0, "
            "'T001W'), ('PSTAT_D', 'S', 'CHAR', 15, 0, NULL), ('MANDT', 'S', 'CLNT', 3, 0, NULL)",
            "INSERT INTO DD_DOMAIN_DESC (DD_DOMAINNAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) VALUES "
            "('MATNR', 'E', 'Material number', NULL), ('WERKS_D', 'E', 'Plant', 'Key of a plant'), "
            "('PSTAT_D', 'E', 'Maintenance status', NULL), ('MANDT', 'E', 'Client', NULL)",
            "INSERT INTO DD_DOMAINVALUE (DD_DOMAINNAME, DD_DOMAINVALUE_KEY, POSIT) VALUES ('PSTAT_D', 'B', 2), "
            "('PSTAT_D', 'A', 1)",
            "INSERT INTO DD_DOMAINVALUE_DESC (DD_DOMAINNAME, DD_DOMAINVALUE_KEY, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
            "('PSTAT_D', 'A', 'E', 'Work scheduling'), ('PSTAT_D', 'B', 'E', 'Accounting')",
            "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME, DD_DOMAINNAME) VALUES ('MATNR', 'MATNR'), "
            "('WERKS_D', 'WERKS_D'), ('PSTAT_D', 'PSTAT_D'), ('MANDT', 'MANDT')",
            "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) VALUES "
            "('MATNR', 'E', 'Material Number', 'Alphanumeric key uniquely identifying the material'), "
            "('WERKS_D', 'E', 'Plant', NULL), ('PSTAT_D', 'E', 'Maintenance status', NULL), ('MANDT', 'E', 'Client', NULL)",
            "INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, POSIT, KEY_FLAG, MANDATORY, DD_DATAELEMENTNAME, "
            "DD_DOMAINNAME, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME) VALUES "
            "('MARC', 'LVORM', 10, 'N', 'N', NULL, NULL, NULL, NULL), "
            "('MARC', 'MANDT', 1, 'Y', 'Y', 'MANDT', 'MANDT', NULL, NULL), "
            "('MARC', 'MATNR', 2, 'Y', 'Y', 'MATNR', 'MATNR', 'MARA', 'MATNR'), "
            "('MARC', 'WERKS', 3, 'Y', 'Y', 'WERKS_D', 'WERKS_D', 'T001W', 'WERKS'), "
            "('MARC', 'PSTAT', 4, 'N', 'N', 'PSTAT_D', 'PSTAT_D', NULL, NULL), "
            "('MARC', 'MMSTA', 9, 'N', 'N', NULL, NULL, NULL, NULL), "
            "('MARA', 'MATNR', 1, 'Y', 'Y', 'MATNR', 'MATNR', NULL, NULL), "
            "('T001W', 'WERKS', 1, 'Y', 'Y', 'WERKS_D', 'WERKS_D', NULL, NULL), "
            "('T001W', 'NAME1', 2, 'N', 'N', NULL, NULL, NULL, NULL), "
            "('MAKT', 'MATNR', 1, 'Y', 'Y', 'MATNR', 'MATNR', 'MARA', 'MATNR')",
            "INSERT INTO DD_FIELD_DESC (DD_TABLENAME, DD_FIELDNAME, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) VALUES "
            "('MARC', 'MATNR', 'E', 'Material Number', NULL), ('MARC', 'WERKS', 'E', 'Plant', NULL), "
            "('MARC', 'MANDT', 'E', 'Client', NULL), ('MARC', 'PSTAT', 'E', 'Maintenance status', NULL), "
            "('MARC', 'MMSTA', 'E', 'Plant-specific material status', NULL), "
            "('MARC', 'LVORM', 'E', 'Flag for deletion at plant level', NULL), "
            "('T001W', 'WERKS', 'E', 'Plant', NULL), ('T001W', 'NAME1', 'E', 'Name', NULL), "
            "('MARA', 'MATNR', 'E', 'Material Number', NULL)",
            "INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) VALUES ('MARC', 'MARC~D', 'I'), "
            "('MARC', 'XPK_MARC', 'P')",
            "INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME, DESCENDING) VALUES "
            "('MARC', 'MARC~D', 1, 'WERKS', 'N'), ('MARC', 'MARC~D', 2, 'MATNR', 'Y'), "
            "('MARC', 'XPK_MARC', 1, 'MANDT', 'N'), ('MARC', 'XPK_MARC', 2, 'MATNR', 'N'), "
            "('MARC', 'XPK_MARC', 3, 'WERKS', 'N')",
            "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE, "
            "DD_CARDINALITY, DD_ORIGIN) VALUES (1, 'T001W', 'MARC', 'I', 'ZM', 'XR'), (2, 'MARA', 'MARC', 'I', 'ZM', 'E'), "
            "(3, 'T134', 'MARC', 'N', 'Z1', 'E'), (4, 'MARA', 'MAKT', 'I', 'ZM', 'E')",
            "INSERT INTO DD_RELATIONSHIP_DESC (DD_RELATIONSHIP_ID, DD_LANGUAGE_ID, SHORT_DESC, LONG_DESC) VALUES "
            "(1, 'E', 'Plant of the material', 'Each plant row of a material names its plant')",
            "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, DD_PARENT_FIELDNAME, "
            "DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME, DD_CHILD_FIELDVALUE_FIXED) VALUES "
            "(1, 1, 'T001W', 'WERKS', 'MARC', 'WERKS', NULL), (2, 1, 'MARA', 'MATNR', 'MARC', 'MATNR', NULL), "
            "(3, 1, 'T134', 'MTART', 'MARC', NULL, 'ROH'), (3, 2, 'T134', 'MANDT', 'MARC', NULL, NULL), "
            "(4, 1, 'MARA', 'MATNR', 'MAKT', 'MATNR', NULL)",
            "INSERT INTO DD_VIEW (DD_VIEWTYPE, DD_VIEWNAME) VALUES ('DB', 'V_MARC_PLANT'), ('B1', 'MATERIAL')",
            "INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE, DD_VIEWNAME, DD_LANGUAGE_ID, SHORT_DESC, LOGICAL_UNIQUENAME) VALUES "
            "('DB', 'V_MARC_PLANT', 'E', 'Materials per plant', 'MaterialPlant'), ('B1', 'MATERIAL', 'E', 'Material', NULL)",
            "INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, POSIT, DD_VIEWFIELDTYPE, "
            "DD_TABLENAME, DD_FIELDNAME, DD_DATAELEMENTNAME) VALUES "
            "('DB', 'V_MARC_PLANT', 'MATNR', 1, 'TB', 'MARC', 'MATNR', 'MATNR'), "
            "('DB', 'V_MARC_PLANT', 'NAME1', 2, 'TB', 'T001W', 'NAME1', NULL), "
            "('DB', 'V_MARC_PLANT', 'STATUS', 3, 'CL', NULL, NULL, NULL), "
            "('DB', 'V_MARC_PLANT', 'VMSTA', 4, 'TB', 'MVKE', 'VMSTA', NULL), "
            "('B1', 'MATERIAL', 'MATNR', 1, 'TB', 'MARA', 'MATNR', 'MATNR')",
            "INSERT INTO DD_VIEWFIELD_DESC (DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, DD_LANGUAGE_ID, SHORT_DESC) "
            "VALUES ('DB', 'V_MARC_PLANT', 'MATNR', 'E', 'Material'), ('DB', 'V_MARC_PLANT', 'NAME1', 'E', 'Plant name')",
            "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (1, 'Materials')",
            "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) VALUES (1, 'MARA'), (1, 'MARC')",
        };
    }
};

} // namespace browsertest
