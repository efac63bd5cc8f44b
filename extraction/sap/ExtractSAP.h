#pragma once
// The SAP R/3 extractor and its steps: the dictionary (domains, fixed values, data elements, tables, fields,
// indexes, views and their texts, the long data-element texts of the file way), the foreign keys as
// relationships, and the two application hierarchy trees.
#include "ExtractSAPBase.h"

class TDD_Relationship;
class TDD_RelationshipList;
class TDD_FieldList;
class TDD_TreeNodeList;
class TADxQueryKW;

// Makes the SAP extractor known to the class registry (the program and the tests call it at start).
void RegisterExtractSAPClasses();

// Stands for a step class of another part of the extraction layer that is not registered: the step list
// keeps its caption and restart area, and the step fails with the registry's error when it runs.
class TExtractorStep_NotRegistered : public TExtractorStepBase
{
public:
    TExtractorStep_NotRegistered(QString AClassName, QString ACaption, TExtractorDDArea AArea)
        : FClassName(std::move(AClassName)), FCaption(std::move(ACaption)), FArea(AArea)
    {
    }
    // Raises "Extractor Step Class not registered: " + the class name.
    void DoExtract() override;
    QString DescriptionText() const override { return FCaption; }
    TExtractorDDArea ExtractorRestartArea() const override { return FArea; }
    QString ClassName() const { return FClassName; }

private:
    QString FClassName;
    QString FCaption;
    TExtractorDDArea FArea;
};

