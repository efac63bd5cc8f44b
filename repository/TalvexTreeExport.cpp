// The branch walk and the two tree exporters.
#include "TalvexTreeExport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwProcessLog.h"
#include "utils/kwError.h"

#include <QFile>
#include <QStringEncoder>

using TEntList = TEntityObjListSQLHelperKW;

namespace {

// A null value counts as no; otherwise the stored text must equal the enumeration's code for yes.
bool IsYes(TAttributeLinkObjKW* AValue)
{
    return !AValue->IsNull() && AValue->AsString() == TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes);
}

// An open that fails, a short write and a failed flush all end in the same error, which carries
// the file's own error text. The file is opened without text translation, so the CR LF ends built
// by the callers reach the disk unchanged.
void WriteFile(const QString& AFileName, const QByteArray& ABytes)
{
    QFile file(AFileName);
    // The file is written out before the caller says "written": a full disk shows at the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ABytes) != ABytes.size() || !file.flush())
        SchemabankError(QStringLiteral("Cannot write the file ") + AFileName + QStringLiteral(": ") +
                        file.errorString());
}

// A small element tree rendered with two blanks of indentation per level.
struct XmlElement
{
    // Written as it is, without escaping, so it must already be a valid XML name; the same holds
    // for the attribute keys.
    QString Name;
    QList<std::pair<QString, QString>> Attributes;
    // Held by pointer, so an element returned by Add stays at its address while its parent gains
    // further children.
    std::vector<std::unique_ptr<XmlElement>> Children;

    // Returns the new child, still owned by this element, so that nested elements can be built by
    // chaining calls.
    XmlElement* Add(const QString& AName, QList<std::pair<QString, QString>> AAttributes)
    {
        Children.push_back(std::make_unique<XmlElement>());
        Children.back()->Name = AName;
        Children.back()->Attributes = std::move(AAttributes);
        return Children.back().get();
    }

    // Escapes character by character, so an ampersand it has just written is never escaped again.
    // Tab, line feed and carriage return become character references, because an XML reader would
    // otherwise normalize them to blanks inside an attribute value.
    static QString Escaped(const QString& AText)
    {
        QString out;
        for (QChar c : AText) {
            switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '\t':
                out += QStringLiteral("&#9;");
                break;
            case '\n':
                out += QStringLiteral("&#10;");
                break;
            case '\r':
                out += QStringLiteral("&#13;");
                break;
            default:
                // XML 1.0 does not allow the remaining control characters, so they are dropped.
                // Both halves of a surrogate pair lie above this limit and pass through unchanged.
                if (c.unicode() >= 0x20)
                    out += c;
            }
        }
        return out;
    }

    // Each level adds two blanks, so an element at level 2 starts after four. An element without
    // children is closed in its own tag.
    void Render(QString& AOut, int ALevel) const
    {
        AOut += QString(ALevel * 2, u' ') + u'<' + Name;
        for (const auto& [key, value] : Attributes)
            AOut += u' ' + key + QStringLiteral("=\"") + Escaped(value) + u'"';
        if (Children.empty()) {
            AOut += QStringLiteral("/>\r\n");
            return;
        }
        AOut += QStringLiteral(">\r\n");
        for (const auto& child : Children)
            child->Render(AOut, ALevel + 1);
        AOut += QString(ALevel * 2, u' ') + QStringLiteral("</") + Name + QStringLiteral(">\r\n");
    }
};

} // namespace

// ---- the walk

TDD_TreeNodeExporterBase::TDD_TreeNodeExporterBase() : FPC(std::make_unique<TProcessLogKW>()) {}

TDD_TreeNodeExporterBase::~TDD_TreeNodeExporterBase()
{
    FPC->HideProcessForm();
}

// The walk asks this on entering a node, so the tables and views of a node already begun are still
// exported after a cancel.
bool TDD_TreeNodeExporterBase::TerminatedByUser() const
{
    return FPC->Status() == TProcessLogStatusKW::prstUserCanceled;
}

