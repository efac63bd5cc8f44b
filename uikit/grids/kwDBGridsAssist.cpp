/*
 * Runs a pick list that drops from a field control and a fill handle that copies one cell along
 * its column. SetAssistDataSet puts a dataset on the grid and wraps its AfterOpen, so an opening
 * first adjusts the unit title line and then reaches the panel, which rewrites its status texts.
 * Keys and clicks end in OnTransferAssistRecord when a row is chosen. The selector works by moving
 * the dataset cursor: StartDrag bookmarks a record, DragBy sums the records passed, and EndDrag
 * returns to the bookmark and walks that count again while writing.
 */
#include "kwDBGridsAssist.h"

#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QVBoxLayout>

// --- Assist grid ------------------------------------------------------------------------------------------

TAssistGridKW::TAssistGridKW(QWidget* AParent) : TDBGridKW(AParent)
{
    setObjectName(QStringLiteral("AssistGrid"));
    // The field control keeps the keyboard; the list only shows and is clicked.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    SetEditing(false);
    SetReadOnly(true);
    SetOptionsKW({TOptDBGridKW::ogAllowQuerySort, TOptDBGridKW::ogOverrideColumnColors,
                  TOptDBGridKW::ogUnitLblScientific});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    SetDataSource(&FDataSource);
}

TAssistGridKW::~TAssistGridKW()
{
    // The AfterOpen wrapper captures this, so it must come off the dataset before the grid goes;
    // the dataset still has to exist at this point.
    UnhookDataSet();
    SetDataSource(nullptr);
}

void TAssistGridKW::SetAssistDataSet(db::DataSet* ADataSet)
{
    // The old dataset gets its own handler back first, because FPreviousAfterOpen has room for
    // just one. A null ADataSet only detaches and leaves the caption as it was.
    UnhookDataSet();
    FDataSource.SetDataSet(ADataSet);
    if (ADataSet)
        SetCaption(QStringLiteral("Assist ") + ADataSet->Name());
    HookDataSet();
}

// Wraps the dataset's AfterOpen and keeps the earlier handler, which is called first. Only a
// TQueryKW is hooked, and only once OnAssistDataSetAfterOpen is assigned, so the callback must be
// set before SetAssistDataSet; the panel does so in its constructor.
void TAssistGridKW::HookDataSet()
{
    db::DataSet* ds = FDataSource.GetDataSet();
    if (!ds || !OnAssistDataSetAfterOpen || !dynamic_cast<TQueryKW*>(ds))
        return;
    FHookedDataSet = ds;
    FPreviousAfterOpen = ds->AfterOpen;
    ds->AfterOpen = [this](db::DataSet& d) {
        if (FPreviousAfterOpen)
            FPreviousAfterOpen(d);
        SyncUnitTitleLine();
        if (OnAssistDataSetAfterOpen)
            OnAssistDataSetAfterOpen(d);
    };
    // A dataset that is already open fires no AfterOpen for being shown, so the same steps run
    // once by hand.
    SyncUnitTitleLine();
    if (ds->Active())
        OnAssistDataSetAfterOpen(*ds);
}

void TAssistGridKW::SyncUnitTitleLine()
{
    db::DataSet* ds = FDataSource.GetDataSet();
    if (!ds || !ds->Active())
        return;
    bool units = false;
    for (int i = 0; i < Columns().Count() && !units; ++i)
        units = !UnitLabel(Columns().Items(i)).isEmpty();
    TOptDBGridKWSet opts = OptionsKW();
    if (units)
        opts.Include(TOptDBGridKW::ogUnitLblInTitleLine2);
    else
        opts.Exclude(TOptDBGridKW::ogUnitLblInTitleLine2);
    SetOptionsKW(opts);
}

void TAssistGridKW::UnhookDataSet()
{
    if (!FHookedDataSet)
        return;
    // Puts back the handler found at hooking time, empty or not. Clearing FHookedDataSet
    // afterwards turns a second call into a no-op.
    FHookedDataSet->AfterOpen = std::move(FPreviousAfterOpen);
    FPreviousAfterOpen = nullptr;
    FHookedDataSet = nullptr;
}

void TAssistGridKW::ChooseCurrentRow()
{
    if (QWidget* panel = parentWidget())
        panel->hide();
    if (OnTransferAssistRecord)
        OnTransferAssistRecord();
}

