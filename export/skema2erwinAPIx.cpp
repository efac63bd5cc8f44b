// The erwin 7/8 export through erwin's automation API.
#include "skema2erwinAPIx.h"

#include "skema2AutomationSupport.h"

#include "utils/kwError.h"

using namespace skema2auto;

namespace {

// Builds an erwin model from the source model over automation, for several API versions with one
// set of writers. ConnectErwinAPIx fixes FAPIVersion first, and the two name helpers and the
// version branches depend on it from then on. The model is written in four transactions, for
// domains, tables with their keys and relationships, views, and subject areas. Each writer stores
// the id erwin gave its object in the Skema_Export fields, and later writers refer to objects
// through those ids, which is why the order of the passes matters. The file is saved after the
// session has closed, so an error that stops the writing also prevents the save.
const QString Prefix = QStringLiteral("Write to ERwin: ");
// The first two ids are the fallback when neither program name can be created; the two bag ids
// below must match the version that was connected, not the id that was tried.
const QString Erwin8ClassID = QStringLiteral("{5356252A-0D6C-4949-9C64-1847CE843C95}");
const QString Erwin7ClassID = QStringLiteral("{2B2219EB-EDE7-49EE-BB89-5A0B4A398A63}");
const QString Erwin8BagClassID = QStringLiteral("{CA80A46F-F1F9-412B-8610-F1E439F8B30A}");
const QString Erwin7BagClassID = QStringLiteral("{AA9243C7-939B-4A08-BD46-C5A245804522}");

} // namespace

TSkema2ErwinAPIx::TSkema2ErwinAPIx(TERPModelExport& AERPModelExport) : TSkema2ErwinAPIBase(AERPModelExport) {}

TSkema2ErwinAPIx::~TSkema2ErwinAPIx() = default;

// Turns the spaced spelling into the underscored one for versions after 7.2: "Physical Name" stays
// as it is for erw_72_or_older and becomes "Physical_Name" for the others. Names without a space,
// such as "Definition", come out the same either way.
QString TSkema2ErwinAPIx::ErwinPropName(const QString& AName) const
{
    return FAPIVersion == TErwinAPI7Version::erw_72_or_older ? AName : QString(AName).replace(u' ', u'_');
}

// For names that differ by more than the spaces, such as "Datatype" against "Physical_Data_Type",
// where ErwinPropName would give the wrong spelling.
QString TSkema2ErwinAPIx::ErwinPropNameByVersion(const QString& AOldName, const QString& ANewName) const
{
    return FAPIVersion == TErwinAPI7Version::erw_72_or_older ? AOldName : ANewName;
}

void TSkema2ErwinAPIx::DoSkemaExport()
{
    UpdateLogListStatusText(Prefix + QStringLiteral("open ERwin API ..."));
    ConnectErwinAPIx();
    // Set up once the connection stands, so that a failure in any step below still closes the
    // model and drops the application.
    TFinally release([this] { ReleaseErwinAPI(); });
    UpdateLogListStatusText(Prefix + QStringLiteral("create model ..."));
    CreateErwinModelX();
    UpdateLogListStatusText(Prefix + QStringLiteral("fill model ..."));
    WriteErwinModelX();
    UpdateLogListStatusText(Prefix + QStringLiteral("save model ..."));
    SaveErwinModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("free model ..."));
    // Closing here gives the step its own status text. The release guard closes again on the way
    // out and finds the handles already at 0.
    CloseErwinModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("close ERwin API ..."));
}

