#pragma once
// The generator model: a meta model that is built, changed, compared and saved in memory. Every meta
// object it creates is an instance of the writable generator class of its role; the generator classes
// add the data only source generation needs and enforce the rules a writer must respect.
//
// Building and saving a model:
//     TModelsmithKW m;
//     TSchemabankProjectDefKW def("TALVEX");         // or any TMetaProjectDefKW
//     def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
//     m.ModelCreationPrepare(def);
//     auto* dom = m.AddDomainGen("CODE");             // Len, DomSubType or SetDomSubTypeByPhysTypeName
//     auto* ent = m.AddEntityGen("DD_TABLE");
//     auto* col = m.AddColumn(ent, "TABLENAME", dom); // physical attribute and its column
//     auto* pk = m.AddIndexGen(ent, "PK_DD_TABLE", TIndexKW_Type::IndexKW_Type_PK, {col});
//     auto* rel = m.AddRelatGen(parent, child, "R1", {{parentCol, childCol}});
//     m.CompleteModel();                             // sorts, checks and resolves
//     m.SetMetaStreamFileName(path); m.DeleteStreamIfExists(); m.WriteToStream();
#include "metaobjects/kwMetObjMeta.h"
#include "schemabank/kwSchBankSettings.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

class TModelsmithKW;
class TEntityGenKW;
class TAttributeGenKW;
class TAttributeLinkGenKW;

// Class-generation options of a column; stored as one byte, bit n = ordinal n.
enum class TAttributeLinkKWClassOptKW : quint8 {
    alcloNoGen,
    alcloPtyProtected,
    alcloPtyPublic,
    alcloSetGetVirtualProtected,
    alcloSetGetOverrideProtected
};
using TAttributeLinkKWClassOptSetKW = TEnumSetKW<TAttributeLinkKWClassOptKW>;

enum class TMetaModelTypeKW : quint8 {
    mtamodel_UndefModel,
    mtamodel_ApplModel,
    mtamodel_ApplModelForced,
    mtamodel_RefModel,
    mtamodel_BaseModel
};
QString MetaModelTypeToStr(TMetaModelTypeKW AValue);

enum class TMetaCompareModeKW : quint8 {
    mtacmp_CompareOnlyMissing,
    mtacmp_CompareOnlyExisting,
    mtacmp_CompareSkipLbl,
    mtacmp_CompareSkipClassModuleFileNameExt,
    mtacmp_CompareSkipSecurity,
    mtacmp_CompareLimitedOutput,
    mtacmp_SyncSchemabankProp,
    mtacmp_SyncSchemabankLbl,
    mtacmp_SyncSchemabankClassProp,
    mtacmp_SyncSchemabankClassModuleFileNameExt,
    mtacmp_SyncSchemabankSecurity
};
using TMetaCompareModeSetKW = TEnumSetKW<TMetaCompareModeKW>;

// The naming of generated source, read from the framework's settings on first use.
TSchemabankCodeGenCfgKW& CodeGenCfg();

// An extension trimmed and upper-cased; "NOGEN" turns into an empty extension with the no-generation flag.
void S_NormaliseModuleFileNameExt(QString& AExt, bool& AClassNoGen);

class TDomainGenKW : public TDomainKW
{
public:
    using TDomainKW::TDomainKW;

    TModelsmithKW* Meta() const;

    QString AttrLinkBaseClassName;
    QString AttrLinkObjClassName;
    QString AttrLinkUserClassName;
    bool ClassNoGen = false;
    // The value list's enumeration and its class are written by hand (in a header the generated
    // interface includes): only the value class that reads and writes through them is generated.
    bool ValueListClassByHand = false;
    const QString& ModuleFileNameExt() const { return FModuleFileNameExt; }
    void SetModuleFileNameExt(const QString& AValue) { FModuleFileNameExt = AValue.trimmed().toUpper(); }
    // Applies the file's normalisation (see S_NormaliseModuleFileNameExt).
    void NormaliseModuleFileNameExt() { S_NormaliseModuleFileNameExt(FModuleFileNameExt, ClassNoGen); }