// AKey is set to 0 on every path that returns true and left alone on those that return false, so
// the caller can go on with an unused key.
bool TAssistGridKW::ProcessKeyDown(int& AKey, Qt::KeyboardModifiers AShift)
{
    if (isHidden())
        return false;
    const Qt::KeyboardModifiers mods = AShift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The event copies AKey, so it has to be built before AKey is zeroed. Calling the base class
    // handler directly works without the grid having the focus.
    auto passOn = [&] {
        QKeyEvent ev(QEvent::KeyPress, AKey, mods);
        TDBGridKW::keyPressEvent(&ev);
        AKey = 0;
        return true;
    };
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        hide();
        if (OnTransferAssistRecord)
            OnTransferAssistRecord();
        AKey = 0;
        return true;
    case Qt::Key_Escape:
        hide();
        AKey = 0;
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
        return passOn();
    case Qt::Key_Down:
        // Alt+Down belongs to the field control (it closes the list).
        return (mods & Qt::AltModifier) ? false : passOn();
    case Qt::Key_End:
    case Qt::Key_Home:
        return (mods & Qt::ControlModifier) ? passOn() : false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!(mods & Qt::ControlModifier))
            return false;
        {
            // Ctrl only marks the arrow as meant for the list. It is stripped here, so the grid
            // sees Ctrl+Right as a plain Right.
            QKeyEvent ev(QEvent::KeyPress, AKey, Qt::NoModifier);
            TDBGridKW::keyPressEvent(&ev);
        }
        AKey = 0;
        return true;
    default:
        return false;
    }
}

void TAssistGridKW::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton && FPopupMenu) {
        FPopupMenu->popup(e->globalPosition().toPoint());
        return;
    }
    // Kept for the release, which compares it with the row under the mouse. A press outside the
    // rows gives -1.
    FPressedRow = indexAt(e->position().toPoint()).row();
    TDBGridKW::mousePressEvent(e);
}

void TAssistGridKW::mouseReleaseEvent(QMouseEvent* e)
{
    TDBGridKW::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // The released, pressed and current rows must all agree: pressing on row 2 and letting go on
    // row 5 chooses nothing. The isValid test keeps a press and release in empty space, -1 both
    // times, from counting as a match.
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && at.row() == FPressedRow && at.row() == currentIndex().row())
        ChooseCurrentRow();
    FPressedRow = -1;
    if (FDBField)
        FDBField->setFocus(Qt::OtherFocusReason);
}

// --- Assist panel -----------------------------------------------------------------------------------------

TAssistGridPanelKW::TAssistGridPanelKW(QWidget* AParent) : QFrame(AParent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AssistGridPanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FGrid = new TAssistGridKW(this);
    layout->addWidget(FGrid, 1);
    FStatusPanel = new QWidget(this);
    FStatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* status = new QHBoxLayout(FStatusPanel);
    status->setContentsMargins(2, 1, 0, 1);
    FlblNoOfRecords = new QLabel(FStatusPanel);
    FlblNoOfRecords->setObjectName(QStringLiteral("lblNoOfRecords"));
    FlblLimitExceeded = new QLabel(FStatusPanel);
    FlblLimitExceeded->setObjectName(QStringLiteral("lblLimitExceeded"));
    QPalette warn = FlblLimitExceeded->palette();
    warn.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Link));
    FlblLimitExceeded->setPalette(warn);
    FbtnChangeLimit = new QToolButton(FStatusPanel);
    FbtnChangeLimit->setObjectName(QStringLiteral("btnChangeLimit"));
    FbtnChangeLimit->setText(QStringLiteral("Change Limit"));
    FbtnChangeLimit->setAutoRaise(true);
    // The field control keeps the keyboard while its list is open.
    FbtnChangeLimit->setFocusPolicy(Qt::NoFocus);
    status->addWidget(FlblNoOfRecords);
    status->addSpacing(8);
    status->addWidget(FlblLimitExceeded);
    status->addStretch(1);
    status->addWidget(FbtnChangeLimit);
    // The panel floats above the form; the grip lets the user size it.
    status->addWidget(new QSizeGrip(FStatusPanel), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(FStatusPanel);
    FGrid->OnAssistDataSetAfterOpen = [this](db::DataSet& ds) { UpdateStatus(ds); };
    connect(FbtnChangeLimit, &QToolButton::clicked, this, [this] { btnChangeLimitClick(); });
}

// Both labels are emptied first, so a closed dataset, or one that is not a TADxQueryKW, does not
// keep the texts of the one before.
void TAssistGridPanelKW::UpdateStatus(db::DataSet& ADataSet)
{
    FlblNoOfRecords->clear();
    FlblLimitExceeded->clear();
    auto* q = dynamic_cast<TADxQueryKW*>(&ADataSet);
    if (q && q->Active()) {
        QString records, limit;
        q->GetStatusStringsForMaxRecordLimit(records, limit);
        FlblNoOfRecords->setText(records);
        FlblLimitExceeded->setText(limit);
    }
    FlblLimitExceeded->setVisible(!FlblLimitExceeded->text().isEmpty());
}

