#pragma once
// The meta-model viewer: the model's tree on the left and, on the right, a page with the properties of the
// selected entity, column, index, relationship or domain (or statistics for a title node).
//
// This system opens it read-only and modally:
//     TfrmSchemabankEditorKW::ShowModalReadOnly(model);
// Opened editable on a model whose meta file the user has checked out, it writes changed labels, display
// and assist settings back to the meta file (Apply, or OK, or Yes when asked on closing).
#include "metaobjects/kwMetObjStream.h"
#include "metawindows/kwMetCtr.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TRadioGroupKW;

enum class TSkemaEShowModeKW { skemaesmModal, skemaesmNormal, skemaesmMDIChild };

enum class TDropComponentClassKW {
    DropCompClass_DataSource,
    DropCompClass_Query,
    DropCompClass_View,
    DropCompClass_Field,
    DropCompClass_FieldQBE,
    DropCompClass_Grid,
    DropCompClass_Label,
    DropCompClass_Entity,
    DropCompClass_Index,
    DropCompClass_Relation,
    DropCompClass_None
};

using TOnGetDropComonentHintEventKW =
    std::function<void(const QString& AProjectDefName, TDropComponentClassKW ADropCompClass, QString& AHint)>;
using TOnDropMetaObjectEventKW =
    std::function<void(QWidget* ATarget, TDropComponentClassKW ADropCompClass, TEntityKW* AParentEntity,
                       const TSkemaTreeMetaObjKW& AMetaObject, int AX, int AY)>;

// The viewer's preferences, kept per user below the framework's key, sub-key "SchemabankEditor".
class TSchemabankEditorInitKW
{
public:
    bool LblAlignLeft = false;
    bool ShowPhysNames = false;

    void ReadRegister();
    void WriteRegister() const;
};

class TfrmSchemabankEditorKW;

// The open viewers of the process. Freeing the register frees every viewer still open, last first.
class TSchemabankEditorPoolKW
{
public:
    TSchemabankEditorPoolKW() = default;
    ~TSchemabankEditorPoolKW();
    TSchemabankEditorPoolKW(const TSchemabankEditorPoolKW&) = delete;
    TSchemabankEditorPoolKW& operator=(const TSchemabankEditorPoolKW&) = delete;

    void AddDesigner(TfrmSchemabankEditorKW* AEditor);
    void RemoveDesigner(TfrmSchemabankEditorKW* AEditor);
    int DesignersCount() const { return static_cast<int>(FDesigners.size()); }
    TfrmSchemabankEditorKW* Designers(int AIndex) const { return FDesigners.at(AIndex); }

private:
    QList<TfrmSchemabankEditorKW*> FDesigners;
};

// The process's register, created on first use; none once the program has torn it down.
TSchemabankEditorPoolKW* SchemabankEditorPool();

// Opens a viewer on AMeta; a model that is missing or not active is refused with an error box. Modal: the
// viewer is shown and freed before the call returns (answers null); otherwise the shown viewer, which frees
// itself when closed.
TfrmSchemabankEditorKW* ShowSchemabankEditor(TSkemaEShowModeKW AShowMode, TMetaKW* AMeta, bool AReadOnly);

class TfrmSchemabankEditorKW : public QDialog
{
public:
    // Width of the property pane beside the tree.
    static constexpr int PropertyPaneWidth = 411;
    static constexpr int MaxHistory = 10;

    explicit TfrmSchemabankEditorKW(QWidget* AParent = nullptr);
    ~TfrmSchemabankEditorKW() override;

    static void ShowModalReadOnly(TMetaKW* AMeta);

    // Binds the viewer to AMeta: tree, fixed lists, read-only state and caption. AStartForm is the form that
    // opened the viewer in a design environment.
    void Init(TMetaKW* AMeta, QWidget* AStartForm, bool AReadOnly);

    TMetaKW* Meta() const { return FMeta; }
    TSkemaEShowModeKW ShowMode() const { return FShowMode; }
    // Cached by Init: the check-out status is read from the meta file once per binding.
    bool IsReadOnly() const { return FIsReadOnly; }
    const TMetaFileStream_CheckInOutStatusKW& MetaStatus() const { return *FMetaStatus; }
    TMetaSourceKW* MetaSource() const;
    void SetMetaSource(TMetaSourceKW* AValue);
    bool DragAllowed() const { return FDragAllowed; }
    // The design environment's creator of components for dropped meta objects.
    std::unique_ptr<QObject>& ComponentCreator() { return FComponentCreator; }
    TOnGetDropComonentHintEventKW OnGetDropComponentHint;
    TOnDropMetaObjectEventKW OnDropMetaObject;

