// The JD Edwards table step: "Tables.xml" into tables, fields and indexes.
#include "ExtractJDEDSteps.h"

struct TExtractorStepJDED_ReadTableXML::TRowPools
{
    TEntityObjPool<TDD_Field> Fields;
    TEntityObjPool<TDD_IndexItem> IndexItems;
};

// The step's five inserts when it writes directly, each made from the first object it writes.
struct TExtractorStepJDED_ReadTableXML::TDirectRows
{
    std::unique_ptr<TDirectInsert> Tables, TableDescs, Fields, Indexes, IndexItems;

    void Write(TADxConnectionKW& ARepo, std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj)
    {
        WriteDirectRow(ARepo, AInsert, AObj);
    }
    // Parents first, as the bulk statements send them.
    void Flush()
    {
        for (auto* insert : {&Tables, &TableDescs, &Fields, &Indexes, &IndexItems})
            if (*insert)
                (*insert)->Flush();
    }
};

void TExtractorStepJDED_ReadTableXML::SendPagesEarly(bool AAll)
{
    if (!FEarlyPages || (!AAll && FFieldsSinceSent < FFieldsBetweenPagesSent))
        return;
    FFieldsSinceSent = 0;
    FEarlyPages->Send();
    ++FPagesSentEarly;
}

TExtractorStepJDED_ReadTableXML::TExtractorStepJDED_ReadTableXML() = default;
TExtractorStepJDED_ReadTableXML::~TExtractorStepJDED_ReadTableXML() = default;

void TExtractorStepJDED_ReadTableXML::CreateWorkingObjects()
{
    FDD_Table = std::make_unique<TDD_Table>();
    FDD_Table_Desc = std::make_unique<TDD_Table_Desc>();
    FDD_FieldList = std::make_unique<TDD_FieldList>();
    FDD_IndexList = std::make_unique<TDD_IndexList>();
    FPools = std::make_unique<TRowPools>();
    FDD_TableCachedStmt = NewStmts(TableBatch);
    FDD_Table_DescCachedStmt = NewStmts(TableBatch, FDD_TableCachedStmt.get());
    FDD_FieldCachedStmt = NewStmts(TableBatch * 20, FDD_TableCachedStmt.get());
    FDD_IndexCachedStmt = NewStmts(TableBatch * 2, FDD_TableCachedStmt.get());
    FDD_IndexItemCachedStmt = NewStmts(TableBatch * 4, FDD_TableCachedStmt.get());
}

void TExtractorStepJDED_ReadTableXML::FreeWorkingObjects()
{
    // Children first: a set must not outlive the parent it names.
    FDD_IndexItemCachedStmt.reset();
    FDD_IndexCachedStmt.reset();
    FDD_FieldCachedStmt.reset();
    FDD_Table_DescCachedStmt.reset();
    FDD_TableCachedStmt.reset();
    FDD_IndexList.reset();
    FDD_FieldList.reset();
    FPools.reset();
    FDD_Table_Desc.reset();
    FDD_Table.reset();
}

// The domain sync after the loads sets each field's domain to its data element's as stored (none without one,
// names compared byte for byte on SQLite); when it follows, the inserts write that value and the sync changes
// nothing. The data elements are all loaded by the steps before this one.
void TExtractorStepJDED_ReadTableXML::ReadDataElementDomains()
{
    FDomainOf.clear();
    FDomainByNo.clear();
    FRepairedDataElements.clear();
    FWriteDomains = !IsTestRun() && SetBasedWays() && FieldDomainsSyncedLater();
    if (!FWriteDomains)
        return;
    DacSQLiteCursor c(RepoConnection().Dac(), QStringLiteral("SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME FROM "
                                                             "DD_DATAELEMENT WHERE DD_DOMAINNAME IS NOT NULL"));
    while (c.Next())
        FDomainOf.insert(c.Str(0), c.Str(1));
}

