// The system-architecture tool export through the tool's automation server.
#include "skema2KandorPF.h"

#include "skema2AutomationSupport.h"

#include "utils/kwError.h"

#include <algorithm>

using namespace skema2auto;

namespace {

// Writes the export model into an encyclopedia of the modelling tool through automation calls.
// DoSkemaExport connects, makes sure the model definition exists, has WriteModel go through
// domains, data elements, entities, relationships and the diagram, and releases the tool however
// the run ends. Objects refer to each other by name, so a name must be built the same way at
// creation and at lookup. Most definitions are looked up and updated, while relationships are
// deleted and created anew. The steps share the application object and the encyclopedia handle,
// which are valid only between Connect and Release.
const QString Prefix = QStringLiteral("Write to Zerix Corund PF: ");
enum TPFType { pfDataElement = 5, pfEntity = 15, pfRelationship = 18, pfIndex = 21, pfDomain = 69, pfAttribute = 105, pfModel = 265 };
// Connect waits 1000 ms after each failed try, so this is also the longest wait in seconds. The
// status text there spells out its own "/30 sec" and must be changed along with it.
constexpr int ConnectTries = 30;
// Longest description, in characters, handed to the tool; longer texts are cut, not refused.
constexpr int DescriptionMax = 1450;

QString TF(bool AValue) { return AValue ? QStringLiteral("T") : QStringLiteral("F"); }

} // namespace

// An exception leaving a destructor would end the program, so a failing release is dropped here.
// After a normal run DoSkemaExport has released everything already and the call returns at once.
TSkema2KandorPF::~TSkema2KandorPF()
{
    try {
        Release();
    } catch (const std::exception&) {
    }
}

// Puts a name in double quotes if it holds a blank, a dot or another character of the list: Sales
// Order becomes "Sales Order", CUSTOMER stays as it is. Dots separate the parts of a full name, so
// each part is quoted by itself before the parts are joined, as in SAPModel."Sales Order".
QString TSkema2KandorPF::Q(const QString& AName)
{
    static const QString special = QStringLiteral(".;@*'\"`[](){}:,<>-/\\| ");
    for (const QChar c : AName)
        if (special.contains(c))
            return u'"' + AName + u'"';
    return AName;
}

QString TSkema2KandorPF::EntityName(const TEntityGenERP& AEnt) const { return ModelName() + u'.' + Q(AEnt.Logical_UniqueName); }

QString TSkema2KandorPF::AttributeName(const TEntityGenERP& AEnt, const TAttributeLinkGenERP& ALink) const
{
    return EntityName(AEnt) + u'.' + Q(ALink.Logical_UniqueName);
}

// Names the role by the relationship's position, with the child entity in front if the last member
// has a child column. For the child Order and index 4 the result is Order_R4. The text before the
// number is cut to 30 characters first, so the number that tells roles apart is never lost.
// WriteAttributes and WriteRelationship must pass the same index, or the foreign key text names a
// role that does not exist.
QString TSkema2KandorPF::RoleName(const TRelatGenERP& ARelat, int AIndex) const
{
    const QString number = u'R' + QString::number(AIndex);
    const int members = ARelat.RelatMembersCount();
    if (members > 0 && ARelat.GetRelatMembers(members - 1)->AttrLink_Child())
        return (ARelat.Entity_Child()->Logical_UniqueName + u'_').left(30) + number;
    return number;
}

// Returns 0 when the query finds nothing, which the callers take as "not there". The tool's
// collections count from 1, so item 1 is the first.
TAutoHandle TSkema2KandorPF::FirstFound(TAutoHandle AQuery)
{
    oPFAppl->ReadAll(AQuery);
    return oPFAppl->Count(AQuery) != 0 ? oPFAppl->Item(AQuery, 1) : 0;
}

// A definition that is found keeps the properties the caller does not set again. ACreated, if
// given, tells whether it is new.
TAutoHandle TSkema2KandorPF::GetOrCreateDefinition(const QString& AName, int AType, bool* ACreated)
{
    TAutoHandle def = FirstFound(oPFAppl->GetFilteredDefinitions(oPFEncy, AName, AType));
    if (ACreated)
        *ACreated = def == 0;
    return def ? def : oPFAppl->CreateDefinition(oPFEncy, AName, AType);
}

