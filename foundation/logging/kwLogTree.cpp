/*
 * Mirrors a message list as a tree widget: the list's events arrive here, and a hash from message
 * to node finds the row each one concerns. Adding a message creates its node, may select it, which
 * opens its ancestors, and hangs its text lines below it; finishing a message may fold its branch.
 * On a visible tree selections are rate limited through one pending node and a single-shot timer.
 * Parents must be announced before their children, because a node whose parent is not in the hash
 * lands at the top level.
 */
#include "application/kwLook.h"
#include "logging/kwLogTree.h"

#include "utils/kwWinAPI.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace {

using Result = TLogTreeMessageResultKW;

// Holds the message's address. Text-line nodes leave it unset, which is how LogMessageOfNode comes
// to return nullptr for them.
constexpr int MessageRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

int NodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

void CollapseSubtree(QTreeWidgetItem* node)
{
    // The descendants are folded too, so reopening the branch later shows only its direct
    // children.
    node->setExpanded(false);
    for (int i = 0; i < node->childCount(); ++i)
        CollapseSubtree(node->child(i));
}

// Whether AMessage (at ALevel) lies below a finished message at the level AExpandLevel: finishing that
// message folded its branch, so a tree filled from a finished log (read from its file) shows it folded too.
bool InFinishedBranchAt(const TLogTreeMessageKW* AMessage, int ALevel, int AExpandLevel)
{
    if (ALevel <= AExpandLevel)
        return false;
    const TLogTreeMessageKW* m = AMessage;
    // With AExpandLevel 3, a message at level 5 climbs two parents and is judged by the status of
    // its ancestor at level 3.
    for (int level = ALevel; m && level > AExpandLevel; --level)
        m = m->Parent();
    return m && m->LogStatus() == TLogTreeMessageStatusKW::ltsFinished;
}

bool ShowsTextOf(TAddLogMessagesToTreeSetKW filter, Result result)
{
    switch (result) {
    // A message without a result, such as a process that has just started, is filtered like
    // information.
    case Result::ltrNone:
    case Result::ltrInfo:
        return filter.Contains(TAddLogMessagesToTreeKW::amAddInfo);
    case Result::ltrWarning:
        return filter.Contains(TAddLogMessagesToTreeKW::amAddWarning);
    case Result::ltrError:
        return filter.Contains(TAddLogMessagesToTreeKW::amAddError);
    }
    return false;
}

} // namespace

TLogTreeKW::TLogTreeKW(QWidget* AOwner) : QTreeWidget(AOwner)
{
    // The order of these names must match the constants ImgInfo to ImgRunning, which SetImage uses
    // as indexes into FImages.
    for (const char* name :
         {"dialog-information", "dialog-warning", "dialog-error", "view-list", "media-playback-start"})
        FImages.append(S_ThemeIcon(QLatin1String(name)));
    setHeaderHidden(true);
    setColumnCount(1);
    // Long messages keep their full text: the column follows the widest row and the tree scrolls sideways.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FSelectTimer.setSingleShot(true);
    connect(&FSelectTimer, &QTimer::timeout, this, [this] { SelectPendingNode(); });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the tree loses the focus.
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
}

TLogTreeKW::~TLogTreeKW()
{
    // The handlers capture this view, and a list owned by the caller may go on logging after the
    // view is gone.
    UnbindList();
}

TLogTreeMessageListKW& TLogTreeKW::LogList()
{
    // The own list is made on the first request only, so a view that is given a list beforehand
    // never creates one. After SetLogList(nullptr) a call here creates one again.
    if (!FLogList) {
        FOwnedList = std::make_unique<TLogTreeMessageListKW>();
        BindList(FOwnedList.get());
    }
    return *FLogList;
}

