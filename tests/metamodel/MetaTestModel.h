/*
 * Lets tests assemble a meta model by writing straight into fields that the meta classes otherwise
 * keep closed. Each subclass only re-exports members of its base, and the model class overrides
 * the creation hooks so that the objects it adds are of these subclasses. The builder methods
 * depend on that: they add an object, cast it to its test type and fill in the fields. Domains and
 * entities come first, then columns, then the indexes and relationships that refer to them, and
 * the finishing step comes last.
 */
#pragma once
// A writable meta model for the tests: subclasses of the meta classes that open their fields, created
// through the model's class factories (as the generator model will), and short builders for models.
#include "metaobjects/kwMetObj.h"

#include <QTemporaryDir>
#include <initializer_list>
#include <utility>

namespace talvex::test {

// A using declaration in a struct makes the named base member public here. The struct adds no data
// of its own, so a TestDomain holds exactly what a TDomainKW holds. Naming the constructor
// inherits it, which lets the factory build the object from the model pointer.
struct TestDomain : TDomainKW
{
    using TDomainKW::FADT_Entity, TDomainKW::FDec, TDomainKW::FDisplayWidth, TDomainKW::FDomSubType,
        TDomainKW::FHint, TDomainKW::FIncludeProjectAlias, TDomainKW::FLbl, TDomainKW::FLblShort, TDomainKW::FLen,
        TDomainKW::FLookupSortOrder, TDomainKW::FMaxValue, TDomainKW::FMinValue, TDomainKW::FPicture,
        TDomainKW::FStyle, TDomainKW::FTag, TDomainKW::TDomainKW, TDomainKW::ValueListAddItem_,
        TDomainKW::ValueListCreateAndInit_, TDomainKW::ValueListReplaceItemDescText_;
};

struct TestEntity : TEntityKW
{
    using TEntityKW::FAssistResolveEntity, TEntityKW::FDiscriminatorAttributeLink, TEntityKW::FDiscriminatorKeyValue,
        TEntityKW::FExtendedDataType, TEntityKW::FLbl, TEntityKW::FObjType, TEntityKW::FOptionsKW, TEntityKW::FTag,
        TEntityKW::TEntityKW;
};

// Flags such as PKey or Required are changed through SetOption, while name, domain and label are
// written as fields.
struct TestAttribute : TAttributeKW
{
    using TAttributeKW::FDomain, TAttributeKW::FLbl, TAttributeKW::FName, TAttributeKW::SetHint, TAttributeKW::SetUnitLbl,
        TAttributeKW::SetOption, TAttributeKW::TAttributeKW;
};

// A link gets its target in one of two ways: Col sets FAttributePhys for a physical column,
// ViewCol sets FAttributeLink together with FObjLinkType.
struct TestLink : TAttributeLinkKW
{
    using TAttributeLinkKW::FAttributeLink, TAttributeLinkKW::FAttributePhys, TAttributeLinkKW::FObjLinkType,
        TAttributeLinkKW::FResolveIncFunc, TAttributeLinkKW::FResolveWidth, TAttributeLinkKW::SetFKeyRelat,
        TAttributeLinkKW::SetLbl, TAttributeLinkKW::SetRequired, TAttributeLinkKW::SetResolveAttributeLink,
        TAttributeLinkKW::TAttributeLinkKW;
};

struct TestIndex : TIndexKW
{
    using TIndexKW::FMostUsed, TIndexKW::FName, TIndexKW::FTyp, TIndexKW::FUnique, TIndexKW::TIndexKW;
};

struct TestIndexMember : TIndexMemberKW
{
    using TIndexMemberKW::FAttributeLink, TIndexMemberKW::FDirection, TIndexMemberKW::TIndexMemberKW;
};

struct TestRelat : TRelatKW
{
    using TRelatKW::FCardinality, TRelatKW::FCardinalityExactlyNo, TRelatKW::FChildDeleteRule, TRelatKW::FName,
        TRelatKW::FNoNulls, TRelatKW::FParentDeleteRule, TRelatKW::FTyp, TRelatKW::TRelatKW;
};

// One member stands for one pair of columns, so a relationship over a two-column key needs two of
// them.
struct TestRelatMember : TRelatMemberKW
{
    using TRelatMemberKW::FAttrLink_Child, TRelatMemberKW::FAttrLink_Parent, TRelatMemberKW::TRelatMemberKW;
};

struct TestSecurityArea : TSecurityAreaKW
{
    using TSecurityAreaKW::FSecDescr, TSecurityAreaKW::FSecID, TSecurityAreaKW::FSortID,
        TSecurityAreaKW::TSecurityAreaKW;
};

// Every factory override must return the matching Test type, because the builders below use
// static_cast without a check. An override that returned the base type would still compile, but
// writing through the cast pointer would be undefined behaviour.
class TestMeta : public TMetaKW
{
public:
    using TMetaKW::FConnectionName, TMetaKW::FProjectDefName, TMetaKW::FSerialNr;

    // The answer comes from a public field, so a test can switch it on an existing model; it
    // starts as true.
    bool CanWriteToStream() const override { return FCanWrite; }
    bool FCanWrite = true;