// Stores the options before the walk, which reads them at each node. The path is cleared because a
// walk ended by an exception leaves its node ids behind. Derived exporters reset their own results
// first and then call this method, as the walk fills those results. The start node is passed
// without a parent.
void TDD_TreeNodeExporterBase::RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                                         const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter,
                                         bool AIncludeTables, bool AIncludeViews)
{
    FPC->ResetProcess();
    FPC->SetTitle(ATitle);
    FPC->SetDescription(ADesc);
    FPC->RunProcess();
    FDD_TreeNodeClass_IDFilter = ADD_TreeNodeClass_IDFilter;
    FIncludeTables = AIncludeTables;
    FIncludeViews = AIncludeViews;
    FPath.clear();
    ExportSubTree(ATreeNode, nullptr);
}

// Visits depth first: the node, its tables, its views, then its child nodes. AParentNode is the
// nearest exported ancestor, not necessarily the direct one, and is null when there is none. Each
// BeginChildLevel that returned true is matched by one EndChildLevel with the same arguments,
// which the level count of the text exporter depends on.
void TDD_TreeNodeExporterBase::ExportSubTree(TV_DD_TreeNode& ANode, TV_DD_TreeNode* AParentNode)
{
    // Leaving before BeginChildLevel keeps the levels balanced while the callers unwind.
    if (TerminatedByUser())
        return;
    const int id = ANode.DD_TREENODE_ID();
    // Only the current path is checked, not every node seen: a node reached through two branches
    // is legitimate, one that is its own ancestor is not.
    if (FPath.contains(id)) {
        FPC->AddHistoryErrorText(QStringLiteral("tree %1: the structure runs in a cycle through node %2")
                                     .arg(QString::number(ANode.DD_TREE_ID()), QString::number(id)));
        return;
    }
    // The filter hides the node itself, not what lies below it: tables, views and child nodes of a
    // filtered-out node are still visited.
    const bool selected =
        FDD_TreeNodeClass_IDFilter.isEmpty() || FDD_TreeNodeClass_IDFilter.contains(ANode.DD_TREENODECLASS_ID());
    // A refusal returns before the id enters the path, so there is nothing to undo.
    if (selected && !BeginChildLevel(ANode, AParentNode))
        return;
    FPath.insert(id);
    if (selected)
        ExportNode(ANode);
    // Example: with A exported, its child B filtered out and C below B, C is handed A as its
    // parent, and in the text C stands one level below A.
    TV_DD_TreeNode* down = selected ? &ANode : AParentNode;
    // The flag on the node saves a query for nodes without tables. The template carries the tree,
    // node and language whose rows are wanted.
    if (FIncludeTables && IsYes(ANode.HAS_TREENODE_TABLES_Obj())) {
        TV_DD_TreeNode_Table tmpl;
        tmpl.SetDD_TREE_ID(ANode.DD_TREE_ID());
        tmpl.SetDD_TREENODE_ID(id);
        tmpl.SetDD_LANGUAGE_ID(ANode.DD_LANGUAGE_ID());
        TV_DD_TreeNode_TableList rows;
        TEntList::DBReadWhereFlds(rows, tmpl, QStringLiteral("DD_TABLENAME"));
        for (TV_DD_TreeNode_Table* row : rows)
            if (BeginChildLevel(*row, down)) {
                ExportTable(*row);
                EndChildLevel(*row, down);
            }
    }
    // Works like the tables above, but sorted by view type first and by name within a type.
    if (FIncludeViews && IsYes(ANode.HAS_TREENODE_VIEWS_Obj())) {
        TV_DD_TreeNode_View tmpl;
        tmpl.SetDD_TREE_ID(ANode.DD_TREE_ID());
        tmpl.SetDD_TREENODE_ID(id);
        tmpl.SetDD_LANGUAGE_ID(ANode.DD_LANGUAGE_ID());
        TV_DD_TreeNode_ViewList rows;
        TEntList::DBReadWhereFlds(rows, tmpl, QStringLiteral("DD_VIEWTYPE,DD_VIEWNAME"));
        for (TV_DD_TreeNode_View* row : rows)
            if (BeginChildLevel(*row, down)) {
                ExportView(*row);
                EndChildLevel(*row, down);
            }
    }
    // The child list lives only until this block ends, so an exporter that needs a node later must
    // keep a copy of it.
    if (IsYes(ANode.HAS_CHILDNODES_Obj())) {
        const std::unique_ptr<TV_DD_TreeNodeList> children = ANode.Create_V_DD_ChildNodeList();
        for (TV_DD_TreeNode* child : *children)
            ExportSubTree(*child, down);
    }
    // Taking the id off the path lets the same node be visited again under another parent.
    FPath.remove(id);
    if (selected)
        EndChildLevel(ANode, AParentNode);
}

