/*
 * Keeps a replaceable factory for relation links and fills in-memory datasets as they open. An
 * assist list builds and opens a query while its field definitions are made, and holds it until
 * AfterOpen copies the rows, sorts them and makes the fields read-only; closing the rows drops a
 * query that is still held. The primary-key dataset instead gives an empty dataset one blank row
 * when it opens. Both AfterOpen handlers end on the first row.
 */
#include "datasets/kwDBTables.h"

#include "datasets/kwDBTablesRelatLink.h"
#include "metaobjects/kwMetObj.h"

namespace {

using Opt = TOptDataSetKW;

TRelatLinkClassKW& RegisteredRelatLinkClass()
{
    static TRelatLinkClassKW linkClass = [](db::DataSet& ADataSet) -> std::unique_ptr<TRelatLinkKW> {
        return std::make_unique<TDBRelatLinkKW>(ADataSet);
    };
    return linkClass;
}

} // namespace

TRelatLinkClassKW DBRelatLinkClass()
{
    return RegisteredRelatLinkClass();
}

TRelatLinkClassKW SetDBRelatLinkClass(TRelatLinkClassKW AClass)
{
    // Hands back the factory that was in force, so a caller can put it back later.
    return std::exchange(RegisteredRelatLinkClass(), std::move(AClass));
}

// --- TInMemDataSetKW

TOptDataSetKWSet TInMemDataSetKW::DefaultOptionsKW() const
{
    return {Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogEditFormat,
            Opt::ogDisplayFormat,      Opt::ogFormat,        Opt::ogUseApplMarkRequiredFields};
}

// --- TAssistInMemKW

TAssistInMemKW::~TAssistInMemKW()
{
    Close();
}

TOptDataSetKWSet TAssistInMemKW::DefaultOptionsKW() const
{
    return {Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogDisplayFormat};
}

void TAssistInMemKW::CreateLoadQuery()
{
    TSchemabankKW& bank = *Schemabank();
    auto query = std::make_unique<TQueryKW>();
    query->SetName(Name() + QStringLiteral("_LoadQry"));
    query->SetMetaSource(MetaSource());
    query->SetConnectionName(bank.ConnectionName());
    query->SetMetaEntity(MetaEntity());
    query->SetOrderFieldNames(IndexFieldNames());
    query->SetRequestLive(false);
    query->SetMetaEntityView(MetaEntityView());
    QStringList plus{QStringLiteral("SELECT %FListEntityView FROM %EntityName")};
    if (bank.OnAddAssistWhere) {
        QString where;
        bank.OnAddAssistWhere(MetaEntity(), nullptr, nullptr, MetaEntityView(), where);
        // A hook that leaves only blanks adds no line, since a bare WHERE would make the statement
        // invalid.
        if (!S_Trim(where).isEmpty())
            plus << QStringLiteral("WHERE ") + where;
    }
    plus << QStringLiteral("ORDER BY %OrderFList");
    query->SetSQLPlus(plus);
    oLoadQry = std::move(query);
}

void TAssistInMemKW::InitFieldDefs()
{
    SkemaHelperImpl().CheckMetaLinkActive();
    CreateLoadQuery();
    try {
        // The query stays open after the fields are defined, because AfterOpen copies its rows; if
        // either step fails it is dropped and the exception goes on.
        oLoadQry->Open();
        TMetaInMemDataSetBaseKW::InitFieldDefs();
    } catch (...) {
        oLoadQry.reset();
        throw;
    }
}

void TAssistInMemKW::CloseRows()
{
    oLoadQry.reset();
    TMetaInMemDataSetBaseKW::CloseRows();
}

void TAssistInMemKW::DoEvent(db::DataSetEvent AEvent)
{
    if (AEvent != db::DataSetEvent::AfterOpen) {
        TMetaInMemDataSetBaseKW::DoEvent(AEvent);
        return;
    }
    // Moving the query into a local empties oLoadQry and destroys the query when this if ends, so
    // a load is copied once.
    if (const std::unique_ptr<TQueryKW> load = std::move(oLoadQry); load && load->Active()) {
        CopyRecordsFromDataset(*load, 0);
        First();
    }
    SyncIndexFields();
    for (int i = 0; i < Fields().Count(); ++i)
        Fields()[i].SetReadOnly(true);
    const TSchemabankKW* bank = Schemabank();
    if (!SkemaHelperImpl().HasOption(Opt::ogNotMetaAware) && bank && bank->OnAssistResolveInMemLoaded)
        bank->OnAssistResolveInMemLoaded(MetaEntity(), this, Owner());
    // The order is tested after the hook has run, as the hook may have added or changed rows.
    if (!IsSortedByIndexFields())
        SortByIndexFields();
    TMetaInMemDataSetBaseKW::DoEvent(AEvent);
    First();
}

// --- TPKInMemDataSetKW

TOptDataSetKWSet TPKInMemDataSetKW::DefaultOptionsKW() const
{
    return {Opt::ogMetaNotConnectWarn, Opt::ogResolveActive, Opt::ogEditFormat, Opt::ogDisplayFormat, Opt::ogFormat};
}

void TPKInMemDataSetKW::DoEvent(db::DataSetEvent AEvent)
{
    // The base event comes first, so rows added by its handlers count and no blank one is appended
    // beside them.
    TMetaInMemDataSetBaseKW::DoEvent(AEvent);
    if (AEvent != db::DataSetEvent::AfterOpen)
        return;
    if (IsEmpty()) {
        Append();
        Post();
    }
    First();
}
