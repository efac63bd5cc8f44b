#pragma once
// The erwin 7/8 export: a new combined logical/physical model built through erwin's automation API in
// four transactions (domains; tables, keys and relationships; views; subject areas and diagrams), erwin's
// message log read into the export log, and the model saved to the target file. The class and property
// names depend on the API's version.
#include "skema2erwinAPIBase.h"

enum class TErwinAPI7Version { erw_72_or_older, erw_73, erw_80 };

class TSkema2ErwinAPIx : public TSkema2ErwinAPIBase
{
public:
    explicit TSkema2ErwinAPIx(TERPModelExport& AERPModelExport);
    ~TSkema2ErwinAPIx() override;

    TErwinAPI7Version APIVersion() const { return FAPIVersion; }
    // A class or property name as this API version spells it.
    QString ErwinPropName(const QString& AName) const;
    QString ErwinPropNameByVersion(const QString& AOldName, const QString& ANewName) const;

protected:
    void DoSkemaExport() override;

private:
    void ConnectErwinAPIx();
    void CreateErwinModelX();
    void WriteErwinModelX();
    void WriteErwinModelObjectsX();
    void NextErwinTransaction(const QString& AText);
    void ReadErwinMessageLog();
    void WriteErwinDomainX(TDomainGenERP* ADom);
    void WriteErwinEntityX(TEntityGenERP* AEnt, int AStep, bool AIsView);
    void WriteErwinKeyGroupX(TIndexGenERP* AIndex);
    void WriteErwinRelationshipX(TRelatGenERP* ARelat);
    void WriteErwinViewRelationshipsX(TEntityGenERP* AView);
    void WriteErwinFullModelDiagram();
    void WriteErwinSubjectAreaX(const TSubjectAreaGenERP& ASubjectArea);

    TErwinAPI7Version FAPIVersion = TErwinAPI7Version::erw_72_or_older;
};