    void SetLbl(const QString& AValue) { FLbl = AValue; }
    void SetLblShort(const QString& AValue) { FLblShort = AValue; }
    void SetTag(const QString& AValue) { FTag = AValue; }
    void SetDomSubType(TDomainKW_SubType AValue) { FDomSubType = AValue; }
    void SetLen(quint16 AValue) { FLen = AValue; }
    void SetDec(quint8 AValue) { FDec = AValue; }
    // A special picture ("@U", "@L") without ";" gets ";1; " appended.
    void SetPicture(const QString& AValue);
    void SetDisplayFormat(const QString& AValue) { FDisplayFormat = AValue; }
    void SetEditFormat(const QString& AValue) { FEditFormat = AValue; }
    void SetAlignment(TDomainKW_Alignment AValue) { FAlignment = AValue; }
    void SetDisplayWidth(quint8 AValue) { FDisplayWidth = AValue; }
    void SetMinValue(double AValue) { FMinValue = AValue; }
    void SetMaxValue(double AValue) { FMaxValue = AValue; }
    void SetStyle(TDomainKW_Style AValue) { FStyle = AValue; }
    void SetUnitLbl(const QString& AValue) { FUnitLbl = AValue; }
    void SetHint(const QString& AValue) { FHint = AValue; }
    void SetLookupSortOrder(TDomainLookupSortOrderKW AValue) { FLookupSortOrder = AValue; }
    void SetIncludeProjectAlias(const QString& AValue) { FIncludeProjectAlias = AValue; }
    void SetADT_Entity(TEntityGenKW* AValue);
    void SetUserButton(bool AValue) { SetOpt(TDomainKWOpt::domoptUserButton, AValue); }
    void SetVirtualDom(bool AValue) { SetOpt(TDomainKWOpt::domoptVirtualDom, AValue); }

    // Sub-type from a physical SQL type text; Len and Dec must already hold the column's length and scale.
    void SetDomSubTypeByPhysTypeName(const QString& AStr, bool ARaiseErrorIfUnknown);
    TDomainKW_Style GetCheckedStyleForCurrentSettings() const;
    void SetCheckedStyleForCurrentSettings() { FStyle = GetCheckedStyleForCurrentSettings(); }
    void SetCheckedLookupSortOrder();

    void ValueListCreateAndInit(const QString& ATypeName, const QString& ATypeItemPrefix)
    {
        ValueListCreateAndInit_(ATypeName, ATypeItemPrefix);
    }
    void ValueListAddItem(const QString& AKey, const QString& ATypeName, const QString& ADescText,
                          const QString& AHintText, const QString& ATag,
                          TDomainValueListItemSpecialTypeSetKW ASpecialType)
    {
        ValueListAddItem_(AKey, ATypeName, ADescText, AHintText, ATag, ASpecialType);
    }
    void ValueListReplaceItemDescText(int AIndex, const QString& ADescText)
    {
        ValueListReplaceItemDescText_(AIndex, ADescText);
    }
    void ValueListReplaceItemHintText(int AIndex, const QString& AHintText)
    {
        ValueListReplaceItemHintText_(AIndex, AHintText);
    }
    void ValueListCreateAndCloneFromDomain(const TDomainKW* ADom) { ValueListCreateAndCloneFromDomain_(ADom); }

    // The effective class names of generated source.
    QString IdentifierName() const;
    QString AttrLinkBaseClassNameResult() const;
    QString AttrLinkObjClassNameResult() const;
    QString AttrLinkUserClassNameResult() const;

private:
    void SetOpt(TDomainKWOpt AOpt, bool AValue) { AValue ? FOptionsKW.Include(AOpt) : FOptionsKW.Exclude(AOpt); }

    QString FModuleFileNameExt;
};

