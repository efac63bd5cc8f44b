#pragma once
// Puts the application hierarchy and the table property list into the action module: their window
// classes, the hook that re-targets an open hierarchy, and the openers the other browser windows call.
class TdmFrmTalvexActions;

void RegisterHierarchyWindows(TdmFrmTalvexActions& AActions);
