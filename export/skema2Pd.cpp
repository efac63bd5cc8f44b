// The PowerDesigner export through PowerDesigner's automation interface.
#include "skema2Pd.h"

#include "skema2AutomationSupport.h"

#include "utils/kwError.h"

#include <QFile>
#include <QFileInfo>

using namespace skema2auto;

namespace {

// Builds a new physical data model in PowerDesigner through its automation interface and saves it
// to the target file. DoSkemaExport connects, creates, writes, saves and frees in that order, and
// the steps share the application in FAppsPD and the model handle in FModelPD. Writing an object
// stores the tool's ID for it in Skema_Export_APIModelObjectID of the source object, and later
// steps find it again through ByID. That is why domains come before columns, columns before
// indexes and references, and diagrams last.
const QString Prefix = QStringLiteral("Write to PowerDesigner: ");
// The model kind is the first part of the model interface's identifier.
constexpr quint32 ModelKind = 0xCDE44E21u;

// Reads as minimum..maximum. Any kind not listed falls to 0..*, the form that restricts least.
QString Cardinality(TDD_RelatCardinalityType ACardinality)
{
    switch (ACardinality) {
    case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: return QStringLiteral("1..*");
    case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: return QStringLiteral("0..1");
    case TDD_RelatCardinalityType::dd_relat_cardin_type_E1: return QStringLiteral("1..1");
    default: return QStringLiteral("0..*");
    }
}

} // namespace

TSkema2Pd::~TSkema2Pd()
{
    // An exception leaving a destructor would end the program, so it is swallowed here. After a
    // finished export both the model handle and the application are already empty and the call
    // does nothing.
    try {
        ReleasePowerDesigner();
    } catch (const std::exception&) {
    }
}

void TSkema2Pd::DoSkemaExport()
{
    UpdateLogListStatusText(Prefix + QStringLiteral("open PowerDesigner API ..."));
    ConnectPowerDesigner();
    // Set up only once the connection stands, so that a failure while creating, writing or saving
    // still gives back the model and the application. On the normal path FreePdModel has already
    // cleared the handle and only the application is left to drop.
    TFinally release([this] { ReleasePowerDesigner(); });
    CreatePdModel();
    WritePdModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("save model ..."));
    SavePdModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("free model ..."));
    FreePdModel();
    UpdateLogListStatusText(Prefix + QStringLiteral("close PowerDesigner API ..."));
}

void TSkema2Pd::ConnectPowerDesigner()
{
    // The candidates are tried in order and the first that yields an application wins. A failure
    // just moves on to the next one; only when all have failed is the error below raised.
    for (const QString& id : {QStringLiteral("PowerDesigner.Application"), QStringLiteral("{A007F0F9-0B40-42BE-8535-8A1A718BC8EE}"),
                              QStringLiteral("{CA38D29A-A228-414B-93CB-9C26D90DB8C9}"), QStringLiteral("{A299BAEB-C0EF-4794-A8E5-02D9FEFC4F21}"),
                              QStringLiteral("{5663219C-AB33-4D9A-98C9-E1E7748FCF22}")}) {
        try {
            FAppsPD = AutomationFactory().CreatePdApplication(id);
            break;
        } catch (const std::exception&) {
        }
    }
    if (!FAppsPD)
        SchemabankError(QStringLiteral("PowerDesigner API cannot be initialized correctly!"));
    const QString version = FAppsPD->Version();
    bool ok = false;
    // Only the first two characters count: "12.5" gives 12, while "9.5" gives "9.", which is no
    // number, so the version becomes 0 and is refused below like any other under 10.
    FVersionPD = version.left(2).toInt(&ok);
    if (!ok)
        FVersionPD = 0;
    if (FVersionPD < 10) {
        // The application is dropped before the error is raised. The version text was fetched
        // beforehand, so the message can still show it.
        FAppsPD.reset();
        SchemabankError(QStringLiteral("PowerDesigner API version is not compatible with this version of ") +
                        TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral("!\r\nInstalled PowerDesigner API version: ") + version +
                        QStringLiteral("\r\nShould be at least version: 10"));
    }
}