// Tries the two program names, then the two class ids, version 8 before 7 each time, and stops at
// the first that yields an application. It then checks the version the application reports and
// sets FAPIVersion, which has to happen before any property name is built.
void TSkema2ErwinAPIx::ConnectErwinAPIx()
{
    TAutomationFactory& factory = AutomationFactory();
    for (const QString& progID : {QStringLiteral("ERwin8.SCAPI"), QStringLiteral("ERwin7.SCAPI")}) {
        try {
            FApps = factory.CreateErwinApplication(progID);
            // A failure here is not kept, because the class ids are still to be tried; the error
            // text shown to the user comes from those later attempts.
            break;
        } catch (const std::exception&) {
        }
    }
    QString error8, error7;
    if (!FApps) {
        try {
            FApps = factory.CreateErwinApplication(Erwin8ClassID);
        } catch (const std::exception& e) {
            error8 = ErrText(e);
        }
    }
    if (!FApps) {
        try {
            FApps = factory.CreateErwinApplication(Erwin7ClassID);
        } catch (const std::exception& e) {
            error7 = ErrText(e);
        }
    }
    // FApps is used right after this, so the code relies on SchemabankError raising and not
    // returning.
    if (!FApps)
        SchemabankError(QStringLiteral("ERwin 7 or 8 API cannot be initialized correctly!\r\nsystem error API 8: ") + error8 +
                        QStringLiteral("\r\nsystem error API 7: ") + error7 +
                        QStringLiteral("\r\nplease use the following syntax to register the API manually:\r\nregsvr32 FileName\r\n"
                                       "e.g. regsvr32 \"C:\\Program Files\\CA\\ERwin Data Modeler rX.X\\EAL.dll\" (X.X = your ERwin Version)"));
    const QString version = FApps->Version();
    // The leading space ties the match to the start of the number: " 8.0" is not found in a text
    // that ends in "18.0".
    const bool known = version.contains(QLatin1String(" 7.0")) || version.contains(QLatin1String(" 7.2")) ||
                       version.contains(QLatin1String(" 7.3")) || version.contains(QLatin1String(" 8.0"));
    if (!known) {
        // The application is let go before the error is raised, so an unsupported erwin is not
        // kept running by this object.
        FApps.reset();
        SchemabankError(QStringLiteral("ERwin API version is not compatible with this version of ") +
                        TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral("!\r\nInstalled ERwin API version: ") + version +
                        QStringLiteral("\r\nShould be ERwin API version: 7.0, 7.2, 7.3 or 8.0\r\n"));
    }
    // 7.0 and 7.2 share one value, as they use the same spaced names. A version added to the check
    // above needs a branch here too, or it is treated as 7.2 or older.
    FAPIVersion = version.contains(QLatin1String(" 8.0"))   ? TErwinAPI7Version::erw_80
                  : version.contains(QLatin1String(" 7.3")) ? TErwinAPI7Version::erw_73
                                                            : TErwinAPI7Version::erw_72_or_older;
}

void TSkema2ErwinAPIx::CreateErwinModelX()
{
    FPropertyBag = FApps->CreatePropertyBag(FAPIVersion == TErwinAPI7Version::erw_80 ? Erwin8BagClassID : Erwin7BagClassID);
    FApps->PropertyBagAdd(FPropertyBag, QStringLiteral("Model Type"), QStringLiteral("Combined"));
    // Server code and version belong together, so a new case must set both. A source server
    // without a case of its own keeps this starting pair; DB2, for example, replaces it with its
    // own code and version 8.
    quint32 server = 1075858979;
    int serverVersion = 10;
    switch (SourceServerType(Meta())) {
    case TSQLServerTypeKW::SQLServerMSSQL:
        server = 1075859016;
        serverVersion = 8;
        break;
    case TSQLServerTypeKW::SQLServerDB2:
        server = 1075858977;
        serverVersion = 8;
        break;
    default: break;
    }
    FApps->PropertyBagAdd(FPropertyBag, ErwinPropName(QStringLiteral("Target Server")), U32(server));
    FApps->PropertyBagAdd(FPropertyBag, ErwinPropName(QStringLiteral("Target Server Version")), U8(serverVersion));
    // The bag must be filled before this call, since the persistence unit is created from it.
    // FPropertyBag itself stays held until CloseErwinModel clears and releases it.
    FPersistenceUnit = FApps->CreatePersistenceUnit(FPropertyBag);
}

// Commits what has been written so far and begins the next transaction under the same session. The
// new id replaces iTransactionID, so the next commit, here or at the end of
// WriteErwinModelObjectsX, applies to the right one. What was committed stays in the model even if
// a later part fails.
void TSkema2ErwinAPIx::NextErwinTransaction(const QString& AText)
{
    UpdateLogListStatusText(Prefix + QStringLiteral("commit transaction ..."));
    FApps->CommitTransaction(FSession, iTransactionID);
    iTransactionID = FApps->BeginTransaction(FSession);
    UpdateLogListStatusText(Prefix + AText);
}

