/*
 * Keeps a grid's column layout as one stored row per user and setting id. Loading, saving and
 * resetting ask a process-wide store for the current user and leave stored data alone when there
 * is no store or no user. The layout passes through TGridColumnSaverKW as a binary blob, and the
 * status set at the end decides whether the grid keeps its column widths or computes them from the
 * meta model. A local store in the settings file, keyed by the system's user name, serves programs
 * without logins.
 */
#include "kwCompSaver.h"

#include "settings/Registry.h"

#include "datasets/kwDBTablBase.h"
#include "utils/kwError.h"

#include <QBuffer>

#include <utility>

namespace {

std::unique_ptr<IGridSettingsStoreKW>& Store()
{
    // A function-local static is built on first use, so installing a store does not depend on the
    // order in which other static objects are initialised.
    static std::unique_ptr<IGridSettingsStoreKW> store;
    return store;
}

} // namespace

std::unique_ptr<IGridSettingsStoreKW> SetGridSettingsStoreKW(std::unique_ptr<IGridSettingsStoreKW> AStore)
{
    // The old store goes back to the caller instead of being destroyed, so it can be put back
    // later. Passing null switches storage off.
    return std::exchange(Store(), std::move(AStore));
}

namespace {

// One entry per user and grid; the layout is binary, so it is kept as base64 text.
QString LocalLayoutIdent(const QString& AUserID, const QString& ASettingID)
{
    return AUserID + u'|' + ASettingID;
}

} // namespace

QString TLocalGridSettingsStoreKW::CurrentUserID(TSchemabankKW*)
{
    // USER is tried before USERNAME. With both unset the result is empty, and Storage() then
    // reports that nothing can be kept.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}

bool TLocalGridSettingsStoreKW::DBRead(TSchemabankKW*, const QString& AUserID, const QString& ASettingID,
                                       TGridSettingsRowKW& ARow)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, FKeyPath, true);
    // A missing entry reads as empty text, which splits into one part and so fails the test for
    // three.
    const QString text = reg.ReadString(QStringLiteral("GridLayouts"), LocalLayoutIdent(AUserID, ASettingID), {});
    const QStringList parts = text.split(u';');
    if (parts.size() != 3)
        return false;
    ARow.ProdUserID = AUserID;
    ARow.SettingID = ASettingID;
    // Text that is no number becomes 0, which the callers reject as a wrong type or version.
    ARow.SettingType = parts[0].toInt();
    ARow.SettingVersion = parts[1].toInt();
    ARow.Setting = QByteArray::fromBase64(parts[2].toLatin1());
    return true;
}

void TLocalGridSettingsStoreKW::DBWrite(TSchemabankKW*, const TGridSettingsRowKW& ARow)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, FKeyPath);
    // An entry looks like 1;1;AQAAAA==, that is type, version and blob. Base64 contains no
    // semicolon, so the split in DBRead gives three parts again.
    reg.WriteString(QStringLiteral("GridLayouts"), LocalLayoutIdent(ARow.ProdUserID, ARow.SettingID),
                    QString::number(ARow.SettingType) + u';' + QString::number(ARow.SettingVersion) + u';' +
                        QString::fromLatin1(ARow.Setting.toBase64()));
}

void TLocalGridSettingsStoreKW::DBDelete(TSchemabankKW*, const QString& AUserID, const QString& ASettingID)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, FKeyPath);
    reg.DeleteKey(QStringLiteral("GridLayouts"), LocalLayoutIdent(AUserID, ASettingID));
}

IGridSettingsStoreKW* GridSettingsStoreKW()
{
    return Store().get();
}

QWidget* S_GridParentForm(const QWidget* AGrid)
{
    // A null grid or one without a parent gives null, so a caller has to rule that out before
    // using the result, as SettingID() does.
    QWidget* w = AGrid ? AGrid->parentWidget() : nullptr;
    while (w && !w->isWindow() && !(w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow")))
        w = w->parentWidget();
    return w;
}

TCompSaverGridKW* S_AddGridLayoutSaver(TDBGridKW* AGrid, QWidget* AParent, bool AAddGridPopup)
{
    auto* saver = new TCompSaverGridKW(AParent);
    saver->setObjectName(AGrid->objectName() + QStringLiteral("Saver"));
    saver->SetAddGridPopup(AAddGridPopup);
    // Attaching the grid also builds the button's menu, from which the popup entries are copied
    // below.
    saver->SetDBGrid(AGrid);
    if (AAddGridPopup)
        saver->AddMenuItemsToDBGridPopup();
    if (AGrid->DataSet() && AGrid->DataSet()->Active()) {
        try {
            saver->LoadGridSettings();
        } catch (const std::exception&) { // as on opening: an unreadable layout leaves the default one
        }
    }
    return saver;
}

QString TCompSaverGridKW::SettingID() const
{
    QString id;
    // Form frmParts and grid grdData give frmPartsgrdData. Two forms with the same object name
    // share a layout unless the callback changes the id.
    if (TDBGridKW* grid = DBGrid(); grid && grid->parentWidget())
        id = S_GridParentForm(grid)->objectName() + grid->objectName();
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
    // The store decides whether the model (none for a grid over a plain dataset) has a user to keep
    // layouts for.
    if (!AStore)
        return false;
    AUserID = AStore->CurrentUserID(Schemabank());
    return !AUserID.isEmpty();
}

bool TCompSaverGridKW::HasGridSettings()
{
    IGridSettingsStoreKW* store = nullptr;
    QString user;
    if (!DBGrid() || !Storage(store, user))
        return false;
    TGridSettingsRowKW row;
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
    // OnAfterLoadSettings follows when a matching row was found, even if its blob could not be
    // applied. It does not follow when there is no such row.
    if (OnBeforeLoadSettings)
        OnBeforeLoadSettings();
    TGridSettingsRowKW row;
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
    TGridSettingsRowKW row;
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
        // SetState rebuilds just when the state changes, so the explicit rebuild is needed for a
        // grid that is in the default state already.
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
    // The earlier layout pass still kept the widths if the status was loaded or saved. With the
    // default status the pass below computes them from the meta model.
    SetStatus(TCompSaverStatusKW::cssDefault);
    grid->GridLayoutChanged();
}