void TAssistGridPanelKW::btnChangeLimitClick()
{
    auto* q = dynamic_cast<TADxQueryKW*>(FGrid->AssistDataSet());
    if (!q)
        return;
    // The dialog would otherwise open under the floating panel.
    const bool wasVisible = isVisible();
    hide();
    // Shows the panel again on every way out, an exception from the dialog included, if it was
    // visible before. The destructor runs after UpdateStatus, so the panel comes back with its new
    // texts.
    struct ShowAgain
    {
        TAssistGridPanelKW* P;
        bool Visible;
        ~ShowAgain()
        {
            if (Visible)
                P->show();
        }
    } again{this, wasVisible};
    if (q->Active())
        q->DisplayChangeDialogForMaxRecord(true);
    UpdateStatus(*q);
}

// --- Multi-cell selector ----------------------------------------------------------------------------------

TMultiCellSelectorKW::TMultiCellSelectorKW(QTableView* AGrid, db::DataSetTableModel* AModel,
                                           std::function<bool(int)> ACanModifyColumn)
    : QObject(AGrid), FGrid(AGrid), FModel(AModel), FCanModifyColumn(std::move(ACanModifyColumn))
{
    // The pieces are children of the viewport, so rectangles from visualRect fit them without
    // conversion.
    auto edge = [this](const char* AName) {
        auto* f = new QFrame(FGrid->viewport());
        f->setObjectName(QString::fromLatin1(AName));
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, FGrid->palette().color(QPalette::Text));
        f->setPalette(p);
        f->hide();
        return f;
    };
    FLineTop = edge("LineTop");
    FLineLeft = edge("LineLeft");
    FLineBottom = edge("LineBottom");
    FLineRight = edge("LineRight");
    FMarkerRect = edge("MarkerRect");
    FMarkerRect->setCursor(Qt::CrossCursor);
    FMarkerRect->installEventFilter(this);
    FGrid->installEventFilter(this);
    // Each tick moves one record while the mouse is above or below the viewport, about ten a
    // second at most.
    FScrollTimer.setInterval(100);
    connect(&FScrollTimer, &QTimer::timeout, this, [this] {
        if (FMouseIsDown && FScrollDistance != 0)
            DragBy(FScrollDistance);
    });
}

TMultiCellSelectorKW::~TMultiCellSelectorKW() = default;

db::DataSet* TMultiCellSelectorKW::DataSet() const
{
    db::DataSource* s = FModel->GetDataSource();
    return s ? s->GetDataSet() : nullptr;
}

void TMultiCellSelectorKW::Hide()
{
    for (QFrame* f : {FLineTop, FLineLeft, FLineBottom, FLineRight, FMarkerRect})
        f->hide();
}

// During a drag DragBy draws the stretched frame, and painting a single cell would shrink it back.
void TMultiCellSelectorKW::PaintCell(int ACol, int ARow)
{
    if (!FMouseIsDown)
        DrawFrame(ACol, ARow, ARow);
}

void TMultiCellSelectorKW::DrawFrame(int ACol, int ATopRow, int ABottomRow)
{
    if (ACol < 0 || ATopRow < 0 || !FCanModifyColumn || !FCanModifyColumn(ACol)) {
        Hide();
        return;
    }
    const QRect top = FGrid->visualRect(FModel->index(ATopRow, ACol));
    const QRect bottom = FGrid->visualRect(FModel->index(ABottomRow, ACol));
    const QRect r = top.united(bottom);
    // The lines leave the lower right corner to the marker. For a 100 by 20 cell at 0,0, right()
    // is 99 and bottom() is 19: the bottom line covers x 0 to 95, the right line y 2 to 15, and
    // the marker x 96 to 99 and y 16 to 19.
    FLineTop->setGeometry(r.left(), r.top(), r.width(), 2);
    FLineBottom->setGeometry(r.left(), r.bottom() - 1, r.width() - 4, 2);
    FLineLeft->setGeometry(r.left(), r.top() + 2, 2, r.height() - 4);
    FLineRight->setGeometry(r.right() - 1, r.top() + 2, 2, r.height() - 6);
    FMarkerRect->setGeometry(r.right() - 3, r.bottom() - 3, 4, 4);
    for (QFrame* f : {FLineTop, FLineLeft, FLineBottom, FLineRight, FMarkerRect}) {
        f->show();
        f->raise();
    }
}

void TMultiCellSelectorKW::StartDrag()
{
    db::DataSet* ds = DataSet();
    const QModelIndex cur = FGrid->currentIndex();
    if (FMouseIsDown || !ds || !ds->Active() || !cur.isValid())
        return;
    FMouseIsDown = true;
    FStartCol = cur.column();
    // FOffsetRow stays the fixed end of the frame while FLastRow follows the cursor.
    FOffsetRow = cur.row();
    FLastRow = cur.row();
    FScrolledRecords = 0;
    FBookMarkStart = ds->GetBookmark();
}

