#pragma once
// Object pools: for the entities of one meta model, the entity-object class and the list class that
// represent their rows, so that code knowing only a meta entity (or its name or index) creates the right
// objects and lists. Lookups scan the records in registration order and answer the first whose entity is
// the one asked for (identity); an unregistered entity gives none.
//
// A pool is an owned pool of the meta base it answers for: RegisterOwner attaches it to an opened meta
// base, which owns and frees it from then on; attaching runs DoAfterRegisterOwner, where a generated pool
// registers its classes. Generated entity classes answer Schemabank with their pool's meta base.
#include "entities/kwDBObjTypes.h"
#include "objects/kwStdObj.h"
#include "schemabank/kwSchBank.h"

#include <type_traits>
#include <typeindex>
#include <typeinfo>

class TObjectPoolClassInfoKW
{
public:
    TObjectPoolClassInfoKW(TEntityKW* AEntity, const TEntityObjClassKW* AEntityObjClass,
                           const TEntityObjListClassKW* AEntityObjListClass)
        : FEntity(AEntity), FEntityObjClass(AEntityObjClass), FEntityObjListClass(AEntityObjListClass)
    {
    }
    TEntityKW* Entity() const { return FEntity; }
    const TEntityObjClassKW* EntityObjClass() const { return FEntityObjClass; }
    const TEntityObjListClassKW* EntityObjListClass() const { return FEntityObjListClass; }

private:
    TEntityKW* FEntity;
    const TEntityObjClassKW* FEntityObjClass;
    const TEntityObjListClassKW* FEntityObjListClass;
};

class TObjectPoolKW : public TSchemabankOwnedPoolKW
{
public:
    // The meta base the pool is attached to and its meta model; none before attaching.
    TSchemabankKW* Schemabank() const { return OwnerSchemabank(); }
    TMetaKW* Meta() const { return OwnerSchemabank() ? OwnerSchemabank()->Meta() : nullptr; }
    int ObjectClassInfosCount() const { return FLxtObjectClassInfos.Count(); }
    TObjectPoolClassInfoKW* GetObjectClassInfo(int AIndex) const { return FLxtObjectClassInfos.Items(AIndex); }

    // Checks nothing: a second registration of an entity is never found.
    void AddClassInfo(TEntityKW* AEntity, const TEntityObjClassKW* AEntityObjClass,
                      const TEntityObjListClassKW* AEntityObjListClass);
    // Registers classes built for the entity named AEntName at AEntIdx of the owner's meta model. An
    // index outside the model raises the meta model's index error; another entity at that index raises
    // an error naming the index, both entity names and AClassName.
    void AddClassInfoForEntity(int AEntIdx, const QString& AEntName, const QString& AClassName,
                               const TEntityObjClassKW* AEntityObjClass,
                               const TEntityObjListClassKW* AEntityObjListClass);

    TObjectPoolClassInfoKW* GetObjectClassInfosByEntity(const TEntityKW* AEnt) const;
    TObjectPoolClassInfoKW* GetObjectClassInfosByEntityName(const QString& AEntName) const;

    const TEntityObjClassKW* GetEntityObjClassByEntity(const TEntityKW* AEnt) const;
    const TEntityObjClassKW* GetEntityObjClassByEntityName(const QString& AEntName) const;
    // An index outside the meta model's entities raises the meta model's index error.
    const TEntityObjClassKW* GetEntityObjClassByEntityIdx(int AEntIdx) const;
    const TEntityObjListClassKW* GetEntityObjListClassByEntity(const TEntityKW* AEnt) const;
    const TEntityObjListClassKW* GetEntityObjListClassByEntityName(const QString& AEntName) const;
    const TEntityObjListClassKW* GetEntityObjListClassByEntityIdx(int AEntIdx) const;

private:
    TObjectListKW<TObjectPoolClassInfoKW> FLxtObjectClassInfos;
};

// Borrows the records of a main pool, addressed by the position in which they were linked.
class TObjectPoolLinkKW : public TSchemabankOwnedPoolKW
{
public:
    TMetaKW* Meta() const { return OwnerSchemabank() ? OwnerSchemabank()->Meta() : nullptr; }
    // Named in the link's messages; a generated link answers its own class name.
    virtual QString ClassName() const { return QStringLiteral("TObjectPoolLinkKW"); }

    TObjectPoolKW* ObjectPool() const { return FObjectPool; }
    // Remembers the main pool and attaches to its meta base; moving to another pool drops the records of
    // the previous one, and leaving the meta base forgets the pool.
    void RegisterLinkOwner(TObjectPoolKW* AObjectPool);
    void AddClassInfoLink(const QString& AEntityName);

    int ObjectClassInfosCount() const { return FLxtObjectClassInfos.Count(); }
    TObjectPoolClassInfoKW* GetObjectClassInfo(int AIndex) const { return FLxtObjectClassInfos.Items(AIndex); }
    const TEntityObjClassKW* GetEntityObjClassByIdx(int AIndex) const;
    const TEntityObjListClassKW* GetEntityObjListClassByIdx(int AIndex) const;

protected:
    void DoBeforeUnregisterOwner() override;

private:
    TObjectPoolClassInfoKW* LinkedInfo(int AIndex) const;

    TObjectPoolKW* FObjectPool = nullptr;
    TObjectListKW<TObjectPoolClassInfoKW> FLxtObjectClassInfos{false};
};

// Security areas: an application names each area by a class of its own (derived from TSecAreaTypeKW);
// code that guards an area holds the area's class reference.
class TSecAreaTypeKW
{
public:
    virtual ~TSecAreaTypeKW() = default;
};

class TSecAreaTypeClassKW
{
public:
    explicit TSecAreaTypeClassKW(const std::type_info& AType) : FType(AType) {}
    std::type_index Type() const { return FType; }

private:
    std::type_index FType;
};

// One class reference per area class, made on first use.
template <class T>
const TSecAreaTypeClassKW* SecAreaTypeClassOf()
{
    static_assert(std::is_base_of_v<TSecAreaTypeKW, T>);
    static const TSecAreaTypeClassKW c(typeid(T));
    return &c;
}

// The pool through which a security-enabled meta base maps area texts to area classes and back. The
// application's subclass answers both; the base raises the abstract-method error.
class TSecurityPoolKW : public TSchemabankOwnedPoolKW
{
public:
    // None for an unknown text.
    virtual const TSecAreaTypeClassKW* StrToSecArea(const QString& ASecArea) const;
    virtual QString SecAreaToStr(const TSecAreaTypeClassKW* ASecArea) const;
};
