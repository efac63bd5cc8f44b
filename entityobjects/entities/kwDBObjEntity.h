#pragma once
// TEntityObjKW: one row of one meta entity in memory. It owns one value object per attribute link of its
// entity, in attribute-link order, and everything it does (dataset transfer under the write modes,
// comparing, copying, key texts, field definitions, its stream form) is driven by the meta model.
//
// A class of a concrete entity overrides EntityIdx, Schemabank (the meta base of its object pool) and
// EntityObjListClass, and its constructor appends one value object per attribute link in order
// (AddAttributeLinkObj, or AddGenericAttributeLinkObjs for the generic value classes). Two objects of
// one class correspond position by position; the key's attribute links come first.
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelper.h"
#include "entities/kwDBObjTypes.h"
#include "objects/kwStdObj.h"

#include <QStringList>

class TRelatKW;
class TRelatMemberKW;
class TDataSetPreparedObjListKW;
class TDataSetPrepareObjKW;

// As a row of the SQL provider it offers its entity, active attributes and values (its errors carry the
// object's lines).
class TEntityObjKW : public TDBObjSQLRowKW
{
public:
    TEntityObjKW();
    ~TEntityObjKW() override;
    TEntityObjKW(const TEntityObjKW&) = delete;
    TEntityObjKW& operator=(const TEntityObjKW&) = delete;

    // Hooks, empty here.
    virtual void DoBeforeDelete() {}
    virtual void DoAfterDelete() {}
    virtual void DoBeforeWrite(TEntityObjDBWriteMode) {}
    virtual void DoAfterWrite(TEntityObjDBWriteMode) {}
    virtual void DoAfterRead() {}

    // Class functions; the base raises "method has to be overwritten".
    virtual const TEntityObjListClassKW* EntityObjListClass() const;
    virtual int EntityIdx() const;
    virtual TSchemabankKW* Schemabank() const;
    // The meta model of the class's meta base; raises while the meta base is missing or closed.
    TMetaKW* Meta() const;
    virtual void AssignTo(TEntityObjKW& ADest) const;

    int ClassEntityIdx() const { return EntityIdx(); }
    TEntityKW* Entity() const;
    QString ConnectionName() const;
    const TEntityObjClassKW* EntityObjListEntityObjClass() const;
    // Process-wide identity, given on the first read; never reused nor copied. Reading it is not a change
    // of the object (datasets take it as the bookmark of a const row).
    quint32 UniqueID() const;
    bool SameClass(const TEntityObjKW* AOther) const { return AOther && typeid(*this) == typeid(*AOther); }

    // Value objects.
    int AttributeLinkObjsCount() const { return FLxtAttributeLinkObjs.Count(); }
    TAttributeLinkObjKW* GetAttributeLinkObj(int AIndex) const { return FLxtAttributeLinkObjs.Items(AIndex); }
    TAttributeLinkObjKW* AttributeLinkObjs(int AIndex) const { return GetAttributeLinkObj(AIndex); }
    auto begin() const { return FLxtAttributeLinkObjs.begin(); }
    auto end() const { return FLxtAttributeLinkObjs.end(); }
    TAttributeLinkObjKW* AddAttributeLinkObj(std::unique_ptr<TAttributeLinkObjKW> AAttrLinkObj);
    // One value object of the generic class per attribute link of the entity, in order.
    void AddGenericAttributeLinkObjs();