class TEntityGenKW : public TEntityKW
{
public:
    using TEntityKW::TEntityKW;

    TModelsmithKW* Meta() const;

    QString BaseClassName;
    QString ObjClassName;
    QString UserClassName;
    QString BaseListClassName;
    QString ObjListClassName;
    QString UserListClassName;
    bool ClassNoGen = false;
    // Pool-link classes only: the user classes (when named apart from the generated ones) are written by
    // hand; otherwise the generator declares them as plain subclasses.
    bool UserClassesByHand = false;
    const QString& ModuleFileNameExt() const { return FModuleFileNameExt; }
    void SetModuleFileNameExt(const QString& AValue) { FModuleFileNameExt = AValue.trimmed().toUpper(); }
    void NormaliseModuleFileNameExt() { S_NormaliseModuleFileNameExt(FModuleFileNameExt, ClassNoGen); }

    void SetLbl(const QString& AValue) { FLbl = AValue; }
    void SetTag(const QString& AValue) { FTag = AValue; }
    void SetObjType(TEntityKW_ObjType AValue) { FObjType = AValue; }
    void SetExtendedDataType(TMetaExtendedDataTypeKW AValue) { FExtendedDataType = AValue; }
    void SetDiscriminatorAttributeLink(TAttributeLinkKW* AValue) { FDiscriminatorAttributeLink = AValue; }
    void SetDiscriminatorKeyValue(const QString& AValue) { FDiscriminatorKeyValue = AValue; }
    void SetIncludeProjectAlias(const QString& AValue) { FIncludeProjectAlias = AValue; }
    void SetSyncFieldOrder(bool AValue) { SetOpt(TEntityKWOpt::entoptSyncFieldOrder, AValue); }
    void SetAssistIncSearch(bool AValue) { SetOpt(TEntityKWOpt::entoptAssistIncSearch, AValue); }
    // Checked: not for views, not itself, needs a primary key whose columns the new entity has.
    void SetAssistResolveEntity(TEntityKW* AValue);

    TAttributeLinkGenKW* GetAttributeLinks(int AIndex) const;
    TIndexKW* GetIndexes(int AIndex) const { return TEntityKW::GetIndexes(AIndex); }

    QString BaseClassNameResult() const;
    QString ObjClassNameResult() const;
    QString UserClassNameResult() const;
    QString BaseListClassNameResult() const;
    QString ObjListClassNameResult() const;
    QString UserListClassNameResult() const;

private:
    void SetOpt(TEntityKWOpt AOpt, bool AValue) { AValue ? FOptionsKW.Include(AOpt) : FOptionsKW.Exclude(AOpt); }

    QString FModuleFileNameExt;
};

class TAttributeLinkOverrideDefGenKW : public TAttributeLinkOverrideDefKW
{
public:
    void SetName(const QString& AValue) { FName = AValue; }
    void SetOption(TAttributeLinkOverrideDefOptKW AOpt, bool AValue)
    {
        AValue ? FOptionsKW.Include(AOpt) : FOptionsKW.Exclude(AOpt);
    }
};

class TAttributeGenKW : public TAttributeKW
{
public:
    using TAttributeKW::TAttributeKW;

    TModelsmithKW* Meta() const;
    TEntityGenKW* Entity() const { return static_cast<TEntityGenKW*>(FEntity); }

