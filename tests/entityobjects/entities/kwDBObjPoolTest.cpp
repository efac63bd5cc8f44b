/*
 * Checks the layers that tie entity classes to an open schemabank: pools that register object and
 * list classes, links that borrow records from a pool, security pools, enumerations hooked to a
 * domain, the helper for datasets that know their entity, and prepared bindings. Pools and links
 * do their registering in a hook that runs when an owner is attached, so what the hook reads must
 * be filled in before. The tests share one schemabank, which is why its pool count is compared
 * with a value taken beforehand and pools are detached again at the end.
 */
#include "../EntityTestModel.h"
#include "TestSupport.h"

#include "datasets/kwDatasetSkemaHelper.h"
#include "schemabank/kwSchBankFields.h"

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

// Registers in the hook, so the pool is empty until RegisterOwner has been called with a connected
// schemabank.
class TTestPool : public TObjectPoolKW
{
protected:
    void DoAfterRegisterOwner() override
    {
        const auto& m = EntityTestModel::Get();
        AddClassInfo(m.Entity("PARENT"), EntityObjClassOf<TParentObj>(), EntityObjListClassOf<TParentList>());
        AddClassInfo(m.Entity("CHILD"), EntityObjClassOf<TChildObj>(), EntityObjListClassOf<TChildList>());
        // PARENT a second time, with the classes of another entity. The lookups have to go on
        // answering with the first record, so the order of these calls matters.
        AddClassInfo(m.Entity("PARENT"), EntityObjClassOf<TTagObj>(), EntityObjListClassOf<TTagList>());
    }
};

class TTestPoolLink : public TObjectPoolLinkKW
{
public:
    // Appears in the messages of the link, which the tests compare word for word.
    QString ClassName() const override { return QStringLiteral("TTestPoolLink"); }
    // Has to be filled before RegisterLinkOwner, because the hook goes through it. Its order sets
    // the positions by which the classes are asked for later.
    QStringList Names;

protected:
    void DoAfterRegisterOwner() override
    {
        for (const QString& n : Names)
            AddClassInfoLink(n);
    }
};

TEST(ObjectPool, LookupsAnswerTheFirstRegistration)
{
    TSchemabankKW* bank = EntityTestModel::Get().Bank;
    TTestPool pool;
    EXPECT_EQ(pool.ObjectClassInfosCount(), 0);
    EXPECT_EQ(pool.Meta(), nullptr);
    // Other tests use the same schemabank, so only the difference to this count says something
    // about the pool.
    const int owned = bank->OwnedPoolsCount();
    pool.RegisterOwner(bank);
    EXPECT_EQ(pool.ObjectClassInfosCount(), 3);
    EXPECT_EQ(pool.Schemabank(), bank);
    EXPECT_EQ(pool.Meta(), &EntityTestModel::Get().Meta);
    EXPECT_EQ(bank->OwnedPoolsCount(), owned + 1);
    // A second run of the hook would give six records, so the count shows that it was not run
    // again.
    pool.RegisterOwner(bank);
    EXPECT_EQ(pool.ObjectClassInfosCount(), 3) << "attaching to the same owner does nothing";

    // The name is found regardless of case, and the answer is the first of the two PARENT records.
    EXPECT_EQ(pool.GetEntityObjClassByEntityName(QStringLiteral("parent")), EntityObjClassOf<TParentObj>());
    EXPECT_EQ(pool.GetEntityObjListClassByEntityName(QStringLiteral("CHILD")), EntityObjListClassOf<TChildList>());
    EXPECT_EQ(pool.GetEntityObjClassByEntityName(QStringLiteral("NOPE")), nullptr);
    // TAG is an entity of the model, but no record was registered for it; it is answered with null
    // like a name that does not exist.
    EXPECT_EQ(pool.GetEntityObjClassByEntityName(QStringLiteral("TAG")), nullptr);
    const int childIdx = EntityTestModel::Get().EntityIdx("CHILD");
    EXPECT_EQ(pool.GetEntityObjClassByEntityIdx(childIdx), EntityObjClassOf<TChildObj>());
    // Stricter than the lookup by name: an index outside the model raises instead of returning
    // null.
    EXPECT_TRUE(MessageOf([&] { pool.GetEntityObjClassByEntityIdx(99); }).contains(QStringLiteral("Index out of range")));

    // What the pool gives creates complete objects and lists of the entity.
    std::unique_ptr<TEntityObjKW> obj = pool.GetEntityObjClassByEntityIdx(childIdx)->Create();
    EXPECT_EQ(obj->Entity()->Name(), QStringLiteral("CHILD"));
    EXPECT_EQ(obj->AttributeLinkObjsCount(), 3);
    std::unique_ptr<TEntityObjListKW> list = pool.GetEntityObjListClassByEntityIdx(childIdx)->Create();
    // The list takes the object over, which it does only for its own class; so the object and list
    // class of one record fit together.
    list->AddEntityObj(std::move(obj));
    EXPECT_EQ(list->Count(), 1);

    // Passing nullptr detaches the pool, after which the schemabank no longer counts it.
    pool.RegisterOwner(nullptr);
    EXPECT_EQ(pool.Meta(), nullptr);
    EXPECT_EQ(bank->OwnedPoolsCount(), owned);
}

