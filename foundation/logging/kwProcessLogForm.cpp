/*
 * Builds the progress window with its small animation and turns what the user does in it into
 * calls on the controller. The window holds a reference to that controller and asks it for status
 * and options at the moment of use, so the same button, Esc key and close box act differently
 * while a process runs and after it has ended. ShowForm brings the window up without blocking
 * during the process, and again to display the results. The rows of the history list are
 * themselves the store: AddHistoryRow writes them and HistoryRecords reads them back. Background
 * windows disabled for the process are released by done, HideForm and the destructor.
 */
#include "logging/kwProcessLogForm.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "utils/kwDateTime.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {

using Kind = TProcessLogHistoryDisplayTypeKW;

// The record's kind, kept as an int in column 0. HistoryRecords and lvHistoryDblClick cast it
// back, so the numeric order of the enum must match on both sides.
constexpr int KindRole = Qt::UserRole;
// The time stamp as the history keeps and saves it; the column shows it in the locale's format.
constexpr int StampRole = Qt::UserRole + 1;
constexpr int AnimationWidth = 272;
constexpr int AnimationHeight = 60;
// 16 frames of 75 ms make one round of the drawn animation last 1.2 seconds.
constexpr int AnimationFrames = 16;
constexpr int AnimationFrameMSecs = 75;
constexpr int HistoryDesignHeight = 160;

// The icon is asked from the current application style on each call, so the drawn animation
// follows a change of style at its next repaint.
QIcon StdIcon(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    return p;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A panel-like header: a bold caption on a raised frame.
QLabel* Header(QWidget* parent, const char* name, const QString& text)
{
    QLabel* l = Label(parent, name, text);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// --- TAnimateKW ---

TAnimateKW::TAnimateKW(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Animate"));
    setFixedSize(AnimationWidth, AnimationHeight);
    FTimer->setInterval(AnimationFrameMSecs);
    // The counter runs from 0 to 15 and wraps. Only the drawn animation uses it; a loaded movie
    // counts its own frames.
    connect(FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % AnimationFrames;
        update();
    });
}

// Defined here, where QMovie is a complete type, because destroying the owned movie needs its full
// definition.
TAnimateKW::~TAnimateKW() = default;

// Only the choice of picture changes: frame counter and timer go on as they were. While a movie is
// loaded the choice is kept but not seen, since paintEvent prefers the movie.
void TAnimateKW::SetCommonAVI(TStdAnimationKW AValue)
{
    FCommonAVI = AValue;
    update();
}

// Play, Stop and Active pick movie or timer by whether FMovie is set. The running state is
// therefore read and the old source stopped before FMovie changes, and the new source is started
// afterwards if the old one was running. An empty name or a file QMovie can't read leads back to
// the drawn animation.
void TAnimateKW::SetFileName(const QString& AValue)
{
    const bool wasActive = Active();
    Stop();
    FFileName = AValue;
    FMovie.reset();
    if (!AValue.isEmpty()) {
        auto movie = std::make_unique<QMovie>(AValue);
        if (movie->isValid()) {
            connect(movie.get(), &QMovie::frameChanged, this, [this] { update(); });
            // Loads the first frame without starting the movie, so that there is a pixmap to take
            // the size from and something to paint while it stands still.
            movie->jumpToFrame(0);
            const QSize size = movie->currentPixmap().size();
            if (!size.isEmpty())
                setFixedSize(size);
            FMovie = std::move(movie);
        }
    }
    // Undoes the size of an earlier movie; the drawn animation is laid out for the standard size.
    if (!FMovie)
        setFixedSize(AnimationWidth, AnimationHeight);
    if (wasActive)
        Play();
    update();
}

void TAnimateKW::Play()
{
    if (FMovie)
        FMovie->start();
    else
        FTimer->start();
}

void TAnimateKW::Stop()
{
    if (FMovie)
        FMovie->stop();
    // The timer is stopped whether or not a movie is loaded; stopping an idle timer does nothing.
    FTimer->stop();
}

bool TAnimateKW::Active() const
{
    return FMovie ? FMovie->state() == QMovie::Running : FTimer->isActive();
}

void TAnimateKW::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FMovie) {
        p.drawPixmap(0, 0, FMovie->currentPixmap());
        return;
    }
    if (FCommonAVI == TStdAnimationKW::saNone)
        return;
    constexpr int icon = 32;
    const int top = (height() - icon) / 2;
    // Dividing by 15 and not 16 makes t reach both ends: frame 0 gives 0.0 and frame 15 gives 1.0,
    // so the document is drawn exactly at its start and exactly at its target.
    const double t = double(FFrame) / (AnimationFrames - 1);
    if (FCommonAVI == TStdAnimationKW::saFindFile) {
        // A lens circles over a document.
        const QPoint centre(width() / 2, height() / 2);
        p.drawPixmap(centre.x() - icon / 2, top, StdIcon(QStyle::SP_FileIcon).pixmap(icon));
        // One full turn per round. Frames 15 and 0 put the lens in the same place, so the circle
        // closes without a jump.
        const double a = t * 2 * std::numbers::pi;
        const QPointF lens(centre.x() + 24 * std::cos(a), centre.y() + 10 * std::sin(a));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.drawEllipse(lens, 8, 8);
        p.drawLine(lens + QPointF(6, 6), lens + QPointF(13, 13));
        return;
    }
    // A document travels on an arc from a folder to a folder or to the bin.
    const QIcon target =
        StdIcon(FCommonAVI == TStdAnimationKW::saDeleteFile ? QStyle::SP_TrashIcon : QStyle::SP_DirIcon);
    const int left = 8;
    const int right = width() - 8 - icon;
    p.drawPixmap(left, top, StdIcon(QStyle::SP_DirIcon).pixmap(icon));
    p.drawPixmap(right, top, target.pixmap(icon));
    // Worked for the standard 272 by 60 area: left is 8, right 232 and top 14. Frame 5 has t =
    // 1/3, so x = 8 + 74 = 82 and y = 14 - 12 = 2, near the top of the arc. At both ends the sine
    // is 0 and the document is back at the height of the folders.
    const int x = left + int((right - left) * t);
    const int y = top - int(std::sin(t * std::numbers::pi) * top);
    p.drawPixmap(x + icon / 4, y, StdIcon(QStyle::SP_FileIcon).pixmap(icon / 2));
}