class TExtractorSAP : public TExtractorSAPBase
{
public:
    TExtractorSAP() { Init(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    void BuildExtractorSteps() override;
    std::unique_ptr<QStringList> SourceGrantTableNameList() const override;
};

class TExtractorStepSAP : public TExtractorStepSAPBase
{
public:
    QString TableClassSQLCondition(const QString& AAlias) const override;
    QString DescriptionText() const override
    {
        return UniqueStepShortNameForCaption() + QStringLiteral(" / ") + CaptionSuffix();
    }
    // The fixed text after the short name in the caption.
    virtual QString CaptionSuffix() const = 0;

    QString ActiveDomainsFromClause() const;
    QString ActiveTablesFromClause() const;
    // The fields whose data elements the dictionary steps read (an extractor of a part of the dictionary
    // names its own).
    virtual QString ActiveFieldsFromClause() const;
    QString ActiveViewsFromClause() const;
    QString DevClassesWithTablesOrViewsFromClause() const;
    QString ProgramsAndFunctionGroupsFromClause() const;
    QString DevClassesWithProgramsFromClause() const;
    QString ProgramsUsingTablesFromClause() const;
    QString FunctionGroupsFromClause() const;
    QString TransactionsFromClause() const;
    static TDD_TableType TableClassToTableType(const QString& ATableClass);

protected:
    QString Owner() const { return FRepoSourcePrefix.isEmpty() ? SourceTableOwnerPrefix() : FRepoSourcePrefix; }
    // While the source is attached: the distinct data elements of the active fields, in temp.talvex_used.
    // Reading the fields is the costly part, so the table is made once a run: with AKeep it stays for the
    // next step that asks (which takes it over and drops it), otherwise a table kept earlier in the run is
    // used.
    void PrepareUsedDataElements(bool AKeep);
    // While the source is attached: the repository language of each selected source language, as the
    // language rule gives it, in temp.talvex_lang (SRC: the source's key as the row way copies it into an
    // attribute of ALenLang characters, REPO).
    void PrepareLanguages(int ALenLang);
    // ActiveFieldsFromClause of this extractor; AActiveInMemory: the active tables looked up by
    // ActiveTablesFunction's function, which makes the read a scan of the fields (no search of their key
    // for each active table, which reads them through their index a row at a time).
    QString FieldsOfActiveTablesFromClause(bool AActiveInMemory) const;
    // While the source is attached: ActiveFieldsFromClause as a scan of the fields
    // (FieldsOfActiveTablesFromClause(true)) where that clause is this extractor's choice and the active
    // tables are at least three quarters of DD02L's rows; AActiveTables then holds the function it calls,
    // which must live while the clause is read. Empty where the fields are to be read as
    // ActiveFieldsFromClause says. The scan gives the same rows, in the order they are stored.
    QString ActiveFieldsScanClause(std::shared_ptr<void>& AActiveTables);
    // While the source is attached, for as long as the returned object lives: talvex_sap_active_table(NAME),
    // 1 when NAME is one of the active tables (ActiveTablesFromClause), 0 when not, null where a lookup in
    // memory cannot tell (a value neither text nor blob). A condition that searches the active tables for
    // every source row (one search of a work table each) then looks them up in memory. Null (no function)
    // where a table of ASourceTables compares names by a collation of its own or an active table's name is
    // neither text nor blob.
    std::shared_ptr<void> ActiveTablesFunction(const QStringList& ASourceTables);
    // The condition that ACol names an active table: by the function above where AInMemory, by the
    // subquery of the active tables where it cannot tell (or without it).
    QString ActiveTableCondition(const QString& ACol, bool AInMemory) const;

private:
    QString UniqueStepShortNameForCaption() const { return UniqueStepShortName(); }
};

// ---- Dictionary steps -------------------------------------------------------------------------------

class TExtractorStepSAP_DD01L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Domain"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain; }
    bool AreaMayBeEmpty() const override { return false; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DD01T : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Domain Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domain_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DD07L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Domain Values"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domainvalue; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;
};

class TExtractorStepSAP_DD07T : public TExtractorStepSAP_DD07L
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Domain Values Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_domainvalue_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DD04L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("DataElement"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement; }
    bool AreaMayBeEmpty() const override { return false; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;
    void AfterMoveCleanup() override { FSourceFldPtrDataType = FSourceFldPtrLeng = FSourceFldPtrDecimals = -1; }

protected:
    bool SetBasedLoad();

private:
    // AUsedDataElements: a SELECT of the data elements the fields use, instead of the one over the fields.
    QString FromWhere(const QString& AUsedDataElements = {}) const;
    int FSourceFldPtrDataType = -1, FSourceFldPtrLeng = -1, FSourceFldPtrDecimals = -1;
};

class TExtractorStepSAP_DD04T : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("DataElement Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelement_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override
    {
        FSourceFldPtrDDText = FSourceFldPtrSCRTEXT_S = FSourceFldPtrSCRTEXT_M = FSourceFldPtrSCRTEXT_L = -1;
    }
    // The short and long text from the four SAP texts (the DD04T text rule).
    static void BuildTexts(const QString& ADataElement, QString ADDText, QString AScrS, QString AScrM, QString AScrL,
                           QString& AShortDesc, QString& ALongDesc);

protected:
    bool SetBasedLoad();

private:
    // AUsedDataElements: a SELECT of the data elements the fields use, instead of the one over the fields;
    // AJoin: joined to the texts (one row at most for each text).
    QString FromWhere(const QString& AUsedDataElements = {}, const QString& AJoin = {}) const;
    int FSourceFldPtrDDText = -1, FSourceFldPtrSCRTEXT_S = -1, FSourceFldPtrSCRTEXT_M = -1, FSourceFldPtrSCRTEXT_L = -1;
};

class TExtractorStepSAP_DD02L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Table"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table; }
    bool AreaMayBeEmpty() const override { return false; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override { FSourceFldPtrTblClass = -1; }

private:
    int FSourceFldPtrTblClass = -1;
};

class TExtractorStepSAP_DD02T : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Table Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_table_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;

protected:
    bool SetBasedLoad();

private:
    // AJoin: joined to the texts (one row at most for each text).
    QString FromWhere(const QString& AJoin = {}) const;
};

class TExtractorStepSAP_DD03L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Field"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_field; }
    bool AreaMayBeEmpty() const override { return false; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;
    void AfterMoveCleanup() override
    {
        FSourceFldPtrKeyFlag = FSourceFldPtrMandatory = FSourceFldPtrDATATYPE = FSourceFldPtrINTLEN =
            FSourceFldPtrDECIMALS = -1;
    }

protected:
    // The whole step as a few statements with the source attached to the repository; false (nothing
    // written) when the row way has to do it. AFromWhere: the source rows (default: the active fields of
    // the selected tables); ANotPlain: source rows a derived step's own rules handle, sent the row way;
    // AWithDomain: each field also gets the domain of its data element as the repository holds it, the value
    // the reorganisation would give it (the rows left to the row way get it there), even when the run has no
    // domain sync after it (it gets it anyway when one follows).
    bool SetBasedLoad(const std::function<QString()>& AFromWhere = {}, const QString& ANotPlain = {},
                      bool AWithDomain = false);
    // After the fields are loaded: the tables left without any field are named in a warning; when none of the
    // run's tables has a field the step fails (the fields' source was emptied or cut, not the dictionary).
    void CheckTablesHaveFields();

private:
    int FSourceFldPtrKeyFlag = -1, FSourceFldPtrMandatory = -1, FSourceFldPtrDATATYPE = -1, FSourceFldPtrINTLEN = -1,
        FSourceFldPtrDECIMALS = -1;
};

class TExtractorStepSAP_DD03T : public TExtractorStepSAP
{
public:
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    QString CaptionSuffix() const override { return QStringLiteral("Field Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_field_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;
};

class TExtractorStepSAP_DD12L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Index"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_index; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override { FSourceFldPtrUniqueFlag = -1; }

private:
    int FSourceFldPtrUniqueFlag = -1;
};

class TExtractorStepSAP_DD17S : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Index Item"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_indexitem; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override { FSourceFldPtrDescFlag = -1; }

private:
    int FSourceFldPtrDescFlag = -1;
};

class TExtractorStepSAP_DD25L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("View"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_view; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DD25T : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("View Description"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_view_desc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DD27S : public TExtractorStepSAP
{
public:
    TExtractorStepSAP_DD27S();
    ~TExtractorStepSAP_DD27S() override;
    QString CaptionSuffix() const override { return QStringLiteral("View Field"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_viewfield; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override;

private:
    int FSourceFldPtrRollName = -1;
    std::unique_ptr<TADxQueryKW> FQryDD_FieldSearch;
};

// The long data-element texts; only on the file way.
class TExtractorStepSAP_DOKTL : public TExtractorStepSAP
{
public:
    TExtractorStepSAP_DOKTL();
    ~TExtractorStepSAP_DOKTL() override;
    QString DescriptionText() const override { return QStringLiteral("DOKTL / Long Data Element Desciptions"); }
    QString CaptionSuffix() const override { return QStringLiteral("Long Data Element Desciptions"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_dataelemente_longdesc; }
    const TEntityObjClassKW* RepoEntityObjClass() const override { return nullptr; }
    bool DropIndexesDuringLoad() const override { return false; }
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;
    // One documentation line as it goes into the long text: a line that is only a "&...&" symbol is dropped,
    // markup in angle brackets is removed.
    static QString CleanDocLine(const QString& ALine);

private:
    void FlushAndCollectDocLine(bool AEnd);
    int FSourceFldPtrOBJECT = -1, FSourceFldPtrLANGU = -1, FSourceFldPtrDOKTEXT = -1;
    std::unique_ptr<TEntityObjKW> FDD_DataElement_Desc;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_DataElement_Desc_CachedStmt;
    QString FDD_DescLText;
};

// ---- Foreign keys -----------------------------------------------------------------------------------

class TExtractorStepSAP_DD08L : public TExtractorStepSAP
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("Relationship Header"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationship; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveCleanup() override
    {
        FSourceFldFieldName = FSourceFldCardLeft = FSourceFldCard = FSourceFldRelatID = -1;
    }

private:
    // The statement's FROM and WHERE (without its order); AActiveInMemory: the check table looked up by
    // ActiveTablesFunction's function.
    QString FromWhere(bool AActiveInMemory = false) const;
    // False (nothing written) when the row way has to do the whole step.
    bool SetBasedLoad();
    int FSourceFldFieldName = -1, FSourceFldCardLeft = -1, FSourceFldCard = -1, FSourceFldRelatID = -1;
    int F_DD_RelatID = 0;
    // The rows left over by a load in one statement carry the id their place in the order gives them.
    bool FRowsCarryID = false;
};

class TExtractorStepSAP_DD05S : public TExtractorStepSAP
{
public:
    TExtractorStepSAP_DD05S();
    ~TExtractorStepSAP_DD05S() override;
    QString CaptionSuffix() const override { return QStringLiteral("Relationship Item"); }
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_relationshipitem; }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel, TADErrorAction& AAction,
                             bool& ASuppressSkipLog) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    struct TParentKey
    {
        QString Table;
        QString Field;
    };
    QString FromWhere() const;
    // The part of FromWhere that holds or fails for all rows of a foreign key alike (alias S; its text is
    // part of the statements an RFC source knows). AKnownHeader: an expression that tells whether the
    // source holds the foreign key's header (1 or 0), null where it cannot tell; the look-up in the source
    // is made for those only.
    // AActiveInMemory: the foreign key's table looked up by ActiveTablesFunction's function.
    QString ForeignKeyCondition(const QString& AKnownHeader = {}, bool AActiveInMemory = false) const;
    bool SetBasedLoad();
    void AddToDeleteList(int ARelatID);
    // The relationships whose items a load in one statement found out of sync: deleted with the row way's.
    std::vector<int> FSetBasedDelete;
    int FSourceFldTableName = -1, FSourceFldFieldName = -1, FSourceFldPrimPos = -1, FSourceFldForTable = -1,
        FSourceFldForKey = -1;
    std::unique_ptr<TDD_Relationship> FDD_Relat;
    bool FRelatValid = false;
    QString FCurChildTable;
    bool FChildTableSet = false;
    QString FCurField;
    // The relationships of the current child table: (foreign-key field, header) in read order.
    std::vector<std::unique_ptr<TDD_Relationship>> FDD_RelatListSearch;
    std::vector<int> FDD_RelatListDelete;
    QString FDD_ParentTable;
    bool FParentTableSet = false;
    QStringList FDD_ParentPKFieldList;
    bool FHasParentPKFieldList = false;
    std::vector<TParentKey> FDD_ParentPKFieldListAllTables;
    std::unique_ptr<TADxQueryKW> FQryRelatListSearch;
    int F_DD_RelatItemID = 0;
    bool FFirstRow = true;
};

// ---- Application hierarchy trees --------------------------------------------------------------------

class TExtractorStepSAP_TreeNode_Base : public TExtractorStepSAP
{
public:
    TExtractorStepSAP_TreeNode_Base();
    ~TExtractorStepSAP_TreeNode_Base() override;
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_tree; }
    bool DropIndexesDuringLoad() const override { return false; }
    virtual int TreeID() const { return 1; }
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

    void InitNodeClassApplComp();
    void InitNodeClassDevClass();
    void InitNodeClassProgram();
    void InitNodeClassFunctionGroup();
    void InitNodeClassTransaction();
    // The repository language ids of the run.
    QStringList RunRepoLanguageIds() const;

protected:
    void InitNodeClass(int AClass, bool ADelete, const QString& AShortDesc, const QString& ASuffix);
    // Extra index on the tree-node table while the steps search it (see the extractor framework).
    void CreateTempRepoIndex(const QString& AIndexChar, const QString& AFieldList);
    void DropRepoIndexesNotInMeta();
    void InsertMissingTreeNodeDescs();

    std::unique_ptr<TDD_TreeNodeClass> FDD_TreeNodeClass;
    std::unique_ptr<TDD_TreeNodeClass_Desc> FDD_TreeNodeClass_Desc;
};

class TExtractorStepSAP_DF14L : public TExtractorStepSAP_TreeNode_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (AppComp)"); }
    virtual QString TreeShortDesc() const { return QStringLiteral("SAP Application/DevClass Tree"); }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;

private:
    int F_DD_TreeNode_ID_Counter = 1;
};

class TExtractorStepSAP_Tree2_DF14L : public TExtractorStepSAP_DF14L
{
public:
    int TreeID() const override { return 2; }
    QString TreeShortDesc() const override { return QStringLiteral("SAP Program Tree"); }
};

class TExtractorStepSAP_TreeNodeParentLocate : public TExtractorStepSAP_TreeNode_Base
{
public:
    TExtractorStepSAP_TreeNodeParentLocate();
    ~TExtractorStepSAP_TreeNodeParentLocate() override;
    // The column that names the parent.
    virtual QString ParentKeyColumn() const = 0;
    virtual void ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey);
    virtual QList<int> ParentNodeClassIDs() const = 0;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

protected:
    // Finds the parent of the current row; false: the row is skipped.
    bool LocateParent();
    QString ParentKeyText();
    int FSourceFldPtrForParent_Temp_Info1_PrimaryKey = -1;
    // Candidate parents: (TEMP_EXTRACT_INFO1, node id, TEMP_EXTRACT_INFO2), sorted on the first.
    struct TCandidate
    {
        QString Info1;
        int NodeID = 0;
        QString Info2;
    };
    TCandidate FDD_TreeNodeParent;
    bool FParentValid = false;
    std::vector<TCandidate> FDD_TreeNodeParentSearchList;
    bool FSearchListRead = false;
};

class TExtractorStepSAP_TreeNodeInsert_Base : public TExtractorStepSAP_TreeNodeParentLocate
{
public:
    TExtractorStepSAP_TreeNodeInsert_Base();
    ~TExtractorStepSAP_TreeNodeInsert_Base() override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    virtual void InitLeafNodeClass() = 0;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterRowWritten(TEntityObjKW* AEntObj) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
    void AfterMoveCleanup() override;

private:
    int F_DD_TreeNode_ID_Counter = 0;
    std::unique_ptr<TEntityObjKW> FDD_TreeStruct;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_TreeStruct_CachedStmt;
};

class TExtractorStepSAP_TreeNodeDescInsert_Base : public TExtractorStepSAP_TreeNodeParentLocate
{
public:
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    virtual void InitLeafNodeClass() = 0;
    virtual QString BuildNodeDescText(TEntityObjKW& ATreeNodeDesc) = 0;
    QList<int> ParentNodeClassIDs() const override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
    void AfterMoveLoop(TEntityObjKW* AEntObj) override;
};

// Steps that link tables or views to the nodes.
class TExtractorStepSAP_TreeNodeLink_Base : public TExtractorStepSAP_TreeNodeParentLocate
{
public:
    virtual void InitLeafNodeClass() = 0;
    QList<int> ParentNodeClassIDs() const override;
    void BeforeMoveLoop(TEntityObjKW* AEntObj) override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_DF14T : public TExtractorStepSAP_TreeNodeDescInsert_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (ApplComp Text)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("FCTR_ID"); }
    void InitLeafNodeClass() override { InitNodeClassApplComp(); }
    void DoExtract() override;
    QString BuildNodeDescText(TEntityObjKW& ATreeNodeDesc) override;
    void FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc) override;
};

