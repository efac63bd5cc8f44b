// The Siebel steps from fields to business-component fields: columns with their primary keys, indexes,
// single-column foreign keys as relationships, business components as views of type BO1 with their fields.
#include "ExtractSiebel.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

#include <algorithm>
#include <set>

namespace {

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

// Joins the memo's entries with CR LF. The direct and the statement path both store this text in
// TECH_DESC, so they agree on its form.
QString TechDesc(const TTech_Desc_Memo& AMemo)
{
    return AMemo.join(QStringLiteral("\r\n"));
}

// Passed with each DBWriteDirect in these steps: the side rows (descriptions, indexes, items) are
// added as new rows, never merged into present ones.
constexpr auto kInsert = TEntityObjDBWriteMode::objdbInsert;

// A field's table and name as one key: their stored bytes apart by a zero byte, which a name never holds.
QByteArray FieldKey(QByteArrayView ATable, QByteArrayView AField)
{
    // The zero byte keeps different pairs apart: without it table "AB" with field "C" and table
    // "A" with field "BC" would both give "ABC". The map is filled and searched with keys made
    // here, so both sides must pass the same encoding, UTF-8.
    QByteArray key;
    // The one extra byte is the separator.
    key.reserve(ATable.size() + AField.size() + 1);
    key.append(ATable).append('\0').append(AField);
    return key;
}

} // namespace

// ---- Fields and primary keys ------------------------------------------------------------------------

TSiebelExtractorStep_Field::TSiebelExtractorStep_Field() = default;
// Defined here, where the entity classes are complete: deleting the objects that the step owns
// needs their full types.
TSiebelExtractorStep_Field::~TSiebelExtractorStep_Field() = default;

const TEntityObjClassKW* TSiebelExtractorStep_Field::RepoEntityObjClass() const
{
    return ClassOf<TDD_Field>();
}

// DD_DOMAINNAME is left out on purpose: BeforeMoveLoop switches that attribute on itself, and only
// when the domain can be written ahead of the later sync.
QStringList TSiebelExtractorStep_Field::WrittenAttributes() const
{
    return {"DD_TABLENAME", "DD_FIELDNAME", "POSIT", "KEY_FLAG", "MANDATORY", "DD_DATAELEMENTNAME", "TECH_DESC"};
}

void TSiebelExtractorStep_Field::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

// Reads one row per active column. An inactive or missing table gives a NULL TABLENAME instead of
// dropping the row, and MapSourceRow skips it. The order matters to MapSourceRow: TBL_ID keeps a
// table's columns together, PR_KEY DESC puts 'Y' before 'N', and SEQUENCE orders the rest.
// Positions, primary keys and key items all rely on it.
void TSiebelExtractorStep_Field::InitSourceSQL()
{
    const QString p = P();
    SetSourceSQL(QStringLiteral("SELECT C.NAME AS FIELDNAME,(SELECT T.NAME FROM ") + p +
                 QStringLiteral("S_TABLE T where T.REPOSITORY_ID=C.REPOSITORY_ID AND T.ROW_ID=C.TBL_ID") +
                 SiebelInactiveAnd(QStringLiteral("T")) +
                 QStringLiteral(") AS TABLENAME,PR_KEY,REQUIRED,(SELECT F.NAME FROM ") + p +
                 QStringLiteral("S_TABLE F where F.REPOSITORY_ID=C.REPOSITORY_ID AND F.ROW_ID=C.FKEY_TBL_ID") +
                 SiebelInactiveAnd(QStringLiteral("F")) +
                 QStringLiteral(") AS FKEYTABNAME,C.USER_NAME,C.DESC_TEXT,LOV_TYPE_CD,DATA_TYPE,LENGTH,SCALE,C.ROW_ID,"
                                "C.LOV_BOUNDED,VALID_CONDITION FROM ") +
                 p + QStringLiteral("S_COLUMN C ") + SiebelRepositoryWhere(QStringLiteral("C")) +
                 SiebelInactiveAnd(QStringLiteral("C")) + QStringLiteral("%TESTA%ORDER BY TBL_ID ASC,PR_KEY DESC,SEQUENCE"));
}

// Prepares what has to be there before the first row: the description object, the domain lookup
// and tables without their secondary indexes. The writers are made later, in MapSourceRow, which
// is handed the template's statements.
void TSiebelExtractorStep_Field::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    FDesc = std::make_unique<TDD_Field_Desc>();
    // Both links point into FDesc, so they are valid just as long as that object lives;
    // AfterMoveCleanup clears them together with it.
    FDescShort = FDesc->GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    FDescLong = FDesc->GetAttributeLinkObjByAttrLinkName(QStringLiteral("LONG_DESC"));
    FPosit = 1;
    FTable.clear();
    // The domain sync after the loads sets each field's domain to its data element's as stored (none without
    // one); when it follows, the insert writes that value and the sync changes nothing.
    FDomainOf.clear();
    FDomain = nullptr;
    if (AEntObj && LoadMayWriteLaterValues() && FieldDomainsSyncedLater()) {
        // Only data elements with a domain are read, so a name not found in FDomainOf means "no
        // domain" and the field is stored without one.
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME FROM DD_DATAELEMENT "
                                                      "WHERE DD_DOMAINNAME IS NOT NULL"),
                                       0);
        for (; !q->Eof(); q->Next())
            FDomainOf.insert(q->Fields()[0].AsString(), q->Fields()[1].AsString());
        // FDomain is also the sign that the lookup is in use: while it is null, MapSourceRow
        // doesn't search FDomainOf and the domain stays empty.
        FDomain = AEntObj->GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_DOMAINNAME"));
        FDomain->SetActive(true);
    }
    LogInfo(QStringLiteral("Drop Indexes"));
    // A drop that fails (a lock, a full disk) is told and fails the step with its reason: the indexes it left
    // standing would make the step's end fail for them. Those it dropped come back with the step's clean-up.
    FIndexesDropped = true;
    // The flag is up before the first drop, so a failure at either table still makes the clean-up
    // put indexes back. The primary key indexes stay in place throughout.
    for (const TEntityObjKW* obj : {AEntObj, static_cast<TEntityObjKW*>(FDesc.get())})
        try {
            TEntityObjSQLHelperKW::SQLDropAllButPKIndexes(*obj, &RepoConnection());
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
            throw;
        }
    LogInfo(QStringLiteral("Transfer Fields, Field_Descs and Indices"));
}

