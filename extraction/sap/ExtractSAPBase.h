#pragma once
// The base of every SAP and SAP BW step and extractor. A SAP step describes its source columns once as
// mapping lines ("DD_DOMAINNAME=DOMNAME;TEXT Width 30"); the base builds the SELECT list for the SQL way,
// the column description ("schema.ini") for extract files, binds the columns to the step's repository row
// and moves the rows in bulk. The file way reads the tab-delimited extract files the SAP function module
// writes (or load files kept from an earlier export); calling the function module itself needs the SAP
// connection, which is reached through an installable hook.
#include "ExtractBase.h"
#include "TalvexObj.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// SQL the one-statement loads of the SAP and SAP BW steps share: a text column as the row way copies it into
// an attribute of ALen characters (trailing blanks off, cut), whether it holds text the row way copies
// unchanged (text, not blank, not longer than the attribute in bytes), and the join of a text table's rows
// with the languages work table (LANG.REPO, null for a language the rule does not give one).
namespace SAPSetLoadSQL {
QString Copied(const QString& ACol, int ALen);
QString PlainName(const QString& ACol, int ALen);
QString LanguageJoin(int ALenLang);
} // namespace SAPSetLoadSQL

class TAttributeLinkObjKW;
class TExtractorSAPBase;
class DacSQLiteArgs;

// A test of one source row run in the program: an SQL function of the repository connection while a load
// in one statement runs (true gives 1, false 0).
struct TSAPRowTest
{
    QByteArray Name;
    int Args = 0;
    std::function<bool(const DacSQLiteArgs& AArgs)> Test;
};

// The open source of a SAP step: the source query or an extract file, read forward only.
class TSAPSourceRows
{
public:
    virtual ~TSAPSourceRows() = default;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The column's position; a missing column raises the field-not-found error naming it.
    virtual int ColumnIndex(const QString& AName) const = 0;
    virtual QVariant Value(int AIndex) const = 0;
    QString Text(int AIndex) const { return Value(AIndex).toString(); }
};

// Reads an extract file as the text driver would under the step's "schema.ini": tab-separated columns in
// the order of the mapping lines, no header, no text delimiter, UTF-8 text (a line that is not UTF-8 read as
// ANSI); rows whose filter column is empty are passed over ("DEVCLASS <> null"). A line is read whole: one
// longer than a rewritten line can be raises, naming it. A name that is no regular file (a FIFO, a device)
// is refused.
class TSAPFlatFileRows : public TSAPSourceRows
{
public:
    TSAPFlatFileRows(const QString& AFileName, QStringList AColumns, const QString& AFilterNotNullColumn);
    bool Eof() const override { return FEof; }
    void Next() override;
    int ColumnIndex(const QString& AName) const override;
    QVariant Value(int AIndex) const override;

private:
    bool ReadLine();
    QString FFileName;
    QFile FFile;
    qint64 FLineNo = 0;
    QStringList FColumns;
    int FFilterColumn = -1;
    QStringList FValues;
    bool FEof = true;
};

// The SAP function module that writes one extract file: installed by the SAP connectivity (the call needs
// the RFC connection). AParams are the importing parameters by name.
using TSAPRFCCallFunc =
    std::function<void(const QString& AFunctionName, const QList<QPair<QString, QString>>& AParams)>;
void SetSAPRFCCallFunc(TSAPRFCCallFunc AFunc);
// Opening and closing the RFC connection for a run; without an installed hook connecting fails.
using TSAPRFCConnectFunc = std::function<void(bool AConnect)>;
void SetSAPRFCConnectFunc(TSAPRFCConnectFunc AFunc);

// Splits a mapping line into its parts (see the header comment); missing parts are empty.
struct TSAPMappingLine
{
    QString RepoAttr;
    QString SourceExpr;
    QString SourceColumn;
    QString DriverType;
    static TSAPMappingLine Parse(const QString& ALine);
};

class TExtractorStepSAPBase : public TExtractorStepConnectToSourceBase
{
public:
    TExtractorStepSAPBase();
    ~TExtractorStepSAPBase() override;

    TExtractorSAPBase* SAPExtractor() const;

