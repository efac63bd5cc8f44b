#include "SubjectAreaDrag.h"

#include "../main/fMain.h"
#include "fSubjectAreas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>

#include <utility>

namespace {

TSubjectAreaDragRunnerKW& DragRunner()
{
    static TSubjectAreaDragRunnerKW runner;
    return runner;
}

QMdiSubWindow* SubWindowOf(QWidget* AWidget)
{
    for (QWidget* w = AWidget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

// Runs the drag of AData from AView; a drag that nothing took says why in the status bar.
void RunDrag(QAbstractItemView* AView, QMimeData* AData)
{
    // Asked before the drag: the data belongs to the drag and may be gone once it ended.
    TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen();
    QString notTaken = target ? target->DropRefusedReason(AData) : QString();
    if (notTaken.isEmpty())
        notTaken = QStringLiteral("Nothing added: the rows were not dropped on the Subject Areas window.");
    const QPointer<QMdiSubWindow> from = SubWindowOf(AView);
    const QPointer<QMdiSubWindow> to = SubWindowOf(target);
    RaiseSubjectAreasForDrop();
    auto* drag = new QDrag(AView);
    drag->setMimeData(AData);
    const Qt::DropAction done = DragRunner() ? DragRunner()(*drag) : drag->exec(Qt::CopyAction);
    // The window raised for the drop is the active one where it took the rows; otherwise the window the drag
    // came from is in front again. Either way the active window is the one on top, so a click brings any
    // other window forward.
    if (done != Qt::IgnoreAction && to && to->mdiArea())
        to->mdiArea()->setActiveSubWindow(to);
    else if (done == Qt::IgnoreAction && from)
        from->raise();
    if (done == Qt::IgnoreAction && frmMain)
        frmMain->ShowPassingMessage(notTaken);
}

class TDragFilter : public QObject
{
public:
    TDragFilter(QAbstractItemView* AView, std::function<QMimeData*()> AMakeData)
        : QObject(AView), FView(AView), FMakeData(std::move(AMakeData))
    {
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (FForwarding)
            return false;
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(AEvent);
            FPressed = false;
            if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || !TfrmSubjectAreas::FirstOpen())
                return false;
            const QModelIndex at = FView->indexAt(e->position().toPoint());
            if (!at.isValid())
                return false;
            // Pressing on a selected row must not reduce the selection to that row before the drag; a row
            // not selected yet becomes the selection, so that it is what a drag carries.
            if (!FView->selectionModel()->isRowSelected(at.row(), at.parent()))
                FView->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            FPressed = true;
            FPressRow = at;
            FPressPos = e->position().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(AEvent);
            if (!FPressed || !(e->buttons() & Qt::LeftButton))
                return false;
            if ((e->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
                return true;
            FPressed = false;
            if (QMimeData* data = FMakeData ? FMakeData() : nullptr)
                RunDrag(FView, data);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!FPressed)
                return false;
            FPressed = false;
            // No drag came of it: the press acts as the plain click it was, given to the view now so that
            // the double click a user follows it with opens the row.
            if (FPressRow.isValid()) {
                FView->selectionModel()->setCurrentIndex(FPressRow, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
                QWidget* viewport = FView->viewport();
                const QPointF global = viewport->mapToGlobal(QPointF(FPressPos));
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(FPressPos), global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(FPressPos), global, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                const QScopedValueRollback forwarding(FForwarding, true);
                QCoreApplication::sendEvent(viewport, &press);
                QCoreApplication::sendEvent(viewport, &release);
            }
            return true;
        default:
            return QObject::eventFilter(AWatched, AEvent);
        }
    }

private:
    QAbstractItemView* FView;
    std::function<QMimeData*()> FMakeData;
    bool FPressed = false;
    bool FForwarding = false;
    QPersistentModelIndex FPressRow;
    QPoint FPressPos;
};

} // namespace

void RaiseSubjectAreasForDrop()
{
    TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen();
    if (!target)
        return;
    if (QMdiSubWindow* sub = SubWindowOf(target))
        sub->raise();
    else
        target->window()->raise();
}

TSubjectAreaDragRunnerKW SetSubjectAreaDragRunner(TSubjectAreaDragRunnerKW ARunner)
{
    return std::exchange(DragRunner(), std::move(ARunner));
}

void InstallSubjectAreaDragSource(QAbstractItemView* AView, std::function<QMimeData*()> AMakeData)
{
    AView->viewport()->installEventFilter(new TDragFilter(AView, std::move(AMakeData)));
}
