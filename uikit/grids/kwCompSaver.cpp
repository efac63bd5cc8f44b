#include "kwCompSaver.h"

#include "kwDBTablBase.h"
#include "kwError.h"

#include <QBuffer>

#include <utility>

namespace {

std::unique_ptr<IGridSettingsStoreKW>& Store()
{
    static std::unique_ptr<IGridSettingsStoreKW> store;
    return store;
}

} // namespace

std::unique_ptr<IGridSettingsStoreKW> SetGridSettingsStoreKW(std::unique_ptr<IGridSettingsStoreKW> AStore)
{
    return std::exchange(Store(), std::move(AStore));
}

IGridSettingsStoreKW* GridSettingsStoreKW()
{
    return Store().get();
}

QString TCompSaverGridKW::SettingID() const
{
    QString id;
    if (TDBGridKW* grid = DBGrid(); grid && grid->parentWidget())
        id = grid->window()->objectName() + grid->objectName();
    if (OnGetSettingID)
        OnGetSettingID(id);
    return id;
}

TSchemabankKW* TCompSaverGridKW::Schemabank() const
{
    if (FSchemabank)
        return FSchemabank;
    TDBGridKW* grid = DBGrid();
    return grid && grid->MetaSource() ? grid->MetaSource()->Schemabank() : nullptr;
}

bool TCompSaverGridKW::Storage(IGridSettingsStoreKW*& AStore, QString& AUserID) const
{
    AStore = GridSettingsStoreKW();
    TSchemabankKW* bank = Schemabank();
    if (!AStore || !bank)
        return false;
    AUserID = AStore->CurrentUserID(bank);
    return !AUserID.isEmpty();
}

bool TCompSaverGridKW::HasGridSettings()
{
    IGridSettingsStoreKW* store = nullptr;
    QString user;
    if (!DBGrid() || !Storage(store, user))
        return false;
    TProdUserSettingsKW row;
    return store->DBRead(Schemabank(), user, SettingID(), row) && row.SettingType == sec_SettingType_GridColumns &&
           row.SettingVersion == GridColumnsSettingVersion;
}

void TCompSaverGridKW::LoadGridSettings()
{
    CheckGrid();
    IGridSettingsStoreKW* store = nullptr;
    QString user;
    if (!Storage(store, user))
        return;
    TSQLWaitCursorKW cursor;
    if (OnBeforeLoadSettings)
        OnBeforeLoadSettings();
    TProdUserSettingsKW row;
    // A read that fails raises before the status changes.
    if (!store->DBRead(Schemabank(), user, SettingID(), row) || row.SettingType != sec_SettingType_GridColumns ||
        row.SettingVersion != GridColumnsSettingVersion) {
        SetStatus(TCompSaverStatusKW::cssDefault);
        return;
    }
    QBuffer buf(&row.Setting);
    buf.open(QIODevice::ReadOnly);
    const bool ok = TGridColumnSaverKW(DBGrid(), GridColumnsSettingVersion).LoadGridFromStream(buf);
    SetStatus(ok ? TCompSaverStatusKW::cssLoaded : TCompSaverStatusKW::cssDefault);
    if (OnAfterLoadSettings)
        OnAfterLoadSettings();
}

void TCompSaverGridKW::SaveGridSettings()
{
    CheckGrid();
    IGridSettingsStoreKW* store = nullptr;
    QString user;
    if (!Storage(store, user))
        return;
    TSQLWaitCursorKW cursor;
    TProdUserSettingsKW row;
    {
        QBuffer buf(&row.Setting);
        buf.open(QIODevice::WriteOnly);
        TGridColumnSaverKW(DBGrid(), GridColumnsSettingVersion).SaveGridToStream(buf);
    }
    row.ProdUserID = user;
    row.SettingID = SettingID();
    row.SettingType = sec_SettingType_GridColumns;
    row.SettingVersion = GridColumnsSettingVersion;
    store->DBWrite(Schemabank(), row); // a failure passes on with the status unchanged
    SetStatus(TCompSaverStatusKW::cssSaved);
}

void TCompSaverGridKW::ResetGridSettings()
{
    CheckGrid();
    TDBGridKW* grid = DBGrid();
    if (grid->Columns().DesignColumns())
        grid->Columns().RestoreDefaults();
    else {
        grid->Columns().BeginUpdate();
        grid->Columns().SetState(TDBGridColumnsState::csDefault);
        grid->Columns().RebuildGridColumns();
        grid->Columns().EndUpdate();
    }
    grid->GridLayoutChanged();
    IGridSettingsStoreKW* store = nullptr;
    QString user;
    if (!Storage(store, user)) {
        SetStatus(TCompSaverStatusKW::cssDefault);
        grid->GridLayoutChanged();
        return;
    }
    TSQLWaitCursorKW cursor;
    store->DBDelete(Schemabank(), user, SettingID());
    SetStatus(TCompSaverStatusKW::cssDefault);
    grid->GridLayoutChanged();
}