// Turns one source column into a field row and a description row, and for a key column also into
// an index item, with the primary key index itself at the table's first key column. On the direct
// path all of them are written here and ASkip is set; otherwise the template writes AEntObj after
// the return and this method writes only the side rows.
void TSiebelExtractorStep_Field::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // FIndex doubles as the "first row" sign. AfterMoveCleanup resets it, so the next run builds
    // its writers anew; if the source has no rows, they are never made.
    if (!FIndex) {
        FIndex = std::make_unique<TDD_Index>();
        FIndexItem = std::make_unique<TDD_IndexItem>();
        FKeyTable.clear();
        if (Direct()) {
            // The other indexes of both are set aside already.
            FIndexesAside = std::make_unique<TIndexesAside>(RepoConnection(),
                                                                  QStringList{"DD_FIELD", "DD_FIELD_DESC"});
            // The names fix the column order: the values given to Row() further down must come in
            // this same order. DD_DOMAINNAME is part of it in every direct run and just gets an
            // empty text when there is no domain.
            FDirectRows = std::make_unique<TDirectInsert>(
                RepoConnection(), *AEntObj,
                QStringList{"DD_TABLENAME", "DD_FIELDNAME", "POSIT", "KEY_FLAG", "MANDATORY", "DD_DATAELEMENTNAME",
                            "DD_DOMAINNAME", "TECH_DESC"});
            FDirectDescs = std::make_unique<TDirectInsert>(
                RepoConnection(), *FDesc,
                QStringList{"DD_TABLENAME", "DD_FIELDNAME", "DD_LANGUAGE_ID", "SHORT_DESC", "LONG_DESC"});
            FDirectIndexes = std::make_unique<TDirectInsert>(
                RepoConnection(), *FIndex, QStringList{"DD_TABLENAME", "DD_INDEXNAME", "DD_INDEXTYPE"});
            FDirectIndexItems = std::make_unique<TDirectInsert>(
                RepoConnection(), *FIndexItem,
                QStringList{"DD_TABLENAME", "DD_INDEXNAME", "POSIT", "DD_FIELDNAME", "DESCENDING"});
        } else {
            // The field rows themselves go through the template's own statements; these three
            // serve only the description, index and index item rows.
            const int fix = FixArraySize();
            FDescStmts = NewStmts(fix + 10, fix + 10, AArrayStmts);
            FIndexStmts = NewStmts(fix + 10, fix + 10, AArrayStmts);
            FIndexItemStmts = NewStmts(2 * fix, 2 * fix, AArrayStmts);
        }
    }
    const QString table = Column("TABLENAME").trimmed();
    if (table.isEmpty()) {
        // A column of an inactive or missing table.
        ASkip = true;
        return;
    }
    // Counts within the table and starts again at 1 when the table changes: rows of A, A, B get 1,
    // 2, 1. This works only while the source keeps a table's rows together. Rows skipped above
    // don't touch the count.
    FPosit = table == FTable ? FPosit + 1 : 1;
    FTable = table;
    const QString field = Column("FIELDNAME").trimmed();
    const bool key = Column("PR_KEY").trimmed() == u"Y";
    // A key column is mandatory even when REQUIRED doesn't say so.
    const bool mandatory = key || Column("REQUIRED").trimmed() == u"Y";
    const QString type = Column("DATA_TYPE").trimmed();
    // The scale is taken without its sign, as is the length below, and goes into both the length
    // and the name of the data element.
    const int scale = qAbs(ColumnInt("SCALE"));
    // This name is the field's reference to its data element and the key searched in FDomainOf. It
    // must come out exactly as the data element was stored, or the domain isn't found.
    const QString dataElement = SiebelTypeName(Column("LOV_TYPE_CD").trimmed(), type, scale,
                                               SiebelTypeLength(type, qAbs(ColumnInt("LENGTH")), scale));
    QString domain;
    if (FDomain)
        if (const auto d = FDomainOf.constFind(dataElement); d != FDomainOf.cend())
            domain = *d;
    // ROW_ID is recorded for each field; the other two entries appear only when the source has a
    // value for them.
    TTech_Desc_Memo memo;
    memo.AddParam(QStringLiteral("ROW_ID"), Column("ROW_ID"));
    const QString bounded = Column("LOV_BOUNDED");
    if (!bounded.isEmpty())
        memo.AddParam(QStringLiteral("Lookup Values limited to Domain Values"), u'\'' + bounded + u'\'');
    const QString valid = Column("VALID_CONDITION");
    if (!valid.isEmpty())
        memo.AddParam(QStringLiteral("Validation Condition"), u'\'' + valid + u'\'');
    // Both texts are cut to their attributes' limits before the paths part, so the direct path,
    // which goes past the attribute objects, stores the same text as the other.
    const QString shortDesc = LimitedText(*FDescShort, Column("USER_NAME"));
    const QString longDesc = LimitedText(*FDescLong, Column("DESC_TEXT"));
    // Key columns come first within their table, so the key items are numbered 1, 2, ...
    const bool newKey = key && FKeyTable != table;
    // FKeyTable holds the last table whose primary key index was written. FTable can't serve for
    // this, as it already names the current table. With key columns K1 and K2, K1 makes newKey
    // true and writes the index; K2 finds the table here and adds only its item.
    if (newKey)
        FKeyTable = table;
    if (FDirectRows) {
        // The enum texts are the same for each row, so they are converted once and kept.
        static const QString yes = TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes);
        static const QString no = TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_No);
        // The values follow the column list given when FDirectRows was made; a change to one needs
        // the same change to the other.
        FDirectRows->Row(table, field, FPosit, key ? yes : no, mandatory ? yes : no, dataElement, domain,
                         TechDesc(memo));
        FDirectDescs->Row(table, field, DefaultRepoLanguageID(), shortDesc, longDesc);
        if (key) {
            const QString index = PKIndexName(table);
            if (newKey) {
                static const QString pk = TDD_IndexType_Enum::TypeToString(TDD_IndexType::dd_indextype_PK);
                FDirectIndexes->Row(table, index, pk);
            }
            // The field's position serves as the position in the key. That is right only because
            // key columns are numbered before the others of their table.
            FDirectIndexItems->Row(table, index, FPosit, field, no);
        }
        // Written; the template's move has nothing left to write.
        ASkip = true;
        return;
    }
    // The cast holds because RepoEntityObjClass names TDD_Field as the class of the entity that
    // the template hands in.
    auto& f = static_cast<TDD_Field&>(*AEntObj);
    // The object is used again for each row. Without the clearing, a field without a domain would
    // keep the one of the field before it, since the setter below is called only for a domain that
    // isn't empty.
    f.ClearAllAttrValues();
    f.SetDD_TABLENAME(table);
    f.SetDD_FIELDNAME(field);
    f.SetPOSIT(FPosit);
    f.SetKEY_FLAG(key ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    f.SetMANDATORY(mandatory ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    f.SetDD_DATAELEMENTNAME(dataElement);
    if (!domain.isEmpty())
        f.SetDD_DOMAINNAME(domain);
    f.SetTECH_DESC(TechDesc(memo));

    // FDesc is also reused. Its key (table, field, language) must match the field row just filled.
    FDesc->ClearAllAttrValues();
    FDesc->SetDD_TABLENAME(table);
    FDesc->SetDD_FIELDNAME(field);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    FDescShort->SetAsString(shortDesc);
    FDescLong->SetAsString(longDesc);
    FDescStmts->DBWriteDirect(*FDesc, kInsert);

    if (!key)
        return;
    // The index row is written once per table, at its first key column, ahead of that column's
    // item.
    if (newKey) {
        FIndex->ClearAllAttrValues();
        FIndex->SetDD_TABLENAME(table);
        FIndex->SetDD_INDEXNAME(PKIndexName(table));
        FIndex->SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_PK);
        FIndexStmts->DBWriteDirect(*FIndex, kInsert);
    }
    FIndexItem->ClearAllAttrValues();
    FIndexItem->SetDD_TABLENAME(table);
    // The name is derived from the table alone, so the items find their index without any lookup,
    // and RederivePrimaryKeys can later tell primary keys by it.
    FIndexItem->SetDD_INDEXNAME(PKIndexName(table));
    FIndexItem->SetPOSIT(FPosit);
    FIndexItem->SetDD_FIELDNAME(field);
    FIndexItem->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    FIndexItemStmts->DBWriteDirect(*FIndexItem, kInsert);
}

