// Writing the data-architecture tool's XMI model file.
#include "skema2Zerix_NSW.h"

#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"
#include "utils/kwXMLSAXHandler.h"

#include <QFile>

namespace {

// Marks a relationship whose key constraint is written elsewhere (the parent's primary key, or a unique
// constraint written for an earlier relationship of the same parent).
const QString RConstraint = QStringLiteral("$RConstraint$");

// Views are not written, and neither is a relationship that has a view at one end: its ids would refer
// to elements that are not in the file.
bool IsWritten(const TRelatGenERP* ARelat)
{
    // Numbering, id lists and element writing all apply this one test. With differing tests, a
    // list could name a relationship that has no element in the file.
    return !ARelat->Entity_Parent()->IsView() && !ARelat->Entity_Child()->IsView();
}

// A list of ids as the file holds it: each id followed by one blank.
QString IdList(const QStringList& AIds)
{
    // Two ids "3" and "4" give "3 4 " with the trailing blank kept. An empty list gives an empty
    // string, which lets AddIfNotEmpty leave the whole attribute out.
    QString out;
    for (const QString& id : AIds)
        out += id + u' ';
    return out;
}

// Description lines as one attribute value, each line followed by CR LF. The writer escapes the line
// breaks (and quotes, '<', '&') as character references, so the text reads back as the user typed it.
QString DescriptionText(const QStringList& ALines)
{
    // A line that already ends in CR loses it first, so "abc" with or without CR comes out as
    // "abc" plus one CR LF. No lines give an empty string, but a single blank line gives CR LF and
    // so still counts as a description.
    QString out;
    for (QString line : ALines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        out += line + QStringLiteral("\r\n");
    }
    return out;
}

// The ids of the parent columns that a relationship's members refer to from a child column.
QString ReferencedParentColumnIds(const TRelatGenERP* ARelat)
{
    // The result is both the member list of a unique constraint and the text by which AssignIDs
    // compares relationships. It keeps the member order, so "4 5 " and "5 4 " count as different.
    // The column ids must have been assigned before the call.
    QStringList ids;
    for (int m = 0; m < ARelat->RelatMembersCount(); ++m) {
        const TRelatMemberGenERP* member = ARelat->GetRelatMembers(m);
        if (member->AttrLink_Child() && member->AttrLink_Parent())
            ids << member->AttrLink_Parent()->Skema_Export_APIModelObjectID;
    }
    return IdList(ids);
}

// Builds the "ForeignKey" list of a key constraint by scanning the relationships in which AEnt is
// the parent and keeping those that hold this constraint id. WriteForeignKey writes the opposite
// direction, "uniqueConstraint", from the same field, so the two agree.
QString ChildRelatIdsWithConstraint(const TEntityGenERP* AEnt, const QString& AConstraintID)
{
    QStringList ids;
    for (int r = 0; r < AEnt->RelatToChildCount(); ++r) {
        const TRelatGenERP* relat = AEnt->GetRelatToChild(r);
        if (IsWritten(relat) && relat->Skema_Export_Zerix_NSW_ContraintObjectID == AConstraintID)
            ids << relat->Skema_Export_APIModelObjectID;
    }
    return IdList(ids);
}

// Tells how many child rows one parent row may have. A cardinality without a case of its own,
// including one added to the enum later, is written as "*", which sets no limit.
QString ChildMultiplicity(TDD_RelatCardinalityType ACardinality)
{
    switch (ACardinality) {
    case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: return QStringLiteral("1..*");
    case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: return QStringLiteral("0..1");
    case TDD_RelatCardinalityType::dd_relat_cardin_type_E1: return QStringLiteral("1");
    default: return QStringLiteral("*");
    }
}

// Keeps an optional attribute out of the element rather than writing it as empty text. Id lists
// without entries, missing descriptions and the column type of sources other than DB2 rely on
// this.
void AddIfNotEmpty(TXMLSAXAttributesKW& AAttributes, const QString& AName, const QString& AValue)
{
    if (!AValue.isEmpty())
        AAttributes.AddAttribute(AName, AValue);
}

} // namespace

TSkema2Zerix_NSWBase::TSkema2Zerix_NSWBase(TERPModelExport& AERPModelExport) : TSkema2Base(AERPModelExport) {}

// Defined here rather than in the header because the header only forward-declares the SAX writer,
// and destroying the unique_ptr that owns it needs the complete type.
TSkema2Zerix_NSWBase::~TSkema2Zerix_NSWBase() = default;