TEST(ObjectPool, ClosedOrMissingMetaBaseIsRefused)
{
    // Constructed but not opened, so it has no metadata to offer.
    TSchemabankKW closed;
    TTestPool pool;
    EXPECT_EQ(MessageOf([&] { pool.RegisterOwner(&closed); }),
              QStringLiteral("Schemabank has to be connected for this action"));
    // The refusal leaves no trace: the owner is not kept when the check fails.
    EXPECT_EQ(pool.Schemabank(), nullptr);

    // Overrides the source of the schemabank so that the test can exchange it under a living
    // object.
    struct TNoBankObj : TParentObj
    {
        TSchemabankKW* Schemabank() const override { return FBank; }
        TSchemabankKW* FBank = EntityTestModel::Get().Bank;
    } obj;
    EXPECT_EQ(obj.Meta(), &EntityTestModel::Get().Meta);
    // The object asked successfully just before. The error now shows that the schemabank is
    // consulted on each call and no earlier answer is kept.
    obj.FBank = &closed;
    EXPECT_EQ(MessageOf([&] { obj.Meta(); }), QStringLiteral("Schemabank has to be connected for this action"));
    // No schemabank at all gives the same message as a closed one, and Entity runs into the same
    // check as Meta.
    obj.FBank = nullptr;
    EXPECT_EQ(MessageOf([&] { obj.Entity(); }), QStringLiteral("Schemabank has to be connected for this action"));
}

TEST(ObjectPool, LinkBorrowsRecordsByPosition)
{
    TTestPool pool;
    pool.RegisterOwner(EntityTestModel::Get().Bank);
    TTestPoolLink link;
    // Asked before registering, the link says that it was not initialized, which differs from the
    // error for a position it does not have.
    EXPECT_EQ(MessageOf([&] { link.GetEntityObjClassByIdx(0); }),
              QStringLiteral("TObjectPoolLinkKW: TTestPoolLink\nnot initialized!\nPlease check your DataModule"));
    link.Names = {QStringLiteral("CHILD"), QStringLiteral("PARENT")};
    link.RegisterLinkOwner(&pool);
    EXPECT_EQ(link.OwnerSchemabank(), EntityTestModel::Get().Bank);
    // Position 1 is PARENT by the order of Names, not by the order in the pool, and gives the
    // first record registered there.
    EXPECT_EQ(link.GetEntityObjClassByIdx(1), EntityObjClassOf<TParentObj>());
    EXPECT_EQ(link.GetEntityObjListClassByIdx(0), EntityObjListClassOf<TChildList>());
    // Two names make the positions 0 and 1, so 2 is the first one outside.
    EXPECT_EQ(MessageOf([&] { link.GetEntityObjClassByIdx(2); }),
              QStringLiteral("TObjectPoolLinkKW: TTestPoolLink\nmismatch of the Modelsmith object information\n"
                             "Please check the code generation of the objects!"));
    // Only what the main pool has registered can be borrowed. TAG exists in the model but not in
    // that pool.
    EXPECT_EQ(MessageOf([&] { link.AddClassInfoLink(QStringLiteral("TAG")); }),
              QStringLiteral("TObjectPoolLinkKW: TTestPoolLink\nEntity-Name 'TAG'\ncannot be linked to the main object "
                             "pool!\nPlease check your main model and main object pool\nfor the presents of this "
                             "entity!"));
}