// Puts back the indexes dropped in BeforeMoveLoop. AfterMoveLoop calls it with AThrow set, so that
// a failure fails the step; the clean-up calls it without, so that a failure is only logged and
// the rest of the clean-up still runs.
void TSiebelExtractorStep_Field::RecreateIndexes(bool AThrow)
{
    if (!FIndexesDropped)
        return;
    // Lowered before the work starts, so the call from the clean-up returns at once after a normal
    // end and doesn't create the indexes twice.
    FIndexesDropped = false;
    LogInfo(QStringLiteral("Recreate Indexes"));
    // Local objects stand for the two tables, since the clean-up has no entity object to pass on.
    TDD_Field field;
    TDD_Field_Desc desc;
    for (const TEntityObjKW* obj : {static_cast<TEntityObjKW*>(&field), static_cast<TEntityObjKW*>(&desc)})
        try {
            // After a failure only those missing: the failure may have come before all were dropped.
            if (AThrow)
                TEntityObjSQLHelperKW::SQLCreateAllButPKIndexes(*obj, &RepoConnection());
            else
                TEntityObjSQLHelperKW::SQLCreateAllIndexesIfNotExists(*obj, &RepoConnection());
        } catch (const std::exception& e) {
            // Without AThrow the loop goes on to the second table after a failure at the first, so
            // one bad table doesn't cost the other its indexes.
            LogError(QStringLiteral("Failed to create the indexes"), QString::fromUtf8(e.what()));
            if (AThrow)
                throw;
        }
}

// Ends a move that went through: first pending rows are written, then the indexes set aside are
// restored, last the dropped ones are created. Indexes are thus built once over complete tables
// instead of being kept up row by row.
void TSiebelExtractorStep_Field::AfterMoveLoop(TEntityObjKW*)
{
    // The descriptions and keys reach the repository before its indexes come back.
    for (TDBArrayStmtsForEntObjKW* s : {FDescStmts.get(), FIndexStmts.get(), FIndexItemStmts.get()})
        if (s)
            s->ParamArrayApplyPendingExecutes();
    // Writers of the path not taken are null, and so are all of them when no source row came.
    for (TDirectInsert* d : {FDirectRows.get(), FDirectDescs.get(), FDirectIndexes.get(), FDirectIndexItems.get()})
        if (d)
            d->Flush();
    if (FIndexesAside)
        FIndexesAside->Restore();
    RecreateIndexes(true);
}

// Must cope with any state: after a full move, after a failure halfway, or before the first row.
// Each reset is harmless on a null pointer. The writers go first and the entity objects they were
// made with after them.
void TSiebelExtractorStep_Field::AfterMoveCleanup()
{
    FIndexesAside.reset();
    FDirectRows.reset();
    FDirectDescs.reset();
    FDirectIndexes.reset();
    FDirectIndexItems.reset();
    FKeyTable.clear();
    FIndexItemStmts.reset();
    FIndexStmts.reset();
    FDescStmts.reset();
    // A step that failed on the way still gives the repository its indexes back.
    RecreateIndexes(false);
    // The links point into FDesc and are cleared before it goes, so nothing is left pointing to a
    // deleted object.
    FDescShort = FDescLong = nullptr;
    FDesc.reset();
    FIndex.reset();
    FIndexItem.reset();
    FTable.clear();
    FDomainOf.clear();
    FDomain = nullptr;
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Indexes ----------------------------------------------------------------------------------------

TSiebelExtractorStep_Index::TSiebelExtractorStep_Index() = default;
TSiebelExtractorStep_Index::~TSiebelExtractorStep_Index() = default;

const TEntityObjClassKW* TSiebelExtractorStep_Index::RepoEntityObjClass() const
{
    return ClassOf<TDD_Index>();
}

QStringList TSiebelExtractorStep_Index::WrittenAttributes() const
{
    return {"DD_TABLENAME", "DD_INDEXNAME", "DD_INDEXTYPE"};
}

void TSiebelExtractorStep_Index::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = 500;
}

