#pragma once
// The Demo repository that ships beside the program is created empty at build time; the first time the
// program opens it, it is filled by a real SAP extraction of the sample source beside the program, so a
// fresh machine shows a populated browser and every later start reuses what was extracted.
#include <QString>

// The name of the shipped definition whose repository is filled on first use.
inline constexpr const char* DemoRepositoryName = "Demo";

// True when the open repository is the shipped Demo one (an embedded SQLite file with an SQLite copy of an
// SAP source) and holds no tables yet.
bool DemoRepositoryNeedsFilling();

// Extracts the Demo source into the open Demo repository when it is still empty: the extractor of the
// repository's ERP type from the extractor class registry, a test run first, then the real run. Answers
// true when nothing had to be done or the extraction succeeded; false with the reason in AError.
bool FillDemoRepositoryIfEmpty(QString& AError);
