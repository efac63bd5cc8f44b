#pragma once
// An in-code meta model for the entity-object tests and entity classes bound to it:
//   PARENT      P_ID (key) and one column per domain base type, P_KIND on an enumerated domain
//   CHILD       C_PID, C_NO (two-column key), C_PID a foreign key to PARENT, C_TEXT
//   TAG         T_ID (key), T_TEXT
//   PARENT_TAG  PT_PID, PT_TID (key; foreign keys to PARENT and TAG: the many-to-many link), PT_NOTE
//               (short label "Note", not editable)
//   V_PARENT    a view over PARENT's P_ID and P_NAME
//   CHILD_NOTE  N_ID (key), N_PID and N_NO (a two-column foreign key to CHILD), N_TEXT (in assist lists)
// Entity classes: TParentObj, TChildObj, TTagObj, TParentTagObj, TViewParentObj with their list classes.
// The model is held by a schema bank of project "TEST" (connection name "TESTCON"), as a generated
// model is held by its meta base; the bank lives until the end of the process. Meta-aware datasets reach
// it through a TestMetaSource.
#include "../metamodel/MetaTestModel.h"
#include "entities/kwDBObj.h"
#include "schemabank/kwSchBank.h"

#include "db/MemDataSet.h"

namespace talvex::test {

class EntityTestModel
{
public:
    static EntityTestModel& Get()
    {
        static EntityTestModel model;
        return model;
    }

    TestMeta& Meta;
    TSchemabankKW* const Bank;

    int EntityIdx(const char* AName) const { return Meta.GetEntityByName(QString::fromLatin1(AName))->Idx(); }
    TEntityKW* Entity(const char* AName) const { return Meta.GetEntityByName(QString::fromLatin1(AName)); }
    TAttributeLinkKW* Link(const char* AEntity, const char* ALink) const
    {
        return Entity(AEntity)->GetAttributeLinkByName(QString::fromLatin1(ALink));
    }
    TRelatKW* Relat(const char* AParent, const char* AChild) const
    {
        for (TRelatKW* r : Entity(AParent)->RelatToChildEnum())
            if (r->Entity_Child() == Entity(AChild))
                return r;
        return nullptr;
    }

private:
    EntityTestModel() : EntityTestModel(std::make_unique<TestMeta>()) {}
    explicit EntityTestModel(std::unique_ptr<TestMeta> AMeta) : Meta(*AMeta), Bank(new TSchemabankKW)
    {
        Build();
        Bank->MetaAssign(std::move(AMeta));
    }

