#pragma once
// Lets a list of tables or views be dragged onto the open subject-area window: a left-button press on a
// row (not a double click) while such a window is open starts a drag of the member lines that AMakeData
// builds from the list's selection, once the mouse has moved the platform's drag distance. A press on a
// selected row keeps the selection, so several rows can be dragged together; a press on another row
// selects that row first. A press released without a drag is the plain click it was. A drag that no
// window takes says so in the status bar: why the subject-area window refuses it, or that it was dropped
// elsewhere (a drop the window takes reports what it added).
#include <Qt>

#include <functional>

class QAbstractItemView;
class QDrag;
class QMimeData;

void InstallSubjectAreaDragSource(QAbstractItemView* AView, std::function<QMimeData*()> AMakeData);

// Runs a drag to its drop and answers the action taken (none: QDrag::exec with the copy action);
// hands back the runner it replaces. Tests drop the data where a user would.
using TSubjectAreaDragRunnerKW = std::function<Qt::DropAction(QDrag&)>;
TSubjectAreaDragRunnerKW SetSubjectAreaDragRunner(TSubjectAreaDragRunnerKW ARunner);

// Brings the open subject-area window to the front as a drag of members begins: pressing on the source
// window raised that one, and it may cover the window the drop is meant for.
void RaiseSubjectAreasForDrop();
