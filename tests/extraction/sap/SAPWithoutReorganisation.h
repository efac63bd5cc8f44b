// An SAP extractor whose run ends before the reorganisation, as a run that only exports into files does:
// what the loading steps wrote stays as they wrote it (the reorganisation prunes empty tree branches and
// relationships without items, among other things).
#pragma once

#include "ExtractBaseGenericSteps.h"
#include "sap/ExtractSAP.h"

class TExtractorSAPWithoutReorganisation : public TExtractorSAP
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSAP::BeforeStep(AStep, AContinue);
        if (dynamic_cast<TExtractorStep_ReorgAfterExtract*>(AStep))
            AContinue = false;
    }
};
