// The ERP export model's objects: factories, subject areas, descriptions, the pool-key helpers and the
// columns that stand for generic relationship members.
#include "TalvexMetObjGen.h"

#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "schemabank/kwSchBankFields.h"
#include "utils/kwError.h"

#include "db/DataSet.h"

#include <algorithm>
#include <tuple>

// ---- subject areas ---------------------------------------------------------------------------------

void TSubjectAreaListGenERP::Clear()
{
    // The flag decides ownership. Entity lists hold pointers taken from the model's list by
    // AddSubjectAreaHookIfNew, so a list that shares its items must have it off, or the same area
    // would be deleted twice.
    if (FFreeMembersWirthList)
        for (TSubjectAreaGenERP* item : FList)
            delete item;
    FList.clear();
}

// Linear search that returns the first area with the ID, or null; AddSubjectAreaHookIfNew uses the
// null to tell a new area from a known one.
TSubjectAreaGenERP* TSubjectAreaListGenERP::GetSubjectAreasByID(int ADD_SubjectArea_ID) const
{
    for (TSubjectAreaGenERP* item : FList)
        if (item->DD_SubjectArea_ID == ADD_SubjectArea_ID)
            return item;
    return nullptr;
}

// ---- model ------------------------------------------------------------------------------------------

TModelsmithERP::TModelsmithERP() = default;
TModelsmithERP::~TModelsmithERP() = default;

// The create methods settle the concrete classes of the model's objects. The static_casts in this
// unit, for example on the results of AddDomain, AddAttribute and AddIndex, are valid only while
// those objects are of the ERP classes made here.
std::unique_ptr<TDomainKW> TModelsmithERP::CreateDomain() { return std::make_unique<TDomainGenERP>(this); }
std::unique_ptr<TEntityKW> TModelsmithERP::CreateEntity() { return std::make_unique<TEntityGenERP>(this); }
std::unique_ptr<TAttributeKW> TModelsmithERP::CreateAttribute(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeGenERP>(AEntity);
}
std::unique_ptr<TAttributeLinkKW> TModelsmithERP::CreateAttributeLink(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeLinkGenERP>(AEntity);
}
std::unique_ptr<TIndexKW> TModelsmithERP::CreateIndex(TEntityKW* AEntity)
{
    return std::make_unique<TIndexGenERP>(AEntity);
}
std::unique_ptr<TIndexMemberKW> TModelsmithERP::CreateIndexMember(TIndexKW* AIndex)
{
    return std::make_unique<TIndexMemberGenERP>(AIndex);
}
std::unique_ptr<TRelatKW> TModelsmithERP::CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child)
{
    return std::make_unique<TRelatGenERP>(AEntity_Parent, AEntity_Child);
}
std::unique_ptr<TRelatMemberKW> TModelsmithERP::CreateRelatMember(TRelatKW* ARelat)
{
    return std::make_unique<TRelatMemberGenERP>(ARelat);
}

TSubjectAreaGenERP* TModelsmithERP::AddSubjectArea(int ADD_SubjectArea_ID, const QString& ADD_SubjectAreaName)
{
    auto* item = new TSubjectAreaGenERP;
    item->DD_SubjectArea_ID = ADD_SubjectArea_ID;
    item->DD_SubjectAreaName = ADD_SubjectAreaName;
    // Zero-based position in the model's list. It has to be read before Add, so that the first
    // area gets 0.
    item->Skema_Export_Index = SubjectAreaList.SubjectAreasCount();
    SubjectAreaList.Add(item);
    return item;
}

