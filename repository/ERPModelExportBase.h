#pragma once
// The part of the model exporter that the repository's view objects rely on while they add themselves
// to an export model: the model, the current level, the entity limit, what to include and the log tree.
// The exporter of the model-export layer derives from it and adds building and dispatch.
#include "TalvexMetObjGen.h"
#include "logging/kwLogTreeMsg.h"

#include <memory>

class TERPModelExportBase
{
public:
    TERPModelExportBase();
    virtual ~TERPModelExportBase();
    TERPModelExportBase(const TERPModelExportBase&) = delete;
    TERPModelExportBase& operator=(const TERPModelExportBase&) = delete;

    bool Terminated = false;
    bool TerminatedRaised = false;
    int LimitNoOfEntities = 0;
    bool LimitUsePhysTableNames = false;
    int LimitParentPKLevel = 0;
    int LimitParentNonPKLevel = 0;
    int LimitChildLevel = 0;
    bool IncludeIndices = true;
    bool IncludeAttributes = true;
    QString MetaProjectDefName;
    int CurrentExportLevel = 0;

    TLogTreeMessageListKW& LogTreeMessageList() const { return *FLogTreeMessageList; }
    TLogTreeMessageKW* CurrentLogTreeMessage() const { return FCurrentLogTreeMessage; }
    TModelsmithERP* Meta() const { return FMeta.get(); }

    virtual void ResetExport();
    void Terminate()
    {
        Terminated = true;
        TerminatedRaised = false;
    }
    bool IsTerminated() const { return Terminated; }
    // Raises "export terminated" once per Terminate.
    void CheckTerminated();
    bool LimitEntitiesReached() const;
    int NoOfEntitiesExported() const { return FMeta ? FMeta->EntitiesCount() : 0; }
    int NoOfAttributesExported() const { return FMeta ? FMeta->AttributesCount() : 0; }
    int NoOfDomainsExported() const { return FMeta ? FMeta->DomainsCount() : 0; }
    int NoOfRelationshipsExported() const { return FMeta ? FMeta->RelatsCount() : 0; }
    bool IsMetaValid() const { return FMeta && FMeta->Active(); }
    bool HasErrorsInLog() const;

    TLogTreeMessageKW* AddChildProcessLogToCurrent(const QString& ALogTitle);
    TLogTreeMessageKW* AddChildSingleLogToCurrent(TLogTreeMessageResultKW ALogResult, const QString& ALogTitle,
                                                  bool ANotifyGUI, const QString& ALogMessage);
    TLogTreeMessageResultKW FinalizeCurrentChildProcessLog(TLogTreeMessageKW* AResetToLogTreeMessage);
    void UpdateLogListStatusText(const QString& AText);

protected:
    std::unique_ptr<TLogTreeMessageListKW> FLogTreeMessageList;
    TLogTreeMessageKW* FCurrentLogTreeMessage = nullptr;
    std::unique_ptr<TModelsmithERP> FMeta;
};