TEST(ObjectPool, ALinkLeavingItsMetaBaseDropsTheBorrowedRecords)
{
    TTestPool pool;
    pool.RegisterOwner(EntityTestModel::Get().Bank);
    TTestPoolLink link;
    link.Names = {QStringLiteral("CHILD"), QStringLiteral("PARENT")};
    link.RegisterLinkOwner(&pool);
    ASSERT_EQ(link.ObjectClassInfosCount(), 2);
    // Detaching drops the owner, the pool and the borrowed records together, so no pointers into
    // the pool stay behind.
    link.RegisterLinkOwner(nullptr);
    EXPECT_EQ(link.OwnerSchemabank(), nullptr);
    EXPECT_EQ(link.ObjectPool(), nullptr);
    EXPECT_EQ(link.ObjectClassInfosCount(), 0);
    // Registered again, it borrows the records once, not twice.
    link.RegisterLinkOwner(&pool);
    EXPECT_EQ(link.ObjectClassInfosCount(), 2);
    // The link lets go before its pool does, since its records belong to the pool.
    link.RegisterLinkOwner(nullptr);
    pool.RegisterOwner(nullptr);
}

// Empty on purpose: an area is told apart by its class alone, and each class has one descriptor
// that can be compared by address.
class TAreaTables : public TSecAreaTypeKW
{
};
class TAreaViews : public TSecAreaTypeKW
{
};

class TTestSecurityPool : public TSecurityPoolKW
{
public:
    // Names are compared with regard to case, and an unknown one gives null rather than an error.
    const TSecAreaTypeClassKW* StrToSecArea(const QString& ASecArea) const override
    {
        if (ASecArea == QLatin1String("TABLES"))
            return SecAreaTypeClassOf<TAreaTables>();
        return ASecArea == QLatin1String("VIEWS") ? SecAreaTypeClassOf<TAreaViews>() : nullptr;
    }
    // The way back from descriptor to name; a foreign descriptor gives a null string.
    QString SecAreaToStr(const TSecAreaTypeClassKW* ASecArea) const override
    {
        if (ASecArea == SecAreaTypeClassOf<TAreaTables>())
            return QStringLiteral("TABLES");
        return ASecArea == SecAreaTypeClassOf<TAreaViews>() ? QStringLiteral("VIEWS") : QString();
    }
};

