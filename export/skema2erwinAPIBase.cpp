// What the erwin API bridges share.
#include "skema2erwinAPIBase.h"

#include "skema2AutomationSupport.h"

using namespace skema2auto;

// Carries an export through its erwin session and writes properties and objects on behalf of the
// bridges built on it. A bridge first sets FApps and FPersistenceUnit; RunInSession then fills
// FSession, iTransactionID and FModelObjects, and the setters, AddChild and Find work through
// those, so AddChild and Find have no collection to work on before RunInSession has started.
// Objects are tied together by id strings kept on the source model, which Find turns back into
// handles. CloseErwinModel gives the handles back and sets them to 0, and ReleaseErwinAPI drops
// the application after that.
int ErwinCardinality(TDD_RelatCardinalityType ACardinality)
{
    switch (ACardinality) {
    case TDD_RelatCardinalityType::dd_relat_cardin_type_ZM: return -3;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: return -2;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: return -1;
    default: return 1;
    }
}

int ErwinNoNulls(TDD_RelatCardinalityType ACardinality)
{
    return ACardinality == TDD_RelatCardinalityType::dd_relat_cardin_type_1M ||
                   ACardinality == TDD_RelatCardinalityType::dd_relat_cardin_type_E1
               ? 101
               : 100;
}

TSkema2ErwinAPIBase::~TSkema2ErwinAPIBase()
{
    // An exception leaving a destructor would end the program, so a failed release is dropped
    // here.
    try {
        ReleaseErwinAPI();
    } catch (const std::exception&) {
    }
}

void TSkema2ErwinAPIBase::SetText(TAutoHandle AObject, const QString& AName, const QString& AValue)
{
    FApps->SetProperty(AObject, AName, U8(0), U8(tcText), AValue);
}

void TSkema2ErwinAPIBase::SetRef(TAutoHandle AObject, const QString& AName, const QString& AObjectID, int AValueIndex)
{
    // A plain reference passes its index as U8(0), while a list position goes as I32, so position
    // 0 and no position differ by type and not by value.
    FApps->SetProperty(AObject, AName, AValueIndex < 0 ? U8(0) : I32(AValueIndex), U8(tcRef), AObjectID);
}

void TSkema2ErwinAPIBase::SetNumber(TAutoHandle AObject, const QString& AName, const QVariant& AValue)
{
    FApps->SetProperty(AObject, AName, U8(0), U8(tcNumber), AValue);
}

void TSkema2ErwinAPIBase::SetFlag(TAutoHandle AObject, const QString& AName)
{
    FApps->SetProperty(AObject, AName, U8(0), U8(tcFlag), U8(1));
}

TAutoHandle TSkema2ErwinAPIBase::AddChild(TAutoHandle AParent, const QString& AClassName)
{
    return FApps->AddObject(FApps->Collect(FModelObjects, AParent), AClassName);
}

TAutoHandle TSkema2ErwinAPIBase::Find(const QString& AObjectID) { return FApps->FindObject(FModelObjects, AObjectID); }

void TSkema2ErwinAPIBase::SaveErwinModel()
{
    try {
        FApps->SavePersistenceUnit(FPersistenceUnit, FERPModelExport.TargetFileName, QStringLiteral("OVF=Yes"));
    } catch (const std::exception& e) {
        FERPModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                   QStringLiteral("Failed to save the ERwin Model (perhaps opened by another Application?)!"),
                                                   true, ErrText(e));
        // The caller must not go on as if the file had been written, so the logged error is raised
        // again.
        throw;
    }
}

void TSkema2ErwinAPIBase::CloseErwinModel()
{
    if (!FApps)
        return;
    // The session goes before the persistence unit it was opened on, and the handles are released
    // last because the calls above still use them.
    if (FSession)
        FApps->RemoveSession(FSession);
    if (FPropertyBag)
        FApps->PropertyBagClear(FPropertyBag);
    FApps->ClearPersistenceUnits();
    // Zeroing each released handle makes a second call harmless: it finds nothing left to remove
    // or release.
    for (TAutoHandle* h : {&FModelObjects, &FPersistenceUnit, &FSession, &FPropertyBag})
        if (*h) {
            FApps->Release(*h);
            *h = 0;
        }
}

