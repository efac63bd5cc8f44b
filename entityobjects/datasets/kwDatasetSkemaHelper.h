#pragma once
// Routines on any dataset through the meta-aware dataset interface: checks of state, meta link and key,
// the dataset's meta objects and options, and finding a record again by its primary key (so that a
// dataset can be re-opened and returned to the record it was on).
#include "dataaware/kwMetTyp.h"
#include "utils/kwEnumSet.h"

#include <QString>
#include <QVariant>

class TMetaKW;
class TEntityKW;
class TSchemabankKW;
class TMetaSourceKW;
class TAttributeLinkKW;
class TRelatLinkKW;
enum class TExtendedFieldTypeKW : quint8;
namespace db {
class DataSet;
class Field;
}

enum class TOptDataSetKW : quint8 {
    ogMetaNotConnectWarn,
    ogResolveActive,
    ogSmartChildInsert,
    ogAutoPostParent,
    ogMasterFieldSuppress,
    ogEditFormat,
    ogDisplayFormat,
    ogRequiredFields,
    ogReadonlyFields,
    ogValidate,
    ogFormat,
    ogDefaultFieldValues,
    ogCheckRelatFields,
    ogSchemabankDSEvents,
    ogNotMetaAware,
    ogUseApplMarkRequiredFields,
    ogQBEPKAssistActive,
    ogQBENotShowCompOperator,
    ogNotCheckFieldTypeModelMapping
};
using TOptDataSetKWSet = TEnumSetKW<TOptDataSetKW>;

// What a meta-aware dataset offers the helper routines; a dataset class implements it beside its
// dataset base.
class IDataSetSkemaHelperIntfKW
{
public:
    virtual ~IDataSetSkemaHelperIntfKW() = default;
    virtual TMetaKW* Meta() const = 0;
    virtual TSchemabankKW* Schemabank() const = 0;
    virtual bool MetaActive() const = 0;
    virtual void CheckMetaLinkActive() const = 0;
    virtual void CheckPKIndex() const = 0;
    virtual TEntityKW* MetaEntity() const = 0;
    virtual void SetMetaEntity(TEntityKW* AValue) = 0;
    virtual TMetaSourceKW* MetaSource() const = 0;
    virtual void SetMetaSource(TMetaSourceKW* AValue) = 0;
    virtual QString MetaEntityName() const = 0;
    virtual void SetMetaEntityName(const QString& AValue) = 0;
    virtual TMetaEntityViewKW MetaEntityView() const = 0;
    virtual void SetMetaEntityView(TMetaEntityViewKW AValue) = 0;
    virtual TOptDataSetKWSet OptionsKW() const = 0;
    virtual void SetOptionsKW(TOptDataSetKWSet AValue) = 0;
    virtual TOptDataSetKWSet DefaultOptionsKW() const = 0;
    // The relationship links of the open dataset (none while closed).
    virtual TRelatLinkKW* RelatLinks(int AIndex) const = 0;
    virtual int RelatLinkCount() const = 0;
    virtual TExtendedFieldTypeKW ExtendedFieldType() const = 0;
    virtual TDataSetTypeKW DataSetType() const = 0;
};

class TDataSetSkemaHelperKW
{
public:
    TDataSetSkemaHelperKW() = delete;

    static IDataSetSkemaHelperIntfKW& GetSkemaHelperIntf(db::DataSet& ADataSet);
    static IDataSetSkemaHelperIntfKW* FindSkemaHelperIntf(db::DataSet& ADataSet);
    static TSchemabankKW* Schemabank(db::DataSet& ADataSet);
    static TEntityKW* MetaEntity(db::DataSet& ADataSet);
    static TMetaSourceKW* MetaSource(db::DataSet& ADataSet);
    static TOptDataSetKWSet OptionsKW(db::DataSet& ADataSet);
    static void CheckMetaLinkActive(db::DataSet& ADataSet);
    static void CheckPKIndex(db::DataSet& ADataSet);
    static void CheckActive(const db::DataSet& ADataSet);
    static void CheckInactive(const db::DataSet& ADataSet);
    // The first field, in field order, bound to AAttrLink; none when no field is bound to it.
    static db::Field* FieldByAttributeLink(const db::DataSet& ADataSet, const TAttributeLinkKW* AAttrLink);

    // The current record's key: one member gives the value and the field's position as plain variants,
    // several give variant lists of the same length.
    static void PKValues(db::DataSet& ADataSet, QVariant& AFieldIndexes, QVariant& AValues);
    // From the first record on; not found: back on the first record and false.
    static bool LocateByPK(db::DataSet& ADataSet, const QVariant& AFieldIndexes, const QVariant& AValues);
    // A null key value never matches.
    static bool RecordMatchesPK(const db::DataSet& ADataSet, const QVariant& AFieldIndexes, const QVariant& AValues);

private:
    static QString QuotedName(const db::DataSet& ADataSet);
};
