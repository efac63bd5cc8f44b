#pragma once
// The security areas of the database (the rows of PRODSECURITYAREAS) brought in line with the areas of
// the meta model: missing rows added (/SyncSecAreas), stale rows removed (/SyncSecAreasFull), and every
// row's checksum checked, so an area edited in the database outside the program is noticed.
#include "entities/kwDBObjTypes.h"

#include <QString>
#include <vector>

class TSecuritySchemabankKW;

struct TProdSecurityAreaRowKW
{
    QString ProdSecID;
    QString SecDescr;
    qint64 SortID = 0;
    QString SecAreaActive;
    QString SecAreaChecks;
    bool Inserted = false;
    bool Modified = false;
};

class TSecAreasKW
{
public:
    explicit TSecAreasKW(TSecuritySchemabankKW& ASchemabank) : FBank(ASchemabank) {}

    std::vector<TProdSecurityAreaRowKW> Rows;

    void Read();
    // Every area of the meta model has a row (or a sync parameter is given); else the out-of-sync
    // warning, and true only for INTERNAL.
    bool InSync();
    void AddMissing();
    void RemoveStale();
    QString CheckSum(const TProdSecurityAreaRowKW& ARow) const;
    void ReCalcCheckSum(TProdSecurityAreaRowKW& ARow) const;
    bool TestCheckSum(const TProdSecurityAreaRowKW& ARow) const { return CheckSum(ARow) == ARow.SecAreaChecks.trimmed(); }
    bool ValidateCheckSum(TProdSecurityAreaRowKW& ARow, bool AForceRecalc);
    bool ValidateList(bool AForceRecalc);
    void WriteModified();

    bool ReorgSecAreas(bool ARewriteCheckSums);
    bool ReorgAndSyncSecAreas(bool ARewriteCheckSums);
    bool ReorgAndSyncSecAreasFull(bool ARewriteCheckSums);

private:
    bool InModel(const QString& ASecID) const;
    bool CurrentUserIsInternal() const;
    bool SyncParam() const;
    void SetActive(TProdSecurityAreaRowKW& ARow);
    void WriteRow(const TProdSecurityAreaRowKW& ARow, TEntityObjDBWriteMode AMode); // through the entity object

    TSecuritySchemabankKW& FBank;
};