// The tool recognises its model files by this comment and by the data-model namespace on the root; both
// name the model format version this writer produces and are kept as they are for every file.
QString TSkema2Zerix_NSWBase::TypeManagerComment() { return QStringLiteral("zerix_universal_type_manager"); }

QString TSkema2Zerix_NSWBase::DataModelVersionURI() { return QStringLiteral("http:///com/zerix/db/models/datamodelversion/7.5.0"); }

// ExportTypeDisplayName is virtual, so the shared export code reports under the name of the
// derived class that is running. For the same reason this must not be called from the base
// constructor, where the function is still pure virtual.
QString TSkema2Zerix_NSWBase::StatusPrefix() const { return QStringLiteral("Write to ") + ExportTypeDisplayName() + QStringLiteral(": "); }

// Copies one row of names into the members that the Write methods use as element names, so it has
// to run before anything is written. The part before the colon, such as "LUW" in "LUW:LUWTable",
// must be declared as a namespace on the root in DoSkemaExport; a new row here needs its
// declaration there.
void TSkema2Zerix_NSWBase::SetElementNamesByServerType(TSQLServerTypeKW AServerType)
{
    struct Names
    {
        const char16_t* DBServer;
        const char16_t* DBServerVersion;
        const char16_t* DataBase;
        const char16_t* Schema;
        const char16_t* Table;
        // Empty where columns have no special type; WriteColumn then writes no "xsi:type".
        const char16_t* ColumnType;
        const char16_t* Index;
    };
    static constexpr Names oracle{u"Oracle", u"9", u"OracleModel:OracleDatabase", u"SQLSchema:Schema",
                                  u"OracleModel:OracleTable", u"", u"OracleModel:OracleIndex"};
    static constexpr Names db2{u"DB2 UDB", u"V9.1", u"LUW:LUWDatabase", u"DB2Model:DB2Schema",
                               u"LUW:LUWTable", u"LUW:LUWColumn", u"LUW:LUWIndex"};
    static constexpr Names other{u"SQL Server", u"2005", u"SQLSchema:Database", u"SQLSchema:Schema",
                                 u"SQLTables:PersistentTable", u"", u"SQLConstraints:Index"};
    const Names& n = AServerType == TSQLServerTypeKW::SQLServerOracle ? oracle
                     : AServerType == TSQLServerTypeKW::SQLServerDB2  ? db2
                                                                      : other;
    FServerType = AServerType;
    FXMI_DBServer = QString::fromUtf16(n.DBServer);
    FXMI_DBServerVersion = QString::fromUtf16(n.DBServerVersion);
    FXMI_DataBaseObjName = QString::fromUtf16(n.DataBase);
    FXMI_SchemaObjName = QString::fromUtf16(n.Schema);
    FXMI_TableObjName = QString::fromUtf16(n.Table);
    FXMI_ColumnObjName = QStringLiteral("columns");
    FXMI_ColumnTypeObjName = QString::fromUtf16(n.ColumnType);
    FXMI_IndexObjName = QString::fromUtf16(n.Index);
}

