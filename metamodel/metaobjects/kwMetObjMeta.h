#pragma once
// The meta model: one complete description of a database application's schema in memory, read from a
// meta file or built by a caller, and the small project description a model is prepared from.
//
// Building a model in code:
//     TMetaKW meta;                          // or a subclass whose factories create its own classes
//     TDomainKW* d = meta.AddDomain("CODE");  // ... set fields through the generator subclass
//     TEntityKW* e = meta.AddEntity("T1");
//     TAttributeKW* a = meta.AddAttribute(e); TAttributeLinkKW* l = meta.AddAttributeLink(e); ...
//     meta.CheckSortedDomains(); meta.CheckSortedEntities(); meta.SortAttributes(); meta.SortRelats();
//     meta.SortRelatMembers(); meta.SortEntityIndexes(); meta.ModelCreationFinished();
// Loading a file:
//     meta.SetMetaStreamFileName(path); meta.ReadFromStream(false);
//     meta.GetEntityByName("DD_TABLE"), meta.Entities(i), entity->GetAttributeLinkByName("X").
#include "application/kwApplLanguage.h"
#include "dataaware/kwSqlobj.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "objects/kwStdObj.h"

#include <QStringList>
#include <memory>
#include <mutex>

class TMetaKW;
class TMetaFileStreamKW;
class TMetaFileStream_CheckInOutStatusKW;

// The model's record of one security area.
class TSecurityAreaKW
{
public:
    explicit TSecurityAreaKW(TMetaKW* AMeta) : FMeta(AMeta) {}
    virtual ~TSecurityAreaKW() = default;

    TMetaKW* Meta() const { return FMeta; }
    int Idx() const { return FIdx; }
    const QString& SecID() const { return FSecID; }
    const QString& SecDescr() const { return FSecDescr; }
    quint16 SortID() const { return FSortID; }
    const QString& Spez1Descr() const { return FSpez1Descr; }
    const QString& Spez2Descr() const { return FSpez2Descr; }
    const QString& Spez3Descr() const { return FSpez3Descr; }

    void WriteToMetaStream(TMetaFileStreamKW& AStream) const;
    void ReadFromMetaStream(TMetaFileStreamKW& AStream);

protected:
    friend class TMetaKW;

    TMetaKW* FMeta;
    int FIdx = -1;
    QString FSecID;
    QString FSecDescr;
    quint16 FSortID = 0;
    QString FSpez1Descr;
    QString FSpez2Descr;
    QString FSpez3Descr;
};

// The small description of a project from which a model is prepared.
class TMetaProjectDefKW
{
public:
    explicit TMetaProjectDefKW(const QString& AProjectDefName);
    virtual ~TMetaProjectDefKW() = default;

    const QString& ProjectDefName() const { return FProjectDefName; }
    const QString& DefaultConnectionDefName() const { return FDefaultConnectionDefName; }
    void SetDefaultConnectionDefName(const QString& AValue);
    TSQLServerDefReadWriteKW& SQLServerDefForDesign() const { return *FSQLServerDefForDesign; }
    bool Modified() const { return FModified; }
    const QString& ErwinDataModel() const { return FErwinDataModel; }
    void SetErwinDataModel(const QString& AValue);
    const QString& SerialNr() const { return FSerialNr; }
    void SetSerialNr(const QString& AValue) { FSerialNr = AValue; }
    TLanguageKW Language() const { return FLanguage; }
    void SetLanguage(TLanguageKW AValue) { FLanguage = AValue; }

    void SetModified(bool AValue) { FModified = AValue; }
    void SetProjectDefName(const QString& AName) { FProjectDefName = AName; }

private:
    QString FProjectDefName;
    QString FDefaultConnectionDefName;
    std::unique_ptr<TSQLServerDefReadWriteKW> FSQLServerDefForDesign;
    bool FModified = false;
    QString FErwinDataModel;
    QString FSerialNr;
    TLanguageKW FLanguage = TLanguageKW::language_default;
};

class TMetaKW
{
public:
    TMetaKW();
    virtual ~TMetaKW();
    TMetaKW(const TMetaKW&) = delete;
    TMetaKW& operator=(const TMetaKW&) = delete;