class TExtractorStepSAP_Tree2_DF14T : public TExtractorStepSAP_DF14T
{
public:
    int TreeID() const override { return 2; }
};

class TExtractorStepSAP_TDEVC : public TExtractorStepSAP_TreeNodeInsert_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (DevClass)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("COMPONENT"); }
    QList<int> ParentNodeClassIDs() const override { return {1}; }
    void InitLeafNodeClass() override { InitNodeClassDevClass(); }
    QString FlatFileNotNullFilterColumn() const override { return QStringLiteral("DEVCLASS"); }
    void ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey) override;
    void DoExtract() override;
};

class TExtractorStepSAP_Tree2_TDEVC : public TExtractorStepSAP_TDEVC
{
public:
    int TreeID() const override { return 2; }
    void DoExtract() override;
};

class TExtractorStepSAP_TDEVT : public TExtractorStepSAP_TreeNodeDescInsert_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (DevClass Text)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("DEVCLASS"); }
    void InitLeafNodeClass() override { InitNodeClassDevClass(); }
    QString FlatFileNotNullFilterColumn() const override { return QStringLiteral("DEVCLASS"); }
    void DoExtract() override;
    QString BuildNodeDescText(TEntityObjKW& ATreeNodeDesc) override;
    void FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc) override;

protected:
    virtual QString DevClassFromClause() const { return DevClassesWithTablesOrViewsFromClause(); }
};

