/*
 * Builds a fresh tree widget from a chosen XML log and opens a selected message's text in a modal
 * memo window. Init runs the file dialog and passes the path to LoadLogFile, which callers can
 * also use directly. FLogTree is null until the first load, so the menu handlers test it first.
 * Expand All and Collapse All stay disabled until a load has finished, while Show Details is
 * worked out again from the current node each time the menu opens or a node is activated.
 */
#include "fLogTreeViewer.h"

#include "application/kwDialogUtils.h"
#include "editors/kwFrmMem.h"
#include "logging/kwLogTree.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QDateTime>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// Drops the fraction of a second, and lets minutes and seconds wrap at 60 but not hours. 3,725,900
// ms gives 3725 s, so 1 hour, 62 % 60 = 2 minutes and 5 seconds: "01:02:05". The width of 2 is a
// minimum, so 100 hours prints with three digits.
QString HMS(qint64 AMilliSec)
{
    const qint64 s = AMilliSec / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TfrmLogTreeViewer::TfrmLogTreeViewer(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmLogTreeViewer"));
    setWindowTitle(QStringLiteral("Tree Log Viewer"));
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);

    gbFileName = new TGroupBoxKW(this);
    gbFileName->setObjectName(QStringLiteral("gbFileName"));
    gbFileName->SetCaption(QStringLiteral("File Name: "));
    auto* group = new QVBoxLayout(gbFileName);
    group->setContentsMargins(5, 5, 5, 5);
    pnlProcessStatusTree = new TPanelKW(gbFileName);
    pnlProcessStatusTree->setObjectName(QStringLiteral("pnlProcessStatusTree"));
    pnlProcessStatusTree->setBackgroundRole(QPalette::Base);
    pnlProcessStatusTree->setAutoFillBackground(true);
    // Stays empty until LoadLogFile puts the tree into it.
    auto* treeLayout = new QVBoxLayout(pnlProcessStatusTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    group->addWidget(pnlProcessStatusTree);
    root->addWidget(gbFileName, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("PanelKW1"));
    btnCancel = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);

    mnuPopupLogTree = new QMenu(this);
    mnuPopupLogTree->setObjectName(QStringLiteral("mnuPopupLogTree"));
    mnuLogTree_ShowDetails = mnuPopupLogTree->addAction(QStringLiteral("Show Details"));
    mnuLogTree_ShowDetails->setObjectName(QStringLiteral("mnuLogTree_ShowDetails"));
    mnuLogTree_ShowDetails->setShortcut(QKeySequence(Qt::Key_Return));
    mnuLogTree_ShowDetails->setStatusTip(QStringLiteral("Shows details for the selected item"));
    mnuPopupLogTree->addSeparator()->setObjectName(QStringLiteral("mnuLogTree_N1"));
    mnuLogTree_ExpandAll = mnuPopupLogTree->addAction(QStringLiteral("Expand All"));
    mnuLogTree_ExpandAll->setObjectName(QStringLiteral("mnuLogTree_ExpandAll"));
    mnuLogTree_ExpandAll->setStatusTip(QStringLiteral("Expands all log tree items"));
    mnuLogTree_CollapseAll = mnuPopupLogTree->addAction(QStringLiteral("Collapse All"));
    mnuLogTree_CollapseAll->setObjectName(QStringLiteral("mnuLogTree_CollapseAll"));
    mnuLogTree_CollapseAll->setStatusTip(QStringLiteral("Collapse all log tree items"));
    // There is no tree to act on yet. LoadLogFile enables the last two, mnuPopupLogTreePopup
    // decides on the first.
    for (QAction* a : {mnuLogTree_ShowDetails, mnuLogTree_ExpandAll, mnuLogTree_CollapseAll})
        a->setEnabled(false);
    connect(mnuPopupLogTree, &QMenu::aboutToShow, this, [this] { mnuPopupLogTreePopup(); });
    connect(mnuLogTree_ShowDetails, &QAction::triggered, this, [this] { S_ShowErrors([this] { mnuLogTree_ShowDetailsClick(); }); });
    connect(mnuLogTree_ExpandAll, &QAction::triggered, this, [this] { mnuLogTree_ExpandAllClick(); });
    connect(mnuLogTree_CollapseAll, &QAction::triggered, this, [this] { mnuLogTree_CollapseAllClick(); });

    const QFontMetrics fm(font());
    // Sized from the font, about 100 characters by 32 lines, so the window grows with a larger
    // font.
    resize(fm.averageCharWidth() * 100, fm.lineSpacing() * 32);
}

// For a title "Load" started at 14:05:09 that ran 65,000 ms and has text, the result is "Load
// 14:05:09 [00:01:05] !Msg!".
QString TfrmLogTreeViewer::LogNodeText(const TLogTreeMessageKW& AMessage)
{
    QString text = AMessage.LogTitle() + u' ' + S_DateTimeToQDateTime(AMessage.StartDate()).toString(QStringLiteral("hh:mm:ss"));
    const qint64 ms = AMessage.DurationInMilliSec();
    // 999 ms adds nothing, since HMS would show it as 00:00:00.
    if (ms >= 1000)
        text += QStringLiteral(" [") + HMS(ms) + u']';
    if (!AMessage.LogMessage().isEmpty())
        text += QStringLiteral(" !Msg!");
    return text;
}

