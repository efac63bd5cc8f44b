#pragma once
// The layout button that keeps a grid's column layout per user and per grid in the security
// subsystem's user-settings table, as a blob setting of type GridColumns, version 1.
//
// The user-settings table belongs to the security layer, above this kit: it installs the store
// (SetGridSettingsStoreKW, SecInstallGridSettingsStore) through which the button reads, writes and
// deletes its rows; a program without logins installs the local store. Without a store,
// or while the store has no logged-in user for the button's meta model, loading and saving do nothing
// and deleting only restores the default columns.
//
//     auto* saver = new TCompSaverGridKW(form);
//     saver->SetDBGrid(grid);             // setting id: form name + grid name (OnGetSettingID may change it)
#include "kwDBGrids.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TSchemabankKW;

constexpr int sec_SettingType_GridColumns = 1;
constexpr int GridColumnsSettingVersion = 1;

// What a store keeps of one layout: a row of the user-settings table (the security layer's
// TProdUserSettingsKW), or its stand-in in a store without logins.
struct TGridSettingsRowKW
{
    QString ProdUserID;
    QString SettingID;
    int SettingType = 0;
    int SettingVersion = 0;
    QByteArray Setting;
};

class IGridSettingsStoreKW
{
public:
    virtual ~IGridSettingsStoreKW() = default;
    // The logged-in user of ASchemabank's security model; empty when there is none (a plain model, nobody
    // logged in, or the internal connection user): then nothing is stored.
    virtual QString CurrentUserID(TSchemabankKW* ASchemabank) = 0;
    // Reads the row of AUserID and ASettingID into ARow; false when there is none.
    virtual bool DBRead(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID,
                        TGridSettingsRowKW& ARow) = 0;
    // Inserts or updates the row.
    virtual void DBWrite(TSchemabankKW* ASchemabank, const TGridSettingsRowKW& ARow) = 0;
    virtual void DBDelete(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID) = 0;
};

// A store for a program without logins: the layouts of the person using the program (the system's user
// name) in the settings file under AKeyPath, group "GridLayouts", one entry per grid.
class TLocalGridSettingsStoreKW : public IGridSettingsStoreKW
{
public:
    explicit TLocalGridSettingsStoreKW(QString AKeyPath) : FKeyPath(std::move(AKeyPath)) {}
    QString CurrentUserID(TSchemabankKW* ASchemabank) override;
    bool DBRead(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID,
                TGridSettingsRowKW& ARow) override;
    void DBWrite(TSchemabankKW* ASchemabank, const TGridSettingsRowKW& ARow) override;
    void DBDelete(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID) override;

private:
    QString FKeyPath;
};

// Installs the store of the process and hands back the one it replaces.
std::unique_ptr<IGridSettingsStoreKW> SetGridSettingsStoreKW(std::unique_ptr<IGridSettingsStoreKW> AStore);
IGridSettingsStoreKW* GridSettingsStoreKW();

// The form a grid sits in: the nearest ancestor that is a window or the content of an MDI sub-window
// (whose window() is the main window every child shares).
QWidget* S_GridParentForm(const QWidget* AGrid);

class TCompSaverGridKW;
// A layout button for AGrid, owned by AParent, which places it beside the grid. With AAddGridPopup its
// menu is copied into the grid's own popup too. A grid whose dataset is already open gets its stored
// layout at once; otherwise it does when the dataset opens.
TCompSaverGridKW* S_AddGridLayoutSaver(TDBGridKW* AGrid, QWidget* AParent, bool AAddGridPopup = false);

class TCompSaverGridKW : public TCompSaverGridBaseKW
{
public:
    using TCompSaverGridBaseKW::TCompSaverGridBaseKW;

    void SetSchemabank(TSchemabankKW* ASchemabank) { FSchemabank = ASchemabank; }
    // The parent form's name followed by the grid's name, then OnGetSettingID.
    QString SettingID() const;

    bool HasGridSettings() override;
    void LoadGridSettings() override;
    // A failed write raises and leaves Status as it was.
    void SaveGridSettings() override;
    void ResetGridSettings() override;

    std::function<void(QString& ASettingID)> OnGetSettingID;
    std::function<void()> OnBeforeLoadSettings;
    std::function<void()> OnAfterLoadSettings;

private:
    TSchemabankKW* Schemabank() const;
    // The store and the user when storage is available, else false.
    bool Storage(IGridSettingsStoreKW*& AStore, QString& AUserID) const;

    TSchemabankKW* FSchemabank = nullptr;
};