    // The kind of component a drop of the selected node would create, by the drop buttons.
    TDropComponentClassKW SelectedDropComponentClass() const;
    // The entity a dropped node belongs to: the entity itself, a column's or index's, a relationship's parent.
    static TEntityKW* DropParentEntity(const TSkemaTreeMetaObjKW& AObj);

    // Selects AObj's node (made visible and focused); false when the tree does not show it.
    bool GoToMetaObject(const TSkemaTreeMetaObjKW& AObj);
    // The nodes of the history, most recent first.
    const QList<QTreeWidgetItem*>& NavBackList() const { return FNavBackList; }
    const QList<QTreeWidgetItem*>& NavNextList() const { return FNavNextList; }
    void NavBack() { Navigate(FNavBackList, FNavNextList); }
    void NavNext() { Navigate(FNavNextList, FNavBackList); }

    // Writes the model to its meta file and stamps it modified; reads it back from the file.
    void SaveMeta();
    void ReloadMeta();
    // What activating the window does: the tree takes the focus, drop hints, and a reload offered when the
    // meta file changed since it was last seen.
    void FormActivate();

    void done(int AResult) override;

    // Left pane.
    TSchemabankTreeKW* tvMeta;
    QToolButton* btnNavBack;
    QToolButton* btnNavNext;
    QWidget* pnlDropComponents;
    QToolButton* btnField;
    QToolButton* btnFieldQBE;
    QToolButton* btnGrid;
    QLabel* lblMetaName;
    QToolButton* btnResize;
    QMenu* mnuPopUpTree;
    QAction* mnuExpandAll;
    QAction* mnuCollapseAll;
    QAction* mnuShowPhysNames;
    QAction* mnuFind;
    QAction* mnuRefreshSep;
    QAction* mnuRefresh;
    QMenu* mnuPopupMain;
    QAction* mnuOptions;
    QAction* mnuOptionsSep;
    QAction* mnuLblAlignTop;
    QAction* mnuLblAlignLeft;
    QAction* mnuHelp;
    QAction* mnuAbout;
    // Right pane.
    QWidget* pnlRight;
    QStackedWidget* pgcMain;
    QWidget* tsEntity;
    QWidget* tsAttribute;
    QWidget* tsIndex;
    QWidget* tsRelat;
    QWidget* tsDomain;
    QWidget* tsGroup;
    QWidget* tsEmpty;
    QLabel* imgNode;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnApply;
    // Entity page.
    QLineEdit *edEntLbl, *edEntName, *edEntExtDataType, *edEntTag, *edEntIncludeAlias, *edEntDiscrEntity,
        *edEntDiscrAttr, *edEntDiscrKey, *edEntObjType;
    QComboBox *cbEntAssistEntity, *cbEntAssistStyle;
    TRadioGroupKW *rgEntAssistDSType, *rgEntResolveDSType;
    QCheckBox *chkEntIncSearch, *chkEntSyncFieldOrder;
    QPlainTextEdit* memEntStatistics;
    QToolButton* btnGoAssistEntity;
    // Column page.
    QLineEdit *edAttName, *edAttLbl, *edAttLblShort, *edAttUnitLbl, *edAttHint, *edAttDomain, *edAttFKEntity,
        *edAttFKAttr, *edAttViewEntity, *edAttViewAttr, *edAttResolveWidth;
    QCheckBox *chkAttPK, *chkAttFK, *chkAttNotNull, *chkAttAssist, *chkAttBrowse, *chkAttUpperCase,
        *chkAttResolveIncFunc;
    TRadioGroupKW* rgAttEditMode;
    QComboBox* cbAttResolveAttr;
    QToolButton *btnGoDomain, *btnGoFKEntity, *btnGoFKAttr, *btnGoViewParent, *btnGoResolveAttr;
    QToolButton *btnDefLbl, *btnDefLblShort, *btnDefUnitLbl, *btnDefHint;
    // Index page.
    QLineEdit *edIdxType, *edIdxName;
    QCheckBox *chkIdxUnique, *chkIdxMostUsed;
    QListWidget* lbIdxMembers;
    // Relationship page.
    QLineEdit *edRelName, *edRelParent, *edRelChild, *edRelType, *edRelParentDelete, *edRelParentInsert,
        *edRelParentUpdate, *edRelChildDelete, *edRelChildInsert, *edRelChildUpdate, *edRelCardinality;
    QCheckBox* chkRelNoNulls;
    QListWidget* lbRelMembers;
    QToolButton *btnGoRelParent, *btnGoRelChild;
    // Domain page.
    QLineEdit *edDomVirtual, *edDomName, *edDomType, *edDomSubType, *edDomLen, *edDomDec, *edDomLbl, *edDomLblShort,
        *edDomUnitLbl, *edDomHint, *edDomPicture, *edDomEditFormat, *edDomDisplayFormat, *edDomMin, *edDomMax,
        *edDomDisplayWidth, *edDomTag, *edDomIncludeAlias, *edDomLookupEntity;
    QComboBox *cbDomAlignment, *cbDomStyle, *cbDomSortOrder;
    QCheckBox* chkDomUserButton;
    QListWidget* lbDomUsedBy;
    QToolButton *btnGoLookupEntity, *btnGoUsedBy;
    QPushButton* btnDomValueList;
    // Title page.
    QLabel* lblGroupTitle;
    QPlainTextEdit* memGroup;

protected:
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // A shown value of the selected object: how to read it and, for editable values, how to store the
    // control's value into the object (a generator model's objects only).
    struct Binding
    {
        QWidget* Control;
        std::function<QString()> Get;
        std::function<void(const QString&)> Set;
    };

