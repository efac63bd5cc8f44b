#pragma once
// The Demo repository that ships beside the program is created empty at build time; the first time the
// program opens it, it is filled by a real SAP extraction of the sample source beside the program, so a
// fresh machine shows a populated browser and every later start reuses what was extracted.
#include "settings/TalvexTypes.h"

#include <QString>

#include <functional>

// The names of the shipped definitions whose repositories are filled on first use: the Demo repository
// from the sample SAP source, the PeopleSoft Demo repository from the sample PeopleSoft source, the JD
// Edwards Demo repository from the sample JD Edwards source with its XML definition files, the E-Business
// Suite Demo repository from the sample E-Business Suite source, the Siebel Demo repository from the sample
// Siebel source, the SAP BW Demo repository from the sample SAP BW source (the SAP one's name,
// DemoRepositoryName, is declared with the settings' types).
inline constexpr const char* PSoftDemoRepositoryName = "PeopleSoft Demo";
inline constexpr const char* JDEDemoRepositoryName = "JD Edwards Demo";
inline constexpr const char* EBSDemoRepositoryName = "E-Business Suite Demo";
inline constexpr const char* SiebelDemoRepositoryName = "Siebel Demo";
inline constexpr const char* SAPBWDemoRepositoryName = "SAP BW Demo";

// True when the open repository is one of the shipped Demo ones (an embedded SQLite file of its ERP type
// with an SQLite copy of a sample source) and holds no tables yet, lacks its tables, or holds an extraction
// that never ended. Never raises.
bool DemoRepositoryNeedsFilling();

// Extracts the Demo source when the open Demo repository needs it: into a new repository beside the Demo
// file ("<file>.filling"), with the extractor of the repository's ERP type from the extractor class
// registry, a test run first, then the real run; only a run that ended well is renamed over the Demo file,
// which is open again afterwards. Answers true when nothing had to be done or the extraction succeeded;
// false with the reason in AError, the Demo file then unchanged. AProgress, when given, is told first of
// the preparation (DemoFillPreparingStep, 0 of 0 steps: the count is not known yet), then each step of both
// runs as it begins and each run's end: AStep names the run and the step, ADone of ATotal steps are done.
QString DemoFillPreparingStep();
using TDemoFillProgress = std::function<void(const QString& AStep, int ADone, int ATotal)>;
bool FillDemoRepositoryIfEmpty(QString& AError, const TDemoFillProgress& AProgress = {});

// True when the open repository holds an extraction that began and never ended (the program was stopped
// during it), or one that ended failed in a step, with the text a start shows. Never raises.
bool RepositoryExtractionInterrupted(QString& AText);

// Called after a successful fill before the rename (tests stop the fill there, as a kill would).
std::function<void()>& DemoRepositoryBeforeRenameHook();