    void SetName(const QString& AValue) { FName = AValue; }
    void SetFKeyRelat(TRelatKW* AValue) { FFKeyRelat = AValue; }
    void SetDomain(TDomainKW* AValue) { FDomain = AValue; }
    void SetPKey(bool AValue) { SetOption(TAttributeKWOpt::attoptPKey, AValue); }
    void SetUsedInIndex(bool AValue) { SetOption(TAttributeKWOpt::attoptUsedInIndex, AValue); }
    void SetShowBrow(bool AValue) { SetOption(TAttributeKWOpt::attoptShowBrow, AValue); }
    void SetShowAssi(bool AValue) { SetOption(TAttributeKWOpt::attoptShowAssi, AValue); }
    void SetEdit(bool AValue) { SetOption(TAttributeKWOpt::attoptEdit, AValue); }
    void SetEditInsOnly(bool AValue) { SetOption(TAttributeKWOpt::attoptEditInsOnly, AValue); }
    void SetRequired(bool AValue) { SetOption(TAttributeKWOpt::attoptRequired, AValue); }
    using TAttributeKW::SetHint;
    using TAttributeKW::SetLbl;
    using TAttributeKW::SetLblShort;
    using TAttributeKW::SetUnitLbl;
};

class TAttributeLinkGenKW : public TAttributeLinkKW
{
public:
    explicit TAttributeLinkGenKW(TEntityKW* AEntity);

    TModelsmithKW* Meta() const;
    TEntityGenKW* Entity() const { return static_cast<TEntityGenKW*>(FEntity); }

    TAttributeLinkKWClassOptSetKW ClassOptions() const { return FClassOptions; }
    void SetClassOptions(TAttributeLinkKWClassOptSetKW AValue) { FClassOptions = ValidateClassOptions(AValue); }
    static TAttributeLinkKWClassOptSetKW DefaultClassOptionsSet();
    static TAttributeLinkKWClassOptSetKW ValidateClassOptions(TAttributeLinkKWClassOptSetKW ASetToValidate);
    static TAttributeLinkKWClassOptSetKW ValidateClassOption(TAttributeLinkKWClassOptSetKW ASetToValidate,
                                                             TAttributeLinkKWClassOptKW AOption, bool AInclude);
    TAttributeKW* AttributeDefault() const { return Attribute(); }

    // A physical column renames its attribute; a view column keeps an override name only when it
    // differs from the name it inherits.
    void SetName(const QString& AValue);
    // View columns only: the table column's key flag belongs to its attribute.
    void SetPKey(bool AValue);
    void SetAttributePhys(TAttributeGenKW* AValue);
    void SetAttributeLink(TAttributeLinkGenKW* AValue);
    void SetResolveAttributeLink(TAttributeLinkGenKW* AValue) { TAttributeLinkKW::SetResolveAttributeLink(AValue); }
    void SetResolveWidth(quint8 AValue) { FResolveWidth = AValue; }
    void SetResolveIncFunc(bool AValue) { FResolveIncFunc = AValue; }
    using TAttributeLinkKW::SetEdit;
    using TAttributeLinkKW::SetEditInsOnly;
    using TAttributeLinkKW::SetFKeyRelat;
    using TAttributeLinkKW::SetHint;
    using TAttributeLinkKW::SetLbl;
    using TAttributeLinkKW::SetLblShort;
    using TAttributeLinkKW::SetRequired;
    using TAttributeLinkKW::SetSearchUpperCase;
    using TAttributeLinkKW::SetShowAssi;
    using TAttributeLinkKW::SetShowBrow;
    using TAttributeLinkKW::SetUnitLbl;

private:
    TAttributeLinkOverrideDefGenKW* OverrideGen();

    TAttributeLinkKWClassOptSetKW FClassOptions;
};

class TRelatMemberGenKW : public TRelatMemberKW
{
public:
    using TRelatMemberKW::TRelatMemberKW;
    void SetAttrLink_Parent(TAttributeLinkKW* AValue) { FAttrLink_Parent = AValue; }
    void SetAttrLink_Child(TAttributeLinkKW* AValue) { FAttrLink_Child = AValue; }
};

class TRelatGenKW : public TRelatKW
{
public:
    using TRelatKW::TRelatKW;