    // The table-class condition of the dictionary SELECTs.
    virtual QString TableClassSQLCondition(const QString& AAlias) const = 0;
    virtual void WriteSchemaIni();
    virtual void ParamArraySizes(int& AMin, int& AMax) const;
    virtual void BeforeMoveLoop(TEntityObjKW* AEntObj);
    virtual void MapSourceRow(TEntityObjKW* /*AEntObj*/, bool& /*ASkip*/, TDBArrayStmtsForEntObjKW* /*AArrayStmts*/) {}
    virtual void AfterRowWritten(TEntityObjKW* /*AEntObj*/) {}
    virtual void AfterMoveLoop(TEntityObjKW* AEntObj);
    virtual void AfterMoveCleanup() {}
    virtual bool DropIndexesDuringLoad() const { return true; }
    // The class of the repository rows the step writes; nullptr: the step writes nothing itself.
    virtual const TEntityObjClassKW* RepoEntityObjClass() const = 0;
    // The class name, from which the extract area and file names come.
    QString StepClassName() const;
    // The filter of the extract file ("DEVCLASS <> null"): the column that must not be empty, or empty.
    virtual QString FlatFileNotNullFilterColumn() const { return {}; }

    QString SourceSelectList(const QString& AAlias) const;
    static QString AS4LocalActiveCondition(const QString& AAlias);
    QString SourceLanguageCondition(const QString& AAlias,
                                    const QString& ALangColumn = QStringLiteral("DDLANGUAGE")) const;
    // The run's SAP language ids, quoted and joined by ",".
    QString SourceLanguageIds() const;
    static QString AliasPrefix(const QString& AAlias);
    QString RepoEntityName() const;
    std::unique_ptr<TEntityObjKW> CreateRepoEntityObj() const;
    TSAPSourceRows& SourceDataSet() const;
    void PrepareRFCFlatFile();
    void ExtractFromSource();
    QString UniqueStepShortName() const;
    QString RFCExtractPath() const;
    QString RFCExtractFileName() const;
    QString RFCExtractTableName() const;
    QString RFCDataFileName() const;
    QString SchemaIniFileName() const;
    // Whether the repository setting reads SAP through extract files.
    static bool SourceSAPViaRFC();

    static bool SAPFlagIsX(const QString& AValue) { return AValue == QLatin1String("X"); }
    static TDD_RelatCardinalityType SAPCardinalityToRelatCardinality(const QString& ALeft, const QString& ARight);
    static bool IsRegularSAPName(const QString& AName);
    static QString PackTypeLenDec(const QString& AType, const QString& ALength, const QString& ADecimals);
    static void UnpackTypeLenDec(const QString& AText, QString& AType, int& ALength, int& ADecimals);
    // Rewrites an extract file into UTF-8, the encoding the extract files are read in: lines ended by CR LF,
    // blank lines dropped. Each line is decoded on its own: a line that is valid UTF-8 is UTF-8, a line that is
    // not is read as ANSI (Windows-1252), and a warning names the lines so read (up to MaxMalformedLinesNamed)
    // with their count; where most of the lines beyond ASCII are not UTF-8, the others beyond ASCII are read as
    // ANSI too, named in a warning of their own. Raises when a line grows beyond 10000 bytes (its rewritten
    // form, up to three times as long, is read whole by TSAPFlatFileRows). With mapping lines, a line whose count of
    // tab-separated values is not the count of mapping lines is malformed: it is left out of the rewritten
    // file, named with its line number in the file as written (a warning each, up to MaxMalformedLinesNamed)
    // and counted (a warning with the count at the end). A file damaged as a whole raises, naming it: one with
    // lines of which none, or fewer than half, could be read, or whose last line is malformed and lacks its
    // line end (the file was cut short); so does a file of no line for an area that cannot be empty
    // (AreaMayBeEmpty), and a name that is no regular file. On every path the temporary copy goes, and so does
    // the file when it raises. Messages name AShownName where given (the load file a copy came from).
    void NormalizeRFCFlatFile(const QString& AFileName, const QString& AShownName = {});
    // Malformed lines of the last extract file rewritten.
    int MalformedLineCount() const { return FMalformedLines; }
    static constexpr int MaxMalformedLinesNamed = 100;
    // Whether the step's area may hold no row; the dictionary's main areas (tables, fields, data elements,
    // domains) cannot, so an extract file of no line for them is damaged.
    virtual bool AreaMayBeEmpty() const { return true; }