// Starts from an empty definition, so no property of an earlier run survives.
TAutoHandle TSkema2KandorPF::ReplaceDefinition(const QString& AName, int AType)
{
    if (const TAutoHandle old = FirstFound(oPFAppl->GetFilteredDefinitions(oPFEncy, AName, AType)))
        oPFAppl->Delete(old);
    return oPFAppl->CreateDefinition(oPFEncy, AName, AType);
}

// For objects that an earlier step has already saved: a missing one is an error here and is not
// created silently.
TAutoHandle TSkema2KandorPF::GetDefinition(const QString& AName, int AType)
{
    const TAutoHandle def = FirstFound(oPFAppl->GetFilteredDefinitions(oPFEncy, AName, AType));
    if (!def)
        SchemabankError(QStringLiteral("internal Error in Zerix Corund PF API: Object not found"));
    return def;
}

void TSkema2KandorPF::DoSkemaExport()
{
    const TTalvexProgSetting* prog = ERPModelExportEnvironment().ProgSetting;
    FModelName = prog && !prog->ExpKandorModelName.isEmpty() ? prog->ExpKandorModelName : QStringLiteral("SAPModel");
    FDiagramName = prog && !prog->ExpKandorDiagramName.isEmpty() ? prog->ExpKandorDiagramName : QStringLiteral("DiagramSAP1");
    UpdateLogListStatusText(Prefix + QStringLiteral("open Zerix Corund PF API ..."));
    {
        // The guard stands before Connect so that a connection that fails halfway is released too.
        // The inner scope makes the release happen before the closing status text.
        TFinally release([this] { Release(); });
        Connect();
        bool created = false;
        oPFModel = GetOrCreateDefinition(ModelName(), pfModel, &created);
        if (created)
            oPFAppl->Save(oPFModel);
        oPFAppl->Release(oPFModel);
        // The later steps reach the model by its name, so the handle is given back at once.
        // Setting it to 0 keeps Release from giving it back a second time.
        oPFModel = 0;
        WriteModel();
        UpdateLogListStatusText(Prefix + QStringLiteral("free model ..."));
    }
    UpdateLogListStatusText(Prefix + QStringLiteral("close Zerix Corund PF API ..."));
}

void TSkema2KandorPF::Connect()
{
    TAutomationFactory& factory = AutomationFactory();
    try {
        oPFAppl = factory.CreatePFApplication(QStringLiteral("PF2001.Application"));
    } catch (const std::exception&) {
        SchemabankError(QStringLiteral("Zerix Corund PF API cannot be initialized correctly!"));
    }
    try {
        for (int n = 1; n <= ConnectTries; ++n) {
            // A handle of 0 means that no encyclopedia is open yet; the loop asks again after a
            // second, up to ConnectTries times.
            oPFEncy = oPFAppl->Encyclopedia();
            if (oPFEncy)
                break;
            UpdateLogListStatusText(Prefix + QStringLiteral("try to connect to the encyclopedia for ") + QString::number(n) +
                                    QStringLiteral("/30 sec ... "));
            factory.Wait(1000);
        }
        if (!oPFEncy)
            SchemabankError(QStringLiteral("Zerix Corund PF API: cannot connect to an encyclopedia!"));
        // The export changes and deletes existing definitions, so they must not be opened
        // read-only.
        oPFAppl->SetOpenObjectsAsReadOnly(oPFEncy, false);
    } catch (const std::exception&) {
        if (FERPModelExport.IsTerminated())
            throw; // a stop, not a failure of the tool
        SchemabankError(QStringLiteral("Zerix Corund PF API: cannot connect to an encyclopedia!"));
    }
}

// Can be called repeatedly: without an application object it does nothing, and handles that are 0
// are skipped. The handles go first because releasing them needs the application object, which is
// dropped last.
void TSkema2KandorPF::Release()
{
    if (!oPFAppl)
        return;
    for (TAutoHandle* h : {&oPFModel, &oPFEncy})
        if (*h) {
            oPFAppl->Release(*h);
            *h = 0;
        }
    oPFAppl.reset();
}

// The order follows the references: data elements name domains, attributes name data elements, and
// relationships join entities, so each kind is written before the one that uses it. The diagram
// comes last, when all its entities exist. Views are left out. WriteEntity gets a position from 1
// for the status text only, but WriteRelationship needs the index from 0, as it becomes part of
// the role name.
void TSkema2KandorPF::WriteModel()
{
    TModelsmithERP& meta = Meta();
    WriteDomains();
    DeleteStaleRelationships();
    WriteDataElements();
    for (int n = 0; n < meta.EntitiesCount(); ++n)
        if (!meta.GetEntities(n)->IsView())
            WriteEntity(meta.GetEntities(n), n + 1);
    for (int i = 0; i < meta.RelatsCount(); ++i)
        WriteRelationship(meta.GetRelats(i), i);
    UpdateLogListStatusText(Prefix + QStringLiteral("subject areas"));
    WriteDiagram();
}