    std::unique_ptr<TDomainKW> CreateDomain() override { return std::make_unique<TestDomain>(this); }
    std::unique_ptr<TEntityKW> CreateEntity() override { return std::make_unique<TestEntity>(this); }
    std::unique_ptr<TAttributeKW> CreateAttribute(TEntityKW* e) override { return std::make_unique<TestAttribute>(e); }
    std::unique_ptr<TAttributeLinkKW> CreateAttributeLink(TEntityKW* e) override
    {
        return std::make_unique<TestLink>(e);
    }
    std::unique_ptr<TIndexKW> CreateIndex(TEntityKW* e) override { return std::make_unique<TestIndex>(e); }
    std::unique_ptr<TIndexMemberKW> CreateIndexMember(TIndexKW* i) override
    {
        return std::make_unique<TestIndexMember>(i);
    }
    std::unique_ptr<TRelatKW> CreateRelat(TEntityKW* p, TEntityKW* c) override
    {
        return std::make_unique<TestRelat>(p, c);
    }
    std::unique_ptr<TRelatMemberKW> CreateRelatMember(TRelatKW* r) override
    {
        return std::make_unique<TestRelatMember>(r);
    }
    std::unique_ptr<TSecurityAreaKW> CreateSecurityArea() override { return std::make_unique<TestSecurityArea>(this); }

    // Length and decimals default to 0 for types that need neither. Dom("CODE",
    // DomainKW_SubType_Varchar, 30) gives FLen 30 and FDec 0. The caller can set further fields
    // through the returned pointer but does not own the object.
    TestDomain* Dom(const QString& AName, TDomainKW_SubType AType, quint16 ALen = 0, quint8 ADec = 0)
    {
        auto* d = static_cast<TestDomain*>(AddDomain(AName));
        d->FDomSubType = AType;
        d->FLen = ALen;
        d->FDec = ADec;
        return d;
    }
    // Pass the view type when the columns will come from ViewCol; the default is a normal entity.
    TestEntity* Ent(const QString& AName, TEntityKW_ObjType AType = TEntityKW_ObjType::EntityKW_Norm)
    {
        auto* e = static_cast<TestEntity*>(AddEntity(AName));
        e->FObjType = AType;
        return e;
    }
    // A physical column with its attribute.
    TestLink* Col(TEntityKW* AEntity, const QString& AName, TDomainKW* ADomain, bool APKey = false)
    {
        // Name and domain are stored on the attribute. The link created further down gets no name
        // here, only the pointer to this attribute.
        auto* a = static_cast<TestAttribute*>(AddAttribute(AEntity));
        a->FName = AName;
        a->FDomain = ADomain;
        a->SetOption(TAttributeKWOpt::attoptShowBrow, true);
        a->SetOption(TAttributeKWOpt::attoptEdit, true);
        a->SetOption(TAttributeKWOpt::attoptPKey, APKey);
        // Key columns are also required, and other columns are not: with APKey false both options
        // are switched off.
        a->SetOption(TAttributeKWOpt::attoptRequired, APKey);
        auto* l = static_cast<TestLink*>(AddAttributeLink(AEntity));
        l->FAttributePhys = a;
        return l;
    }
    // A view column that links ABase.
    TestLink* ViewCol(TEntityKW* AView, TAttributeLinkKW* ABase)
    {
        auto* l = static_cast<TestLink*>(AddAttributeLink(AView));
        // Kind and target are set together, since the kind states that the column refers to
        // another link. No attribute is created for a view column.
        l->FObjLinkType = TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink;
        l->FAttributeLink = ABase;
        return l;
    }
    TestIndex* Idx(TEntityKW* AEntity, const QString& AName, TIndexKW_Type AType,
                   std::initializer_list<TAttributeLinkKW*> ALinks)
    {
        auto* i = static_cast<TestIndex*>(AddIndex(AEntity));
        i->FName = AName;
        i->FTyp = AType;
        // Only a PK index starts out unique. For a unique index of another type, set FUnique on
        // the returned pointer.
        i->FUnique = AType == TIndexKW_Type::IndexKW_Type_PK;
        // Members are added in the order of the list, so {a, b} makes a the first member and b the
        // second.
        for (TAttributeLinkKW* l : ALinks)
            static_cast<TestIndexMember*>(AddIndexMember(i))->FAttributeLink = l;
        return i;
    }
    TestRelat* Rel(TEntityKW* AParent, TEntityKW* AChild, TRelatKW_Type AType,
                   std::initializer_list<std::pair<TAttributeLinkKW*, TAttributeLinkKW*>> AMembers)
    {
        auto* r = static_cast<TestRelat*>(AddRelat(AParent, AChild));
        // The name is derived from both entities: DD_TABLE and DD_FIELD give "DD_TABLE_DD_FIELD".
        // A second relationship between the same two entities gets the same name unless the caller
        // changes FName.
        r->FName = AParent->Name() + QStringLiteral("_") + AChild->Name();
        r->FTyp = AType;
        for (const auto& [p, c] : AMembers) {
            // The first of each pair belongs to AParent and the second to AChild; nothing here
            // checks that the columns really come from those entities.
            auto* m = static_cast<TestRelatMember*>(AddRelatMember(r));
            m->FAttrLink_Parent = p;
            m->FAttrLink_Child = c;
        }
        return r;
    }
    // Completes the model as the builders do before saving it.
    void Finish()
    {
        // Call this after the last builder call: the checks and sorts work on what the model holds
        // at this moment, so objects added later miss them. ModelCreationFinished comes last and
        // thus sees the sorted lists.
        CheckSortedDomains();
        CheckSortedEntities();
        SortAttributes();
        SortRelats();
        SortRelatMembers();
        SortEntityIndexes();
        ModelCreationFinished();
    }
};

// A text describing every stored field of a model, its cross references by name: two models that give
// the same text hold the same data.
QString DumpModel(const TMetaKW& AMeta);

} // namespace talvex::test