void TSkema2ErwinAPIx::WriteErwinModelX()
{
    RunInSession(Prefix, [this] { WriteErwinModelObjectsX(); });
}

// Runs the passes in the order their references need: domains before the attributes that point to
// them, attributes before key group members, key groups before relationships that name one, and
// tables before the views drawn from them. A pass moved ahead of the one that stores its ids would
// write references to ids not yet set.
void TSkema2ErwinAPIx::WriteErwinModelObjectsX()
{
    TModelsmithERP& meta = Meta();
    try {
        try {
            const TAutoHandle root = FApps->RootObject(FModelObjects);
            SetText(root, ErwinPropName(QStringLiteral("Name")), QStringLiteral("Talvex ERP Model"));
            // Both notations take the same number, 1 for erw_notation_infeng and 0 for any other
            // choice. Being in the same try block, they are left out too if setting the name
            // fails.
            const int notation = FERPModelExport.ErwinNotationType == TErwinNotationType::erw_notation_infeng ? 1 : 0;
            SetNumber(root, QStringLiteral("Logical_Notation_Type"), I32(notation));
            SetNumber(root, QStringLiteral("Physical_Notation_Type"), I32(notation));
        } catch (const std::exception&) {
            // A model without a name or notation is still a model.
        }
        UpdateLogListStatusText(Prefix + QStringLiteral("domains ..."));
        for (int i = 0; i < meta.DomainsCount(); ++i)
            WriteErwinDomainX(meta.GetDomains(i));

        NextErwinTransaction(QStringLiteral("entities step 1 ..."));
        for (int n = 0; n < meta.EntitiesCount(); ++n)
            if (!meta.GetEntities(n)->IsView()) {
                UpdateLogListStatusText(Prefix + QStringLiteral("entity ") + QString::number(n + 1) + QStringLiteral(" (step 1) ..."));
                WriteErwinEntityX(meta.GetEntities(n), 1, false);
            }
        UpdateLogListStatusText(Prefix + QStringLiteral("indexes ..."));
        for (int n = 0; n < meta.EntitiesCount(); ++n)
            if (TEntityGenERP* ent = meta.GetEntities(n); !ent->IsView())
                for (int i = 0; i < ent->IndexesCount(); ++i)
                    WriteErwinKeyGroupX(ent->GetIndexes(i));
        UpdateLogListStatusText(Prefix + QStringLiteral("relationships ..."));
        for (int i = 0; i < meta.RelatsCount(); ++i)
            WriteErwinRelationshipX(meta.GetRelats(i));
        UpdateLogListStatusText(Prefix + QStringLiteral("entities step 2 ..."));
        // The second step runs once all tables, keys and relationships exist; it adds definitions
        // and column order to attributes made in the first.
        for (int n = 0; n < meta.EntitiesCount(); ++n)
            if (!meta.GetEntities(n)->IsView()) {
                UpdateLogListStatusText(Prefix + QStringLiteral("entity ") + QString::number(n + 1) + QStringLiteral(" (step 2A) ..."));
                WriteErwinEntityX(meta.GetEntities(n), 2, false);
            }

        // Views start a transaction of their own, so the tables are already committed if a view is
        // refused.
        NextErwinTransaction(QStringLiteral("views step 1 ..."));
        for (int n = 0; n < meta.EntitiesCount(); ++n)
            if (meta.GetEntities(n)->IsView()) {
                UpdateLogListStatusText(Prefix + QStringLiteral("view ") + QString::number(n + 1) + QStringLiteral(" (step 1) ..."));
                WriteErwinEntityX(meta.GetEntities(n), 1, true);
            }
        UpdateLogListStatusText(Prefix + QStringLiteral("views step 2 ..."));
        for (int n = 0; n < meta.EntitiesCount(); ++n)
            if (meta.GetEntities(n)->IsView()) {
                UpdateLogListStatusText(Prefix + QStringLiteral("view ") + QString::number(n + 1) + QStringLiteral(" (step 2) ..."));
                WriteErwinEntityX(meta.GetEntities(n), 2, true);
                // Needs the ids of the view's columns from step 1, and those of the base tables
                // from the earlier transaction.
                WriteErwinViewRelationshipsX(meta.GetEntities(n));
            }

        NextErwinTransaction(QStringLiteral("subject areas and ER diagrams ..."));
        WriteErwinFullModelDiagram();
        for (int i = 0; i < meta.SubjectAreaList.SubjectAreasCount(); ++i)
            WriteErwinSubjectAreaX(*meta.SubjectAreaList.GetSubjectAreas(i));

        UpdateLogListStatusText(Prefix + QStringLiteral("final commit transaction ..."));
        FApps->CommitTransaction(FSession, iTransactionID);
        // The model is already committed at this point, so trouble in reading the log must not
        // turn a finished export into a failed one.
        try {
            ReadErwinMessageLog();
        } catch (const std::exception&) {
        }
    } catch (const std::exception&) {
        // What erwin logged says why it refused; earlier transactions stay committed.
        try {
            // An error while reading the log is swallowed so that the rethrow below still carries
            // the original one.
            ReadErwinMessageLog();
        } catch (const std::exception&) {
        }
        throw;
    }
}

