// The erwin 4.1 export through erwin's automation API.
#include "skema2erwinAPI4.h"

#include "skema2AutomationSupport.h"

#include "utils/kwError.h"

using namespace skema2auto;

namespace {

const QString Prefix = QStringLiteral("Write to ER1: ");

// The switch has no default, so a compiler can warn about an index kind added to the enum later.
// Until it gets a case, such a kind yields an empty string.
QString KeyGroupType(TIndexKW_Type AType)
{
    switch (AType) {
    case TIndexKW_Type::IndexKW_Type_PK: return QStringLiteral("PK");
    case TIndexKW_Type::IndexKW_Type_AK: return QStringLiteral("AK1");
    case TIndexKW_Type::IndexKW_Type_IF: return QStringLiteral("IF1");
    case TIndexKW_Type::IndexKW_Type_IE: return QStringLiteral("IE1");
    }
    return {};
}

} // namespace

// Connects, creates, writes, saves and closes, with the steps sharing their handles through
// members. The guard is set only once the connection stands, and it calls ReleaseErwinAPI on the
// normal way out and on an exception alike. The last status text therefore appears just before the
// release.
void TSkema2ErwinAPI4::DoSkemaExport()
{
    UpdateLogListStatusText(Prefix + QStringLiteral("open ERwin API ..."));
    ConnectErwinAPI4();
    TFinally release([this] { ReleaseErwinAPI(); });
    CreateErwinModel();
    WriteErwinModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("save model ..."));
    SaveErwinModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("free model ..."));
    CloseErwinModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("close ERwin API ..."));
}

void TSkema2ErwinAPI4::ConnectErwinAPI4()
{
    try {
        FApps = AutomationFactory().CreateErwinApplication(QStringLiteral("{490B97E2-FCB8-11D2-90A1-0010A4F2AD9E}"));
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("ERwin API cannot be initialized correctly!\r\nsystem error: ") + ErrText(e) +
                        QStringLiteral("\r\nplease use the following syntax to register the API manually:\r\nregsvr32 FileName\r\n"
                                       "e.g. regsvr32 \"C:\\Program Files\\Computer Associates\\ERwin 4.x\\scapi.dll\""));
    }
    const QString version = FApps->Version();
    // This is a substring test, so a longer version text such as "4.1.0" passes. The guard in
    // DoSkemaExport does not exist yet at this point, so the application is dropped here before
    // the error is reported.
    if (!version.contains(QLatin1String("4.1"))) {
        FApps.reset();
        SchemabankError(QStringLiteral("ERwin API version is not compatible with this version of ") +
                        TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral("!\r\nInstalled ERwin API version: ") + version +
                        QStringLiteral("\r\nShould be ERwin API version: 4.1\r\n"));
    }
}

void TSkema2ErwinAPI4::CreateErwinModel()
{
    FPropertyBag = FApps->CreatePropertyBag(QStringLiteral("{490B9802-FCB8-11D2-90A1-0010A4F2AD9E}"));
    FApps->PropertyBagAdd(FPropertyBag, QStringLiteral("Model Type"), QStringLiteral("ERwin Logical Physical Model"));
    // Oracle with version 8 is the starting value and stays for any source other than SQL Server
    // and DB2. SQL Server replaces only the name and keeps the 8; DB2 replaces both.
    QString server = QStringLiteral("ORACLE");
    int version = 8;
    switch (SourceServerType(Meta())) {
    case TSQLServerTypeKW::SQLServerMSSQL: server = QStringLiteral("SQL Server"); break;
    case TSQLServerTypeKW::SQLServerDB2:
        server = QStringLiteral("DB2");
        version = 13;
        break;
    default: break;
    }
    FApps->PropertyBagAdd(FPropertyBag, QStringLiteral("Target Server"), server);
    FApps->PropertyBagAdd(FPropertyBag, QStringLiteral("Target Server Version"), U8(version));
    FPersistenceUnit = FApps->CreatePersistenceUnit(FPropertyBag);
}

void TSkema2ErwinAPI4::WriteErwinModel()
{
    RunInSession(Prefix, [this] { WriteErwinModelObjects(); });
}