// Numbers everything that other elements refer to before the first element is written, because
// references point forward: the schema names tables and indexes that come later in the file. With
// the counter at 0, the database gets 1 and the schema 2; a first table with two columns and only
// a primary key index gets 3, its columns 4 and 5, the index 6 and the key constraint 7. Elements
// that nothing refers to take their ids during writing.
void TSkema2Zerix_NSWBase::AssignIDs()
{
    TModelsmithERP& meta = Meta();
    FXMI_id_DataBase = NewXMI_id();
    FXMI_id_Schema = NewXMI_id();
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* ent = meta.GetEntities(e);
        if (ent->IsView())
            continue;
        ent->Skema_Export_APIModelObjectID = NewXMI_id();
        for (int a = 0; a < ent->AttributeLinksCount(); ++a)
            ent->GetAttributeLinks(a)->Skema_Export_APIModelObjectID = NewXMI_id();
        for (int i = 0; i < ent->IndexesCount(); ++i) {
            TIndexGenERP* index = ent->GetIndexes(i);
            index->Skema_Export_APIModelObjectID = NewXMI_id();
            // A primary key appears in the file twice, as an index and as a constraint, so it
            // needs a second id. Other indexes are written as indexes only.
            if (index->Typ() == TIndexKW_Type::IndexKW_Type_PK)
                index->Skema_Export_Zerix_NSW_ContraintObjectID = NewXMI_id();
        }
    }
    for (int r = 0; r < meta.RelatsCount(); ++r) {
        TRelatGenERP* relat = meta.GetRelats(r);
        // An empty constraint id means "not settled yet" to the last loop below. The fields live
        // in the model, so a value left by an earlier export would pass for a settled one and the
        // relationship would get no constraint in this file.
        relat->Skema_Export_Zerix_NSW_ContraintObjectID.clear();
        relat->Skema_Export_APIModelTempString.clear();
        if (!IsWritten(relat))
            continue;
        relat->Skema_Export_APIModelObjectID = NewXMI_id();
        // One member without a child column is enough to make the relationship generic, and it is
        // then not tied to the primary key even if the parent has one. A relationship with no
        // members does not count as generic.
        bool generic = false;
        for (int m = 0; m < relat->RelatMembersCount(); ++m)
            generic = generic || !relat->GetRelatMembers(m)->AttrLink_Child();
        const TIndexGenERP* pk = relat->Entity_Parent()->IndexPK();
        // A parent without a primary key gets, like a generic relationship, a unique constraint over the
        // columns the foreign key refers to, so that every foreign key names a key constraint in the file.
        if (generic || !pk)
            relat->Skema_Export_APIModelTempString = ReferencedParentColumnIds(relat);
        else {
            // The relationship takes over the id of the parent's primary key constraint. The
            // marker alone in the temporary string tells WriteTable that no unique constraint has
            // to be written for it.
            relat->Skema_Export_Zerix_NSW_ContraintObjectID = pk->Skema_Export_Zerix_NSW_ContraintObjectID;
            relat->Skema_Export_APIModelTempString = RConstraint;
        }
    }
    // Relationships of one parent over the same columns share one unique constraint.
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = meta.GetEntities(e);
        if (ent->IsView())
            continue;
        for (int r = 0; r < ent->RelatToChildCount(); ++r) {
            TRelatGenERP* relat = ent->GetRelatToChild(r);
            // Relationships tied to a primary key already have an id, and so does one that an
            // earlier turn of this loop has served; both are passed over.
            if (!IsWritten(relat) || !relat->Skema_Export_Zerix_NSW_ContraintObjectID.isEmpty())
                continue;
            relat->Skema_Export_Zerix_NSW_ContraintObjectID = NewXMI_id();
            // Only later relationships need comparing, as the earlier ones are settled. If three
            // refer to "4 5 ", "4 " and "4 5 ", the first gets a new id, the third takes it over
            // and its string becomes "$RConstraint$4 5 ", and the second gets an id of its own:
            // two constraints for three foreign keys.
            for (int later = r + 1; later < ent->RelatToChildCount(); ++later) {
                TRelatGenERP* other = ent->GetRelatToChild(later);
                if (IsWritten(other) && other->Skema_Export_Zerix_NSW_ContraintObjectID.isEmpty() &&
                    other->Skema_Export_APIModelTempString == relat->Skema_Export_APIModelTempString) {
                    other->Skema_Export_Zerix_NSW_ContraintObjectID = relat->Skema_Export_Zerix_NSW_ContraintObjectID;
                    other->Skema_Export_APIModelTempString.prepend(RConstraint);
                }
            }
        }
    }
}

void TSkema2Zerix_NSWBase::EmptyElement(const QString& AName, const TXMLSAXAttributesKW& AAttributes)
{
    FSAXWriter->StartElement(AName, &AAttributes);
    FSAXWriter->EndElement(AName);
}

