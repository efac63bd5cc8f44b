#pragma once
// Relationship generation: relationships derived rather than read from the ERP's dictionary. Every
// generation step deletes the relationships of its own origin first (a rule-based or ERP-rule step also
// the extended ones, an ERP-rule step also the rule-based ones), so a second run gives the same result,
// then adds new ones through AddRelationship, which writes the relationship, one description per
// repository language and its members in bulk and points the last member's child field at its parent.
//
// The extended generation finds parents from key patterns of the loaded tables (SAP, JD Edwards,
// PeopleSoft passes); the rule-based generation applies rules (parent table, child table, child field
// names) that a subclass supplies, from the settings workbook's rule sheet for the workbook step.
//
// The steps register themselves by class name (RegisterRelationshipGenerationSteps) so an extractor can
// list them without including this header.
#include "ExtractBase.h"
#include "TalvexObj.h"

#include <QElapsedTimer>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class DacSQLiteCursor;

// The repository clean-up the generation runs before and after its work, by mode name
// ("repoCleanUpMode_DropDBMSStatistics", ...), under the step's current log node; unset, the generation
// runs without it.
using TGenerateRelatsRepoCleanUpFunc = std::function<void(TExtractorStepBase& AStep, const QString& AModeName)>;
// Replaces the clean-up the steps run (the repository clean-up by default) and hands back the one before.
TGenerateRelatsRepoCleanUpFunc SetGenerateRelatsRepoCleanUp(TGenerateRelatsRepoCleanUpFunc AFunc);

// Registers TExtractorStep_GenerateRelatsExtended, TExtractorStep_GenerateRelatsRuleBasedXLS (and the
// abstract bases are not registered) in the step registry.
void RegisterRelationshipGenerationSteps();

class TExtractorStep_GenerateRelatsBase : public TExtractorStepBase
{
public:
    TExtractorStep_GenerateRelatsBase();
    ~TExtractorStep_GenerateRelatsBase() override;

    void DoExtract() override;
    TExtractorDDArea ExtractorRestartArea() const override { return TExtractorDDArea::ext_dd_none; }
    virtual TDD_ObjectOriginType RelatOriginType() const = 0;
    virtual void ExecuteInternal() = 0;

    // Adds one relationship from the child table to the parent table; the members are the child field
    // list's entries in order: a child field name, a fixed value in single quotes, or empty (a member
    // without child field). AQuery is kept by the caller for reading parents' key fields again.
    bool AddRelationship(TDD_Table& AChildTable, TDD_Table& AParentTable, TDD_FieldList& AChildFieldList,
                         bool AUseParentPKNames, TADxQueryVarKW& AQuery, QString& AErrorText);
    // The same with plain texts; the list entries are the child field texts. A caller that already holds
    // the parent's key field names passes them in AParentKey and no query is made.
    bool AddRelationship(const QString& AChildTable, const QString& AParentTable, const QStringList& AChildFields,
                         bool AUseParentPKNames, TADxQueryVarKW& AQuery, QString& AErrorText,
                         const QStringList* AParentKey = nullptr);
    // Frees the row and statement objects; the caller writes pending rows first (ApplyPendingWrites).
    void FreeWriteObjects();
    void ApplyPendingWrites();
    // The parent's key field names in POSIT order, read through AQuery (prepared on first use).
    QStringList ReadPKFieldNames(const QString& ATableName, TADxQueryVarKW& AQuery);
    // The statement ReadPKFieldNames runs, with AParameter in place of the table name.
    static QString PKFieldNamesSQL(const QString& AParameter);

    int NoOfAddedRelats() const { return FNoOfAddedRelats; }
    // Set while the clean-up after the passes runs where no field holds a parent reference (see DoExtract).
    bool NoParentReferences() const { return FNoParentReferences; }

protected:
    // Whether the two seconds since the last status text have passed (then the clock restarts).
    bool StatusDue(QElapsedTimer& ATimer) const;
    void StatusText(const QString& AText) const;

    int FDD_RelationshipID_Next = 0;
    QElapsedTimer FLastNotify;
    int FNoOfAddedRelats = 0;

private:
    void DeleteOwnRelationships();
    void RepoCleanUp(const QString& AModeName);
    void CreateWriteObjects();
    // Takes out again the relationships one of whose members the repository refused, with their other rows.
    void DeleteRelatsOfRefusedItems();

