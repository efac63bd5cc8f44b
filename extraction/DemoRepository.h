#pragma once
// The Demo repositories that ship beside the program are created empty at build time; the first time the
// program opens one, it is filled by a real extraction of its sample source beside the program (SAP for
// "Demo", JD Edwards with its specification files for "JD Edwards Demo"), so a fresh machine shows a
// populated browser and every later start reuses what was extracted.
#include <QString>

// The names of the shipped definitions whose repositories are filled on first use.
inline constexpr const char* DemoRepositoryName = "Demo";
inline constexpr const char* JDEDemoRepositoryName = "JD Edwards Demo";

// True when the open repository is a shipped Demo one (an embedded SQLite file with an SQLite copy of an
// SAP source, or of a JD Edwards source) and holds no tables yet.
bool DemoRepositoryNeedsFilling();

// Extracts the Demo source into the open Demo repository when it is still empty: the extractor of the
// repository's ERP type from the extractor class registry, a test run first, then the real run. Answers
// true when nothing had to be done or the extraction succeeded; false with the reason in AError.
bool FillDemoRepositoryIfEmpty(QString& AError);
