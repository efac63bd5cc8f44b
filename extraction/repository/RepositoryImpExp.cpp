#include "RepositoryImpExp.h"

#include "ExtractBaseGenericSteps.h"
#include "TalvexObj.h"
#include "TalvexPoolObj.h"
#include "application/kwApplUtils.h"
#include "connections/kwADx.h"
#include "database/TalvexRepoRecreate.h"
#include "dmTalvex.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjPool.h"
#include "entities/kwDBObjSQLHelper.h"
#include "metaobjects/kwMetObjEntity.h"
#include "objimpexp/kwImpExpObj.h"
#include "settings/TalvexRepoSettings.h"
#include "utils/kwError.h"
#include "WallClock.h"
#include "zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int ExportRowsetSize = 1000;

QString Quoted(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

std::unique_ptr<TEntityObjKW> CreateRepoObj(const QString& ATable)
{
    const TEntityObjClassKW* cls = ObjectPool_Talvex()->GetEntityObjClassByEntityName(ATable);
    if (!cls)
        SchemabankError(QStringLiteral("internal error: no repository class for ") + ATable);
    return cls->Create();
}

void SetStatus(TExtractorStepBase& AStep, const QString& AText)
{
    if (AStep.CurrentLogTreeMessage())
        AStep.CurrentLogTreeMessage()->UpdateListStatusText(AText);
}

} // namespace

// ---- Extractors -------------------------------------------------------------------------------------

const QStringList& TExtractorRepositoryImpExp::RepositoryTableOrder()
{
    return TalvexRepositoryTableNames();
}

TExtractorRepositoryImpExp::TExtractorRepositoryImpExp() = default;
TExtractorRepositoryImpExp::~TExtractorRepositoryImpExp() = default;

QString TExtractorRepositoryImpExp::WorkFileName() const
{
    if (!FWorkDir) {
        // mkdtemp: a new folder of mode 0700, so no other user can have prepared a link at the work
        // file's path.
        auto dir = std::make_unique<QTemporaryDir>(QDir(S_GetTempDir()).filePath(QStringLiteral("TalvexRepo-XXXXXX")));
        if (!dir->isValid())
            SchemabankError(QStringLiteral("Cannot create a work folder in ") + S_GetTempDir() + QStringLiteral(": ") +
                            dir->errorString());
        FWorkDir = std::move(dir);
    }
    return QDir(FWorkDir->path()).filePath(QFileInfo(FFileName).completeBaseName() + QStringLiteral(".exp"));
}