// --- TfrmProcessLogKW ---

TfrmProcessLogKW::TfrmProcessLogKW(TProcessLogKW& AController) : FController(AController)
{
    setObjectName(QStringLiteral("frmProcessLogKW"));
    setWindowTitle(QStringLiteral("Process Log"));
    // The array is indexed by the numeric value of the kind, so a new kind needs an icon here
    // before AddHistoryRow can be given it.
    FKindIcons[int(Kind::hdtNormal)] = S_ThemeIcon(QStringLiteral("dialog-information"));
    FKindIcons[int(Kind::hdtError)] = S_ThemeIcon(QStringLiteral("dialog-error"));
    FKindIcons[int(Kind::hdtWarning)] = S_ThemeIcon(QStringLiteral("dialog-warning"));

    pnlDescription = Panel(this, "pnlDescription");
    pnlDescription->setMinimumHeight(41);
    pnlImages = new QWidget(pnlDescription);
    pnlImages->setObjectName(QStringLiteral("pnlImages"));
    imgInfo = Label(pnlImages, "imgInfo", QString());
    imgInfo->setPixmap(FKindIcons[int(Kind::hdtNormal)].pixmap(32));
    imgError = Label(pnlImages, "imgError", QString());
    imgError->setPixmap(FKindIcons[int(Kind::hdtError)].pixmap(32));
    auto* images = new QHBoxLayout(pnlImages);
    images->setContentsMargins(0, 0, 0, 0);
    images->addWidget(imgInfo);
    images->addWidget(imgError);
    lblDescription = Label(pnlDescription, "lblDescription", QString());
    lblDescription->setWordWrap(true);
    auto* description = new QHBoxLayout(pnlDescription);
    description->addWidget(pnlImages, 0, Qt::AlignTop);
    description->addWidget(lblDescription, 1);

    pnlProgressHeader = Header(this, "pnlProgressHeader", QStringLiteral("Progress"));
    pnlProgress = Panel(this, "pnlProgress");
    lblMainProcess = Label(pnlProgress, "lblMainProcess", QStringLiteral("Main Process:"));
    lblMainText = Label(pnlProgress, "lblMainText", QStringLiteral("..."));
    lblSubProcess = Label(pnlProgress, "lblSubProcess", QStringLiteral("Sub Process:"));
    lblSubText = Label(pnlProgress, "lblSubText", QStringLiteral("..."));
    for (QLabel* l : {lblMainText, lblSubText})
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* progress = new QGridLayout(pnlProgress);
    progress->addWidget(lblMainProcess, 0, 0);
    progress->addWidget(lblMainText, 0, 1);
    progress->addWidget(lblSubProcess, 1, 0);
    progress->addWidget(lblSubText, 1, 1);
    pbProgress = new QProgressBar(pnlProgress);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    progress->addWidget(pbProgress, 2, 0, 1, 2);
    progress->setColumnStretch(1, 1);

    pnlAVI = Panel(this, "pnlAVI");
    Animate = new TAnimateKW(pnlAVI);
    pnlAVI->setFixedHeight(AnimationHeight + 8);
    // The animation sits in this panel without a layout. The filter reports the panel's size
    // changes to FormResize, which places it by hand.
    pnlAVI->installEventFilter(this);

    pnlHistory = Panel(this, "pnlHistory");
    pnlHistory->setMinimumHeight(HistoryDesignHeight);
    pnlHistoryTitle = Header(pnlHistory, "pnlHistoryTitle", QStringLiteral("History"));
    lvHistory = new QTreeWidget(pnlHistory);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setHeaderLabels({QStringLiteral("Text"), QStringLiteral("DateTime")});
    lvHistory->setColumnWidth(0, 250);
    // The time column is measured with a sample whose day, month, hour, minute and second all have
    // two digits, in the locale's own format, so that ordinary stamps fit. The 12 pixels are
    // margin.
    lvHistory->setColumnWidth(1, lvHistory->fontMetrics().horizontalAdvance(
                                     S_LocaleDateTimeText(QDateTime(QDate(2088, 12, 28), QTime(22, 58, 58)))) +
                                     12);
    lvHistory->setRootIsDecorated(false);
    lvHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuPopHistory = new QMenu(lvHistory);
    mnuPopHistory->setObjectName(QStringLiteral("mnuPopSaveToFile"));
    mnuShowText = mnuPopHistory->addAction(QStringLiteral("Show Text .."));
    mnuShowText->setObjectName(QStringLiteral("mnuShowText"));
    mnuSaveToFile = mnuPopHistory->addAction(QStringLiteral("Save History to file ..."));
    mnuSaveToFile->setObjectName(QStringLiteral("mnuSaveToFile"));
    // The save entry is enabled or disabled each time the menu opens, because the window's state
    // can change between two openings.
    connect(mnuPopHistory, &QMenu::aboutToShow, this, [this] { mnuPopSaveToFilePopup(); });
    connect(mnuShowText, &QAction::triggered, this, [this] { lvHistoryDblClick(); });
    connect(mnuSaveToFile, &QAction::triggered, this, [this] { mnuSaveToFileClick(); });
    connect(lvHistory, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuPopHistory->popup(lvHistory->viewport()->mapToGlobal(pos)); });
    connect(lvHistory, &QTreeWidget::itemDoubleClicked, this, [this] { lvHistoryDblClick(); });
    auto* history = new QVBoxLayout(pnlHistory);
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(0);
    history->addWidget(pnlHistoryTitle);
    history->addWidget(lvHistory);

    pnlButton = Panel(this, "pnlButton");
    btnCloseOrCancel = new QPushButton(QStringLiteral("Cancel"), pnlButton);
    btnCloseOrCancel->setObjectName(QStringLiteral("btnCloseOrCancel"));
    // In a QDialog push buttons are auto-default, so Enter could press this one and cancel the
    // process. ShowForm makes it the default button only once it reads Ok.
    btnCloseOrCancel->setAutoDefault(false);
    connect(btnCloseOrCancel, &QPushButton::clicked, this, [this] { btnCloseOrCancelClick(); });
    auto* button = new QHBoxLayout(pnlButton);
    button->addStretch();
    button->addWidget(btnCloseOrCancel);
    button->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{pnlDescription, pnlProgressHeader, pnlProgress, pnlAVI})
        layout->addWidget(w);
    // The stretch factor of 1 gives the history the extra height when the window grows; the other
    // panels were added without one.
    layout->addWidget(pnlHistory, 1);
    layout->addWidget(pnlButton);
    // Wide enough for both history columns at their starting widths.
    const int historyWidth = lvHistory->columnWidth(0) + lvHistory->columnWidth(1) + 2 * lvHistory->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(std::max(380, historyWidth), height());
    ShowResultPicture(false);
    ShowRunning(false);
}