// A refused field's repair creates its data element when it is missing: the fields of that name written
// before (and after) it take the new element's domain, as the sync would give them.
void TExtractorStepJDED_ReadTableXML::SyncDomainsOfRepairedFields()
{
    if (!FWriteDomains || FRepairedDataElements.isEmpty())
        return;
    DacSQLiteCursor c(RepoConnection().Dac(),
                      QStringLiteral("UPDATE DD_FIELD SET DD_DOMAINNAME=(SELECT D.DD_DOMAINNAME FROM DD_DATAELEMENT D "
                                     "WHERE D.DD_DATAELEMENTNAME=?1) WHERE DD_DATAELEMENTNAME=?1"));
    for (const QString& name : std::as_const(FRepairedDataElements)) {
        c.BindText(1, name);
        while (c.Next()) {
        }
        c.Reset();
    }
    FRepairedDataElements.clear();
}

// The fields come in table order, their data elements and domains in no order: each row would move through
// both secondary indexes of DD_FIELD at a random place. In the set-based ways the indexes that refuse no row
// (the non-unique ones) are dropped for the load and built once from the loaded rows with their own
// statements; a failure builds them again as well.
bool TExtractorStepJDED_ReadTableXML::DropFieldIndexes()
{
    FDroppedFieldIndexes.clear();
    if (IsTestRun() || !SetBasedWays())
        return false;
    QList<QPair<QString, QString>> indexes;
    {
        DacSQLiteCursor c(
            RepoConnection().Dac(),
            QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m JOIN pragma_index_list('DD_FIELD') i "
                           "ON i.name=m.name WHERE m.type='index' AND i.\"unique\"=0 AND m.sql IS NOT "
                           "NULL ORDER BY m.name"));
        while (c.Next())
            indexes.append({c.Str(0), c.Str(1)});
    }
    // Only what is gone is remembered: a failure part way builds back just those.
    for (const auto& index : std::as_const(indexes)) {
        ExecRepoSQL(QStringLiteral("DROP INDEX ") + index.first);
        FDroppedFieldIndexes.append(index);
    }
    return !FDroppedFieldIndexes.isEmpty();
}

void TExtractorStepJDED_ReadTableXML::RecreateFieldIndexes(bool AThrow)
{
    const auto indexes = std::exchange(FDroppedFieldIndexes, {});
    for (const auto& [name, sql] : indexes)
        try {
            ExecRepoSQL(sql);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Failed to create the index ") + name, QString::fromUtf8(e.what()));
            if (AThrow)
                throw;
        }
}

// What the plain rows need to be written as the objects are: the longest text of each attribute the reader
// fills, the values the objects give their fixed columns, the positions of the columns in the inserts.
struct TExtractorStepJDED_ReadTableXML::TPlainWrites
{
    TPlainLengths Lengths{};
    int DescLength = 0;
    bool Utf8 = false;
    QString TableType, Language, Yes, No, UniqueType, OtherType, NotDescending;
    struct
    {
        int Name, Type, Physical, Info1, Info2;
    } Table{};
    struct
    {
        int Name, Language, Short;
    } Desc{};
    struct
    {
        int Table, Name, Posit, Key, Mandatory, DataElement, Domain;
    } Field{};
    struct
    {
        int Table, Name, Type;
    } Index{};
    struct
    {
        int Table, Index, Posit, Field, Descending;
    } Item{};
    // The fields in the order the repository objects' sort gives them.
    TObjectListKW<TJDETableRows::TField> Order{false};
    std::vector<TJDETableRows::TField> Sorted;
};

