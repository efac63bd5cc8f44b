#pragma once
// Puts the model overview and the table and view details windows into the action module: their window
// classes, the action module's hooks that create and drive them, and the openers these windows call.
class TdmFrmTalvexActions;

void RegisterBrowseWindows(TdmFrmTalvexActions& AActions);