void TSkema2ErwinAPIx::WriteErwinDomainX(TDomainGenERP* ADom)
{
    const TAutoHandle obj = FApps->AddObject(FModelObjects, ErwinPropName(QStringLiteral("Domain")));
    SetText(obj, ErwinPropName(QStringLiteral("Name")), ADom->Logical_UniqueName);
    SetText(obj, ErwinPropName(QStringLiteral("Physical Name")), ADom->Name());
    // The parent is one of erwin's own domains, looked up by name within the domain class: an
    // Integer or Float domain gets "Number", and a type without a match gets "<default>".
    const TAutoHandle parent =
        FApps->FindObject(FModelObjects, ErwinParentDomainName(ADom->DomType(), QStringLiteral("<default>")), ErwinPropName(QStringLiteral("Domain")));
    SetRef(obj, ErwinPropNameByVersion(QStringLiteral("Parent Domain"), QStringLiteral("Parent_Domain_Ref")), FApps->ObjectId(parent));
    SetText(obj, ErwinPropNameByVersion(QStringLiteral("Datatype"), QStringLiteral("Physical_Data_Type")), ADom->DD_DataType_SourceDB);
    SetText(obj, ErwinPropNameByVersion(QStringLiteral("Logical Datatype"), QStringLiteral("Logical_Data_Type")), ADom->DD_DataType_SourceDB);
    if (ADom->LogicalModelOnly)
        SetFlag(obj, ErwinPropNameByVersion(QStringLiteral("Logical Only"), QStringLiteral("Is_Logical_Only")));
    SetText(obj, ErwinPropName(QStringLiteral("Definition")), DescriptionOf(*ADom));
    // Attributes written later refer to their domain through this id, so the domains have to be
    // finished before any entity is started.
    ADom->Skema_Export_APIModelObjectID = FApps->ObjectId(obj);
}