void TfrmProcessLogKW::ShowRunning(bool ARunning, bool AFinished)
{
    // A busy bar while running; afterwards a full bar for a finished process, an empty one otherwise.
    pbProgress->setRange(0, ARunning ? 0 : 1);
    pbProgress->setValue(AFinished ? 1 : 0);
    pbProgress->setTextVisible(!ARunning);
}

// Without this, destroying the window while the lock is held would leave the application's other
// windows disabled.
TfrmProcessLogKW::~TfrmProcessLogKW()
{
    UnlockBackgroundWindows();
}

void TfrmProcessLogKW::ShowResultPicture(bool AError)
{
    imgInfo->setVisible(!AError);
    imgError->setVisible(AError);
}

// Sums the panels that are switched on. isHidden is used because it is true only for a panel
// hidden explicitly, or not yet shown in a window already up, while isVisible would be false for
// all of them before the window first appears.
int TfrmProcessLogKW::PanelsHeight() const
{
    int h = 0;
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{pnlDescription, pnlButton, pnlProgressHeader, pnlProgress, pnlAVI})
        if (!w->isHidden())
            h += std::max(w->minimumHeight(), w->sizeHint().height());
    // A showing history keeps the height the user gave it.
    if (!pnlHistory->isHidden())
        h += pnlHistory->isVisible() ? std::max(pnlHistory->minimumHeight(), pnlHistory->height())
                                     : pnlHistory->minimumHeight();
    return h;
}