// Domains are looked up by their own name without the model's, so models in the same encyclopedia
// share a domain of the same name. An empty description is not written, and a domain found there
// keeps the text it has.
void TSkema2KandorPF::WriteDomains()
{
    TModelsmithERP& meta = Meta();
    for (int i = 0; i < meta.DomainsCount(); ++i) {
        const TDomainGenERP* dom = meta.GetDomains(i);
        UpdateLogListStatusText(Prefix + QStringLiteral("domain ") + QString::number(i + 1));
        const TAutoHandle def = GetOrCreateDefinition(Q(dom->Logical_UniqueName), pfDomain);
        oPFAppl->SetProperty(def, QStringLiteral("SQL Data Type"), dom->DD_DataType_SourceDB_NoQualifiers());
        oPFAppl->SetProperty(def, QStringLiteral("SQL Type Qualifiers"), dom->DD_DataType_SourceDB_OnlyQualifiers());
        if (const QString desc = DescriptionOf(*dom); !desc.isEmpty())
            oPFAppl->SetProperty(def, QStringLiteral("Description"), desc.left(DescriptionMax));
        oPFAppl->Save(def);
    }
}

void TSkema2KandorPF::DeleteStaleRelationships()
{
    TModelsmithERP& meta = Meta();
    QStringList names;
    // Names are collected in quoted form because WriteRelationship stores "From Entity" and "To
    // Entity" that way. They are sorted for the binary search below.
    for (int i = 0; i < meta.EntitiesCount(); ++i)
        names << Q(meta.GetEntities(i)->Logical_UniqueName);
    std::sort(names.begin(), names.end());
    // 42 is the code of "*": every relationship definition; the model's own are picked here.
    const TAutoHandle all = oPFAppl->GetFilteredDefinitions(oPFEncy, 42, pfRelationship);
    oPFAppl->ReadAll(all);
    const int count = oPFAppl->Count(all);
    for (int i = 1; i <= count; ++i) {
        UpdateLogListStatusText(Prefix + QStringLiteral("existing relationships are checked ") + QString::number(i) + u'/' +
                                QString::number(count));
        const TAutoHandle rel = oPFAppl->Item(all, i);
        // A relationship goes only if it belongs to this model and both its ends are entities of
        // the export, so those of other models, or with an end outside this export, stay.
        if (oPFAppl->GetProperty(rel, QStringLiteral("Model")) == ModelName() &&
            std::binary_search(names.begin(), names.end(), oPFAppl->GetProperty(rel, QStringLiteral("From Entity"))) &&
            std::binary_search(names.begin(), names.end(), oPFAppl->GetProperty(rel, QStringLiteral("To Entity"))))
            oPFAppl->Delete(rel);
    }
}

// Several columns may name the same data element. The first creates it, the later ones find it
// again, and where their domain or text differs the last column wins. The counter in the status
// text also counts columns without a data element.
void TSkema2KandorPF::WriteDataElements()
{
    TModelsmithERP& meta = Meta();
    int count = 0;
    for (int n = 0; n < meta.EntitiesCount(); ++n) {
        const TEntityGenERP* ent = meta.GetEntities(n);
        if (ent->IsView())
            continue;
        for (int i = 0; i < ent->AttributeLinksCount(); ++i) {
            const TAttributeLinkGenERP* link = ent->GetAttributeLinks(i);
            UpdateLogListStatusText(Prefix + QStringLiteral("data element ") + QString::number(++count));
            if (link->DataElement_Logical_UniqueName.isEmpty())
                continue;
            bool created = false;
            const TAutoHandle def = GetOrCreateDefinition(Q(link->DataElement_Logical_UniqueName), pfDataElement, &created);
            const QString domain = link->Domain() ? Q(link->Domain()->Logical_UniqueName) : QString();
            if (created || oPFAppl->GetProperty(def, QStringLiteral("Domain")) != domain)
                oPFAppl->SetProperty(def, QStringLiteral("Domain"), domain);
            const QString desc = link->Long_Desc.left(DescriptionMax);
            // The text is cut before the comparison; otherwise a description of 2000 characters
            // would never equal the 1450 stored and would be written on each run. On an existing
            // element an empty text replaces the old one, while a new element just goes without.
            if (created ? !desc.isEmpty() : oPFAppl->GetProperty(def, QStringLiteral("Description")) != desc)
                oPFAppl->SetProperty(def, QStringLiteral("Description"), desc);
            oPFAppl->Save(def);
        }
    }
}

