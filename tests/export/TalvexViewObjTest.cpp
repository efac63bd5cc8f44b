// What the table and view objects read of the sales repository into their own lists: fields with data
// element and domain, relationships and indexes with their items, the views over a table and the base
// tables of a view; and the in-memory tests on those lists.
#include "ExportTestSupport.h"

#include "TalvexViewObj.h"

using namespace exporttest;

namespace {

// Reads tables and views of a small sales repository through the view objects and compares the
// lists they fill with rows known in advance. Table() fetches one header by name, and the test
// then calls a read method and looks into the lists hanging on that object. Tests on views first
// need the rows of AddOrdersView. Other tests build lists in memory, without a read, to check
// sorting and the search for descriptions. The last ones pass the same objects on to RunModelsmith
// with an exporter that has been reset first, and check the resulting model, the raised text and
// the log.
class ViewObjects : public SalesRepository
{
protected:
    // VBAK in the one repository language, read as the exporter and the details window read it.
    static std::unique_ptr<TV_DD_Table> Table(const QString& AName)
    {
        auto t = std::make_unique<TV_DD_Table>();
        // A non-fatal check, because the fatal ASSERT macros do not compile in a function that
        // returns a value. After a failed read the caller still gets an object, with the failure
        // already recorded.
        EXPECT_TRUE(t->ReadByName(AName, QStringLiteral("E")));
        return t;
    }

    // Keeps the order of the list, so a comparison with the result checks the sequence of the
    // fields as well as their names.
    static QStringList FieldNames(const TV_DD_FieldList& AList)
    {
        QStringList out;
        for (TV_DD_Field* f : AList)
            out << f->DD_FIELDNAME();
        return out;
    }