// The controller's status decides the form of display. Before and during a process the window is
// shown and the call returns at once; after its end the call shows the results and, unless
// propNeverGetModal is set, does so modally.
void TfrmProcessLogKW::ShowForm()
{
    const TProcessLogOptionsKW options = FController.Options();
    resize(options.Contains(TProcessLogOptionKW::propFormWidthToAVI) ? Animate->width() + 16 : width(), PanelsHeight());
    if (options.Contains(TProcessLogOptionKW::propFixedHistoryFont)) {
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::TypeWriter);
        lvHistory->setFont(f);
    } else {
        // Sets the normal font again, since the options may have changed since an earlier call
        // chose the fixed one.
        lvHistory->setFont(font());
    }
    const TProcessLogStatusKW status = FController.Status();
    const bool running = status == TProcessLogStatusKW::prstInit || status == TProcessLogStatusKW::prstRunning;
    // Only a starting or running process centres the window. For the results it stays where the
    // user may have moved it.
    if (running) {
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    // Must come before the window is shown: the lock remembers the active window as the one to
    // return to, and after show that could be this window itself.
    if (options.Contains(TProcessLogOptionKW::propLockBackgroundWindows))
        LockBackgroundWindows();

    if (running) {
        FStatus = TProcessLogFormStatusKW::frstShow;
        btnCloseOrCancel->setText(QStringLiteral("Cancel"));
        btnCloseOrCancel->setDefault(false);
        show();
        return;
    }
    FStatus = TProcessLogFormStatusKW::frstDispResults;
    // Qt applies a change of modality only when a window is shown anew, so the progress window is
    // hidden before it returns with the results.
    hide();
    pnlButton->setVisible(true);
    btnCloseOrCancel->setText(QStringLiteral("Ok"));
    btnCloseOrCancel->setDefault(true);
    if (options.Contains(TProcessLogOptionKW::propHistoryVisible) && lvHistory->topLevelItemCount() > 0)
        lvHistory->scrollToItem(lvHistory->topLevelItem(lvHistory->topLevelItemCount() - 1));
    if (options.Contains(TProcessLogOptionKW::propNeverGetModal)) {
        show();
    } else {
        // Clears the result of an earlier showing, which FormClose also looks at.
        setResult(0);
        S_ShowModal(*this);
    }
}

void TfrmProcessLogKW::HideForm()
{
    // The other windows are enabled before this one disappears, so that one of them can take over
    // the activation.
    UnlockBackgroundWindows();
    FStatus = TProcessLogFormStatusKW::frstHidden;
    hide();
}

