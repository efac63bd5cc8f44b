#pragma once
// Lets a list of tables or views be dragged onto the open subject-area window: a left-button press on a
// row (not a double click) while such a window is open starts a drag of the member lines that AMakeData
// builds from the list's selection, once the mouse has moved the platform's drag distance. A press on a
// selected row keeps the selection, so several rows can be dragged together; a press on another row
// selects that row first. A press released without a drag is the plain click it was.
#include <functional>

class QAbstractItemView;
class QMimeData;

void InstallSubjectAreaDragSource(QAbstractItemView* AView, std::function<QMimeData*()> AMakeData);

// Brings the open subject-area window to the front as a drag of members begins: pressing on the source
// window raised that one, and it may cover the window the drop is meant for.
void RaiseSubjectAreasForDrop();