    // A view over two tables with a calculated column whose domain comes from its data element.
    void AddOrdersView()
    {
        // TOTAL is inserted before NAME1 but carries position 3 against 2, so a reader that
        // ignores POSIT would return the columns in the wrong order. TOTAL names no table or
        // field; its domain NETWR can be reached only through the data element TOTAL_DE.
        for (const char* s : {
                 "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME) VALUES ('TOTAL_DE','NETWR')",
                 "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,LOGICAL_UNIQUENAME,LONG_DESC) "
                 "VALUES ('TOTAL_DE','E','Order Total','Twice the net value')",
                 "INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_ORDERS')",
                 "INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) VALUES "
                 "('DB','V_ORDERS','E','Orders','Orders with Customers')",
                 "INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT,DD_TABLENAME,"
                 "DD_FIELDNAME,DD_DATAELEMENTNAME,TECH_DESC) VALUES ('DB','V_ORDERS','VBELN','TB',1,'VBAK','VBELN',NULL,NULL),"
                 "('DB','V_ORDERS','TOTAL','CL',3,NULL,NULL,'TOTAL_DE','CALC_EXPR=NETWR*2'),"
                 "('DB','V_ORDERS','NAME1','TB',2,'KNA1','NAME1',NULL,NULL)",
             })
            Sql(QString::fromUtf8(s));
    }
};

TEST_F(ViewObjects, ATableReadsItsFieldsParentRelationshipsAndIndexesWithTheirItems)
{
    const auto vbakObj = Table(QStringLiteral("VBAK"));
    TV_DD_Table& vbak = *vbakObj;
    // Passing true asks for the parent relationships too, and the null exporter leaves out neither
    // fields nor indexes. The next test shows the counterpart: false with an exporter reads no
    // relationships.
    vbak.DBReadAllRelatedObjects(true, nullptr);

    EXPECT_EQ(FieldNames(vbak.V_FieldList),
              QStringList({"MANDT", "VBELN", "KUNNR", "BUKRS", "NETWR"}));
    // Index 4 is NETWR only while the order checked just above holds.
    const TV_DD_Field* netwr = vbak.V_FieldList[4];
    EXPECT_EQ(netwr->LOGICAL_UNIQUENAME(), QStringLiteral("Net Value"));
    EXPECT_EQ(netwr->V_DD_Domain.DD_DOMAINNAME(), QStringLiteral("NETWR"));
    EXPECT_EQ(netwr->V_DD_Domain.DD_DATATYPE_ERP(), QStringLiteral("DEC"));
    EXPECT_EQ(netwr->V_DD_Domain.DATA_DECIMALS(), 2);
    EXPECT_EQ(netwr->V_DD_Domain.LOGICAL_UNIQUENAME(), QStringLiteral("Net Value"));
    EXPECT_TRUE(netwr->LONG_DESC_Obj()->IsNull()); // copied with its null
    // VBELN is the second column of the key MANDT, VBELN, so the key flag must hold beyond the
    // first key column.
    EXPECT_TRUE(vbak.V_FieldList[1]->IsPKey());
    EXPECT_FALSE(netwr->IsPKey());

    // Relationships 1 (from KNA1) and 3 (from T001), each with its own two items in position order.
    ASSERT_EQ(vbak.V_ParentRelatList.Count(), 2);
    EXPECT_EQ(vbak.V_ParentRelatList[0]->DD_PARENT_TABLENAME(), QStringLiteral("KNA1"));
    EXPECT_EQ(vbak.V_ParentRelatList[1]->DD_PARENT_TABLENAME(), QStringLiteral("T001"));
    for (const TV_DD_Relationship* rel : vbak.V_ParentRelatList) {
        // The count is fatal because the lines below index both items. It also shows that the
        // items were shared out by relationship: two parents with two items each, not four items
        // on one of them.
        ASSERT_EQ(rel->RelationshipItemList.Count(), 2);
        EXPECT_EQ(rel->RelationshipItemList[0]->DD_RELATIONSHIP_ID(), rel->DD_RELATIONSHIP_ID());
        EXPECT_EQ(rel->RelationshipItemList[1]->DD_RELATIONSHIP_ID(), rel->DD_RELATIONSHIP_ID());
        EXPECT_EQ(rel->RelationshipItemList[0]->DD_CHILD_FIELDNAME(), QStringLiteral("MANDT"));
    }
    // T001 is joined over MANDT and BUKRS, both real child columns, so the last one in position
    // order is the answer.
    EXPECT_EQ(vbak.V_ParentRelatList[1]->LastRelationshipItemNotGenericOrConstant()->DD_CHILD_FIELDNAME(),
              QStringLiteral("BUKRS"));

    // Indexes by name, each with its items only.
    ASSERT_EQ(vbak.V_IndexList.Count(), 2);
    EXPECT_EQ(vbak.V_IndexList[0]->DD_INDEXNAME(), QStringLiteral("IE_VBAK_KUNNR"));
    EXPECT_EQ(vbak.V_IndexList[0]->IndexFieldNameList(), QStringLiteral("KUNNR"));
    // The names are joined with a comma and a blank in item order, which makes this one string a
    // check of both the members and their sequence.
    EXPECT_EQ(vbak.V_IndexList[1]->IndexFieldNameList(), QStringLiteral("MANDT, VBELN"));

    // Reading again replaces the lists instead of adding to them.
    vbak.DBReadAllRelatedObjects(true, nullptr);
    // Lists that were added to would now hold 10 fields, 4 relationships and 4 items in the second
    // index.
    EXPECT_EQ(vbak.V_FieldList.Count(), 5);
    EXPECT_EQ(vbak.V_ParentRelatList.Count(), 2);
    EXPECT_EQ(vbak.V_IndexList[1]->V_DD_IndexItemList.Count(), 2);
}

TEST_F(ViewObjects, TheExportersChoicesDecideWhatIsRead)
{
    // The two switches of the exporter and the list sizes they must lead to for VBAK.
    struct Case
    {
        bool Attributes, Indices;
        int Fields, Indexes;
    };
    // With attributes off, the 2 indexes are still read although the field list is empty, so
    // reading indexes must not depend on the fields being there.
    for (const Case c : {Case{true, true, 5, 2}, Case{false, true, 0, 2}, Case{true, false, 5, 0}}) {
        TERPModelExport ex;
        ex.IncludeAttributes = c.Attributes;
        ex.IncludeIndices = c.Indices;
        // A fresh table object per case, so that no list filled for the previous switches can
        // satisfy the counts.
        const auto vbakObj = Table(QStringLiteral("VBAK"));
    TV_DD_Table& vbak = *vbakObj;
        vbak.DBReadAllRelatedObjects(false, &ex);
        EXPECT_EQ(vbak.V_FieldList.Count(), c.Fields) << c.Attributes;
        EXPECT_EQ(vbak.V_IndexList.Count(), c.Indexes) << c.Indices;
        // VBAK has two parents, yet none may appear: the first argument is false in all three
        // cases, whatever the exporter's switches say.
        EXPECT_EQ(vbak.V_ParentRelatList.Count(), 0);
    }
}

TEST_F(ViewObjects, ATableWithoutIndexesAndNamesWithQuotesReadSafely)
{
    // Names reach the item queries bound: quotes in them neither break nor change the statements.
    Sql(QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) VALUES ('Z''Q','T'),('ZNOIX','T')"));
    Sql(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                       "('Z''Q','K''1',1,'Y','Y','MANDT'),('ZNOIX','F',1,'N','N','NAME')"));
    // The doubled quotes are SQL escapes. The stored names are Z'Q, K'1 and PK' OR 1=1, and the
    // last one would end a quoted literal early if it were pasted into the text of a statement.
    Sql(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES ('Z''Q','PK'' OR 1=1','P')"));
    Sql(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) VALUES "
                       "('Z''Q','PK'' OR 1=1',1,'K''1','N')"));

    TV_DD_IndexList quoted;
    // The index list can be read without a table object: the table name, the language and an
    // optional exporter are enough.
    quoted.DBReadIncludingIndexItems(QStringLiteral("Z'Q"), QStringLiteral("E"), nullptr);
    ASSERT_EQ(quoted.Count(), 1);
    // The item was found under the quoted table and index name, and its own quote came through
    // unchanged.
    EXPECT_EQ(quoted[0]->IndexFieldNameList(), QStringLiteral("K'1"));

    const auto noIxObj = Table(QStringLiteral("ZNOIX"));
    TV_DD_Table& noIx = *noIxObj;
    // ZNOIX has one field and neither index nor relationship. The read must leave the two lists
    // empty instead of failing on them.
    noIx.DBReadAllRelatedObjects(true, nullptr);
    EXPECT_EQ(noIx.V_FieldList.Count(), 1);
    EXPECT_EQ(noIx.V_IndexList.Count(), 0);
    EXPECT_EQ(noIx.V_ParentRelatList.Count(), 0);
}

