// The model overview's queries: searches by pattern, subject area, domain and data element, the language
// rule and the record limit, on the fixture repository.
#include "BrowseRepoFixture.h"
#include "overview/fSelectLists.h"

#include "schemabank/kwSchBankFieldOps.h"

using namespace browsertest;
using Op = TSQLCompOperator;
using Page = TSelectPageKW;

namespace {

// The two static helpers turn a query into plain strings, rows in list order or the statement's
// text, so one comparison in a test fixes both which rows come back and the order they come in.
class SelectListsTest : public BrowserDb
{
protected:
    // Walks from First to Eof and joins the column's values with commas, so two rows give
    // "MARA,MARC". A closed query gives <closed>, which keeps it apart from an open query without
    // rows, whose result is an empty string. The walk leaves the query at its end; go back to
    // First before reading a row afterwards.
    static QString Names(TQueryKW& q, const char* AField)
    {
        QStringList names;
        if (!q.Active())
            return QStringLiteral("<closed>");
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName(QString::fromLatin1(AField)).AsString();
        return names.join(QLatin1Char(','));
    }
    // The statement is held as a list of lines. Joined with blanks it can be searched as one
    // string, whichever line a condition stands on.
    static QString Sql(TQueryKW& q) { return q.SQL().join(QLatin1Char(' ')); }
};

TEST_F(SelectListsTest, ListsStayClosedUntilTheFirstSearch)
{
    TSelectListsKW lists(Source(), {});
    EXPECT_FALSE(lists.qryV_DD_Table.Active());
    QString count, limit;
    lists.RecordLabels(Page::Tables, count, limit);
    EXPECT_TRUE(count.isEmpty());
    EXPECT_TRUE(limit.isEmpty());
}

TEST_F(SelectListsTest, SearchByNamePatternWithOneLanguageSendsNoLanguageCondition)
{
    TSelectListsKW lists(Source(), {false, QStringLiteral("E")});
    // The third letter decides here: MARA and MARC match MAR%, MAKT does not.
    TSelectListsKW::SetCriterion(lists.qbeV_DD_Table, QStringLiteral("DD_TABLENAME"), Op::SQLCompOp_Like,
                                 QStringLiteral("MAR%"));
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MARA,MARC"));
    // The language "E" is handed in, but with the flag false it must leave no trace in the
    // statement.
    EXPECT_FALSE(Sql(lists.qryV_DD_Table).contains(QStringLiteral("DD_LANGUAGE_ID"))) << Sql(lists.qryV_DD_Table).toStdString();
    EXPECT_TRUE(Sql(lists.qryV_DD_Table).startsWith(QStringLiteral("SELECT * FROM V_DD_TABLE")));
    EXPECT_TRUE(Sql(lists.qryV_DD_Table).endsWith(QStringLiteral("ORDER BY DD_TABLENAME")));
    EXPECT_TRUE(lists.qryV_DD_Table.IsQBEClause());

    lists.Clear(Page::Tables);
    // The criterion must not outlive Clear: the same search now lists the fixture's five tables.
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MAKT,MARA,MARC,T001W,T134"));
}

TEST_F(SelectListsTest, TwoLanguagesLimitEveryListToTheCurrentLanguage)
{
    AddGerman();
    TSelectListsKW lists(Source(), {true, QStringLiteral("D")});
    // MAKT and the others now have an English and a German text. Without the language condition a
    // table could come back once per language; the expected list has five texts, one for each
    // table.
    lists.Search(Page::Tables);
    // Runs of blanks are collapsed before looking for the column with its equals sign, so the
    // layout of the statement does not matter. The language itself travels as a parameter, whose
    // value is checked next.
    EXPECT_TRUE(Sql(lists.qryV_DD_Table).simplified().contains(QStringLiteral("DD_LANGUAGE_ID =")) &&
                Sql(lists.qryV_DD_Table).contains(QStringLiteral(":ParamLanguage")))
        << Sql(lists.qryV_DD_Table).toStdString();
    EXPECT_EQ(lists.qryV_DD_Table.FindParam(QStringLiteral("ParamLanguage"))->Value.toString(), QStringLiteral("D"));
    EXPECT_EQ(Names(lists.qryV_DD_Table, "SHORT_DESC"),
              QStringLiteral("Materialkurztexte,Allgemeine Materialdaten,Werksdaten zum Material,Werke,Materialarten"));
    // The description sub-select carries the language as well.
    TSelectListsKW::SetCriterion(lists.qbe_V_DD_Field, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Eq,
                                 QStringLiteral("Werk"));
    // The criterion is on the text of a field, but the result is a list of tables: MARC comes back
    // because one of its fields is called Werk in German.
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MARC"));
}

TEST_F(SelectListsTest, TheLanguageRuleFollowsTheRepositoryAtEachSearch)
{
    // Empties the repository's language list in the global settings and refills it in the given
    // order. The lists object below lives through both changes. If it kept the rule from its
    // construction, the second search would run without a language condition and could name tables
    // twice.
    auto setLanguages = [](const QStringList& AIDs) {
        TRepoLanguageList& list = TalvexRepoSetting->RepoLanguages();
        list.Clear();
        for (const QString& id : AIDs)
            list.CreateAndAddLanguage()->LanguageIDRepo = id;
    };
    setLanguages({QStringLiteral("E")});
    TSelectListsKW lists(Source(), TBrowseLanguageKW::Current());
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MAKT,MARA,MARC,T001W,T134"));
    // An extraction adds German while the window stays open: every table is still listed once.
    AddGerman();
    setLanguages({QStringLiteral("E"), QStringLiteral("D")});
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MAKT,MARA,MARC,T001W,T134"));
    EXPECT_EQ(Names(lists.qryV_DD_Table, "SHORT_DESC"),
              QStringLiteral("Material Descriptions,General Material Data,Plant Data for Material,Plants/Branches,"
                             "Material Types"));
    // The description sub-select takes the language as well: a German text is not found in English.
    TSelectListsKW::SetCriterion(lists.qbe_V_DD_Field, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Eq,
                                 QStringLiteral("Werk"));
    lists.Search(Page::Tables);
    // An empty string, unlike <closed>, shows that the search ran and found no row.
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QString());
}