    TAttributeLinkObjKW* GetAttributeLinkObjByAttributeLink(const TAttributeLinkKW* AAttrLink) const;
    TAttributeLinkObjKW* GetAttributeLinkObjByAttrLinkName(const QString& AAttrLinkName) const;
    int GetAttributeLinkObjIdxByAttributeLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const;
    int GetAttributeLinkObjIdxByAttributeLink(const TAttributeLinkKW* AAttrLink) const;
    TAttributeLinkObjKW* GetAttributeLinkObjByAttribute(const TAttributeKW* AAttr) const;
    TAttributeLinkObjKW* GetAttributeLinkObjByAttributeIdx(int AIndex) const;
    TAttributeLinkObjKW* GetAttributeLinkObjBySimilarAttributeLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const;
    TAttributeLinkObjKW* GetAttributeLinkObjBySameEntityObjClassAttributeLinkObj(
        const TAttributeLinkObjKW* AAttrLinkObj) const;
    static void GetRelatAttrLinkObjsIncludingSubst(const TEntityObjKW* AEntityObjA, TAttributeLinkObjKW*& AAttrLinkObjA,
                                                   const TEntityObjKW* AEntityObjB, TAttributeLinkObjKW*& AAttrLinkObjB,
                                                   const TRelatMemberKW* ARelatMember);
    static void GetRelatAttrLinkObjIncludingSubst(const TEntityObjKW* AEntityObjA, TAttributeLinkObjKW*& AAttrLinkObjA,
                                                  const TRelatMemberKW* ARelatMember);

    // Status.
    TEntityObjStatusSet Status() const { return FStatus; }
    bool Found() const { return Has(TEntityObjStati::eobjFound); }
    bool Appended() const { return Has(TEntityObjStati::eobjAppended); }
    bool New() const { return Has(TEntityObjStati::eobjNew); }
    bool Modified() const { return Has(TEntityObjStati::eobjModified); }
    bool PreparedDS() const { return Has(TEntityObjStati::eobjPreparedDS); }
    bool InReadState() const { return Has(TEntityObjStati::eobjInReadState); }
    bool InWriteState() const { return Has(TEntityObjStati::eobjInWriteState); }
    bool Deleted() const { return Has(TEntityObjStati::eobjDeleted); }
    void SetDeleted(bool AValue) { SetFlag(TEntityObjStati::eobjDeleted, AValue); }
    bool InFilter() const { return Has(TEntityObjStati::eobjFilterFlag); }
    void SetInFilter(bool AValue) { SetFlag(TEntityObjStati::eobjFilterFlag, AValue); }
    bool InQBE() const { return Has(TEntityObjStati::eobjQBEFlag); }
    void SetInQBE(bool AValue) { SetFlag(TEntityObjStati::eobjQBEFlag, AValue); }
    void SetFound(bool AValue) { SetFlag(TEntityObjStati::eobjFound, AValue); }
    void SetModified(bool AValue) { SetFlag(TEntityObjStati::eobjModified, AValue); }

    // Active and selected attributes.
    void SetAllAttrActive();
    void SetAllAttrInActive();
    void SetAllPKAttrActive();
    void SetOnlyPKAttrActive();
    void SetAllRequiredAttrActive();
    void SetAllAttrSelected();
    void SetAllAttrUnSelected();
    void SetActiveByDataSet(const db::DataSet& ADataSet);
    void SetSelectedByDataSet(const db::DataSet& ADataSet);
    void CopyAttrScopeFlagsToEntityObj(TEntityObjKW& AEntityObj) const;
    bool AllAttributesActive() const;

    // Values and key.
    void ClearAllAttrValues();
    void RTrimAllVarCharAttrValues();
    bool AllAttrValuesNull() const;
    void CheckHasPKIndex() const;
    bool PKComplete() const;
    bool PKEmpty() const;
    void PKReplace(TEntityObjKW& ANewPKObj);
    // Whether the value object's attribute link is a member of the primary key.
    bool IsPKAttr(const TAttributeLinkObjKW* AAttrLinkObj) const;

    // Equality: false at once for another class.
    bool Equal(const TEntityObjKW& AEntityObj) const;
    bool EqualAllSelectedAttributes(const TEntityObjKW& AEntityObj) const;
    bool EqualWherePK(const TEntityObjKW& AEntityObj) const;
    bool EqualWhereNotPK(const TEntityObjKW& AEntityObj) const;
    bool EqualWhereNotNull(const TEntityObjKW& AEntityObj) const;