// Works in two steps on the same entity. Step 1 creates the object and its attributes and stores
// their ids; step 2 finds them again by those ids and adds definitions and order lists. Calling
// step 2 without step 1 leaves it with no valid ids to look up.
void TSkema2ErwinAPIx::WriteErwinEntityX(TEntityGenERP* AEnt, int AStep, bool AIsView)
{
    const QString parentDomain = ErwinPropNameByVersion(QStringLiteral("Parent Domain"), QStringLiteral("Parent_Domain_Ref"));
    const QString logicalOnly = ErwinPropNameByVersion(QStringLiteral("Logical Only"), QStringLiteral("Is_Logical_Only"));
    if (AStep == 1) {
        const TAutoHandle obj = FApps->AddObject(FModelObjects, ErwinPropName(AIsView ? QStringLiteral("View") : QStringLiteral("Entity")));
        // A view gets a single name, the physical one, whereas a table gets its logical name as
        // Name and the physical one beside it.
        if (AIsView)
            SetText(obj, ErwinPropName(QStringLiteral("Name")), AEnt->Name());
        else {
            SetText(obj, ErwinPropName(QStringLiteral("Name")), AEnt->Logical_UniqueName);
            SetText(obj, ErwinPropName(QStringLiteral("Physical Name")), AEnt->Name());
        }
        SetText(obj, ErwinPropName(QStringLiteral("Definition")), DescriptionOf(*AEnt));
        AEnt->Skema_Export_APIModelObjectID = FApps->ObjectId(obj);
        for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
            TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
            const TAutoHandle attr = AddChild(obj, ErwinPropName(QStringLiteral("Attribute")));
            // Stored at once, because key groups, relationships, view columns and step 2 all reach
            // the attribute through this id.
            link->Skema_Export_APIModelObjectID = FApps->ObjectId(attr);
            if (AIsView) {
                SetText(attr, ErwinPropName(QStringLiteral("Name")), link->Name());
                SetText(attr, ErwinPropName(QStringLiteral("Type")), QStringLiteral("View"));
            } else {
                SetText(attr, ErwinPropName(QStringLiteral("Name")), link->Logical_UniqueName);
                SetText(attr, ErwinPropName(QStringLiteral("Physical Name")), link->Name());
                SetText(attr, ErwinPropName(QStringLiteral("Type")), link->IsPKey() ? QStringLiteral("Key") : QStringLiteral("NonKey"));
            }
            if (link->Domain())
                SetRef(attr, parentDomain, link->Domain()->Skema_Export_APIModelObjectID);
            // A view column that is not drawn from another column, such as a computed one, has no
            // parent link and is left without this reference.
            if (AIsView && link->AttributeLink() && link->GetTrueViewParentAttrLink())
                SetRef(attr, ErwinPropName(QStringLiteral("Parent Attribute Ref")),
                       link->GetTrueViewParentAttrLink()->Skema_Export_APIModelObjectID);
            if (!AIsView)
                SetNumber(attr, ErwinPropNameByVersion(QStringLiteral("Null Option"), QStringLiteral("Null_Option_Type")),
                          U8(link->Required() ? 1 : 0));
        }
        return;
    }
    const TAutoHandle obj = Find(AEnt->Skema_Export_APIModelObjectID);
    for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
        const TAutoHandle attr = Find(link->Skema_Export_APIModelObjectID);
        SetText(attr, ErwinPropName(QStringLiteral("Definition")), DescriptionOf(*link));
        const QString id = link->Skema_Export_APIModelObjectID;
        // The loop index is the position in the list, so the first column goes in at 0. A table
        // repeats the same order in three lists, while a view has just this one.
        SetRef(obj, ErwinPropNameByVersion(QStringLiteral("Physical Order List"), QStringLiteral("Physical_Columns_Order_Ref")), id, i);
        if (!AIsView) {
            SetRef(obj, ErwinPropNameByVersion(QStringLiteral("Attribute Order List"), QStringLiteral("Attributes_Order_Ref")), id, i);
            SetRef(obj, ErwinPropNameByVersion(QStringLiteral("Column Order List"), QStringLiteral("Columns_Order_Ref")), id, i);
            // An attribute whose domain exists in the logical model only is marked the same way,
            // to agree with the flag set in WriteErwinDomainX.
            if (link->Domain() && link->Domain()->LogicalModelOnly)
                SetFlag(attr, logicalOnly);
        }
    }
}