    // The first id not given yet in this run: a relationship the repository refused leaves no row to count from,
    // and its id stays its own.
    int FDD_RelationshipID_Unused = 0;
    std::vector<int> FRelatsOfRefusedItems;
    int FRelatsRefused = 0;
    // A row refused or left out: a field may point at a parent its relationship did not keep.
    bool FRowsRefused = false;

    std::unique_ptr<TDD_Relationship> FDD_RelationshipWrite;
    std::unique_ptr<TDD_Relationship_Desc> FDD_Relationship_DescWrite;
    std::unique_ptr<TDD_RelationshipItem> FDD_RelationshipItemWrite;
    std::unique_ptr<TDD_Field> FDD_FieldLastRelatChildWrite;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_RelationshipCachedStmts;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_Relationship_DescCachedStmts;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_RelationshipItemCachedStmts;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FDD_FieldLastRelatChildWriteCachedStmts;
    QStringList FLanguages;
    QString FExeName;
    // Rows waiting in the four statements: a batch is sent before it would fill in the middle of a
    // relationship, so that a stop leaves only whole relationships written.
    int FPendingRelats = 0, FPendingDescs = 0, FPendingItems = 0, FPendingFieldUpdates = 0;
    bool FNoParentReferences = false;
};

enum class TGenerateRelatsExtendedProcessPass {
    gextrelat_jde_pass1A,
    gextrelat_jde_pass2A,
    gextrelat_jde_pass3A,
    gextrelat_jde_passN1,
    gextrelat_jde_passN2,
    gextrelat_jde_passN3,
    gextrelat_sap_pass1A,
    gextrelat_PSo_pass1A,
    gextrelat_PSo_pass1B,
    gextrelat_PSo_pass2A,
    gextrelat_PSo_pass2B,
    gextrelat_PSo_pass3A,
    gextrelat_PSo_pass3B,
    gextrelat_PSo_pass4A,
    gextrelat_PSo_pass4B,
};

class TExtractorStep_GenerateRelatsExtended : public TExtractorStep_GenerateRelatsBase
{
public:
    TExtractorStep_GenerateRelatsExtended();
    ~TExtractorStep_GenerateRelatsExtended() override;
    QString DescriptionText() const override { return QStringLiteral("Generate Extended Relationships"); }
    TDD_ObjectOriginType RelatOriginType() const override
    {
        return TDD_ObjectOriginType::dd_ObjectOrginType_ExtendedRelat;
    }
    void ExecuteInternal() override;

    // One key field of a table as the passes read it.
    struct TKeyField
    {
        QString Table, Field, DataElement, Domain, ParentTable;
        QString LookupEntity;  // the lookup entity of the field's domain
        QString UsedAsChildOf; // the parent of a relationship member that has this field as child field
    };
    // A parent candidate: its key pattern (data elements each followed by ";") and parent pattern (each
    // key field's parent table followed by ";").
    struct TParentEntry
    {
        QString Table, Pattern, ParentPattern;
        QStringList KeyFields;
    };

    QString PassName() const;
    bool MatchByDataElements() const;

private:
    void TablePass(TGenerateRelatsExtendedProcessPass APass);
    // The key rows (ARows) and tables of a pass without parents: ASelection is its "FROM ... WHERE ...",
    // AOrdered the same in the order the scanning way reads.
    void CountKeyRows(const QString& ASelection, const QString& AOrdered, qint64& ARows, int& ATables);
    void DataElementPass(TGenerateRelatsExtendedProcessPass APass);
    // The parent candidates of the pass, sorted for the search; the caller logs their number.
    void ReadParentCandidates();
    void MatchChildTable(const std::vector<TKeyField>& AKeys, TADxQueryVarKW& AQuery);
    // nullptr: no parent. The parent found through a candidate's parent pattern need not be a candidate.
    const TParentEntry* ParentEntryByName(const QString& ATable) const;
    // Empty: no parent.
    QString FindParent(const QString& AChild, const std::vector<TKeyField>& AKeys, int AKeyCount);
    std::vector<const TParentEntry*> FindParentCandidates(const QString& AChild, const std::vector<TKeyField>& AKeys,
                                                          int AKeyCount) const;
    QString ClientDataElement() const;