namespace {

int DomainLength(TEntityObjKW& AObj, const char* AAttr)
{
    const TAttributeLinkObjKW* a = Attr(AObj, AAttr);
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

// The lengths of the texts the plain rows take, as fresh objects of their tables give them.
TExtractorStepJDED_ReadTableXML::TPlainLengths ObjectLengths()
{
    TDD_Table table;
    TDD_Table_Desc desc;
    TDD_Field field;
    TDD_Index index;
    TDD_IndexItem item;
    using T = TExtractorStepJDED_ReadTableXML::TPlainText;
    const std::pair<T, int> lengths[] = {
        {T::TableName, DomainLength(table, "DD_TABLENAME")},
        {T::Desc, DomainLength(desc, "SHORT_DESC")},
        {T::SysCode, DomainLength(table, "TEMP_EXTRACT_INFO1")},
        {T::SqlName, DomainLength(table, "PHYSICAL_TABLENAME")},
        {T::Prefix, DomainLength(table, "TEMP_EXTRACT_INFO2")},
        {T::FieldName, DomainLength(field, "DD_FIELDNAME")},
        {T::DataElement, DomainLength(field, "DD_DATAELEMENTNAME")},
        {T::IndexName, DomainLength(index, "DD_INDEXNAME")},
        {T::ItemField, DomainLength(item, "DD_FIELDNAME")},
    };
    TExtractorStepJDED_ReadTableXML::TPlainLengths out{};
    for (const auto& [what, length] : lengths)
        out[size_t(what)] = length;
    return out;
}

} // namespace

bool TExtractorStepJDED_ReadTableXML::PreparePlainRows()
{
    auto p = std::make_unique<TPlainWrites>();
    TDD_Table table;
    TDD_Table_Desc desc;
    TDD_Field field;
    TDD_Index index;
    TDD_IndexItem item;
    using T = TPlainText;
    p->Lengths = ObjectLengths();
    // The table's name goes to every row of the table and the index's name to its columns: the objects check it
    // where it is first set, so the plain rows need every copy to hold what the first one holds.
    const int name = p->Lengths[size_t(T::TableName)];
    const auto holds = [](int ALength, int AOf) { return ALength <= 0 || (AOf > 0 && AOf <= ALength); };
    if (!holds(DomainLength(desc, "DD_TABLENAME"), name) || !holds(DomainLength(field, "DD_TABLENAME"), name) ||
        !holds(DomainLength(index, "DD_TABLENAME"), name) || !holds(DomainLength(item, "DD_TABLENAME"), name) ||
        !holds(DomainLength(item, "DD_INDEXNAME"), p->Lengths[size_t(T::IndexName)]))
        return false;
    p->DescLength = p->Lengths[size_t(T::Desc)];
    p->Utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    table.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    p->TableType = Attr(table, "DD_TABLETYPE")->AsString();
    // Without a default language the objects' way raises at the first table, as before.
    const TExtractLanguage* language = Extractor() ? Extractor()->ExtractLanguages().DefaultLanguage() : nullptr;
    if (!language)
        return false;
    desc.SetDD_LANGUAGE_ID(language->LanguageIDRepo);
    p->Language = desc.DD_LANGUAGE_ID();
    field.SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
    p->Yes = Attr(field, "KEY_FLAG")->AsString();
    field.SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
    p->No = Attr(field, "KEY_FLAG")->AsString();
    index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_AK);
    p->UniqueType = Attr(index, "DD_INDEXTYPE")->AsString();
    index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_IE);
    p->OtherType = Attr(index, "DD_INDEXTYPE")->AsString();
    item.SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    p->NotDescending = Attr(item, "DESCENDING")->AsString();

    // The inserts of fresh objects write the columns the objects' inserts write.
    TDirectRows& w = *FDirect;
    TADxConnectionKW& repo = RepoConnection();
    try {
        for (auto [insert, obj] : {std::pair{&w.Tables, static_cast<TEntityObjKW*>(&table)}, {&w.TableDescs, &desc},
                                   {&w.Fields, &field}, {&w.Indexes, &index}, {&w.IndexItems, &item}}) {
            *insert = TDirectInsert::ForObject(repo, *obj);
            TakeBackAllOnRefusal(repo, **insert);
            (*insert)->BindTextsInPlace();
        }
    } catch (const TDirectRefused&) {
        // The objects' way meets the same and goes back to the bulk statements.
        w = {};
        return false;
    }
    bool all = true;
    const auto column = [&all](TDirectInsert& AInsert, const char* AName) {
        const int c = AInsert.Column(QLatin1String(AName));
        all = all && c >= 0;
        return c;
    };
    p->Table = {column(*w.Tables, "DD_TABLENAME"), column(*w.Tables, "DD_TABLETYPE"),
                column(*w.Tables, "PHYSICAL_TABLENAME"), column(*w.Tables, "TEMP_EXTRACT_INFO1"),
                column(*w.Tables, "TEMP_EXTRACT_INFO2")};
    p->Desc = {column(*w.TableDescs, "DD_TABLENAME"), column(*w.TableDescs, "DD_LANGUAGE_ID"),
               column(*w.TableDescs, "SHORT_DESC")};
    p->Field = {column(*w.Fields, "DD_TABLENAME"),     column(*w.Fields, "DD_FIELDNAME"),
                column(*w.Fields, "POSIT"),            column(*w.Fields, "KEY_FLAG"),
                column(*w.Fields, "MANDATORY"),        column(*w.Fields, "DD_DATAELEMENTNAME"),
                column(*w.Fields, "DD_DOMAINNAME")};
    p->Index = {column(*w.Indexes, "DD_TABLENAME"), column(*w.Indexes, "DD_INDEXNAME"),
                column(*w.Indexes, "DD_INDEXTYPE")};
    p->Item = {column(*w.IndexItems, "DD_TABLENAME"), column(*w.IndexItems, "DD_INDEXNAME"),
               column(*w.IndexItems, "POSIT"), column(*w.IndexItems, "DD_FIELDNAME"),
               column(*w.IndexItems, "DESCENDING")};
    if (!all) {
        w = {};
        return false;
    }
    {
        // The objects' inserts write every active attribute, most of them null for a table read from the
        // file: a column the insert does not name takes its default, which is that null where there is none.
        const auto narrow = [&repo](std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj,
                                    std::initializer_list<int*> APositions) {
            QStringList names;
            for (const int* c : APositions)
                names << AInsert->Columns()[*c];
            DacSQLiteCursor info(repo.Dac(), QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE "
                                                            "dflt_value IS NOT NULL"));
            info.BindText(1, AObj.Entity()->Name());
            while (info.Next())
                if (AInsert->Columns().contains(info.Str(0)) && !names.contains(info.Str(0)))
                    return;
            AInsert = TDirectInsert::ForColumns(repo, AObj, names);
            TakeBackAllOnRefusal(repo, *AInsert);
            AInsert->BindTextsInPlace();
            int position = 0;
            for (int* c : APositions)
                *c = position++;
        };
        auto& t = p->Table;
        auto& d = p->Desc;
        auto& f = p->Field;
        auto& x = p->Index;
        auto& i = p->Item;
        narrow(w.Tables, table, {&t.Name, &t.Type, &t.Physical, &t.Info1, &t.Info2});
        narrow(w.TableDescs, desc, {&d.Name, &d.Language, &d.Short});
        narrow(w.Fields, field, {&f.Table, &f.Name, &f.Posit, &f.Key, &f.Mandatory, &f.DataElement, &f.Domain});
        narrow(w.Indexes, index, {&x.Table, &x.Name, &x.Type});
        narrow(w.IndexItems, item, {&i.Table, &i.Index, &i.Posit, &i.Field, &i.Descending});
    }
    FPlain = std::move(p);
    FPlainRows = std::make_unique<TJDETableRows>();
    return true;
}

