#pragma once
// The export wizard's tests: the wizard opened as the program opens it and walked to its page of targets.
#include "application/kwLook.h"
#include "fExportDMWizard.h"

#include <QStackedWidget>
#include <gtest/gtest.h>

namespace exporttest {

// AWizard at the size the program opens it, shown and taken with two clicks of Next to the page of export
// targets (the third); a failure names the page it stopped on.
inline ::testing::AssertionResult ShownOnTheTargetPage(TfrmExportDMWizard& AWizard)
{
    S_FitWindowToScreen(AWizard);
    AWizard.show();
    AWizard.btnExportClick();
    AWizard.btnExportClick();
    if (const int page = AWizard.pgcExport->currentIndex(); page != 2)
        return ::testing::AssertionFailure() << "the wizard stopped on page " << page << ", not on the targets (2)";
    return ::testing::AssertionSuccess();
}

} // namespace exporttest