void TLogTreeKW::SetLogList(TLogTreeMessageListKW* ALogList)
{
    if (ALogList != FLogList) {
        // The list shown so far may outlive the view: it must not call into it any more.
        UnbindList();
        if (FOwnedList) {
            // The nodes go first, since they hold plain pointers to messages that the owned list
            // deletes with itself.
            ClearNodes();
            FOwnedList.reset();
        }
        if (ALogList)
            BindList(ALogList);
    }
    Rebuild();
}

void TLogTreeKW::BindList(TLogTreeMessageListKW* AList)
{
    FLogList = AList;
    // Assigning replaces the handler that was there, so a list serves one view at a time.
    AList->OnAddLogMessage = [this](TLogTreeMessageKW* m, bool notify) { AddNode(m, notify); };
    AList->OnUpdateStatusText = [this](const QString& text) {
        if (OnUpdateStatusText)
            OnUpdateStatusText(text);
    };
    AList->OnChangeLogMessage = [this](TLogTreeMessageKW* m) { MessageChanged(m); };
    AList->OnFinalizeLogMessage = [this](TLogTreeMessageKW* m) { MessageFinalized(m); };
    AList->OnClearLogMessages = [this](TLogTreeMessageListKW*) {
        ClearNodes();
        FireChangeLogs(nullptr);
    };
}

void TLogTreeKW::UnbindList()
{
    if (!FLogList)
        return;
    FLogList->OnAddLogMessage = nullptr;
    FLogList->OnUpdateStatusText = nullptr;
    FLogList->OnChangeLogMessage = nullptr;
    FLogList->OnFinalizeLogMessage = nullptr;
    FLogList->OnClearLogMessages = nullptr;
    FLogList = nullptr;
}

void TLogTreeKW::ClearNodes()
{
    const TNoRepaintKW noRepaint(*this);
    // The pending node is about to be deleted by clear(); forgetting it and stopping the timer
    // keeps SelectPendingNode from reaching a node that no longer exists.
    FPendingSelect = nullptr;
    FSelectTimer.stop();
    FNodes.clear();
    clear();
}

void TLogTreeKW::Rebuild()
{
    const TNoRepaintKW noRepaint(*this);
    ClearNodes();
    if (!FLogList)
        return;
    // Replays the messages as if they were arriving now. List order suits this, because a message
    // is stored after its parent.
    for (int i = 0; i < FLogList->LogTreeMessagesCount(); ++i)
        AddNode(FLogList->LogTreeMessages(i), true);
}

QTreeWidgetItem* TLogTreeKW::GetTreeNodeByLogMessage(const TLogTreeMessageKW* ALogMessage) const
{
    return FNodes.value(ALogMessage);
}

TLogTreeMessageKW* TLogTreeKW::LogMessageOfNode(const QTreeWidgetItem* ANode)
{
    return ANode ? static_cast<TLogTreeMessageKW*>(ANode->data(0, MessageRole).value<void*>()) : nullptr;
}