// ---- text file

void TDD_TreeNodeExporterFlatFile::RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                                             const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter,
                                             bool AIncludeTables, bool AIncludeViews)
{
    // The base class does not know these members; without the reset a second run would append to
    // the lines of the first.
    FLevel = 0;
    oStrings.clear();
    TDD_TreeNodeExporterBase::RunExport(ATreeNode, ATitle, ADesc, ADD_TreeNodeClass_IDFilter, AIncludeTables,
                                        AIncludeViews);
}

// Called for tables and views as well as nodes, so a table below a node of level 1 is written with
// level 2. It accepts every object, so a node with several parents appears once under each of
// them.
bool TDD_TreeNodeExporterFlatFile::BeginChildLevel(TEntityObjKW&, TV_DD_TreeNode*)
{
    ++FLevel;
    return true;
}

void TDD_TreeNodeExporterFlatFile::EndChildLevel(TEntityObjKW&, TV_DD_TreeNode*)
{
    --FLevel;
}

// Writes six tab-separated columns: level, kind, class key, class text, object key and
// description. Both keys are prefixed with the tree id: node 17 of class 4 in tree 3 gives 3_4 and
// 3_17.
void TDD_TreeNodeExporterFlatFile::ExportNode(TV_DD_TreeNode& ANode)
{
    const QString tree = QString::number(ANode.DD_TREE_ID());
    FPC->SetMainAreaText(QStringLiteral("Exporting Level: ") + QString::number(FLevel) + QStringLiteral(" / Node: ") +
                         ANode.SHORT_DESC());
    oStrings << QStringList{QString::number(FLevel),
                            QStringLiteral("N"),
                            tree + u'_' + QString::number(ANode.DD_TREENODECLASS_ID()),
                            ANode.DESC_SUFFIX(),
                            tree + u'_' + QString::number(ANode.DD_TREENODE_ID()),
                            ANode.SHORT_DESC()}
                    .join(u'\t');
}

// A table has no class, so dashes fill those two columns and keep the six-column layout of the
// node lines.
void TDD_TreeNodeExporterFlatFile::ExportTable(TV_DD_TreeNode_Table& ATable)
{
    oStrings << QStringList{QString::number(FLevel), QStringLiteral("T"),   QStringLiteral("-"),
                            QStringLiteral("-"),     ATable.DD_TABLENAME(), ATable.SHORT_DESC()}
                    .join(u'\t');
}

// The code and text of the view type take the places of the node's class key and class text.
void TDD_TreeNodeExporterFlatFile::ExportView(TV_DD_TreeNode_View& AView)
{
    oStrings << QStringList{QString::number(FLevel),
                            QStringLiteral("V"),
                            TDD_ViewType_Enum::TypeToString(AView.DD_VIEWTYPE()),
                            TDD_ViewType_Enum::TypeToDescText(AView.DD_VIEWTYPE()),
                            AView.DD_VIEWNAME(),
                            AView.SHORT_DESC()}
                    .join(u'\t');
}