TEST(SecurityPool, BaseIsAbstractAndAnApplicationPoolMapsItsAreas)
{
    // The base class can be created but not used for mapping: both directions raise until a
    // derived pool overrides them.
    TSecurityPoolKW base;
    EXPECT_EQ(MessageOf([&] { base.StrToSecArea(QStringLiteral("TABLES")); }), QStringLiteral("Abstract Error"));
    EXPECT_EQ(MessageOf([&] { base.SecAreaToStr(SecAreaTypeClassOf<TAreaTables>()); }), QStringLiteral("Abstract Error"));

    TTestSecurityPool pool;
    TSchemabankKW* bank = EntityTestModel::Get().Bank;
    const int owned = bank->OwnedPoolsCount();
    pool.RegisterOwner(bank);
    EXPECT_EQ(bank->OwnedPoolsCount(), owned + 1);
    // The calls go through the base type, as a caller that does not know the application's pool
    // would make them.
    const TSecurityPoolKW& asBase = pool;
    EXPECT_EQ(asBase.StrToSecArea(QStringLiteral("VIEWS")), SecAreaTypeClassOf<TAreaViews>());
    EXPECT_NE(SecAreaTypeClassOf<TAreaViews>(), SecAreaTypeClassOf<TAreaTables>());
    EXPECT_EQ(asBase.StrToSecArea(QStringLiteral("NONE")), nullptr);
    EXPECT_EQ(asBase.SecAreaToStr(SecAreaTypeClassOf<TAreaTables>()), QStringLiteral("TABLES"));
    pool.RegisterOwner(nullptr);
    EXPECT_EQ(bank->OwnedPoolsCount(), owned);
}

class TKind_Enum : public TDomainValueListEnumKW
{
public:
    QString ClassName() const override { return QStringLiteral("TKind_Enum"); }
    // Changeable, so that the same enumeration can be pointed at a domain that does not exist.
    QString DomainName() const override { return FDomain; }
    TDomainValueListKW* DomainValueList() const override { return FList; }
    QString FDomain = QStringLiteral("D_KIND");
    // Null until hooked. HookValueListToMeta gets this member by reference and sets it, and
    // CheckValueListHooked then goes by it.
    TDomainValueListKW* FList = nullptr;
};

TEST(DomainEnumeration, HookChecksDomainAndCount)
{
    TKind_Enum e;
    // The type name is the class name without its ending _Enum.
    EXPECT_EQ(e.TypeName(), QStringLiteral("TKind"));
    EXPECT_EQ(MessageOf([&] { e.CheckValueListHooked(); }),
              QStringLiteral("ENUM 'TKind' has to be hooked to the meta model domain 'D_KIND' before this method can be "
                             "used!"));
    const TMetaKW& meta = EntityTestModel::Get().Meta;
    // The last argument is the highest ordinal, not the number of values: 3 means four enum
    // values, which do not fit the three of the domain. The hook further down passes 2 and fits.
    EXPECT_EQ(MessageOf([&] { e.HookValueListToMeta(meta, e.FList, 3); }),
              QStringLiteral("cannot hook ENUM 'TKind' to domain 'D_KIND'!\nNo of DomainValues =3 do not fit to the "
                             "number of ENUMS = 4\nplease check for the compatiblity of the metafile with the current "
                             "product execute"));
    e.HookValueListToMeta(meta, e.FList, 2);
    EXPECT_NO_THROW(e.CheckValueListHooked());
    EXPECT_EQ(e.FList->GetItemDescTextByKey(QStringLiteral("B")), QStringLiteral("Kind B"));
    e.FDomain = QStringLiteral("D_NONE");
    EXPECT_TRUE(MessageOf([&] { e.HookValueListToMeta(meta, e.FList, 2); })
                    .contains(QStringLiteral("Domain :D_NONE not found")));
}