// Gives generic relationship members a column in the child entity, typed by one of two shared
// domains.
void TModelsmithERP::ExpandAttributesForGenericRelationshipMembers()
{
    // A search pass runs first, so that a model without generic members does not receive the two
    // artificial domains.
    bool any = false;
    for (int r = 0; r < RelatsCount() && !any; ++r)
        for (int m = 0; m < GetRelats(r)->RelatMembersCount(); ++m)
            if (GetRelats(r)->GetRelatMembers(m)->IsGeneric())
                any = true;
    if (!any)
        return;
    auto makeDomain = [this](const QString& AName, const QString& ALabel) {
        auto* dom = static_cast<TDomainGenERP*>(AddDomain(AName));
        dom->DD_DataType_ERP.clear();
        dom->SetLen(18);
        dom->SetDec(0);
        dom->DD_DataType = TDD_DataType::dd_datatype_String;
        // Runs after type, length and decimals are set, because the resolver is handed the domain
        // itself and can read them from it.
        dom->EvalDD_DataType_SourceDB();
        dom->Logical_UniqueName = ALabel;
        dom->SetLbl(ALabel);
        dom->SetLblShort(ALabel);
        dom->LogicalModelOnly = true;
        return dom;
    };
    TDomainGenERP* generic = makeDomain(QStringLiteral("XXX_FK_GENERIC_DOMAIN"), QStringLiteral("XXX-FK-Generic-Domain / XXX"));
    TDomainGenERP* constant =
        makeDomain(QStringLiteral("XXX_FK_CONSTANT_DOMAIN"), QStringLiteral("XXX-FK-Constant-Domain / XXX "));
    for (int r = 0; r < RelatsCount(); ++r) {
        TRelatGenERP* rel = GetRelats(r);
        for (int m = 0; m < rel->RelatMembersCount(); ++m) {
            TRelatMemberGenERP* member = rel->GetRelatMembers(m);
            if (!member->IsGeneric())
                continue;
            // A member with a fixed child value gets the constant domain, one without gets the
            // generic domain. The same test inside AddAttrLinkForGenericMember picks the column's
            // name, so the two must agree.
            rel->Entity_Child()->AddAttrLinkForGenericMember(
                member, member->DD_Child_FieldValue_Fixed.isEmpty() ? generic : constant);
        }
    }
}

// ---- domains ----------------------------------------------------------------------------------------

std::function<QString(const TDomainGenERP&)>& TDomainGenERP::SourceDBTypeResolver()
{
    // One resolver shared by all domains and created on first use. It is empty until a caller
    // assigns through the returned reference, and EvalDD_DataType_SourceDB copes with the empty
    // state.
    static std::function<QString(const TDomainGenERP&)> resolver;
    return resolver;
}

TModelsmithERP* TDomainGenERP::Meta() const { return static_cast<TModelsmithERP*>(TDomainGenKW::Meta()); }

// Works in two stages, each with its own fallback: first the source database type is found as
// text, then the domain's subtype is derived from that text. A standard exception from either
// stage's first attempt is absorbed here and does not reach the caller.
void TDomainGenERP::EvalDD_DataType_SourceDB()
{
    try {
        // A missing resolver is turned into an error on purpose of control flow: it lands in the
        // same handler as a resolver that fails, so both end in the character type of the design
        // server.
        if (!SourceDBTypeResolver())
            SchemabankError(QStringLiteral("no data-type mapping"));
        DD_DataType_SourceDB = SourceDBTypeResolver()(*this);
    } catch (const std::exception&) {
        switch (Meta()->SQLServerDefForDesign().SQLServerType()) {
        case TSQLServerTypeKW::SQLServerOracle: DD_DataType_SourceDB = QStringLiteral("VARCHAR"); break;
        case TSQLServerTypeKW::SQLServerDB2: DD_DataType_SourceDB = QStringLiteral("CHAR"); break;
        default: DD_DataType_SourceDB = QStringLiteral("char"); break;
        }
    }
    try {
        // The lookup takes the bare type name, so VARCHAR(18) is looked up as VARCHAR. If that
        // raises, the subtype becomes that of char, while DD_DataType_SourceDB keeps its text.
        SetDomSubTypeByPhysTypeName(DD_DataType_SourceDB_NoQualifiers(), true);
    } catch (const std::exception&) {
        SetDomSubTypeByPhysTypeName(QStringLiteral("char"), false);
    }
}

QString TDomainGenERP::DD_DataType_SourceDB_NoQualifiers() const
{
    const qsizetype at = DD_DataType_SourceDB.indexOf(u'(');
    // A type without a parenthesis is returned whole.
    return at < 0 ? DD_DataType_SourceDB : DD_DataType_SourceDB.left(at);
}

QString TDomainGenERP::DD_DataType_SourceDB_OnlyQualifiers() const
{
    const qsizetype at = DD_DataType_SourceDB.indexOf(u'(');
    if (at < 0)
        return {};
    // Drops the opening parenthesis and the last character, so the text must end with the closing
    // one. For DECIMAL(15,2) the parenthesis is at 7 and the size is 13, which gives 4 characters
    // from position 8: 15,2.
    return DD_DataType_SourceDB.mid(at + 1, DD_DataType_SourceDB.size() - at - 2);
}