void TExtractorRepositoryImpExp::CheckFileName() const
{
    const QString path = QDir::fromNativeSeparators(FFileName);
    const int slash = path.lastIndexOf(u'/');
    if (slash < 0 || path.left(slash + 1).isEmpty())
        SchemabankError(QStringLiteral("No valid file path found!"));
    if (QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
        SchemabankError(QStringLiteral("Only files with extention .ZIP allowed for import source / export target!"));
}

TERPType TExtractorRepositoryImpExp::ERPType() const
{
    return TalvexRepoSetting ? TalvexRepoSetting->ERPType : TERPType::ERPTypeSAP;
}

void TExtractorRepositoryExport::BuildExtractorSteps()
{
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ExportRepositoryDDTables>(true);
    AddExtractorStep<TExtractorStep_ZipExportRepositoryFile>(true);
}

QString TExtractorRepositoryExport::ProcessDescriptionText() const
{
    return QStringLiteral("Repository Export for ") + ERPTypeAsDispStringShort(ERPType());
}

void TExtractorRepositoryImport::BuildExtractorSteps()
{
    // The archive is unzipped and checked before the repository is re-created, so a wrong archive leaves
    // the repository as it was.
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_UnzipImportRepositoryFile>(true);
    AddExtractorStep<TExtractorStep_RecreateRepository>(true);
    AddExtractorStep<TExtractorStep_ImportRepositoryDDTables>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterRepoImport>(true);
}

QString TExtractorRepositoryImport::ProcessDescriptionText() const
{
    return QStringLiteral("Repository Import for ") + ERPTypeAsDispStringShort(ERPType());
}

TExtractorRepositoryImpExp* TExtractorStep_RepositoryImpExpBase::Extractor() const
{
    return static_cast<TExtractorRepositoryImpExp*>(TExtractorStepBase::Extractor());
}

void CheckRepositoryImportVersion(const QString& ARemark)
{
    const QString current = TExtractorRepositoryImpExp::RepositoryFileVersion();
    const QString exe = TTalvexProgSetting::OemVersionExecuteName();
    if (ARemark > current)
        SchemabankError(QStringLiteral("The version of the repository import file is newer than the installed version of ") +
                        exe + QStringLiteral("! ") + QStringLiteral("Version of import file: ") + Quoted(ARemark) +
                        QStringLiteral(" / ") + QStringLiteral("current ") + exe +
                        QStringLiteral(" repository version: ") + Quoted(current) + QStringLiteral(" / ") +
                        QStringLiteral("the process will be aborted!"));
    if (ARemark < TExtractorRepositoryImpExp::OldestImportVersion())
        SchemabankError(QStringLiteral("The version of the repository import file is older than the installed version of ") +
                        exe + QStringLiteral("!") + QStringLiteral(" / ") + QStringLiteral("version of import file: ") +
                        Quoted(ARemark) + QStringLiteral(" / ") + QStringLiteral("current ") + exe +
                        QStringLiteral(" repository version: ") + Quoted(current) + QStringLiteral(" / ") +
                        QStringLiteral("this version of import file is nomore supported and the process will be aborted!"));
}

namespace {

// What the check at opening accepts: no ERP type at all (a repository never extracted), or codes of the
// target's type. Raises naming both otherwise; an archive whose rows name two types is refused whatever the
// target, since the check would read one and the import keep another.
void CheckRepositoryImportERPType(const QStringList& AStored, TERPType ATarget)
{
    const auto nameOf = [](const QString& ACode) {
        const TERPType t = ERPTypeFromUniqueID(ACode);
        return t == TERPType::ERPTypeUnknown ? ACode : ERPTypeAsDispStringLong(t);
    };
    QStringList names;
    for (const QString& code : AStored)
        if (!names.contains(nameOf(code)))
            names << nameOf(code);
    if (names.isEmpty())
        return;
    if (names.size() > 1) {
        QStringList quoted;
        for (const QString& n : names)
            quoted << Quoted(n);
        SchemabankError(QStringLiteral("The Repository Import File names more than one ERP-Type: ") +
                        quoted.join(QStringLiteral(", ")) + QStringLiteral("\r\nand cannot be imported"));
    }
    const TERPType stored = ERPTypeFromUniqueID(AStored.first());
    if (stored == ATarget)
        return;
    SchemabankError(QStringLiteral("ERP-Type of the Repository Import File is ") + Quoted(names.first()) +
                    QStringLiteral("\r\nand does not fit to your setting of ") +
                    Quoted(ERPTypeAsDispStringLong(ATarget)));
}

// The ERP type codes of the file's DD_SETTING rows, in file order; none when it holds none or the file lacks
// the table (which the check of the tables refuses). Requires an open file.
QStringList RepositoryImportERPTypes(TImportObjKW& AImport)
{
    TDD_Setting setting;
    QStringList codes;
    if (!AImport.IsEntityInImport(setting))
        return codes;
    AImport.ImportAllByUserFunction(setting, [&codes](TEntityObjKW* o) {
        const auto* row = static_cast<const TDD_Setting*>(o);
        if (row->DD_SETTING_TYPE() == TDD_Setting_Type::dd_setting_type_ERPType)
            codes << row->DD_SETTING_VALUE();
    });
    return codes;
}

// The import re-creates the repository's tables from the ones it finds: a repository whose tables are
// gone (dropped in its maintenance) has none to re-create, and its run would end in the database's
// "no such table" after the user had agreed to lose the content.
void CheckRepositoryTablesExist(TADxConnectionKW& ADB)
{
    // Tables gone with a re-creation that did not end come back as the real run begins.
    if (TalvexRepoSetting && RepoRecreateInterrupted(*TalvexRepoSetting))
        return;
    for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
        try {
            TADxQueryKW q;
            q.SetConnection(&ADB);
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
            q.Open();
        } catch (const std::exception& e) {
            // Only a table the catalog does not list is missing; a lock, a right refused or an I/O error
            // is the database's own reason, and creating the repository anew would not mend it.
            const QString repo = Quoted(TalvexRepoSetting ? TalvexRepoSetting->Name : QString());
            bool missing = false;
            QString why = ErrorText(e);
            try {
                missing = !ADB.SchemaTableExists(table);
            } catch (const std::exception& catalog) {
                why += QStringLiteral("\r\n") + ErrorText(catalog);
            }
            if (!missing)
                SchemabankError(QStringLiteral("The repository ") + repo + QStringLiteral(" cannot be read (table ") +
                                table + QStringLiteral("): the archive was not imported.\r\nError-Msg: ") + why);
            SchemabankError(QStringLiteral("The repository ") + repo +
                            QStringLiteral(" has no table ") + table +
                            QStringLiteral(": it must be created first (Maintenance > Create Repository), then the "
                                           "archive can be imported into it.\r\nError-Msg: ") +
                            ErrorText(e));
        }
    }
}

} // namespace