// A meta-aware in-memory dataset of one entity, as the dataset bases will offer it.
class TMetaMemDataSet : public db::MemDataSet, public IDataSetSkemaHelperIntfKW
{
public:
    // The only state added to the dataset. Null means that no entity is attached, and MetaActive
    // follows from it.
    TEntityKW* FEntity = nullptr;
    TMetaKW* Meta() const override { return &EntityTestModel::Get().Meta; }
    TSchemabankKW* Schemabank() const override { return EntityTestModel::Get().Bank; }
    bool MetaActive() const override { return FEntity != nullptr; }
    void CheckMetaLinkActive() const override {}
    void CheckPKIndex() const override {}
    TEntityKW* MetaEntity() const override { return FEntity; }
    void SetMetaEntity(TEntityKW* AValue) override { FEntity = AValue; }
    TMetaSourceKW* MetaSource() const override { return nullptr; }
    void SetMetaSource(TMetaSourceKW*) override {}
    QString MetaEntityName() const override { return FEntity ? FEntity->Name() : QString(); }
    void SetMetaEntityName(const QString&) override {}
    TMetaEntityViewKW MetaEntityView() const override { return TMetaEntityViewKW::MetaEntityViewAll; }
    void SetMetaEntityView(TMetaEntityViewKW) override {}
    // Deliberately not empty, so that an answer taken from this interface can be told from the
    // empty set a plain dataset gets.
    TOptDataSetKWSet OptionsKW() const override { return {TOptDataSetKW::ogResolveActive}; }
    void SetOptionsKW(TOptDataSetKWSet) override {}
    TOptDataSetKWSet DefaultOptionsKW() const override { return {}; }
    TRelatLinkKW* RelatLinks(int) const override { return nullptr; }
    int RelatLinkCount() const override { return 0; }
    TExtendedFieldTypeKW ExtendedFieldType() const override { return TExtendedFieldTypeKW::extFType_Normal; }
    TDataSetTypeKW DataSetType() const override { return TDataSetTypeKW::DataSetTypeKW_InMemDataSet; }
};

TEST(DataSetSkemaHelper, KeyValuesAndLocate)
{
    TMetaMemDataSet ds;
    TChildObj shape;
    // The fields have to be defined before the dataset is opened; they follow the attributes of
    // CHILD, so the key lies in fields 0 and 1.
    shape.InitDataSetFieldDefsForEntityObj(ds);
    ds.SetMetaEntity(EntityTestModel::Get().Entity("CHILD"));
    ds.Open();
    for (int i = 1; i <= 3; ++i)
        ds.AppendRecord({1, i, QVariant()});
    // Records count from 1, so this is the row with the key 1, 2.
    ds.SetRecNo(2);
    QVariant indexes, values;
    // A key of several members comes back as two lists of equal length, field indexes and values,
    // which LocateByPK takes in the same form.
    TDataSetSkemaHelperKW::PKValues(ds, indexes, values);
    EXPECT_EQ(indexes, QVariant(QVariantList{0, 1}));
    EXPECT_EQ(values, QVariant(QVariantList{1, 2}));
    ds.First();
    EXPECT_TRUE(TDataSetSkemaHelperKW::LocateByPK(ds, indexes, values));
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Last();
    EXPECT_FALSE(TDataSetSkemaHelperKW::LocateByPK(ds, indexes, QVariantList{1, 9}));
    // The search started on the last record. After a miss the dataset stands on the first one and
    // not where it was, so a caller who needs the old position has to remember it.
    EXPECT_EQ(ds.RecNo(), 1);
    // Field 2 is C_TEXT, which is null in this row. Null against null still counts as no match.
    EXPECT_FALSE(TDataSetSkemaHelperKW::RecordMatchesPK(ds, 2, QVariant())) << "a null key never matches";
    // With no members in the key nothing can contradict it, so the record matches.
    EXPECT_TRUE(TDataSetSkemaHelperKW::RecordMatchesPK(ds, QVariantList{}, QVariantList{}));

    TMetaMemDataSet parents;
    TParentObj pshape;
    pshape.InitDataSetFieldDefsForEntityObj(parents);
    parents.SetMetaEntity(EntityTestModel::Get().Entity("PARENT"));
    parents.Open();
    parents.AppendRecord({5});
    TDataSetSkemaHelperKW::PKValues(parents, indexes, values);
    // A key of one member is given as a plain index and value, not as lists with one entry.
    EXPECT_EQ(indexes, QVariant(0));
    EXPECT_EQ(values, QVariant(5));
    EXPECT_EQ(TDataSetSkemaHelperKW::OptionsKW(parents), TOptDataSetKWSet{TOptDataSetKW::ogResolveActive});
}

