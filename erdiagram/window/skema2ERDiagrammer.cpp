// Handing the export model to a new diagrammer window.
#include "skema2ERDiagrammer.h"

#include "fERDiagrammer.h"

#include <QApplication>

void TSkema2ERDiagrammer::DoSkemaExport()
{
    UpdateLogListStatusText(QStringLiteral("Open ER Diagrammer ..."));
    TERDiagramModelInfoKW info;
    info.TableType = [](const TEntityKW* AEnt) {
        return QStringLiteral("dd_tabletype_") +
               TDD_TableType_Enum::TypeToString(static_cast<const TEntityGenERP*>(AEnt)->DD_TableType);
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
    info.IsSAPBW = Meta().ERPType == int(TERPType::ERPTypeSAPBW);
    // A window of its own: the wizard that ran the export closes right after.
    OpenERDiagrammer(&Meta(), info, nullptr);
}

void RegisterERDiagrammerExportTarget()
{
    Skema2Registry().emplace(TERPModelExportTargetType::erp_modexp_targettype_ERDiagrammer,
                             [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                                 return std::make_unique<TSkema2ERDiagrammer>(AExport);
                             });
}