class TExtractorStepSAP_Tree2_TDEVT : public TExtractorStepSAP_TDEVT
{
public:
    int TreeID() const override { return 2; }

protected:
    QString DevClassFromClause() const override { return DevClassesWithProgramsFromClause(); }
};

class TExtractorStepSAP_DEVTB : public TExtractorStepSAP_TreeNodeLink_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (DevClass Tables)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("DEVCLASS"); }
    void InitLeafNodeClass() override { InitNodeClassDevClass(); }
    QString FlatFileNotNullFilterColumn() const override { return QStringLiteral("DEVCLASS"); }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
};

class TExtractorStepSAP_DEVVW : public TExtractorStepSAP_TreeNodeLink_Base
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (DevClass Views)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("DEVCLASS"); }
    void InitLeafNodeClass() override { InitNodeClassDevClass(); }
    QString FlatFileNotNullFilterColumn() const override { return QStringLiteral("DEVCLASS"); }
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
    void MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts) override;
};

class TExtractorStepSAP_Tree2_PROG : public TExtractorStepSAP_TreeNodeInsert_Base
{
public:
    int TreeID() const override { return 2; }
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Programs)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("DEVCLASS"); }
    QList<int> ParentNodeClassIDs() const override { return {2}; }
    void InitLeafNodeClass() override { InitNodeClassProgram(); }
    void DoExtract() override;
};