    // Class factories: every meta object of a model is created here, so that a subclass (the generator
    // and export models) makes all its objects instances of its own subclasses.
    virtual std::unique_ptr<TDomainKW> CreateDomain();
    virtual std::unique_ptr<TEntityKW> CreateEntity();
    virtual std::unique_ptr<TAttributeKW> CreateAttribute(TEntityKW* AEntity);
    virtual std::unique_ptr<TAttributeLinkKW> CreateAttributeLink(TEntityKW* AEntity);
    virtual std::unique_ptr<TAttributeLinkOverrideDefKW> CreateAttributeLinkOverrideDef();
    virtual std::unique_ptr<TIndexKW> CreateIndex(TEntityKW* AEntity);
    virtual std::unique_ptr<TIndexMemberKW> CreateIndexMember(TIndexKW* AIndex);
    virtual std::unique_ptr<TRelatKW> CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child);
    virtual std::unique_ptr<TRelatMemberKW> CreateRelatMember(TRelatKW* ARelat);
    virtual std::unique_ptr<TSecurityAreaKW> CreateSecurityArea();
    // The model body after the version text and the status block; a subclass calls the base first and
    // then writes or reads its own sections.
    virtual void WriteModel(TMetaFileStreamKW& AStream);
    virtual void ReadModel(TMetaFileStreamKW& AStream, bool AReRead);
    // A plain model cannot be saved.
    virtual bool CanWriteToStream() const { return false; }
    virtual void AdaptDomainsToSQLServerDef(const TSQLServerDefKW& ANewDef, const TSQLServerDefKW& ACurrentDef);

    const QString& ProjectDefName() const { return FProjectDefName; }
    const QString& ErwinDataModel() const { return FErwinDataModel; }
    const QString& MetaStreamFileName() const { return FMetaStreamFileName; }
    void SetMetaStreamFileName(const QString& AValue) { FMetaStreamFileName = AValue; }
    const QString& ConnectionName() const { return FConnectionName; }
    const QString& SerialNr() const { return FSerialNr; }
    TLanguageKW Language() const { return FLanguage; }
    void SetLanguage(TLanguageKW AValue) { FLanguage = AValue; }
    TSQLServerDefReadWriteKW& SQLServerDefForDesign() const { return *FSQLServerDefForDesign; }
    TSQLServerDefReadWriteKW& SQLServerDefForRuntime() const { return *FSQLServerDefForRuntime; }
    bool Active() const { return FActive; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& AValue) { FUserName = AValue; }
    std::mutex& MetaDataCritSect() const { return FMetaDataCritSect; }

    int DomainsCount() const { return FLxtDomains.Count(); }
    int AttributesCount() const { return FLxtAttributes.Count(); }
    int EntitiesCount() const { return FLxtEntities.Count(); }
    int RelatsCount() const { return FLxtRelats.Count(); }
    int SecurityAreasCount() const { return FLxtSecurityAreas.Count(); }
    // Positional access; a bad position names the project and asks to check the meta file.
    TDomainKW* Domains(int Index) const;
    TAttributeKW* Attributes(int Index) const;
    TEntityKW* Entities(int Index) const;
    TRelatKW* Relats(int Index) const { return FLxtRelats.Items(Index); }
    TSecurityAreaKW* SecurityAreas(int Index) const { return FLxtSecurityAreas.Items(Index); }
    // Range-for over the lists.
    const TObjectListKW<TDomainKW>& DomainsEnum() const { return FLxtDomains; }
    const TObjectListKW<TAttributeKW>& AttributesEnum() const { return FLxtAttributes; }
    const TObjectListKW<TEntityKW>& EntitiesEnum() const { return FLxtEntities; }
    const TObjectListKW<TRelatKW>& RelatsEnum() const { return FLxtRelats; }

    // Domains.
    TDomainKW* AddDomain(const QString& ADomName);
    TDomainKW* GetDomainByName(const QString& ADomName) const;
    void RemoveDomain(TDomainKW* ADomain);
    void GetDomainNamesWithLookupAttributeLink(QStringList& AList) const;
    void CheckSortedDomains();

    // Attributes.
    TAttributeKW* AddAttribute(TEntityKW* AEntity);
    void RemoveAttribute(TAttributeKW* AAttr);
    TAttributeKW* FKeyAttributeWithDomain(const TDomainKW* ADomain) const;
    TAttributeKW* GetAttributeByEntityAndName(const TEntityKW* AEntity, const QString& AAttrName) const;
    void SortAttributes();

    // Attribute links, indexes and members, created by their owners through the factories above.
    TAttributeLinkKW* AddAttributeLink(TEntityKW* AEntity);
    TAttributeLinkKW* InsertAttributeLink(TEntityKW* AEntity, int AIndex);
    TIndexKW* AddIndex(TEntityKW* AEntity);
    TIndexMemberKW* AddIndexMember(TIndexKW* AIndex);
    TRelatMemberKW* AddRelatMember(TRelatKW* ARelat);

    // Entities, kept in name order: an entity's number is its position.
    TEntityKW* AddEntity(const QString& AEntName);
    bool RenameEntity(TEntityKW* AEntity, const QString& ANewEntName);
    TEntityKW* GetEntityByName(const QString& AEntName) const;
    bool HasViews() const;
    void CheckSortedEntities();
    void SortEntityIndexes();

    // Relationships.
    TRelatKW* AddRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child);
    void RemoveRelat(TRelatKW* ARelat);
    void SortRelats();
    void SortRelatMembers();

    // Security areas.
    TSecurityAreaKW* AddSecurityArea();
    void RemoveSecurityArea(TSecurityAreaKW* ASecArea);
    TSecurityAreaKW* GetSecurityAreaBySecID(const QString& ASecID) const;
    void SortSecurityAreas();
    bool SortAndCheckSecurityAreas();

    // SQL server definitions.
    const TSQLServerDefKW& SQLServerDef() const;
    void SQLServerDefForRuntimeAssignFrom(const TSQLServerDefKW& ASQLServerDef);
    void SQLServerDefForRuntimeAssignTableOwner(const QString& ATableOwner);

    // The meta file.
    bool MetaStreamExists() const;
    void CheckMetaStreamExists() const;
    void ReadFromStream(bool AReRead);
    void WriteToStream();
    void DeleteStreamIfExists();
    void ReadCheckInOutStatus(TMetaFileStream_CheckInOutStatusKW& AStatus) const;
    bool IsCheckedOut(QString& AByUserName) const;
    bool MetaStreamReadOnly() const;
    bool CanModify() const;
    void CheckOut();
    void CheckIn();
    void SetLastModified();
    void SetLastWriteToERwin();
    void SetSourceFileHashHex(const QString& AHashHex);

    // Building a model in memory.
    void ModelCreationPrepare(const TMetaProjectDefKW& AMetaProjectDef);
    void ModelCreationFinished();
    // Resolves what is derived from a complete model: relationship lists of the entities, the main
    // foreign-key relationship of each column, assist/resolve parents, used flags and lookup links.
    void CreateSpeedPointers();