void TSkema2Pd::CreatePdModel()
{
    const QString fileName = FERPModelExport.TargetFileName;
    // The old file goes before the model is created, so a file that cannot be removed stops the
    // export early. A missing file is no error.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        SchemabankError(QStringLiteral("Cannot overwrite File: ") + QuotedStr(fileName) +
                        QStringLiteral("\r\nIs the file opened in the workbench?"));
    QString dbms;
    // The source server decides the target DBMS of the model; every server type other than SQL
    // Server and DB2 is written as Oracle.
    switch (SourceServerType(Meta())) {
    case TSQLServerTypeKW::SQLServerMSSQL: dbms = QStringLiteral("Microsoft SQL Server 2000"); break;
    case TSQLServerTypeKW::SQLServerDB2: dbms = QStringLiteral("IBM DB2 UDB 8.x Common Server"); break;
    default: dbms = QStringLiteral("ORACLE Version 9i"); break;
    }
    // For an Oracle source the argument reads "|DBMS=ORACLE Version 9i|Diagram=PhysicalDiagram".
    FModelPD = FAppsPD->CreateModel(ModelKind, QStringLiteral("|DBMS=") + dbms + QStringLiteral("|Diagram=PhysicalDiagram"), 0);
    const QString exe = TTalvexProgSetting::OemVersionExecuteName();
    const QString file = QFileInfo(fileName).fileName();
    try {
        // The code has the program name in upper case and underscores for dots: a file
        // "sales.v2.pdm" adds "sales_v2_pdm". The replacement works on a copy because replace
        // changes the string in place.
        FAppsPD->SetNameAndCode(FModelPD, exe + QStringLiteral(": ") + file, exe.toUpper() + u'_' + QString(file).replace(u'.', u'_'));
    } catch (const std::exception&) {
        // A model without its name is still the model.
    }
}

TAutoHandle TSkema2Pd::NewIn(TAutoHandle AObject, const QString& ACollection)
{
    return FAppsPD->NewMember(FAppsPD->Collection(AObject, ACollection));
}

// Looks only inside the current model, so an object has to be written before anything that refers
// to it.
TAutoHandle TSkema2Pd::ByID(const QString& AObjectID) { return FAppsPD->FindObject(FModelPD, AObjectID); }

void TSkema2Pd::SetDescription(TAutoHandle AObject, const QString& AText)
{
    // An empty text leaves the property of the new object untouched.
    if (!AText.isEmpty())
        FAppsPD->SetProperty(AObject, QStringLiteral("Description"), AText);
}

void TSkema2Pd::WritePdModel()
{
    TModelsmithERP& meta = Meta();
    for (int i = 0; i < meta.DomainsCount(); ++i) {
        UpdateLogListStatusText(Prefix + QStringLiteral("domain ") + QString::number(i + 1));
        WritePdDomain(meta.GetDomains(i));
    }
    // All tables are finished before the first reference, because a reference may join any two of
    // them and needs the IDs of their columns. Views follow in a pass of their own.
    for (int n = 0; n < meta.EntitiesCount(); ++n)
        if (!meta.GetEntities(n)->IsView()) {
            UpdateLogListStatusText(Prefix + QStringLiteral("entity ") + QString::number(n + 1));
            WritePdTable(meta.GetEntities(n));
        }
    for (int i = 0; i < meta.RelatsCount(); ++i) {
        UpdateLogListStatusText(Prefix + QStringLiteral("relationship ") + QString::number(i + 1));
        WritePdReference(meta.GetRelats(i), i);
    }
    for (int n = 0; n < meta.EntitiesCount(); ++n)
        if (meta.GetEntities(n)->IsView()) {
            UpdateLogListStatusText(Prefix + QStringLiteral("view ") + QString::number(n + 1));
            WritePdView(meta.GetEntities(n));
        }
    UpdateLogListStatusText(Prefix + QStringLiteral("subject areas"));
    // The null area stands for the whole model and fills the default diagram; the loop then adds
    // one diagram for each subject area.
    WritePdDiagram(nullptr);
    for (int i = 0; i < meta.SubjectAreaList.SubjectAreasCount(); ++i)
        WritePdDiagram(meta.SubjectAreaList.GetSubjectAreas(i));
}