void TDomainGenERP::FillDescription(QStringList& ADescription) const
{
    const TDomainValueListKW* list = ValueList();
    // A domain without values adds no lines, not even the heading.
    if (!list || list->ItemsCount() == 0)
        return;
    ADescription << QStringLiteral("limited to Domain Values") << QStringLiteral("Key\tDesc Text");
    for (int i = 0; i < list->ItemsCount(); ++i)
        ADescription << list->GetItems(i)->Key() + u'\t' + list->GetItems(i)->DescText();
}

// ---- attribute links --------------------------------------------------------------------------------

TEntityGenERP* TAttributeLinkGenERP::Entity() const { return static_cast<TEntityGenERP*>(TAttributeLinkGenKW::Entity()); }

// Follows a view column through further view columns to the link at the end of the chain. If
// column A links to B and B links to table column C, the result for A is C.
TAttributeLinkGenERP* TAttributeLinkGenERP::GetTrueViewParentAttrLink() const
{
    const TAttributeLinkGenERP* link = this;
    // The counter ends the walk after 64 steps, so links that refer to each other in a circle
    // cannot loop forever.
    for (int guard = 0; link && link->ObjLinkType() == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink &&
                        guard < 64;
         ++guard)
        link = link->AttributeLink();
    // Null means that this link does not refer to another link, or that the chain broke off at an
    // empty reference.
    return link == this ? nullptr : const_cast<TAttributeLinkGenERP*>(link);
}

TEntityGenERP* TAttributeLinkGenERP::GetTrueViewParentEntity() const
{
    TAttributeLinkGenERP* link = GetTrueViewParentAttrLink();
    return link ? link->Entity() : nullptr;
}

// Finds the relationship in which this column is a child member. A column that belongs to several
// foreign keys yields the first one in the entity's order.
TRelatGenERP* TAttributeLinkGenERP::FKeyRelat() const
{
    TEntityGenERP* ent = Entity();
    for (int i = 0; i < ent->RelatFromParentCount(); ++i) {
        TRelatGenERP* rel = ent->GetRelatFromParent(i);
        if (rel->GetRelatMemberByAttrLink_Child(this))
            return rel;
    }
    return nullptr;
}

bool TAttributeLinkGenERP::IsPKey() const
{
    // If the entity has a primary key index, membership in it alone decides and the column's own
    // flag is ignored. The flag counts only for an entity without such an index.
    const TIndexKW* pk = Entity()->IndexPK();
    if (pk) {
        for (int i = 0; i < pk->IndexMembersCount(); ++i)
            if (pk->GetIndexMembers(i)->AttributeLink() == this)
                return true;
        return false;
    }
    return PKey();
}

// Builds the SQL expression that cuts one key column out of VARKEY. With offset 4 and length 10
// the default branch gives SUBSTR(VARKEY,4,10). The column must be a key column, since the offset
// is -1 for others, and it must have a domain.
QString TAttributeLinkGenERP::SQLFuncStmtForPoolPK() const
{
    QString func;
    switch (Entity()->Meta()->SQLServerDefForDesign().SQLServerType()) {
    case TSQLServerTypeKW::SQLServerMSSQL: func = QStringLiteral("SUBSTRING"); break;
    case TSQLServerTypeKW::SQLServerAccess: func = QStringLiteral("MID"); break;
    default: func = QStringLiteral("SUBSTR"); break;
    }
    return func + QStringLiteral("(VARKEY,") + QString::number(Entity()->PoolTable_OffsetPKField(this)) + u',' +
           QString::number(Domain()->Len()) + u')';
}

void TAttributeLinkGenERP::FillDescription(QStringList& ADescription) const
{
    if (!Long_Desc.isEmpty())
        ADescription << Long_Desc.split(u'\n');
}

// ---- relationships ----------------------------------------------------------------------------------

void TRelatGenERP::SetDD_RelatType(TDD_RelatType AValue)
{
    // The repository's code is kept beside the base class's type so that both stay in step. A
    // value other than dd_relattype_Ident is treated as non-identifying.
    FDD_RelatType = AValue;
    SetTyp(AValue == TDD_RelatType::dd_relattype_Ident ? TRelatKW_Type::RelatKW_Type_ID : TRelatKW_Type::RelatKW_Type_NI);
}

