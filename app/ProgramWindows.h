#pragma once
// The windows and hooks the program installs over the browser's action module before the main window
// opens: the browser's own windows, those of the higher layers (extraction, model export, source data, ER
// diagrammer, database explorer, repository manager and wizards) and the extractors, as a user meets them.
// The program calls it once at start; the tests that walk the program as a user does call it too.
class TdmFrmTalvexActions;

void InstallProgramWindows(TdmFrmTalvexActions& AActions);