// Writes the model in an order set by its references: the steps store the ids of new objects in
// the model, and later steps look them up. Attributes refer to domains, relationships to entities,
// key groups to attributes, view columns to table columns. A step moved ahead of the one it
// depends on would use an empty or outdated id.
void TSkema2ErwinAPI4::WriteErwinModelObjects()
{
    TModelsmithERP& meta = Meta();
    try {
        UpdateLogListStatusText(Prefix + QStringLiteral("domains ..."));
        for (int i = 0; i < meta.DomainsCount(); ++i)
            WriteErwinDomain(meta.GetDomains(i));
        // Visits either the tables or the views, yet passes the position in the whole entity list.
        // With a view in second place, the tables of a three-entity model report as 1 and 3.
        auto eachEntity = [&meta](bool AViews, const std::function<void(int, TEntityGenERP*)>& AStep) {
            for (int n = 0; n < meta.EntitiesCount(); ++n)
                if (meta.GetEntities(n)->IsView() == AViews)
                    AStep(n + 1, meta.GetEntities(n));
        };
        const auto status = [this](const QString& AKind, int ANumber, int AStep) {
            UpdateLogListStatusText(Prefix + AKind + u' ' + QString::number(ANumber) + QStringLiteral(" (step ") +
                                    QString::number(AStep) + QStringLiteral(") ..."));
        };
        eachEntity(false, [&](int n, TEntityGenERP* AEnt) {
            status(QStringLiteral("entity"), n, 1);
            WriteErwinEntity(AEnt, 1, false);
        });
        UpdateLogListStatusText(Prefix + QStringLiteral("relationships ..."));
        for (int i = 0; i < meta.RelatsCount(); ++i)
            WriteErwinRelationship(meta.GetRelats(i));
        UpdateLogListStatusText(Prefix + QStringLiteral("relationship members ..."));
        for (int i = 0; i < meta.RelatsCount(); ++i)
            WriteErwinRelationshipMembers(meta.GetRelats(i));
        UpdateLogListStatusText(Prefix + QStringLiteral("indexes ..."));
        eachEntity(false, [&](int, TEntityGenERP* AEnt) {
            for (int i = 0; i < AEnt->IndexesCount(); ++i)
                WriteErwinKeyGroup(AEnt->GetIndexes(i));
        });
        eachEntity(false, [&](int n, TEntityGenERP* AEnt) {
            status(QStringLiteral("entity"), n, 2);
            WriteErwinEntity(AEnt, 2, false);
        });
        eachEntity(true, [&](int n, TEntityGenERP* AEnt) {
            status(QStringLiteral("view"), n, 1);
            WriteErwinEntity(AEnt, 1, true);
        });
        // All views are created before the first view relationship is written, so a view that
        // builds on another view finds it already there.
        eachEntity(true, [&](int n, TEntityGenERP* AEnt) {
            status(QStringLiteral("view"), n, 2);
            WriteErwinEntity(AEnt, 2, true);
            WriteErwinViewRelationships(AEnt);
        });
        UpdateLogListStatusText(Prefix + QStringLiteral("subject areas ..."));
        for (int i = 0; i < meta.SubjectAreaList.SubjectAreasCount(); ++i)
            WriteErwinSubjectArea(*meta.SubjectAreaList.GetSubjectAreas(i));
        UpdateLogListStatusText(Prefix + QStringLiteral("commit transaction ..."));
        // The commit is the last call in the try block, so an exception from it leads to the
        // rollback as well.
        FApps->CommitTransaction(FSession, iTransactionID);
    } catch (const std::exception&) {
        // One transaction: a model that failed halfway leaves nothing in erwin.
        try {
            FApps->RollbackTransaction(FSession, iTransactionID);
        } catch (const std::exception&) {
        }
        throw;
    }
}

// Stores the id of the new domain, which WriteErwinAttributes needs as "Parent Domain". The source
// database's type text goes in unchanged on both the physical and the logical side.
void TSkema2ErwinAPI4::WriteErwinDomain(TDomainGenERP* ADom)
{
    const TAutoHandle obj = FApps->AddObject(FModelObjects, QStringLiteral("Domain"));
    SetText(obj, QStringLiteral("Domain Name"), ADom->Logical_UniqueName);
    SetText(obj, QStringLiteral("Physical Name"), ADom->Name());
    SetText(obj, QStringLiteral("Physical Domain Name"), ADom->Name());
    SetText(obj, QStringLiteral("Parent Domain"), ErwinParentDomainName(ADom->DomType(), QStringLiteral("<unknown>")));
    SetText(obj, QStringLiteral("Datatype"), ADom->DD_DataType_SourceDB);
    SetText(obj, QStringLiteral("Logical Datatype"), ADom->DD_DataType_SourceDB);
    if (ADom->LogicalModelOnly)
        SetFlag(obj, QStringLiteral("Logical Only"));
    SetText(obj, QStringLiteral("Domain Definition"), DescriptionOf(*ADom));
    ADom->Skema_Export_APIModelObjectID = FApps->ObjectId(obj);
}