// Gives one row per index column. Inactive indexes and index columns drop out in the WHERE clause,
// while an inactive table or column only leaves TABLENAME or FIELDNAME NULL for MapSourceRow to
// judge. The order keeps an index's columns together and in COL_POSTN order. COL_POSTN serves just
// for sorting: the stored positions are counted anew.
void TSiebelExtractorStep_Index::InitSourceSQL()
{
    const QString p = P();
    SetSourceSQL(QStringLiteral("SELECT I.NAME AS INDEXNAME, I.ISUNIQUE, COL_POSTN,(SELECT T.NAME FROM ") + p +
                 QStringLiteral("S_TABLE T WHERE T.REPOSITORY_ID=I.REPOSITORY_ID AND T.ROW_ID=I.TBL_ID ") +
                 SiebelInactiveAnd(QStringLiteral("T")) + QStringLiteral(") AS TABLENAME,(SELECT C.NAME FROM ") + p +
                 QStringLiteral("S_COLUMN C WHERE C.REPOSITORY_ID=IC.REPOSITORY_ID AND C.ROW_ID=IC.COL_ID ") +
                 SiebelInactiveAnd(QStringLiteral("C")) + QStringLiteral(") AS FIELDNAME FROM ") + p +
                 QStringLiteral("S_INDEX I, ") + p + QStringLiteral("S_INDEX_COLUMN IC ") +
                 SiebelRepositoryWhere(QStringLiteral("I")) + SiebelInactiveAnd(QStringLiteral("I")) +
                 SiebelInactiveAnd(QStringLiteral("IC")) +
                 QStringLiteral("AND (I.REPOSITORY_ID=IC.REPOSITORY_ID AND I.ROW_ID=IC.INDEX_ID)%TESTA%ORDER BY "
                                "I.TBL_ID,IC.INDEX_ID,IC.COL_POSTN"));
}

// Rebuilds primary key indexes from the key flags in DD_FIELD. It first collects the tables that
// still have theirs, then walks the key fields in table order and writes an index with its items
// for each other table. Tables that have a key are passed over, so a further call adds no
// duplicates.
void TSiebelExtractorStep_Index::RederivePrimaryKeys()
{
    const QString yes = TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes));
    std::set<QString> present;
    {
        // A table counts as done when one of its indexes bears the name that PKIndexName gives for
        // it; other indexes are ignored. The block ends this query before the inserts begin.
        auto q = OpenRepoQuery(QStringLiteral("SELECT DD_TABLENAME, DD_INDEXNAME FROM DD_INDEX"), 1000);
        for (; !q->Eof(); q->Next())
            if (q->Fields()[1].AsString() == TSiebelExtractorStep_Field::PKIndexName(q->Fields()[0].AsString()))
                present.insert(q->Fields()[0].AsString());
    }
    // There are no template statements in this call, so the index statements get none, and the
    // item statements are given those of the index in their place.
    auto stmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, nullptr);
    auto items = NewStmts(2 * FixArraySize(), 2 * FixArraySize(), stmts.get());
    TDD_Index index;
    TDD_IndexItem item;
    int written = 0;
    QString current;
    // Sorting by table lets a change of name mark a new index; sorting by POSIT gives the key
    // columns in key order.
    auto q = OpenRepoQuery(QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, POSIT FROM DD_FIELD WHERE KEY_FLAG=") +
                               yes + QStringLiteral(" ORDER BY DD_TABLENAME, POSIT"),
                           1000);
    for (; !q->Eof(); q->Next()) {
        const QString table = q->Fields()[0].AsString();
        // Leaves out all key fields of a table that has its primary key, so neither a second index
        // nor second items arise.
        if (present.count(table))
            continue;
        const QString name = TSiebelExtractorStep_Field::PKIndexName(table);
        // True at a table's first key field only. Two key fields in T1 and one in T2 give two
        // index rows and three items.
        if (table != current) {
            current = table;
            index.ClearAllAttrValues();
            index.SetDD_TABLENAME(table);
            index.SetDD_INDEXNAME(name);
            index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_PK);
            stmts->DBWriteDirect(index, kInsert);
            ++written;
        }
        item.ClearAllAttrValues();
        item.SetDD_TABLENAME(table);
        item.SetDD_INDEXNAME(name);
        // The field's own position is used, as in the field step: key columns are numbered first
        // in their table, so the items get the same numbers as there.
        item.SetPOSIT(q->Fields()[2].AsInteger());
        item.SetDD_FIELDNAME(q->Fields()[1].AsString());
        item.SetDESCENDING(TDD_Yes_No::dd_boolean_No);
        items->DBWriteDirect(item, kInsert);
    }
    // Rows still waiting in the arrays must be written here, since both statement objects end with
    // this method. Index rows go before their items.
    stmts->ParamArrayApplyPendingExecutes();
    items->ParamArrayApplyPendingExecutes();
    if (written)
        LogInfo(QStringLiteral("DD_INDEX: ") + QString::number(written) +
                QStringLiteral(" primary keys made again from the key fields"));
}

void TSiebelExtractorStep_Index::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    // The field step did not run before this one in this run: its primary keys are gone with the restart.
    if (Extractor() && Extractor()->ExtractorDDPopulationRestartFrom() > TExtractorDDArea::ext_dd_field &&
        Extractor()->ExtractorDDPopulationRestartFrom() <= TExtractorDDArea::ext_dd_indexitem)
        RederivePrimaryKeys();
    // With FHasLast down, the first row counts as a new index whatever the FLast fields still
    // hold.
    FHasLast = false;
    FPosit = 0;
}