void TfrmProcessLogKW::LockBackgroundWindows()
{
    // ShowForm can run twice for one process, at the start and for the results. A second pass
    // would overwrite the remembered foreground window, so it is skipped while the lock holds.
    if (FLocked)
        return;
    FForegroundWindow = QApplication::activeWindow();
    // Hidden windows and those already disabled are left out, so they are not in the list that is
    // enabled again later. Windows opened after this point are not locked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            FDisabledWindows.append(w);
        }
    FLocked = true;
}

// Only the windows this form disabled are enabled again: one disabled for another reason stays so.
void TfrmProcessLogKW::UnlockBackgroundWindows()
{
    if (!FLocked)
        return;
    // The list holds QPointers, which turn null when a window is destroyed during the process;
    // such entries are skipped.
    for (const QPointer<QWidget>& w : std::as_const(FDisabledWindows))
        if (w)
            w->setEnabled(true);
    FDisabledWindows.clear();
    if (FForegroundWindow) {
        FForegroundWindow->raise();
        FForegroundWindow->activateWindow();
    }
    FForegroundWindow.clear();
    FLocked = false;
}

// Rebuilds the records in row order. The time comes from StampRole and not from the column's text,
// which is in the locale's format and would not suit the saved history.
std::vector<TProcessLogRecordKW> TfrmProcessLogKW::HistoryRecords() const
{
    std::vector<TProcessLogRecordKW> records;
    records.reserve(size_t(lvHistory->topLevelItemCount()));
    for (int i = 0; i < lvHistory->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvHistory->topLevelItem(i);
        records.push_back({item->text(0), item->data(1, StampRole).toString(), Kind(item->data(0, KindRole).toInt())});
    }
    return records;
}

void TfrmProcessLogKW::AddHistoryRow(const QString& AText, const QString& ADateTime, Kind AType)
{
    // The stamp is stored as "dd.MM.yy hh:mm:ss"; the years are those of this and the last century.
    QDateTime stamp = WallClockFromString(ADateTime, QStringLiteral("dd.MM.yy hh:mm:ss"));
    // A two-digit year read as 1924 becomes 2024, while one read as 1987 stays. The stamps
    // therefore cover 1950 to 2049.
    if (stamp.isValid() && stamp.date().year() < 1950)
        stamp = stamp.addYears(100);
    // A stamp that can't be parsed, such as the empty one of a line read back without a time, is
    // shown just as it came.
    auto* item = new QTreeWidgetItem(lvHistory, {AText, stamp.isValid() ? S_LocaleDateTimeText(stamp) : ADateTime});
    item->setData(0, KindRole, int(AType));
    item->setData(1, StampRole, ADateTime);
    // A longer text widens its column (the list scrolls sideways) instead of being cut off.
    int textWidth = 0;
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    for (const QString& line : AText.split(lineBreak))
        textWidth = std::max(textWidth, lvHistory->fontMetrics().horizontalAdvance(line));
    // Only the widest line of a text with several lines counts. The icon in front of the text and
    // 16 pixels of margin are added to it.
    const int needed = textWidth + lvHistory->style()->pixelMetric(QStyle::PM_SmallIconSize) + 16;
    if (needed > lvHistory->columnWidth(0)) {
        lvHistory->setColumnWidth(0, needed);
        // The window grows with it, so the time column stays in view.
        layout()->activate();
        // Widens the window by what the two columns exceed the visible list, plus 4 pixels.
        // Columns of 400 and 130 in a viewport of 380 ask for 154 more. The layout was activated
        // just before so that the viewport width is up to date.
        S_WidenWindowTo(*this, width() + lvHistory->columnWidth(0) + lvHistory->columnWidth(1) -
                                   lvHistory->viewport()->width() + 4);
    }
    item->setIcon(0, FKindIcons[int(AType)]);
    lvHistory->scrollToItem(item);
    // The newest row becomes the current one, which is the row that the Show Text entry opens.
    lvHistory->setCurrentItem(item);
}

void TfrmProcessLogKW::ClearHistory()
{
    lvHistory->clear();
}