    // Copies from this object into AEntityObj.
    void CopyAllAttrToEntityObj(TEntityObjKW& AEntityObj) const;
    void CopyAllSelectedAttrToEntityObj(TEntityObjKW& AEntityObj) const;
    void CopyAllAttrToEntityObjWhereIsNull(TEntityObjKW& AEntityObj) const;
    void CopyAllNonPKAttrToEntityObj(TEntityObjKW& AEntityObj) const;
    void CopyAllPKAttrToEntityObj(TEntityObjKW& AEntityObj) const;
    void CopyAllAttrToSimilarEntityObj(TEntityObjKW& AEntityObj) const;
    void CopyAllAttrToSimilarEntityObjNoDom(TEntityObjKW& AEntityObj) const;
    void CopyAllAttrToRelatedEntityObj(TEntityObjKW& AEntityObj, const TRelatKW* ARelat) const;
    std::unique_ptr<TEntityObjKW> CloneEntityObj() const;

    // Texts.
    QString PKAsReadableString(bool AUsePhysNames) const;
    QString PKNotInRelatAsReadableString(const TRelatKW* ARelat, bool AUsePhysNames) const;
    void AttributeValuesToReadableText(QStringList& AStrings, bool AUsePhysNames) const;
    QString AttributeValuesAsReadableText(bool AUsePhysNames) const;

    // Datasets. The dataset is positioned on the object's row (or at its end) by the caller.
    void ReadFromDataSet(db::DataSet& ADataSet);
    void ReadPKFieldsFromDataSet(db::DataSet& ADataSet);
    void ReadFromPreparedDataSet(const TEntityObjKW* AEntObjPrepared);
    void WriteToDataSet(TEntityObjDBWriteMode ADBWriteMode, db::DataSet& ADataSet);
    void WriteRowToDataSet(TEntityObjDBWriteMode ADBWriteMode, db::DataSet& ADataSet);
    bool ModifiedToDataSet(db::DataSet& ADataSet) const;
    void PrepareDataSet(db::DataSet& ADataSet);
    void CheckPreparedDataSet() const;
    void UnprepareDataSet();
    TDataSetPrepareObjKW* GetPreparedObjByAttrLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const;
    TDataSetPreparedObjListKW* PrepareList() const { return FPrepareList.get(); }
    void InitDataSetFieldDefsForEntityObj(db::DataSet& ADS) const;

    bool MatchesScope(TEntityObjListScopeSet AScope) const;

    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);

    const TEntityKW& SQLEntity() const override { return *Entity(); }
    bool SQLIsActive(const TAttributeLinkKW& ALink) const override;
    QVariant SQLValue(const TAttributeLinkKW& ALink) const override;
    void SQLValueToParam(const TAttributeLinkKW& ALink, DacParam& AParam) const override;
    [[noreturn]] void SQLRaiseError(const QString& AMsg) const override;

protected:
    void CheckSameClass(const TEntityObjKW& AOther, const char* AMsg) const;

private:
    bool Has(TEntityObjStati AFlag) const { return FStatus.Contains(AFlag); }
    void SetFlag(TEntityObjStati AFlag, bool AValue) { AValue ? FStatus.Include(AFlag) : FStatus.Exclude(AFlag); }
    // Copies position by position where AWhich(source value, target value) holds.
    template <class Pred>
    void CopyWhere(TEntityObjKW& ATarget, Pred AWhich) const;
    template <class Pred>
    bool EqualWhere(const TEntityObjKW& AOther, Pred AWhich) const;
    QString PKText(const TRelatKW* AExclude, bool AUsePhysNames) const;
    // Ends a read: flags cleared, read state off whatever happens, then the hook.
    template <class Body>
    void ReadGuarded(Body ABody, bool ACallHook);

    TObjectListKW<TAttributeLinkObjKW> FLxtAttributeLinkObjs;
    TEntityObjStatusSet FStatus{TEntityObjStati::eobjNew, TEntityObjStati::eobjQBEFlag,
                                TEntityObjStati::eobjFilterFlag};
    std::unique_ptr<TDataSetPreparedObjListKW> FPrepareList;
    mutable quint32 FUniqueID = 0;
};
