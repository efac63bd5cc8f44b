#pragma once
// A whole repository saved into one zip archive and loaded back into another repository of the same ERP
// type. Both directions are extractors: the export writes the 34 repository tables, parents first, into
// one entity-data export file (remark "V05.00.00") in the temporary folder and zips it as the archive's
// only entry; the import unzips that entry to the same work file, checks it completely, re-creates the
// repository, inserts every table through the array statements and reorganises the repository.
//
// An import replaces the user's whole repository, so nothing is dropped before the archive has proved
// sound: the unzip step (in the test run too) checks the entry count, the file's header and directory,
// its version, that its ERP type fits the repository's, that every table has a block and that every block
// reads to its end; only then does the re-creation run.
#include "ExtractBase.h"

#include <QDateTime>

class TExtractorRepositoryImpExp : public TExtractorBase
{
public:
    TExtractorRepositoryImpExp();
    ~TExtractorRepositoryImpExp() override;
    // The version of the repository the export file carries as its remark.
    static QString RepositoryFileVersion() { return QStringLiteral("V05.00.00"); }
    // The oldest remark an import still reads.
    static QString OldestImportVersion() { return QStringLiteral("V04.99.99"); }
    // The tables in export and import order: a table's parents come before it.
    static const QStringList& RepositoryTableOrder();

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    // The export file, named as the archive with ".exp", in a folder of its own that this run creates in
    // the temporary folder (readable by the user alone, so nobody else can plant a file or a link there)
    // and that goes with the extractor.
    QString WorkFileName() const;
    // Raises unless the archive has a folder part and the extension ".zip".
    void CheckFileName() const;

    TERPType ERPType() const override;
    bool WritesExtractInfoToRepoDB() const override { return false; }
    bool NeedsSourceDBConnection() const override { return false; }
    bool DoExtractLanguagesCheck(QString&) override { return true; }

private:
    QString FFileName;
    mutable std::unique_ptr<class QTemporaryDir> FWorkDir;
};

class TExtractorRepositoryExport : public TExtractorRepositoryImpExp
{
public:
    TExtractorRepositoryExport() { Init(); }
    void BuildExtractorSteps() override;
    QString ProcessDescriptionText() const override;
};

class TExtractorRepositoryImport : public TExtractorRepositoryImpExp
{
public:
    TExtractorRepositoryImport() { Init(); }
    void BuildExtractorSteps() override;
    QString ProcessDescriptionText() const override;
};

class TExtractorStep_RepositoryImpExpBase : public TExtractorStepBase
{
public:
    TExtractorRepositoryImpExp* Extractor() const;
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_none; }
};

class TExtractorStep_ExportRepositoryDDTables : public TExtractorStep_RepositoryImpExpBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Export Repository DD Tables"); }
};

class TExtractorStep_ZipExportRepositoryFile : public TExtractorStep_RepositoryImpExpBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Zip Repository Export File"); }
};

class TExtractorStep_UnzipImportRepositoryFile : public TExtractorStep_RepositoryImpExpBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Unzip Repository Import File"); }

    // The most bytes the entry may inflate to: it must declare no more than an export file of its
    // compressed size can hold and fit the free space of AFolder. Raises otherwise, before anything is
    // written.
    static qint64 CheckUnzipSize(const struct TZipEntry& AEntry, const QString& AFolder);

private:
    void Unzip();
    // Reads the whole work file: header, directory, version, every table's block to its end.
    void CheckImportFile();
};

class TExtractorStep_ImportRepositoryDDTables : public TExtractorStep_RepositoryImpExpBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Import Repository DD Tables"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_all_dd_tables; }
    // Every row the database rejects is skipped (and logged) so the rest of the table still arrives.
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel,
                             TADErrorAction& AAction, bool& ASuppressSkipLog) override;

private:
    void ImportTable(class TImportObjKW& AImport, const QString& ATable);
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FImportCachedStmt;
};

// The mark an import leaves in the repository's definition from just before it drops the repository until
// every table has arrived: a repository opened while the mark is there holds a partial import.
struct TRepositoryImportMark
{
    QDateTime Started;
    QString Archive;
};
void WriteRepositoryImportMark(const QString& AArchive);
void ClearRepositoryImportMark();
// False when the open repository carries no mark.
bool ReadRepositoryImportMark(TRepositoryImportMark& AMark);
// The question a start asks about a marked repository: say what happened, offer the import again.
QString RepositoryImportInterruptedText(const TRepositoryImportMark& AMark);

// The most bytes an archive entry of ACompressedSize bytes may inflate to on import.
qint64 RepositoryImportMaxUnzipSize(qint64 ACompressedSize);

// Raises the version messages for a remark outside "V04.99.99" .. "V05.00.00".
void CheckRepositoryImportVersion(const QString& ARemark);