// Called twice for each entity, at different times. Step 1 creates the object, stores its id and
// writes the columns. The second call expects the ids of the entity and its columns to exist and
// only adds the column definitions.
void TSkema2ErwinAPI4::WriteErwinEntity(TEntityGenERP* AEnt, int AStep, bool AIsView)
{
    if (AStep == 1) {
        const TAutoHandle obj = FApps->AddObject(FModelObjects, QStringLiteral("Entity"));
        if (AIsView) {
            SetText(obj, QStringLiteral("Name"), AEnt->Name());
            SetText(obj, QStringLiteral("Type"), QStringLiteral("View"));
        } else {
            SetText(obj, QStringLiteral("Name"), AEnt->Logical_UniqueName);
            SetText(obj, QStringLiteral("Type"), QStringLiteral("Independent"));
            SetText(obj, QStringLiteral("Physical Name"), AEnt->Name());
        }
        SetText(obj, QStringLiteral("Definition"), DescriptionOf(*AEnt));
        AEnt->Skema_Export_APIModelObjectID = FApps->ObjectId(obj);
        WriteErwinAttributes(AEnt, obj, AIsView);
        return;
    }
    Find(AEnt->Skema_Export_APIModelObjectID);
    for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
        SetText(Find(link->Skema_Export_APIModelObjectID), QStringLiteral("Definition"), DescriptionOf(*link));
    }
}

// Adds the columns as children of the entity object just created and stores each id in the column
// itself. Relationship members, key groups, definitions and view columns later reach the attribute
// by that id.
void TSkema2ErwinAPI4::WriteErwinAttributes(TEntityGenERP* AEnt, TAutoHandle AEntObject, bool AIsView)
{
    for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
        const TAutoHandle attr = AddChild(AEntObject, QStringLiteral("Attribute"));
        link->Skema_Export_APIModelObjectID = FApps->ObjectId(attr);
        SetText(attr, QStringLiteral("Name"), link->Logical_UniqueName);
        SetText(attr, QStringLiteral("Physical Name"), link->Name());
        SetText(attr, QStringLiteral("Type"), AIsView         ? QStringLiteral("Derived")
                                              : link->IsPKey() ? QStringLiteral("Primary Key")
                                                               : QStringLiteral("Non-Key"));
        if (link->Domain())
            SetRef(attr, QStringLiteral("Parent Domain"), link->Domain()->Skema_Export_APIModelObjectID);
        // Idx() counts from 0 and both order properties from 1, so the first column gets 1.
        SetNumber(attr, QStringLiteral("Physical Order"), I32(link->Idx() + 1));
        SetNumber(attr, QStringLiteral("Order"), I32(link->Idx() + 1));
        // Both tests come before the id of the source column is read; a view column that has no
        // source column stays unlinked.
        if (AIsView && link->AttributeLink() && link->GetTrueViewParentAttrLink())
            SetRef(attr, QStringLiteral("Parent Attribute"), link->GetTrueViewParentAttrLink()->Skema_Export_APIModelObjectID);
        if (!AIsView)
            SetNumber(attr, QStringLiteral("Null Option"), U8(link->Required() ? 1 : 0));
    }
}

// Both entities must already have their ids. The columns are not linked here but in
// WriteErwinRelationshipMembers, which needs the id stored at the end.
void TSkema2ErwinAPI4::WriteErwinRelationship(TRelatGenERP* ARelat)
{
    const TAutoHandle rel = FApps->AddObject(FModelObjects, QStringLiteral("Relationship"));
    SetText(rel, QStringLiteral("Type"), ARelat->IsIdentifying() ? QStringLiteral("Identifying") : QStringLiteral("Non-Identifying"));
    SetText(rel, QStringLiteral("Name"), ARelat->Name());
    SetRef(rel, QStringLiteral("Relationship Parent Entity"), ARelat->Entity_Parent()->Skema_Export_APIModelObjectID);
    SetRef(rel, QStringLiteral("Relationship Child Entity"), ARelat->Entity_Child()->Skema_Export_APIModelObjectID);
    QStringList desc;
    ARelat->FillDescription(desc, true, 0);
    SetText(rel, QStringLiteral("Note"), Joined(desc));
    SetNumber(rel, QStringLiteral("Cardinality"), I32(ErwinCardinality(ARelat->DD_Cardinality())));
    // In an identifying relationship the foreign key is part of the child's primary key and cannot
    // be null anyway, so only the other kind gets this property.
    if (!ARelat->IsIdentifying())
        SetNumber(rel, QStringLiteral("Relationship No Nulls"), I32(ErwinNoNulls(ARelat->DD_Cardinality())));
    ARelat->Skema_Export_APIModelObjectID = FApps->ObjectId(rel);
}