// Writes the database and the schema as two separate elements under the root, linked by ids in
// both directions rather than by nesting. The schema lists its tables and indexes by id too, so
// this must follow AssignIDs.
void TSkema2Zerix_NSWBase::WriteDataBaseAndSchema()
{
    const TModelsmithERP& meta = Meta();
    const QString exe = TTalvexProgSetting::OemVersionExecuteName();
    TXMLSAXAttributesKW a;
    a.AddAttribute(QStringLiteral("xmi:id"), FXMI_id_DataBase);
    a.AddAttribute(QStringLiteral("name"), exe + QStringLiteral(" Export"));
    a.AddAttribute(QStringLiteral("label"), exe + QStringLiteral(" Export"));
    a.AddAttribute(QStringLiteral("vendor"), FXMI_DBServer);
    a.AddAttribute(QStringLiteral("version"), FXMI_DBServerVersion);
    a.AddAttribute(QStringLiteral("schemas"), FXMI_id_Schema);
    EmptyElement(FXMI_DataBaseObjName, a);

    // Views get no id in AssignIDs and stay out of both lists. In a model that holds only views
    // the lists are empty and the two attributes are omitted.
    QStringList indexes, tables;
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = meta.GetEntities(e);
        if (ent->IsView())
            continue;
        tables << ent->Skema_Export_APIModelObjectID;
        for (int i = 0; i < ent->IndexesCount(); ++i)
            indexes << ent->GetIndexes(i)->Skema_Export_APIModelObjectID;
    }
    a.Clear();
    a.AddAttribute(QStringLiteral("xmi:id"), FXMI_id_Schema);
    a.AddAttribute(QStringLiteral("name"), exe + QStringLiteral(" Export Schema"));
    a.AddAttribute(QStringLiteral("label"), exe + QStringLiteral(" Export Schema"));
    AddIfNotEmpty(a, QStringLiteral("indices"), IdList(indexes));
    AddIfNotEmpty(a, QStringLiteral("tables"), IdList(tables));
    a.AddAttribute(QStringLiteral("database"), FXMI_id_DataBase);
    EmptyElement(FXMI_SchemaObjName, a);
}

// Writes the data type that is nested in a column. A column without a domain is treated as an
// unknown string with an empty name and length 0, which ends in the default branch as
// CHARACTER_VARYING.
void TSkema2Zerix_NSWBase::WriteContainedType(const TDomainGenERP* ADomain)
{
    const QString name = ADomain ? ADomain->DD_DataType_SourceDB_NoQualifiers() : QString();
    const TDD_DataType type = ADomain ? ADomain->DD_DataType : TDD_DataType::dd_datatype_UnknownString;
    const QString len = QString::number(ADomain ? ADomain->Len() : 0);
    // Compares only the beginning and ignores case, so "NUMBER" and "numeric" both match. Where
    // fixedPrecision is used, such a name is written as "NUMBER".
    const bool numName = name.startsWith(QLatin1String("NUM"), Qt::CaseInsensitive);
    TXMLSAXAttributesKW a;
    auto typed = [&](const QString& AXsiType, const QString& AName) {
        a.AddAttribute(QStringLiteral("xsi:type"), AXsiType);
        a.AddAttribute(QStringLiteral("xmi:id"), NewXMI_id());
        a.AddAttribute(QStringLiteral("name"), AName);
    };
    auto primitive = [&](const QString& AValue) { a.AddAttribute(QStringLiteral("primitiveType"), AValue); };
    // Shared by the number type and by integers whose source type name starts with NUM, which thus
    // keep precision and scale. Len() 9 and Dec() 2 give precision "9" and scale "2".
    auto fixedPrecision = [&] {
        typed(QStringLiteral("SQLDataTypes:FixedPrecisionDataType"), numName ? QStringLiteral("NUMBER") : name);
        primitive(QStringLiteral("NUMERIC"));
        a.AddAttribute(QStringLiteral("precision"), len);
        a.AddAttribute(QStringLiteral("scale"), QString::number(ADomain ? ADomain->Dec() : 0));
    };
    switch (type) {
    case TDD_DataType::dd_datatype_Binary:
        typed(QStringLiteral("SQLDataTypes:CharacterStringDataType"), name);
        primitive(QStringLiteral("BINARY"));
        a.AddAttribute(QStringLiteral("length"), len);
        break;
    case TDD_DataType::dd_datatype_FloatSingle:
    case TDD_DataType::dd_datatype_Float:
    case TDD_DataType::dd_datatype_FloatDouble:
    case TDD_DataType::dd_datatype_UnknownFloat:
        typed(QStringLiteral("SQLDataTypes:ApproximateNumericDataType"), name);
        primitive(QStringLiteral("FLOAT"));
        // Precision comes from the qualifiers in the source type text, not from Len(). A float
        // declared without qualifiers gets no precision attribute.
        AddIfNotEmpty(a, QStringLiteral("precision"), ADomain ? ADomain->DD_DataType_SourceDB_OnlyQualifiers() : QString());
        break;
    case TDD_DataType::dd_datatype_Number: fixedPrecision(); break;
    case TDD_DataType::dd_datatype_Integer1:
    case TDD_DataType::dd_datatype_Integer2:
    case TDD_DataType::dd_datatype_Integer4:
    case TDD_DataType::dd_datatype_Integer8:
        if (numName)
            fixedPrecision();
        else {
            typed(QStringLiteral("SQLDataTypes:IntegerDataType"), name);
            primitive(name.toUpper());
        }
        break;
    case TDD_DataType::dd_datatype_Date:
    case TDD_DataType::dd_datatype_Time:
    case TDD_DataType::dd_datatype_DateTime:
        typed(QStringLiteral("SQLDataTypes:DateDataType"), name);
        primitive(name.toUpper());
        break;
    case TDD_DataType::dd_datatype_RowID:
        typed(QStringLiteral("SQLDataTypes:CharacterStringDataType"), name);
        // This match is exact and case-sensitive. Any other row id type is described as binary
        // data and carries its length.
        if (name == QLatin1String("ROWID"))
            primitive(QStringLiteral("ROWID"));
        else {
            primitive(QStringLiteral("BINARY"));
            a.AddAttribute(QStringLiteral("length"), len);
        }
        break;
    case TDD_DataType::dd_datatype_Blob:
        typed(QStringLiteral("SQLDataTypes:BinaryStringDataType"), name);
        primitive(QStringLiteral("BINARY_LARGE_OBJECT"));
        break;
    case TDD_DataType::dd_datatype_Memo:
        typed(QStringLiteral("SQLDataTypes:CharacterStringDataType"), name);
        primitive(QStringLiteral("CHARACTER_LARGE_OBJECT"));
        break;
    default:
        typed(QStringLiteral("SQLDataTypes:CharacterStringDataType"), name);
        // No primitive type is the format's fixed-length character string.
        if (type != TDD_DataType::dd_datatype_StringFixLength)
            primitive(QStringLiteral("CHARACTER_VARYING"));
        a.AddAttribute(QStringLiteral("length"), len);
        break;
    }
    EmptyElement(QStringLiteral("containedType"), a);
}