void TSkema2Pd::WritePdDomain(TDomainGenERP* ADom)
{
    const TAutoHandle dom = NewIn(FModelPD, QStringLiteral("Domains"));
    FAppsPD->SetNameAndCode(dom, ADom->Logical_UniqueName, ADom->Name());
    FAppsPD->SetProperty(dom, QStringLiteral("DataType"), ADom->DD_DataType_SourceDB);
    SetDescription(dom, DescriptionOf(*ADom));
    // WritePdColumns uses this ID to attach the domain to its columns.
    ADom->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(dom);
}

void TSkema2Pd::WritePdTable(TEntityGenERP* AEnt)
{
    const TAutoHandle table = NewIn(FModelPD, QStringLiteral("Tables"));
    FAppsPD->SetNameAndCode(table, AEnt->Logical_UniqueName, AEnt->Name());
    SetDescription(table, DescriptionOf(*AEnt));
    AEnt->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(table);
    // Columns come before indexes, since index members are found by the column IDs stored here.
    // The table's code must be set by now too, as WritePdIndex reads it back.
    WritePdColumns(AEnt, table);
    for (int i = 0; i < AEnt->IndexesCount(); ++i)
        WritePdIndex(AEnt->GetIndexes(i), table);
}

void TSkema2Pd::WritePdColumns(TEntityGenERP* AEnt, TAutoHandle ATable)
{
    for (int i = 0; i < AEnt->AttributeLinksCount(); ++i) {
        TAttributeLinkGenERP* link = AEnt->GetAttributeLinks(i);
        const TAutoHandle col = NewIn(ATable, QStringLiteral("Columns"));
        link->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(col);
        FAppsPD->SetNameAndCode(col, link->Logical_UniqueName, link->Name());
        FAppsPD->SetProperty(col, QStringLiteral("Primary"), link->IsPKey());
        // A column without a domain gets the handle 0 instead of a lookup.
        FAppsPD->SetObjectProperty(col, QStringLiteral("Domain"), link->Domain() ? ByID(link->Domain()->Skema_Export_APIModelObjectID) : 0);
        FAppsPD->SetProperty(col, QStringLiteral("Mandatory"), link->Required());
        SetDescription(col, DescriptionOf(*link));
    }
}

void TSkema2Pd::WritePdIndex(TIndexGenERP* AIndex, TAutoHandle ATable)
{
    const TAutoHandle index = NewIn(ATable, QStringLiteral("Indexes"));
    // Primary and alternate key indexes are unique; every other type is written as not unique.
    FAppsPD->SetProperty(index, QStringLiteral("Unique"),
                         AIndex->Typ() == TIndexKW_Type::IndexKW_Type_PK || AIndex->Typ() == TIndexKW_Type::IndexKW_Type_AK);
    // The table's code goes in front, so equal index names in different tables stay apart: IX1 on
    // ORDERS becomes ORDERS_IX1.
    const QString name = FAppsPD->GetProperty(ATable, QStringLiteral("Code")).toString() + u'_' + AIndex->Name();
    FAppsPD->SetNameAndCode(index, name, name);
    // Each member gets a new index column entry, added in member order, which points to the table
    // column written earlier.
    for (int i = 0; i < AIndex->IndexMembersCount(); ++i)
        FAppsPD->SetObjectProperty(NewIn(index, QStringLiteral("IndexColumns")), QStringLiteral("Column"),
                                   ByID(AIndex->GetIndexMembers(i)->AttributeLink()->Skema_Export_APIModelObjectID));
}

