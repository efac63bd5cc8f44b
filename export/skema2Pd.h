#pragma once
// The PowerDesigner export: a new physical data model for the repository's source database, filled with
// domains, tables with their columns and indexes, references, views with their queries and one diagram
// per subject area, and saved to the target file.
#include "ERPModelExport.h"

#include "automation/Automation.h"

#include <memory>

class TSkema2Pd : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;
    ~TSkema2Pd() override;

    // The query that stands for a view: its columns from their base tables, five to a line.
    static QString ViewQuery(const TEntityGenERP& AView);

protected:
    void DoSkemaExport() override;

private:
    void ConnectPowerDesigner();
    void CreatePdModel();
    void WritePdModel();
    void SavePdModel();
    void FreePdModel();
    void ReleasePowerDesigner();
    void WritePdDomain(TDomainGenERP* ADom);
    void WritePdTable(TEntityGenERP* AEnt);
    void WritePdColumns(TEntityGenERP* AEnt, TAutoHandle ATable);
    void WritePdIndex(TIndexGenERP* AIndex, TAutoHandle ATable);
    void WritePdReference(TRelatGenERP* ARelat, int APosition);
    void WritePdJoins(TRelatGenERP* ARelat, TAutoHandle AReference);
    void WritePdView(TEntityGenERP* AView);
    void WritePdViewColumns(TEntityGenERP* AView, TAutoHandle AViewObject);
    void WritePdDiagram(const TSubjectAreaGenERP* ASubjectArea);
    void SetDescription(TAutoHandle AObject, const QString& AText);
    TAutoHandle NewIn(TAutoHandle AObject, const QString& ACollection);
    TAutoHandle ByID(const QString& AObjectID);

    std::unique_ptr<IPdApplication> FAppsPD;
    TAutoHandle FModelPD = 0;
    int FVersionPD = 0;
};