// Creates the key group under its entity, then its members, then the order list over them. The
// entity and its attributes must have been through step 1, because both are found by their stored
// ids.
void TSkema2ErwinAPIx::WriteErwinKeyGroupX(TIndexGenERP* AIndex)
{
    const TAutoHandle ent = Find(AIndex->Entity()->Skema_Export_APIModelObjectID);
    const TAutoHandle kg = AddChild(ent, ErwinPropName(QStringLiteral("Key Group")));
    // WriteErwinRelationshipX uses this id when a relationship is tied to an index.
    AIndex->Skema_Export_APIModelObjectID = FApps->ObjectId(kg);
    QString kind;
    switch (AIndex->Typ()) {
    case TIndexKW_Type::IndexKW_Type_PK: kind = QStringLiteral("PK"); break;
    case TIndexKW_Type::IndexKW_Type_AK: kind = QStringLiteral("AK"); break;
    case TIndexKW_Type::IndexKW_Type_IF: kind = QStringLiteral("IF"); break;
    case TIndexKW_Type::IndexKW_Type_IE: kind = QStringLiteral("IE"); break;
    }
    // Everything but the primary key carries its number within the entity: an alternate key with
    // counter 2 becomes "AK2", while the primary key stays "PK".
    if (AIndex->Typ() != TIndexKW_Type::IndexKW_Type_PK)
        kind += QString::number(AIndex->IndexCounterInEntity());
    SetText(kg, ErwinPropName(QStringLiteral("Key Group Type")), kind);
    SetText(kg, ErwinPropName(QStringLiteral("Name")), AIndex->Name());
    SetText(kg, ErwinPropName(QStringLiteral("Physical Name")), AIndex->Name());
    // The index was made up during the export to back a constraint, so erwin is told not to
    // generate it.
    if (AIndex->Skema_Export_ArtificialAKForConstraints)
        SetFlag(kg, ErwinPropName(QStringLiteral("Do Not Generate")));
    // The members' ids are needed only for the key group's order list, right below.
    QStringList memberIDs;
    for (int j = 0; j < AIndex->IndexMembersCount(); ++j) {
        TIndexMemberGenERP* member = AIndex->GetIndexMembers(j);
        const TAutoHandle m = AddChild(kg, ErwinPropName(QStringLiteral("Key Group Member")));
        SetRef(m, ErwinPropName(QStringLiteral("Attribute Ref")), member->AttributeLink()->Skema_Export_APIModelObjectID);
        // This position counts from 1, unlike the order list below, which counts from 0: the
        // second member has position 2 here and index 1 there. Later versions get the order list
        // alone.
        if (FAPIVersion == TErwinAPI7Version::erw_72_or_older)
            SetNumber(m, ErwinPropName(QStringLiteral("Key Group Position")), I32(j + 1));
        memberIDs << FApps->ObjectId(m);
    }
    for (int j = 0; j < memberIDs.size(); ++j)
        SetRef(kg, ErwinPropNameByVersion(QStringLiteral("Index Member Order List"), QStringLiteral("Index_Members_Order_Ref")),
               memberIDs[j], j);
}