// Folds the rows of an index's columns into one index row and an item for each active column. The
// index is written when table, name or type differs from the row before, the item on each pass, so
// ASkip concerns only the index row and doesn't end the method.
void TSiebelExtractorStep_Index::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // FItem marks the first row, as FIndex does in the field step; the clean-up resets it so that
    // the next run sets up its writers again.
    if (!FItem) {
        FItem = std::make_unique<TDD_IndexItem>();
        if (Direct()) {
            FDirectRows = std::make_unique<TDirectInsert>(
                RepoConnection(), *AEntObj, QStringList{"DD_TABLENAME", "DD_INDEXNAME", "DD_INDEXTYPE"});
            FDirectItems = std::make_unique<TDirectInsert>(
                RepoConnection(), *FItem,
                QStringList{"DD_TABLENAME", "DD_INDEXNAME", "POSIT", "DD_FIELDNAME", "DESCENDING"});
        } else
            FItemStmts = NewStmts(5000, 5000, AArrayStmts);
    }
    const QString table = Column("TABLENAME").trimmed();
    // The table is inactive or missing: neither index nor item is written, and the remembered
    // index stays as it was.
    if (table.isEmpty()) {
        ASkip = true;
        return;
    }
    const QString name = Column("INDEXNAME").trimmed();
    // Any value other than Y, an empty one too, makes the index a non-unique one.
    const TDD_IndexType type = Column("ISUNIQUE").trimmed() == u"Y" ? TDD_IndexType::dd_indextype_AK
                                                                     : TDD_IndexType::dd_indextype_IE;
    // A further column of the same index: the template must not write the index again, yet the
    // item below still has to be. For an index on A and B, the first row writes the index and item
    // 1, the second only item 2.
    if (FHasLast && FLastTable == table && FLastIndex == name && FLastType == type)
        ASkip = true;
    else {
        FHasLast = true;
        FLastTable = table;
        FLastIndex = name;
        FLastType = type;
        // Items are numbered from 1 within each index; the count is raised just before use.
        FPosit = 0;
        if (FDirectRows) {
            FDirectRows->Row(table, name, TDD_IndexType_Enum::TypeToString(type));
            // Written; the template's move has nothing left to write.
            ASkip = true;
        } else {
            // ASkip stays as it came, so the template writes this index row after the return.
            auto& index = static_cast<TDD_Index&>(*AEntObj);
            index.ClearAllAttrValues();
            index.SetDD_TABLENAME(table);
            index.SetDD_INDEXNAME(name);
            index.SetDD_INDEXTYPE(type);
        }
    }
    const QString field = Column("FIELDNAME").trimmed();
    // The return comes before FPosit is raised, so positions stay without gaps: of columns A, B
    // and C with B inactive, A gets 1 and C gets 2.
    if (field.isEmpty())
        return; // an inactive column: the index stays, the item goes
    if (FDirectItems) {
        static const QString no = TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_No);
        FDirectItems->Row(table, name, ++FPosit, field, no);
        return;
    }
    FItem->ClearAllAttrValues();
    FItem->SetDD_TABLENAME(table);
    FItem->SetDD_INDEXNAME(name);
    // This path raises FPosit here, the direct one in its own Row() call; the return between them
    // keeps it to one step per item.
    FItem->SetPOSIT(++FPosit);
    FItem->SetDD_FIELDNAME(field);
    FItem->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    FItemStmts->DBWriteDirect(*FItem, kInsert);
}

// Writes what the direct writers still hold. Both are null on the statement path and when the
// source had no rows.
void TSiebelExtractorStep_Index::AfterMoveLoop(TEntityObjKW*)
{
    for (TDirectInsert* d : {FDirectRows.get(), FDirectItems.get()})
        if (d)
            d->Flush();
}

void TSiebelExtractorStep_Index::AfterMoveCleanup()
{
    FDirectRows.reset();
    FDirectItems.reset();
    FItemStmts.reset();
    FItem.reset();
    FHasLast = false;
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Relationships ----------------------------------------------------------------------------------

TSiebelExtractorStep_Relationship::TSiebelExtractorStep_Relationship() = default;
TSiebelExtractorStep_Relationship::~TSiebelExtractorStep_Relationship() = default;

const TEntityObjClassKW* TSiebelExtractorStep_Relationship::RepoEntityObjClass() const
{
    return ClassOf<TDD_Relationship>();
}

// The same six columns, in the same order, are given to the direct writer in MapSourceRow; both
// lists have to change together.
QStringList TSiebelExtractorStep_Relationship::WrittenAttributes() const
{
    return {"DD_RELATIONSHIP_ID", "DD_PARENT_TABLENAME", "DD_CHILD_TABLENAME", "DD_RELATTYPE", "DD_CARDINALITY",
            "DD_ORIGIN"};
}

void TSiebelExtractorStep_Relationship::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

// COLC is the foreign key column and COLP the key column of the table it refers to. The NOT IN
// part leaves out parents with several key columns: one with K1 and K2 counts 2 and is dropped,
// one with K1 alone stays. Parents without a key column fall out through the join on COLP.
// Inactive tables give a NULL name, which MapSourceRow skips.
void TSiebelExtractorStep_Relationship::InitSourceSQL()
{
    const QString p = P();
    // No test marker; only foreign keys to tables with a single key column are read.
    SetSourceSQL(QStringLiteral("SELECT COLC.NAME AS CHILD_FIELDNAME,(SELECT NAME from ") + p +
                 QStringLiteral("S_TABLE TBLC ") + SiebelRepositoryWhere(QStringLiteral("TBLC")) +
                 SiebelInactiveAnd(QStringLiteral("TBLC")) +
                 QStringLiteral(" AND TBLC.ROW_ID=COLC.TBL_ID) AS CHILD_TABLENAME,(SELECT NAME from ") + p +
                 QStringLiteral("S_TABLE TBLP ") + SiebelRepositoryWhere(QStringLiteral("TBLP")) +
                 SiebelInactiveAnd(QStringLiteral("TBLP")) +
                 QStringLiteral(" AND TBLP.ROW_ID=COLC.FKEY_TBL_ID) AS PARENT_TABLENAME,COLP.NAME AS PARENT_FIELDNAME "
                                "FROM ") +
                 p + QStringLiteral("S_COLUMN COLC, ") + p +
                 QStringLiteral("S_COLUMN COLP WHERE COLC.FKEY_TBL_ID IS NOT NULL ") +
                 SiebelRepositoryAnd(QStringLiteral("COLC")) + SiebelInactiveAnd(QStringLiteral("COLC")) +
                 QStringLiteral("AND COLP.TBL_ID = COLC.FKEY_TBL_ID") + SiebelRepositoryAnd(QStringLiteral("COLP")) +
                 SiebelInactiveAnd(QStringLiteral("COLP")) +
                 QStringLiteral(" AND COLP.PR_KEY = 'Y' AND COLC.FKEY_TBL_ID NOT IN(SELECT TBL_ID from ") + p +
                 QStringLiteral("S_COLUMN ") + SiebelRepositoryWhere() + SiebelInactiveAnd() +
                 QStringLiteral(" AND PR_KEY = 'Y' GROUP BY TBL_ID HAVING COUNT(ROW_ID)>1)ORDER BY "
                                "COLC.TBL_ID,COLC.ROW_ID"));
}

void TSiebelExtractorStep_Relationship::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    // The ids are made here, not taken from the source: each run counts from 1 in the order of the
    // source rows.
    FId = 0;
}

