#pragma once
// The tree that shows a log-message list while a long process fills it and afterwards: one node per
// message below its parent's node, a picture per result, the message's text lines as leaf nodes, and
// selection and collapsing by level so the running step stays in view without the tree growing out of it.
//
// The view listens to the five events of the list it shows; that list is either its own or one the
// process owns, which must outlive the view or be replaced first.
#include "logging/kwLogTreeMsg.h"
#include "utils/kwEnumSet.h"

#include <QHash>
#include <QIcon>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

enum class TAddLogMessagesToTreeKW : quint8 { amAddInfo, amAddWarning, amAddError };
using TAddLogMessagesToTreeSetKW = TEnumSetKW<TAddLogMessagesToTreeKW>;

using TOnGetLogTreeNodeTexEventKW = std::function<void(TLogTreeMessageKW* ALogTreeMessage, QString& ANodeText)>;

class TLogTreeKW : public QTreeWidget
{
public:
    // Picture indexes of the nodes.
    static constexpr int ImgInfo = 0;
    static constexpr int ImgWarning = 1;
    static constexpr int ImgError = 2;
    static constexpr int ImgMessage = 3;
    static constexpr int ImgRunning = 4;

    explicit TLogTreeKW(QWidget* AOwner = nullptr);
    ~TLogTreeKW() override;

    TOnGetLogTreeNodeTexEventKW OnGetLogTreeNodeText;
    // After every node change, with the message concerned; nullptr after clearing.
    TLogTreeMessageEventKW OnChangeLogs;
    TLogTreeStatusTextEventKW OnUpdateStatusText;
    // Messages down to ExpandAndCollapseLevel are selected as they arrive, which opens the way to them;
    // finishing a message at ExpandLevel folds its branch, and the branch of a message at ExpandLevel that
    // arrives finished (a log read from its file) stays folded.
    int ExpandLevel = 3;
    int ExpandAndCollapseLevel = 4;
    TAddLogMessagesToTreeSetKW AddLogMessagesToTree{
        TAddLogMessagesToTreeKW::amAddInfo, TAddLogMessagesToTreeKW::amAddWarning, TAddLogMessagesToTreeKW::amAddError};

    // The shown list; a view without one creates and owns a list of its own.
    TLogTreeMessageListKW& LogList();
    // Shows ALogList (owned by the caller) and rebuilds the tree from it; nullptr shows nothing.
    void SetLogList(TLogTreeMessageListKW* ALogList);
    bool OwnsLogList() const { return FOwnedList != nullptr; }

    QTreeWidgetItem* GetTreeNodeByLogMessage(const TLogTreeMessageKW* ALogMessage) const;
    // The message a node shows; nullptr for a text-line node.
    static TLogTreeMessageKW* LogMessageOfNode(const QTreeWidgetItem* ANode);
    // The picture index of a node, -1 for none.
    static int ImageIndexOfNode(const QTreeWidgetItem* ANode);
    const QList<QIcon>& Images() const { return FImages; }

private:
    void BindList(TLogTreeMessageListKW* AList);
    void UnbindList();
    void ClearNodes();
    void Rebuild();
    void AddNode(TLogTreeMessageKW* AMessage, bool ANotifyGUI);
    void UpdateNode(QTreeWidgetItem* ANode, TLogTreeMessageKW* AMessage);
    void SetImage(QTreeWidgetItem* ANode, int AIndex);
    void SelectNode(QTreeWidgetItem* ANode);
    void SelectPendingNode();
    void MessageChanged(TLogTreeMessageKW* AMessage);
    void MessageFinalized(TLogTreeMessageKW* AMessage);
    void FireChangeLogs(TLogTreeMessageKW* AMessage);

    QList<QIcon> FImages;
    TLogTreeMessageListKW* FLogList = nullptr;
    std::unique_ptr<TLogTreeMessageListKW> FOwnedList;
    QHash<const TLogTreeMessageKW*, QTreeWidgetItem*> FNodes;
    // Selecting a node lays out the whole tree: on screen, a burst of messages selects at most every
    // SelectIntervalMs, the newest node last.
    static constexpr int SelectIntervalMs = 100;
    QTreeWidgetItem* FPendingSelect = nullptr;
    QElapsedTimer FLastSelect;
    QTimer FSelectTimer;
};
