/*
 * Brings the stored security areas into line with those of the application model and checks a
 * checksum on each area the model knows. Rows is the working copy: Read fills it, the add, remove
 * and validate steps change it, and WriteModified stores the rows flagged as modified.
 * ReorgSecAreas adds and removes rows only on start parameters, while the two ReorgAndSync methods
 * do so without them. When a check fails, a warning appears and only a user with an internal
 * connection may carry on.
 */
#include "kwSecAreas.h"

#include "kwSecObj.h"
#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "AnsiCodePage.h"
#include "application/kwDialogUtils.h"
#include "crypto/kwSchemabankExt_SecInit.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObj.h"


#include <set>

namespace {

const QString SyncParamName = QStringLiteral("/SyncSecAreas");
const QString SyncFullParamName = QStringLiteral("/SyncSecAreasFull");

} // namespace

bool TSecAreasKW::SyncParam() const
{
    // The full parameter implies the plain one, so it also adds missing areas and forces new
    // checksums.
    return FBank.StartParamExist(SyncParamName) || FBank.StartParamExist(SyncFullParamName);
}

bool TSecAreasKW::CurrentUserIsInternal() const
{
    return FBank.ProdUser() && FBank.ProdUser()->InternalConnection();
}

bool TSecAreasKW::InModel(const QString& ASecID) const
{
    return FBank.Meta() && FBank.Meta()->GetSecurityAreaBySecID(ASecID.trimmed()) != nullptr;
}

void TSecAreasKW::Read()
{
    // Changes not yet written are lost here, and references to old rows become invalid.
    Rows.clear();
    const auto list = SecRequireLink(FBank).ProdSecurityAreasListKWCreate();
    TEntityObjListSQLHelperKW::DBReadAllOrderedByPK(*list);
    // The active flag keeps its stored letter: it is part of the row's checksum.
    for (const TProdSecurityAreasKWBase* a : *list)
        Rows.push_back({a->ProdSecID().trimmed(), a->SecDescr().trimmed(), a->SortID(),
                        a->SecAreaActive_Obj()->AsString().trimmed(), a->SecAreaChecks().trimmed()});
}

bool TSecAreasKW::InSync()
{
    // With a sync parameter the missing areas are about to be added, so there is nothing to
    // report; without a model there is nothing to compare.
    if (SyncParam() || !FBank.Meta())
        return true;
    std::set<QString> present;
    for (const auto& r : Rows)
        present.insert(r.ProdSecID);
    // Looks for model areas without a stored row. Stored rows unknown to the model do not count as
    // out of sync.
    for (int i = 0; i < FBank.Meta()->SecurityAreasCount(); ++i)
        if (!present.count(FBank.Meta()->SecurityAreas(i)->SecID())) {
            S_WBox(QStringLiteral("Security areas of your application are out of sync!\r\n\r\nPlease restart the "
                                  "application with start parameter %1")
                       .arg(SyncParamName));
            return CurrentUserIsInternal();
        }
    return true;
}

void TSecAreasKW::SetActive(TProdSecurityAreaRowKW& ARow)
{
    // An area is active unless the bank's event decides otherwise.
    bool active = true;
    FBank.DoOnGetSecAreaActive(FBank.StrToSecArea(ARow.ProdSecID), active);
    ARow.SecAreaActive = TProdYesNoTypeKW_Enum::BoolToString(active);
    ARow.Modified = true;
}

void TSecAreasKW::AddMissing()
{
    if (!FBank.Meta())
        return;
    std::set<QString> present;
    for (const auto& r : Rows)
        present.insert(r.ProdSecID);
    for (int i = 0; i < FBank.Meta()->SecurityAreasCount(); ++i) {
        const TSecurityAreaKW* a = FBank.Meta()->SecurityAreas(i);
        if (present.count(a->SecID()))
            continue;
        TProdSecurityAreaRowKW row{a->SecID(), a->SecDescr(), a->SortID(), QString(), QString()};
        // The flag goes into the checksum, so it must be set before the checksum is computed, and
        // both before the insert.
        SetActive(row);
        ReCalcCheckSum(row);
        WriteRow(row, TEntityObjDBWriteMode::objdbInsert);
        row.Inserted = true;
        // The row has just been stored, so WriteModified need not write it again.
        row.Modified = false;
        Rows.push_back(row);
    }
}

void TSecAreasKW::RemoveStale()
{
    bool removed = false;
    for (const auto& r : Rows)
        if (!InModel(r.ProdSecID)) {
            const auto row = SecRequireLink(FBank).ProdSecurityAreasKWCreate();
            row->SetProdSecID(r.ProdSecID);
            TEntityObjSQLHelperKW::DBDeleteWherePK(*row);
            removed = true;
        }
    // Reloading drops the deleted rows from Rows, but also resets the flags of the others, so this
    // has to run before validation changes anything.
    if (removed)
        Read();
}