void TSkema2Zerix_NSWBase::WriteColumn(TAttributeLinkGenERP* ALink)
{
    TXMLSAXAttributesKW a;
    AddIfNotEmpty(a, QStringLiteral("xsi:type"), FXMI_ColumnTypeObjName);
    a.AddAttribute(QStringLiteral("xmi:id"), ALink->Skema_Export_APIModelObjectID);
    a.AddAttribute(QStringLiteral("name"), ALink->Name());
    QStringList desc;
    ALink->FillDescription(desc);
    AddIfNotEmpty(a, QStringLiteral("description"), DescriptionText(desc));
    a.AddAttribute(QStringLiteral("label"), ALink->Logical_UniqueName);
    if (ALink->Required())
        a.AddAttribute(QStringLiteral("nullable"), QStringLiteral("false"));
    FSAXWriter->StartElement(FXMI_ColumnObjName, &a);
    WriteContainedType(ALink->Domain());
    FSAXWriter->EndElement(FXMI_ColumnObjName);
}

void TSkema2Zerix_NSWBase::WriteForeignKey(TRelatGenERP* ARelat)
{
    const TEntityGenERP* parent = ARelat->Entity_Parent();
    const TEntityGenERP* child = ARelat->Entity_Child();
    // The relationship's index keeps names apart when the same two tables are related more than
    // once, as in CUSTOMER_TO_ORDERS_R3 and CUSTOMER_TO_ORDERS_R7.
    const QString r = QStringLiteral("_R") + QString::number(ARelat->Idx());
    QStringList members;
    // A member without a child column has no id to list, so a generic relationship names fewer
    // columns here, possibly none. The attribute is written even then.
    for (int m = 0; m < ARelat->RelatMembersCount(); ++m)
        if (const TAttributeLinkGenERP* link = ARelat->GetRelatMembers(m)->AttrLink_Child())
            members << link->Skema_Export_APIModelObjectID;
    TXMLSAXAttributesKW a;
    a.AddAttribute(QStringLiteral("xsi:type"), QStringLiteral("SQLConstraints:ForeignKey"));
    a.AddAttribute(QStringLiteral("xmi:id"), ARelat->Skema_Export_APIModelObjectID);
    a.AddAttribute(QStringLiteral("name"), parent->Name() + QStringLiteral("_TO_") + child->Name() + r);
    a.AddAttribute(QStringLiteral("label"), parent->Logical_UniqueName + QStringLiteral("_to_") + child->Logical_UniqueName + r);
    a.AddAttribute(QStringLiteral("enforced"), QStringLiteral("false"));
    a.AddAttribute(QStringLiteral("members"), IdList(members));
    // The key constraint this foreign key belongs to: the parent's primary key, or the unique constraint
    // over the parent columns it refers to, whose "ForeignKey" list names it in turn.
    a.AddAttribute(QStringLiteral("uniqueConstraint"), ARelat->Skema_Export_Zerix_NSW_ContraintObjectID);
    a.AddAttribute(QStringLiteral("referencedTable"), parent->Skema_Export_APIModelObjectID);
    FSAXWriter->StartElement(QStringLiteral("constraints"), &a);

    a.Clear();
    a.AddAttribute(QStringLiteral("xmi:id"), NewXMI_id());
    a.AddAttribute(QStringLiteral("source"), QStringLiteral("FK_MODELING_RELATIONSHIP"));
    FSAXWriter->StartElement(QStringLiteral("eAnnotations"), &a);
    // The parent end is fixed at "1"; only the child end depends on the model's cardinality.
    const std::pair<QString, QString> details[] = {
        {QStringLiteral("FK_IS_IDENTIFYING_RELATIONSHIP"), ARelat->IsIdentifying() ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("FK_CHILD_MULTIPLICITY"), ChildMultiplicity(ARelat->DD_Cardinality())},
        {QStringLiteral("FK_PARENT_MULTIPLICITY"), QStringLiteral("1")}};
    for (const auto& [key, value] : details) {
        a.Clear();
        a.AddAttribute(QStringLiteral("xmi:id"), NewXMI_id());
        a.AddAttribute(QStringLiteral("key"), key);
        a.AddAttribute(QStringLiteral("value"), value);
        EmptyElement(QStringLiteral("details"), a);
    }
    FSAXWriter->EndElement(QStringLiteral("eAnnotations"));
    FSAXWriter->EndElement(QStringLiteral("constraints"));
}

