// The export bridges of this layer, registered once by target.
#include "skema2CSV.h"
#include "skema2Zerix_NSW.h"
#include "skema2KandorPF.h"
#include "skema2Pd.h"
#include "skema2erwinAPI4.h"
#include "skema2erwinAPIx.h"
#include "skema2erwinERX.h"

// Fills the shared registry with one factory for each export target, so that an exporter can be
// made from the target type alone. Registering builds no exporter: each factory creates its object
// only when called, on the export passed to it, and hands ownership to the caller. A new target
// needs its header above and an entry here.
void Skema2RegisterBuiltIns()
{
    // Taken by reference, so the entries land in the shared registry and not in a copy.
    auto& reg = Skema2Registry();
    // The return type is spelled out so that the factory yields a pointer to the common base,
    // while make_unique alone would give one to the concrete class.
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_CSV,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> { return std::make_unique<TSkema2CSV>(AExport); });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_MTACompare,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2MTACompare>(AExport);
                });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_ErwinERX,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2ErwinERX>(AExport);
                });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWDurano,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2Zerix_NSWDurano>(AExport);
                });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWNormal,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2Zerix_NSWNormal>(AExport);
                });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_KandorPF,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2KandorPF>(AExport);
                });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_Pd,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> { return std::make_unique<TSkema2Pd>(AExport); });
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI4,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2ErwinAPI4>(AExport);
                });
    // This target is served by TSkema2ErwinAPIx, whereas the ErwinAPI4 target has a class of its
    // own.
    reg.emplace(TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI7,
                [](TERPModelExport& AExport) -> std::unique_ptr<TSkema2Base> {
                    return std::make_unique<TSkema2ErwinAPIx>(AExport);
                });
}
