#include "kwSecAreas.h"

#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "AnsiCodePage.h"
#include "kwDialogUtils.h"
#include "kwMetObj.h"
#include "kwSchemabankExt_SecInit.h"

#include "dac/DacStatement.h"

#include <set>

namespace {

const QString SyncParamName = QStringLiteral("/SyncSecAreas");
const QString SyncFullParamName = QStringLiteral("/SyncSecAreasFull");

} // namespace

bool TSecAreasKW::SyncParam() const
{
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
    Rows.clear();
    DacStatement s(&FBank.Connection());
    s.SetSQL(QStringLiteral("SELECT PRODSECID, SECDESCR, SORTID, SECAREAACTIVE, SECAREACHECKS FROM PRODSECURITYAREAS"));
    s.Open();
    for (; !s.Eof(); s.Next())
        Rows.push_back({s.Value(0).toString().trimmed(), s.Value(1).toString().trimmed(), s.Value(2).toLongLong(),
                        s.Value(3).toString().trimmed(), s.Value(4).toString().trimmed()});
}

bool TSecAreasKW::InSync()
{
    if (SyncParam() || !FBank.Meta())
        return true;
    std::set<QString> present;
    for (const auto& r : Rows)
        present.insert(r.ProdSecID);
    for (int i = 0; i < FBank.Meta()->SecurityAreasCount(); ++i)
        if (!present.count(FBank.Meta()->SecurityAreas(i)->SecID())) {
            S_WBox(QStringLiteral("Security areas of your application are out of sync!\r\n\r\nPlease restart the "
                                  "application with start paramter %1")
                       .arg(SyncParamName));
            return CurrentUserIsInternal();
        }
    return true;
}

void TSecAreasKW::SetActive(TProdSecurityAreaRowKW& ARow)
{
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
        SetActive(row);
        ReCalcCheckSum(row);
        WriteRow(row, QStringLiteral("INSERT INTO PRODSECURITYAREAS (PRODSECID, SECDESCR, SORTID, SECAREAACTIVE, "
                                     "SECAREACHECKS) VALUES (:ID, :D, :S, :A, :C)"));
        row.Inserted = true;
        row.Modified = false;
        Rows.push_back(row);
    }
}

void TSecAreasKW::RemoveStale()
{
    bool removed = false;
    for (const auto& r : Rows)
        if (!InModel(r.ProdSecID)) {
            DacStatement s(&FBank.Connection());
            s.SetSQL(QStringLiteral("DELETE FROM PRODSECURITYAREAS WHERE PRODSECID = :ID"));
            s.ParamByName(QStringLiteral("ID")).Value = r.ProdSecID;
            s.ExecSQL();
            removed = true;
        }
    if (removed)
        Read();
}

QString TSecAreasKW::CheckSum(const TProdSecurityAreaRowKW& ARow) const
{
    const QString text = ARow.ProdSecID + QString::number(ARow.SortID) + ARow.SecDescr + ARow.SecAreaActive.trimmed();
    const QByteArray digest = FBank.GetCryptoHashClass()()->HashAnsiString(AnsiFromString(text));
    auto cipher = FBank.GetCryptoSymClass()();
    cipher->InitKeyWithHash(S_DefaultCryptoPassPhrase(), S_DefaultCryptoHashClass());
    return QString::fromLatin1(cipher->EncryptFromAnsiString(digest).toHex().toUpper());
}

void TSecAreasKW::ReCalcCheckSum(TProdSecurityAreaRowKW& ARow) const
{
    if (!InModel(ARow.ProdSecID) && FBank.Meta())
        return;
    ARow.SecAreaChecks = CheckSum(ARow);
    ARow.Modified = true;
}

bool TSecAreasKW::ValidateCheckSum(TProdSecurityAreaRowKW& ARow, bool AForceRecalc)
{
    if (ARow.SecAreaActive.trimmed().isEmpty()) {
        SetActive(ARow);
        ReCalcCheckSum(ARow);
    }
    if (TestCheckSum(ARow))
        return true;
    if (AForceRecalc) {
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
    for (auto& r : Rows)
        if (InModel(r.ProdSecID) && !ValidateCheckSum(r, force))
            return false;
    return true;
}

void TSecAreasKW::WriteRow(const TProdSecurityAreaRowKW& ARow, const QString& ASQL)
{
    DacStatement s(&FBank.Connection());
    s.SetSQL(ASQL);
    s.ParamByName(QStringLiteral("ID")).Value = ARow.ProdSecID;
    s.ParamByName(QStringLiteral("D")).Value = ARow.SecDescr;
    s.ParamByName(QStringLiteral("S")).Value = ARow.SortID;
    s.ParamByName(QStringLiteral("A")).Value = ARow.SecAreaActive;
    s.ParamByName(QStringLiteral("C")).Value = ARow.SecAreaChecks;
    s.ExecSQL();
}

void TSecAreasKW::WriteModified()
{
    for (auto& r : Rows) {
        if (!r.Modified)
            continue;
        WriteRow(r, QStringLiteral("UPDATE PRODSECURITYAREAS SET SECDESCR = :D, SORTID = :S, SECAREAACTIVE = :A, "
                                   "SECAREACHECKS = :C WHERE PRODSECID = :ID"));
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
    WriteModified();
    return ok;
}

bool TSecAreasKW::ReorgAndSyncSecAreas(bool ARewriteCheckSums)
{
    Read();
    AddMissing();
    const bool ok = ValidateList(ARewriteCheckSums);
    for (auto& r : Rows)
        r.Modified = true;
    WriteModified();
    return ok;
}

bool TSecAreasKW::ReorgAndSyncSecAreasFull(bool ARewriteCheckSums)
{
    Read();
    AddMissing();
    RemoveStale();
    const bool ok = ValidateList(ARewriteCheckSums);
    for (auto& r : Rows)
        r.Modified = true;
    WriteModified();
    return ok;
}