// Creates the relationship between two entities already written, then ties the child's foreign key
// columns to it. A column can serve several relationships but holds one parent relationship, so a
// further one gets an additional attribute that points back to the first.
void TSkema2ErwinAPIx::WriteErwinRelationshipX(TRelatGenERP* ARelat)
{
    const TAutoHandle rel = FApps->AddObject(FModelObjects, ErwinPropName(QStringLiteral("Relationship")));
    SetText(rel, ErwinPropName(QStringLiteral("Type")), ARelat->IsIdentifying() ? QStringLiteral("Identifying") : QStringLiteral("NonIdentifying"));
    SetText(rel, ErwinPropName(QStringLiteral("Name")), ARelat->Name());
    SetRef(rel, ErwinPropName(QStringLiteral("Parent Entity Ref")), ARelat->Entity_Parent()->Skema_Export_APIModelObjectID);
    SetRef(rel, ErwinPropName(QStringLiteral("Child Entity Ref")), ARelat->Entity_Child()->Skema_Export_APIModelObjectID);
    // Key groups must have been written before, or the id of the index would still be unset.
    if (ARelat->Skema_Export_IndexConstraint)
        SetRef(rel, ErwinPropName(QStringLiteral("Key Group Ref")), ARelat->Skema_Export_IndexConstraint->Skema_Export_APIModelObjectID);
    QStringList desc;
    ARelat->FillDescription(desc, true, 0);
    SetText(rel, ErwinPropName(QStringLiteral("Definition")), Joined(desc));
    if (FAPIVersion != TErwinAPI7Version::erw_80)
        SetText(rel, ErwinPropName(QStringLiteral("Note")), Joined(desc));
    SetNumber(rel, ErwinPropName(QStringLiteral("Cardinality")), I32(ErwinCardinality(ARelat->DD_Cardinality())));
    // The null option applies to a non-identifying relationship only. A one-to-many cardinality of
    // type 1M gives cardinality -2 and null option 101, and a ZM one gives -3 and 100.
    if (!ARelat->IsIdentifying())
        SetNumber(rel, ErwinPropNameByVersion(QStringLiteral("Relationship No Nulls"), QStringLiteral("Null_Option_Type")),
                  I32(ErwinNoNulls(ARelat->DD_Cardinality())));
    const QString relID = FApps->ObjectId(rel);
    ARelat->Skema_Export_APIModelObjectID = relID;
    for (int i = 0; i < ARelat->RelatMembersCount(); ++i) {
        TRelatMemberGenERP* member = ARelat->GetRelatMembers(i);
        TAttributeLinkGenERP* child = member->AttrLink_Child();
        // A member without a child column has nothing to migrate to and is skipped.
        if (!child)
            continue;
        const QString parentAttrID = member->AttrLink_Parent()->Skema_Export_APIModelObjectID;
        TAutoHandle attr = 0;
        // FKeyRelat names the one relationship that owns the column. If column C belongs to
        // relationship A and is also used by B, then A is written onto C's existing attribute, and
        // B takes the other branch and adds a new attribute to the child entity.
        const bool migrated = child->FKeyRelat() == ARelat;
        if (migrated)
            attr = Find(child->Skema_Export_APIModelObjectID);
        else
            // The column already came from another relationship: it is migrated a second time.
            attr = AddChild(Find(ARelat->Entity_Child()->Skema_Export_APIModelObjectID), ErwinPropName(QStringLiteral("Attribute")));
        SetRef(attr, ErwinPropName(QStringLiteral("Parent Relationship Ref")), relID);
        SetRef(attr, ErwinPropName(QStringLiteral("Parent Attribute Ref")), parentAttrID);
        if (migrated)
            continue;
        // Both lead references point to the column's first attribute, which marks the new one as a
        // second role of the same column. Its own id is not stored, so child keeps the id of the
        // first attribute and step 2 puts just that one in the order lists.
        SetRef(attr, ErwinPropName(QStringLiteral("Logical Lead Attribute Ref")), child->Skema_Export_APIModelObjectID);
        SetRef(attr, ErwinPropName(QStringLiteral("Physical Lead Attribute Ref")), child->Skema_Export_APIModelObjectID);
        SetText(attr, ErwinPropName(QStringLiteral("Name")), child->Logical_UniqueName);
        SetText(attr, ErwinPropName(QStringLiteral("Physical Name")), child->Name());
        SetText(attr, ErwinPropName(QStringLiteral("Type")), QStringLiteral("NonKey"));
        if (child->Domain())
            SetRef(attr, ErwinPropNameByVersion(QStringLiteral("Parent Domain"), QStringLiteral("Parent_Domain_Ref")),
                   child->Domain()->Skema_Export_APIModelObjectID);
        SetText(attr, ErwinPropName(QStringLiteral("Definition")), DescriptionOf(*child));
    }
}

void TSkema2ErwinAPIx::WriteErwinViewRelationshipsX(TEntityGenERP* AView)
{
    // The names are matched by position to the fields of TViewRelatNames. All are strings, so a
    // swapped pair would still compile and write the wrong property.
    WriteViewRelationships(AView, {ErwinPropName(QStringLiteral("Relationship")), ErwinPropName(QStringLiteral("Type")),
                                   ErwinPropName(QStringLiteral("Child Entity Ref")), ErwinPropName(QStringLiteral("Parent Entity Ref")),
                                   ErwinPropName(QStringLiteral("Parent Relationship Ref"))});
}

void TSkema2ErwinAPIx::WriteErwinFullModelDiagram()
{
    // The other versions get no full diagram; their shapes are written just for the subject areas.
    if (FAPIVersion != TErwinAPI7Version::erw_80)
        return;
    TModelsmithERP& meta = Meta();
    const TAutoHandle diagram = FApps->AddObject(FModelObjects, ErwinPropName(QStringLiteral("ER_Diagram")));
    SetText(diagram, ErwinPropName(QStringLiteral("Name")), QStringLiteral("Full Model"));
    // Tables and views alike get a shape, so this has to run after step 1 has given both their
    // ids.
    for (int i = 0; i < meta.EntitiesCount(); ++i)
        SetRef(AddChild(diagram, ErwinPropName(QStringLiteral("ER_Model_Shape"))), ErwinPropName(QStringLiteral("Model Object Ref")),
               meta.GetEntities(i)->Skema_Export_APIModelObjectID);
}