    // Cuts the descriptions of a description row to their columns (in bytes for a UTF-8 repository).
    static void LimitDescTextsToColumnLength(TEntityObjKW& AEntObj);
    // The language rule: DD_LANGUAGE_ID from the SAP key to the repository id, then the text lengths.
    void ApplyLanguageRule(TEntityObjKW& AEntObj) const;
    // The current source row's text of a column looked up once (cached by the caller in APos).
    QString SourceText(int& APos, const QString& AColumn) const;

    // The step's mapping lines; filled by DoExtract.
    QStringList FMapping;

private:
    // Rewrites ASource into AFileName (see NormalizeRFCFlatFile).
    void NormalizeRFCFlatFileFrom(const QString& ASource, const QString& AFileName, const QString& AShownName);
    int FMalformedLines = 0;

protected:
    // The SQL text after "SELECT " + the select list; DoExtract of the SAP steps builds the statement.
    // ASetBased, where given and possible, loads the rows in one statement instead (false: not done).
    void DoSAPExtract(const QString& AFromWhereOrderBy, const std::function<bool()>& ASetBased = {});

    // Whether a step may load a whole table in one statement over the repository: the run writes the
    // repository the set-based ways, the source is a SQLite file the repository can attach (not read through
    // RFC), and the run is no test or export run.
    bool SetBasedLoadPossible() const;
    // Attaches the source file to the repository connection; while attached, FRepoSourcePrefix is the
    // prefix that names its tables there. False when it cannot be attached (the row way is used then).
    bool AttachSourceToRepo();
    void DetachSourceFromRepo() noexcept;
    // The row way over the rows ASQL reads from the repository connection (a table the step filled there),
    // with the step's own mapping, rules and repairs.
    void MoveRepoRowsToRepo(const QString& ASQL);
    // The target object set up as the row way sets it up before its first row.
    std::unique_ptr<TEntityObjKW> CreatePreparedRepoEntityObj() const;
    void DropIndexesForLoad(TEntityObjKW& AEntObj) { BeforeMoveLoop(&AEntObj); }
    // After a load without the row way: indexes back, counts logged, state cleared.
    void FinishSetBasedLoad(TEntityObjKW& AEntObj, qint64 ACount);
    void RestoreIndexesAfterFailedLoad(TEntityObjKW& AEntObj) noexcept { RecreateIndexesAfterFailure(AEntObj); }

    // One step's load as statements over the repository. The plain rows (Plain holds) whose repository key
    // no other source row can claim and is not taken yet are inserted in one statement in the row way's
    // order, the others go through the row way afterwards in that order.
    struct TSetLoad
    {
        // The repository columns the insert writes: exactly the attributes the row way writes (the mapped
        // and required ones and those MapSourceRow switches on, Activated).
        QStringList Columns, Activated;
        // The source's FROM and WHERE, built while the source is attached (it names the source's tables).
        std::function<QString()> FromWhere;
        // Optionally the same rows as FromWhere in whatever order a cheaper read gives them, for the one
        // read of the odd keys (which does not depend on the order of the rows); empty: FromWhere. Called
        // after Prepare.
        std::function<QString()> AnyOrderFromWhere;
        // Run once the source is attached, before anything else: fills further work tables ("talvex_"
        // names in the temporary schema, listed in WorkTables so that they are dropped after).
        std::function<void()> Prepare;
        QStringList WorkTables;
        // Over the source columns: the row way's order, whether the row is plain, and optionally a cheaper
        // test that holds for the common plain rows only (it must imply Plain and that every key is its
        // raw value); the full tests run only for the rows it leaves out.
        QString OrderBy, Plain, CommonPlain;
        // The repository key, compared without case (rows that share a key value go the row way), as
        // expressions over the source columns, and the source columns it is made of, one for each: a
        // source index that starts with them finds the rows of one raw value without a sort.
        QStringList Key, RawKey;
        // Over the work row Y: whether its repository row exists already.
        QString Exists;
        // Further columns of the work table, "<expression> AS <name>, ..." over the source columns.
        QString Derived;
        // Rows (over the work table's columns) that need a generic object, its kind (TY, LN, DC of the work
        // table) and how it is created; its name is G.NAME in Select.
        QString NeedsGeneric;
        std::function<QString(const QString& AType, int ALength, int ADecimals)> CreateGeneric;
        // False: the insert finds the generic objects by a function of the program (made by BeforeInsert
        // from temp.talvex_generic) instead of a join of each row, and Select does not name G.
        bool JoinGeneric = true;
        // The select list of the insert, over the work row L (and G).
        QString Select;
        // Tests run in the program, one call a row where SQL would evaluate dozens of expressions, called
        // by their names in CommonPlain.
        std::vector<TSAPRowTest> RowTests;
        // For each key: a cheaper test that the key is its raw value, tried before the full comparison
        // (empty: none).
        QStringList CommonKey;
        // Columns the row way leaves to a later step of the run that sets each to exactly the value given
        // here (select expressions over L and G, in the same order): written at once, that step finds
        // nothing left to change. BeforeInsert runs right before the insert (after the generic objects
        // are made); what it returns lives until the insert has run.
        QStringList LaterColumns, LaterSelect;
        std::function<std::shared_ptr<void>()> BeforeInsert;
    };
    // False (nothing written) when the row way has to do the whole step.
    bool LoadSetBased(const TSetLoad& ALoad);
    // Drops the work tables of a load ("talvex_" names in the temporary schema).
    void DropTempTables(const QStringList& ATables) noexcept;
    // Makes the work table ATable (temporary) of the rows of ASelect, looked up by the columns AKey, each
    // key on one row only (a NULL in it, or two rows of one key, fail the statement). The table is
    // ordered by its key, so rows that come in the key's order are written once, at its end, without the
    // sort and second copy of an index built afterwards (and it is read in the key's order without an
    // index).
    void CreateWorkTableWithKey(const QString& ATable, const QString& ASelect, const QString& AKey);