    void Build()
    {
        using S = TDomainKW_SubType;
        Meta.FProjectDefName = QStringLiteral("TEST");
        Meta.FConnectionName = QStringLiteral("TESTCON");
        auto* dChar = Meta.Dom("D_CHAR", S::DomainKW_SubType_Char, 4);
        auto* dVarchar = Meta.Dom("D_VARCHAR", S::DomainKW_SubType_Varchar, 10);
        auto* dBit = Meta.Dom("D_BIT", S::DomainKW_SubType_Bit);
        auto* dFloat = Meta.Dom("D_FLOAT", S::DomainKW_SubType_Double);
        auto* dInt = Meta.Dom("D_INT", S::DomainKW_SubType_Integer32);
        auto* dInt64 = Meta.Dom("D_INT64", S::DomainKW_SubType_Integer64);
        auto* dDate = Meta.Dom("D_DATE", S::DomainKW_SubType_Date);
        auto* dTime = Meta.Dom("D_TIME", S::DomainKW_SubType_Time);
        auto* dDateTime = Meta.Dom("D_DATETIME", S::DomainKW_SubType_DateTime);
        auto* dMemo = Meta.Dom("D_MEMO", S::DomainKW_SubType_LongVarchar);
        auto* dBlob = Meta.Dom("D_BLOB", S::DomainKW_SubType_LongBinary);
        auto* dEnum = Meta.Dom("D_KIND", S::DomainKW_SubType_Char, 1);
        dEnum->ValueListCreateAndInit_(QStringLiteral("Kind"), QStringLiteral("kind_"));
        for (const char* key : {"A", "B", "C"})
            dEnum->ValueListAddItem_(QString::fromLatin1(key), QString::fromLatin1(key), QStringLiteral("Kind ") + key,
                                     QString(), QString(), {});

        auto* parent = Meta.Ent("PARENT");
        auto* pId = Meta.Col(parent, "P_ID", dInt, true);
        auto* pName = Meta.Col(parent, "P_NAME", dVarchar);
        pName->SetLbl(QStringLiteral("Name"));
        Meta.Col(parent, "P_CODE", dChar);
        Meta.Col(parent, "P_FLAG", dBit);
        Meta.Col(parent, "P_AMOUNT", dFloat);
        Meta.Col(parent, "P_BIG", dInt64);
        Meta.Col(parent, "P_DATE", dDate);
        Meta.Col(parent, "P_TIME", dTime);
        Meta.Col(parent, "P_STAMP", dDateTime);
        Meta.Col(parent, "P_NOTE", dMemo);
        Meta.Col(parent, "P_DATA", dBlob);
        Meta.Col(parent, "P_KIND", dEnum);
        Meta.Idx(parent, "PK_PARENT", TIndexKW_Type::IndexKW_Type_PK, {pId});

        auto* child = Meta.Ent("CHILD");
        auto* cPid = Meta.Col(child, "C_PID", dInt, true);
        cPid->SetLbl(QStringLiteral("Parent"));
        auto* cNo = Meta.Col(child, "C_NO", dInt, true);
        cNo->SetLbl(QStringLiteral("Number"));
        Meta.Col(child, "C_TEXT", dVarchar);
        Meta.Idx(child, "PK_CHILD", TIndexKW_Type::IndexKW_Type_PK, {cPid, cNo});
        Meta.Rel(parent, child, TRelatKW_Type::RelatKW_Type_ID, {{pId, cPid}});

        auto* tag = Meta.Ent("TAG");
        auto* tId = Meta.Col(tag, "T_ID", dChar, true);
        Meta.Col(tag, "T_TEXT", dVarchar);
        Meta.Idx(tag, "PK_TAG", TIndexKW_Type::IndexKW_Type_PK, {tId});

        auto* link = Meta.Ent("PARENT_TAG");
        auto* ptPid = Meta.Col(link, "PT_PID", dInt, true);
        auto* ptTid = Meta.Col(link, "PT_TID", dChar, true);
        auto* ptNote = Meta.Col(link, "PT_NOTE", dVarchar);
        ptNote->MetaRuntimeOverwrite_LblShort(QStringLiteral("Note"));
        static_cast<TestAttribute*>(ptNote->AttributePhys())->SetOption(TAttributeKWOpt::attoptEdit, false);
        Meta.Idx(link, "PK_PARENT_TAG", TIndexKW_Type::IndexKW_Type_PK, {ptPid, ptTid});
        Meta.Rel(parent, link, TRelatKW_Type::RelatKW_Type_ID, {{pId, ptPid}});
        Meta.Rel(tag, link, TRelatKW_Type::RelatKW_Type_ID, {{tId, ptTid}});

        auto* note = Meta.Ent("CHILD_NOTE");
        auto* nId = Meta.Col(note, "N_ID", dInt, true);
        auto* nPid = Meta.Col(note, "N_PID", dInt);
        auto* nNo = Meta.Col(note, "N_NO", dInt);
        static_cast<TestAttribute*>(Meta.Col(note, "N_TEXT", dVarchar)->AttributePhys())
            ->SetOption(TAttributeKWOpt::attoptShowAssi, true);
        Meta.Idx(note, "PK_CHILD_NOTE", TIndexKW_Type::IndexKW_Type_PK, {nId});
        Meta.Rel(child, note, TRelatKW_Type::RelatKW_Type_NI, {{cPid, nPid}, {cNo, nNo}});

        auto* view = Meta.Ent("V_PARENT", TEntityKW_ObjType::EntityKW_View);
        Meta.ViewCol(view, pId);
        Meta.ViewCol(view, pName);

        Meta.Finish();
    }
};

// An open meta source over the model's schema bank.
class TestMetaSource : public TMetaSourceKW
{
public:
    TestMetaSource()
    {
        SetSchemabank(EntityTestModel::Get().Bank);
        Open();
    }
};

// Entity and list classes of one entity of the model, named by a tag type with a static Name.
template <class Tag>
class TTestList;

template <class Tag>
class TTestObj : public TEntityObjKW
{
public:
    TTestObj() { AddGenericAttributeLinkObjs(); }
    int EntityIdx() const override { return EntityTestModel::Get().EntityIdx(Tag::Name); }
    TSchemabankKW* Schemabank() const override { return EntityTestModel::Get().Bank; }
    const TEntityObjListClassKW* EntityObjListClass() const override { return EntityObjListClassOf<TTestList<Tag>>(); }
};

template <class Tag>
class TTestList : public TEntityObjListKW
{
public:
    const TEntityObjClassKW* EntityObjClass() const override { return EntityObjClassOf<TTestObj<Tag>>(); }
    int EntityIdx() const override { return EntityTestModel::Get().EntityIdx(Tag::Name); }
    TSchemabankKW* Schemabank() const override { return EntityTestModel::Get().Bank; }
};

struct ParentTag { static constexpr const char* Name = "PARENT"; };
struct ChildTag { static constexpr const char* Name = "CHILD"; };
struct TagTag { static constexpr const char* Name = "TAG"; };
struct ParentTagTag { static constexpr const char* Name = "PARENT_TAG"; };
struct ChildNoteTag { static constexpr const char* Name = "CHILD_NOTE"; };
struct ViewParentTag { static constexpr const char* Name = "V_PARENT"; };

using TParentObj = TTestObj<ParentTag>;
using TParentList = TTestList<ParentTag>;
using TChildObj = TTestObj<ChildTag>;
using TChildList = TTestList<ChildTag>;
using TTagObj = TTestObj<TagTag>;
using TTagList = TTestList<TagTag>;
using TParentTagObj = TTestObj<ParentTagTag>;
using TParentTagList = TTestList<ParentTagTag>;
using TChildNoteObj = TTestObj<ChildNoteTag>;
using TViewParentObj = TTestObj<ViewParentTag>;
using TViewParentList = TTestList<ViewParentTag>;

// An open in-memory dataset with the fields of the object's active attributes.
inline std::unique_ptr<db::MemDataSet> DataSetFor(const TEntityObjKW& AObj)
{
    auto ds = std::make_unique<db::MemDataSet>();
    AObj.InitDataSetFieldDefsForEntityObj(*ds);
    ds->Open();
    return ds;
}

} // namespace talvex::test