TEST_F(ViewObjects, ParentAndChildRelationshipsHoldKeyDataOnlyAndFilterIdentifyingOnes)
{
    // One direction of reading for one table, with the relationship ids that must come back in
    // this order.
    struct Case
    {
        const char* Table;
        bool Parents, All;
        QList<int> Ids;
    };
    // VBAK's parent relationships 1 and 3 are not identifying, so they vanish when All is false.
    // Its child relationship 2 is identifying and stays in both cases. KNA1 is the parent in
    // relationship 1, which therefore shows up as a child relationship only when All is true.
    for (const Case& c : {Case{"VBAK", true, true, {1, 3}}, Case{"VBAK", true, false, {}},
                          Case{"VBAK", false, true, {2}}, Case{"VBAK", false, false, {2}},
                          Case{"KNA1", false, false, {}}, Case{"KNA1", false, true, {1}}}) {
        TV_DD_RelationshipList list;
        const auto t = Table(QString::fromLatin1(c.Table));
        c.Parents ? list.ReadParentRelationships(*t, c.All) : list.ReadChildRelationships(*t, c.All);
        QList<int> ids;
        for (const TV_DD_Relationship* r : list)
            ids << r->DD_RELATIONSHIP_ID();
        EXPECT_EQ(ids, c.Ids) << c.Table << c.Parents << c.All;
        // The cases that expect no ids end here, because the checks below look at the first
        // element.
        if (!list.Count())
            continue;
        // The relationship type has a value while the cardinality column is not even active, which
        // tells a column left out of the read from one that was read as null.
        EXPECT_FALSE(list[0]->DD_RELATTYPE_Obj()->IsNull());
        EXPECT_FALSE(list[0]->DD_CARDINALITY_Obj()->Active()); // key data only
    }
}

