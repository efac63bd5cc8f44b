/*
 * Keeps a map from class name to step factory and builds steps from it. Adding a step to an
 * extractor first creates it by name, then compares it with the steps already listed, and only
 * then hands it to the list. A factory must therefore be registered before an extractor that names
 * it builds its list.
 */
#include "ExtractStepRegistry.h"

#include "utils/kwError.h"

#include <map>
#include <typeinfo>

namespace {
std::map<QString, TExtractorStepFactory>& StepRegistry()
{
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
    return it != StepRegistry().end() && it->second;
}

std::unique_ptr<TExtractorStepBase> CreateExtractorStepByClassName(const QString& AClassName)
{
    if (!IsExtractorStepClassRegistered(AClassName))
        SchemabankError(QStringLiteral("Extractor Step Class not registered: ") + AClassName);
    // The check above keeps operator[] from adding an empty entry for an unknown name.
    return StepRegistry()[AClassName]();
}

TExtractorStepBase* AddExtractorStepByClassName(TExtractorBase& AExtractor, const QString& AClassName, bool ASelected)
{
    std::unique_ptr<TExtractorStepBase> step = CreateExtractorStepByClassName(AClassName);
    TExtractorStepList& list = AExtractor.ExtractorSteps();
    // Compares the classes of the objects, not the registered names, so one class registered under
    // two names is still found.
    for (int i = 0; i < list.ExtractorStepsCount(); ++i)
        if (typeid(*list.ExtractorSteps(i)) == typeid(*step))
            SchemabankError(QStringLiteral("internal error: AddExtractorStep / unique step name class necessary"));
    // The list takes ownership below; the returned pointer does not own the step.
    TExtractorStepBase* result = step.get();
    result->SetSelected(ASelected);
    list.AddStep(std::move(step));
    return result;
}
