#pragma once
// The repository clean-up: reorganises the contents of the open repository after they were written.
// It derives what other tables depend on (field domains, description texts in every repository
// language, unique logical names, relationship counters, the fields' parent references, tree-node
// flags), removes what is inconsistent (lookups to missing tables, duplicate or ill-typed
// relationships, empty tree nodes, stale subject-area members), creates missing primary keys and checks
// the model for warnings. Each Execute runs one mode below the caller's log node; the extraction steps
// are its callers. All work is SQL on the main data module's repository connection; row writes go
// through the array statements, reads through forward-only cursors in row sets.
#include "logging/kwLogTreeMsg.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DacSQLitePageHandOver;
class TADxConnectionKW;
class TDBArrayStmtsForEntObjKW;
class TEntityObjClassKW;
class TEntityObjKW;
struct TRepoCleanUpNameRules;
struct TRelatCounts;

enum class TRepoCleanUpMode {
    repoCleanUpMode_Sync_Field_DD_DomainName,
    repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName,
    repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs,
    repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages,
    repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages,
    repoCleanUpMode_RecalcNoOfTableRelats,
    repoCleanUpMode_ReorgRelationshipsRefFields,
    repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete,
    repoCleanUpMode_TreeNodes,
    repoCleanUpMode_AfterRepoImport,
    repoCleanUpMode_All,
    repoCleanUpMode_CreateDBMSStatistics,
    repoCleanUpMode_DropDBMSStatistics
};

// The text that names a mode in the log.
QString RepoCleanUpModeText(TRepoCleanUpMode AMode);
// The mode of its identifier ("repoCleanUpMode_All"), for callers that name modes through a hook;
// raises "Unknown repository clean-up mode: " + the name for any other text.
TRepoCleanUpMode RepoCleanUpModeByName(const QString& AName);

// The description tables the clean-up handles, by their row class.
struct TRepoCleanUpDescClass
{
    QString Table;
    QString ClassName;
    const TEntityObjClassKW* EntObjClass;
    // The key column just before DD_LANGUAGE_ID, or a quoted text where the key has no usable name.
    QString NameExpression;
    bool UniqueLogicalNames;
};
const std::vector<TRepoCleanUpDescClass>& RepoCleanUpDescClasses();
const TRepoCleanUpDescClass& RepoCleanUpDescClass(const QString& ATable);

class TRepoCleanUp
{
public:
    // ARowWay: the run asked a SQLite repository to be cleaned up row by row, as a server's (see RepoWriteWay).
    explicit TRepoCleanUp(TLogTreeMessageKW* AParentLogTreeMessage, bool ARowWay = false);
    ~TRepoCleanUp();
    TRepoCleanUp(const TRepoCleanUp&) = delete;
    TRepoCleanUp& operator=(const TRepoCleanUp&) = delete;

    // Runs one mode; raises on failure after logging it.
    void Execute(TRepoCleanUpMode AStep);
    // Statistics asked for by themselves count every row unless the caller only refreshes them after a small
    // change of its own (then they come from a sample, as after a reorganisation).
    void SetSampledStatistics(bool AOn) { FSampledStatistics = AOn; }
    // Tells that the full reorganisation follows in the same run: the descriptions this mode inserts then get
    // their logical names at once (as the unique-name pass gives them before it looks for duplicates), so that
    // the pass writes only the names it changes.
    void SetUniqueNamesFollow(bool AOn) { FUniqueNamesFollow = AOn; }
    // Tells that no field holds a parent reference and no relationship item names a child table, nor will
    // before the rewrite of the references (the caller's rewrite found no item to point at, and nothing but
    // deletions comes after it): the rewrite of this mode would write nothing and leaves out its scan of the
    // fields.
    void SetNoParentReferences(bool AOn) { FNoParentReferences = AOn; }
    // Tells that the mode runs between a rewrite of the references and the next one without writing any field
    // (the relationship steps' drop of the statistics): the proof a rewrite left that no field holds a
    // reference is left on the connection for the next mode instead of being taken.
    void SetLeavesReferencesProof(bool AOn) { FLeavesReferencesProof = AOn; }
    // Tells that the relationship steps follow in the same run: a rewrite of the references that leaves no field
    // with one keeps that proof on the connection for their rewrite after their deletions.
    void SetKeepsReferencesProof(bool AOn) { FKeepsReferencesProof = AOn; }