class TExtractorStepSAP_Tree2_PROGT : public TExtractorStepSAP_TreeNodeDescInsert_Base
{
public:
    int TreeID() const override { return 2; }
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Program Text)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("NAME"); }
    void InitLeafNodeClass() override { InitNodeClassProgram(); }
    void DoExtract() override;
    QString BuildNodeDescText(TEntityObjKW& ATreeNodeDesc) override;
    void FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc) override;

protected:
    virtual QString ObjectsFromClause() const { return ProgramsUsingTablesFromClause(); }
};

class TExtractorStepSAP_Tree2_FUGR : public TExtractorStepSAP_Tree2_PROG
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Function Groups)"); }
    void InitLeafNodeClass() override { InitNodeClassFunctionGroup(); }
    void DoExtract() override;
};

class TExtractorStepSAP_Tree2_FUGRT : public TExtractorStepSAP_Tree2_PROGT
{
public:
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Function Group Text)"); }
    void InitLeafNodeClass() override { InitNodeClassFunctionGroup(); }

protected:
    QString ObjectsFromClause() const override { return FunctionGroupsFromClause(); }
};

class TExtractorStepSAP_Tree2_TRAN : public TExtractorStepSAP_TreeNodeInsert_Base
{
public:
    int TreeID() const override { return 2; }
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Transactions)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("PGMNA"); }
    QList<int> ParentNodeClassIDs() const override { return {3, 5}; }
    void InitLeafNodeClass() override { InitNodeClassTransaction(); }
    void ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey) override;
    void DoExtract() override;
};

class TExtractorStepSAP_Tree2_TRANT : public TExtractorStepSAP_TreeNodeDescInsert_Base
{
public:
    int TreeID() const override { return 2; }
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Transaction Text)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("TCODE"); }
    void InitLeafNodeClass() override { InitNodeClassTransaction(); }
    void DoExtract() override;
    QString BuildNodeDescText(TEntityObjKW& ATreeNodeDesc) override;
    void FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc) override;
};

class TExtractorStepSAP_Tree2_D010TAB : public TExtractorStepSAP_TreeNodeLink_Base
{
public:
    int TreeID() const override { return 2; }
    QString CaptionSuffix() const override { return QStringLiteral("SAP Application Tree (Program Tables)"); }
    QString ParentKeyColumn() const override { return QStringLiteral("MASTER"); }
    QList<int> ParentNodeClassIDs() const override { return {3, 5}; }
    void InitLeafNodeClass() override { InitNodeClassProgram(); }
    void ParentKey(int AIndex, bool& ANoMoreKeys, QString& AKey) override;
    const TEntityObjClassKW* RepoEntityObjClass() const override;
    void DoExtract() override;
};