int TLogTreeKW::ImageIndexOfNode(const QTreeWidgetItem* ANode)
{
    const QVariant v = ANode ? ANode->data(0, ImageRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TLogTreeKW::AddNode(TLogTreeMessageKW* AMessage, bool ANotifyGUI)
{
    // A root message has a null parent, which is not in the hash, so the lookup gives nullptr and
    // the node goes to the top level.
    QTreeWidgetItem* parentNode = FNodes.value(AMessage->Parent());
    auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(this);
    node->setData(0, MessageRole, QVariant::fromValue(static_cast<void*>(AMessage)));
    FNodes.insert(AMessage, node);
    UpdateNode(node, AMessage);
    if (ANotifyGUI) {
        const int level = NodeLevel(node);
        // This amounts to a level no deeper than the larger of the two settings: with the defaults
        // 3 and 4, levels 0 to 4 are selected.
        if ((level <= ExpandLevel || (level > ExpandLevel && level <= ExpandAndCollapseLevel)) &&
            !InFinishedBranchAt(AMessage, level, ExpandLevel))
            SelectNode(node);
    }
    // The filter is applied once, with the result the message has on arrival; a later change of
    // result updates title and picture but adds or removes no text lines.
    if (ShowsTextOf(AddLogMessagesToTree, AMessage->LogResult()))
        for (const QString& line : AMessage->LogMessage())
            SetImage(new QTreeWidgetItem(node, {line}), ImgMessage);
    FireChangeLogs(AMessage);
}

void TLogTreeKW::UpdateNode(QTreeWidgetItem* ANode, TLogTreeMessageKW* AMessage)
{
    QString text = AMessage->LogTitle();
    if (OnGetLogTreeNodeText)
        OnGetLogTreeNodeText(AMessage, text);
    ANode->setText(0, text);
    int image = -1;
    switch (AMessage->LogResult()) {
    case Result::ltrInfo:
        image = ImgInfo;
        break;
    case Result::ltrWarning:
        image = ImgWarning;
        break;
    case Result::ltrError:
        image = ImgError;
        break;
    case Result::ltrNone:
        break;
    }
    // A finished process log without a result is not shown as running: it no longer is.
    if (image < 0 && AMessage->LogType() == TLogTreeMessageTypeKW::lttProcessLog &&
        AMessage->LogStatus() == TLogTreeMessageStatusKW::ltsRunning)
        image = ImgRunning;
    SetImage(ANode, image);
}

void TLogTreeKW::SetImage(QTreeWidgetItem* ANode, int AIndex)
{
    ANode->setIcon(0, AIndex >= 0 ? FImages.at(AIndex) : QIcon());
    // An unset value stands for no picture, and ImageIndexOfNode turns it back into -1.
    ANode->setData(0, ImageRole, AIndex >= 0 ? QVariant(AIndex) : QVariant());
}

void TLogTreeKW::SelectNode(QTreeWidgetItem* ANode)
{
    // A newer node simply replaces one still waiting, so of a burst only the last is selected.
    FPendingSelect = ANode;
    // Off screen nothing is laid out, and callers read the selection at once.
    if (!isVisible() || !FLastSelect.isValid() || FLastSelect.elapsed() >= SelectIntervalMs) {
        SelectPendingNode();
        return;
    }
    // Waits only for the rest of the interval: 30 ms after the last selection the timer gets 70
    // ms.
    if (!FSelectTimer.isActive())
        FSelectTimer.start(int(SelectIntervalMs - FLastSelect.elapsed()));
}

void TLogTreeKW::SelectPendingNode()
{
    // The pending node is taken and the timer stopped before the tree is touched, so a direct call
    // from SelectNode is not followed by a late timer run for the same node.
    QTreeWidgetItem* node = FPendingSelect;
    FPendingSelect = nullptr;
    FSelectTimer.stop();
    if (!node)
        return;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
    // Counting starts after the layout work, so a slow layout does not use up the pause before the
    // next selection.
    FLastSelect.start();
}

void TLogTreeKW::MessageChanged(TLogTreeMessageKW* AMessage)
{
    if (QTreeWidgetItem* node = FNodes.value(AMessage))
        UpdateNode(node, AMessage);
    FireChangeLogs(AMessage);
}

void TLogTreeKW::MessageFinalized(TLogTreeMessageKW* AMessage)
{
    QTreeWidgetItem* node = FNodes.value(AMessage);
    // Only a message exactly at ExpandLevel folds: shallower ones stay open, and deeper ones are
    // folded along with their ancestor.
    if (!node || NodeLevel(node) != ExpandLevel)
        return;
    const TNoRepaintKW noRepaint(*this);
    CollapseSubtree(node);
    // A selection still waiting for its turn would open the folded branch again (its last memory or script
    // line): the finished message is selected in its place.
    for (QTreeWidgetItem* p = FPendingSelect; p; p = p->parent())
        if (p == node) {
            FPendingSelect = node;
            break;
        }
}

void TLogTreeKW::FireChangeLogs(TLogTreeMessageKW* AMessage)
{
    if (OnChangeLogs)
        OnChangeLogs(AMessage);
}
