#pragma once
// Shared types of the entity-object layer: status sets, write modes, list scopes, the class references
// through which entity objects and lists are created, and the one error routine of the layer.
#include "utils/kwEnumSet.h"
#include "utils/kwError.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

class TMetaKW;
class TEntityKW;
class TSchemabankKW;
class TEntityObjKW;
class TEntityObjListKW;
class TAttributeLinkObjKW;
class TBlobObjKW;

enum class TEntityObjStati : quint8 {
    eobjFound,
    eobjAppended,
    eobjNew,
    eobjDeleted,
    eobjModified,
    eobjQBEFlag,
    eobjFilterFlag,
    eobjInReadState,
    eobjInWriteState,
    eobjPreparedDS
};
using TEntityObjStatusSet = TEnumSetKW<TEntityObjStati>;
// The bits that carry meaning; a status read from a stream keeps only these.
inline constexpr quint16 EntityObjStatusMaskKW = 0x03FF;

enum class TAttributeLinkObjStati : quint8 { aobjNull, aobjActive, aobjSelected, aobjModified, aobjInSetNull };
using TAttributeLinkObjStatusSet = TEnumSetKW<TAttributeLinkObjStati>;
inline constexpr quint8 AttributeLinkObjStatusMaskKW = 0x1F;

enum class TEntityObjDBWriteMode {
    objdbInsert,
    objdbInsertIfNew,
    objdbUpdate,
    objdbUpdateifExist,
    objdbUpdateifModified,
    objdbUpdateifExistAndModified,
    objdbInsertOrUpdate,
    objdbInsertOrUpdateIfModfied
};

enum class TEntityObjListScope : quint8 {
    lobjscDeleted,
    lobjscNotDeleted,
    lobjscNew,
    lobjscNotNew,
    lobjscModified,
    lobjscNotModified,
    lobjscFilterActive,
    lobjscQBEFilterActive
};
using TEntityObjListScopeSet = TEnumSetKW<TEntityObjListScope>;

// Negative when AObj1 orders before AObj2, 0 when equal, positive when after.
using TEntityObjListCompareFuncKW = std::function<int(const TEntityObjKW*, const TEntityObjKW*)>;

// A class reference: what code that knows only a class (a pool record, a list's item class) needs to
// create a fully formed object of it and to test an object for exactly that class. One per class, made
// on first use by EntityObjClassOf<T>() / EntityObjListClassOf<L>().
class TEntityObjClassKW
{
public:
    using TFactory = std::unique_ptr<TEntityObjKW> (*)();
    TEntityObjClassKW(const std::type_info& AType, TFactory AFactory) : FType(AType), FFactory(AFactory) {}

    std::type_index Type() const { return FType; }
    std::unique_ptr<TEntityObjKW> Create() const;
    bool IsClassOf(const TEntityObjKW* AObj) const;

private:
    std::type_index FType;
    TFactory FFactory;
};

class TEntityObjListClassKW
{
public:
    using TFactory = std::unique_ptr<TEntityObjListKW> (*)();
    TEntityObjListClassKW(const std::type_info& AType, TFactory AFactory) : FType(AType), FFactory(AFactory) {}

    std::type_index Type() const { return FType; }
    std::unique_ptr<TEntityObjListKW> Create() const;
    // The item class of the list class, asked of a new, empty list once.
    const TEntityObjClassKW* EntityObjClass() const;

private:
    std::type_index FType;
    TFactory FFactory;
    mutable const TEntityObjClassKW* FItemClass = nullptr;
};

template <class T>
const TEntityObjClassKW* EntityObjClassOf()
{
    static const TEntityObjClassKW c(typeid(T), []() -> std::unique_ptr<TEntityObjKW> { return std::make_unique<T>(); });
    return &c;
}

template <class L>
const TEntityObjListClassKW* EntityObjListClassOf()
{
    static const TEntityObjListClassKW c(typeid(L),
                                         []() -> std::unique_ptr<TEntityObjListKW> { return std::make_unique<L>(); });
    return &c;
}

// The meta model of a class's meta base: raises "Schemabank has to be connected for this action" for a
// missing or closed meta base.
TMetaKW* SchemabankMeta(const TSchemabankKW* ASchemabank);

// The error of the base class functions that every generated class overrides; raised plainly.
[[noreturn]] void RaiseMethodHasToBeOverwritten();

// Raises ESchemabankError with AMsg followed by lines naming the object (LF line breaks):
// "Object: EntityObj" / "Object: EntityObjList" / "Object: TAttributeLinkObj" with "Entity: " and, for a
// value object, "AttributeLink: ". A null object (or the plain overload) gives AMsg alone.
[[noreturn]] void RaiseEntityObjError(const QString& AMsg, const TEntityObjKW* AObj);
[[noreturn]] void RaiseEntityObjError(const QString& AMsg, const TEntityObjListKW* AObj);
[[noreturn]] void RaiseEntityObjError(const QString& AMsg, const TAttributeLinkObjKW* AObj);
[[noreturn]] void RaiseEntityObjError(const QString& AMsg);