    // The tree-node clean-up stops with a warning after this many deleting loops.
    static constexpr int TreeNodeLoopLimit = 21;
    // The duplicate search of the unique names ends after this many passes whatever remains.
    static constexpr int UniqueNamePassLimit = 5;
    // The rows of each index a SQLite repository's statistics look at after a reorganisation.
    static constexpr int StatisticsRowLimit = 1000;
    // The fields that changes between two modes may touch and the proof that none lacks a description still
    // stand, at least (more where a quarter of the fields is more).
    static constexpr int TouchedFieldsRoom = 1000;

    // How many times the clean-ups since the count was set handed their pages over.
    static int& PagesHandedOver();

    // The longest prefix of AText whose stored length is at most AMaxLength in the open repository's
    // encoding; a negative length counts as 0.
    static QString CutToStoredLength(const QString& AText, int AMaxLength);

private:
    // Sub-steps of the modes.
    void DropDBMSStatistics();
    // AApproximate: statistics from a sample of each index (SQLite), as after a reorganisation.
    void CreateDBMSStatistics(bool AApproximate);
    void SyncFieldDomainNames();
    void CheckLookupEntities();
    // Answers whether afterwards no row of the base table lacks its description (as TextsForAllLanguages).
    bool Descriptions(const QString& ATable, bool AUniqueNames);
    void EmptyDescTexts(const TRepoCleanUpDescClass& AClass);
    static QString EmptyDescTextsSQL(const TRepoCleanUpDescClass& AClass);
    // Answers whether afterwards no row of the base table lacks its description in a repository language
    // (known on SQLite only: every row the selects found was inserted); false where it is not known.
    // AStraightSelect: ASelect without its test for a description there, for a language that has none yet.
    bool TextsForAllLanguages(const TRepoCleanUpDescClass& AClass, const QString& ASelect = {},
                              const QString& ATitle = {}, const QString& AStraightSelect = {});
    bool DescriptionsMissing(const TRepoCleanUpDescClass& AClass, const QStringList& AKeys);
    bool DescsInLanguage(const TRepoCleanUpDescClass& AClass, const QString& AId);
    void FieldDescsFromDataElements();
    bool FieldDescsFromDataElementsByMerge();
    // The proof that no field lacks a description, kept on a SQLite connection from one mode to the next
    // (see the definition); Take answers the languages it holds where it still stands (empty otherwise) and
    // drops it in any case.
    void KeepFieldDescsProof();
    QStringList TakeFieldDescsProof(bool& ATextsFilled);
    void KeepNoReferencesProof();
    bool TakeNoReferencesProof();
    bool ReplaceKeepsField();
    QStringList RepoLanguageIds() const;
    void ViewFieldDescsFromFieldDescs();
    // AEmptyTexts: the update of empty texts is left to the pass, which runs it where its read meets one.
    void UniqueLogicalNames(const TRepoCleanUpDescClass& AClass, bool AEmptyTexts = false);
    // False, with nothing written, where AEmptyTexts asks and the read met a text the update of empty texts
    // would replace.
    bool UniqueNamesSetBased(const QString& ATable, const QStringList& AKey, const TRepoCleanUpNameRules& ARules,
                             bool AEmptyTexts);
    void LogUniqueNames(qint64 ARows, const std::vector<qint64>& AFound, qint64 AWritten, bool AMultiKey);
    void CreateMissingPKIndexes();
    void SortPKColumnsToFront();
    bool KeyFieldsMayStandBehind();
    // The work table of the new primary keys' items (DD_TABLENAME, DD_FIELDNAME, POSIT) from the key fields of
    // the tables without a primary key, read in the order of table and number.
    QString NewPKItems();
    void ViewFieldDataElements();
    bool ViewFieldDataElementsSetBased(const QString& ASelect, qint64& ARows, qint64& AUpdated);
    bool ViewFieldDataElementsInPlace(qint64& ARows, qint64& AUpdated);
    void TreeNodeCleanUp();
    void FinalChecks(bool ARelationships);
    void SubjectAreaCleanUp();
    // Relationships.
    void RelationshipTypes();
    void RelationshipCleanUpPass(int APass);
    bool DoubledItemsNone(int APass);
    void FieldParentReferences();
    // The work table of the items' distinct parent fields (T, F) with the field's domain (D) and key flag (K),
    // made by the pass of members that do not fit and used again by the final checks of relationships;
    // dropped at the latest when the mode ends.
    static QString ParentFieldsTable();
    void MakeParentFields();
    void DropParentFields();
    // The SQLite way of FieldParentReferences: the items read once in rowid order and walked in memory in
    // the select's order; only the fields whose reference changes are written. Answers the count logged;
    // AMatchItems tells whether every reference written matches its item as the final check compares them.
    // ANoReferences: no field holds a reference before (a proof tells), so that a reset would write nothing.
    qint64 FieldParentReferencesInMemory(bool& AMatchItems, bool ANoReferences);
    void RelationshipCounters();
    // Whether the table names of relationships and tables compare as their bytes and storage class alone (text
    // affinity and binary collation in the three columns), so that counts kept by name in memory are the
    // counts the counters' selects find.
    bool RelatNamesCompareAsBytes();