void TSkema2ErwinAPIBase::ReleaseErwinAPI()
{
    if (!FApps)
        return;
    try {
        CloseErwinModel();
    } catch (const std::exception&) {
        // The application is dropped even when closing fails. The null FApps then makes later
        // calls return at once, whatever handles are still set.
        FApps.reset();
        throw;
    }
    FApps.reset();
}

QString TSkema2ErwinAPIBase::ErwinParentDomainName(TDomainKW_Type AType, const QString& AOther)
{
    switch (AType) {
    case TDomainKW_Type::DomainKW_Type_String: return QStringLiteral("String");
    case TDomainKW_Type::DomainKW_Type_Float:
    case TDomainKW_Type::DomainKW_Type_Integer: return QStringLiteral("Number");
    case TDomainKW_Type::DomainKW_Type_Date:
    case TDomainKW_Type::DomainKW_Type_Time:
    case TDomainKW_Type::DomainKW_Type_DateTime: return QStringLiteral("Datetime");
    case TDomainKW_Type::DomainKW_Type_Blob:
    case TDomainKW_Type::DomainKW_Type_Memo: return QStringLiteral("Blob");
    default: return AOther;
    }
}

void TSkema2ErwinAPIBase::RunInSession(const QString& APrefix, const std::function<void()>& AWrite)
{
    FSession = FApps->AddSession();
    UpdateLogListStatusText(APrefix + QStringLiteral("open session ..."));
    FApps->OpenSession(FSession, FPersistenceUnit);
    // The guard is set up after OpenSession, so a session that failed to open is not closed here;
    // CloseErwinModel still removes it, since FSession is already set.
    TFinally closeSession([this, APrefix] {
        UpdateLogListStatusText(APrefix + QStringLiteral("close session ..."));
        FApps->CloseSession(FSession);
    });
    iTransactionID = FApps->BeginTransaction(FSession);
    FModelObjects = FApps->ModelObjects(FSession);
    // AWrite has to commit iTransactionID itself, as nothing is committed after it returns.
    AWrite();
}

void TSkema2ErwinAPIBase::WriteViewRelationships(TEntityGenERP* AView, const TViewRelatNames& ANames)
{
    for (int i = 0; i < AView->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* col = AView->GetAttributeLinks(i);
        TEntityGenERP* base = col->GetTrueViewParentEntity();
        if (!base)
            continue;
        const TAutoHandle attr = Find(col->Skema_Export_APIModelObjectID);
        QString relID;
        // Only the column that made the relationship carries its id, so the search starts at the
        // first column. If columns 0, 2 and 3 come from one table, column 0 makes the relationship
        // and both 2 and 3 find it at j = 0.
        for (int j = 0; j < i && relID.isEmpty(); ++j)
            if (AView->GetAttributeLinks(j)->GetTrueViewParentEntity() == base)
                relID = AView->GetAttributeLinks(j)->Skema_Export_APIModelViewRelatObjectID;
        if (relID.isEmpty()) {
            const TAutoHandle rel = FApps->AddObject(FModelObjects, ANames.RelationshipClass);
            SetText(rel, ANames.Type, QStringLiteral("Derived"));
            SetRef(rel, ANames.ChildEntity, AView->Skema_Export_APIModelObjectID);
            SetRef(rel, ANames.ParentEntity, base->Skema_Export_APIModelObjectID);
            relID = FApps->ObjectId(rel);
            col->Skema_Export_APIModelViewRelatObjectID = relID;
        }
        SetRef(attr, ANames.ParentRelationship, relID);
    }
}
