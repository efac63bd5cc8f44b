#pragma once
// Step classes by name: an extractor may list a step whose class lives in a unit it does not include
// (the relationship generation steps, for instance). The unit that implements the class registers its
// factory; an extractor adds the step by class name, and a name nobody registered fails only when the
// step list is built.
#include "ExtractBase.h"

// Registers (or replaces) the factory of a step class.
void RegisterExtractorStepClass(const QString& AClassName, TExtractorStepFactory AFactory);
void UnregisterExtractorStepClass(const QString& AClassName);
bool IsExtractorStepClassRegistered(const QString& AClassName);
// A new step of the class; raises "Extractor Step Class not registered: " + the name when unknown.
std::unique_ptr<TExtractorStepBase> CreateExtractorStepByClassName(const QString& AClassName);
// Creates the step, sets its selection and appends it to the extractor's list; a step of the same class
// already in the list is the internal error AddExtractorStep raises.
TExtractorStepBase* AddExtractorStepByClassName(TExtractorBase& AExtractor, const QString& AClassName, bool ASelected);
