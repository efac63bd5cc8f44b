#pragma once
// The grid layouts of a meta base with security: each logged-in user's layouts in the user-settings
// table (PRODUSERSETTINGS), one row per user and grid, written on the entity's default connection.
// Grids over any other meta base keep the store that was installed before (a program's local store),
// so one process may show both kinds of grid.
#include "kwCompSaver.h"

#include <memory>

class TSecGridSettingsStoreKW : public IGridSettingsStoreKW
{
public:
    // AOther serves every meta base without security (none: those grids keep no layout).
    explicit TSecGridSettingsStoreKW(std::unique_ptr<IGridSettingsStoreKW> AOther) : FOther(std::move(AOther)) {}

    // The logged-in user of a security meta base; empty without a login and for INTERNAL, whose layouts
    // are not kept.
    QString CurrentUserID(TSchemabankKW* ASchemabank) override;
    bool DBRead(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID,
                TGridSettingsRowKW& ARow) override;
    void DBWrite(TSchemabankKW* ASchemabank, const TGridSettingsRowKW& ARow) override;
    void DBDelete(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID) override;

    IGridSettingsStoreKW* Other() const { return FOther.get(); }

private:
    std::unique_ptr<IGridSettingsStoreKW> FOther;
};

// Installs the store above the one in place (once: a second call changes nothing).
void SecInstallGridSettingsStore();