// ---- Export -----------------------------------------------------------------------------------------

void TExtractorStep_ExportRepositoryDDTables::DoExtract()
{
    Extractor()->CheckFileName();
    if (IsTestRun())
        return;
    TExportObjKW exp(Extractor()->WorkFileName());
    exp.SetRemark(TExtractorRepositoryImpExp::RepositoryFileVersion());
    exp.ReWrite();
    for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
        TLogTreeMessageKW* previous = AddChildProcessLogToCurrent(table + QStringLiteral(": Export"));
        try {
            std::unique_ptr<TEntityObjKW> obj = CreateRepoObj(table);
            LogInfo(QStringLiteral("selecting records"));
            SetStatus(*this, QStringLiteral("selecting records"));
            auto q = OpenRepoQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") +
                                       TDBObjSQLProviderKW::SQLPKOrderByExpression(*obj->Entity(), false),
                                   ExportRowsetSize);
            LogInfo(QStringLiteral("start export"));
            SetStatus(*this, QStringLiteral("exporting: ") + table);
            exp.ExportDataSet(*obj, *q);
            q.reset();
            LogInfo(table + QStringLiteral(": ") +
                    QString::number(DBObjSQLProvider()->SQLCountAll(table, RepoConnection())) +
                    QStringLiteral(" records exported"));
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + ErrorText(e));
            FinalizeCurrentChildProcessLog(previous);
            // The file stays unfinished; it is never zipped because the run ends with this error.
            return;
        }
        FinalizeCurrentChildProcessLog(previous);
    }
    // Writes the directory; a file that could not be written completely raises.
    exp.Close();
}

void TExtractorStep_ZipExportRepositoryFile::DoExtract()
{
    Extractor()->CheckFileName();
    if (IsTestRun())
        return;
    const QString archive = Extractor()->FileName();
    const QString work = Extractor()->WorkFileName();
    SetStatus(*this, QStringLiteral("create zip file: ") + archive);
    try {
        if (QFile::exists(archive) && !QFile::remove(archive))
            throw TZipError(archive + QStringLiteral(": cannot replace the existing file"));
        ZipSingleFile(archive, work, QFileInfo(work).fileName());
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot zip export file ") + archive + QStringLiteral(" / details: ") +
                        ErrorText(e));
    }
    LogInfo(QStringLiteral("Zip-File created: ") + archive);
    QFile::remove(work);
}

// ---- Import -----------------------------------------------------------------------------------------

void WriteRepositoryImportMark(const QString& AArchive)
{
    // The path is percent-encoded so that no character of it can break the definition file's line.
    TalvexRepoSetting->WriteToIni_ImportRunning(QDateTime::currentDateTime().toString(Qt::ISODate) + u'|' +
                                                QString::fromLatin1(QUrl::toPercentEncoding(AArchive, "/ ")));
}

void ClearRepositoryImportMark()
{
    TalvexRepoSetting->WriteToIni_ImportRunning({});
}

bool ReadRepositoryImportMark(TRepositoryImportMark& AMark)
{
    if (!TalvexRepoSetting || TalvexRepoSetting->IniFileSectionName.isEmpty())
        return false;
    const QString value = TalvexRepoSetting->ReadFromIni_ImportRunning();
    if (value.isEmpty())
        return false;
    AMark.Started = WallClockFromIsoString(value.section(u'|', 0, 0));
    AMark.Archive = QUrl::fromPercentEncoding(value.section(u'|', 1).toLatin1());
    return true;
}

