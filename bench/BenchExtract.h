#pragma once
// What the extraction benchmarks share: the SAP extractor with a stop watch around each step, and the
// printing of a failed run's errors and of the steps' times.
#include "kwLogTreeMsg.h"
#include "sap/ExtractSAP.h"

#include <QElapsedTimer>
#include <cstdio>
#include <utility>
#include <vector>

class TTimedExtractorSAP : public TExtractorSAP
{
public:
    std::vector<std::pair<QString, qint64>> Times;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSAP::BeforeStep(AStep, AContinue);
        FTimer.start();
    }
    void AfterStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        Times.emplace_back(AStep->DescriptionText(), FTimer.elapsed());
        TExtractorSAP::AfterStep(AStep, AContinue);
    }

private:
    QElapsedTimer FTimer;
};

// The error entries of a run's log, on stderr.
inline void PrintExtractErrors(const TExtractorBase& AExtractor)
{
    const TLogTreeMessageListKW& log = AExtractor.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
        if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
            std::fprintf(stderr, "%s %s\n", qPrintable(log.LogTreeMessages(i)->LogTitle()),
                         qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "))));
}

// Each step's time, one line each.
inline void PrintStepTimes(const TTimedExtractorSAP& AExtractor)
{
    for (const auto& [caption, ms] : AExtractor.Times)
        std::printf("%8.2f s  %s\n", ms / 1000.0, qPrintable(caption));
}