// The controller's status, not the caption, decides what the click means. During a run it only
// passes the request on and leaves the window open; otherwise it closes the dialog.
void TfrmProcessLogKW::btnCloseOrCancelClick()
{
    if (FController.Status() == TProcessLogStatusKW::prstRunning)
        FController.UserCancelProcess();
    else
        accept();
}

// Esc arrives here. During a run it counts as a click on Cancel if propCanCancel is set and is
// ignored if not, so the window can't vanish by Esc alone.
void TfrmProcessLogKW::reject()
{
    if (FController.Status() != TProcessLogStatusKW::prstRunning)
        QDialog::reject();
    else if (FController.Options().Contains(TProcessLogOptionKW::propCanCancel))
        btnCloseOrCancelClick();
}

// QDialog sends both accept and reject through here, so the background windows are released
// whichever way the dialog ends, and before it closes.
void TfrmProcessLogKW::done(int r)
{
    UnlockBackgroundWindows();
    QDialog::done(r);
}

void TfrmProcessLogKW::closeEvent(QCloseEvent* e)
{
    FormClose(e);
}

// During a run the event must not reach QDialog::closeEvent, which calls reject and would thereby
// cancel the process. The close box thus hides the window, where Esc cancels.
void TfrmProcessLogKW::FormClose(QCloseEvent* e)
{
    if (FController.Status() != TProcessLogStatusKW::prstRunning) {
        QDialog::closeEvent(e);
        return;
    }
    // A running process keeps its window: at most it is hidden, and the process goes on.
    e->ignore();
    if (FController.Options().Contains(TProcessLogOptionKW::propCanCancel) || result() == QDialog::Accepted)
        FController.HideProcessForm();
    else
        setResult(0);
}

bool TfrmProcessLogKW::eventFilter(QObject* watched, QEvent* e)
{
    // The panel's event is only observed: the base class's answer is returned, so the panel still
    // handles its own resize.
    if (watched == pnlAVI && e->type() == QEvent::Resize)
        FormResize();
    return QDialog::eventFilter(watched, e);
}

void TfrmProcessLogKW::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The wrapped description needs more lines in a narrow window: the window's minimum height follows,
    // so the panels below never overlap.
    if (QLayout* l = layout(); l && l->hasHeightForWidth()) {
        const int needed = std::max(l->totalMinimumSize().height(), l->totalHeightForWidth(width()));
        // Setting the minimum can resize the window and lead back into this method. The comparison
        // ends that chain as soon as the value is settled.
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
}

// Centres the animation: in a panel of 380 by 68 the standard one lands at 54, 4. A movie wider
// than the panel starts at the left edge and is cut off on the right.
void TfrmProcessLogKW::FormResize()
{
    const int free = pnlAVI->width() - Animate->width();
    Animate->move(free >= 0 ? free / 2 : 0, (pnlAVI->height() - Animate->height()) / 2);
}

// The animation plays only while the window is active. Coming back to the window restarts it only
// if the process is still running, so a finished one stays still.
void TfrmProcessLogKW::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !FController.Options().Contains(TProcessLogOptionKW::propAVIVisible))
        return;
    if (!isActiveWindow())
        Animate->Stop();
    else if (FController.Status() == TProcessLogStatusKW::prstRunning)
        Animate->Play();
}

// Serves both the double click and the Show Text entry, so it works on the current row. The boxes
// are not called through the controller, whose methods of the same names would add the text to the
// history again.
void TfrmProcessLogKW::lvHistoryDblClick()
{
    const QTreeWidgetItem* item = lvHistory->currentItem();
    if (!item)
        return;
    const QString text = item->text(0);
    switch (Kind(item->data(0, KindRole).toInt())) {
    case Kind::hdtNormal:
        S_IBox(text);
        break;
    case Kind::hdtWarning:
        S_WBox(text);
        break;
    case Kind::hdtError:
        S_EBox(text);
        break;
    }
}

void TfrmProcessLogKW::mnuPopSaveToFilePopup()
{
    // Saving is offered only once the results are displayed; until then the history may still
    // grow.
    mnuSaveToFile->setEnabled(FStatus == TProcessLogFormStatusKW::frstDispResults);
}

void TfrmProcessLogKW::mnuSaveToFileClick()
{
    if (FStatus == TProcessLogFormStatusKW::frstDispResults)
        FController.SaveHistory(true);
}
