#pragma once
// Enumerations shared across the meta-model framework and the data-aware layers, and the base of the
// repository-area types that forms receive.
#include "objects/kwStdObj.h"

#include <QString>

enum class TMetaSyncTypeKW { MetaSyncON, MetaSyncOFF };

enum class TMetaEntityViewKW {
    MetaEntityViewAll,
    MetaEntityViewNorm,
    MetaEntityViewAssi,
    MetaEntityViewBrowse,
    MetaEntityViewResolve
};

enum class TMetaExtendedDataTypeKW {
    MetaExtendedDataType_ERwin,
    MetaExtendedDataType_DWHRule,
    MetaExtendedDataType_ERwinSubType,
    MetaExtendedDataType_PoolTableView
};

enum class TAssistStyleKW { AssistStyleKW_StdGrid, AssistStyleKW_StdForm, AssistStyleKW_User };

enum class TDataSetTypeKW {
    DataSetTypeKW_InMemDataSet,
    DataSetTypeKW_UnUsed,
    DataSetTypeKW_Query,
    DataSetTypeKW_ObjDataSet,
    DataSetTypeKW_Unknown
};

enum class TDBPopupItemKW {
    dpiActive,
    dpiPost,
    dpiCancel,
    dpiInsert,
    dpiDelete,
    dpiResolve,
    dpiFirst,
    dpiPrior,
    dpiNext,
    dpiLast,
    dpiRefresh,
    dpiQBEStart,
    dpiQBEShowData,
    dpiQBEShowQBE,
    dpiQBEAddLine,
    dpiQBEClearLine,
    dpiQBEShowSQL,
    dpiQBEShowAndEditSQL,
    dpiQBEClear
};
using TDBPopupItemSetKW = TEnumSetKW<TDBPopupItemKW>;

enum class TSecRightKW {
    secRightInfo,
    secRightEdit,
    secRightDelete,
    secRightPrint,
    secRightSpec1,
    secRightSpec2,
    secRightSpec3,
    secRightSV
};
using TSecRightSetKW = TEnumSetKW<TSecRightKW>;

// A repository area as a type: each area is a subclass with one shared instance, and a form is handed a
// pointer to that instance where it needs to know the area.
class TRepAreaTypeKW
{
public:
    virtual ~TRepAreaTypeKW() = default;
    virtual QString Description() const { return {}; }
};
using TRepAreaTypeClassKW = const TRepAreaTypeKW*;
