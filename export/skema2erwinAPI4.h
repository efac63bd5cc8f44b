#pragma once
// The erwin 4.1 export: a new logical/physical model built through erwin's automation API in one
// transaction, rolled back when any object fails, and saved to the target file.
#include "skema2erwinAPIBase.h"

class TSkema2ErwinAPI4 : public TSkema2ErwinAPIBase
{
public:
    using TSkema2ErwinAPIBase::TSkema2ErwinAPIBase;

protected:
    void DoSkemaExport() override;

private:
    void ConnectErwinAPI4();
    void CreateErwinModel();
    void WriteErwinModel();
    void WriteErwinModelObjects();
    void WriteErwinDomain(TDomainGenERP* ADom);
    void WriteErwinEntity(TEntityGenERP* AEnt, int AStep, bool AIsView);
    void WriteErwinAttributes(TEntityGenERP* AEnt, TAutoHandle AEntObject, bool AIsView);
    void WriteErwinRelationship(TRelatGenERP* ARelat);
    void WriteErwinRelationshipMembers(TRelatGenERP* ARelat);
    void WriteErwinKeyGroup(TIndexGenERP* AIndex);
    void WriteErwinViewRelationships(TEntityGenERP* AView);
    void WriteErwinSubjectArea(const TSubjectAreaGenERP& ASubjectArea);
};