// The entity is saved before its attributes are handled because RemoveStaleAttributes looks it up
// by name and raises an error if it is missing. Indexes come last, as their members are attribute
// definitions that WriteAttributes must have made.
void TSkema2KandorPF::WriteEntity(TEntityGenERP* AEnt, int APosition)
{
    UpdateLogListStatusText(Prefix + QStringLiteral("entity ") + QString::number(APosition));
    const TAutoHandle def = GetOrCreateDefinition(EntityName(*AEnt), pfEntity);
    oPFAppl->SetProperty(def, QStringLiteral("Table Name"), AEnt->Name());
    oPFAppl->SetProperty(def, QStringLiteral("Primary Index Name"), Q(AEnt->Logical_UniqueName + QStringLiteral("_PK")));
    if (const QString desc = DescriptionOf(*AEnt); !desc.isEmpty())
        oPFAppl->SetProperty(def, QStringLiteral("Business Description"), desc.left(DescriptionMax));
    oPFAppl->Save(def);
    RemoveStaleAttributes(AEnt);
    WriteAttributes(AEnt, def);
    WriteIndexes(AEnt, def);
}

void TSkema2KandorPF::RemoveStaleAttributes(TEntityGenERP* AEnt)
{
    const TAutoHandle def = GetDefinition(EntityName(*AEnt), pfEntity);
    const TAutoHandle list = oPFAppl->GetPropertyAsCollection(def, QStringLiteral("Description"));
    // From the end: removing an item moves the ones after it forward, and none of them may be skipped.
    for (int i = oPFAppl->Count(list); i >= 1; --i) {
        const TAutoHandle item = oPFAppl->Item(list, i);
        const QString column = oPFAppl->GetProperty(item, QStringLiteral("Column Name"));
        bool exists = false;
        // Attributes are matched by physical column name, ignoring case, so a column whose logical
        // name alone has changed is not taken for stale.
        for (int a = 0; a < AEnt->AttributeLinksCount() && !exists; ++a)
            exists = AEnt->GetAttributeLinks(a)->Name().compare(column, Qt::CaseInsensitive) == 0;
        if (exists)
            continue;
        // The attribute leaves the entity's list, and the entity is saved, before its definition
        // is deleted, so the stored entity does not point to a deleted object.
        oPFAppl->Remove(list, i);
        oPFAppl->WriteBack(list);
        oPFAppl->Save(def);
        oPFAppl->Delete(item);
    }
    oPFAppl->WriteBack(list);
    oPFAppl->Save(def);
}