QString TExtractorStepJDED_ReadTableXML::PlainText(const TPlainLengths& ALengths, TPlainText AWhat, QString AValue)
{
    const int length = ALengths[size_t(AWhat)];
    if (length <= 0 || AValue.size() <= length)
        return AValue;
    // A description is cut to its column (the write cuts it further to the bytes a UTF-8 repository stores);
    // a name that does not fit is an error.
    if (AWhat == TPlainText::Desc)
        return S_TruncateToLength(AValue, length);
    // The object's own error for a text it cannot hold.
    switch (AWhat) {
    case TPlainText::TableName: TDD_Table().SetDD_TABLENAME(AValue); break;
    case TPlainText::Desc: TDD_Table_Desc().SetSHORT_DESC(AValue); break;
    case TPlainText::SysCode: TDD_Table().SetTEMP_EXTRACT_INFO1(AValue); break;
    case TPlainText::SqlName: TDD_Table().SetPHYSICAL_TABLENAME(AValue); break;
    case TPlainText::Prefix: TDD_Table().SetTEMP_EXTRACT_INFO2(AValue); break;
    case TPlainText::FieldName: TDD_Field().SetDD_FIELDNAME(AValue); break;
    case TPlainText::DataElement: TDD_Field().SetDD_DATAELEMENTNAME(AValue); break;
    case TPlainText::IndexName: TDD_Index().SetDD_INDEXNAME(AValue); break;
    case TPlainText::ItemField: TDD_IndexItem().SetDD_FIELDNAME(AValue); break;
    }
    return AValue;
}

