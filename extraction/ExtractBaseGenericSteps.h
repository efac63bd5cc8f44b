/*
 * Gives an extractor's run its generic steps, from logging the connections and clearing tables up
 * to the repairs and clean-ups that follow loading. TExtractorStepList::RunSteps walks the step
 * list in order, hangs a log node on each selected step, calls its DoExtract and ends the run at
 * the first step whose node finishes with an error. The classes declare no data members, so what
 * one step leaves for a later one lies in the repository or the extractor, and their place in the
 * list matters.
 */
#pragma once
// The steps every extractor shares: they read no ERP source; they log the connections, clear what the run
// loads again (or re-create the whole repository), write the extract languages and re-read the
// repository's language list. In a test run the steps that would change the repository do nothing.
#include "ExtractBase.h"
#include "cleanup/RepoCleanUp.h"

// The connection information text: client items, then (when connected) session items.
QString ConnectionInfoText(const TADxConnectionKW& AConnection);

class TExtractorStep_LogSourceDBPhysConnect : public TExtractorStepBase
{
public:
    // A std::exception leaving DoExtract does not escape RunSteps: it becomes an error entry below
    // the step's node, and the steps after it do not run.
    void DoExtract() override;
    // RunSteps uses this text for the progress display, as the caption of the step's log node and,
    // if the step fails, as FFailedStep, which a real run can store in the repository with its end
    // mark.
    QString DescriptionText() const override { return QStringLiteral("Log Source DB Physical Connection"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareSourceEnvironment; }
};

class TExtractorStep_ClearAffectedRepoDDTables : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Clear affected repository tables or recreate the whole repository");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_ClearAffectedDDTables; }

    // The tables emptied for a restart area, in order.
    static QStringList TablesToEmpty(TExtractorDDArea ARestartFrom);

protected:
    // Drops and creates the repository's tables; with ARestoreKept the settings and subject areas
    // come back afterwards.
    void RecreateRepository(bool ARestoreKept);

private:
    // The members were emptied but the relationships kept: the generated ones go with their members and
    // the steps that generate them run again.
    void RebuildGeneratedRelationships();
};

// Derives from the clearing step to reach its protected RecreateRepository, and so inherits its
// restart area, ext_dd_ClearAffectedDDTables, as well.
class TExtractorStep_RecreateRepository : public TExtractorStep_ClearAffectedRepoDDTables
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Recreate the whole repository"); }
};

class TExtractorStep_LogRepoDBPhysConnect : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Log Repository DB Physical Connection"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareRepoEnvironment; }
};

// Has the same restart area as the step that logs the repository connection, so an area can stand
// for several steps and does not identify one.
class TExtractorStep_PrepareRepoEnvironment : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Prepare the Repository Environment (after deleting unused data)");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_PrepareRepoEnvironment; }
};

class TExtractorStep_DD_Languages : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("DD_LANGUAGES / Fill Languages"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_language; }
};

// Belongs after the step that fills DD_LANGUAGES, since it takes the language environment from
// that table.
class TExtractorStep_RepoLanguages_InitFromDB_DD_Languages : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Initialize Language Environment from DD_LANGUAGES");
    }
    TExtractorDDArea ExtractorRestartArea() const override
    {
        return TExtractorDDArea::ext_dd_RepoLanguages_InitFromDB_DD_Languages;
    }
};

// TExtractorStepBase::DeleteTablesWithoutFields removes the rows that merely name such a table,
// such as relationships and subject-area memberships, before the DD_TABLE row itself. Where the
// set-based way fails, its transaction is taken back and the tables go one by one, so one that
// cannot be deleted costs a warning and keeps its rows.
class TExtractorStep_Delete_DD_TablesWithoutFields : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Delete DD_TABLES without Fields"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_reorg; }
};

// DeleteViewsWithoutViewFields matches view type and name together: if view V has fields under
// type A but none under type B, only the row of type B is deleted.
class TExtractorStep_Delete_DD_ViewsWithoutViewFields : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override { return QStringLiteral("Delete DD_VIEWS without ViewFields"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_reorg; }
};

// SyncFieldKeyFlagsWithPKIndexMembers works in one direction: a primary-key member with KEY_FLAG
// 'N' gets 'Y' and becomes mandatory, while a flagged field outside the key stays flagged. With a
// key of F1 ('Y') and F2 ('N'), only F2 is updated.
class TExtractorStep_Sync_DD_FieldKeyFlagWithPKIndexMembers : public TExtractorStepBase
{
public:
    void DoExtract() override;
    QString DescriptionText() const override
    {
        return QStringLiteral("Sync DD_FIELD Key Flags with Primary Key IndexMembers");
    }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_reorg; }
};

// A step that runs one mode of the repository clean-up below its log node (nothing in a test run).
class TExtractorStepRepoCleanUpBase : public TExtractorStepBase
{
public:
    void DoExtract() override;
    // Pure virtual, so a clean-up step cannot be created without naming its mode.
    virtual TRepoCleanUpMode RepoCleanUpMode() const = 0;
};

// AArea and AMode are bare enumerator names because the macro puts the enum's scope in front, and
// ACaption must be a string literal for QStringLiteral. The expansion ends with the class's own
// semicolon, so the uses below take none.
#define TALVEX_CLEANUP_STEP(AClass, ACaption, AArea, AMode)                                                            \
    class AClass : public TExtractorStepRepoCleanUpBase                                                                \
    {                                                                                                                  \
    public:                                                                                                            \
        QString DescriptionText() const override { return QStringLiteral(ACaption); }                                  \
        TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::AArea; }                     \
        TRepoCleanUpMode RepoCleanUpMode() const override { return TRepoCleanUpMode::AMode; }                          \
    };

// The two field-description steps share one restart area, and both reorganisation steps share
// ext_dd_reorg with the three repair steps above.
TALVEX_CLEANUP_STEP(TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName,
                    "Check of DD_DOMAIN / check if DD_LOOKUP_ENTITYNAME exists", ext_dd_CheckAfter_dd_table_fill,
                    repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName)
TALVEX_CLEANUP_STEP(TExtractorStep_Fill_DD_Table_Desc_ForAllLanguages,
                    "DD_TABLE_DESC / Fill Descriptions for all Languages", ext_dd_CheckAfter_dd_table_desc_fill,
                    repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages)
TALVEX_CLEANUP_STEP(TExtractorStep_Sync_Field_DD_DomainName, "Sync DD_FIELD / get DD_DOMAINNAMES from DD_DATAELEMENTS",
                    ext_dd_field, repoCleanUpMode_Sync_Field_DD_DomainName)
TALVEX_CLEANUP_STEP(TExtractorStep_Copy_DD_DataElementDescs_To_DD_Fields,
                    "DD_FIELD / Copy DataElement Description for empty descriptions",
                    ext_dd_CheckAfter_dd_field_desc_fill, repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs)
TALVEX_CLEANUP_STEP(TExtractorStep_Fill_DD_Field_Desc_ForAllLanguages,
                    "DD_FIELD_DESC / Fill Descriptions for all Languages", ext_dd_CheckAfter_dd_field_desc_fill,
                    repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages)
TALVEX_CLEANUP_STEP(TExtractorStep_ReorgAfterExtract, "Reorganisation of Repository after Extract", ext_dd_reorg,
                    repoCleanUpMode_All)
TALVEX_CLEANUP_STEP(TExtractorStep_ReorgAfterRepoImport, "Reorganisation of Repository after Repository Import",
                    ext_dd_reorg, repoCleanUpMode_AfterRepoImport)

#undef TALVEX_CLEANUP_STEP