// Inside the table come the columns, the primary key, the unique constraints and then the foreign
// keys in which this table is the child. A relationship is thus split: its key constraint stands
// in the parent's element, its foreign key in the child's. APosition serves only the status text
// and counts views too, so the numbers shown can have gaps.
void TSkema2Zerix_NSWBase::WriteTable(TEntityGenERP* AEnt, int APosition)
{
    UpdateLogListStatusText(StatusPrefix() + QStringLiteral("Entity ") + QString::number(APosition));
    QStringList indexes, referencing;
    for (int i = 0; i < AEnt->IndexesCount(); ++i)
        indexes << AEnt->GetIndexes(i)->Skema_Export_APIModelObjectID;
    for (int r = 0; r < AEnt->RelatToChildCount(); ++r)
        if (IsWritten(AEnt->GetRelatToChild(r)))
            referencing << AEnt->GetRelatToChild(r)->Skema_Export_APIModelObjectID;
    QStringList desc;
    AEnt->FillDescription(desc);
    TXMLSAXAttributesKW a;
    a.AddAttribute(QStringLiteral("xmi:id"), AEnt->Skema_Export_APIModelObjectID);
    a.AddAttribute(QStringLiteral("name"), AEnt->Name());
    AddIfNotEmpty(a, QStringLiteral("description"), DescriptionText(desc));
    AddIfNotEmpty(a, QStringLiteral("index"), IdList(indexes));
    AddIfNotEmpty(a, QStringLiteral("referencingForeignKeys"), IdList(referencing));
    a.AddAttribute(QStringLiteral("label"), AEnt->Logical_UniqueName);
    a.AddAttribute(QStringLiteral("schema"), FXMI_id_Schema);
    FSAXWriter->StartElement(FXMI_TableObjName, &a);

    for (int c = 0; c < AEnt->AttributeLinksCount(); ++c)
        WriteColumn(AEnt->GetAttributeLinks(c));

    if (const TIndexGenERP* pk = AEnt->IndexPK()) {
        QStringList members;
        for (int m = 0; m < pk->IndexMembersCount(); ++m)
            if (const TAttributeLinkGenERP* link = pk->GetIndexMembers(m)->AttributeLink())
                members << link->Skema_Export_APIModelObjectID;
        a.Clear();
        a.AddAttribute(QStringLiteral("xsi:type"), QStringLiteral("SQLConstraints:PrimaryKey"));
        a.AddAttribute(QStringLiteral("xmi:id"), pk->Skema_Export_Zerix_NSW_ContraintObjectID);
        a.AddAttribute(QStringLiteral("name"), pk->Name());
        a.AddAttribute(QStringLiteral("members"), IdList(members));
        AddIfNotEmpty(a, QStringLiteral("ForeignKey"), ChildRelatIdsWithConstraint(AEnt, pk->Skema_Export_Zerix_NSW_ContraintObjectID));
        EmptyElement(QStringLiteral("constraints"), a);
    }

    // Counts only the constraints that are written, so the names run _UC_1, _UC_2 without gaps
    // even when relationships in between are skipped.
    int n = 0;
    for (int r = 0; r < AEnt->RelatToChildCount(); ++r) {
        const TRelatGenERP* relat = AEnt->GetRelatToChild(r);
        // The marker stands alone for a primary key and in front of the column list for a shared
        // constraint, and this test covers both. Without it the same constraint id would be
        // written more than once.
        if (!IsWritten(relat) || relat->Skema_Export_APIModelTempString.contains(RConstraint))
            continue;
        a.Clear();
        a.AddAttribute(QStringLiteral("xsi:type"), QStringLiteral("SQLConstraints:UniqueConstraint"));
        a.AddAttribute(QStringLiteral("xmi:id"), relat->Skema_Export_Zerix_NSW_ContraintObjectID);
        a.AddAttribute(QStringLiteral("name"), AEnt->Name() + QStringLiteral("_UC_") + QString::number(++n));
        a.AddAttribute(QStringLiteral("enforced"), QStringLiteral("false"));
        a.AddAttribute(QStringLiteral("members"), ReferencedParentColumnIds(relat));
        AddIfNotEmpty(a, QStringLiteral("ForeignKey"), ChildRelatIdsWithConstraint(AEnt, relat->Skema_Export_Zerix_NSW_ContraintObjectID));
        EmptyElement(QStringLiteral("constraints"), a);
    }

    for (int r = 0; r < AEnt->RelatFromParentCount(); ++r)
        if (TRelatGenERP* relat = AEnt->GetRelatFromParent(r); IsWritten(relat))
            WriteForeignKey(relat);
    FSAXWriter->EndElement(FXMI_TableObjName);
}