// Writes one definition per column and then the entity's "Description", a text with one line per
// column that ties these attributes to the entity.
void TSkema2KandorPF::WriteAttributes(TEntityGenERP* AEnt, TAutoHandle AEntDef)
{
    const TModelsmithERP& meta = Meta();
    QStringList lines;
    for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
        UpdateLogListStatusText(Prefix + QStringLiteral("Entitiy: ") + EntityName(*AEnt) + QStringLiteral(" / Attribute: ") +
                                QString::number(i + 1));
        const TAutoHandle attr = GetOrCreateDefinition(AttributeName(*AEnt, *link), pfAttribute);
        oPFAppl->SetProperty(attr, QStringLiteral("Column Name"), link->Name());
        oPFAppl->SetProperty(attr, QStringLiteral("Key"), TF(link->IsPKey()));
        oPFAppl->SetProperty(attr, QStringLiteral("Default Nullity"), TF(!link->Required()));
        if (!link->DataElement_Logical_UniqueName.isEmpty())
            oPFAppl->SetProperty(attr, QStringLiteral("Data Element"), Q(link->DataElement_Logical_UniqueName));
        TRelatGenERP* fk = link->FKeyRelat();
        if (fk) {
            for (const char* p : {"Foreign Key", "Created by Migration", "Parent is Mandatory"})
                oPFAppl->SetProperty(attr, QString::fromLatin1(p), QStringLiteral("T"));
        }
        oPFAppl->Save(attr);
        // A key column starts with its position among all columns, not among the keys: with keys
        // in first and third place the marks are @1 and @3.
        QString line = (link->IsPKey() ? u'@' + QString::number(i + 1) + u' ' : QString()) + Q(link->Logical_UniqueName);
        const TRelatMemberGenERP* member = fk ? fk->GetRelatMemberByAttrLink_Child(link) : nullptr;
        if (member) {
            // Finds the position of the relationship in the model, the same number
            // WriteRelationship gets, so that both build the same role name.
            int index = 0;
            while (index < meta.RelatsCount() && meta.GetRelats(index) != fk)
                ++index;
            // For the column Buyer pointing to Number of Customer, in relationship 4 with the
            // child Order, the line reads Buyer/FKFROM "Customer.Number(Order_R4)"/. The names
            // inside are not quoted singly, as the whole reference stands in quotes.
            line += QStringLiteral("/FKFROM \"") + fk->Entity_Parent()->Logical_UniqueName + u'.' +
                    member->AttrLink_Parent()->Logical_UniqueName + u'(' + RoleName(*fk, index) + QStringLiteral(")\"/");
        }
        lines << line;
    }
    oPFAppl->SetProperty(AEntDef, QStringLiteral("Description"), Joined(lines));
    oPFAppl->Save(AEntDef);
}

// Works in two passes: the first saves a definition for each index, the second fills in the
// members and attaches the index to the entity. The primary key's index is skipped, as WriteEntity
// has set its name on the entity.
void TSkema2KandorPF::WriteIndexes(TEntityGenERP* AEnt, TAutoHandle AEntDef)
{
    QList<TIndexGenERP*> indexes;
    for (int i = 0; i < AEnt->IndexesCount(); ++i) {
        TIndexGenERP* index = AEnt->GetIndexes(i);
        if (index->Typ() == TIndexKW_Type::IndexKW_Type_PK)
            continue;
        UpdateLogListStatusText(Prefix + QStringLiteral("Entity: ") + EntityName(*AEnt) + QStringLiteral(" / Index: ") +
                                QString::number(i + 1));
        const TAutoHandle def = GetOrCreateDefinition(EntityName(*AEnt) + u'.' + Q(QStringLiteral("Index_") + index->Name()), pfIndex);
        oPFAppl->SetProperty(def, QStringLiteral("Model"), ModelName());
        oPFAppl->SetProperty(def, QStringLiteral("Entity Name"), Q(AEnt->Logical_UniqueName));
        oPFAppl->SetProperty(def, QStringLiteral("Unique"), TF(index->Unique()));
        oPFAppl->Save(def);
        indexes << index;
    }
    const TAutoHandle list = oPFAppl->GetPropertyAsCollection(AEntDef, QStringLiteral("Indices"));
    // Both lists are emptied and filled again, so an index or member that has left the model also
    // leaves the entity.
    oPFAppl->Clear(list);
    for (TIndexGenERP* index : indexes) {
        const TAutoHandle def = GetDefinition(EntityName(*AEnt) + u'.' + Q(QStringLiteral("Index_") + index->Name()), pfIndex);
        const TAutoHandle members = oPFAppl->GetPropertyAsCollection(def, QStringLiteral("Description"));
        oPFAppl->Clear(members);
        for (int m = 0; m < index->IndexMembersCount(); ++m)
            oPFAppl->Add(members, GetDefinition(AttributeName(*AEnt, *index->GetIndexMembers(m)->AttributeLink()), pfAttribute));
        oPFAppl->WriteBack(members);
        oPFAppl->Save(def);
        oPFAppl->Add(list, def);
    }
    oPFAppl->WriteBack(list);
    oPFAppl->Save(AEntDef);
}

