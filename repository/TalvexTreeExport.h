#pragma once
// Export of an application-hierarchy branch: a walk from the selected node over its tables, views and
// child nodes, written as a tab-separated text (one line per node, table and view) or as the XML of the
// system-architecture tool's import, where application components and transactions become definitions.
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include <QHash>
#include <QSet>

#include <memory>

class TProcessLogKW;

class TDD_TreeNodeExporterBase
{
public:
    TDD_TreeNodeExporterBase();
    virtual ~TDD_TreeNodeExporterBase();
    TDD_TreeNodeExporterBase(const TDD_TreeNodeExporterBase&) = delete;
    TDD_TreeNodeExporterBase& operator=(const TDD_TreeNodeExporterBase&) = delete;

    virtual void ExportNode(TV_DD_TreeNode& ANode) = 0;
    virtual void ExportTable(TV_DD_TreeNode_Table& ATable) = 0;
    virtual void ExportView(TV_DD_TreeNode_View& AView) = 0;
    // False: nothing below AObj is visited and EndChildLevel is not called for it.
    virtual bool BeginChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) = 0;
    virtual void EndChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) = 0;
    // Walks the branch below ATreeNode; an empty filter exports every node class.
    virtual void RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                           const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter, bool AIncludeTables,
                           bool AIncludeViews);
    bool TerminatedByUser() const;
    TProcessLogKW* PC() const { return FPC.get(); }

protected:
    void ExportSubTree(TV_DD_TreeNode& ANode, TV_DD_TreeNode* AParentNode);

    std::unique_ptr<TProcessLogKW> FPC;
    TDD_TreeNodeClass_ID_Array FDD_TreeNodeClass_IDFilter;
    bool FIncludeTables = true;
    bool FIncludeViews = true;
    // The nodes on the path being walked: the structure comes from outside systems and may run in a cycle.
    QSet<int> FPath;
};

class TDD_TreeNodeExporterFlatFile : public TDD_TreeNodeExporterBase
{
public:
    void ExportNode(TV_DD_TreeNode& ANode) override;
    void ExportTable(TV_DD_TreeNode_Table& ATable) override;
    void ExportView(TV_DD_TreeNode_View& AView) override;
    bool BeginChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) override;
    void EndChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) override;
    void RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                   const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter, bool AIncludeTables,
                   bool AIncludeViews) override;
    // 8-bit text, CR LF line ends.
    void SaveResultToFile(const QString& AFileName) const;
    const QStringList& Strings() const { return oStrings; }

private:
    QStringList oStrings;
    int FLevel = 0;
};

// What the XML export knows of one collected node: its texts and the parents and children met.
class TPFTreeNodeExportInfo
{
public:
    explicit TPFTreeNodeExportInfo(const TV_DD_TreeNode& ANode) : FV_DD_TreeNode(&ANode) {}
    // Object ids in 64 bits: tree ids above 214 overflow 32 bits in T * 10000000 + N.
    QString ObjId() const;
    QString ObjName() const;
    QString QuotedObjName() const;
    QString GUIDText() const;
    QString FQName() const;
    QString MinorTypeNum() const;
    static QString MajorTypeNum() { return QStringLiteral("3"); }
    bool IsTransactionNode() const;
    QString TransactionCode() const;
    QString TransactionObjId() const;
    QString TransactionFQNameList() const;

    const TV_DD_TreeNode* FV_DD_TreeNode;
    QList<TPFTreeNodeExportInfo*> FParentNodePtrList;
    QList<TPFTreeNodeExportInfo*> FChildNodePtrList;
};

class TDD_TreeNodeExporterPFXML : public TDD_TreeNodeExporterBase
{
public:
    void ExportNode(TV_DD_TreeNode& ANode) override;
    void ExportTable(TV_DD_TreeNode_Table&) override {}
    void ExportView(TV_DD_TreeNode_View&) override {}
    bool BeginChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) override;
    void EndChildLevel(TEntityObjKW& AObj, TV_DD_TreeNode* AParentNode) override;
    void RunExport(TV_DD_TreeNode& ATreeNode, const QString& ATitle, const QString& ADesc,
                   const TDD_TreeNodeClass_ID_Array& ADD_TreeNodeClass_IDFilter, bool AIncludeTables,
                   bool AIncludeViews) override;
    // The document as text, and saved as UTF-16 with byte-order mark.
    QString ResultXML() const;
    void SaveResultToFile(const QString& AFileName) const;

private:
    TPFTreeNodeExportInfo* Info(const TV_DD_TreeNode& ANode) const;

    std::unique_ptr<TV_DD_TreeNodeList> FV_DD_TreeNodeList;
    TV_DD_TreeNode* FV_DD_TreeCurrentNode = nullptr;
    // Per collected node copy, its bookkeeping (owned).
    std::vector<std::unique_ptr<TPFTreeNodeExportInfo>> FInfos;
};