// Ties child columns to the relationship and to their parent columns. Suppose a child column
// belongs to relationships R1 and R2 and its FKeyRelat() is R1: for R1 the existing attribute is
// found and linked, while for R2 a further attribute with the same names is added to the child
// entity.
void TSkema2ErwinAPI4::WriteErwinRelationshipMembers(TRelatGenERP* ARelat)
{
    for (int i = 0; i < ARelat->RelatMembersCount(); ++i) {
        TRelatMemberGenERP* member = ARelat->GetRelatMembers(i);
        TAttributeLinkGenERP* child = member->AttrLink_Child();
        if (!child)
            continue;
        const bool migrated = child->FKeyRelat() == ARelat;
        const TAutoHandle attr = migrated ? Find(child->Skema_Export_APIModelObjectID)
                                          : AddChild(Find(ARelat->Entity_Child()->Skema_Export_APIModelObjectID), QStringLiteral("Attribute"));
        SetRef(attr, QStringLiteral("Parent Relationship"), ARelat->Skema_Export_APIModelObjectID);
        SetRef(attr, QStringLiteral("Parent Attribute"), member->AttrLink_Parent()->Skema_Export_APIModelObjectID);
        if (migrated)
            continue;
        // The column already came from another relationship: it is migrated a second time.
        SetText(attr, QStringLiteral("Name"), child->Logical_UniqueName);
        SetText(attr, QStringLiteral("Physical Name"), child->Name());
        SetText(attr, QStringLiteral("Type"), QStringLiteral("Non-Key"));
        if (child->Domain())
            SetRef(attr, QStringLiteral("Parent Domain"), child->Domain()->Skema_Export_APIModelObjectID);
        SetNumber(attr, QStringLiteral("Physical Order"), I32(child->Idx() + 1));
        SetNumber(attr, QStringLiteral("Order"), I32(child->Idx() + 1));
        // Set here because the second entity step reaches only the attribute whose id is stored in
        // the column, and the id of this added one is not stored.
        SetText(attr, QStringLiteral("Definition"), DescriptionOf(*child));
    }
}

// The key group is a child of its entity and its members are children of the group, so the entity
// and column ids must be set first. Positions start at 1 and follow the order of the index
// members.
void TSkema2ErwinAPI4::WriteErwinKeyGroup(TIndexGenERP* AIndex)
{
    const TAutoHandle kg = AddChild(Find(AIndex->Entity()->Skema_Export_APIModelObjectID), QStringLiteral("Key Group"));
    SetText(kg, QStringLiteral("Key Group Type"), KeyGroupType(AIndex->Typ()));
    SetText(kg, QStringLiteral("Name"), AIndex->Name());
    SetText(kg, QStringLiteral("Physical Name"), AIndex->Name());
    for (int i = 0; i < AIndex->IndexMembersCount(); ++i) {
        const TAutoHandle m = AddChild(kg, QStringLiteral("Key Group Member"));
        SetRef(m, QStringLiteral("Key Group Member Column"), AIndex->GetIndexMembers(i)->AttributeLink()->Skema_Export_APIModelObjectID);
        SetNumber(m, QStringLiteral("Key Group Position"), I32(i + 1));
    }
}

// Hands the object and property names of this API to the shared helper. They are given by
// position, so their order has to match the fields the helper expects.
void TSkema2ErwinAPI4::WriteErwinViewRelationships(TEntityGenERP* AView)
{
    WriteViewRelationships(AView, {QStringLiteral("Relationship"), QStringLiteral("Type"), QStringLiteral("Relationship Child Entity"),
                                   QStringLiteral("Relationship Parent Entity"), QStringLiteral("Parent Relationship")});
}

// Runs after tables and views have their ids, because each drawing object points to its entity by
// id. An area without entities still gets its stored display, with nothing in it.
void TSkema2ErwinAPI4::WriteErwinSubjectArea(const TSubjectAreaGenERP& ASubjectArea)
{
    TModelsmithERP& meta = Meta();
    const TAutoHandle area = FApps->AddObject(FModelObjects, QStringLiteral("Subject Area"));
    // An area named "Sales" becomes "subject area: Sales"; trimming removes the blank left over
    // when the area has no name.
    SetText(area, QStringLiteral("Name"), (QStringLiteral("subject area: ") + ASubjectArea.DD_SubjectAreaName).trimmed());
    const TAutoHandle display = AddChild(area, QStringLiteral("Stored Display"));
    SetText(display, QStringLiteral("Name"), TTalvexProgSetting::OemVersionExecuteName());
    for (int i = 0; i < meta.EntitiesCount(); ++i)
        if (InSubjectArea(*meta.GetEntities(i), ASubjectArea))
            SetRef(AddChild(display, QStringLiteral("Drawing Object Entity")), QStringLiteral("DO Reference Object"),
                   meta.GetEntities(i)->Skema_Export_APIModelObjectID);
}