QString RepositoryImportInterruptedText(const TRepositoryImportMark& AMark)
{
    const QString started = AMark.Started.isValid() ? QLocale().toString(AMark.Started, QLocale::ShortFormat)
                                                    : QStringLiteral("an unknown time");
    return QStringLiteral("The import of ") + Quoted(AMark.Archive) + QStringLiteral(" into the repository ") +
           Quoted(TalvexRepoSetting->Name) + QStringLiteral(", started ") + started +
           QStringLiteral(", did not end: the repository may be incomplete.\r\n\r\nDo you want to import the "
                          "archive again?");
}

qint64 RepositoryImportMaxUnzipSize(qint64 ACompressedSize)
{
    // Deflate inflates at most about 1:1032, and only for runs of one byte; an entity-data export file is
    // rows of keys, names and descriptions that never compress by more than a small fraction of that. A
    // floor keeps small archives of small repositories clear of the ratio.
    constexpr qint64 MaxRatio = 200;
    constexpr qint64 Floor = 64LL << 20;
    return std::max(Floor, ACompressedSize > std::numeric_limits<qint64>::max() / MaxRatio
                               ? std::numeric_limits<qint64>::max()
                               : ACompressedSize * MaxRatio);
}

qint64 TExtractorStep_UnzipImportRepositoryFile::CheckUnzipSize(const TZipEntry& AEntry, const QString& AFolder)
{
    const qint64 limit = RepositoryImportMaxUnzipSize(AEntry.CompressedSize);
    if (AEntry.Size > limit)
        SchemabankError(QStringLiteral("The entry of the repository zip file declares %1 bytes, more than a "
                                       "repository export file of %2 compressed bytes can hold")
                            .arg(AEntry.Size)
                            .arg(AEntry.CompressedSize));
    const QStorageInfo disk(AFolder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && AEntry.Size > disk.bytesAvailable())
        SchemabankError(QStringLiteral("Not enough free space in %1 to unzip %2 bytes (%3 bytes free)")
                            .arg(AFolder)
                            .arg(AEntry.Size)
                            .arg(disk.bytesAvailable()));
    return limit;
}

void TExtractorStep_UnzipImportRepositoryFile::Unzip()
{
    const QString archive = Extractor()->FileName();
    const QString work = Extractor()->WorkFileName();
    SetStatus(*this, QStringLiteral("unzip file: ") + archive);
    try {
        const QList<TZipEntry> entries = ZipEntries(archive);
        if (entries.size() != 1)
            SchemabankError(QStringLiteral("Only one file allowed in the repository zip file ") + Quoted(archive));
        if (QFile::exists(work))
            QFile::remove(work);
        const qint64 limit = CheckUnzipSize(entries[0], QFileInfo(work).absolutePath());
        // Whatever the entry is called, it becomes the work file: its stored name is never a path here.
        ZipExtractEntry(archive, 0, work, limit);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot unzip import file ") + archive + QStringLiteral(" / details: ") +
                        ErrorText(e));
    }
    LogInfo(QStringLiteral("File unzipped created to: ") + work);
}

void TExtractorStep_UnzipImportRepositoryFile::CheckImportFile()
{
    const QString work = Extractor()->WorkFileName();
    {
        TImportObjKW imp(work);
        imp.Reset();
        CheckRepositoryImportVersion(imp.Remark());
        // Imported into a repository of another ERP type, the archive would leave one that does not open.
        CheckRepositoryImportERPType(RepositoryImportERPTypes(imp), Extractor()->ERPType());
        imp.Close();
    }
    // Every table is read through to its end with the class that will receive it, so a missing block, a
    // cut file or a value of the wrong type is found now, while the repository is still untouched.
    for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
        if (IsTerminated())
            return;
        SetStatus(*this, QStringLiteral("checking: ") + table);
        std::unique_ptr<TEntityObjKW> obj = CreateRepoObj(table);
        TImportObjKW imp(work);
        if (imp.CountImportData(*obj) < 0)
            SchemabankError(QStringLiteral("The repository import file does not contain the entity ") + table +
                            QStringLiteral(" / the process will be aborted!"));
    }
    LogInfo(QStringLiteral("Repository import file checked"));
}