    void SetName(const QString& AValue) { FName = AValue; }
    void SetTyp(TRelatKW_Type AValue) { FTyp = AValue; }
    void SetParentDeleteRule(TRelatRuleKW AValue) { FParentDeleteRule = AValue; }
    void SetParentInsertRule(TRelatRuleKW AValue) { FParentInsertRule = AValue; }
    void SetParentUpdateRule(TRelatRuleKW AValue) { FParentUpdateRule = AValue; }
    void SetChildDeleteRule(TRelatRuleKW AValue) { FChildDeleteRule = AValue; }
    void SetChildInsertRule(TRelatRuleKW AValue) { FChildInsertRule = AValue; }
    void SetChildUpdateRule(TRelatRuleKW AValue) { FChildUpdateRule = AValue; }
    void SetCardinality(TRelatCardinalityKW AValue) { FCardinality = AValue; }
    void SetCardinalityExactlyNo(int AValue) { FCardinalityExactlyNo = AValue; }
    void SetNoNulls(bool AValue) { FNoNulls = AValue; }
    // A parent of another class than the generator entity raises the platform's invalid-cast error.
    TEntityGenKW* Entity_Parent() const;
    // Refused while the relationship has members.
    void SetEntity_Parent(TEntityKW* AValue);
    void SetEntity_Child(TEntityKW* AValue) { FEntity_Child = AValue; }
    TRelatMemberGenKW* GetRelatMembers(int AIndex) const
    {
        return static_cast<TRelatMemberGenKW*>(TRelatKW::GetRelatMembers(AIndex));
    }
};

class TIndexMemberGenKW : public TIndexMemberKW
{
public:
    using TIndexMemberKW::TIndexMemberKW;
    void SetDirection(TIndexMemberDirection AValue) { FDirection = AValue; }
    void SetAttributeLink(TAttributeLinkKW* AValue) { FAttributeLink = AValue; }
};

class TIndexGenKW : public TIndexKW
{
public:
    using TIndexKW::TIndexKW;

    bool NotGenerated = false;
    void SetName(const QString& AValue) { FName = AValue; }
    void SetTyp(TIndexKW_Type AValue) { FTyp = AValue; }
    void SetUnique(bool AValue) { FUnique = AValue; }
    // At most one index of an entity is most used.
    void SetMostUsed(bool AValue);
    TIndexMemberGenKW* GetIndexMembers(int AIndex) const
    {
        return static_cast<TIndexMemberGenKW*>(TIndexKW::GetIndexMembers(AIndex));
    }
};

class TSecurityAreaGenKW : public TSecurityAreaKW
{
public:
    using TSecurityAreaKW::TSecurityAreaKW;

    void SetSecID(const QString& AValue) { FSecID = AValue; }
    void SetSecDescr(const QString& AValue) { FSecDescr = AValue; }
    void SetSortID(quint16 AValue) { FSortID = AValue; }
    void SetSpez1Descr(const QString& AValue) { FSpez1Descr = AValue; }
    void SetSpez2Descr(const QString& AValue) { FSpez2Descr = AValue; }
    void SetSpez3Descr(const QString& AValue) { FSpez3Descr = AValue; }

    QString WriteToString() const;
    // "#"-separated as WriteToString writes it, else the fixed columns of the old text form.
    void ReadFromString(const QString& AStr);
    void AssignFrom(const TSecurityAreaKW& ASecArea);
};

class TModelsmithKW : public TMetaKW
{
public:
    TModelsmithKW();
    ~TModelsmithKW() override;