void TSkema2Pd::WritePdReference(TRelatGenERP* ARelat, int APosition)
{
    const TEntityGenERP* parent = ARelat->Entity_Parent();
    const TEntityGenERP* child = ARelat->Entity_Child();
    const TAutoHandle ref = NewIn(FModelPD, QStringLiteral("References"));
    // The position keeps several relationships between the same two tables apart, for example
    // CUSTOMER_TO_ORDERS_R0 and CUSTOMER_TO_ORDERS_R3.
    const QString number = QStringLiteral("_R") + QString::number(APosition);
    FAppsPD->SetNameAndCode(ref, parent->Logical_UniqueName + QStringLiteral("_to_") + child->Logical_UniqueName + number,
                            parent->Name() + QStringLiteral("_TO_") + child->Name() + number);
    // Both tables are set before WritePdJoins runs, because the joins name columns of these two
    // tables.
    FAppsPD->SetObjectProperty(ref, QStringLiteral("ParentTable"), ByID(parent->Skema_Export_APIModelObjectID));
    FAppsPD->SetObjectProperty(ref, QStringLiteral("ChildTable"), ByID(child->Skema_Export_APIModelObjectID));
    QStringList desc;
    ARelat->FillDescription(desc, true, 0);
    SetDescription(ref, Joined(desc));
    FAppsPD->SetProperty(ref, QStringLiteral("Cardinality"), Cardinality(ARelat->DD_Cardinality()));
    ARelat->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(ref);
    WritePdJoins(ARelat, ref);
}

void TSkema2Pd::WritePdJoins(TRelatGenERP* ARelat, TAutoHandle AReference)
{
    const TAutoHandle joins = FAppsPD->Collection(AReference, QStringLiteral("Joins"));
    // The count is read again on each pass. With one join present and two members, member 0 takes
    // the existing join and member 1 gets a new one.
    for (int i = 0; i < ARelat->RelatMembersCount(); ++i) {
        const TRelatMemberGenERP* member = ARelat->GetRelatMembers(i);
        // The tool may have made joins for the new reference already; they are used first.
        const TAutoHandle join = FAppsPD->Count(joins) > i ? FAppsPD->Item(joins, i) : FAppsPD->NewMember(joins);
        FAppsPD->SetObjectProperty(join, QStringLiteral("ParentColumn"), ByID(member->AttrLink_Parent()->Skema_Export_APIModelObjectID));
        // The child attribute may be missing and then gives the handle 0; the parent attribute has
        // to be there.
        FAppsPD->SetObjectProperty(join, QStringLiteral("ChildColumn"),
                                   member->AttrLink_Child() ? ByID(member->AttrLink_Child()->Skema_Export_APIModelObjectID) : 0);
    }
}

// Two columns from two tables give "SELECT ORDERS.ID AS ID,CUSTOMER.NAME AS NAME FROM  ORDERS ,
// CUSTOMER ". Tables are listed in the order in which the columns first use them.
QString TSkema2Pd::ViewQuery(const TEntityGenERP& AView)
{
    QString sql = QStringLiteral("SELECT ");
    QStringList tables;
    for (int i = 0; i < AView.AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* col = AView.GetAttributeLinks(i);
        const TAttributeLinkGenERP* shown = col->AttributeLink();
        // A column with no attribute behind it is written as a fixed text under its own name,
        // which keeps its place in the column order, and adds no table to the FROM list.
        if (!shown) {
            if (i > 0)
                sql += u',';
            sql += QStringLiteral("'CalcExprSiebel' AS ") + col->Name();
            continue;
        }
        if (i > 0) {
            sql += u',';
            // Breaks the line before the columns with index 5, 10 and so on; index 0 never gets
            // here.
            if (i % 5 == 0)
                sql += QStringLiteral("\r\n");
        }
        const QString table = shown->Entity()->Name();
        sql += table + u'.' + shown->Name() + QStringLiteral(" AS ") + col->Name();
        // The blanks around the name are part of the entry and end up in the FROM list. A table
        // used by several columns is entered once.
        if (const QString entry = u' ' + table + u' '; !tables.contains(entry))
            tables << entry;
    }
    return sql + QStringLiteral(" FROM ") + tables.join(u',');
}