// Creates the subject area, a holder for its drawing, and one shape in the holder for each entity
// belonging to the area. The holder is an ER diagram in 8.0 and a stored display before that, and
// the shape classes differ to match.
void TSkema2ErwinAPIx::WriteErwinSubjectAreaX(const TSubjectAreaGenERP& ASubjectArea)
{
    TModelsmithERP& meta = Meta();
    const TAutoHandle area = FApps->AddObject(FModelObjects, ErwinPropName(QStringLiteral("Subject Area")));
    TAutoHandle holder = 0;
    if (FAPIVersion == TErwinAPI7Version::erw_80) {
        SetText(area, ErwinPropName(QStringLiteral("Name")), ASubjectArea.DD_SubjectAreaName.trimmed());
        holder = AddChild(area, ErwinPropName(QStringLiteral("ER_Diagram")));
        SetText(holder, ErwinPropName(QStringLiteral("Name")), ASubjectArea.DD_SubjectAreaName);
    } else {
        // The prefix is added before trimming, so an area with an empty name is written as
        // "subject area:".
        SetText(area, ErwinPropName(QStringLiteral("Name")), (QStringLiteral("subject area: ") + ASubjectArea.DD_SubjectAreaName).trimmed());
        holder = AddChild(area, ErwinPropName(QStringLiteral("Stored Display")));
        SetText(holder, ErwinPropName(QStringLiteral("Name")), TTalvexProgSetting::OemVersionExecuteName());
    }
    for (int i = 0; i < meta.EntitiesCount(); ++i) {
        const TEntityGenERP* ent = meta.GetEntities(i);
        if (!InSubjectArea(*ent, ASubjectArea))
            continue;
        // Version 8.0 has one shape class for tables and views, while the earlier ones tell them
        // apart. ErwinPropName still adapts the spelling, giving "Drawing_Object_View" for 7.3.
        const QString kind = FAPIVersion == TErwinAPI7Version::erw_80 ? QStringLiteral("ER_Model_Shape")
                             : ent->IsView()                          ? QStringLiteral("Drawing Object View")
                                                                      : QStringLiteral("Drawing Object Entity");
        SetRef(AddChild(holder, ErwinPropName(kind)), ErwinPropName(QStringLiteral("Model Object Ref")), ent->Skema_Export_APIModelObjectID);
    }
}

// Collects erwin's messages into one warning entry in the export log. The list is flat: item 0
// holds the number of messages and each message then takes eight items, of which the first three
// are read as code, severity and text.
void TSkema2ErwinAPIx::ReadErwinMessageLog()
{
    const QString category = QStringLiteral("Application.API.MessageLog");
    if (FApps->EnvironmentValue(category, QStringLiteral("Is Empty")).toBool())
        return;
    const QVariantList log = FApps->EnvironmentValue(category, QStringLiteral("Log")).toList();
    QStringList lines;
    // An empty list gives an invalid value here, which converts to 0, so the loop does not run.
    const int count = log.value(0).toInt();
    for (int n = 0; n < count; ++n) {
        // Message 0 starts at item 1 and message 1 at item 9. The text is two items further on, so
        // message 1 needs a list of at least 12 items to pass the check below.
        const int at = 1 + n * 8;
        if (at + 2 >= log.size())
            break; // a shorter log than its count says
        QString mark;
        switch (log[at + 1].toInt()) {
        case 1: mark = QStringLiteral("/ INFO  / "); break;
        case 2: mark = QStringLiteral("/ WARN  / "); break;
        case 3: mark = QStringLiteral("/ ERROR / "); break;
        default: mark = QStringLiteral("/ NONE / "); break;
        }
        lines << QStringLiteral("Msg: ") + QString::number(n + 1) + QStringLiteral(": Code: ") + log[at].toString() + mark +
                     log[at + 2].toString();
    }
    if (!lines.isEmpty())
        FERPModelExport.AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrWarning, QStringLiteral("ERwin API raised warnings and errors!"),
                                                   true, lines.join(QStringLiteral("\r\n")));
}

