/*
 * Runs a batch export in which each named table gets a text file of its own. Init turns the names
 * into records that hold table type, physical name and output path; the first name that fails its
 * checks ends it with an exception. ExportTables then walks those records, so it has nothing to
 * export until Init has run. It asks for options if wanted, builds one query per table, lets it
 * write the file and puts the record count into the table's record, from which the summary line is
 * made.
 */
#include "ERPSourceDataExport.h"

#include "ERPSourceDataQueries.h"
#include "TalvexViewObj.h"
#include "export/kwExportDataSet.h"
#include "logging/kwProcessLog.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"

#include <QDir>

namespace {

// A name as one file name: the characters that separate folders or that file systems refuse become "_".
QString NameToSingleFileName(const QString& AName)
{
    // Example: /BIC/AZSALES00 becomes _BIC_AZSALES00. Control characters below 32 are replaced as
    // well.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString r;
    for (const QChar c : AName)
        r += refused.contains(c) || c.unicode() < 32 ? QChar(u'_') : c;
    // Nothing that a path would read as "this folder" or "the parent folder".
    if (r.isEmpty() || r == u"." || r == u"..")
        r = QStringLiteral("_");
    return r;
}

} // namespace

QString TERPSourceDataExportInfo::ExportFileName(const QString& AFolder, const QString& APrefix,
                                                 const QString& ATableName, const QString& AExtension)
{
    // With folder out, prefix p_, table /BIC/X and extension ..exp the result is out/p__BIC_X.exp.
    // An empty folder gets no slash, since a lone / would turn the relative name into one at the
    // root.
    QString folder = QDir::fromNativeSeparators(AFolder);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QString ext = AExtension.trimmed();
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    // A SAP namespace name (/BIC/AZSALES00) stays one file in the folder.
    return folder + APrefix + NameToSingleFileName(ATableName) + u'.' + ext;
}

void TERPSourceDataExportInfo::Init(const QString& ATableName)
{
    fTableName = ATableName;
    TV_DD_Table row;
    if (!row.ReadByName(ATableName, TalvexProgSetting ? TalvexProgSetting->CurrentRepoLanguage_ID : QString()))
        SchemabankError(QStringLiteral("Unknown table"));
    F_DD_TableType = row.DD_TABLETYPE();
    if (!IsPhysicalOrPoolTableType(F_DD_TableType))
        SchemabankError(QStringLiteral("Unsupported table type - must be a transparent table or pool table"));
    // The path is fixed here from the settings as they stand now, so folder, prefix and extension
    // must be stored before Init; a later change does not reach this record.
    FFileName = TalvexProgSetting ? ExportFileName(TalvexProgSetting->ExpFlatFileBatchPath,
                                                   TalvexProgSetting->ExpFlatFileBatchPref, ATableName,
                                                   TalvexProgSetting->ExpFlatFileBatchExt)
                                  : ExportFileName({}, {}, ATableName, QStringLiteral("exp"));
    FPhysical_TableName = row.PHYSICAL_TABLENAME();
}

QString TERPSourceDataExportInfo::SummaryLine() const
{
    return fTableName + QStringLiteral(": ") + QString::number(FRecordNo) + QStringLiteral(" records saved in ") +
           FFileName;
}

void TERPSourceDataExportInfo::AddSummaryToLog(TProcessLogKW& ALog) const
{
    ALog.AddHistoryInfoText(SummaryLine());
}

void TERPSourceDataExportInfoList::Init(const QStringList& ATableNameList)
{
    FItems.clear();
    for (const QString& name : ATableNameList) {
        auto info = std::make_unique<TERPSourceDataExportInfo>();
        info->Init(name);
        FItems.push_back(std::move(info));
    }
}

void TERPSourceDataExportInfoList::AddSummaryToLog(TProcessLogKW& ALog) const
{
    for (const auto& info : FItems)
        info->AddSummaryToLog(ALog);
}

void TERPSourceDataExport::Init(const QStringList& ATableNames)
{
    fTableList.Init(ATableNames);
}

bool TERPSourceDataExport::ExportTables(bool AShowProgress, bool AShowOptions)
{
    FLastHistory.clear();
    if (AShowOptions) {
        TExportDataSetKW options;
        // The dialog's object ends with this block and is not handed to the queries; what the user
        // chose is carried on through the program settings.
        if (TalvexProgSetting)
            TalvexProgSetting->ExpFlatFileSettingsToExportDataSet(options);
        if (!options.GetExportOptionsFromUser(false, false))
            return false;
        if (TalvexProgSetting)
            TalvexProgSetting->ExportDataSetToExpFlatFileSettings(options);
    }
    std::unique_ptr<TProcessLogKW> log;
    if (AShowProgress) {
        log = std::make_unique<TProcessLogKW>();
        using O = TProcessLogOptionKW;
        log->SetOptions(TProcessLogOptionsKW{O::propAVIVisible, O::propProgressVisible, O::propHistoryVisible});
        log->SetTitle(TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" Data Export"));
        log->SetDescription(QStringLiteral("Data export direct to ASCII file"));
        log->SetMainAreaTitle(QStringLiteral("Output File:"));
        log->SetMainAreaText(QString());
        log->SetSubAreaTitle(QStringLiteral("Records:"));
        log->SetSubAreaText(QStringLiteral("0"));
        log->RunProcess();
    }
    // Stands outside the loop's try: an exception from here leaves the method and no table is
    // attempted.
    ERPSourceDataEnvironment().OpenSourceConnection();
    for (int i = 0; i < fTableList.Count(); ++i) {
        TERPSourceDataExportInfo& info = fTableList.Item(i);
        // Zeroed before the attempt, so a table that fails shows 0 in the summary and not the
        // count of an earlier run.
        info.FRecordNo = 0;
        try {
            std::unique_ptr<TERPSourceDataQueryBase> q = ERPSourceDataQueryClass_By_DD_TableType(info.F_DD_TableType);
            QString err;
            if (q->InitSQL(info.fTableName, info.FPhysical_TableName,
                           TERPSourceDataQueryUsageMode::erpsdatqryusage_ExportToFile, err, info.FSAPClientID,
                           info.FWhereStmt, info.FOrderByStmt)) {
                q->ExportToFile(info.FFileName, true, log.get(), false);
                info.FRecordNo = q->ExportedRecordCount();
            } else if (log) {
                log->AddHistoryWarningText(err);
            }
        } catch (const std::exception& e) {
            if (log)
                log->AddHistoryErrorText(QString::fromUtf8(e.what()));
        }
    }
    // The history is read after the summary lines have gone in, so LastHistory holds them too.
    // Without a progress log it stays empty, as cleared at the start.
    if (log) {
        log->AddHistoryInfoText(QStringLiteral("Table export summary:"));
        fTableList.AddSummaryToLog(*log);
        log->FinishAndDisplayResults();
        log->GetHistoryText(FLastHistory);
    }
    // True says that the batch ran, not that every table was written.
    return true;
}