    // Log and statements.
    TLogTreeMessageKW* OpenProcessLog(const QString& ATitle);
    void CloseProcessLog(TLogTreeMessageKW* APrevious);
    // Runs ABody inside its own process log; a failure is logged there and raised again.
    void SubStep(const QString& ATitle, const std::function<void()>& ABody);
    void AddLog(TLogTreeMessageResultKW AResult, const QString& ATitle, const QString& AMessage = {},
                bool ANotifyGUI = true);
    void Info(const QString& ATitle) { AddLog(TLogTreeMessageResultKW::ltrInfo, ATitle); }
    void Status(const QString& AText);
    qint64 ExecSQL(const QString& ASQL);
    // A temporary work table of the pass, made anew (one left by a failed run before is dropped):
    // "temp.<AName>" made from ADefinition ("(columns)" or "AS SELECT ..."); answers its qualified name.
    QString WorkTable(const QString& AName, const QString& ADefinition);
    // A SQLite repository takes the set-based ways of the large sub-steps (temporary tables, window
    // functions, UPDATE ... FROM); other servers keep the row-by-row ways through the array statements.
    bool SetBased() const;
    qint64 ScalarCount(const QString& ASQL);
    std::unique_ptr<TDBArrayStmtsForEntObjKW> NewArrayStmts(int AMin, int AMax);
    std::unique_ptr<TDBArrayStmtsForEntObjKW> NewRepoSizedArrayStmts();
    TADxConnectionKW& Repo() const;

