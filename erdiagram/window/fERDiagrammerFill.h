#pragma once
// Filling an ER diagram from a model (what the model export hands over to the diagrammer).
#include "kwTMS_ER_StdObj.h"

#include <functional>

class TMetaKW;
class TEntityKW;
class TAttributeLinkKW;

// What the diagram needs of a model beyond the meta model: the export model supplies these; a plain
// generator model takes labels as logical names and the domain's type as data type.
struct TERDiagramModelInfoKW
{
    bool IsSAPBW = false;
    std::function<QString(const TEntityKW*)> TableType;                   // e.g. "dd_tabletype_SAPBW_Fact"
    std::function<QString(const TEntityKW*)> EntityLogicalName;           // default: label, else name
    std::function<QString(const TAttributeLinkKW*)> AttributeLogicalName; // default: label, else name
    std::function<QString(const TAttributeLinkKW*)> DataType;             // default: the domain's type and length
    std::function<QString(const TAttributeLinkKW*)> CalcFieldExpression;
};

// The aspect a SAP BW table type is drawn in ("" = the default entity colours).
QString SAPBWAspectNameForTableType(const QString& ATableType);
// Adds the six SAP BW aspects with their themes.
void AddSAPBWAspects(TTMS_ER_DiagramKW& ADiagram);
// Fills the diagram with the model's tables, views and relationships (inside one update) and lays it out.
void FillERDiagramFromMeta(TTMS_ER_DiagramKW& ADiagram, const TMetaKW& AMeta, const TERDiagramModelInfoKW& AInfo = {});
