#pragma once
// Object pools: for the entities of one meta model, the entity-object class and the list class that
// represent their rows, so that code knowing only a meta entity (or its name or index) creates the right
// objects and lists. Lookups scan the records in registration order and answer the first whose entity is
// the one asked for (identity); an unregistered entity gives none.
//
// A pool is attached to the meta model it answers for with RegisterOwnerMeta; attaching runs
// DoAfterRegisterOwner, where a generated pool registers its classes.
#include "kwDBObjTypes.h"
#include "kwStdObj.h"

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

// What the object pool and the pool link share: the meta model they are attached to and its hooks.
class TObjectPoolOwnedKW
{
public:
    virtual ~TObjectPoolOwnedKW() = default;

    TMetaKW* Meta() const { return FMeta; }
    // Nothing when AMeta is already the owner; otherwise detaches (unregister hooks) and attaches to AMeta
    // (register hooks) when it is not null.
    void RegisterOwnerMeta(TMetaKW* AMeta);

protected:
    virtual void DoBeforeRegisterOwner() {}
    virtual void DoAfterRegisterOwner() {}
    virtual void DoBeforeUnregisterOwner() {}
    virtual void DoAfterUnregisterOwner() {}

private:
    TMetaKW* FMeta = nullptr;
};

class TObjectPoolKW : public TObjectPoolOwnedKW
{
public:
    int ObjectClassInfosCount() const { return FLxtObjectClassInfos.Count(); }
    TObjectPoolClassInfoKW* GetObjectClassInfo(int AIndex) const { return FLxtObjectClassInfos.Items(AIndex); }

    // Checks nothing: a second registration of an entity is never found.
    void AddClassInfo(TEntityKW* AEntity, const TEntityObjClassKW* AEntityObjClass,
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
class TObjectPoolLinkKW : public TObjectPoolOwnedKW
{
public:
    // Named in the link's messages; a generated link answers its own class name.
    virtual QString ClassName() const { return QStringLiteral("TObjectPoolLinkKW"); }

    TObjectPoolKW* ObjectPool() const { return FObjectPool; }
    // Remembers the main pool and attaches to its meta model.
    void RegisterLinkOwner(TObjectPoolKW* AObjectPool);
    void AddClassInfoLink(const QString& AEntityName);

    int ObjectClassInfosCount() const { return FLxtObjectClassInfos.Count(); }
    TObjectPoolClassInfoKW* GetObjectClassInfo(int AIndex) const { return FLxtObjectClassInfos.Items(AIndex); }
    const TEntityObjClassKW* GetEntityObjClassByIdx(int AIndex) const;
    const TEntityObjListClassKW* GetEntityObjListClassByIdx(int AIndex) const;

private:
    TObjectPoolClassInfoKW* LinkedInfo(int AIndex) const;

    TObjectPoolKW* FObjectPool = nullptr;
    TObjectListKW<TObjectPoolClassInfoKW> FLxtObjectClassInfos{false};
};