void TRelatGenERP::SetDD_Cardinality(TDD_RelatCardinalityType AValue)
{
    FDD_Cardinality = AValue;
    // The repository value is stored as it came, while the base class receives its counterpart;
    // values without a case of their own become zero, one or more.
    switch (AValue) {
    case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: SetCardinality(TRelatCardinalityKW::RelatCardinalityKW_OneMore); break;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: SetCardinality(TRelatCardinalityKW::RelatCardinalityKW_ZeroOne); break;
    case TDD_RelatCardinalityType::dd_relat_cardin_type_E1: SetCardinality(TRelatCardinalityKW::RelatCardinalityKW_Exactly); break;
    default: SetCardinality(TRelatCardinalityKW::RelatCardinalityKW_ZeroOneMore); break;
    }
}

TEntityGenERP* TRelatGenERP::Entity_Parent() const { return static_cast<TEntityGenERP*>(TRelatKW::Entity_Parent()); }
TEntityGenERP* TRelatGenERP::Entity_Child() const { return static_cast<TEntityGenERP*>(TRelatKW::Entity_Child()); }

// Compares pointers, not names, and returns null if no member uses the column. FKeyRelat relies on
// that null to go on to the next relationship.
TRelatMemberGenERP* TRelatGenERP::GetRelatMemberByAttrLink_Child(const TAttributeLinkKW* AAttrLink) const
{
    for (int i = 0; i < RelatMembersCount(); ++i)
        if (GetRelatMembers(i)->AttrLink_Child() == AAttrLink)
            return GetRelatMembers(i);
    return nullptr;
}

// Describes the relationship from one side: with AIsMaster the parent is named first, otherwise
// the child. The title, table line and member lines follow the same direction.
void TRelatGenERP::FillDescription(QStringList& ADescription, bool AIsMaster, int AMaxLineLen) const
{
    const TEntityGenERP* nearEnt = AIsMaster ? Entity_Parent() : Entity_Child();
    const TEntityGenERP* farEnt = AIsMaster ? Entity_Child() : Entity_Parent();
    QStringList title;
    // Only the length of the near label decides: from 40 characters on, the far label moves to a
    // line of its own.
    if (nearEnt->Lbl().size() < 40)
        title << nearEnt->Lbl() + QStringLiteral(" -> ") + farEnt->Lbl();
    else
        title << nearEnt->Lbl() + QStringLiteral(" -> ") << farEnt->Lbl();
    // The rule is as wide as the longest title line. Labels of 10 and 12 characters with the arrow
    // of 4 give 26; an AMaxLineLen of 60 widens it to 60, and a smaller one does not shorten it.
    int width = 0;
    for (const QString& t : title)
        width = std::max(width, int(t.size()));
    if (AMaxLineLen >= 1)
        width = std::max(width, AMaxLineLen);
    const QString rule(width, u'=');
    ADescription << title << rule;
    ADescription << QStringLiteral("Table: ") + nearEnt->Name() + QStringLiteral(" -> ") + farEnt->Name();
    ADescription << QStringLiteral("Cardinality: ") + TDD_RelatCardinalityType_Enum::TypeToDescText(FDD_Cardinality);
    ADescription << QStringLiteral("Relationship-Type: ") + TDD_RelatType_Enum::TypeToDescText(FDD_RelatType);
    ADescription << QStringLiteral("Origin: ") + TDD_ObjectOriginType_Enum::TypeToDescText(DD_Origin);
    // Called twice, once for labels and once for physical names, so both lists have the same
    // members in the same order.
    auto members = [&](bool ALabels) {
        for (int i = 0; i < RelatMembersCount(); ++i) {
            const TRelatMemberGenERP* m = GetRelatMembers(i);
            auto text = [&](const TAttributeLinkGenERP* l) { return l ? (ALabels ? l->Lbl() : l->Name()) : QString(); };
            const QString parent = text(m->AttrLink_Parent());
            QString child;
            // A real child column takes precedence. The placeholders for a constant or a generic
            // member therefore appear only while the member has no child column, which
            // AddAttrLinkForGenericMember changes.
            if (m->AttrLink_Child())
                child = text(m->AttrLink_Child());
            else if (!m->DD_Child_FieldValue_Fixed.isEmpty())
                child = QStringLiteral("<const> ") + m->DD_Child_FieldValue_Fixed;
            else
                child = QStringLiteral("<generic>");
            ADescription << (AIsMaster ? parent + QStringLiteral(" -> ") + child : child + QStringLiteral(" -> ") + parent);
        }
    };
    ADescription << QString() << rule << QString() << QStringLiteral("Logical Attribute Names:");
    members(true);
    ADescription << QString() << rule << QString() << QStringLiteral("Physical Attribute Names:");
    members(false);
}