    std::unique_ptr<TDomainKW> CreateDomain() override;
    std::unique_ptr<TEntityKW> CreateEntity() override;
    std::unique_ptr<TAttributeKW> CreateAttribute(TEntityKW* AEntity) override;
    std::unique_ptr<TAttributeLinkKW> CreateAttributeLink(TEntityKW* AEntity) override;
    std::unique_ptr<TAttributeLinkOverrideDefKW> CreateAttributeLinkOverrideDef() override;
    std::unique_ptr<TIndexKW> CreateIndex(TEntityKW* AEntity) override;
    std::unique_ptr<TIndexMemberKW> CreateIndexMember(TIndexKW* AIndex) override;
    std::unique_ptr<TRelatKW> CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child) override;
    std::unique_ptr<TRelatMemberKW> CreateRelatMember(TRelatKW* ARelat) override;
    std::unique_ptr<TSecurityAreaKW> CreateSecurityArea() override;
    // The base body, then the generator data.
    void WriteModel(TMetaFileStreamKW& AStream) override;
    void ReadModel(TMetaFileStreamKW& AStream, bool AReRead) override;
    bool CanWriteToStream() const override { return true; }

    QString ProjectDefNameForCompareFeedback() const
    {
        return FProjectDefNameForCompareFeedback.isEmpty() ? ProjectDefName() : FProjectDefNameForCompareFeedback;
    }
    void SetProjectDefNameForCompareFeedback(const QString& AValue) { FProjectDefNameForCompareFeedback = AValue; }
    TMetaModelTypeKW MetaModelType() const { return FMetaModelType; }
    const QStringList& ModuleFileNameExtList() const { return FModuleFileNameExtList; }

    TDomainGenKW* GetDomains(int AIndex) const { return static_cast<TDomainGenKW*>(Domains(AIndex)); }
    TAttributeGenKW* GetAttributes(int AIndex) const { return static_cast<TAttributeGenKW*>(Attributes(AIndex)); }
    TEntityGenKW* GetEntities(int AIndex) const { return static_cast<TEntityGenKW*>(Entities(AIndex)); }
    TRelatGenKW* GetRelats(int AIndex) const { return static_cast<TRelatGenKW*>(Relats(AIndex)); }
    TSecurityAreaGenKW* GetSecurityAreas(int AIndex) const
    {
        return static_cast<TSecurityAreaGenKW*>(SecurityAreas(AIndex));
    }

    // Conveniences for builders: typed adding, a physical column with its attribute, indexes and
    // relationships with their members, and the completion sequence of a model built in memory.
    TDomainGenKW* AddDomainGen(const QString& AName);
    TEntityGenKW* AddEntityGen(const QString& AName);
    TSecurityAreaGenKW* AddSecurityAreaGen() { return static_cast<TSecurityAreaGenKW*>(AddSecurityArea()); }
    TAttributeLinkGenKW* AddColumn(TEntityKW* AEntity, const QString& AName, TDomainKW* ADomain);
    // A view column over AOver, with an override name when AName differs from the inherited one.
    TAttributeLinkGenKW* AddViewColumn(TEntityKW* AView, TAttributeLinkKW* AOver, const QString& AName = {});
    TIndexGenKW* AddIndexGen(TEntityKW* AEntity, const QString& AName, TIndexKW_Type ATyp,
                             std::initializer_list<TAttributeLinkKW*> AColumns);
    TRelatGenKW* AddRelatGen(TEntityKW* AParent, TEntityKW* AChild, const QString& AName,
                             std::initializer_list<std::pair<TAttributeLinkKW*, TAttributeLinkKW*>> AMembers);
    // Checks the value lists, then CheckSortedDomains, CheckSortedEntities, SortAttributes, SortRelats,
    // SortRelatMembers, SortEntityIndexes, ModelCreationFinished.
    void CompleteModel();

    void RemoveUnusedVirtualDomains();
    void PrepareDomains_For_Remove_Not_Used_Or_HasExtendedModelData() { CreateSpeedPointers(); }
    void RemoveDomains_Not_Used_Or_HasExtendedModelData();
    void CleanERwinViews();
    void CleanERwinMultipleAttributes();
    void CleanERwinMultipleRelationshipMembers();
    void CleanERwinNotGeneratedIndexes();
    void FinishViewCreation();
    void FinishViewCreationIncludingPoolTableViews();

    bool CheckTransformToMetaModelType(TMetaModelTypeKW AMetaModelType, QStringList* AStrings);
    void TransformToMetaModelType(TMetaModelTypeKW AMetaModelType, TModelsmithKW* AMetaTargetForCompare);
    bool ModelTypeCanBeStoredToERwin() const;

    // Appends the report of the differences to the other model; changes this model only under the
    // synchronising modes.
    void CompareToMeta(TModelsmithKW& oMeta, QStringList& AStrings, TMetaCompareModeSetKW AMode);

    // C++ source of the model, named after its project P, into an existing folder. A file whose text is
    // unchanged is left alone (so a build that runs the generator each time recompiles nothing).
    // WriteMetaFuncFiles: P_dom_idx.h, P_ent_idx.h, P_att_idx.h (positions of domains, entities and
    // attributes). ClassGeneration: per module extension X, P X_domobj_intf.h / _impl.cpp (value classes
    // and enumerations of the domains) and P X_entobj_intf.h / _impl.cpp (entity and list classes), then
    // P_objpool_intf.h / _impl.cpp (the object pool). Implementation files include AImplIncludes, the
    // application headers that declare the generated classes with their hand-written bases and subclasses.
    void WriteMetaFuncFiles(const QString& ACodeGenDir);
    void ClassGeneration(const QString& ACodeGenDir, const QStringList& AImplIncludes);
    // P_secpool_intf.h / _impl.cpp: the security pool with one class per security area.
    void ClassGenerationSecPool(const QString& ACodeGenDir);
    // The classes of a model that is added to other applications' meta models, where its entities have
    // no fixed position: the value classes as ClassGeneration writes them (their interface includes
    // AIntfIncludes, which declare the enumerations written by hand), and P_objpoollink_intf.h /
    // _impl.cpp: the entity and list classes bound through the process-wide pool link
    // TObjectPoolLink_<AUnit>_P, which borrows the application's object pool records of the entities
    // by name in the model's entity order (LinkIdx), checks that each entity lists its attribute links
    // in the classes' order and hooks the enumerations; AddClassInfos registers the user classes with
    // an application's object pool.
    void ClassGenerationPoolLink(const QString& ACodeGenDir, const QString& AUnit, const QStringList& AIntfIncludes,
                                 const QStringList& AImplIncludes);
    // Every file the runs so far wrote or found unchanged.
    const QStringList& CodeGenFiles() const { return FCodeGenFiles; }

