#pragma once
// The remaining controls of kwDBCtr: the record navigator of edit and list forms, the "Navigator" and
// "QBE" popup menus a data source attaches to grids and query-by-example controllers, the label that
// names the current record by its entity's most used index, and the field editor of rich-text columns.
#include "datasets/kwDBTablesDataSource.h"
#include "kwDBCtr.h"

#include <QFrame>
#include <QMenu>

class TfrmRTF_Editor;

enum class TNavigateBtnKW { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TNavButtonSetKW = TEnumSetKW<TNavigateBtnKW>;

// A row of buttons that move through and edit the rows of a data source's dataset.
class TDBNavigatorKW : public QWidget
{
public:
    explicit TDBNavigatorKW(QWidget* AParent = nullptr);
    ~TDBNavigatorKW() override;

    db::DataSource* DataSource() const;
    void SetDataSource(db::DataSource* AValue);
    void SetVisibleButtons(TNavButtonSetKW AValue);
    QToolButton* Button(TNavigateBtnKW ABtn) const { return FButtons.at(int(ABtn)); }
    // Re-evaluates the buttons for the dataset's editing state (after a form switched its edit mode).
    void ForceEditingChanged() { UpdateButtons(); }
    void BtnClick(TNavigateBtnKW ABtn);

private:
    class TNavDataLink;
    void UpdateButtons();

    std::unique_ptr<TNavDataLink> FLink;
    QList<QToolButton*> FButtons;
};

// The two popup menus of one data source. Created through the data source's popup factory
// (RegisterDBPopupKW installs it); the data source owns it.
class TDBPopupKW : public IDBPopupKW
{
public:
    TDBPopupKW();
    ~TDBPopupKW() override;

    void InitDBPopup(TDataSourceBaseKW& ADataSource, QMenu*& AUserPopup, TDBPopupItemSetKW AItems) override;
    void SyncDBPopup(QObject* ASender, TDBPopupItemSetKW AItems) override;

    QMenu* NavPopup() const { return FNavPopup.get(); }
    QMenu* QBEPopup() const { return FQBEPopup.get(); }
    // Shows, hides and enables the items for the current state (the menus do it before they open).
    void PopupMenuPopup(QMenu* AMenu);

    void NavPostEdit();
    void NavCancelEdit();
    void NavInsertRecord();
    void NavDeleteRecord();
    void NavRefreshData();
    void NavNextRecord();
    void NavPriorRecord();
    void NavFirstRecord();
    void NavLastRecord();
    void QBEStart();
    void QBEDisplayData();
    void QBEDisplayQBE();
    void QBEAppendRecord();
    void QBEDeleteRecord();
    void QBEDisplaySQL();
    void QBEDisplayAndEditSQL();
    void QBEClear();

private:
    db::DataSet* DataSet() const;
    bool IsQueryOrQBE() const;
    // Runs a command on the dataset, or (for the query-by-example commands) on the data source of a
    // query or QBE dataset; nothing otherwise.
    void OnDataSet(const std::function<void(db::DataSet&)>& ACommand);
    void OnQuery(const std::function<void(TDataSourceBaseKW&)>& ACommand);
    void BuildMenus();
    void AttachSubMenus(QMenu* AMenu);

    TDataSourceBaseKW* FDataSource = nullptr;
    QObject* FSender = nullptr;
    TDBPopupItemSetKW FPopupItems;
    std::unique_ptr<QMenu> FQBEPopup;
    std::unique_ptr<QMenu> FNavPopup;
    QList<QPointer<QMenu>> FHookedMenus;
};

// Installs TDBPopupKW as the popup of every data source (once per process).
void RegisterDBPopupKW();

// Names the current record: "<label>: <value>" for each member of the entity's most used index (else its
// primary key), joined by "  |  "; the schema bank's OnEntityResolve may supply the text instead.
class TDBEntityResolveKW : public QLabel
{
public:
    explicit TDBEntityResolveKW(QWidget* AParent = nullptr);
    ~TDBEntityResolveKW() override;

    TDataSourceBaseKW* DataSource() const;
    void SetDataSource(TDataSourceBaseKW* AValue);
    TMetaSourceKW* MetaSource() const { return FMetaLink.MetaSource(); }
    void SetMetaSource(TMetaSourceKW* AValue);
    const QString& MetaEntityName() const { return FMetaLink.MetaEntityName(); }
    void SetMetaEntityName(const QString& AValue);
    TEntityKW* MetaEntity() const { return FMetaLink.MetaEntity(); }
    QString LabelText() const;
    void RefreshText() { setText(LabelText()); }

private:
    void MetaActiveChange();

    TDataLinkKW FDataLink;
    TEntityMetaLinkXKW FMetaLink;
    TMetaSyncTypeKW FMetaSyncState = TMetaSyncTypeKW::MetaSyncOFF;
};

enum class TRTFToolbarSettingKW { ToolbarRuler, ToolbarControls };
using TRTFToolbarSettingsKW = TEnumSetKW<TRTFToolbarSettingKW>;

// The editor of rich-text columns: a panel around the rich-text frame. The field holds the document as
// Qt rich text (HTML); a field text without markup is read as plain text. Whether ruler and tool bar show
// is remembered per form and control in the framework's settings.
class TCustomDBRTFEditKW : public QFrame, public TDBFieldEditorBaseKW
{
public:
    explicit TCustomDBRTFEditKW(QWidget* AParent = nullptr);
    ~TCustomDBRTFEditKW() override;

    void MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool) override;
    void SetFieldEditorBounds(bool, int ALeft, int ATop, int AWidth, int AHeight) override
    {
        setGeometry(ALeft, ATop, AWidth, AHeight);
    }
    void GetFieldEditorText(QString& AText) override { AText = Text(); }
    void SetFieldEditorText(const QString& AText) override { SetText(AText); }
    const char* EditorClassName() const override { return "TDBRTFEditKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return FReadOnly; }
    void SetReadOnly(bool AValue) override;
    QString Text() const override;
    void SetText(const QString& AText) override;
    void SetEditorColor(TColor) override {}
    QSize sizeHint() const override;

    TfrmRTF_Editor* Form() const { return FEditForm; }
    TRTFToolbarSettingsKW ToolbarSettings() const;
    void SetToolbarSettings(TRTFToolbarSettingsKW AValue);
    // The settings section: "S_RichTextEditor" + the form's name + the control's name.
    QString SettingsSection() const;

protected:
    void showEvent(QShowEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void DataChange();
    void ApplyReadOnly();
    void ReadSettings();
    void WriteSettings();

    TfrmRTF_Editor* FEditForm = nullptr;
    bool FReadOnly = false;
    bool FSettingText = false;
    bool FSettingsRead = false;
};

class TDBRTFEditKW : public TCustomDBRTFEditKW
{
public:
    using TCustomDBRTFEditKW::TCustomDBRTFEditKW;
};