void TSkema2Pd::WritePdView(TEntityGenERP* AView)
{
    const TAutoHandle view = NewIn(FModelPD, QStringLiteral("Views"));
    FAppsPD->SetNameAndCode(view, AView->Logical_UniqueName, AView->Name());
    SetDescription(view, DescriptionOf(*AView));
    AView->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(view);
    // Without columns there is nothing to select, so the view keeps its name and description but
    // gets no query.
    if (AView->AttributeLinksCount() == 0)
        return;
    // The query has to be set before the columns are named, because the tool makes them from it.
    FAppsPD->SetProperty(view, QStringLiteral("SQLQuery"), ViewQuery(*AView));
    WritePdViewColumns(AView, view);
}

void TSkema2Pd::WritePdViewColumns(TEntityGenERP* AView, TAutoHandle AViewObject)
{
    // The tool derives the view's columns from its query; they get the links' names in order.
    const TAutoHandle cols = FAppsPD->Collection(AViewObject, QStringLiteral("Columns"));
    // Pairs links and columns by position and stops at the shorter side: with five links and three
    // derived columns, only the first three are handled.
    for (int i = 0; i < AView->AttributeLinksCount() && FAppsPD->Count(cols) > i; ++i) {
        TAttributeLinkGenERP* link = AView->GetAttributeLinks(i);
        const TAutoHandle col = FAppsPD->Item(cols, i);
        link->Skema_Export_APIModelObjectID = FAppsPD->ObjectId(col);
        FAppsPD->SetNameAndCode(col, link->Logical_UniqueName, link->Name());
        SetDescription(col, DescriptionOf(*link));
    }
}

void TSkema2Pd::WritePdDiagram(const TSubjectAreaGenERP* ASubjectArea)
{
    TModelsmithERP& meta = Meta();
    const TAutoHandle diagrams = FAppsPD->Collection(FModelPD, QStringLiteral("Diagrams"));
    // The default diagram takes the model's first diagram if there is one, so no empty one stays
    // beside it. Subject areas always get a new diagram.
    const TAutoHandle diagram =
        !ASubjectArea && FAppsPD->Count(diagrams) > 0 ? FAppsPD->Item(diagrams, 0) : FAppsPD->NewMember(diagrams);
    FAppsPD->SetProperty(diagram, QStringLiteral("Name"),
                         ASubjectArea ? QStringLiteral("subject area: ") + ASubjectArea->DD_SubjectAreaName : QStringLiteral("default subject area"));
    // With no subject area everything belongs.
    auto belongs = [ASubjectArea](const TEntityGenERP* AEnt) { return !ASubjectArea || InSubjectArea(*AEnt, *ASubjectArea); };
    for (int i = 0; i < meta.EntitiesCount(); ++i)
        if (belongs(meta.GetEntities(i)))
            FAppsPD->DiagramPlaceObject(diagram, ByID(meta.GetEntities(i)->Skema_Export_APIModelObjectID));
    for (int i = 0; i < meta.RelatsCount(); ++i) {
        const TRelatGenERP* rel = meta.GetRelats(i);
        // A reference is placed only when both its tables are in the area, since otherwise one end
        // would have no symbol on this diagram.
        if (belongs(rel->Entity_Parent()) && belongs(rel->Entity_Child()))
            FAppsPD->DiagramPlaceReference(diagram, ByID(rel->Skema_Export_APIModelObjectID));
    }
    FAppsPD->DiagramCompleteLinks(diagram);
}

void TSkema2Pd::SavePdModel() { FAppsPD->SaveModel(FModelPD, FERPModelExport.TargetFileName, true); }

void TSkema2Pd::FreePdModel()
{
    // May be called repeatedly: the handle is cleared after the release, so a second call does not
    // release the same model again.
    if (FAppsPD && FModelPD)
        FAppsPD->Release(FModelPD);
    FModelPD = 0;
}

void TSkema2Pd::ReleasePowerDesigner()
{
    // The model goes first, because its release is a call on the application that is dropped next.
    FreePdModel();
    FAppsPD.reset();
}