protected:
    void AppendDomain(std::unique_ptr<TDomainKW> ADomain);
    void AppendEntity(std::unique_ptr<TEntityKW> AEntity);
    void ClearSecurityAreas() { FLxtSecurityAreas.Clear(true); }
    void CheckCanWriteToStream() const;
    void CheckMetaStreamPath() const;
    void RenumberDomains();
    void RenumberEntities();
    void RenumberAttributes();
    void RenumberRelats();
    void RenumberSecurityAreas();
    void CreateMainFKeyRelats(bool AViews);
    template <typename T>
    static void RenumberList(const TObjectListKW<T>& AList)
    {
        int i = 0;
        for (T* item : AList)
            item->FIdx = i++;
    }

    TObjectListKW<TDomainKW> FLxtDomains;
    TObjectListKW<TAttributeKW> FLxtAttributes;
    TObjectListKW<TEntityKW> FLxtEntities;
    TObjectListKW<TRelatKW> FLxtRelats;
    TObjectListKW<TSecurityAreaKW> FLxtSecurityAreas;
    QString FProjectDefName;
    QString FErwinDataModel;
    QString FMetaStreamFileName;
    QString FConnectionName;
    QString FSerialNr;
    TLanguageKW FLanguage = TLanguageKW::language_default;
    std::unique_ptr<TSQLServerDefReadWriteKW> FSQLServerDefForDesign;
    std::unique_ptr<TSQLServerDefReadWriteKW> FSQLServerDefForRuntime;
    bool FActive = false;
    QString FUserName;
    mutable std::mutex FMetaDataCritSect;
};