// Each source row that has all four names becomes one relationship with exactly one item, tied
// together by the id counted in FId.
void TSiebelExtractorStep_Relationship::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                     TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    if (!FItem) {
        FItem = std::make_unique<TDD_RelationshipItem>();
        if (Direct()) {
            FDirectRows = std::make_unique<TDirectInsert>(
                RepoConnection(), *AEntObj,
                QStringList{"DD_RELATIONSHIP_ID", "DD_PARENT_TABLENAME", "DD_CHILD_TABLENAME", "DD_RELATTYPE",
                            "DD_CARDINALITY", "DD_ORIGIN"});
            FDirectItems = std::make_unique<TDirectInsert>(
                RepoConnection(), *FItem,
                QStringList{"DD_RELATIONSHIP_ID", "POSIT", "DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME",
                            "DD_CHILD_TABLENAME", "DD_CHILD_FIELDNAME"});
        } else
            FItemStmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, AArrayStmts);
    }
    const QString parent = Column("PARENT_TABLENAME").trimmed();
    const QString parentField = Column("PARENT_FIELDNAME").trimmed();
    const QString child = Column("CHILD_TABLENAME").trimmed();
    const QString childField = Column("CHILD_FIELDNAME").trimmed();
    // A relationship needs both tables and both fields. The check comes before FId is raised, so a
    // skipped row uses up no id.
    if (parent.isEmpty() || parentField.isEmpty() || child.isEmpty() || childField.isEmpty()) {
        ASkip = true;
        return;
    }
    if (FDirectRows) {
        static const QString relatType = TDD_RelatType_Enum::TypeToString(TDD_RelatType::dd_relattype_NonIdent);
        static const QString cardinality =
            TDD_RelatCardinalityType_Enum::TypeToString(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM);
        static const QString origin = TDD_ObjectOriginType_Enum::TypeToString(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
        // FId is raised here and only read in the next statement, so the relationship and its item
        // share the id. The two calls can't change places.
        FDirectRows->Row(++FId, parent, child, relatType, cardinality, origin);
        FDirectItems->Row(FId, 1, parent, parentField, child, childField);
        // Written; the template's move has nothing left to write.
        ASkip = true;
        return;
    }
    auto& r = static_cast<TDD_Relationship&>(*AEntObj);
    r.ClearAllAttrValues();
    // Raises the id for this path; the item below takes the same value.
    r.SetDD_RELATIONSHIP_ID(++FId);
    r.SetDD_PARENT_TABLENAME(parent);
    r.SetDD_CHILD_TABLENAME(child);
    r.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_NonIdent);
    r.SetDD_CARDINALITY(TDD_RelatCardinalityType::dd_relat_cardin_type_ZM);
    r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    FItem->ClearAllAttrValues();
    FItem->SetDD_RELATIONSHIP_ID(FId);
    // Always 1, since the source gives only foreign keys to tables with a single key column.
    FItem->SetPOSIT(1);
    FItem->SetDD_PARENT_TABLENAME(parent);
    FItem->SetDD_PARENT_FIELDNAME(parentField);
    FItem->SetDD_CHILD_TABLENAME(child);
    FItem->SetDD_CHILD_FIELDNAME(childField);
    FItemStmts->DBWriteDirect(*FItem, kInsert);
}

void TSiebelExtractorStep_Relationship::AfterMoveLoop(TEntityObjKW*)
{
    for (TDirectInsert* d : {FDirectRows.get(), FDirectItems.get()})
        if (d)
            d->Flush();
}

// Releases the writers before FItem, which they were made with; resetting FItem also makes the
// next run set up its writers anew.
void TSiebelExtractorStep_Relationship::AfterMoveCleanup()
{
    FDirectRows.reset();
    FDirectItems.reset();
    FItemStmts.reset();
    FItem.reset();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Business components as views -------------------------------------------------------------------

TSiebelExtractorStep_View::TSiebelExtractorStep_View() = default;
TSiebelExtractorStep_View::~TSiebelExtractorStep_View() = default;

const TEntityObjClassKW* TSiebelExtractorStep_View::RepoEntityObjClass() const
{
    return ClassOf<TDD_View>();
}

QStringList TSiebelExtractorStep_View::WrittenAttributes() const
{
    return {"DD_VIEWTYPE", "DD_VIEWNAME", "TECH_DESC"};
}

void TSiebelExtractorStep_View::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

void TSiebelExtractorStep_View::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT ROW_ID,NAME,COMMENTS FROM ") + P() + QStringLiteral("S_BUSCOMP") +
                 SiebelRepositoryWhere() + SiebelInactiveAnd() + QStringLiteral("%TESTA%ORDER BY ROW_ID"));
}

// Each business component becomes a view with one description. There is no direct path and no row
// is skipped: the template writes the view and the description goes through FDescStmts.
void TSiebelExtractorStep_View::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // FDescStmts marks the first row here; the clean-up resets it for the next run.
    if (!FDescStmts) {
        FDescStmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, AArrayStmts);
        FDesc = std::make_unique<TDD_View_Desc>();
    }
    auto& v = static_cast<TDD_View&>(*AEntObj);
    v.ClearAllAttrValues();
    const QString rowId = Column("ROW_ID");
    // The view field step builds the view name with the same arguments: name, ROW_ID, true and
    // "BC". If one of the calls changes without the other, the fields no longer match their view.
    const QString name = SiebelObjectName(Column("NAME"), rowId, true, QStringLiteral("BC"));
    v.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
    v.SetDD_VIEWNAME(name);
    TTech_Desc_Memo memo;
    memo.AddParam(QStringLiteral("ROW_ID"), rowId);
    v.SetTECH_DESC(TechDesc(memo));
    FDesc->ClearAllAttrValues();
    FDesc->SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
    FDesc->SetDD_VIEWNAME(name);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    // The short description holds the name as the source has it, while DD_VIEWNAME holds what
    // SiebelObjectName makes of it.
    SetLimited(*FDesc, "SHORT_DESC", Column("NAME"));
    SetLimited(*FDesc, "LONG_DESC", Column("COMMENTS"));
    FDescStmts->DBWriteDirect(*FDesc, kInsert);
}