private:
    void CheckCodeGenDir(const QString& ACodeGenDir);
    QString CodeGenFileName(const QString& AExt, const QString& ASuffix) const;
    void WriteCodeGenFile(const QString& AFileName, const QString& AText);
    void CollectModuleFileNameExts(bool AEntities);
    QString CodeGenImplHead(const QString& AFirstLine) const;
    void WriteDomainFiles();
    void WriteEntityFiles();
    void WriteObjectPoolFiles();
    void WritePoolLinkFiles(const QString& AUnit);

    void RemoveDomainsWhere(const std::function<bool(const TDomainKW*)>& ARemove);
    void MergeDuplicateColumn(TEntityKW* AEntity, TAttributeLinkKW* AKept, TAttributeLinkKW* ADup);
    void DeriveViewRelats();
    void DeriveViewIndexes();
    bool CheckDomainsForTransform(TMetaModelTypeKW ATarget, QStringList& AStrings);
    bool CheckEntitiesForTransform(TMetaModelTypeKW ATarget, QStringList& AStrings);
    bool CheckModuleExtensionsForTransform(TMetaModelTypeKW ATarget, QStringList& AStrings);
    void TransformEntity(TEntityGenKW* AEntity, TMetaModelTypeKW ATarget, TModelsmithKW* AMetaTargetForCompare);

    QString FCodeGenDir;
    QStringList FCodeGenImplIncludes;
    QStringList FCodeGenIntfIncludes;
    QStringList FCodeGenFiles;
    QStringList FModuleFileNameExtList;
    QString FProjectDefNameForCompareFeedback;
    TMetaModelTypeKW FMetaModelType = TMetaModelTypeKW::mtamodel_UndefModel;
};
