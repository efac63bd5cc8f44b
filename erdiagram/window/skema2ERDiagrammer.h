#pragma once
// The ER diagrammer as an export target: the export wizard offers it once this layer has registered it.
#include "ERPModelExport.h"
#include "fERDiagrammerFill.h"

class TSkema2ERDiagrammer : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;

protected:
    // Opens a diagrammer window on the finished export model.
    void DoSkemaExport() override;
};

// What the diagram reads of an export model beyond the meta model: logical names, source data types,
// calculated columns, and for a SAP BW repository the table types that choose the blocks' colours.
TERDiagramModelInfoKW ERDiagramModelInfo(const TModelsmithERP& AMeta);
// The table type as the diagram names it, e.g. "dd_tabletype_SAPBW_LogicalFact".
QString ERDiagramTableTypeName(TDD_TableType AType);

// Registers the target with the model export; the program calls it once at start.
void RegisterERDiagrammerExportTarget();