void TMultiCellSelectorKW::DragBy(int ADistance)
{
    db::DataSet* ds = DataSet();
    if (!FMouseIsDown || !ds)
        return;
    // Only the distance MoveBy reports is counted, not the one asked for. The sum is signed: 3
    // down and then 5 up leaves -2, so the two records above the start are filled.
    const int moved = ds->MoveBy(ADistance);
    FScrolledRecords += moved;
    FLastRow = FModel->RowOfCursor();
    if (FLastRow >= 0)
        FGrid->scrollTo(FModel->index(FLastRow, FStartCol));
    DrawFrame(FStartCol, std::min(FLastRow, FOffsetRow), std::max(FLastRow, FOffsetRow));
}

void TMultiCellSelectorKW::DragToRow(int ARow)
{
    if (!FMouseIsDown || ARow < 0 || ARow == FLastRow)
        return;
    // The distance is taken from the last row reached, not the start row: from row 4 to row 7 is
    // DragBy(3).
    DragBy(ARow - FLastRow);
}

void TMultiCellSelectorKW::EndDrag()
{
    if (!FMouseIsDown)
        return;
    FScrollTimer.stop();
    FScrollDistance = 0;
    db::DataSet* ds = DataSet();
    db::Field* field = FModel->FieldOfColumn(FStartCol);
    // Ends the drag on every way out, also when a post raises. With FMouseIsDown left set,
    // StartDrag and PaintCell would do nothing from then on.
    struct Finish
    {
        TMultiCellSelectorKW* S;
        ~Finish()
        {
            S->FBookMarkStart.reset();
            S->FMouseIsDown = false;
        }
    } finish{this};
    if (!ds || !field || !FBookMarkStart)
        return;
    // A failing post raises to the caller; the rows posted before keep their new value.
    db::DisableControlsGuard controls(*ds);
    // The drag has left the cursor on the last record reached, so the value can be read only after
    // going back.
    ds->GotoBookmark(*FBookMarkStart);
    const QVariant value = field->Value();
    const int step = FScrolledRecords < 0 ? -1 : 1;
    // Repeats the drag's net movement one record at a time: a count of -2 steps back twice and
    // writes both records. A count of 0 writes nothing, and the start record is not edited.
    for (int i = 0; i < std::abs(FScrolledRecords); ++i) {
        if (ds->MoveBy(step) == 0)
            break;
        ds->Edit();
        field->SetValue(value);
        ds->Post();
    }
}

// Returns to the start record and writes nothing. FScrolledRecords keeps its count until the next
// StartDrag.
void TMultiCellSelectorKW::CancelDrag()
{
    if (!FMouseIsDown)
        return;
    FScrollTimer.stop();
    FScrollDistance = 0;
    if (db::DataSet* ds = DataSet(); ds && FBookMarkStart)
        ds->GotoBookmark(*FBookMarkStart);
    FBookMarkStart.reset();
    FMouseIsDown = false;
}

void TMultiCellSelectorKW::KeyDown(int& AKey, Qt::KeyboardModifiers AShift)
{
    (void)AKey;
    (void)AShift;
    CancelDrag();
}

bool TMultiCellSelectorKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The key press is swallowed, so the grid does not also act on the key that cancelled the
    // drag. Without a drag, keys pass through.
    if (AWatched == FGrid && AEvent->type() == QEvent::KeyPress && FMouseIsDown) {
        int key = static_cast<QKeyEvent*>(AEvent)->key();
        KeyDown(key, static_cast<QKeyEvent*>(AEvent)->modifiers());
        return true;
    }
    if (AWatched != FMarkerRect)
        return QObject::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
            StartDrag();
        return true;
    case QEvent::MouseMove:
        if (FMouseIsDown) {
            // The marker moves along with the frame, so the global position is mapped rather than
            // the marker's own coordinates.
            const QPoint p = FGrid->viewport()->mapFromGlobal(static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint());
            if (p.y() < 0 || p.y() >= FGrid->viewport()->height()) {
                FScrollDistance = p.y() < 0 ? -1 : 1;
                FScrollTimer.start();
            } else {
                FScrollTimer.stop();
                FScrollDistance = 0;
                const QModelIndex at = FGrid->indexAt(p);
                if (at.isValid() && at.column() == FStartCol)
                    DragToRow(at.row());
            }
        }
        return true;
    case QEvent::MouseButtonRelease:
        // EndDrag can raise from a post, and an exception must not leave a Qt event handler, so it
        // runs inside S_ShowErrors.
        if (FMouseIsDown)
            S_ShowErrors([this] { EndDrag(); });
        return true;
    default:
        return QObject::eventFilter(AWatched, AEvent);
    }
}