void TSiebelExtractorStep_View::AfterMoveCleanup()
{
    FDescStmts.reset();
    FDesc.reset();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

TSiebelExtractorStep_ViewField::TSiebelExtractorStep_ViewField() = default;
TSiebelExtractorStep_ViewField::~TSiebelExtractorStep_ViewField() = default;

const TEntityObjClassKW* TSiebelExtractorStep_ViewField::RepoEntityObjClass() const
{
    return ClassOf<TDD_ViewField>();
}

QStringList TSiebelExtractorStep_ViewField::WrittenAttributes() const
{
    return {"DD_VIEWTYPE",  "DD_VIEWNAME",  "DD_VIEWFIELDNAME",   "POSIT",    "DD_VIEWFIELDTYPE",
            "DD_TABLENAME", "DD_FIELDNAME", "DD_DATAELEMENTNAME", "TECH_DESC"};
}

void TSiebelExtractorStep_ViewField::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

// Reads one row per active field of an active business component. The join's target table comes
// from a subselect, so a join name without a matching S_JOIN row gives NULL and the field is still
// read; MapSourceRow then looks elsewhere for the table. The order keeps a component's fields
// together, and the sort by F.NAME decides their positions.
void TSiebelExtractorStep_ViewField::InitSourceSQL()
{
    const QString p = P();
    SetSourceSQL(QStringLiteral("SELECT B.ROW_ID AS B_ROW_ID, B.NAME AS B_NAME, B.TABLE_NAME AS DEFAULT_TABLE_NAME,"
                                "F.ROW_ID AS VIEWFIELD_ROW_ID, F.NAME AS VIEWFIELD_NAME,F.JOIN_NAME,F.READONLY,"
                                "F.MVLINK_NAME,F.DEST_FLD_NAME,(SELECT DEST_TBL_NAME from ") +
                 p + QStringLiteral("S_JOIN J where J.BUSCOMP_ID = F.BUSCOMP_ID AND J.NAME = F.JOIN_NAME") +
                 SiebelRepositoryAnd(QStringLiteral("J")) +
                 QStringLiteral(") AS JOIN_DEST_TABLE_NAME,F.COL_NAME AS FIELD_NAME,F.COMMENTS,F.CALCVAL,F.CALCULATED,"
                                "F.MULTI_VALUED,F.TYPE FROM ") +
                 p + QStringLiteral("S_FIELD F, ") + p + QStringLiteral("S_BUSCOMP B WHERE F.BUSCOMP_ID = B.ROW_ID ") +
                 SiebelRepositoryAnd(QStringLiteral("B")) + SiebelInactiveAnd(QStringLiteral("B")) +
                 SiebelRepositoryAnd(QStringLiteral("F")) + SiebelInactiveAnd(QStringLiteral("F")) +
                 QStringLiteral("%TESTA%ORDER BY B.ROW_ID, F.NAME"));
}

// Loads the data element of each stored field when the reorganisation will run, so that
// MapSourceRow can write it at once.
void TSiebelExtractorStep_ViewField::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    // The reorganisation gives a view field that refers to a table's field without data element the field's
    // (when that is not empty); the fields are all in the repository by now and nothing changes their data
    // elements before that pass, so the insert writes the value and the pass finds nothing to change.
    FFieldDataElements.reset();
    // A null map tells MapSourceRow to leave the data element of table fields empty.
    if (!ReorganisationFollows())
        return;
    FFieldDataElements = std::make_unique<QHash<QByteArray, QString>>();
    // Keys as stored, as the pass compares them; the few data element names are shared, not copied per field.
    QHash<QByteArray, QString> names;
    // Fields without a data element, NULL ones too, are not read, so a key that isn't found means
    // there is nothing to fill in.
    DacSQLiteCursor c(RepoConnection().Dac(), QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, DD_DATAELEMENTNAME "
                                                             "FROM DD_FIELD WHERE DD_DATAELEMENTNAME <> ''"));
    while (c.Next()) {
        // A name is turned into a QString the first time it appears; later fields with the same
        // name take that string, whose text QString shares between copies. A thousand fields with
        // one data element hold its text once.
        const QByteArray name = c.Utf8(2).toByteArray();
        auto n = names.constFind(name);
        if (n == names.cend())
            n = names.insert(name, c.Str(2));
        FFieldDataElements->insert(FieldKey(c.Utf8(0), c.Utf8(1)), *n);
    }
}