// The bytes follow the local encoding of the machine, so the same lines can give different files
// on different systems.
void TDD_TreeNodeExporterFlatFile::SaveResultToFile(const QString& AFileName) const
{
    QString text;
    for (const QString& line : oStrings)
        text += line + QStringLiteral("\r\n");
    WriteFile(AFileName, text.toLocal8Bit());
}

// ---- XML: per-node texts

QString TPFTreeNodeExportInfo::ObjId() const
{
    // Tree 3 and node 17 give _30000017. Ids of different trees stay apart as long as node ids are
    // below 10000000.
    return u'_' + QString::number(qint64(FV_DD_TreeNode->DD_TREE_ID()) * 10000000 + FV_DD_TreeNode->DD_TREENODE_ID());
}

QString TPFTreeNodeExportInfo::ObjName() const
{
    // Double quotes become apostrophes because QuotedObjName and FQName wrap the name in double
    // quotes. The replacement changes the local copy, not the node.
    QString d = FV_DD_TreeNode->SHORT_DESC();
    return d.replace(u'"', u'\'');
}

QString TPFTreeNodeExportInfo::QuotedObjName() const
{
    return u'"' + ObjName() + u'"';
}

// Computed from the ids instead of generated, so a node gets the same text in every export. Node
// 17 of tree 3 gives 00000011 as the first group and cc8d as the second, which is 0xCC8A plus 3;
// the other groups are fixed.
QString TPFTreeNodeExportInfo::GUIDText() const
{
    const quint32 first = quint32(FV_DD_TreeNode->DD_TREENODE_ID());
    const quint16 second = quint16(0xCC8Au + quint32(FV_DD_TreeNode->DD_TREE_ID()));
    return QStringLiteral("%1-%2-4bdb-a8e9-4dcccbe013fe")
        .arg(first, 8, 16, QLatin1Char('0'))
        .arg(second, 4, 16, QLatin1Char('0'));
}

QString TPFTreeNodeExportInfo::FQName() const
{
    return u'"' + GUIDText() + QStringLiteral("\".") + QuotedObjName();
}

QString TPFTreeNodeExportInfo::MinorTypeNum() const
{
    // Class 4 is the class IsTransactionNode tests for, so the two must be changed together.
    switch (FV_DD_TreeNode->DD_TREENODECLASS_ID()) {
    case 1:
        return QStringLiteral("309");
    case 4:
        return QStringLiteral("1389");
    default:
        return QStringLiteral("-1");
    }
}

bool TPFTreeNodeExportInfo::IsTransactionNode() const
{
    return FV_DD_TreeNode->DD_TREENODECLASS_ID() == 4;
}

QString TPFTreeNodeExportInfo::TransactionCode() const
{
    // The code is the part of the name before the first slash: "VA01/Create order" gives VA01. A
    // name without a slash is used whole.
    return IsTransactionNode() ? ObjName().section(u'/', 0, 0) : QStringLiteral("???");
}

QString TPFTreeNodeExportInfo::TransactionObjId() const
{
    if (!IsTransactionNode())
        return QStringLiteral("-1");
    // A transaction node is written as two definitions, and the doubled factor gives the second
    // its own id: node 17 of tree 3 has _60000017 here and _30000017 as ObjId.
    return u'_' + QString::number(qint64(FV_DD_TreeNode->DD_TREE_ID()) * 20000000 + FV_DD_TreeNode->DD_TREENODE_ID());
}

// Names are separated by blanks and stand in the order in which the children were met; the result
// is empty without transaction children.
QString TPFTreeNodeExportInfo::TransactionFQNameList() const
{
    QStringList names;
    for (const TPFTreeNodeExportInfo* child : FChildNodePtrList)
        if (child->IsTransactionNode())
            names << child->FQName();
    return names.join(u' ');
}

// ---- XML exporter