// ---- indexes ----------------------------------------------------------------------------------------

TEntityGenERP* TIndexGenERP::Entity() const { return static_cast<TEntityGenERP*>(TIndexGenKW::Entity()); }

// One-based number among the indexes of the same type. In the order PK, AK, AK the last one gets
// 2, because the index itself is counted before the comparison. An index not found in its entity
// gives -1.
int TIndexGenERP::IndexCounterInEntity() const
{
    int count = 0;
    const TEntityGenERP* ent = Entity();
    for (int i = 0; i < ent->IndexesCount(); ++i) {
        if (ent->GetIndexes(i)->Typ() == Typ())
            ++count;
        if (ent->GetIndexes(i) == this)
            return count;
    }
    return -1;
}

// ---- entities ---------------------------------------------------------------------------------------

TModelsmithERP* TEntityGenERP::Meta() const { return static_cast<TModelsmithERP*>(TEntityGenKW::Meta()); }

// The comparison is exact and case-sensitive. Null means no such column, which
// FindOrCreateUniqueIndexForConstraint turns into an error.
TAttributeLinkGenERP* TEntityGenERP::AttrLinkByName(const QString& AName) const
{
    for (int i = 0; i < AttributeLinksCount(); ++i)
        if (GetAttributeLinks(i)->Name() == AName)
            return GetAttributeLinks(i);
    return nullptr;
}

void TEntityGenERP::AddSubjectAreaHookIfNew(int ADD_SubjectArea_ID)
{
    if (SubjectAreaList.GetSubjectAreasByID(ADD_SubjectArea_ID))
        return;
    // The entity's list receives the model's own object, not a new one, so the area must be in the
    // model first. An ID unknown to the model is ignored without an error.
    if (TSubjectAreaGenERP* item = Meta()->SubjectAreaList.GetSubjectAreasByID(ADD_SubjectArea_ID))
        SubjectAreaList.Add(item);
}

// An entity is independent if no primary key column leads through FKeyRelat to a relationship from
// a parent. One without a primary key index counts as independent too.
bool TEntityGenERP::IsIndependent() const
{
    const TIndexGenERP* pk = IndexPK();
    if (!pk)
        return true;
    for (int i = 0; i < pk->IndexMembersCount(); ++i) {
        const TAttributeLinkGenERP* link = pk->GetIndexMembers(i)->AttributeLink();
        if (!link)
            continue;
        const TRelatGenERP* rel = link->FKeyRelat();
        // Relationships marked as cycled do not count, so they alone do not make the entity
        // dependent.
        if (rel && !rel->Cycled)
            return false;
    }
    return true;
}

void TEntityGenERP::FillDescription(QStringList& ADescription) const
{
    ADescription << QStringLiteral("Physical: ") + Name() << QStringLiteral("Logical: ") + Lbl();
    // Views get neither the table class nor the physical table. For tables the physical name is
    // added only if it differs from the entity's name, so the line appears just where it tells
    // something new.
    if (!IsView()) {
        ADescription << QStringLiteral("Table-Class: ") + TDD_TableType_Enum::TypeToDescText(DD_TableType);
        if (!Physical_TableName.isEmpty() && Physical_TableName != Name())
            ADescription << QStringLiteral("Physical-Table: ") + Physical_TableName;
    }
    if (!Long_Desc.isEmpty())
        ADescription << QString(17, u'-') << QStringLiteral("Long Description:") << Long_Desc.split(u'\n');
}

// Position of a key column inside VARKEY, for SQLFuncStmtForPoolPK.
int TEntityGenERP::PoolTable_OffsetPKField(const TAttributeLinkGenERP* oAttrL) const
{
    // Starts at 1 because SQL substring functions count characters from 1. With lengths 3, 10 and
    // 4 the columns start at 1, 4 and 14.
    int offset = 1;
    for (int i = 0; i < AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* link = GetAttributeLinks(i);
        // A column of this entity outside the key gives -1, while a column that is not in the
        // entity ends in the error below.
        if (link == oAttrL)
            return link->IsPKey() ? offset : -1;
        // Lengths of all columns passed are added, key or not, so the offset fits only if the key
        // columns come first in the entity. A column without a domain adds nothing.
        offset += link->Domain() ? link->Domain()->Len() : 0;
    }
    SchemabankError(QStringLiteral("Internal Error in PoolTable_OffsetPKField"));
}