TExtractorStepJDED_ReadTableXML::TPlainLengths TExtractorStepJDED_ReadTableXML::PlainLengths() const
{
    return FPlain ? FPlain->Lengths : TPlainLengths{};
}

// The file is read as the step would read it into plain rows on the parsing thread; what the step does not
// know yet (whether its repository takes direct writes, the inserts' columns) it checks when it runs and drops
// the read where it does not read that way. Nothing read ahead depends on the repository: the rows are plain
// values, their texts checked against the lengths of the tables' columns.
void TExtractorStepJDED_ReadTableXML::ReadTablesAhead()
{
    DropTablesAhead();
    if (!Selected() || IsTestRun() || !SetBasedWays())
        return;
    auto reader = std::make_unique<TJDEXMLTables>(this, ObjectLengths());
    if (reader->ReadAhead())
        FTablesAhead = std::move(reader);
}

void TExtractorStepJDED_ReadTableXML::DropTablesAhead()
{
    FTablesAhead.reset();
}

void TExtractorStepJDED_ReadTableXML::DoExtract()
{
    FPagesSentEarly = 0;
    LoadDirectFirst(QStringLiteral("The tables are read again and written through the bulk statements"),
                    [this](bool ADirect) { Load(ADirect); });
}

void TExtractorStepJDED_ReadTableXML::Load(bool ADirect)
{
    FDroppedFieldIndexes.clear();
    CreateWorkingObjects();
    if (ADirect) {
        FDirect = std::make_unique<TDirectRows>();
        HoldNotes();
    }
    auto forget = qScopeGuard([this] {
        FDomainOf.clear();
        FDomainByNo.clear();
        FRepairedDataElements.clear();
        FPlainRows.reset();
        FPlain.reset();
        FDirect.reset();
        // After the transaction's end: the flushing thread is stopped (its flush, if any, finished).
        FEarlyPages.reset();
        ForgetNotes();
    });
    if (FDirect)
        PreparePlainRows();
    // A read begun ahead is taken by the first load only, and only where it reads the same plain rows.
    std::unique_ptr<TJDEXMLTables> ahead = std::exchange(FTablesAhead, nullptr);
    if (ahead && (!FPlainRows || ahead->Lengths() != FPlain->Lengths))
        ahead.reset();
    ReadDataElementDomains();
    // One transaction over the load and the index builds: what a failure leaves is committed with its
    // indexes, as the load alone would leave it.
    TSQLiteRepoWriteScope scope(*this);
    try {
        DropFieldIndexes();
        FFieldsSinceSent = 0;
        if (FDirect && FPlainRows && DacSQLiteCursor::Handle(RepoConnection().Dac()))
            FEarlyPages = std::make_unique<DacSQLitePageHandOver>(RepoConnection().Dac());
        RunReader<TJDEXMLTables>(
            this,
            {FDD_TableCachedStmt.get(), FDD_Table_DescCachedStmt.get(), FDD_FieldCachedStmt.get(),
             FDD_IndexCachedStmt.get(), FDD_IndexItemCachedStmt.get()},
            [this] { FreeWorkingObjects(); }, std::move(ahead));
        if (FDirect)
            FDirect->Flush();
        // The rows' pages go to the disk while the indexes are built.
        SendPagesEarly(true);
    } catch (const TDirectRefused&) {
        // The scope takes back everything written, the dropped indexes with it.
        FDroppedFieldIndexes.clear();
        throw;
    } catch (...) {
        // What was read before the error is written, as the bulk statements write their pending rows.
        if (FDirect) {
            try {
                FDirect->Flush();
            } catch (const TDirectRefused&) {
                FDroppedFieldIndexes.clear();
                throw;
            }
        }
        GiveNotes();
        RecreateFieldIndexes(false);
        CommitAfterError(scope);
        throw;
    }
    GiveNotes();
    try {
        RecreateFieldIndexes(true);
        SyncDomainsOfRepairedFields();
    } catch (...) {
        // The rows read stay, as they did when the load was committed on its own.
        CommitAfterError(scope);
        throw;
    }
    scope.Commit();
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_Table());
    LogRepoRecordCount(TDD_Table_Desc());
    LogRepoRecordCount(TDD_Field());
    LogRepoRecordCount(TDD_Index());
    LogRepoRecordCount(TDD_IndexItem());
}