// Indexes are elements of their own beside the tables, tied to them by the "table" attribute and
// by the id lists in the schema and the table. The primary key's index is written as well,
// although its constraint already stands in the table.
void TSkema2Zerix_NSWBase::WriteIndexes()
{
    const TModelsmithERP& meta = Meta();
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = meta.GetEntities(e);
        if (ent->IsView())
            continue;
        for (int i = 0; i < ent->IndexesCount(); ++i) {
            const TIndexGenERP* index = ent->GetIndexes(i);
            const bool unique = index->Typ() == TIndexKW_Type::IndexKW_Type_PK || index->Typ() == TIndexKW_Type::IndexKW_Type_AK;
            TXMLSAXAttributesKW a;
            a.AddAttribute(QStringLiteral("xmi:id"), index->Skema_Export_APIModelObjectID);
            a.AddAttribute(QStringLiteral("name"), index->Name());
            a.AddAttribute(QStringLiteral("Schema"), FXMI_id_Schema);
            a.AddAttribute(QStringLiteral("unique"), unique ? QStringLiteral("true") : QStringLiteral("false"));
            a.AddAttribute(QStringLiteral("table"), ent->Skema_Export_APIModelObjectID);
            FSAXWriter->StartElement(FXMI_IndexObjName, &a);
            for (int m = 0; m < index->IndexMembersCount(); ++m) {
                const TIndexMemberGenERP* member = index->GetIndexMembers(m);
                // A member without a column has nothing to refer to and is dropped. An index left
                // with no members is still written, because its id is already listed in the schema
                // and the table.
                if (!member->AttributeLink())
                    continue;
                a.Clear();
                a.AddAttribute(QStringLiteral("xmi:id"), NewXMI_id());
                a.AddAttribute(QStringLiteral("column"), member->AttributeLink()->Skema_Export_APIModelObjectID);
                if (member->Direction() == TIndexMemberDirection::TIndexMemberDescend)
                    a.AddAttribute(QStringLiteral("incrementType"), QStringLiteral("DESC"));
                EmptyElement(QStringLiteral("members"), a);
            }
            FSAXWriter->EndElement(FXMI_IndexObjName);
        }
    }
}

