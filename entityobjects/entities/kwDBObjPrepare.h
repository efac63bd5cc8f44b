#pragma once
// Prepared bindings: value objects of an entity object bound once to dataset fields or statement
// parameters, so that many rows or statements move without a lookup by name. A list made from a template
// object serves every object of the template's class: the overloads with AApplyToEntityObj address the
// value object at the binding's position in that object. Bindings hold plain pointers; their owner drops
// them before the fields or parameters go away.
//
// Domain enumerations: the base of the program enumerations that mirror the value list of a domain.
#include "entities/kwDBObjTypes.h"
#include "objects/kwStdObj.h"

class DacParam;
class TDomainValueListKW;
namespace db {
class Field;
}

class TDataSetPrepareObjKW
{
public:
    TDataSetPrepareObjKW(TAttributeLinkObjKW* AAttrLinkObj, db::Field* AFieldPtr, DacParam* AParamPtr);

    TAttributeLinkObjKW* AttrLinkObj() const { return FAttrLinkObj; }
    int AttrLinkObjIdx() const { return FAttrLinkObjIdx; }
    db::Field* FieldPtr() const { return FFieldPtr; }
    DacParam* ParamPtr() const { return FParamPtr; }
    int ParamIdx() const { return FParamIdx; }
    void SetParamIdx(int AValue) { FParamIdx = AValue; }
    // The value object this binding addresses in AEntityObj (the own one for null).
    TAttributeLinkObjKW* Target(const TEntityObjKW* AEntityObj) const;

private:
    TAttributeLinkObjKW* FAttrLinkObj;
    int FAttrLinkObjIdx;
    db::Field* FFieldPtr;
    DacParam* FParamPtr;
    int FParamIdx = 0;
};

class TDataSetPreparedObjListKW : public TObjectListKW<TDataSetPrepareObjKW>
{
public:
    // The value object must belong to an entity object.
    TDataSetPrepareObjKW* AddPrepareObjForField(TAttributeLinkObjKW* AAttrLinkObj, db::Field* AFieldPtr);
    TDataSetPrepareObjKW* AddPrepareObjForParam(TAttributeLinkObjKW* AAttrLinkObj, DacParam* AParamPtr);

    int PrepareObjsCount() const { return Count(); }
    TDataSetPrepareObjKW* GetPrepareObj(int AIndex) const { return Items(AIndex); }
    TDataSetPrepareObjKW* GetPreparedObjByAttributeLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const;

    void AttrLinkObjValuesToParams(const TEntityObjKW* AApplyToEntityObj = nullptr) const;
    void AttrLinkObjValuesToFields(const TEntityObjKW* AApplyToEntityObj = nullptr) const;
    void FieldsToAttrLinkObjValues(const TEntityObjKW* AApplyToEntityObj = nullptr) const;
};

// A generated enumeration keeps one instance and its hooked list of its own; the base's class functions
// raise "method has to be overwritten".
class TDomainValueListEnumKW
{
public:
    virtual ~TDomainValueListEnumKW() = default;

    // The class's name (generated: "T" + type + "_Enum").
    virtual QString ClassName() const;
    virtual QString DomainName() const;
    virtual TDomainValueListKW* DomainValueList() const;

    // The class name without its last five characters.
    QString TypeName() const;
    void CheckValueListHooked() const;
    // Points AValueList at the value list of the domain DomainName of AMeta; its count must be AHighOrd + 1.
    void HookValueListToMeta(const TMetaKW& AMeta, TDomainValueListKW*& AValueList, int AHighOrd) const;
};