void TDD_TreeNodeExporterPFXML::RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                                          const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter,
                                          bool AIncludeTables, bool AIncludeViews)
{
    // The infos point to node copies owned by the list, so they go before the list is replaced.
    FInfos.clear();
    FV_DD_TreeNodeList = std::make_unique<TV_DD_TreeNodeList>();
    FV_DD_TreeCurrentNode = nullptr;
    TDD_TreeNodeExporterBase::RunExport(ATreeNode, ATitle, ADesc, ADD_TreeNodeClass_IDFilter, AIncludeTables,
                                        AIncludeViews);
}

// Compares ids, not addresses: the walk passes objects it has just read, while the infos hold
// copies. Returns null for a node not collected yet.
TPFTreeNodeExportInfo* TDD_TreeNodeExporterPFXML::Info(const TV_DD_TreeNode& ANode) const
{
    for (const auto& info : FInfos)
        if (info->FV_DD_TreeNode->DD_TREE_ID() == ANode.DD_TREE_ID() &&
            info->FV_DD_TreeNode->DD_TREENODE_ID() == ANode.DD_TREENODE_ID())
            return info.get();
    return nullptr;
}

// Collects the graph for ResultXML: one info per node however many parents lead to it, with the
// links recorded on both sides.
bool TDD_TreeNodeExporterPFXML::BeginChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode)
{
    // Tables and views are refused here, so the walk calls neither their export method nor
    // EndChildLevel.
    auto* node = dynamic_cast<TV_DD_TreeNode*>(&AObj);
    if (!node)
        return false;
    // A parent handed down by the walk was itself accepted earlier, so its info exists.
    TPFTreeNodeExportInfo* parent = AParentNode ? Info(*AParentNode) : nullptr;
    TPFTreeNodeExportInfo* info = Info(*node);
    const bool isNew = !info;
    // The walk frees its child lists as it returns, so the info must refer to a copy owned by this
    // exporter.
    if (isNew) {
        auto* copy = static_cast<TV_DD_TreeNode*>(FV_DD_TreeNodeList->CloneAndAppendEntityObj(*node));
        FInfos.push_back(std::make_unique<TPFTreeNodeExportInfo>(*copy));
        info = FInfos.back().get();
    }
    // A parent can lead to the same child more than once, for instance through a filtered-out node
    // in between; the checks keep each link single.
    if (parent) {
        if (!parent->FChildNodePtrList.contains(info))
            parent->FChildNodePtrList << info;
        if (!info->FParentNodePtrList.contains(parent))
            info->FParentNodePtrList << parent;
    }
    FV_DD_TreeCurrentNode = const_cast<TV_DD_TreeNode*>(info->FV_DD_TreeNode);
    // False for a node met before: the new parent link is recorded above, and its branch was
    // already entered on the first visit.
    return isNew;
}

void TDD_TreeNodeExporterPFXML::EndChildLevel(TEntityObjKW&, TV_DD_TreeNode*)
{
    FV_DD_TreeCurrentNode = nullptr;
}

void TDD_TreeNodeExporterPFXML::ExportNode(TV_DD_TreeNode& ANode)
{
    // Shows progress only; the node was already collected in BeginChildLevel.
    FPC->SetMainAreaText(QStringLiteral("Exporting Node: ") + ANode.SHORT_DESC());
}