// Zero-based position among the columns outside the key. For K1, K2, A, B the result for B is 1.
int TEntityGenERP::PoolTable_OffsetVarDataField(const TAttributeLinkGenERP* oAttrL) const
{
    int n = 0;
    for (int i = 0; i < AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* link = GetAttributeLinks(i);
        // Key columns are skipped before the comparison, so asking for one ends in the error after
        // the loop, unlike PoolTable_OffsetPKField, which answers -1 for the wrong kind.
        if (link->IsPKey())
            continue;
        if (link == oAttrL)
            return n;
        ++n;
    }
    SchemabankError(QStringLiteral("Internal Error in PoolTable_OffsetVarDataField"));
}

// Creates the attribute and the link to it, then enters the link as the member's child column.
// Name and label come from the parent column; without one just the prefix remains.
TAttributeLinkGenERP* TEntityGenERP::AddAttrLinkForGenericMember(TRelatMemberGenERP* AMember, TDomainGenERP* ADomain)
{
    const bool isConst = !AMember->DD_Child_FieldValue_Fixed.isEmpty();
    const TAttributeLinkGenERP* parent = AMember->AttrLink_Parent();
    QString label = (isConst ? QStringLiteral("FK Constant - ") : QStringLiteral("FK Generic - ")) +
                    (parent ? parent->Lbl() : QString());
    QString name = (isConst ? QStringLiteral("FK_CONSTANT_") : QStringLiteral("FK_GENERIC_")) +
                   (parent ? parent->Name() : QString());
    // Counts the columns whose name starts with the new name, before the new one is added. For a
    // parent column PLANT the first is FK_GENERIC_PLANT, the next FK_GENERIC_PLANT_1 and then
    // FK_GENERIC_PLANT_2.
    int n = 0;
    for (int i = 0; i < AttributeLinksCount(); ++i)
        if (GetAttributeLinks(i)->Name().startsWith(name))
            ++n;
    if (n > 0) {
        label += u'/' + QString::number(n);
        name += u'_' + QString::number(n);
    }
    auto* attr = static_cast<TAttributeGenERP*>(Meta()->AddAttribute(this));
    attr->SetName(name);
    attr->SetDomain(ADomain);
    // Neither key nor required: the column only stands for the member and must not change the
    // entity's key.
    attr->SetPKey(false);
    attr->SetRequired(false);
    auto* link = static_cast<TAttributeLinkGenERP*>(Meta()->AddAttributeLink(this));
    link->SetAttributePhys(attr);
    link->Logical_UniqueName = label;
    link->SetLbl(label);
    link->SetLblShort(label);
    link->SetShowBrow(false);
    link->SetShowAssi(false);
    link->SetEdit(false);
    // From here on the member has a child column, so FillDescription prints its name or label in
    // place of the constant or generic placeholder.
    AMember->SetAttrLink_Child(link);
    return link;
}

// ---- dataset fields ---------------------------------------------------------------------------------

TFieldType TDomainGenERP::GetDBFieldClass() const
{
    using F = TFieldType;
    // Folds related field types into one class: small, normal and large integers into ftInteger,
    // the text blobs into ftMemo and the binary ones into ftBlob. Types in the long middle group
    // stay as they are, and whatever has no case is handled as a string.
    switch (FieldType()) {
    case F::ftSmallint:
    case F::ftInteger:
    case F::ftLargeint:
        return F::ftInteger;
    case F::ftWord:
    case F::ftBoolean:
    case F::ftFloat:
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftDate:
    case F::ftTime:
    case F::ftDateTime:
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftAutoInc:
    case F::ftGraphic:
        return FieldType();
    case F::ftMemo:
    case F::ftOraClob:
    case F::ftWideMemo:
        return F::ftMemo;
    case F::ftBlob:
    case F::ftFmtMemo:
    case F::ftTypedBinary:
    case F::ftOraBlob:
        return F::ftBlob;
    default:
        return F::ftString;
    }
}