// Sorts each source field into one of four cases: calculated, multi-valued, badly defined, or a
// column of a table. Only the last refers to a table and field; the others stay calculated fields
// with a generic data element. The result is worked out once and then written by the direct or the
// statement path.
void TSiebelExtractorStep_ViewField::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // FDesc marks the first row. The type codes and the counters are set here too, so a new run
    // starts with fresh ones after the clean-up has reset FDesc.
    if (!FDesc) {
        FDesc = std::make_unique<TDD_ViewField_Desc>();
        FDescShort = FDesc->GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
        FDescLong = FDesc->GetAttributeLinkObjByAttrLinkName(QStringLiteral("LONG_DESC"));
        if (Direct()) {
            FIndexesAside = std::make_unique<TIndexesAside>(
                RepoConnection(), QStringList{"DD_VIEWFIELD", "DD_VIEWFIELD_DESC"});
            // The Row() call below must give its values in the order of these names.
            FDirectRows = std::make_unique<TDirectInsert>(
                RepoConnection(), *AEntObj,
                QStringList{"DD_VIEWTYPE", "DD_VIEWNAME", "DD_VIEWFIELDNAME", "POSIT", "DD_VIEWFIELDTYPE",
                            "DD_TABLENAME", "DD_FIELDNAME", "DD_DATAELEMENTNAME", "TECH_DESC"});
            FDirectDescs = std::make_unique<TDirectInsert>(
                RepoConnection(), *FDesc,
                QStringList{"DD_VIEWTYPE", "DD_VIEWNAME", "DD_VIEWFIELDNAME", "DD_LANGUAGE_ID", "SHORT_DESC",
                            "LONG_DESC"});
        } else
            FDescStmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, AArrayStmts);
        FTypeCodes = SiebelDataTypes(true);
        FBusComp.clear();
        FPosit = 1;
    }
    const QString busComp = Column("B_ROW_ID");
    // Counts by the component's ROW_ID and not by its name, so components with equal names each
    // start at 1.
    FPosit = busComp == FBusComp ? FPosit + 1 : 1;
    FBusComp = busComp;
    // Has to give the same name as the view step, which passes the same arguments.
    const QString view = SiebelObjectName(Column("B_NAME"), busComp, true, QStringLiteral("BC"));
    const QString fieldName = Column("VIEWFIELD_NAME");
    const QString rowId = Column("VIEWFIELD_ROW_ID");
    const QString name = SiebelObjectName(fieldName, rowId, true, QStringLiteral("BCFLD"));
    TTech_Desc_Memo memo;
    memo.AddParam(QStringLiteral("ROW_ID"), rowId);
    if (Column("READONLY").trimmed() == u"Y")
        memo.AddParam(QStringLiteral("READONLY"), QStringLiteral("Y"));
    const QString type = Column("TYPE").trimmed().toUpper();
    // FTypeCodes is searched with the upper-case code; a type not found there, an empty one too,
    // gets the generic name for DTYPE_UNKNOWN.
    const QString generic = SiebelGenericName(FTypeCodes.contains(type) ? type : QStringLiteral("DTYPE_UNKNOWN"));
    const QString field = Column("FIELD_NAME").trimmed();
    const QString joinTable = Column("JOIN_DEST_TABLE_NAME").trimmed();
    const QString join = Column("JOIN_NAME").trimmed();
    const QString defaultTable = Column("DEFAULT_TABLE_NAME").trimmed();
    // The start values fit a calculated field; only the last branch below changes them. The
    // branches' order counts: a field flagged both as calculated and as multi-valued is treated as
    // calculated.
    TDD_ViewFieldType kind = TDD_ViewFieldType::dd_vft_Calc;
    QString table, dataElement = generic;
    // A NULL flag counts as "not N", as the flags are compared.
    if (Column("CALCULATED").trimmed() != u"N")
        memo.AddParam(QStringLiteral("CALC_EXPR"), Column("CALCVAL"));
    else if (Column("MULTI_VALUED").trimmed() != u"N") {
        // The link and its target field are recorded singly and as an expression: link "Addresses"
        // with target "City" gives "Addresses / City".
        const QString link = Column("MVLINK_NAME");
        const QString dest = Column("DEST_FLD_NAME");
        memo.AddParam(QStringLiteral("MVLINK_NAME"), link);
        memo.AddParam(QStringLiteral("DEST_FLD_NAME"), dest);
        memo.AddParam(QStringLiteral("CALC_EXPR"), link + QStringLiteral(" / ") + dest);
    } else if (field.isEmpty() || (joinTable.isEmpty() && join.isEmpty() && defaultTable.isEmpty()))
        memo.AddParam(QStringLiteral("ERP_DATA_ERROR"), QStringLiteral("Parent Field not propertly defined"));
    else {
        kind = TDD_ViewFieldType::dd_vft_toTable;
        // The join's target table comes first, then the join name itself taken as a table name,
        // last the component's own table. With join name S_X and no target found, the table is S_X
        // even when the component has a table of its own. The check above makes sure that one of
        // the three is filled.
        table = !joinTable.isEmpty() ? joinTable : !join.isEmpty() ? join : defaultTable;
        // A table field must not keep the generic data element: it takes the one of the field it
        // refers to, or none.
        dataElement.clear();
        // Table and field are turned into UTF-8, the form in which the map's keys were read. The
        // comparison is exact, so names differing in case don't match.
        if (FFieldDataElements)
            if (const auto d = FFieldDataElements->constFind(FieldKey(table.toUtf8(), field.toUtf8()));
                d != FFieldDataElements->cend())
                dataElement = *d;
    }
    const QString techDesc = TechDesc(memo);
    const QString shortDesc = LimitedText(*FDescShort, fieldName);
    const QString comments = Column("COMMENTS");
    // The limit applies to the text with its prefix, so the prefix takes room from the comment. An
    // empty comment gives no text at all rather than a bare prefix.
    const QString longDesc = comments.isEmpty() ? QString() : LimitedText(*FDescLong, QStringLiteral("COMMENT: ") + comments);
    if (FDirectRows) {
        static const QString viewType = TDD_ViewType_Enum::TypeToString(TDD_ViewType::dd_viewtype_BO1);
        // Without a table the column name is held back too: a calculated field may have a COL_NAME
        // in the source, but a field name alone would refer to nothing.
        FDirectRows->Row(viewType, view, name, FPosit, TDD_ViewFieldType_Enum::TypeToString(kind), table,
                         table.isEmpty() ? QString() : field, dataElement, techDesc);
        FDirectDescs->Row(viewType, view, name, DefaultRepoLanguageID(), shortDesc, longDesc);
        // Written; the template's move has nothing left to write.
        ASkip = true;
        return;
    }
    auto& vf = static_cast<TDD_ViewField&>(*AEntObj);
    vf.ClearAllAttrValues();
    vf.SetDD_VIEWNAME(view);
    vf.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
    vf.SetDD_VIEWFIELDNAME(name);
    vf.SetPOSIT(FPosit);
    vf.SetDD_VIEWFIELDTYPE(kind);
    // The same rule as on the direct path: table and field are set together or not at all.
    if (!table.isEmpty()) {
        vf.SetDD_TABLENAME(table);
        vf.SetDD_FIELDNAME(field);
    }
    // After the clearing above, an attribute not set here stays without a value from the row
    // before.
    if (!dataElement.isEmpty())
        vf.SetDD_DATAELEMENTNAME(dataElement);
    vf.SetTECH_DESC(techDesc);
    FDesc->ClearAllAttrValues();
    FDesc->SetDD_VIEWNAME(view);
    FDesc->SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_BO1);
    FDesc->SetDD_VIEWFIELDNAME(name);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    FDescShort->SetAsString(shortDesc);
    // LONG_DESC is left as cleared when the source has no comment.
    if (!comments.isEmpty())
        FDescLong->SetAsString(longDesc);
    FDescStmts->DBWriteDirect(*FDesc, kInsert);
}

// Rows held by the direct writers are written before the indexes come back, so those are built
// over the complete tables.
void TSiebelExtractorStep_ViewField::AfterMoveLoop(TEntityObjKW*)
{
    for (TDirectInsert* d : {FDirectRows.get(), FDirectDescs.get()})
        if (d)
            d->Flush();
    if (FIndexesAside)
        FIndexesAside->Restore();
}

// Runs after a failure as well, when some of these may never have been made. The links are cleared
// before FDesc, into which they point, and the data element map is freed because the next
// BeforeMoveLoop loads it anew.
void TSiebelExtractorStep_ViewField::AfterMoveCleanup()
{
    FIndexesAside.reset();
    FDirectRows.reset();
    FDirectDescs.reset();
    FDescStmts.reset();
    FDescShort = FDescLong = nullptr;
    FDesc.reset();
    FBusComp.clear();
    FFieldDataElements.reset();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}
