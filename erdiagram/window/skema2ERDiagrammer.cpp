// Handing the export model to a new diagrammer window.
#include "skema2ERDiagrammer.h"

#include "fERDiagrammer.h"

#include <QApplication>

#include <iterator>

// Connects the model export to the diagrammer through a set of callbacks that read names, types
// and expressions from the export model's own classes. RegisterERDiagrammerExportTarget puts a
// factory into the shared registry; an export run then creates the bridge, whose DoSkemaExport
// opens the window with the model and these callbacks. The table type names built here are the
// strings the diagram filling matches by prefix and kind.
QString ERDiagramTableTypeName(TDD_TableType AType)
{
    // The names of the enumeration in its order (the stored codes are single characters).
    static const char* const Names[] = {"Transp",           "SAPPool",           "SAPCluster",
                                        "SAPBW_Fact",       "SAPBW_FactMP",      "SAPBW_Dim",
                                        "SAPBW_DimMP",      "SAPBW_CharSIDView", "SAPBW_CharSID",
                                        "SAPBW_CharAttrP",  "SAPBW_CharAttrQ",   "SAPBW_CharAttrT",
                                        "SAPBW_ODS",        "SAPBW_LogicalFact", "SAPBW_LogicalFactMP",
                                        "SAPBW_LogicalDim", "SAPBW_LogicalDimMP", "SAPBW_LogicalChar"};
    // Checks the number of names, not their order: a value inserted in the middle of the
    // enumeration needs its name at the same position. Value 3, for example, gives
    // "dd_tabletype_SAPBW_Fact".
    static_assert(std::size(Names) == TDD_TableType_Enum::HighOrd + 1);
    const auto i = size_t(AType);
    return i < std::size(Names) ? QStringLiteral("dd_tabletype_") + QLatin1String(Names[i]) : QString();
}

// The static casts require that entities and links come from a TModelsmithERP model. The callbacks
// capture nothing, and an empty logical name falls back to Name(), not to the label as in the
// diagram's own default.
TERDiagramModelInfoKW ERDiagramModelInfo(const TModelsmithERP& AMeta)
{
    TERDiagramModelInfoKW info;
    info.TableType = [](const TEntityKW* AEnt) {
        return ERDiagramTableTypeName(static_cast<const TEntityGenERP*>(AEnt)->DD_TableType);
    };
    info.EntityLogicalName = [](const TEntityKW* AEnt) {
        const auto* e = static_cast<const TEntityGenERP*>(AEnt);
        return e->Logical_UniqueName.isEmpty() ? e->Name() : e->Logical_UniqueName;
    };
    info.AttributeLogicalName = [](const TAttributeLinkKW* ALink) {
        const auto* l = static_cast<const TAttributeLinkGenERP*>(ALink);
        return l->Logical_UniqueName.isEmpty() ? l->Name() : l->Logical_UniqueName;
    };
    info.DataType = [](const TAttributeLinkKW* ALink) {
        const TDomainGenERP* d = static_cast<const TAttributeLinkGenERP*>(ALink)->Domain();
        return d ? d->DD_DataType_SourceDB : QString();
    };
    info.CalcFieldExpression = [](const TAttributeLinkKW* ALink) {
        const auto* attr = dynamic_cast<const TAttributeGenERP*>(ALink->Attribute());
        return attr ? attr->CalcFieldExpression : QString();
    };
    info.IsSAPBW = AMeta.ERPType == int(TERPType::ERPTypeSAPBW);
    return info;
}

void TSkema2ERDiagrammer::DoSkemaExport()
{
    UpdateLogListStatusText(QStringLiteral("Open ER Diagrammer ..."));
    // A window of its own: the wizard that ran the export closes right after.
    OpenERDiagrammer(&Meta(), ERDiagramModelInfo(Meta()), nullptr);
}

// Until this has run, an export to this target ends in the "not supported" error. A repeated call
// changes nothing, since emplace keeps an existing entry.
void RegisterERDiagrammerExportTarget()
{
    Skema2Registry().emplace(TERPModelExportTargetType::erp_modexp_targettype_ERDiagrammer,
                             [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                                 return std::make_unique<TSkema2ERDiagrammer>(AExport);
                             });
}