QString TSecAreasKW::CheckSum(const TProdSecurityAreaRowKW& ARow) const
{
    // The order and form of these parts fix the result: ID "A1", sort number 5 and description
    // "Test" start the text as "A15Test", followed by the active flag. Changing the parts, the
    // hash or the cipher makes checksums already stored fail.
    const QString text = ARow.ProdSecID + QString::number(ARow.SortID) + ARow.SecDescr + ARow.SecAreaActive.trimmed();
    const QByteArray digest = FBank.GetCryptoHashClass()()->HashAnsiString(AnsiFromString(text));
    auto cipher = FBank.GetCryptoSymClass()();
    cipher->InitKeyWithHash(S_DefaultCryptoPassPhrase(), S_DefaultCryptoHashClass());
    return QString::fromLatin1(cipher->EncryptFromAnsiString(digest).toHex().toUpper());
}

void TSecAreasKW::ReCalcCheckSum(TProdSecurityAreaRowKW& ARow) const
{
    // A row the model does not know keeps its stored checksum. Without a model, any row is
    // recalculated.
    if (!InModel(ARow.ProdSecID) && FBank.Meta())
        return;
    ARow.SecAreaChecks = CheckSum(ARow);
    ARow.Modified = true;
}

bool TSecAreasKW::ValidateCheckSum(TProdSecurityAreaRowKW& ARow, bool AForceRecalc)
{
    // A row without an active flag is completed and gets a new checksum, not rejected.
    if (ARow.SecAreaActive.trimmed().isEmpty()) {
        SetActive(ARow);
        ReCalcCheckSum(ARow);
    }
    if (TestCheckSum(ARow))
        return true;
    if (AForceRecalc) {
        // A forced run asks for the active flag afresh, so the stored one is not carried into the
        // new checksum.
        ARow.SecAreaActive.clear();
        SetActive(ARow);
        ReCalcCheckSum(ARow);
        return true;
    }
    S_WBox(QStringLiteral("CheckSum of SecArea %1/%2 is not valid!\r\n\r\nPlease start the application with the %3 "
                          "start parameter.")
               .arg(ARow.ProdSecID, ARow.SecDescr, SyncParamName));
    return CurrentUserIsInternal();
}

bool TSecAreasKW::ValidateList(bool AForceRecalc)
{
    const bool force = AForceRecalc || SyncParam();
    // Stops at the first row that fails, so later rows stay unchecked. Areas outside the model are
    // passed over.
    for (auto& r : Rows)
        if (InModel(r.ProdSecID) && !ValidateCheckSum(r, force))
            return false;
    return true;
}

void TSecAreasKW::WriteRow(const TProdSecurityAreaRowKW& ARow, TEntityObjDBWriteMode AMode)
{
    const auto row = SecRequireLink(FBank).ProdSecurityAreasKWCreate();
    row->SetProdSecID(ARow.ProdSecID);
    row->SetSecDescr(ARow.SecDescr);
    row->SetSortID(ARow.SortID);
    row->SecAreaActive_Obj()->SetAsString(ARow.SecAreaActive);
    row->SetSecAreaChecks(ARow.SecAreaChecks);
    TEntityObjSQLHelperKW::DBWrite(*row, AMode);
}

void TSecAreasKW::WriteModified()
{
    for (auto& r : Rows) {
        if (!r.Modified)
            continue;
        WriteRow(r, TEntityObjDBWriteMode::objdbUpdate);
        // Cleared after the write, so a row whose write throws stays marked.
        r.Modified = false;
    }
}

bool TSecAreasKW::ReorgSecAreas(bool ARewriteCheckSums)
{
    Read();
    if (!InSync())
        return false;
    if (SyncParam())
        AddMissing();
    if (FBank.StartParamExist(SyncFullParamName))
        RemoveStale();
    const bool ok = ValidateList(ARewriteCheckSums);
    // Rows corrected before a failing one are stored as well, since writing does not depend on the
    // result.
    WriteModified();
    return ok;
}

bool TSecAreasKW::ReorgAndSyncSecAreas(bool ARewriteCheckSums)
{
    Read();
    AddMissing();
    const bool ok = ValidateList(ARewriteCheckSums);
    // Marks each row so that the whole list is written back, including rows whose checksum was
    // already right.
    for (auto& r : Rows)
        r.Modified = true;
    WriteModified();
    return ok;
}

bool TSecAreasKW::ReorgAndSyncSecAreasFull(bool ARewriteCheckSums)
{
    Read();
    AddMissing();
    // Comes before ValidateList because it may reload Rows, which would discard new flags and
    // checksums.
    RemoveStale();
    const bool ok = ValidateList(ARewriteCheckSums);
    for (auto& r : Rows)
        r.Modified = true;
    WriteModified();
    return ok;
}
