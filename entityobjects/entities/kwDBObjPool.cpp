#include "entities/kwDBObjPool.h"

#include "metaobjects/kwMetObj.h"

void TObjectPoolKW::AddClassInfo(TEntityKW* AEntity, const TEntityObjClassKW* AEntityObjClass,
                                 const TEntityObjListClassKW* AEntityObjListClass)
{
    FLxtObjectClassInfos.Add(std::make_unique<TObjectPoolClassInfoKW>(AEntity, AEntityObjClass, AEntityObjListClass));
}

void TObjectPoolKW::AddClassInfoForEntity(int AEntIdx, const QString& AEntName, const QString& AClassName,
                                          const TEntityObjClassKW* AEntityObjClass,
                                          const TEntityObjListClassKW* AEntityObjListClass)
{
    TMetaKW* meta = SchemabankMeta(Schemabank());
    TEntityKW* entity = meta->Entities(AEntIdx);
    // Classes bind columns by position: a meta file whose entities stand in another order would put
    // every value into the wrong column without a word.
    if (!SameMetaNames(entity->Name(), AEntName))
        SchemabankError(QStringLiteral("The meta file of project %1 does not fit this program: entity %2 is %3, but "
                                       "class %4 was built for %5.\nPlease install the meta file that came with the "
                                       "program.")
                            .arg(meta->ProjectDefName())
                            .arg(AEntIdx)
                            .arg(entity->Name(), AClassName, AEntName));
    AddClassInfo(entity, AEntityObjClass, AEntityObjListClass);
}

TObjectPoolClassInfoKW* TObjectPoolKW::GetObjectClassInfosByEntity(const TEntityKW* AEnt) const
{
    for (TObjectPoolClassInfoKW* info : FLxtObjectClassInfos)
        if (info->Entity() == AEnt)
            return info;
    return nullptr;
}

TObjectPoolClassInfoKW* TObjectPoolKW::GetObjectClassInfosByEntityName(const QString& AEntName) const
{
    const TEntityKW* e = Meta()->GetEntityByName(AEntName);
    return e ? GetObjectClassInfosByEntity(e) : nullptr;
}

const TEntityObjClassKW* TObjectPoolKW::GetEntityObjClassByEntity(const TEntityKW* AEnt) const
{
    const TObjectPoolClassInfoKW* info = GetObjectClassInfosByEntity(AEnt);
    return info ? info->EntityObjClass() : nullptr;
}

const TEntityObjClassKW* TObjectPoolKW::GetEntityObjClassByEntityName(const QString& AEntName) const
{
    const TObjectPoolClassInfoKW* info = GetObjectClassInfosByEntityName(AEntName);
    return info ? info->EntityObjClass() : nullptr;
}

const TEntityObjClassKW* TObjectPoolKW::GetEntityObjClassByEntityIdx(int AEntIdx) const
{
    return GetEntityObjClassByEntity(Meta()->Entities(AEntIdx));
}

const TEntityObjListClassKW* TObjectPoolKW::GetEntityObjListClassByEntity(const TEntityKW* AEnt) const
{
    const TObjectPoolClassInfoKW* info = GetObjectClassInfosByEntity(AEnt);
    return info ? info->EntityObjListClass() : nullptr;
}

const TEntityObjListClassKW* TObjectPoolKW::GetEntityObjListClassByEntityName(const QString& AEntName) const
{
    const TObjectPoolClassInfoKW* info = GetObjectClassInfosByEntityName(AEntName);
    return info ? info->EntityObjListClass() : nullptr;
}

const TEntityObjListClassKW* TObjectPoolKW::GetEntityObjListClassByEntityIdx(int AEntIdx) const
{
    return GetEntityObjListClassByEntity(Meta()->Entities(AEntIdx));
}

// ---------------------------------------------------------------------------------------------------------

void TObjectPoolLinkKW::RegisterLinkOwner(TObjectPoolKW* AObjectPool)
{
    // Records borrowed from another pool belong to its meta base: stale once the link moves.
    if (AObjectPool != FObjectPool)
        FLxtObjectClassInfos.Clear(false);
    FObjectPool = AObjectPool;
    RegisterOwner(AObjectPool ? AObjectPool->Schemabank() : nullptr);
}

void TObjectPoolLinkKW::DoBeforeUnregisterOwner()
{
    // The records and the main pool of the meta base the link leaves stay behind (a pool of the meta base
    // it moves to is kept).
    FLxtObjectClassInfos.Clear(false);
    if (FObjectPool && FObjectPool->Schemabank() == OwnerSchemabank())
        FObjectPool = nullptr;
}

void TObjectPoolLinkKW::AddClassInfoLink(const QString& AEntityName)
{
    TObjectPoolClassInfoKW* info = FObjectPool ? FObjectPool->GetObjectClassInfosByEntityName(AEntityName) : nullptr;
    if (!info)
        SchemabankError(QStringLiteral("TObjectPoolLinkKW: %1\nEntity-Name '%2'\ncannot be linked to the main object "
                                       "pool!\nPlease check your main model and main object pool\nfor the presents of "
                                       "this entity!")
                            .arg(ClassName(), AEntityName));
    FLxtObjectClassInfos.Add(info);
}

TObjectPoolClassInfoKW* TObjectPoolLinkKW::LinkedInfo(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ObjectClassInfosCount()) {
        const QString head = QStringLiteral("TObjectPoolLinkKW: ") + ClassName() + QLatin1Char('\n');
        if (ObjectClassInfosCount() == 0)
            SchemabankError(head + QStringLiteral("not initialized!\nPlease check your DataModule"));
        SchemabankError(head + QStringLiteral("mismatch of the Modelsmith object information\nPlease check the code "
                                              "generation of the objects!"));
    }
    return FLxtObjectClassInfos.Items(AIndex);
}

const TEntityObjClassKW* TObjectPoolLinkKW::GetEntityObjClassByIdx(int AIndex) const
{
    return LinkedInfo(AIndex)->EntityObjClass();
}

const TEntityObjListClassKW* TObjectPoolLinkKW::GetEntityObjListClassByIdx(int AIndex) const
{
    return LinkedInfo(AIndex)->EntityObjListClass();
}

// ---------------------------------------------------------------------------------------------------------

const TSecAreaTypeClassKW* TSecurityPoolKW::StrToSecArea(const QString&) const
{
    throw Exception(QStringLiteral("Abstract Error"));
}

QString TSecurityPoolKW::SecAreaToStr(const TSecAreaTypeClassKW*) const
{
    throw Exception(QStringLiteral("Abstract Error"));
}