TEST_F(ViewObjects, RelationshipsSortByTheirLastRealChildFieldAndThoseWithoutGoLast)
{
    // Items: child field and its position, or a constant, or an open (generic) child side.
    struct Item
    {
        // An empty child name means there is no child column. The fixed value then decides: filled
        // makes the item a constant, empty makes it generic.
        const char* Child;
        int Posit;
        const char* Fixed;
    };
    const QList<QList<Item>> relats = {
        {{"", 0, "X"}, {"", 0, ""}},             // only constant and generic: last
        {{"MANDT", 1, ""}, {"KUNNR", 3, ""}},    // last real item at 3
        {{"MANDT", 1, ""}, {"", 0, "01"}},       // the constant after it does not count: 1
        {{"MANDT", 1, ""}, {"BUKRS", 4, ""}}};   // 4
    TV_DD_RelationshipList list;
    for (int i = 0; i < relats.size(); ++i) {
        // AppendEntityObj creates the element inside the list and returns it under a more general
        // type, hence the cast to the element type of this list.
        auto* rel = static_cast<TV_DD_Relationship*>(list.AppendEntityObj());
        // The id equals the index in relats, so the sorted ids can be read directly as positions
        // in the table above.
        rel->SetDD_RELATIONSHIP_ID(i);
        for (const Item& it : relats[i]) {
            auto* item = static_cast<TV_DD_RelationshipItem*>(rel->RelationshipItemList.AppendEntityObj());
            item->SetDD_CHILD_FIELDNAME(QString::fromLatin1(it.Child));
            item->SetCHILD_FIELD_POSIT(it.Posit);
            // The fixed value is set even when it is empty, so an empty text must not turn an item
            // into a constant. The joined item below depends on that.
            item->SetDD_CHILD_FIELDVALUE_FIXED(QString::fromLatin1(it.Fixed));
        }
    }
    // These pointers and the lookups by index below rely on the order of insertion, so they have
    // to come before the sort.
    const TV_DD_RelationshipItem* constant = list[0]->RelationshipItemList[0];
    const TV_DD_RelationshipItem* generic = list[0]->RelationshipItemList[1];
    const TV_DD_RelationshipItem* joined = list[1]->RelationshipItemList[0];
    EXPECT_TRUE(constant->IsConstant() && constant->IsGenericOrConstant() && !constant->IsGeneric());
    EXPECT_TRUE(generic->IsGeneric() && generic->IsGenericOrConstant() && !generic->IsConstant());
    EXPECT_FALSE(joined->IsGeneric() || joined->IsConstant() || joined->IsGenericOrConstant());
    // With no real item at all the result is null, a case the sort has to cope with.
    EXPECT_EQ(list[0]->LastRelationshipItemNotGenericOrConstant(), nullptr);
    EXPECT_EQ(list[2]->LastRelationshipItemNotGenericOrConstant()->DD_CHILD_FIELDNAME(), QStringLiteral("MANDT"));

    // The keys by id are 0: none, 1: position 3, 2: position 1, 3: position 4. Ascending, with the
    // one without a key at the end, this gives 2, 1, 3, 0.
    list.SortByLastRelatItemPosit();
    QList<int> order;
    for (const TV_DD_Relationship* r : list)
        order << r->DD_RELATIONSHIP_ID();
    EXPECT_EQ(order, QList<int>({2, 1, 3, 0}));
}