bool TfrmLogTreeViewer::Init(TTreeLogViewerMode AMode)
{
    FMode = AMode;
    setWindowTitle(QStringLiteral("Extraction Log Viewer"));
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkOpen;
    r.Title = QStringLiteral("Open Extraction LogFile ...");
    r.DefaultExt = QStringLiteral("xml");
    r.NameFilters = S_FileDialogNameFilters(QStringLiteral("Extraction LogFile (*.xml)|*.xml"));
    // Without program settings the request keeps its default directory.
    if (TalvexProgSetting)
        r.Directory = TalvexProgSetting->RepoExtractAutoLogSavePath(true);
    r.CanAccept = [](const QString& APath) { return QFileInfo::exists(APath); };
    const std::optional<QString> file = S_RunFileDialog(r);
    // No value and an empty path both count as cancelled; a log loaded earlier then stays on show.
    if (!file || file->isEmpty())
        return false;
    LoadLogFile(*file);
    return true;
}

void TfrmLogTreeViewer::LoadLogFile(const QString& AFileName)
{
    FLogFileName = AFileName;
    // Deleting the widget also takes it out of the panel's layout and drops its signal
    // connections, so each load starts with exactly one tree. On the first load the pointer is
    // null and the delete does nothing.
    delete FLogTree;
    FLogTree = new TLogTreeKW(pnlProcessStatusTree);
    FLogTree->setObjectName(QStringLiteral("LogTree"));
    FLogTree->setFrameShape(QFrame::NoFrame);
    FLogTree->header()->setStretchLastSection(true);
    FLogTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FLogTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { mnuPopupLogTree->popup(FLogTree->viewport()->mapToGlobal(APos)); });
    // A node can be activated without the menu having opened, so the state of Show Details may
    // belong to another node and is refreshed before it is tested.
    connect(FLogTree, &QTreeWidget::itemActivated, this, [this] {
        mnuPopupLogTreePopup();
        if (mnuLogTree_ShowDetails->isEnabled())
            S_ShowErrors([this] { mnuLogTree_ShowDetailsClick(); });
    });
    pnlProcessStatusTree->layout()->addWidget(FLogTree);
    {
        FLogTree->setUpdatesEnabled(false);
        // The destructor turns painting back on at the end of the block, also when the load
        // throws; otherwise the tree would stay frozen.
        struct Resume
        {
            QWidget* Tree;
            ~Resume() { Tree->setUpdatesEnabled(true); }
        } resume{FLogTree};
        // The message kinds, levels and text callback are set before the file is read, so they
        // already apply when loading starts.
        FLogTree->AddLogMessagesToTree = {TAddLogMessagesToTreeKW::amAddInfo, TAddLogMessagesToTreeKW::amAddWarning,
                                          TAddLogMessagesToTreeKW::amAddError};
        // Folded as the extraction wizard's own log shows the run: its steps, each step's details on demand.
        FLogTree->ExpandLevel = 1;
        FLogTree->ExpandAndCollapseLevel = 10;
        FLogTree->OnGetLogTreeNodeText = [](TLogTreeMessageKW* AMessage, QString& AText) {
            // Without a message AText keeps the value it came in with.
            if (AMessage)
                AText = LogNodeText(*AMessage);
        };
        FLogTree->LogList().LoadFromXMLFile(AFileName);
    }
    gbFileName->SetCaption(QStringLiteral("File Name: ") + FLogFileName);
    mnuLogTree_ExpandAll->setEnabled(true);
    mnuLogTree_CollapseAll->setEnabled(true);
}

// The node is tested first, so LogMessageOfNode is not called here for an empty selection; a node
// that carries no message disables the item too.
void TfrmLogTreeViewer::mnuPopupLogTreePopup()
{
    const QTreeWidgetItem* node = FLogTree ? FLogTree->currentItem() : nullptr;
    mnuLogTree_ShowDetails->setEnabled(node && TLogTreeKW::LogMessageOfNode(node));
}

// Looks the message up again instead of relying on the menu state, and does nothing when there is
// none.
void TfrmLogTreeViewer::mnuLogTree_ShowDetailsClick()
{
    const TLogTreeMessageKW* msg = FLogTree ? TLogTreeKW::LogMessageOfNode(FLogTree->currentItem()) : nullptr;
    if (!msg)
        return;
    TfrmMemoEditor editor;
    editor.Init(msg->GetMessageAsText(), true);
    editor.setWindowTitle(QStringLiteral("Details of: ") + msg->LogTitle());
    S_ShowModal(editor);
}

void TfrmLogTreeViewer::mnuLogTree_ExpandAllClick()
{
    if (!FLogTree)
        return;
    // Holds back painting so that a large tree is drawn once, after all nodes are open.
    FLogTree->setUpdatesEnabled(false);
    FLogTree->expandAll();
    FLogTree->setUpdatesEnabled(true);
}

void TfrmLogTreeViewer::mnuLogTree_CollapseAllClick()
{
    if (FLogTree)
        FLogTree->collapseAll();
}