TEST_F(SelectListsTest, SubjectAreaIncludeAndExclude)
{
    TSelectListsKW lists(Source(), {});
    TSelectListsKW::SetCriterion(lists.qbeSubjetArea_Table_Include, QStringLiteral("DD_SUBJECTAREA_ID"),
                                 Op::SQLCompOp_Eq, 1);
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MARA,MARC"));
    // Without Clear the include criterion would stay in force beside the exclude one, both for
    // area 1, and no table could meet both. Taken one at a time they split the five tables into
    // two and three.
    lists.Clear(Page::Tables);
    TSelectListsKW::SetCriterion(lists.qbeSubjetArea_Table_Exclude, QStringLiteral("DD_SUBJECTAREA_ID"),
                                 Op::SQLCompOp_Eq, 1);
    lists.Search(Page::Tables);
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MAKT,T001W,T134"));
}

TEST_F(SelectListsTest, TablesUsingADomainOrADataElement)
{
    TSelectListsKW lists(Source(), {});
    // None of the fixture's tables begins with X, so this criterion would leave the list empty if
    // the search by domain kept it.
    TSelectListsKW::SetCriterion(lists.qbeV_DD_Table, QStringLiteral("DD_TABLENAME"), Op::SQLCompOp_Like,
                                 QStringLiteral("X%"));
    lists.SearchTblsUsingDomain(QStringLiteral("WERKS_D"));
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MARC,T001W"))
        << "the table criteria were emptied first";
    lists.Clear(Page::Tables);
    lists.SearchTblsUsingDataElement(QStringLiteral("MATNR"));
    EXPECT_EQ(Names(lists.qryV_DD_Table, "DD_TABLENAME"), QStringLiteral("MAKT,MARA,MARC"));
}

TEST_F(SelectListsTest, ShowDomainListsItWithItsValues)
{
    TSelectListsKW lists(Source(), {});
    lists.ShowDomain(QStringLiteral("PSTAT_D"));
    EXPECT_EQ(Names(lists.qryV_DD_Domain, "DD_DOMAINNAME"), QStringLiteral("PSTAT_D"));
    // Names left the domain query at its end, so it goes back to the row of PSTAT_D before the
    // values are read.
    lists.qryV_DD_Domain.First();
    if (!lists.qryV_DD_DomainValue.Active())
        lists.qryV_DD_DomainValue.Open();
    EXPECT_EQ(Names(lists.qryV_DD_DomainValue, "DD_DOMAINVALUE_KEY"), QStringLiteral("A,B"));
    EXPECT_EQ(Names(lists.qryV_DD_DomainValue, "SHORT_DESC"), QStringLiteral("Work scheduling,Accounting"));
}

TEST_F(SelectListsTest, RecordLimitReachedSaysLimitExceeded)
{
    TSelectListsKW lists(Source(), {});
    // Five tables match, so a limit of 2 cuts the list. The count label is compared by its
    // beginning because more text may follow the number.
    lists.SetRecordLimit(Page::Tables, 2);
    lists.Search(Page::Tables);
    QString count, limit;
    lists.RecordLabels(Page::Tables, count, limit);
    EXPECT_EQ(limit, QStringLiteral("Limit exceeded!"));
    EXPECT_TRUE(count.startsWith(QStringLiteral("No of Records: 2"))) << count.toStdString();
    // Zero means no limit. The same two strings are passed again, so RecordLabels must overwrite
    // the earlier "Limit exceeded!" with an empty text.
    lists.SetRecordLimit(Page::Tables, 0);
    lists.Search(Page::Tables);
    lists.RecordLabels(Page::Tables, count, limit);
    EXPECT_TRUE(limit.isEmpty());
    EXPECT_EQ(count, QStringLiteral("No of Records: 5"));
}

TEST_F(SelectListsTest, ViewsByTypeAndViewFieldPattern)
{
    TSelectListsKW lists(Source(), {});
    // The pattern applies to the fields of a view while the result lists views: V_MARC_PLANT has a
    // field beginning with NAME, MATERIAL has none.
    TSelectListsKW::SetCriterion(lists.qbe_V_View_Element, QStringLiteral("DD_VIEWFIELDNAME"), Op::SQLCompOp_Like,
                                 QStringLiteral("NAME%"));
    lists.Search(Page::Views);
    EXPECT_EQ(Names(lists.qryV_DD_View, "DD_VIEWNAME"), QStringLiteral("V_MARC_PLANT"));
    lists.Clear(Page::Views);
    lists.Search(Page::Views);
    EXPECT_EQ(Names(lists.qryV_DD_View, "DD_VIEWNAME"), QStringLiteral("MATERIAL,V_MARC_PLANT"));
}

} // namespace