void TExtractorStepJDED_ReadTableXML::TakePlainRows(std::unique_ptr<TJDETableRows> ARows)
{
    FPlainRows = std::move(ARows);
}

void TExtractorStepJDED_ReadTableXML::TableObjsInit()
{
    if (FPlainRows) {
        FPlainRows->Clear();
        return;
    }
    FDD_Table->ClearAllAttrValues();
    FDD_Table->SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    FDD_Table_Desc->ClearAllAttrValues();
    FDD_Table_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    FPools->Fields.GiveBack(*FDD_FieldList);
    for (TDD_Index* i : *FDD_IndexList)
        FPools->IndexItems.GiveBack(*i->IndexItemList());
    FDD_IndexList->Clear(true);
}

std::unique_ptr<TDD_Field> TExtractorStepJDED_ReadTableXML::NewField()
{
    return FPools->Fields.Take();
}

std::unique_ptr<TDD_IndexItem> TExtractorStepJDED_ReadTableXML::NewIndexItem()
{
    return FPools->IndexItems.Take();
}

void TExtractorStepJDED_ReadTableXML::ArrangePlainFieldsByPrimaryKey()
{
    std::vector<TJDETableRows::TField>& fields = FPlainRows->Fields;
    for (TJDETableRows::TField& f : fields)
        f.Key = false;
    const auto& indexes = FPlainRows->Indexes;
    const auto pk = std::find_if(indexes.cbegin(), indexes.cend(), [](const auto& i) { return i.PrimaryKey; });
    const int n = pk == indexes.cend() ? 0 : int(pk->Items.size());
    for (int i = 0; i < n; ++i) {
        const QString& name = pk->Items[size_t(i)].FieldName;
        const auto key = std::find_if(fields.begin(), fields.end(), [&name](const auto& f) { return f.Name == name; });
        if (key == fields.end()) {
            Note(QStringLiteral("Primary Key Index-Field not found for Table: ") + FPlainRows->Name +
                 QStringLiteral(" / FieldName: ") + name);
            continue;
        }
        key->Key = true;
        key->Posit = i - n;
    }
    if (fields.empty())
        return;
    // The list's own sort (not a stable one), so that fields of the same position keep the objects' order.
    TObjectListKW<TJDETableRows::TField>& order = FPlain->Order;
    order.Clear(false);
    for (TJDETableRows::TField& f : fields) {
        f.Posit += n;
        order.Add(&f);
    }
    order.SortList([](const TJDETableRows::TField* A, const TJDETableRows::TField* B) {
        return A->Posit < B->Posit ? -1 : (A->Posit > B->Posit ? 1 : 0);
    });
    std::vector<TJDETableRows::TField>& sorted = FPlain->Sorted;
    sorted.clear();
    int posit = 1;
    for (TJDETableRows::TField* f : order) {
        f->Posit = posit++;
        sorted.push_back(std::move(*f));
    }
    order.Clear(false);
    fields.swap(sorted);
}

