// The relationship links of the framework's datasets over a parent whose lookup datasets are queries or
// in-memory lists: the datasets they make, resolved texts, assist selection and positioning (also over
// the two-column key of CHILD_NOTE), lookup lists, the schema bank's events and the errors.
#include "../TablesFixture.h"
#include "datasets/kwDBTablesRelatLink.h"

#include <QScopedValueRollback>

using namespace talvex::test;

namespace {

using DST = TDataSetTypeKW;
using Opt = TOptDataSetKW;

// Both types give every link tested here an assist and a resolve dataset, so most tests repeat
// their cases for each entry. UnUsed and ObjDataSet yield null datasets and are tried separately.
constexpr DST kParentTypes[] = {DST::DataSetTypeKW_Query, DST::DataSetTypeKW_InMemDataSet};

// Serves the failure messages, which must tell the loop passes apart; a type outside kParentTypes
// prints as "other".
const char* TypeName(DST AType)
{
    return AType == DST::DataSetTypeKW_Query          ? "query"
           : AType == DST::DataSetTypeKW_InMemDataSet ? "in memory"
                                                      : "other";
}

// The result is dereferenced unchecked, so the name must exist in the test model. The entity
// belongs to the shared model: what a test changes through this reference lasts until TearDown
// puts it back.
TEntityKW& Entity(const char* AName)
{
    return *EntityTestModel::Get().Entity(AName);
}

// The same rule holds for columns: the entity and attribute must exist, and overrides set through
// the reference outlive the test unless they are undone.
TAttributeLinkKW& Column(const char* AEntity, const char* AName)
{
    return *EntityTestModel::Get().Link(AEntity, AName);
}

// "COL1/COL2" of every row from the current one to the end, joined by blanks.
QString RowsFromCurrent(db::DataSet& ADataSet, const QStringList& AColumns)
{
    QStringList rows;
    // There is no First() before the loop, because the position a synchronisation left behind is
    // part of what is checked. Afterwards the dataset stands at its end.
    for (; !ADataSet.Eof(); ADataSet.Next()) {
        QStringList row;
        for (const QString& c : AColumns)
            row << ADataSet.FieldByName(c).AsString();
        rows << row.join(u'/');
    }
    return rows.join(u' ');
}

// P_ID is resolved by P_NAME, which assist lists show; the children are in-memory datasets, so their keys
// can be anything. Lookup datasets are made on the test's connection: a case that changes the parent's
// dataset type drops the cached ones.
class RelatLinkTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        // P_ID gets its text from P_NAME and P_NAME joins the assist columns. Both settings change
        // the shared model, so TearDown has to reverse them.
        Column("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(&Column("PARENT", "P_NAME"));
        Column("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(true);
        // The first element names std::pair so that the element type can be deduced; the plain
        // braces after it are then converted to that same type. A dataset has to be bound to its
        // entity before Open.
        for (auto [ds, entity] : {std::pair{&child, "CHILD"}, {&note, "CHILD_NOTE"}, {&tags, "PARENT_TAG"}}) {
            ds->SetName(QString::fromLatin1(entity) + QStringLiteral("_ROWS"));
            Bind(*ds, entity);
            ds->Open();
        }
    }
    // Runs while the three child datasets still exist. The overrides, the rewrite flag of P_ID and
    // the mark on PARENT are cleared first, then the lookup types go back to queries for the next
    // test.
    void TearDown() override
    {
        Column("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(nullptr);
        Column("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(false);
        static_cast<TestLink&>(Column("PARENT", "P_ID")).FResolveIncFunc = false;
        Entity("PARENT").SetHasResolveIncFunc(false);
        // Must come before the base class ends the test: besides restoring the type it drops the
        // cached lookup datasets, which were made on this test's connection.
        UseType(DST::DataSetTypeKW_Query);
        TablesTest::TearDown();
    }

    static TSchemabankKW& Bank() { return *EntityTestModel::Get().Bank; }
    // Sets the type for the three entities that act as parents in these tests, for assist and
    // resolve datasets alike. Because the cache is emptied at the end, tests ask the link again
    // for AssistDataSet or ResolveDataSet after a call instead of keeping the old pointer.
    static void UseType(DST AType)
    {
        for (const char* e : {"PARENT", "CHILD", "TAG"}) {
            Entity(e).SetAssistDSType(AType);
            Entity(e).SetResolveDSType(AType);
        }
        Bank().ClearAssistResolveDataSets();
    }
    // The cast result is dereferenced unchecked, so the field must be a foreign key column that
    // has a link member, such as C_PID, N_NO or PT_TID.
    static TRelatLinkMemberKW& Member(const db::DataSet& ADataSet, const char* AField)
    {
        return *dynamic_cast<TRelatLinkMemberKW*>(
            TFieldSkemaHelperKW::RelatLinkMember(ADataSet.FieldByName(QString::fromLatin1(AField))));
    }
    // Goes from the field to its member and on to the link shared by the members of the key. The
    // reference cast throws std::bad_cast if the link is of another class.
    static TDBRelatLinkKW& LinkOf(const db::DataSet& ADataSet, const char* AField)
    {
        return dynamic_cast<TDBRelatLinkKW&>(*Member(ADataSet, AField).RelatLink());
    }
    // A new current row of a child dataset; invalid variants are nulls.
    static void Row(TInMemDataSetKW& ADataSet, const QVariantList& AValues)
    {
        // Earlier rows stay in the dataset; the appended one becomes current, and that is the row
        // the link members read their keys from.
        ADataSet.Append();
        // Values go to fields by position and the list may be shorter than the row. {QVariant(),
        // 1} on CHILD leaves C_PID null and sets C_NO to 1; for CHILD_NOTE, giving two values
        // leaves N_NO null.
        for (int i = 0; i < AValues.size(); ++i)
            if (AValues[i].isValid())
                ADataSet.Fields()[i].SetValue(AValues[i]);
        ADataSet.Post();
    }
    // The SQLite ODBC driver describes CHAR columns as variable-length strings.
    static void AcceptColumnTypes(db::DataSet* ADataSet)
    {
        // Adds the option to those already set. An in-memory list fails the cast and is left as it
        // is.
        if (auto* q = dynamic_cast<TQueryKW*>(ADataSet))
            q->SetOptionsKW(q->OptionsKW() | TOptDataSetKWSet{Opt::ogNotCheckFieldTypeModelMapping});
    }

    TInMemDataSetKW child;
    TInMemDataSetKW note;
    TInMemDataSetKW tags;
    // Both members remember the bank's handlers when the fixture is built and put them back when
    // it is destroyed, so a test may assign its own handlers without cleaning up.
    QScopedValueRollback<TSchemabankAddAssistWhereEventKW> where{Bank().OnAddAssistWhere};
    QScopedValueRollback<TSchemabankAttributeResolveEventKW> resolveText{Bank().OnAttributeResolve};
};

// A query's SQL in one line, blanks simplified.
QString OneLine(const TQueryKW& AQuery)
{
    // Joining and simplifying removes line breaks and double blanks, so the expected text does not
    // depend on the layout. Blanks inside a literal would shrink as well.
    return AQuery.SQL().join(u' ').simplified();
}

// Class, name, entity view, order, whether resolved texts show, record limit.
QString Describe(db::DataSet* ADataSet)
{
    // A null dataset is a valid answer for the types without lookup datasets, hence a marker
    // instead of a failure.
    if (!ADataSet)
        return QStringLiteral("-");
    // Used below without a null check: whatever is described here must implement the meta
    // interface, as the queries and lists of a link do.
    auto* meta = dynamic_cast<IDataSetSkemaHelperIntfKW*>(ADataSet);
    QString kind;
    QString order;
    if (auto* q = dynamic_cast<TQueryKW*>(ADataSet)) {
        kind = QStringLiteral("query");
        order = q->OrderFieldNames() + QStringLiteral(" max ") + QString::number(q->MaxRecords());
    } else if (auto* list = dynamic_cast<TAssistInMemKW*>(ADataSet)) {
        // A resolve list also passes the cast to TAssistInMemKW, so this second cast has to tell
        // the two apart.
        kind = dynamic_cast<TResolveInMemKW*>(list) ? QStringLiteral("resolve list") : QStringLiteral("assist list");
        order = list->IndexFieldNames();
    }
    const bool resolve = meta->OptionsKW().Contains(Opt::ogResolveActive);
    const QString view = meta->MetaEntityView() == TMetaEntityViewKW::MetaEntityViewAssi ? QStringLiteral("Assi")
                                                                                         : QStringLiteral("Resolve");
    return QStringList{kind, ADataSet->Name(), meta->MetaEntityName(), view, order, resolve ? "texts" : "keys"}.join(
        u' ');
}

// N_NO is used because its parent CHILD has a two-column key, which makes the order visible. The
// assist dataset shows resolved texts and has no record limit; the resolve dataset shows plain
// keys and, as a query, stops after one record.
TEST_P(RelatLinkTest, TheParentsDatasetTypesDecideTheLookupDatasets)
{
    const struct
    {
        DST Type;
        const char* Assist;
        const char* Resolve;
    } cases[] = {
        {DST::DataSetTypeKW_Query, "query Ass_CHILD CHILD Assi C_PID,C_NO max 0 texts",
         "query Res_CHILD CHILD Resolve C_PID;C_NO max 1 keys"},
        {DST::DataSetTypeKW_InMemDataSet, "assist list Ass_CHILD CHILD Assi C_PID;C_NO texts",
         "resolve list Res_CHILD CHILD Resolve C_PID;C_NO keys"},
        {DST::DataSetTypeKW_UnUsed, "-", "-"},
        {DST::DataSetTypeKW_ObjDataSet, "-", "-"},
    };
    for (const auto& c : cases) {
        UseType(c.Type);
        // Fetched inside the loop, after UseType, so that the datasets are created for the type of
        // this case.
        TDBRelatLinkKW& link = LinkOf(note, "N_NO");
        EXPECT_EQ(Describe(link.AssistDataSet()), QString::fromLatin1(c.Assist)) << TypeName(c.Type);
        EXPECT_EQ(Describe(link.ResolveDataSet()), QString::fromLatin1(c.Resolve)) << TypeName(c.Type);
    }
}

// A key that is found shows P_NAME, an unknown key shows a question mark and the key, and a null
// key shows nothing and counts as not found. Key 3 follows the failing 9 to prove that a failed
// lookup leaves nothing behind.
TEST_P(RelatLinkTest, AForeignKeyShowsTheTextOfItsParentRow)
{
    const struct
    {
        QVariant Key;
        bool Found;
        const char* Shown;
    } cases[] = {{1, true, "Anna"}, {9, false, "? 9"}, {3, true, "Carl"}, {QVariant(), false, ""}};
    for (DST type : kParentTypes) {
        UseType(type);
        for (const auto& c : cases) {
            Row(child, {c.Key, 1});
            db::Field& key = child.FieldByName(QStringLiteral("C_PID"));
            EXPECT_EQ(key.DisplayText(), QString::fromLatin1(c.Shown)) << TypeName(type) << ' ' << c.Shown;
            EXPECT_EQ(Member(child, "C_PID").SyncResolveDataSet(), c.Found) << TypeName(type) << ' ' << c.Shown;
        }
    }
}

// Asking for the parent row with its assist columns sets a mark on the entity and stamps its
// change time. With the mark already set, the second call (key 9, no such parent) must leave the
// stamp alone.
TEST_P(RelatLinkTest, ResolvingWithAllAssistColumnsMarksTheParentOnce)
{
    for (DST type : kParentTypes) {
        UseType(type);
        // The first pass sets the mark; without this reset the second type would find it set and
        // the marking would go untested.
        Entity("PARENT").SetHasResolveIncFunc(false);
        Row(child, {2, 1});
        EXPECT_TRUE(Member(child, "C_PID").SyncResolveDataSetAllAssistFields()) << TypeName(type);
        EXPECT_TRUE(Entity("PARENT").HasResolveIncFunc());
        const auto stamp = Entity("PARENT").LastDBDataChange();
        EXPECT_GT(stamp, 0u) << "the cached resolve dataset is renewed";
        Row(child, {9, 1});
        EXPECT_FALSE(Member(child, "C_PID").SyncResolveDataSetAllAssistFields()) << TypeName(type);
        EXPECT_EQ(Entity("PARENT").LastDBDataChange(), stamp) << "stamped only when the mark was set";
    }
}

// Members before the one entered fix their column, the entered one gives the starting point, and
// later ones are ignored. With the key 1/2, entering N_NO starts at 1/2, while entering N_PID
// starts at 1/1 and runs on to 2/1.
TEST_P(RelatLinkTest, TheAssistSelectionNarrowsByTheMembersBeforeTheOneEntered)
{
    const struct
    {
        QVariant Pid, No;
        const char* Field;
        const char* Rows; // from the current one on
    } cases[] = {
        {1, QVariant(), "N_NO", "1/1 1/2"},
        {1, 2, "N_NO", "1/2"},
        {2, QVariant(), "N_NO", "2/1"},
        {QVariant(), 1, "N_NO", "1/1 1/2 2/1"}, // an empty member before the one entered does not narrow
        {2, 1, "N_PID", "2/1"},
        {1, 2, "N_PID", "1/1 1/2 2/1"},
        {QVariant(), QVariant(), "N_PID", "1/1 1/2 2/1"},
    };
    const QStringList key{"C_PID", "C_NO"};
    for (DST type : kParentTypes) {
        UseType(type);
        for (const auto& c : cases) {
            // Rows pile up over the cases and both types, so the record count plus one gives a new
            // number for the first column.
            Row(note, {note.RecordCount() + 1, c.Pid, c.No});
            TRelatLinkMemberKW& member = Member(note, c.Field);
            db::DataSet* assist = member.RelatLink()->AssistDataSet();
            // The second argument is the record limit; 0 means none.
            member.SyncAssistDataSet(assist, 0);
            const QString name =
                QStringLiteral("%1 %2 %3/%4").arg(TypeName(type), c.Field, c.Pid.toString(), c.No.toString());
            EXPECT_EQ(RowsFromCurrent(*assist, key), QString::fromLatin1(c.Rows)) << name.toStdString();
            // With a filled first member the rows all share one C_PID, so that column is hidden in
            // the selection. The check applies to the second member, whose index is 1.
            if (member.Index() == 1 && c.Pid.isValid()) {
                EXPECT_FALSE(assist->FieldByName(QStringLiteral("C_PID")).Visible()) << name.toStdString();
            }
        }
    }
}

TEST_P(RelatLinkTest, TheAssistQueryBindsTheKeysAndKeepsToItsLimit)
{
    // N_PID is 1 and N_NO stays null. The filled leading member becomes an equality, the one being
    // entered a lower limit.
    Row(note, {1, 1, QVariant()});
    TRelatLinkMemberKW& no = Member(note, "N_NO");
    auto* assist = dynamic_cast<TQueryKW*>(no.RelatLink()->AssistDataSet());
    ASSERT_NE(assist, nullptr);
    no.SyncAssistDataSet(assist, 0);
    EXPECT_EQ(OneLine(*assist), QStringLiteral("SELECT C_PID,C_NO FROM CHILD WHERE C_PID = :AxxC_PID AND C_NO >= "
                                               ":AxxC_NO ORDER BY C_PID,C_NO"));
    EXPECT_EQ(assist->ParamByName(QStringLiteral("AxxC_NO")).Value,
              EntityTestModel::Get().Link("CHILD", "C_NO")->Domain()->LowestValuePossible(false))
        << "an empty member being entered matches every row";

    Row(child, {QVariant(), 1});
    TRelatLinkMemberKW& pid = Member(child, "C_PID");
    db::DataSet* parents = pid.RelatLink()->AssistDataSet();
    // With a limit of 2, the first two of the four parents are left.
    pid.SyncAssistDataSet(parents, 2);
    EXPECT_EQ(Values(*parents, "P_ID"), QStringLiteral("1,2"));

    // A key of a variable-length text domain is searched with LIKE.
    auto& code = static_cast<TestDomain&>(*Column("TAG", "T_ID").Domain());
    // The domain belongs to the shared model, so the subtype is changed for this scope and then
    // rolled back.
    const QScopedValueRollback varchar(code.FDomSubType, TDomainKW_SubType::DomainKW_SubType_Varchar);
    Row(tags, {1, QStringLiteral("b")});
    TRelatLinkMemberKW& tag = Member(tags, "PT_TID");
    auto* tagList = dynamic_cast<TQueryKW*>(tag.RelatLink()->AssistDataSet());
    // Has to happen before the synchronisation opens the query, since the column type check runs
    // on opening.
    AcceptColumnTypes(tagList);
    tag.SyncAssistDataSet(tagList, 0);
    EXPECT_EQ(OneLine(*tagList), QStringLiteral("SELECT T_ID FROM TAG WHERE T_ID LIKE :AxxT_ID ORDER BY T_ID"));
    EXPECT_EQ(tagList->ParamByName(QStringLiteral("AxxT_ID")).Value, QVariant(QStringLiteral("b%")));
    // Trimmed because T_ID is a fixed-width column and its value may come back padded with blanks.
    EXPECT_EQ(Values(*tagList, "T_ID").trimmed(), QStringLiteral("b"));
}

// Key 2 is found by both types and a null key by neither. For key 9 the query asks for keys from 9
// upwards and gets no row, so it answers false; the list stops on its last row, 4, and answers
// true.
TEST_P(RelatLinkTest, LocatingAndReleasingTheAssistDataset)
{
    const struct
    {
        QVariant Key;
        bool Query, InMem;   // the answers; past the end a list stays on its last row
        const char* Current; // when answered true
    } cases[] = {{2, true, true, "2"}, {QVariant(), false, false, ""}, {9, false, true, "4"}};
    for (DST type : kParentTypes) {
        UseType(type);
        for (const auto& c : cases) {
            Row(child, {c.Key, 1});
            TRelatLinkMemberKW& member = Member(child, "C_PID");
            db::DataSet* assist = member.RelatLink()->AssistDataSet();
            const bool query = type == DST::DataSetTypeKW_Query;
            const bool answer = query ? c.Query : c.InMem;
            EXPECT_EQ(member.SyncAssistDataSetAndLocateRecord(assist, 0), answer)
                << TypeName(type) << ' ' << c.Key.toString().toStdString();
            if (answer) {
                EXPECT_EQ(assist->FieldByName(QStringLiteral("P_ID")).AsString(), QString::fromLatin1(c.Current));
            }
            // Releasing closes a query, drops its prepared statement and resets the limit to 0, so
            // the next use starts afresh. A list keeps its loaded rows.
            member.ReleaseAssistDataSet(assist);
            EXPECT_EQ(assist->Active(), !query) << "a query is closed, a list stays";
            if (auto* q = dynamic_cast<TQueryKW*>(assist)) {
                EXPECT_FALSE(q->SQLPrepared());
                EXPECT_EQ(q->MaxRecords(), 0);
            }
        }
    }
    // Without lookup datasets there is nothing to locate in: the call answers false and does not
    // open the query handed to it.
    UseType(DST::DataSetTypeKW_UnUsed);
    TQueryKW untouched;
    EXPECT_FALSE(Member(child, "C_PID").SyncAssistDataSetAndLocateRecord(&untouched, 0));
    EXPECT_FALSE(untouched.Active());
}

// Values and texts are parallel lists. CHILD holds 1/1, 1/2 and 2/1, so N_PID offers 1 and 2 once
// each, and N_NO offers the numbers that belong to the chosen first member. CHILD's key columns
// have no resolving text here and show themselves.
TEST_P(RelatLinkTest, LookupListsPairKeysWithTexts)
{
    const struct
    {
        const char* Field;
        QVariant Pid; // the first member of CHILD_NOTE's key
        const char* Values;
        const char* Texts;
    } cases[] = {
        {"C_PID", QVariant(), "1,2,3,4", "Anna,bert,Carl,Dora"},
        {"N_PID", QVariant(), "1,2", "1,2"}, // one entry for the two rows of parent 1
        {"N_NO", 1, "1,2", "1,2"},
        {"N_NO", 2, "1", "1"},
    };
    for (DST type : kParentTypes) {
        UseType(type);
        for (const auto& c : cases) {
            Row(child, {QVariant(), 1});
            Row(note, {note.RecordCount() + 1, c.Pid});
            const bool onChild = QByteArray(c.Field).startsWith("C_");
            TRelatLinkMemberKW& member = Member(onChild ? child : note, c.Field);
            // Old content in both lists must be replaced, not extended.
            QStringList values{"stale"};
            QStringList texts{"stale"};
            member.FillDBLookupValues(values, texts);
            EXPECT_EQ(values.join(u','), QString::fromLatin1(c.Values)) << TypeName(type) << ' ' << c.Field;
            EXPECT_EQ(texts.join(u','), QString::fromLatin1(c.Texts)) << TypeName(type) << ' ' << c.Field;
            const auto& link = dynamic_cast<const TDBRelatLinkKW&>(*member.RelatLink());
            // These switches live in the link, which outlasts the call. If one stayed set, later
            // selections through the same link would be narrowed differently.
            EXPECT_FALSE(link.NotUseLastRelFieldForSelect || link.NotUseRelFieldsForRangeIfNull);
        }
    }
}

TEST_P(RelatLinkTest, ALookupListOverManyParentsKeepsToItsLimit)
{
    // One recursive statement adds the keys 5 to 6004, which makes 6004 parents with the four
    // existing ones. Key 5 gets no name, to test the fallback text.
    Exec(QStringLiteral("INSERT INTO PARENT (P_ID, P_NAME) WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 "
                        "FROM n WHERE i < 6004) SELECT i, CASE WHEN i = 5 THEN NULL ELSE 'p' || i END FROM n"));
    // The query stops at 5000 entries, the list returns what it has loaded.
    const struct
    {
        DST Type;
        int Entries;
    } cases[] = {{DST::DataSetTypeKW_Query, 5000}, {DST::DataSetTypeKW_InMemDataSet, 6004}};
    for (const auto& c : cases) {
        UseType(c.Type);
        Row(child, {QVariant(), 1});
        QStringList values;
        QStringList texts;
        Member(child, "C_PID").FillDBLookupValues(values, texts);
        EXPECT_EQ(values.size(), c.Entries) << TypeName(c.Type);
        // Asserted, because the texts are indexed below with a position found in the values.
        ASSERT_EQ(texts.size(), values.size());
        // The nameless row must be within the first 5000 to be found in the query case as well.
        const qsizetype nameless = values.indexOf(QStringLiteral("5"));
        ASSERT_GE(nameless, 0) << "ordered by text, the row without one comes first";
        EXPECT_EQ(texts[nameless], QStringLiteral("5")) << "an empty text shows the key";
    }
}

TEST_P(RelatLinkTest, TheSchemaBanksEventsNarrowTheParentsAndRewriteTheirTexts)
{
    QStringList asked;
    Bank().OnAddAssistWhere = [&](TEntityKW* AEntity, TEntityKW* AChild, db::Field* AField, TMetaEntityViewKW AView,
                                  QString& AWhere) {
        // The handler is also called for other views. Answering for the assist view of PARENT
        // alone keeps the resolve dataset free of the extra condition.
        if (AView != TMetaEntityViewKW::MetaEntityViewAssi || AEntity->Name() != QStringLiteral("PARENT"))
            return;
        asked << QStringList{AEntity->Name(), AChild ? AChild->Name() : "-", AField ? AField->FieldName() : "-"}.join(
            u' ');
        AWhere = QStringLiteral("P_ID <> 2");
    };
    // A query is asked with the child entity and field it selects for. A list is loaded without
    // reference to a child, so both arrive null and are logged as dashes.
    const struct
    {
        DST Type;
        const char* Asked;
    } cases[] = {{DST::DataSetTypeKW_Query, "PARENT CHILD C_PID"}, {DST::DataSetTypeKW_InMemDataSet, "PARENT - -"}};
    auto& resolveInc = static_cast<TestLink&>(Column("PARENT", "P_ID")).FResolveIncFunc;
    for (const auto& c : cases) {
        for (bool rewrite : {false, true}) {
            // Renewed for every pass, so that a list is loaded again and asks for its condition
            // again.
            UseType(c.Type);
            resolveInc = rewrite;
            // Installed in both passes: with the flag off the texts must stay unchanged, which
            // shows that the flag, not the mere presence of a handler, turns rewriting on.
            Bank().OnAttributeResolve = [](db::Field*, db::DataSet*, QString& AText) { AText += u'!'; };
            asked.clear();
            Row(child, {3, 1});
            QStringList values;
            QStringList texts;
            Member(child, "C_PID").FillDBLookupValues(values, texts);
            const QString name = QString::fromLatin1(TypeName(c.Type)) + (rewrite ? " rewritten" : "");
            EXPECT_EQ(values.join(u','), QStringLiteral("1,3,4")) << name.toStdString();
            EXPECT_EQ(texts.join(u','),
                      rewrite ? QStringLiteral("Anna!,Carl!,Dora!") : QStringLiteral("Anna,Carl,Dora"))
                << name.toStdString();
            // value(0) gives an empty string if nothing was logged, so the comparison fails
            // without an index error.
            EXPECT_EQ(asked.value(0), QString::fromLatin1(c.Asked)) << name.toStdString();
            EXPECT_EQ(child.FieldByName(QStringLiteral("C_PID")).DisplayText(),
                      rewrite ? QStringLiteral("Carl!") : QStringLiteral("Carl"))
                << name.toStdString();
        }
    }
}

// Follows one resolve query through three keys: built for the first, reused for the second,
// rebuilt for the third because the condition has changed.
TEST_P(RelatLinkTest, AResolveQueryIsPreparedOnlyWhenNeeded)
{
    Row(child, {1, 1});
    TRelatLinkMemberKW& member = Member(child, "C_PID");
    auto* resolve = dynamic_cast<TQueryKW*>(member.RelatLink()->ResolveDataSet());
    ASSERT_NE(resolve, nullptr);
    ASSERT_TRUE(member.SyncResolveDataSet());
    EXPECT_EQ(OneLine(*resolve), QStringLiteral("SELECT P_ID,P_NAME FROM PARENT WHERE P_ID= :RxxP_ID LIMIT 2"));
    EXPECT_EQ(resolve->MaxRecords(), 1);

    // ForceSQLFromString refuses an open dataset. The forced statement keeps the parameter
    // RxxP_ID, which receives the key, and the harmless 1 = 1 marks it as not regenerated.
    resolve->Close();
    resolve->ForceSQLFromString(QStringLiteral("SELECT P_ID, P_NAME FROM PARENT WHERE P_ID=:RxxP_ID AND 1 = 1"));
    Row(child, {2, 1});
    EXPECT_TRUE(member.SyncResolveDataSet());
    EXPECT_EQ(resolve->FieldByName(QStringLiteral("P_NAME")).AsString(), QStringLiteral("bert"));
    EXPECT_TRUE(resolve->SQLText().contains(QStringLiteral("1 = 1"))) << "kept: only the key changed";

    // A condition for the resolve view changes the statement itself. Parent 3 is Carl, whom the
    // condition excludes, so the lookup fails although the key exists.
    Bank().OnAddAssistWhere = [](TEntityKW*, TEntityKW*, db::Field*, TMetaEntityViewKW AView, QString& AWhere) {
        if (AView == TMetaEntityViewKW::MetaEntityViewResolve)
            AWhere = QStringLiteral("P_NAME <> 'Carl'");
    };
    Row(child, {3, 1});
    EXPECT_FALSE(member.SyncResolveDataSet());
    EXPECT_EQ(OneLine(*resolve),
              QStringLiteral("SELECT P_ID,P_NAME FROM PARENT WHERE P_ID= :RxxP_ID AND P_NAME <> 'Carl' LIMIT 2"));
}

TEST_P(RelatLinkTest, ASearchRowNarrowsTheAssistQueryOfItsQuery)
{
    Row(note, {1, 1, QVariant()});
    TRelatLinkMemberKW& no = Member(note, "N_NO");
    auto* assist = dynamic_cast<TQueryKW*>(no.RelatLink()->AssistDataSet());
    TQBEDataSetKW search;
    // The search row must be attached before the synchronisation, which then writes the key
    // conditions into it instead of plain Axx parameters.
    search.SetQueryDataSet(assist);
    no.SyncAssistDataSet(assist, 0);
    EXPECT_EQ(Values(*assist, "C_NO"), QStringLiteral("1,2"));
    db::Field& pid = search.FieldByName(QStringLiteral("C_PID"));
    EXPECT_EQ(pid.AsString(), QStringLiteral("1"));
    // Same rule as without a search row: equality for the member before the one entered, a lower
    // limit for the entered one.
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(pid), TSQLCompOperator::SQLCompOp_Eq);
    EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(search.FieldByName(QStringLiteral("C_NO"))),
              TSQLCompOperator::SQLCompOp_GtEq);
    EXPECT_TRUE(assist->SQLText().contains(QStringLiteral(":QBE_C_PID_0_1"))) << assist->SQLText().toStdString();
}

TEST_P(RelatLinkTest, MissingDatasetsAndKeyColumnsAreReported)
{
    Row(note, {1, 1, 2});
    TRelatLinkMemberKW& no = Member(note, "N_NO");
    // A list of the wrong entity: PARENT has no column C_PID, which the link of N_NO looks for.
    TAssistInMemKW parents;
    Bind(parents, "PARENT");
    parents.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewAssi);
    parents.SetIndexFieldNames(QStringLiteral("P_ID"));
    EXPECT_EQ(MessageOf([&] { no.SyncAssistDataSet(&parents, 0); }),
              QStringLiteral("Error in TDBRelatLinkKW.PrepareForAssistLink\r\nKeyField C_PID in DataSet CHILD not "
                             "found!\r\nCheck RelationLink for Attribut C_PID."));
    EXPECT_EQ(MessageOf([&] { no.SyncAssistDataSet(nullptr, 0); }),
              QStringLiteral("Error in TRelatLinkKW.CheckAssistDSNotNil\r\nAssistDataSet <ADataSet = nil> not "
                             "initialized!"));

    // Now the link has no assist dataset at all, so filling must raise an error; the switches
    // still have to be reset on that path.
    UseType(DST::DataSetTypeKW_UnUsed);
    QStringList values;
    QStringList texts;
    EXPECT_TRUE(MessageOf([&] { no.FillDBLookupValues(values, texts); }).startsWith(QStringLiteral("Error in")));
    const auto& link = dynamic_cast<const TDBRelatLinkKW&>(*no.RelatLink());
    EXPECT_FALSE(link.NotUseLastRelFieldForSelect) << "reset also when filling fails";
}

// Runs the suite once per driver; the lookup types vary inside the tests.
INSTANTIATE_TEST_SUITE_P(Drivers, RelatLinkTest, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