    // While the returned guard lives, the repository connection keeps more pages of the repository and of
    // its temporary tables in memory (a load reads work tables and indexes far larger than the default
    // cache); afterwards the sizes before are set again.
    [[nodiscard]] std::function<void()> EnlargeRepoCacheForLoad();
    // Runs an INSERT over the repository; the count of rows it wrote.
    qint64 ExecRepoInsert(const QString& ASQL);
    // Called from the handler of a failed one-statement load of ATable: what the insert wrote goes when
    // AClearTable (the step's table was empty before, so the row way starts over; a failing delete is left
    // to the row way, which reports each row it cannot write), the dropped indexes come back before anything
    // is logged (a log entry may raise the user's stop once more), a stop rethrows the failure, and
    // otherwise the failure is logged and false returned for the row way to do the whole step.
    bool SetLoadFailed(const QString& ATable, TEntityObjKW& AEntObj, bool AIndexesDropped, bool AClearTable,
                       const std::exception& AError);
    // After the insert of a load: the counts logged, then the rows ARestSQL reads (over the repository
    // connection) through the row way, or the load finished when there are none (ARest). Called while the
    // guard of EnlargeRepoCacheForLoad lives, which sets the cache sizes before the load again afterwards.
    void CompleteSetBasedLoad(TEntityObjKW& AEntObj, qint64 ATotal, qint64 ALoaded, qint64 ARest,
                              const QString& ARestSQL);

    // Set while the source is attached to the repository connection ("talvex_source.").
    QString FRepoSourcePrefix;

private:
    void MoveSourceRowsToRepo();
    void RecreateIndexes(TEntityObjKW& AEntObj);
    // After a stop or a failure during the load: one attempt, a failure is only a warning.
    void RecreateIndexesAfterFailure(TEntityObjKW& AEntObj) noexcept;
    QString ModeText() const;
    QString SourceTextForMessages() const;
    void OpenSourceDataSet();
    void CloseSourceDataSet();

    std::unique_ptr<TSAPSourceRows> FSource;
    bool FFileSourceOpen = false;
};

// The base of the SAP extractors: owns the RFC connection for the run.
class TExtractorSAPBase : public TExtractorBase
{
public:
    bool NeedsSourceDBConnection() const override;
    bool DoSourceConnectionCheck(QString& AErrorString, bool AForceTest) override;
    void BeforeRun() override;
    void AfterRun() override;
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override;
    bool IsExportSourceToFilesRun() const override;

    void ConnectSAPRFC();
    void DisconnectSAPRFC();
    bool SAPRFCConnected() const { return FSAPRFCConnected; }

    // Whether temp.talvex_used (the data elements the active fields use) was made in this run and is kept
    // for the next step that reads it; the run drops it at its end at the latest.
    bool UsedDataElementsKept() const { return FUsedDataElementsKept; }
    void SetUsedDataElementsKept(bool AKept) { FUsedDataElementsKept = AKept; }

private:
    bool FSAPRFCConnected = false;
    bool FUsedDataElementsKept = false;
};