TEST_F(ViewObjects, TheFirstNonEmptyDescriptionNamesItsColumn)
{
    // Which text of which field is filled, and which column the answer must be.
    enum Where { None, FieldTech, DataElementLong, DomainTech };
    for (const Where w : {None, FieldTech, DataElementLong, DomainTech}) {
        TV_DD_FieldList fields;
        TV_DD_ViewFieldList viewFields;
        for (int i = 0; i < 2; ++i) {
            fields.AppendEntityObj();
            viewFields.AppendEntityObj();
        }
        // Blanks only count as empty; the filled text sits in the second field.
        fields[0]->SetLONG_DESC(QStringLiteral("  "));
        TV_DD_Field* f = fields[1];
        TV_DD_ViewField* v = viewFields[1];
        // Both stay null unless the case below sets them, and null is the answer when no text is
        // found.
        TAttributeLinkKW* expected = nullptr;
        TAttributeLinkKW* expectedView = nullptr;
        switch (w) {
        case None:
            break;
        case FieldTech:
            f->SetTECH_DESC(QStringLiteral("t"));
            // The domain gets a text as well, so the case also proves the priority: the field's
            // own technical text wins over its domain's.
            f->V_DD_Domain.SetLONG_DESC(QStringLiteral("later"));
            v->SetTECH_DESC(QStringLiteral("t"));
            expected = f->TECH_DESC_Obj()->AttributeLink();
            expectedView = v->TECH_DESC_Obj()->AttributeLink();
            break;
        case DataElementLong:
            f->V_DD_DataElement.SetLONG_DESC(QStringLiteral("d"));
            v->V_DD_DataElement.SetLONG_DESC(QStringLiteral("d"));
            expected = f->V_DD_DataElement.LONG_DESC_Obj()->AttributeLink();
            expectedView = v->V_DD_DataElement.LONG_DESC_Obj()->AttributeLink();
            break;
        case DomainTech:
            // A view field's own domain texts are not looked at.
            f->V_DD_Domain.SetTECH_DESC(QStringLiteral("o"));
            // The same text is put on the view field's domain, but expectedView stays null: the
            // view list must answer that nothing is filled.
            v->V_DD_Domain.SetTECH_DESC(QStringLiteral("o"));
            expected = f->V_DD_Domain.TECH_DESC_Obj()->AttributeLink();
            break;
        }
        // Pointers are compared, so the answer has to be the link object of the expected column
        // itself and not just one with the same name.
        EXPECT_EQ(fields.GetFirstNotEmptyLongDescAttrLink(), expected) << w;
        EXPECT_EQ(viewFields.GetFirstNotEmptyLongDescAttrLink(), expectedView) << w;
    }
}

TEST_F(ViewObjects, ViewsOverATableAndTheBaseTablesOfAViewAreReadWithTheirTexts)
{
    AddOrdersView();
    const auto kna1Obj = Table(QStringLiteral("KNA1"));
    TV_DD_Table& kna1 = *kna1Obj;
    // KNA1 belongs to V_ORDERS through the view column NAME1, which is how the view is found from
    // the table.
    kna1.InitV_ViewList();
    ASSERT_EQ(kna1.V_ViewList.Count(), 1);
    EXPECT_EQ(kna1.V_ViewList[0]->DD_VIEWNAME(), QStringLiteral("V_ORDERS"));
    EXPECT_EQ(kna1.V_ViewList[0]->LOGICAL_UNIQUENAME(), QStringLiteral("Orders with Customers"));
    Table(QStringLiteral("T001"))->InitV_ViewList(); // no view: nothing to fail on
    // A repeated call must leave one view in the list, not two.
    kna1.InitV_ViewList();
    EXPECT_EQ(kna1.V_ViewList.Count(), 1);

    // Taken after the last InitV_ViewList, because a list that is filled again need not hold the
    // same objects.
    TV_DD_View& view = *kna1.V_ViewList[0];
    view.DBReadAllRelatedObjects(nullptr);
    QStringList names;
    for (const TV_DD_ViewField* f : view.V_DD_ViewFieldList)
        names << f->DD_VIEWFIELDNAME();
    EXPECT_EQ(names, QStringList({"VBELN", "NAME1", "TOTAL"}));
    const TV_DD_ViewField* total = view.V_DD_ViewFieldList[2];
    EXPECT_EQ(total->V_DD_DataElement.LOGICAL_UNIQUENAME(), QStringLiteral("Order Total"));
    EXPECT_EQ(total->V_DD_Domain.DD_DOMAINNAME(), QStringLiteral("NETWR")); // the data element's domain
    // The length 15 belongs to the domain NETWR, so the whole domain was loaded and not merely its
    // name.
    EXPECT_EQ(total->V_DD_Domain.DATA_LENGTH(), 15);
    // The calculated column has no table: the base tables are the two real ones, with their texts.
    ASSERT_EQ(view.V_DD_TableList.Count(), 2);
    // KNA1 comes first although VBAK supplies the view's first column, so the table list does not
    // follow the column order.
    EXPECT_EQ(view.V_DD_TableList[0]->DD_TABLENAME(), QStringLiteral("KNA1"));
    EXPECT_EQ(view.V_DD_TableList[1]->LOGICAL_UNIQUENAME(), QStringLiteral("Sales Document Header"));
}