void TSkema2KandorPF::WriteRelationship(TRelatGenERP* ARelat, int AIndex)
{
    UpdateLogListStatusText(Prefix + QStringLiteral("relationship ") + QString::number(AIndex + 1));
    const QString parent = Q(ARelat->Entity_Parent()->Logical_UniqueName);
    const QString child = Q(ARelat->Entity_Child()->Logical_UniqueName);
    // The full name holds both ends, the model and the role, for example
    // Customer.Order.SAPModel.Order_R4. As the definition is new, "Identifying" need only be set
    // when it applies.
    const TAutoHandle rel =
        ReplaceDefinition(parent + u'.' + child + u'.' + ModelName() + u'.' + Q(RoleName(*ARelat, AIndex)), pfRelationship);
    oPFAppl->SetProperty(rel, QStringLiteral("Model"), ModelName());
    oPFAppl->SetProperty(rel, QStringLiteral("From Entity"), parent);
    oPFAppl->SetProperty(rel, QStringLiteral("To Entity"), child);
    if (ARelat->IsIdentifying())
        oPFAppl->SetProperty(rel, QStringLiteral("Identifying"), QStringLiteral("T"));
    oPFAppl->Save(rel);
    QString cardinality;
    switch (ARelat->DD_Cardinality()) {
    case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: cardinality = QStringLiteral("One or Many"); break;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: cardinality = QStringLiteral("Zero or One"); break;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_E1: cardinality = QStringLiteral("Only One"); break;
    default: cardinality = QStringLiteral("Zero, One or Many"); break;
    }
    oPFAppl->SetProperty(rel, QStringLiteral("To Cardinality"), cardinality);
    QStringList desc;
    ARelat->FillDescription(desc, true, 10);
    if (const QString text = Joined(desc); !text.isEmpty())
        oPFAppl->SetProperty(rel, QStringLiteral("Description"), text.left(DescriptionMax));
    oPFAppl->Save(rel);
    QStringList keys;
    // Each line is the parent column with the relationship's index, such as Number.FK4.
    for (int i = 0; i < ARelat->RelatMembersCount(); ++i)
        keys << Q(ARelat->GetRelatMembers(i)->AttrLink_Parent()->Logical_UniqueName) + QStringLiteral(".FK") + QString::number(AIndex);
    oPFAppl->SetProperty(rel, QStringLiteral("Foreign Keys and Roles"), Joined(keys));
    oPFAppl->Save(rel);
    // The text just saved is read back as a collection with one item per line. Item i + 1 belongs
    // to member i, so the lines must keep the members' order and none may be left out.
    const TAutoHandle roles = oPFAppl->GetPropertyAsCollection(rel, QStringLiteral("Foreign Keys and Roles"));
    for (int i = 0; i < ARelat->RelatMembersCount(); ++i) {
        const TAutoHandle item = oPFAppl->Item(roles, i + 1);
        if (const TAttributeLinkGenERP* link = ARelat->GetRelatMembers(i)->AttrLink_Child()) {
            oPFAppl->SetProperty(item, QStringLiteral("Role Name"), Q(link->Logical_UniqueName));
            oPFAppl->SetProperty(item, QStringLiteral("Physical Role Name"), link->Name());
        }
        oPFAppl->Save(item);
    }
}

void TSkema2KandorPF::WriteDiagram()
{
    TModelsmithERP& meta = Meta();
    const TAutoHandle found = FirstFound(oPFAppl->GetFilteredDiagrams(oPFEncy, Q(FDiagramName), 4));
    const TAutoHandle diagram = found ? found : oPFAppl->CreateDiagram(oPFEncy, Q(FDiagramName), 4);
    // A diagram that is found open is saved and hidden first, so that it is then shown again like
    // one that was hidden from the start.
    if (found && !oPFAppl->Hidden(diagram)) {
        oPFAppl->Save(diagram);
        oPFAppl->Hide(diagram);
    }
    if (oPFAppl->Hidden(diagram))
        oPFAppl->Show(diagram);
    else
        oPFAppl->SetProperty(diagram, QStringLiteral("Model"), ModelName());
    oPFAppl->Save(diagram);
    for (int n = 0; n < meta.EntitiesCount(); ++n) {
        const TEntityGenERP* ent = meta.GetEntities(n);
        if (ent->IsView())
            continue;
        bool placed = false;
        // The entity may already be drawn under one of three symbol types. A symbol is created
        // only if none is found, so those already placed keep their position. Symbols go by the
        // plain logical name, without Q, at lookup and creation alike.
        for (int type : {30, 215, 214})
            if (!placed)
                placed = FirstFound(oPFAppl->GetFilteredSymbols(diagram, ent->Logical_UniqueName, type)) != 0;
        if (!placed)
            oPFAppl->Save(oPFAppl->CreateSymbol(diagram, ent->Logical_UniqueName, 30));
    }
    oPFAppl->Save(diagram);
    oPFAppl->Hide(diagram);
    oPFAppl->Show(diagram);
}