    void BuildLeftPane(QWidget* APane);
    void BuildRightPane(QWidget* APane);
    void BuildEntityPage();
    void BuildAttributePage();
    void BuildIndexPage();
    void BuildRelatPage();
    void BuildDomainPage();
    void BuildGroupPage();
    void BuildMenus();
    void ConnectEditChecks();
    void HookChangeDetection(QWidget* APage);

    // Runs ARebuild, which replaces the tree's nodes, without treating it as a change of selection.
    void RebuildTree(const std::function<void()>& ARebuild);
    void MetaSourceClosed();
    void TreeChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
    void FillPage(QTreeWidgetItem* ANode);
    void FillEntity(TEntityKW& AEntity);
    void FillAttribute(TAttributeLinkKW& ALink);
    void FillIndex(TIndexKW& AIndex);
    void FillRelat(TRelatKW& ARelat);
    void FillDomain(TDomainKW& ADomain);
    void FillGroup(QTreeWidgetItem& ANode);
    void ShowBindings();
    void SetDropButtons(QTreeWidgetItem* ANode);
    void DetectChanges();
    bool PageDiffers() const;
    void StoreEdits();
    void ApplyClick();
    void ApplyPageEditable(QTreeWidgetItem* ANode);
    // Tag 2 controls (and their children) are left alone, tag 1 controls are always read-only.
    void SetControlsReadOnly(QWidget* AControl, bool AReadOnly) const;

    void PushHistory(QList<QTreeWidgetItem*>& AList, QTreeWidgetItem* ANode);
    void ClearHistory();
    void UpdateNavButtons();
    void Navigate(QList<QTreeWidgetItem*>& AFrom, QList<QTreeWidgetItem*>& ATo);

    void ToggleRightPane();
    void ShowHelp();
    void ShowAbout();
    void ShowFind();
    void ShowValueList();
    void ShowPhysNamesClick();
    void LblAlignClick();
    void RefreshClick();
    void ExpandAll(bool AExpand);
    void ResetToInherited(QLineEdit* AEdit, QString (TAttributeLinkKW::*AInherited)() const);
    void StoreMetaFileTime();

    TSkemaTreeMetaObjKW SelectedObj() const;
    TAttributeLinkKW* SelectedLink() const;
    TEntityKW* SelectedEntity() const;
    TDomainKW* SelectedDomain() const;

    std::unique_ptr<TMetaLinkKW> FMetaLink;
    TMetaKW* FMeta = nullptr;
    std::unique_ptr<TMetaFileStream_CheckInOutStatusKW> FMetaStatus;
    QWidget* FStartForm = nullptr;
    bool FUpdating = false;
    bool FDragAllowed = true;
    bool FReadOnly = true;
    bool FIsReadOnly = true;
    QDateTime FMetaFileTime;
    TSkemaEShowModeKW FShowMode = TSkemaEShowModeKW::skemaesmNormal;
    std::unique_ptr<QObject> FComponentCreator;
    bool FNavUpdating = false;
    bool FRebuilding = false;
    QList<QTreeWidgetItem*> FNavBackList;
    QList<QTreeWidgetItem*> FNavNextList;
    std::vector<Binding> FBindings;
    bool FLoading = true;
    bool FDestroying = false;
    QWidget* FLeftPane = nullptr;

    friend TfrmSchemabankEditorKW* ShowSchemabankEditor(TSkemaEShowModeKW, TMetaKW*, bool);
};