TEST_F(ViewObjects, AViewWithACalculatedColumnExportsItWithItsDomainAndExpression)
{
    AddOrdersView();
    TERPModelExport ex;
    ex.ResetExport();
    TV_DD_View view;
    // Type, name and language are filled in before DBReadWhereFlds, which looks the row up by
    // them; Found() then tells whether it was there.
    view.SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(QStringLiteral("DB")));
    view.SetDD_VIEWNAME(QStringLiteral("V_ORDERS"));
    view.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    TEntityObjSQLHelperKW::DBReadWhereFlds(view);
    ASSERT_TRUE(view.Found());
    // Exporting the view also brings its base tables into the model, which is why three entities
    // are expected below.
    view.RunModelsmith(ex);
    ASSERT_FALSE(ex.HasErrorsInLog()) << Titles(ex.LogTreeMessageList()).join(u'|').toStdString();
    const TEntityGenERP* ent = ex.Meta()->EntityByName(QStringLiteral("V_ORDERS"));
    ASSERT_TRUE(ent);
    QStringList names = EntityNames(*ex.Meta());
    // Sorting makes the check independent of the order in which the entities were added. VBAK
    // sorts before V_ORDERS because 'B' has a lower code than the underscore.
    names.sort();
    EXPECT_EQ(names, QStringList({"KNA1", "VBAK", "V_ORDERS"}));
    const TAttributeLinkGenERP* total = ent->AttrLinkByName(QStringLiteral("TOTAL"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->Domain()->Name(), QStringLiteral("NETWR"));
    EXPECT_EQ(total->Long_Desc, QStringLiteral("Twice the net value"));
    // The repository holds CALC_EXPR=NETWR*2 as the technical description; the model keeps only
    // the part behind the equals sign.
    EXPECT_EQ(static_cast<TAttributeGenERP*>(total->AttributePhys())->CalcFieldExpression, QStringLiteral("NETWR*2"));
    // Found in the model, the view is not added again.
    TV_DD_View again;
    // Only the name is set and nothing is read from the database, so the entity can only have been
    // found by its name in the model.
    again.SetDD_VIEWNAME(QStringLiteral("V_ORDERS"));
    again.RunModelsmith(ex);
    EXPECT_EQ(again.FEntityMeta, ent);
    EXPECT_EQ(ex.Meta()->EntitiesCount(), 3);
}

