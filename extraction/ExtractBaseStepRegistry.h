#pragma once
// Step classes by name. An extractor lists some steps that live in other parts of the extraction layer (the
// relationship generation, the clean-up steps); it adds them by class name, so its step list is complete
// whether or not the class is linked in. A name nobody registered becomes a stand-in step that keeps the
// list's caption and restart area and fails with the registry's error when it runs.
#include "ExtractBase.h"

// Registers (or replaces) the factory of a step class.
void RegisterExtractorStepClass(const QString& AClassName, TExtractorStepFactory AFactory);
void UnregisterExtractorStepClass(const QString& AClassName);
bool IsExtractorStepClassRegistered(const QString& AClassName);
// A new step of the registered class, or the stand-in (caption and area as given) when none is registered.
std::unique_ptr<TExtractorStepBase> CreateExtractorStepByClassName(const QString& AClassName,
                                                                   const QString& AFallbackCaption,
                                                                   TExtractorDDArea AFallbackArea);

// The stand-in for a step class that is not registered.
class TExtractorStep_NotRegistered : public TExtractorStepBase
{
public:
    TExtractorStep_NotRegistered(QString AClassName, QString ACaption, TExtractorDDArea AArea)
        : FClassName(std::move(AClassName)), FCaption(std::move(ACaption)), FArea(AArea)
    {
    }
    // Raises "Extractor Step Class not registered: " + the class name.
    void DoExtract() override;
    QString DescriptionText() const override { return FCaption; }
    TExtractorDDArea ExtractorRestartArea() const override { return FArea; }
    QString ClassName() const { return FClassName; }

private:
    QString FClassName;
    QString FCaption;
    TExtractorDDArea FArea;
};
