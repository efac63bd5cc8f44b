/*
 * Stores grid layouts as user-settings rows when the meta base has security, and passes each call
 * on to the previously installed store when it has not. Each operation first casts the meta base
 * with SecurityBank; a null result selects the other store, or no action if there is none.
 * Otherwise SettingRow makes an entity object with the key set, and the SQL helper reads, writes
 * or deletes it.
 */
#include "kwSecGridSettings.h"

#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

namespace {

// Null for a null pointer and for a meta base without security alike, so callers treat both the
// same way.
TSecuritySchemabankKW* SecurityBank(TSchemabankKW* ASchemabank)
{
    return dynamic_cast<TSecuritySchemabankKW*>(ASchemabank);
}

// The row object of AUserID and ASettingID, made through the security pool link of ABank.
std::unique_ptr<TProdUserSettingsKWBase> SettingRow(TSecuritySchemabankKW& ABank, const QString& AUserID,
                                                    const QString& ASettingID)
{
    auto row = SecRequireLink(ABank).ProdUserSettingsKWCreate();
    row->SetProdUserID(AUserID);
    row->SetSettingID(ASettingID);
    return row;
}

// The kit counts setting types from 1 in the order of the stored letters (G, Q, U).
int KitSettingType(TProdUserSettingTypeKW AType)
{
    return int(AType) + 1;
}

// The reverse of KitSettingType: kit type 2 becomes enum value 1. Values outside the range are
// refused, since a bare cast would let them into the table.
TProdUserSettingTypeKW StoredSettingType(int AType)
{
    if (AType < KitSettingType(TProdUserSettingTypeKW::sec_SettingType_GridColumns) ||
        AType > KitSettingType(TProdUserSettingTypeKW::sec_SettingType_UserData))
        SchemabankError(QStringLiteral("TSecGridSettingsStoreKW: unknown setting type %1").arg(AType));
    return TProdUserSettingTypeKW(AType - 1);
}

} // namespace

QString TSecGridSettingsStoreKW::CurrentUserID(TSchemabankKW* ASchemabank)
{
    TSecuritySchemabankKW* bank = SecurityBank(ASchemabank);
    if (!bank)
        return FOther ? FOther->CurrentUserID(ASchemabank) : QString();
    // An empty ID means there is no user to keep layouts for.
    if (!bank->UserLoggedIn() || !bank->ProdUser() || bank->ProdUser()->InternalConnection())
        return {};
    return TProdUserSettingsKW::CurrUserIDOf(bank);
}

bool TSecGridSettingsStoreKW::DBRead(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID,
                                     TGridSettingsRowKW& ARow)
{
    TSecuritySchemabankKW* bank = SecurityBank(ASchemabank);
    if (!bank)
        return FOther && FOther->DBRead(ASchemabank, AUserID, ASettingID, ARow);
    const auto row = SettingRow(*bank, AUserID, ASettingID);
    TEntityObjSQLHelperKW::DBRead(*row);
    // When no row is found ARow stays as the caller passed it.
    if (!row->Found())
        return false;
    ARow.ProdUserID = AUserID;
    ARow.SettingID = ASettingID;
    ARow.SettingType = KitSettingType(row->SettingType());
    ARow.SettingVersion = int(row->SettingVersion());
    ARow.Setting = row->Setting()->Bytes();
    return true;
}

void TSecGridSettingsStoreKW::DBWrite(TSchemabankKW* ASchemabank, const TGridSettingsRowKW& ARow)
{
    TSecuritySchemabankKW* bank = SecurityBank(ASchemabank);
    if (!bank) {
        if (FOther)
            FOther->DBWrite(ASchemabank, ARow);
        return;
    }
    const auto row = SettingRow(*bank, ARow.ProdUserID, ARow.SettingID);
    row->SetSettingType(StoredSettingType(ARow.SettingType));
    row->SetSettingVersion(ARow.SettingVersion);
    row->Setting()->SetBytes(ARow.Setting);
    // The caller need not know whether the row exists: the first save inserts it, later ones
    // update it.
    TEntityObjSQLHelperKW::DBWrite(*row, TEntityObjDBWriteMode::objdbInsertOrUpdate);
}

void TSecGridSettingsStoreKW::DBDelete(TSchemabankKW* ASchemabank, const QString& AUserID, const QString& ASettingID)
{
    TSecuritySchemabankKW* bank = SecurityBank(ASchemabank);
    if (!bank) {
        if (FOther)
            FOther->DBDelete(ASchemabank, AUserID, ASettingID);
        return;
    }
    const auto row = SettingRow(*bank, AUserID, ASettingID);
    TEntityObjSQLHelperKW::DBDelete(*row);
}

void SecInstallGridSettingsStore()
{
    if (dynamic_cast<TSecGridSettingsStoreKW*>(GridSettingsStoreKW()))
        return;
    // The inner call takes the current store out and hands over its ownership, and the new store
    // then wraps it. Without the check above, a second call would wrap the store in another of its
    // kind.
    SetGridSettingsStoreKW(std::make_unique<TSecGridSettingsStoreKW>(SetGridSettingsStoreKW(nullptr)));
}