void TExtractorStep_UnzipImportRepositoryFile::DoExtract()
{
    Extractor()->CheckFileName();
    CheckRepositoryTablesExist(RepoConnection());
    Unzip();
    try {
        CheckImportFile();
    } catch (...) {
        QFile::remove(Extractor()->WorkFileName());
        throw;
    }
    if (IsTestRun()) {
        QFile::remove(Extractor()->WorkFileName());
        return;
    }
    // The next step drops the repository: from now on until every table has arrived it is incomplete.
    WriteRepositoryImportMark(Extractor()->FileName());
}

void TExtractorStep_ImportRepositoryDDTables::RepairParamArrayRow(TEntityObjKW&, const QString&, int,
                                                                   TADErrorAction& AAction, bool&)
{
    AAction = TADErrorAction::eaSkip;
}

void TExtractorStep_ImportRepositoryDDTables::ImportTable(TImportObjKW& AImport, const QString& ATable)
{
    std::unique_ptr<TEntityObjKW> obj = CreateRepoObj(ATable);
    const int size = TalvexRepoSetting->RepoServerADParamArraySizeMax();
    FImportCachedStmt = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), size, size);
    BindParamArrayErrors(*FImportCachedStmt);
    struct TFree
    {
        TExtractorStep_ImportRepositoryDDTables* S;
        std::unique_ptr<TEntityObjKW>& Obj;
        ~TFree()
        {
            S->FImportCachedStmt.reset();
            Obj.reset();
        }
    } freeGuard{this, obj};

    if (!AImport.IsEntityInImport(*obj))
        SchemabankError(QStringLiteral("The repository import file does not contain the entity ") + ATable +
                        QStringLiteral(" / the process will be aborted!"));
    const TEntityKW& entity = *obj->Entity();
    LogInfo(QStringLiteral("drop all non primary key indexes"));
    SetStatus(*this, QStringLiteral("drop all non primary key indexes: ") + ATable);
    bool dropped = true;
    try {
        DBObjSQLProvider()->SQLDropAllButPKIndexes(entity, &RepoConnection());
    } catch (const std::exception& e) {
        dropped = false;
        LogInfo(QStringLiteral("Cannot drop all indices for this DBMS system!"), QStringLiteral("Msg: ") + ErrorText(e));
    }
    LogInfo(QStringLiteral("start importing"));
    SetStatus(*this, QStringLiteral("importing: ") + ATable);
    try {
        AImport.ImportAllByUserFunction(*obj, [this](TEntityObjKW* o) {
            FImportCachedStmt->DBWriteDirect(*o, TEntityObjDBWriteMode::objdbInsert);
        });
        FImportCachedStmt->ParamArrayApplyPendingExecutes();
    } catch (...) {
        FImportCachedStmt->ParamArrayDiscardPendingExecutes(QStringLiteral("the import of ") + ATable + QStringLiteral(" failed"));
        throw;
    }
    LogInfo(QStringLiteral("recreate all non primary key indexes"));
    SetStatus(*this, QStringLiteral("recreate all non primary key indexes: ") + ATable);
    if (dropped)
        DBObjSQLProvider()->SQLCreateAllButPKIndexes(entity, &RepoConnection());
    else
        DBObjSQLProvider()->SQLCreateAllIndexesIfNotExists(entity, &RepoConnection());
    LogInfo(ATable + QStringLiteral(": ") + QString::number(DBObjSQLProvider()->SQLCountAll(ATable, RepoConnection())) +
            QStringLiteral(" records imported into the repository"));
}

void TExtractorStep_ImportRepositoryDDTables::DoExtract()
{
    Extractor()->CheckFileName();
    if (IsTestRun())
        return;
    const QString work = Extractor()->WorkFileName();
    struct TRemoveWork
    {
        QString File;
        ~TRemoveWork() { QFile::remove(File); }
    } removeWork{work};
    TImportObjKW imp(work);
    imp.Reset();
    CheckRepositoryImportVersion(imp.Remark());
    for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
        TLogTreeMessageKW* previous = AddChildProcessLogToCurrent(table + QStringLiteral(": Import"));
        try {
            ImportTable(imp, table);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + ErrorText(e));
            FinalizeCurrentChildProcessLog(previous);
            return;
        }
        FinalizeCurrentChildProcessLog(previous);
        if (IsTerminated())
            return;
    }
    if (CurrentLogTreeMessage() && CurrentLogTreeMessage()->HighestLogResult() >= TLogTreeMessageResultKW::ltrError)
        return;
    ClearRepositoryImportMark();
}