TEST(DataSetSkemaHelper, PlainDatasetsAreRefusedByName)
{
    db::MemDataSet plain;
    // The quote in the name shows that the messages double it inside their own quotes.
    plain.SetName(QStringLiteral("Cust's"));
    // Asking for options is allowed on any dataset and gives the empty set here, while asking for
    // the interface itself raises.
    EXPECT_TRUE(TDataSetSkemaHelperKW::OptionsKW(plain).IsEmpty());
    EXPECT_EQ(MessageOf([&] { TDataSetSkemaHelperKW::GetSkemaHelperIntf(plain); }),
              QStringLiteral("TDataSetSkemaHelperKW: DataSet 'Cust''s' has no IDataSetSkemaHelperIntfKW"));
    EXPECT_EQ(MessageOf([&] { TDataSetSkemaHelperKW::CheckActive(plain); }),
              QStringLiteral("TDataSetSkemaHelperKW: DataSet 'Cust''s' has no be active to perform this action"));
}

TEST(DataSetSkemaHelper, FieldByAttributeLinkFindsTheFirstBoundField)
{
    TMetaSourceKW source;
    source.SetSchemabank(EntityTestModel::Get().Bank);
    // Opened before a field is hooked through it, as it supplies the connection to the schemabank.
    source.Open();
    TAttributeLinkKW* name = EntityTestModel::Get().Link("PARENT", "P_ID");
    db::MemDataSet ds;
    // An ordinary field in front, which the search has to pass over because it is bound to no
    // attribute.
    ds.AddField(std::make_unique<db::Field>(QStringLiteral("PLAIN"), TFieldType::ftInteger, 0));
    // The dataset owns the field and the reference is only lent. The cast holds because
    // S_CreateSkemaField made the field.
    auto& bound = static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("ID"), TFieldType::ftInteger)));
    TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&bound)->HookToSkema(name, &source);
    EXPECT_EQ(TDataSetSkemaHelperKW::FieldByAttributeLink(ds, name), &bound);
    EXPECT_EQ(TDataSetSkemaHelperKW::FieldByAttributeLink(ds, EntityTestModel::Get().Link("CHILD", "C_NO")), nullptr);
    // Unhooks the field while the source still exists.
    TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&bound)->HookToSkema(nullptr, nullptr);
}

TEST(PreparedBindings, TemplateListServesAnotherObject)
{
    TParentObj a, b;
    a.GetAttributeLinkObjByAttrLinkName(QStringLiteral("P_ID"))->SetAsInteger(1);
    auto ds = DataSetFor(a);
    // The row has 42 where the template has 1, so it can be seen which object receives the value.
    ds->AppendRecord({42});
    ds->First();
    TDataSetPreparedObjListKW list;
    list.AddPrepareObjForField(a.GetAttributeLinkObj(0), &ds->FieldByName(QStringLiteral("P_ID")));
    // The binding was made with the attribute of a, but the value goes into the matching attribute
    // of b, and a keeps its 1. One template can so serve many objects.
    list.FieldsToAttrLinkObjValues(&b);
    EXPECT_EQ(b.GetAttributeLinkObj(0)->AsInteger(), 42);
    EXPECT_EQ(a.GetAttributeLinkObj(0)->AsInteger(), 1);
    EXPECT_EQ(list.GetPreparedObjByAttributeLinkObj(a.GetAttributeLinkObj(1)), nullptr);
    // An attribute object that stands alone, without an entity object around it, and no field
    // either. The binding is refused and the list keeps its single entry.
    TAttributeLinkObjKW alone(EntityTestModel::Get().Link("PARENT", "P_ID"));
    EXPECT_TRUE(MessageOf([&] { list.AddPrepareObjForField(&alone, nullptr); })
                    .startsWith(QStringLiteral("A prepared binding needs")));
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