    TGenerateRelatsExtendedProcessPass FPass = TGenerateRelatsExtendedProcessPass::gextrelat_sap_pass1A;
    QStringList FPSoftHintTableNames;
    std::vector<TParentEntry> FParents;
    std::vector<const TParentEntry*> FParentsByName;
    // The key rows and tables a pass without parents counted, with its selection and the relationships
    // added when it counted them (Rows < 0: none kept).
    struct TKeyRowCount
    {
        QString Selection;
        qint64 Rows = -1, Tables = 0;
        int AddedRelats = 0;
    } FKeyRowCount;
    // A table's single key field as the data-element passes read it; Parent: the table is a parent already.
    struct TSingleKey
    {
        QString Table, Field, DataElement;
        bool Parent = false;
    };
    std::vector<TSingleKey> FSingleKeys;
    // The relationships added when FSingleKeys was read (-1: not read in this run).
    int FSingleKeysAddedRelats = -1;
};

class TExtractorStep_GenerateRelatsRuleBased : public TExtractorStep_GenerateRelatsBase
{
public:
    TExtractorStep_GenerateRelatsRuleBased();
    ~TExtractorStep_GenerateRelatsRuleBased() override;
    QString DescriptionText() const override { return QStringLiteral("Generate ??? Relationships"); }
    TDD_ObjectOriginType RelatOriginType() const override
    {
        return TDD_ObjectOriginType::dd_ObjectOrginType_RuleBasedRelat;
    }
    void ExecuteInternal() override;

    // A new list of rules; the caller owns it.
    virtual std::unique_ptr<TDD_RelationshipList> LoadRuleBasedRelatsFromTalvexSettings() = 0;
    virtual QString RuleSourceText() const = 0;

    bool CheckRules(TDD_RelationshipList& ARules);
    // One entry per token of the names text: the name, or empty for "*" and empty tokens.
    static QStringList BuildChildFieldList(const QString& AChildFieldNames);
    bool CheckChildFieldList(TDD_Relationship& ARule, QStringList& AList, QString& AErrorText);

private:
    // A table's field names in name order / key field names in POSIT order, each read once per run (the step
    // changes no table's fields or key).
    const QStringList& ChildFieldNames(const QString& ATable);
    const QStringList& ParentKeyFieldNames(const QString& ATable);

    // On a SQLite repository: the reads through the connection's handle.
    bool OpenCursors();
    void FreeCursors() noexcept;
    // Whether the table has any field (known once per table) / the field AName, by a read of the key each.
    bool ChildTableHasFields(const QString& ATable);
    bool ChildTableHasField(const QString& ATable, const QString& AName);

    TADxQueryVarKW FqryFields;
    TADxQueryVarKW FqryPKFields;
    std::unique_ptr<DacSQLiteCursor> FFieldsCursor;
    std::unique_ptr<DacSQLiteCursor> FPKFieldsCursor;
    std::unique_ptr<DacSQLiteCursor> FHasFieldsCursor;
    std::unique_ptr<DacSQLiteCursor> FHasFieldCursor;
    QHash<QString, bool> FChildHasFields;
    bool FCursorsTried = false;
    QHash<QString, QStringList> FChildFields;
    QHash<QString, QStringList> FParentKeys;
};

class TExtractorStep_GenerateRelatsRuleBasedXLS : public TExtractorStep_GenerateRelatsRuleBased
{
public:
    QString DescriptionText() const override { return QStringLiteral("Generate Rule Based Relationships"); }
    std::unique_ptr<TDD_RelationshipList> LoadRuleBasedRelatsFromTalvexSettings() override;
    QString RuleSourceText() const override { return QStringLiteral("TalvexSettings.xls Rules"); }

    // The rules of a rule sheet given as rows and named columns (AFileName only names it in errors).
    std::unique_ptr<TDD_RelationshipList> LoadRulesFromSheet(int ARowCount,
                                                             const std::function<QString(int, const QString&)>& AValue,
                                                             const std::function<bool(const QString&)>& AHasColumn,
                                                             const QString& AFileName) const;
};