void TExtractorStepJDED_ReadTableXML::WritePlainRows()
{
    ArrangeFieldsByPrimaryKey();
    const TJDETableRows& t = *FPlainRows;
    if (t.Fields.empty()) {
        Note(QStringLiteral("Table: ") + t.Name + QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    const TPlainWrites& p = *FPlain;
    TDirectRows& w = *FDirect;
    TDirectInsert& table = *w.Tables;
    table.NullRow();
    table.Text(p.Table.Name, t.Name);
    table.Text(p.Table.Type, p.TableType);
    table.Text(p.Table.Physical, t.SqlName);
    table.Text(p.Table.Info1, t.SysCode);
    table.Text(p.Table.Info2, t.Prefix);
    table.Write();
    TDirectInsert& desc = *w.TableDescs;
    desc.NullRow();
    desc.Text(p.Desc.Name, t.Name);
    desc.Text(p.Desc.Language, p.Language);
    // Cut to the column as the description objects are.
    desc.Text(p.Desc.Short, t.Desc.isEmpty() || p.DescLength <= 0
                                ? t.Desc
                                : (p.Utf8 ? S_TruncateToUTF8Length(t.Desc, p.DescLength) : S_TruncateToLength(t.Desc, p.DescLength)));
    desc.Write();
    TDirectInsert& field = *w.Fields;
    for (const TJDETableRows::TField& f : t.Fields) {
        field.NullRow();
        field.Text(p.Field.Table, t.Name);
        field.Text(p.Field.Name, f.Name);
        field.Int(p.Field.Posit, f.Posit);
        field.Text(p.Field.Key, f.Key ? p.Yes : p.No);
        field.Text(p.Field.Mandatory, f.Key ? p.Yes : p.No);
        field.Text(p.Field.DataElement, f.DataElement);
        if (FWriteDomains)
            if (const QString* d = FieldDomain(f.DataElement, f.DataElementNo))
                field.Text(p.Field.Domain, *d);
        field.Write();
    }
    FFieldsSinceSent += int(t.Fields.size());
    SendPagesEarly(false);
    TDirectInsert& index = *w.Indexes;
    TDirectInsert& item = *w.IndexItems;
    for (const TJDETableRows::TIndex& i : t.Indexes) {
        index.NullRow();
        index.Text(p.Index.Table, t.Name);
        index.Text(p.Index.Name, i.Name);
        index.Text(p.Index.Type, i.Unique ? p.UniqueType : p.OtherType);
        index.Write();
        for (const TJDETableRows::TIndexItem& c : i.Items) {
            item.NullRow();
            item.Text(p.Item.Table, t.Name);
            item.Text(p.Item.Index, c.IndexName);
            item.Int(p.Item.Posit, c.Posit);
            item.Text(p.Item.Field, c.FieldName);
            item.Text(p.Item.Descending, p.NotDescending);
            item.Write();
        }
    }
}

// FDomainOf is filled before the read and not changed during it, so pointers to its values stay valid.
const QString* TExtractorStepJDED_ReadTableXML::FieldDomain(const QString& ADataElement, int ANo)
{
    if (ANo < 0) {
        const auto d = FDomainOf.constFind(ADataElement);
        return d == FDomainOf.cend() ? nullptr : &*d;
    }
    if (size_t(ANo) >= FDomainByNo.size())
        FDomainByNo.resize(size_t(ANo) + 1);
    TDomainByNo& known = FDomainByNo[size_t(ANo)];
    if (!known.Known) {
        const auto d = FDomainOf.constFind(ADataElement);
        known = {true, d == FDomainOf.cend() ? nullptr : &*d};
    }
    return known.Domain;
}

void TExtractorStepJDED_ReadTableXML::ArrangeFieldsByPrimaryKey()
{
    if (FPlainRows) {
        ArrangePlainFieldsByPrimaryKey();
        return;
    }
    TDD_FieldList& fields = *FDD_FieldList;
    for (TDD_Field* f : fields) {
        f->SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
        f->SetMANDATORY(TDD_Yes_No::dd_boolean_No);
    }
    TDD_Index* pk = nullptr;
    for (TDD_Index* i : *FDD_IndexList)
        if (i->JDE_TempLoadFlagForPK) {
            pk = i;
            break;
        }
    const int n = pk ? pk->IndexItemList()->Count() : 0;
    for (int i = 0; i < n; ++i) {
        const QString name = (*pk->IndexItemList())[i]->DD_FIELDNAME();
        TDD_Field* key = fields.GetFieldByName(name);
        if (!key) {
            Note(QStringLiteral("Primary Key Index-Field not found for Table: ") + FDD_Table->DD_TABLENAME() +
                 QStringLiteral(" / FieldName: ") + name);
            continue;
        }
        key->SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
        key->SetMANDATORY(TDD_Yes_No::dd_boolean_Yes);
        key->SetPOSIT(i - n);
    }
    for (TDD_Field* f : fields)
        f->SetPOSIT(f->POSIT() + n);
    fields.ReNumberPosits(1);
}

void TExtractorStepJDED_ReadTableXML::TableObjsDBWrite()
{
    if (FPlainRows) {
        WritePlainRows();
        return;
    }
    ArrangeFieldsByPrimaryKey();
    if (FDD_FieldList->Count() == 0) {
        Note(QStringLiteral("Table: ") + FDD_Table->DD_TABLENAME() +
             QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    LimitDescTexts(*FDD_Table_Desc);
    for (TDD_Field* f : *FDD_FieldList)
        if (FWriteDomains)
            if (const auto d = FDomainOf.constFind(f->DD_DATAELEMENTNAME()); d != FDomainOf.cend())
                f->SetDD_DOMAINNAME(*d);
    if (FDirect) {
        TADxConnectionKW& repo = RepoConnection();
        FDirect->Write(repo, FDirect->Tables, *FDD_Table);
        FDirect->Write(repo, FDirect->TableDescs, *FDD_Table_Desc);
        for (TDD_Field* f : *FDD_FieldList)
            FDirect->Write(repo, FDirect->Fields, *f);
        for (TDD_Index* i : *FDD_IndexList) {
            FDirect->Write(repo, FDirect->Indexes, *i);
            for (TDD_IndexItem* item : *i->IndexItemList())
                FDirect->Write(repo, FDirect->IndexItems, *item);
        }
        return;
    }
    FDD_TableCachedStmt->DBWriteDirect(*FDD_Table, TEntityObjDBWriteMode::objdbInsert);
    FDD_Table_DescCachedStmt->DBWriteDirect(*FDD_Table_Desc, TEntityObjDBWriteMode::objdbInsert);
    for (TDD_Field* f : *FDD_FieldList)
        FDD_FieldCachedStmt->DBWriteDirect(*f, TEntityObjDBWriteMode::objdbInsert);
    for (TDD_Index* i : *FDD_IndexList) {
        FDD_IndexCachedStmt->DBWriteDirect(*i, TEntityObjDBWriteMode::objdbInsert);
        for (TDD_IndexItem* item : *i->IndexItemList())
            FDD_IndexItemCachedStmt->DBWriteDirect(*item, TEntityObjDBWriteMode::objdbInsert);
    }
}

void TExtractorStepJDED_ReadTableXML::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                          TADErrorAction& AAction, bool&)
{
    auto* field = dynamic_cast<TDD_Field*>(&AEntObj);
    if (field && ARetryLevel == 0) {
        if (FWriteDomains)
            FRepairedDataElements.insert(field->DD_DATAELEMENTNAME());
        field->CheckConstrainsForDataElementAndInsertIfNotExist(CurrentLogTreeMessage());
        AAction = TADErrorAction::eaRetry;
    } else
        AAction = TADErrorAction::eaSkip;
}