// The message of what AAction raises; empty when it raises nothing.
template <class F>
QString RaisedText(F AAction)
{
    // Only the program's own Exception is caught; other types pass on to the test framework. Where
    // nothing is raised, the empty result makes the callers' text checks fail.
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

TEST_F(ViewObjects, AnIndexOverAMissingColumnEndsTheTableWithBothIndexPrefixes)
{
    // KNA1 has no column NOPE, so the index can be read from the repository but cannot be attached
    // to the entity.
    Sql(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES ('KNA1','IE_BAD','I')"));
    Sql(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) VALUES "
                       "('KNA1','IE_BAD',1,'NOPE','N')"));
    TERPModelExport ex;
    ex.ResetExport();
    const auto kna1 = Table(QStringLiteral("KNA1"));
    const QString text = RaisedText([&] { kna1->RunModelsmith(ex); });
    // The message is built from the inside out. The step for the column adds its prefix with
    // KNA1,IE_BAD,NOPE, and the step for the index puts its own, with KNA1,IE_BAD, in front of
    // that.
    EXPECT_TRUE(text.contains(QLatin1String("TV_DD_Index.ToMetaAndHook / KNA1,IE_BAD / Error: "
                                            "TV_DD_Index.ToMetaAndHook / KNA1,IE_BAD,NOPE / Error: cannot locate parent field")))
        << text.toStdString();
    // The table's prefix is the outermost one and so opens the text.
    EXPECT_TRUE(text.startsWith(QLatin1String("TV_DD_Table.RunModelsmith / KNA1 / Error: Export Error raised in Table KNA1")))
        << text.toStdString();
    // The error is written to the log as well as raised, so a caller that reads only the log sees
    // it too.
    EXPECT_TRUE(ex.HasErrorsInLog());
    EXPECT_TRUE(Titles(ex.LogTreeMessageList()).contains(QLatin1String("Error raised in TV_DD_Table.ToMetaAndHook")));
}

TEST_F(ViewObjects, AFieldOfAnotherViewFailsTheViewsExport)
{
    Sql(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_BAD')"));
    // The column type VW stands in the place where the other views have TB or CL, and the column
    // names no table.
    Sql(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT) VALUES "
                       "('DB','V_BAD','X','VW',1)"));
    TERPModelExport ex;
    ex.ResetExport();
    TV_DD_View view;
    view.SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(QStringLiteral("DB")));
    view.SetDD_VIEWNAME(QStringLiteral("V_BAD"));
    view.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    TEntityObjSQLHelperKW::DBReadWhereFlds(view);
    const QString text = RaisedText([&] { view.RunModelsmith(ex); });
    EXPECT_TRUE(text.contains(QLatin1String("TDD_ViewField.ToMetaAndHook / V_BAD,X / Error: not supported DD_FieldType (view to view!)")))
        << text.toStdString();
    // The log entry names the step of the view, while the raised text checked above carries the
    // prefix of the column.
    EXPECT_TRUE(Titles(ex.LogTreeMessageList()).contains(QLatin1String("Error raised in TV_DD_View.ToMetaAndHook")));
}

TEST_F(ViewObjects, AViewWhoseBaseTablesReachTheLimitIsSkipped)
{
    AddOrdersView();
    TERPModelExport ex;
    ex.ResetExport();
    // V_ORDERS needs two base tables, KNA1 and VBAK. With a limit of 1 the first still goes in and
    // the second does not, so the view itself cannot be completed.
    ex.LimitNoOfEntities = 1;
    TV_DD_View view;
    view.SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(QStringLiteral("DB")));
    view.SetDD_VIEWNAME(QStringLiteral("V_ORDERS"));
    view.SetDD_LANGUAGE_ID(QStringLiteral("E"));
    TEntityObjSQLHelperKW::DBReadWhereFlds(view);
    view.RunModelsmith(ex);
    // Reaching the limit is reported as a message and not as an error; the table exported before
    // it stays in the model.
    EXPECT_FALSE(ex.HasErrorsInLog());
    EXPECT_EQ(EntityNames(*ex.Meta()), QStringList({"KNA1"}));
    const QStringList titles = Titles(ex.LogTreeMessageList());
    EXPECT_TRUE(titles.contains(QLatin1String("Limit of Entities to export reached"))) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.contains(QLatin1String("Limit of Entities reached while scanning the view parent Entities -> View skipped")));
}

} // namespace
