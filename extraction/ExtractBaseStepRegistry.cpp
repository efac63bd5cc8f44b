// Step classes by name.
#include "ExtractBaseStepRegistry.h"

#include "kwError.h"

#include <map>

namespace {
std::map<QString, TExtractorStepFactory>& StepRegistry()
{
    // A static inside the function is built at the first call, so a registration made while other
    // units initialize their own statics already finds the map.
    static std::map<QString, TExtractorStepFactory> r;
    return r;
}
} // namespace

void RegisterExtractorStepClass(const QString& AClassName, TExtractorStepFactory AFactory)
{
    StepRegistry()[AClassName] = std::move(AFactory);
}

void UnregisterExtractorStepClass(const QString& AClassName)
{
    StepRegistry().erase(AClassName);
}

bool IsExtractorStepClassRegistered(const QString& AClassName)
{
    const auto it = StepRegistry().find(AClassName);
    // An entry holding an empty factory counts as not registered, the same test
    // CreateExtractorStepByClassName makes before calling it.
    return it != StepRegistry().end() && it->second;
}

std::unique_ptr<TExtractorStepBase> CreateExtractorStepByClassName(const QString& AClassName,
                                                                   const QString& AFallbackCaption,
                                                                   TExtractorDDArea AFallbackArea)
{
    const auto it = StepRegistry().find(AClassName);
    if (it != StepRegistry().end() && it->second)
        if (auto step = it->second())
            return step;
    return std::make_unique<TExtractorStep_NotRegistered>(AClassName, AFallbackCaption, AFallbackArea);
}

void TExtractorStep_NotRegistered::DoExtract()
{
    SchemabankError(QStringLiteral("Extractor Step Class not registered: ") + FClassName);
}