// Builds the document from the collected infos alone, in the order of their first visit, so it can
// be called repeatedly after one run.
QString TDD_TreeNodeExporterPFXML::ResultXML() const
{
    XmlElement root;
    root.Name = QStringLiteral("CLASSES");
    for (const auto& info : FInfos) {
        XmlElement* def =
            root.Add(QStringLiteral("CLASS"), {})
                ->Add(QStringLiteral("PFDefinition"), {{QStringLiteral("PFObjId"), info->ObjId()},
                                                       {QStringLiteral("PFObjName"), info->ObjName()},
                                                       {QStringLiteral("PFObjMinorTypeNum"), info->MinorTypeNum()},
                                                       {QStringLiteral("PFObjMajorTypeNum"), info->MajorTypeNum()}});
        // A transaction node gives two definitions: its own, and one for the bare transaction code
        // that the first links to by TransactionObjId.
        if (info->IsTransactionNode()) {
            def->Attributes << std::pair{QStringLiteral("PFObjFQName"), info->FQName()};
            def->Add(QStringLiteral("PFProperty"), {{QStringLiteral("PFPrpName"), QStringLiteral("Transaction Code")},
                                                    {QStringLiteral("PFPrpValue"), info->TransactionCode()}})
                ->Add(QStringLiteral("PFLink"), {{QStringLiteral("PFLinkName"), info->TransactionCode()},
                                                 {QStringLiteral("PFLinkIdentity"), info->TransactionObjId()}});
            for (const char* name : {"GUID", "KeyGUID"})
                def->Add(QStringLiteral("PFProperty"), {{QStringLiteral("PFPrpName"), QLatin1String(name)},
                                                        {QStringLiteral("PFPrpValue"), info->GUIDText()}});
            // Adding to root here does not move the definition that def points to, since children
            // are allocated one by one.
            root.Add(QStringLiteral("CLASS"), {})
                ->Add(QStringLiteral("PFDefinition"), {{QStringLiteral("PFObjId"), info->TransactionObjId()},
                                                       {QStringLiteral("PFObjName"), info->TransactionCode()},
                                                       {QStringLiteral("PFObjMinorTypeNum"), QStringLiteral("1404")},
                                                       {QStringLiteral("PFObjMajorTypeNum"), QStringLiteral("3")}});
            // Transaction nodes skip the category part below; their place in the hierarchy is
            // written at the parent, as a link to the child.
            continue;
        }
        XmlElement* trans = def->Add(QStringLiteral("PFProperty"),
                                     {{QStringLiteral("PFPrpName"), QStringLiteral("SAP Transactions")},
                                      {QStringLiteral("PFPrpValue"), info->TransactionFQNameList()},
                                      {QStringLiteral("PFPrpEditType"), QStringLiteral("8")},
                                      {QStringLiteral("PFPrpLength"), QStringLiteral("32000")},
                                      {QStringLiteral("PFPrpEditDefMajorType"), QStringLiteral("Definition")},
                                      {QStringLiteral("PFPrpEditDefMinorType"), QStringLiteral("SAP Transaction")}});
        // Runs over the children in the same order as TransactionFQNameList, so links and names in
        // the value correspond. Other children are not listed here but refer to their parent
        // themselves.
        for (const TPFTreeNodeExportInfo* child : info->FChildNodePtrList)
            if (child->IsTransactionNode())
                trans->Add(QStringLiteral("PFLink"), {{QStringLiteral("PFLinkName"), child->TransactionCode()},
                                                      {QStringLiteral("PFLinkIdentity"), child->ObjId()}});
        def->Add(QStringLiteral("PFProperty"), {{QStringLiteral("PFPrpName"), QStringLiteral("Is Physical")},
                                                {QStringLiteral("PFPrpValue"), QStringLiteral("F")}});
        // One property per parent: a node found under two components belongs to two categories,
        // and the top node gets none.
        for (const TPFTreeNodeExportInfo* parent : info->FParentNodePtrList)
            def->Add(QStringLiteral("PFProperty"), {{QStringLiteral("PFPrpName"), QStringLiteral("In Category")},
                                                    {QStringLiteral("PFPrpValue"), parent->QuotedObjName()}})
                ->Add(QStringLiteral("PFLink"), {{QStringLiteral("PFLinkName"), parent->QuotedObjName()},
                                                 {QStringLiteral("PFLinkIdentity"), parent->ObjId()}});
    }
    // The declared encoding must match the one SaveResultToFile writes.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>\r\n");
    root.Render(out, 0);
    return out;
}

void TDD_TreeNodeExporterPFXML::SaveResultToFile(const QString& AFileName) const
{
    // The encoder puts the byte-order mark in front of the first text it converts, so the document
    // is converted in a single call.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = toUtf16(ResultXML());
    WriteFile(AFileName, bytes);
}