// Works in a fixed order: choose element names, number the model, replace the file, then write
// from the root inwards. The writer is a member that the Write methods share, and it exists only
// from its creation to the reset at the end, so they cannot be called outside that span.
void TSkema2Zerix_NSWBase::DoSkemaExport()
{
    UpdateLogListStatusText(StatusPrefix() + QStringLiteral("open XML ..."));
    // Restarts the numbering so that a second run of the same object begins again at 1.
    FXMI_id = 0;
    const QString fileName = FERPModelExport.TargetFileName;
    if (fileName.isEmpty())
        SchemabankError(QStringLiteral("Please define a file name!"));
    TModelsmithERP& meta = Meta();
    SetElementNamesByServerType(meta.SQLServerDefForDesign().SQLServerType());
    AssignIDs();

    // The model is numbered before the old file is deleted, so an exception during numbering
    // leaves the earlier export in place.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        SchemabankError(QStringLiteral("Cannot overwrite File: ") + QuotedStr(fileName) +
                        QStringLiteral("\r\nIs the file opened by an application?"));
    FSAXWriter = std::make_unique<TXMLSAXWriterKW>(fileName);
    FSAXWriter->StartDocument();
    FSAXWriter->Comment(TypeManagerComment());
    TXMLSAXAttributesKW a;
    a.AddAttribute(QStringLiteral("xmlns:datamodelversion"), DataModelVersionURI());
    a.AddAttribute(QStringLiteral("xmi:version"), QStringLiteral("2.0"));
    a.AddAttribute(QStringLiteral("xmlns:xmi"), QStringLiteral("http://www.omg.org/XMI"));
    a.AddAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // Each prefix used in the names from SetElementNamesByServerType has to be declared here or in
    // the common list below; an undeclared prefix would break the XML namespace rules for the
    // whole file.
    if (FServerType == TSQLServerTypeKW::SQLServerOracle)
        a.AddAttribute(QStringLiteral("xmlns:OracleModel"), QStringLiteral("http:///com/zerix/db/models/oracle/oracle.ecore"));
    else if (FServerType == TSQLServerTypeKW::SQLServerDB2) {
        a.AddAttribute(QStringLiteral("xmlns:DB2Model"), QStringLiteral("http:///com/zerix/db/models/db2/db2.ecore"));
        a.AddAttribute(QStringLiteral("xmlns:LUW"), QStringLiteral("http:///com/zerix/db/models/db2/luw.ecore"));
    } else
        a.AddAttribute(QStringLiteral("xmlns:SQLTables"), QStringLiteral("http:///org/eclipse/datatools/modelbase/sql/tables.ecore"));
    a.AddAttribute(QStringLiteral("xmlns:SQLConstraints"), QStringLiteral("http:///org/eclipse/datatools/modelbase/sql/constraints.ecore"));
    a.AddAttribute(QStringLiteral("xmlns:SQLDataTypes"), QStringLiteral("http:///org/eclipse/datatools/modelbase/sql/datatypes.ecore"));
    a.AddAttribute(QStringLiteral("xmlns:SQLExpressions"), QStringLiteral("http:///org/eclipse/datatools/modelbase/sql/expressions.ecore"));
    a.AddAttribute(QStringLiteral("xmlns:SQLSchema"), QStringLiteral("http:///org/eclipse/datatools/modelbase/sql/schema.ecore"));
    a.AddAttribute(QStringLiteral("xmlns:datanotation"), QStringLiteral("http:///datanotation.ecore"));
    FSAXWriter->StartElement(QStringLiteral("xmi:XMI"), &a);

    try {
        WriteDataBaseAndSchema();
        for (int e = 0; e < meta.EntitiesCount(); ++e)
            if (TEntityGenERP* ent = meta.GetEntities(e); !ent->IsView())
                WriteTable(ent, e + 1);
        WriteIndexes();
        UpdateLogListStatusText(StatusPrefix() + QStringLiteral("close XML ..."));
    } catch (const std::exception&) {
        // What was written stays a well-formed document: ending it closes every open element. The first
        // error is the one reported.
        try {
            FSAXWriter->EndDocument();
        } catch (const std::exception&) {
        }
        // The writer is destroyed before the error travels on, so no half-used writer stays in the
        // object. The bare throw passes on the original exception, as the inner handler has
        // already ended.
        FSAXWriter.reset();
        throw;
    }
    FSAXWriter->EndElement(QStringLiteral("xmi:XMI"));
    FSAXWriter->EndDocument();
    FSAXWriter.reset();
}