// Adds one column of a pool table to the dataset. Key columns become ordinary fields with a field
// definition, the others calculated fields.
void TAttributeLinkGenERP::InitDataSetForPoolField(db::DataSet& oDataSet) const
{
    const TDomainGenERP* dom = Domain();
    if (!dom)
        SchemabankError(QStringLiteral("InitDataSetForPoolField: the column ") + Name() + QStringLiteral(" has no domain"));
    if (IsPKey()) {
        const db::FieldDef& def = oDataSet.FieldDefs().Add(Name(), dom->FieldType(), dom->FieldTypeSize());
        std::unique_ptr<TSkemaFieldKW> fld = S_CreateSkemaField(def);
        // Checked because the factory can return no field for a definition; the error then names
        // the column.
        if (!fld)
            SchemabankError(QStringLiteral("InitDataSetForPoolField: no field class for the column ") + Name());
        oDataSet.AddField(std::move(fld));
        return;
    }
    TFieldType cls = dom->GetDBFieldClass();
    // Taken from the domain's original type, not from the folded class. For byte types it is
    // doubled below, so 8 bytes need 16 characters.
    int size = dom->FieldTypeSize();
    // Decoded bytes are shown as their hex text, two characters per byte.
    if (cls == TFieldType::ftBytes || cls == TFieldType::ftVarBytes) {
        cls = TFieldType::ftString;
        size *= 2;
    }
    // Calculated and without a field definition, because the data of these columns arrives packed
    // in VARDATA and not as a column of its own.
    std::unique_ptr<TSkemaFieldKW> fld = S_CreateSkemaField(Name(), cls, size, db::FieldKind::Calculated);
    if (cls == TFieldType::ftFloat) {
        const int len = dom->Len();
        const int dec = dom->Dec();
        // Decimals that fill the whole length switch to exponent notation: length 4 with 4
        // decimals gives #.000E+00, while length 16 with 2 decimals gives #.00. Without decimals
        // no format is set, except when the length is 0 too, where the maximum keeps the zero
        // count from going negative.
        if (dec >= len)
            fld->SetDisplayFormat(QStringLiteral("#.") + QString(std::max(dec - 1, 0), u'0') + QStringLiteral("E+00"));
        else if (dec > 0)
            fld->SetDisplayFormat(QStringLiteral("#.") + QString(dec, u'0'));
    }
    oDataSet.AddField(std::move(fld));
}

// Rebuilds the dataset's fields for reading a pool table, in the order key columns, DATALN,
// VARDATA, remaining columns. Types and sizes of the two raw fields come from the caller.
void TEntityGenERP::InitDataSetForPoolFields(db::DataSet& oDataSet, TFieldType ADataLnType, int ADataLnSize,
                                             TFieldType AVarDataType, int AVarDataSize) const
{
    // The dataset is closed and emptied first, so that fields from an earlier table do not mix
    // with the new ones.
    oDataSet.Close();
    oDataSet.FieldDefs().Clear();
    // Removes the first field until none is left, since the collection shrinks with each removal
    // and a running index would skip entries.
    while (oDataSet.Fields().Count() > 0)
        oDataSet.RemoveField(oDataSet.Fields()[0]);
    for (int i = 0; i < AttributeLinksCount(); ++i)
        if (GetAttributeLinks(i)->IsPKey())
            GetAttributeLinks(i)->InitDataSetForPoolField(oDataSet);
    for (const auto& [name, type, size] : {std::tuple{QStringLiteral("DATALN"), ADataLnType, ADataLnSize},
                                           std::tuple{QStringLiteral("VARDATA"), AVarDataType, AVarDataSize}}) {
        const db::FieldDef& def = oDataSet.FieldDefs().Add(name, type, size);
        std::unique_ptr<TSkemaFieldKW> fld = S_CreateSkemaField(def);
        if (!fld)
            SchemabankError(QStringLiteral("InitDataSetForPoolFields: no field class for ") + name);
        // The raw fields have to be in the dataset as the source of the calculated ones, but they
        // are not meant for display.
        fld->SetVisible(false);
        oDataSet.AddField(std::move(fld));
    }
    for (int i = 0; i < AttributeLinksCount(); ++i)
        if (!GetAttributeLinks(i)->IsPKey())
            GetAttributeLinks(i)->InitDataSetForPoolField(oDataSet);
}

// ---- foreign-key target indexes ---------------------------------------------------------------------