    TLogTreeMessageKW* FCurrentLogTreeMessage;
    bool FRowWay = false;
    std::unique_ptr<TDBArrayStmtsForEntObjKW> FTargetCached_IndexItem;
    // Set when the copy from the data elements left no field without a description in any language (or the
    // mode before proved so), so that the fill of DD_FIELD_DESC later in the same run need not look for
    // missing ones again.
    bool FFieldDescsComplete = false;
    // The view fields' descriptions taken from their fields' left none without one (SQLite).
    bool FViewFieldDescsComplete = false;
    // Set where this mode leaves every field with a description in every language, proven, so that the
    // proof is kept for the next mode.
    bool FKeepFieldDescsProof = false;
    // Set where no field description holds a text the update of empty texts would replace (null, '' or ' '):
    // by the copy into an empty DD_FIELD_DESC that wrote none, or by the mode before proving so. Taken by the
    // next update of empty field-description texts, which then has nothing to change.
    bool FFieldDescTextsFilled = false;
    bool FSampledStatistics = false;
    // The run's hand-over of pages to the file, from its first hand-over to the run's end: inside a run's
    // transaction on a SQLite repository file, the pages of the passes that write the most go to the file as the
    // run goes on, the disk's flush of them started on a thread of its own, so that the commit finds most of them
    // written.
    std::unique_ptr<DacSQLitePageHandOver> FPageHandOver;
    void HandOverPages();
    bool FUniqueNamesFollow = false;
    // Set for a mode whose unique-name pass of the field descriptions follows the fill from the data elements
    // (the full reorganisation), so that the fill writes the names as SetUniqueNamesFollow asks a mode before.
    bool FFieldDescNamesFollowInMode = false;
    // Set by that fill where the names it wrote are final (it wrote every field's description into an empty table
    // and no two names are twins nor any text one the update of empty texts would replace): the rows of
    // DD_FIELD_DESC and its last rowid then; the unique-name pass takes it (where the last rowid is still that) and clears it.
    struct TFinalNames
    {
        qint64 Rows;
        qint64 LastRowId;
    };
    std::optional<TFinalNames> FFieldDescNamesFinal;
    bool FTextsStraightInMode = false;
    // Set when the parent references were just written from items that the final check of references
    // finds again for each of them (texts throughout, a parent field in each), so that the check, which
    // probes the items for every referencing field, can find nothing; cleared by every run and rewrite.
    bool FParentRefsMatchItems = false;
    // Set when the parent references' read found, for every relationship, an item of the same id with a child
    // field (ids all whole numbers), so that the final checks of relationships without items and with only
    // generic or constant items can find nothing: nothing writes a relationship or item in between. Cleared by
    // every run and by those checks.
    bool FRelatsHaveChildFields = false;
    // Set by the parent references' read of the relationships (where the names compare as bytes): each table
    // name's relationships with an id, as child and as parent table, for the relationship counters of the same
    // mode; between the two only checks read and subject-area members go, so the counts still stand there.
    // Taken by the counters; cleared by every mode and by every rewrite of the references.
    std::shared_ptr<TRelatCounts> FRelatCounts;
    // Set by SetNoParentReferences.
    bool FNoParentReferences = false;
    // Set by SetLeavesReferencesProof and SetKeepsReferencesProof.
    bool FLeavesReferencesProof = false;
    bool FKeepsReferencesProof = false;
    // Set at the start of the mode that rewrites the references after the relationship steps' deletions where
    // the proof kept by an earlier rewrite stands: no field holds a reference; taken by that rewrite.
    bool FNoReferencesProved = false;
    // The temporary table of the tables that got their primary key from their key flags in this run (empty
    // when none was made): their key flags and primary-key items agree by construction, so the final checks
    // of key flags need not look at their fields.
    QString FNewPKTables;
    // Set while the work table of parent fields exists.
    bool FParentFields = false;
    // Set with FNewPKTables where no table had a primary key before: every primary key is then one made from
    // the key flags and every table with key flags has one, so that the key-flag checks can name nothing.
    bool FOnlyNewPKs = false;
    // Set where the sort's read of key columns went through every field and found for the final check of
    // mandatory key fields what it names: the rowid of the first key field not flagged as mandatory in
    // FNotMandatoryKey (none where there is none). Not set where the read stopped early or a value came of a
    // kind the check may compare otherwise. The passes in between write no field.
    bool FNotMandatoryKnown = false;
    std::optional<qint64> FNotMandatoryKey;
    // Set, like FNotMandatoryKnown, where the sort's read went through every field: the rowids, rising, of the
    // fields whose key flag is anything but the text 'N' (the key fields, mostly), in FKeyFlagOthers, for the
    // relationship types; no pass in between writes a field. Dropped by the relationship types.
    bool FKeyFlagsKnown = false;
    std::vector<qint64> FKeyFlagOthers;
    // Set by the pass of doubled child members where its read of the items found none, with whether that read
    // found doubled parent members, for the pass of those right after it.
    bool FParentTwinsKnown = false;
    bool FParentTwins = false;
    // Set with them where the pass of doubled parent members finds nothing either: whether two items of different
    // relationships have the same position and names, for the pass of completely doubled relationships.
    bool FItemTwinsKnown = false;
    bool FItemTwins = false;
};