TIndexGenERP* TEntityGenERP::FindOrCreateUniqueIndexForConstraint(const QString& APKFieldList)
{
    // Reuses a primary or alternate key with exactly this column list. The lists are compared as
    // text, so order matters: A;B does not match B;A.
    for (int i = 0; i < IndexesCount(); ++i) {
        TIndexGenERP* index = GetIndexes(i);
        if ((index->Typ() == TIndexKW_Type::IndexKW_Type_PK || index->Typ() == TIndexKW_Type::IndexKW_Type_AK) &&
            index->GetAttributeListAsDelimString(u';', false) == APKFieldList)
            return index;
    }
    // All names are resolved before the index is created, so an unknown column raises the error
    // without leaving a half-filled index in the entity.
    const QStringList names = APKFieldList.split(u';');
    std::vector<TAttributeLinkGenERP*> links;
    for (const QString& name : names) {
        TAttributeLinkGenERP* link = AttrLinkByName(name);
        if (!link)
            SchemabankError(QStringLiteral("TEntityGenERP.FindOrCreateUniqueIndexForConstraint / APKFieldList / Error: "
                                           "cannot locate parent field"));
        links.push_back(link);
    }
    // Read before AddIndex, so the number in the name is the count of indexes that existed: with 3
    // present the new one is AK_CONSTR_3.
    const int before = IndexesCount();
    auto* index = static_cast<TIndexGenERP*>(Meta()->AddIndex(this));
    index->SetTyp(TIndexKW_Type::IndexKW_Type_AK);
    index->SetUnique(true);
    index->SetName(QStringLiteral("AK_CONSTR_") + QString::number(before));
    // Marks the index as made for the export's constraints, which sets it apart from the keys the
    // entity already had.
    index->Skema_Export_ArtificialAKForConstraints = true;
    for (TAttributeLinkGenERP* link : links) {
        auto* member = static_cast<TIndexMemberGenERP*>(Meta()->AddIndexMember(index));
        member->SetAttributeLink(link);
        member->SetDirection(TIndexMemberDirection::TIndexMemberDescend);
    }
    return index;
}

// Chooses for each relationship the parent index that its foreign key refers to, in two passes.
// The first assigns primary keys or notes the needed column list; the second finds or creates an
// alternate key for the noted lists.
void TModelsmithERP::ExpandIndexesForGenericRelationshipMembersConstraints()
{
    // Written to the temporary text of a settled relationship, or put before its columns, so that
    // the text no longer equals a plain column list.
    const QString marker = QStringLiteral("$RConstraint$");
    for (int r = 0; r < RelatsCount(); ++r) {
        TRelatGenERP* rel = GetRelats(r);
        bool generic = false;
        for (int m = 0; m < rel->RelatMembersCount() && !generic; ++m)
            generic = rel->GetRelatMembers(m)->IsGeneric();
        TIndexGenERP* pk = rel->Entity_Parent()->IndexPK();
        // The primary key serves only if no member is generic, since a generic member leaves part
        // of that key without a real child column.
        if (!generic && pk) {
            rel->Skema_Export_IndexConstraint = pk;
            rel->Skema_Export_IndexConstraintTempString = marker;
        } else {
            // Also a parent without a primary key: its foreign keys refer to an alternate key instead.
            rel->Skema_Export_IndexConstraint = nullptr;
            rel->Skema_Export_IndexConstraintTempString = rel->GetParentAttributeListAsDelimString(u';', true, false);
        }
    }
    // Starts after the first pass has covered all relationships, because the inner search reads
    // the column lists of others that leave the same parent.
    for (int e = 0; e < EntitiesCount(); ++e) {
        TEntityGenERP* ent = GetEntities(e);
        for (int i = 0; i < ent->RelatToChildCount(); ++i) {
            TRelatGenERP* rel = ent->GetRelatToChild(i);
            // A relationship whose members are all generic joins no parent column: no key to refer to.
            if (rel->Skema_Export_IndexConstraint || rel->Skema_Export_IndexConstraintTempString.isEmpty())
                continue;
            const QString columns = rel->Skema_Export_IndexConstraintTempString;
            rel->Skema_Export_IndexConstraint = ent->FindOrCreateUniqueIndexForConstraint(columns);
            // Later relationships of this parent with the same column list share the index at
            // once. If numbers 0 and 2 both need A;B, number 2 is settled here and skipped when
            // the outer loop reaches it; earlier ones have already been handled.
            for (int j = i + 1; j < ent->RelatToChildCount(); ++j) {
                TRelatGenERP* other = ent->GetRelatToChild(j);
                if (!other->Skema_Export_IndexConstraint && other->Skema_Export_IndexConstraintTempString == columns) {
                    other->Skema_Export_IndexConstraint = rel->Skema_Export_IndexConstraint;
                    other->Skema_Export_IndexConstraintTempString = marker + columns;
                }
            }
        }
    }
}
