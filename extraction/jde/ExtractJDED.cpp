// The JD Edwards extractor, its XML steps and its database steps.
#include "ExtractJDED.h"

#include "ExtractBaseGenericSteps.h"
#include "ExtractDirectInsert.h"
#include "ExtractJDEDXML.h"
#include "RtfPlainText.h"
#include "TalvexObj.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLitePageHandOver.h"
#include "kwADx.h"
#include "kwADxTransaction.h"
#include "kwDBObjAttr.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"
#include "kwLogTreeMsg.h"
#include "kwStdObj.h"
#include "kwStrUtils.h"
#include "relations/ExtractGenRelats.h"
#include "settings/TalvexLogicalNames.h"
#include "sap/ExtractSAPBase.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>


using TEnt = TEntityObjSQLHelperKW;

namespace {

// Tuning values: the table cache and the batch sizes of the XML steps' statements. A batch of the parent
// rows (tables, views, nodes) sends the pending rows of their children with it, each set in a transaction of
// its own, so small parent batches cost a commit per few objects; the children's sets hold what that many
// parents usually bring (a set that fills sooner sends its parents' rows first).
constexpr int TableCacheSize = 20;
constexpr int TableBatch = 1000;
constexpr int ViewBatch = 500;
constexpr int NodeBatch = 200;
constexpr int LinkBatch = 2000;

TAttributeLinkObjKW* Attr(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

QString TrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

QString PadLeft(const QString& AText, int AWidth)
{
    return AText.size() >= AWidth ? AText : QString(AWidth - AText.size(), u'0') + AText;
}

void LimitDescText(TAttributeLinkObjKW* ALink, bool AUtf8)
{
    if (ALink && !ALink->IsNull())
        ALink->SetAsStringLimitedToDomLen(ALink->AsString(), AUtf8, 0);
}

void LimitDescTexts(TEntityObjKW& AObj)
{
    // The data items' texts, a row each, reach their two texts by position instead of by name.
    if (JDEDescTextsByPositionEnabled())
        if (auto* d = dynamic_cast<TDD_DataElement_Desc*>(&AObj)) {
            const bool utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
            LimitDescText(d->SHORT_DESC_Obj(), utf8);
            LimitDescText(d->LONG_DESC_Obj(), utf8);
            return;
        }
    TExtractorStepSAPBase::LimitDescTextsToColumnLength(AObj);
}

// The repository whose step writes behind a savepoint of a transaction shared with the steps before it (see
// TSQLiteRepoWriteScope): a refused direct row must not end that transaction, the earlier steps' rows with it.
const TADxConnectionKW* GStepSavepointRepo = nullptr;

// The extractor of AStep where the step shares its transaction with the steps beside it.
TExtractorJDED* SharingExtractor(const TExtractorStepBase& AStep)
{
    auto* e = dynamic_cast<TExtractorJDED*>(AStep.Extractor());
    return e && e->StepSharesTransaction() ? e : nullptr;
}

void ExecOn(TADxConnectionKW& ACon, const char* ASql)
{
    DacSQLiteCursor c(ACon.Dac(), QLatin1String(ASql));
    c.Next();
}

// On a SQLite repository a step's rows go in one transaction: a commit per batch writes the same index
// pages again and again. Other repository kinds keep a transaction per batch. Without Commit the rows go.
// A step that shares its transaction (TExtractorJDED::StepsShareTransactionsEnabled) writes behind a savepoint
// of the transaction a step before it left open, or leaves its own open for the next; what it takes back is
// its own rows only.
class TSQLiteRepoWriteScope
{
public:
    explicit TSQLiteRepoWriteScope(const TExtractorStepBase& AStep) : FCon(AStep.RepoConnection())
    {
        if (AStep.IsTestRun() || !TalvexRepoSetting ||
            TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
            return;
        FShared = SharingExtractor(AStep);
        if (FShared && FShared->SharedTransactionOpen() && !GStepSavepointRepo && FCon.InTransaction()) {
            ExecOn(FCon, "SAVEPOINT TALVEX_JDE_STEP");
            GStepSavepointRepo = &FCon;
            FOwn = FSavepoint = true;
            return;
        }
        if (FCon.InTransaction())
            return;
        FCon.BeginTrans();
        FOwn = true;
    }
    ~TSQLiteRepoWriteScope()
    {
        if (!FOwn)
            return;
        try {
            if (FSavepoint) {
                ExecOn(FCon, "ROLLBACK TO TALVEX_JDE_STEP");
                ExecOn(FCon, "RELEASE TALVEX_JDE_STEP");
            } else if (FCon.InTransaction())
                FCon.RollbackTrans();
        } catch (...) {
            // The error that brought us here is the one to report.
        }
        if (FSavepoint)
            GStepSavepointRepo = nullptr;
    }
    TSQLiteRepoWriteScope(const TSQLiteRepoWriteScope&) = delete;
    TSQLiteRepoWriteScope& operator=(const TSQLiteRepoWriteScope&) = delete;
    // Makes what was written so far lasting: at once, or (where the step shares its transaction) with the
    // commit of the shared transaction.
    void Commit()
    {
        if (!FOwn)
            return;
        FOwn = false;
        if (FSavepoint) {
            GStepSavepointRepo = nullptr;
            ExecOn(FCon, "RELEASE TALVEX_JDE_STEP");
            return;
        }
        if (!FCon.InTransaction())
            return;
        if (FShared)
            FShared->SetSharedTransactionOpen(true);
        else
            FCon.CommitTrans();
    }
    // Makes what was written so far lasting now, the rows of the steps that shared the transaction with it.
    void CommitNow()
    {
        const bool own = FOwn;
        Commit();
        if (own && FShared)
            FShared->EndSharedTransaction();
    }

private:
    TADxConnectionKW& FCon;
    TExtractorJDED* FShared = nullptr;
    bool FOwn = false;
    bool FSavepoint = false;
};

// What reached the repository before an error stays there; the error being raised is the one to report.
void CommitAfterError(TSQLiteRepoWriteScope& AScope) noexcept
{
    try {
        AScope.CommitNow();
    } catch (...) {
        // The scope rolls back what it could not commit.
    }
}

// A refused row of AInsert takes back everything the step wrote: the whole transaction where the step owns it,
// else (behind the savepoint of a shared transaction) the savepoint does, and the refused statement stops.
void TakeBackAllOnRefusal(const TADxConnectionKW& ARepo, TDirectInsert& AInsert)
{
    if (GStepSavepointRepo == &ARepo)
        AInsert.StopAtRefusal();
    else
        AInsert.RollBackAllOnRefusal();
}

// Whether AStep may begin a transaction of its own (or a savepoint standing for one, where it shares the
// transaction a step before it left open).
bool RepoFreeForStep(const TExtractorStepBase& AStep)
{
    if (!AStep.RepoConnection().InTransaction())
        return true;
    const TExtractorJDED* e = SharingExtractor(AStep);
    return e && e->SharedTransactionOpen() && !GStepSavepointRepo;
}

// Reads the step's file with a reader of class R and writes what is pending, parents first. A reader error
// still writes the objects completed before it (the one being read is not); the working objects go in
// every case.
template <class R, class S>
void RunReader(S* AStep, std::initializer_list<TDBArrayStmtsForEntObjKW*> AStmts, const std::function<void()>& AFree,
               std::unique_ptr<R> AReader = {})
{
    auto flush = [&] {
        for (TDBArrayStmtsForEntObjKW* s : AStmts)
            s->ParamArrayApplyPendingExecutes();
    };
    TSQLiteRepoWriteScope scope(*AStep);
    try {
        {
            const std::unique_ptr<R> reader = AReader ? std::move(AReader) : std::make_unique<R>(AStep);
            reader->ProcessXML();
        }
        flush();
        scope.Commit();
    } catch (...) {
        try {
            flush();
        } catch (const std::exception& e) {
            AStep->LogError(QStringLiteral("cannot write what was read before the error"), QString::fromUtf8(e.what()));
        }
        // What reached the repository before the error stays there.
        try {
            scope.Commit();
        } catch (const std::exception& e) {
            AStep->LogError(QStringLiteral("cannot write what was read before the error"), QString::fromUtf8(e.what()));
        }
        AFree();
        throw;
    }
    AFree();
}

QString DefaultLanguageOf(const TExtractorBase* AExtractor)
{
    const TExtractLanguage* l = AExtractor ? AExtractor->ExtractLanguages().DefaultLanguage() : nullptr;
    if (!l)
        SchemabankError(QStringLiteral("no default language found (please mark one as default)"));
    return l->LanguageIDRepo;
}

} // namespace

// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractJDEDClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorJDED"), [] { return std::make_unique<TExtractorJDED>(); });
}

namespace {

// AText without blanks at either end, when every character is ASCII (where trimming and upper case
// mean what they mean to plain Latin letters).
bool AsciiTrimmed(const QString& AText, QStringView& ASpan)
{
    const auto* p = reinterpret_cast<const char16_t*>(AText.utf16());
    qsizetype b = 0, e = AText.size();
    for (qsizetype i = 0; i < e; ++i)
        if (p[i] >= 0x80)
            return false;
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (b < e && blank(p[b]))
        ++b;
    while (e > b && blank(p[e - 1]))
        --e;
    ASpan = QStringView(p + b, e - b);
    return true;
}

// The whole number of a text of nothing but at most 18 digits (none: 0); false for any other text.
bool PlainDigits(QStringView ASpan, qint64& AValue)
{
    if (ASpan.size() > 18)
        return false;
    AValue = 0;
    for (const QChar c : ASpan) {
        if (c < u'0' || c > u'9')
            return false;
        AValue = AValue * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

bool& JDEDescTextsByPositionEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& JDEDomainNamesInOneBufferEnabled()
{
    static bool enabled = true;
    return enabled;
}

// The common case written into one buffer: ASCII texts, a length and an array number of plain digits. Any other
// input is left to the general rules (false).
static bool JDEDomainNameInOneBuffer(const QString& AClass, const QString& AType, const QString& ALength,
                                     const QString& AArrayNo, const QString& ADecimals, QString& AName)
{
    QStringView cls, type, length, arrayNo, dec;
    qint64 len = 0, array = 0;
    if (!AsciiTrimmed(AClass, cls) || !AsciiTrimmed(AType, type) || !AsciiTrimmed(ALength, length) ||
        !AsciiTrimmed(AArrayNo, arrayNo) || !AsciiTrimmed(ADecimals, dec) || !PlainDigits(length, len) ||
        arrayNo.size() > 9 || !PlainDigits(arrayNo, array))
        return false;
    char16_t buf[160];
    const qsizetype most = cls.size() + type.size() + dec.size() + 40;
    if (most > qsizetype(std::size(buf)))
        return false;
    qsizetype n = 0;
    const auto upper = [&](QStringView AText) {
        for (const QChar c : AText) {
            const char16_t u = c.unicode();
            buf[n++] = u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
        }
    };
    const auto padded = [&](QStringView AText, qsizetype AWidth) {
        for (qsizetype i = AText.size(); i < AWidth; ++i)
            buf[n++] = u'0';
        for (const QChar c : AText)
            buf[n++] = c.unicode();
    };
    upper(cls);
    if (!cls.isEmpty())
        buf[n++] = u'_';
    upper(type);
    if (n == 0)
        buf[n++] = u'U';
    char16_t digits[20];
    qsizetype d = std::size(digits);
    do {
        digits[--d] = char16_t(u'0' + len % 10);
        len /= 10;
    } while (len > 0);
    padded(QStringView(digits + d, qsizetype(std::size(digits)) - d), 5);
    if (!dec.isEmpty()) {
        buf[n++] = u'_';
        padded(dec, 2);
    }
    if (array > 0) {
        buf[n++] = u'_';
        buf[n++] = u'A';
        d = std::size(digits);
        do {
            digits[--d] = char16_t(u'0' + array % 10);
            array /= 10;
        } while (array > 0);
        for (; d < qsizetype(std::size(digits)); ++d)
            buf[n++] = digits[d];
    }
    AName = QString(reinterpret_cast<const QChar*>(buf), n);
    return true;
}

QString JDEDomainName(const QString& AClass, const QString& AType, const QString& ALength, const QString& AArrayNo,
                      const QString& ADecimals)
{
    if (JDEDomainNamesInOneBufferEnabled()) {
        QString name;
        if (JDEDomainNameInOneBuffer(AClass, AType, ALength, AArrayNo, ADecimals, name))
            return name;
    }
    QString n = AClass.trimmed().toUpper();
    if (!n.isEmpty())
        n += u'_';
    n += AType.trimmed().toUpper();
    if (n.isEmpty())
        n = QStringLiteral("U");
    n += PadLeft(QString::number(ALength.trimmed().toLongLong()), 5);
    const QString dec = ADecimals.trimmed();
    if (!dec.isEmpty())
        n += u'_' + PadLeft(dec, 2);
    const int arrayNo = AArrayNo.trimmed().toInt();
    if (arrayNo > 0)
        n += QStringLiteral("_A") + QString::number(arrayNo);
    return n;
}

// ---- TExtractorJDED ---------------------------------------------------------------------------------

void TExtractorJDED::BuildExtractorSteps()
{
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDomainDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDataElementDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDataElementDescDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadTableXML>(true);
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TExtractorStepJDED_ReadViewXML>(true);
    AddExtractorStep<TExtractorStepJDED_ReadSysCodeXML>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDataElementLongDescDB>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
    AddExtractorStep<TExtractorStep_GenerateRelatsRuleBasedXLS>(false);
    AddExtractorStep<TExtractorStep_GenerateRelatsExtended>(true);
}

bool TExtractorJDED::DoExtractLanguagesCheck(QString& AErrorString)
{
    if (!TExtractorBase::DoExtractLanguagesCheck(AErrorString))
        return false;
    TExtractLanguageList& langs = ExtractLanguages();
    if (!langs.HasExactlyOneSelectedLanguage()) {
        AErrorString = ERPTypeAsDispStringLong(TERPType::ERPTypeJDED) +
                       QStringLiteral(" supports exactly one language, please check your extraction wizard language "
                                      "options");
        return false;
    }
    langs.SetDefaultLanguageForExactlyOneSelected();
    if (!langs.HasDefaultLanguage()) {
        AErrorString = QStringLiteral("no default language found (please mark one as default)");
        return false;
    }
    return true;
}

bool TExtractorJDED::DoSourceConnectionCheck(QString& AErrorString, bool AForceTest)
{
    if (!TExtractorBase::DoSourceConnectionCheck(AErrorString, AForceTest))
        return false;
    return TalvexRepoSetting && TalvexRepoSetting->SourceJDEXMLDirectoryCheck(AErrorString);
}

bool& TExtractorJDED::StepsShareTransactionsEnabled()
{
    static bool enabled = true;
    return enabled;
}

void TExtractorJDED::EndSharedTransaction()
{
    if (!FSharedOpen)
        return;
    FSharedOpen = false;
    // As a step's own transaction that could not be committed: nothing of it stays half done.
    ADxCommitTransOrRollBack(RepoConnection());
}

void TExtractorJDED::BeforeStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorBase::BeforeStep(AStep, AContinue);
    // Each of these steps writes a few thousand rows: a commit of its own costs it about as much as its
    // writes. The table step (its own way back after a refused row around its index builds) and every step of
    // another kind (the clean-up begins transactions of its own) come after a commit.
    const bool shares = StepsShareTransactionsEnabled() && !IsTestRun() &&
                        (dynamic_cast<TExtractorStepJDED_ReadDomainDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementDescDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadViewXML*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadSysCodeXML*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementLongDescDB*>(AStep));
    if (!shares)
        EndSharedTransaction();
    FStepShares = shares;
    if (!AContinue || !dynamic_cast<TExtractorStepJDED_ReadDomainDB*>(AStep))
        return;
    for (int i = 0; i < ExtractorSteps().ExtractorStepsCount(); ++i)
        if (auto* tables = dynamic_cast<TExtractorStepJDED_ReadTableXML*>(ExtractorSteps().ExtractorSteps(i)))
            tables->ReadTablesAhead();
}

void TExtractorJDED::AfterRun()
{
    // A run that stopped within steps sharing a transaction keeps what they wrote.
    FStepShares = false;
    try {
        EndSharedTransaction();
    } catch (...) {
        // Rolled back; nothing more to be done at the run's end.
    }
    for (int i = 0; i < ExtractorSteps().ExtractorStepsCount(); ++i)
        if (auto* tables = dynamic_cast<TExtractorStepJDED_ReadTableXML*>(ExtractorSteps().ExtractorSteps(i)))
            tables->DropTablesAhead();
    TExtractorBase::AfterRun();
}

std::unique_ptr<QStringList> TExtractorJDED::SourceGrantTableNameList() const
{
    return std::make_unique<QStringList>(QStringList{"F9210", "F9202", "F00165"});
}

std::set<TSQLServerTypeKW> TExtractorJDED::SourceSQLServerTypeSet() const
{
    std::set<TSQLServerTypeKW> set = TExtractorBase::SourceSQLServerTypeSet();
    set.insert(TSQLServerTypeKW::SQLServerAccess);
    return set;
}

// ---- TExtractorStepJDED -----------------------------------------------------------------------------

TExtractorStepJDED::TExtractorStepJDED() = default;
TExtractorStepJDED::~TExtractorStepJDED() = default;

TExtractorJDED* TExtractorStepJDED::JDEExtractor() const
{
    return dynamic_cast<TExtractorJDED*>(Extractor());
}

QString TExtractorStepJDED::DefaultLanguageRepoID() const
{
    return DefaultLanguageOf(Extractor());
}

TDD_Table* TExtractorStepJDED::GetCachedTable(const QString& ATableName)
{
    for (const auto& t : FDD_TableCacheList)
        if (t->DD_TABLENAME() == ATableName)
            return t.get();
    auto table = std::make_unique<TDD_Table>();
    table->SetDD_TABLENAME(ATableName);
    TEnt::DBRead(*table, &RepoConnection());
    TDD_Table* result = nullptr;
    if (table->Found()) {
        result = table.get();
        FDD_TableCacheList.push_back(std::move(table));
    } else
        ReportMissingTable(ATableName);
    while (static_cast<int>(FDD_TableCacheList.size()) > TableCacheSize)
        FDD_TableCacheList.pop_front();
    return result;
}

bool TExtractorStepJDED::GetCachedTablePrefix(const QString& ATableName, QString& APrefix)
{
    APrefix.clear();
    TDD_Table* t = GetCachedTable(ATableName);
    if (!t)
        return false;
    APrefix = t->TEMP_EXTRACT_INFO2();
    return true;
}

void TExtractorStepJDED::ReportMissingTable(const QString& ATableName)
{
    if (ATableName == FDD_TableCacheLastMissingTableName)
        return;
    Note(QStringLiteral("cannot find table ") + TalvexQuoted(ATableName) +
         QStringLiteral(" referenced in XML-File ... skipped)"));
    FDD_TableCacheLastMissingTableName = ATableName;
}

void TExtractorStepJDED::Note(const QString& AText)
{
    if (FHoldNotes)
        FHeldNotes << AText;
    else
        LogInfo(AText);
}

void TExtractorStepJDED::HoldNotes()
{
    FHeldNotes.clear();
    FHoldNotes = true;
}

void TExtractorStepJDED::GiveNotes()
{
    FHoldNotes = false;
    const QStringList notes = std::exchange(FHeldNotes, {});
    for (const QString& n : notes)
        LogInfo(n);
}

void TExtractorStepJDED::ForgetNotes()
{
    FHoldNotes = false;
    FHeldNotes.clear();
}

void TExtractorStepJDED::ClearTableCache()
{
    FDD_TableCacheList.clear();
    FDD_TableCacheLastMissingTableName.clear();
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TExtractorStepJDED::NewStmts(int ASize, TDBArrayStmtsForEntObjKW* AParent)
{
    auto stmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), ASize, ASize);
    stmts->OnParamArrayExecuteError = [this](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg,
                                             int ARetry, TADErrorAction& AAction) {
        ParamArrayExecuteError(AStmt, AOffset, AMsg, ARetry, AAction);
    };
    if (AParent)
        stmts->SetParentCachedStmts(AParent);
    return stmts;
}

// ---- Tables -----------------------------------------------------------------------------------------

namespace {

// Objects of one class used again from table to table: a new entity object builds each of its attributes
// anew, and every table brings a dozen or more fields and index columns. An object taken again gets the
// values and state of a new one.
template <class T> class TEntityObjPool
{
public:
    std::unique_ptr<T> Take()
    {
        if (FSpare.empty())
            return std::make_unique<T>();
        std::unique_ptr<T> obj = std::move(FSpare.back());
        FSpare.pop_back();
        FFresh.AssignTo(*obj);
        return obj;
    }
    // Empties the list into the pool.
    void GiveBack(TEntityObjListKW& AList)
    {
        while (AList.Count() > 0)
            FSpare.emplace_back(static_cast<T*>(AList.Delete(AList.Count() - 1).release()));
    }

private:
    const T FFresh{};
    std::vector<std::unique_ptr<T>> FSpare;
};

} // namespace

namespace {

// Adds a row of AObj through AInsert, made from the first object written. AWholeStep: a refused row takes
// back the transaction of the whole step (which the step then writes again the ordinary way).
void WriteDirectRow(TADxConnectionKW& ARepo, std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj,
                    bool AWholeStep = true)
{
    if (!AInsert) {
        AInsert = TDirectInsert::ForObject(ARepo, AObj);
        if (AWholeStep)
            TakeBackAllOnRefusal(ARepo, *AInsert);
    }
    AInsert->Object(AObj);
}

// Whether a step of this run may write its rows directly: a real run on a SQLite repository, in a
// transaction of the step's own (a refused row takes back everything the step wrote).
bool DirectWritesPossible(const TExtractorStepBase& AStep)
{
    return !AStep.IsTestRun() && TalvexRepoSetting &&
           TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite && RepoFreeForStep(AStep);
}

} // namespace

void TExtractorStepJDED::LoadDirectFirst(bool AWritesDirectly, const QString& AAgainText,
                                         const std::function<void(bool)>& ALoad)
{
    if (AWritesDirectly && DirectWritesPossible(*this)) {
        try {
            ALoad(true);
            return;
        } catch (const TDirectRefused& e) {
            LogInfo(AAgainText, QString::fromUtf8(e.what()));
        }
    }
    ALoad(false);
}

struct TExtractorStepJDED_ReadTableXML::TRowPools
{
    TEntityObjPool<TDD_Field> Fields;
    TEntityObjPool<TDD_IndexItem> IndexItems;
};

// The step's five inserts when it writes directly, each made from the first object it writes.
struct TExtractorStepJDED_ReadTableXML::TDirectRows
{
    std::unique_ptr<TDirectInsert> Tables, TableDescs, Fields, Indexes, IndexItems;

    void Write(TADxConnectionKW& ARepo, std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj)
    {
        WriteDirectRow(ARepo, AInsert, AObj);
    }
    // Parents first, as the bulk statements send them.
    void Flush()
    {
        for (auto* insert : {&Tables, &TableDescs, &Fields, &Indexes, &IndexItems})
            if (*insert)
                (*insert)->Flush();
    }
};

bool& TExtractorStepJDED_ReadTableXML::SendsPagesEarlyEnabled()
{
    static bool enabled = true;
    return enabled;
}

int& TExtractorStepJDED_ReadTableXML::PagesSentEarly()
{
    static int count = 0;
    return count;
}

int& TExtractorStepJDED_ReadTableXML::FieldsBetweenPagesSent()
{
    static int fields = 16384;
    return fields;
}

void TExtractorStepJDED_ReadTableXML::SendPagesEarly(bool AAll)
{
    if (!FEarlyPages || (!AAll && FFieldsSinceSent < FieldsBetweenPagesSent()))
        return;
    FFieldsSinceSent = 0;
    FEarlyPages->Send();
    ++PagesSentEarly();
}

TExtractorStepJDED_ReadTableXML::TExtractorStepJDED_ReadTableXML() = default;
TExtractorStepJDED_ReadTableXML::~TExtractorStepJDED_ReadTableXML() = default;

void TExtractorStepJDED_ReadTableXML::CreateWorkingObjects()
{
    FDD_Table = std::make_unique<TDD_Table>();
    FDD_Table_Desc = std::make_unique<TDD_Table_Desc>();
    FDD_FieldList = std::make_unique<TDD_FieldList>();
    FDD_IndexList = std::make_unique<TDD_IndexList>();
    FPools = std::make_unique<TRowPools>();
    FDD_TableCachedStmt = NewStmts(TableBatch);
    FDD_Table_DescCachedStmt = NewStmts(TableBatch, FDD_TableCachedStmt.get());
    FDD_FieldCachedStmt = NewStmts(TableBatch * 20, FDD_TableCachedStmt.get());
    FDD_IndexCachedStmt = NewStmts(TableBatch * 2, FDD_TableCachedStmt.get());
    FDD_IndexItemCachedStmt = NewStmts(TableBatch * 4, FDD_TableCachedStmt.get());
}

void TExtractorStepJDED_ReadTableXML::FreeWorkingObjects()
{
    // Children first: a set must not outlive the parent it names.
    FDD_IndexItemCachedStmt.reset();
    FDD_IndexCachedStmt.reset();
    FDD_FieldCachedStmt.reset();
    FDD_Table_DescCachedStmt.reset();
    FDD_TableCachedStmt.reset();
    FDD_IndexList.reset();
    FDD_FieldList.reset();
    FPools.reset();
    FDD_Table_Desc.reset();
    FDD_Table.reset();
}

bool& TExtractorStepJDED_ReadTableXML::LoadWritesFieldDomains()
{
    static bool enabled = true;
    return enabled;
}

// The domain sync after the loads sets each field's domain to its data element's as stored (none without one,
// names compared byte for byte on SQLite); when it follows, the inserts write that value and the sync changes
// nothing. The data elements are all loaded by the steps before this one.
void TExtractorStepJDED_ReadTableXML::ReadDataElementDomains()
{
    FDomainOf.clear();
    FDomainByNo.clear();
    FRepairedDataElements.clear();
    FWriteDomains = LoadWritesFieldDomains() && !IsTestRun() && TalvexRepoSetting &&
                    TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite && FieldDomainsSyncedLater();
    if (!FWriteDomains)
        return;
    DacSQLiteCursor c(RepoConnection().Dac(), QStringLiteral("SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME FROM "
                                                             "DD_DATAELEMENT WHERE DD_DOMAINNAME IS NOT NULL"));
    while (c.Next())
        FDomainOf.insert(c.Str(0), c.Str(1));
}

// A refused field's repair creates its data element when it is missing: the fields of that name written
// before (and after) it take the new element's domain, as the sync would give them.
void TExtractorStepJDED_ReadTableXML::SyncDomainsOfRepairedFields()
{
    if (!FWriteDomains || FRepairedDataElements.isEmpty())
        return;
    DacSQLiteCursor c(RepoConnection().Dac(),
                      QStringLiteral("UPDATE DD_FIELD SET DD_DOMAINNAME=(SELECT D.DD_DOMAINNAME FROM DD_DATAELEMENT D "
                                     "WHERE D.DD_DATAELEMENTNAME=?1) WHERE DD_DATAELEMENTNAME=?1"));
    for (const QString& name : std::as_const(FRepairedDataElements)) {
        c.BindText(1, name);
        while (c.Next()) {
        }
        c.Reset();
    }
    FRepairedDataElements.clear();
}

bool& TExtractorStepJDED_ReadTableXML::LoadDropsFieldIndexes()
{
    static bool enabled = true;
    return enabled;
}

// The fields come in table order, their data elements and domains in no order: each row would move through
// both secondary indexes of DD_FIELD at a random place. On SQLite the indexes that refuse no row (the
// non-unique ones) are dropped for the load and built once from the loaded rows with their own statements;
// a failure builds them again as well.
bool TExtractorStepJDED_ReadTableXML::DropFieldIndexes()
{
    FDroppedFieldIndexes.clear();
    if (!LoadDropsFieldIndexes() || IsTestRun() || !TalvexRepoSetting ||
        TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return false;
    QList<QPair<QString, QString>> indexes;
    {
        DacSQLiteCursor c(
            RepoConnection().Dac(),
            QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m JOIN pragma_index_list('DD_FIELD') i "
                           "ON i.name=m.name WHERE m.type='index' AND i.\"unique\"=0 AND m.sql IS NOT "
                           "NULL ORDER BY m.name"));
        while (c.Next())
            indexes.append({c.Str(0), c.Str(1)});
    }
    // Only what is gone is remembered: a failure part way builds back just those.
    for (const auto& index : std::as_const(indexes)) {
        ExecRepoSQL(QStringLiteral("DROP INDEX ") + index.first);
        FDroppedFieldIndexes.append(index);
    }
    return !FDroppedFieldIndexes.isEmpty();
}

void TExtractorStepJDED_ReadTableXML::RecreateFieldIndexes(bool AThrow)
{
    const auto indexes = std::exchange(FDroppedFieldIndexes, {});
    for (const auto& [name, sql] : indexes)
        try {
            ExecRepoSQL(sql);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Failed to create the index ") + name, QString::fromUtf8(e.what()));
            if (AThrow)
                throw;
        }
}

bool& TExtractorStepJDED_ReadTableXML::WritesDirectly()
{
    static bool enabled = true;
    return enabled;
}

bool& TExtractorStepJDED_ReadTableXML::ReadsIntoPlainRows()
{
    static bool enabled = true;
    return enabled;
}

// What the plain rows need to be written as the objects are: the longest text of each attribute the reader
// fills, the values the objects give their fixed columns, the positions of the columns in the inserts.
struct TExtractorStepJDED_ReadTableXML::TPlainWrites
{
    TPlainLengths Lengths{};
    int DescLength = 0;
    bool Utf8 = false;
    QString TableType, Language, Yes, No, UniqueType, OtherType, NotDescending;
    struct
    {
        int Name, Type, Physical, Info1, Info2;
    } Table{};
    struct
    {
        int Name, Language, Short;
    } Desc{};
    struct
    {
        int Table, Name, Posit, Key, Mandatory, DataElement, Domain;
    } Field{};
    struct
    {
        int Table, Name, Type;
    } Index{};
    struct
    {
        int Table, Index, Posit, Field, Descending;
    } Item{};
    // The fields in the order the repository objects' sort gives them.
    TObjectListKW<TJDETableRows::TField> Order{false};
    std::vector<TJDETableRows::TField> Sorted;
};

namespace {

int DomainLength(TEntityObjKW& AObj, const char* AAttr)
{
    const TAttributeLinkObjKW* a = Attr(AObj, AAttr);
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

// The lengths of the texts the plain rows take, as fresh objects of their tables give them.
TExtractorStepJDED_ReadTableXML::TPlainLengths ObjectLengths()
{
    TDD_Table table;
    TDD_Table_Desc desc;
    TDD_Field field;
    TDD_Index index;
    TDD_IndexItem item;
    using T = TExtractorStepJDED_ReadTableXML::TPlainText;
    const std::pair<T, int> lengths[] = {
        {T::TableName, DomainLength(table, "DD_TABLENAME")},
        {T::Desc, DomainLength(desc, "SHORT_DESC")},
        {T::SysCode, DomainLength(table, "TEMP_EXTRACT_INFO1")},
        {T::SqlName, DomainLength(table, "PHYSICAL_TABLENAME")},
        {T::Prefix, DomainLength(table, "TEMP_EXTRACT_INFO2")},
        {T::FieldName, DomainLength(field, "DD_FIELDNAME")},
        {T::DataElement, DomainLength(field, "DD_DATAELEMENTNAME")},
        {T::IndexName, DomainLength(index, "DD_INDEXNAME")},
        {T::ItemField, DomainLength(item, "DD_FIELDNAME")},
    };
    TExtractorStepJDED_ReadTableXML::TPlainLengths out{};
    for (const auto& [what, length] : lengths)
        out[size_t(what)] = length;
    return out;
}

} // namespace

bool TExtractorStepJDED_ReadTableXML::PreparePlainRows()
{
    auto p = std::make_unique<TPlainWrites>();
    TDD_Table table;
    TDD_Table_Desc desc;
    TDD_Field field;
    TDD_Index index;
    TDD_IndexItem item;
    using T = TPlainText;
    p->Lengths = ObjectLengths();
    // The table's name goes to every row of the table and the index's name to its columns: the objects check it
    // where it is first set, so the plain rows need every copy to hold what the first one holds.
    const int name = p->Lengths[size_t(T::TableName)];
    const auto holds = [](int ALength, int AOf) { return ALength <= 0 || (AOf > 0 && AOf <= ALength); };
    if (!holds(DomainLength(desc, "DD_TABLENAME"), name) || !holds(DomainLength(field, "DD_TABLENAME"), name) ||
        !holds(DomainLength(index, "DD_TABLENAME"), name) || !holds(DomainLength(item, "DD_TABLENAME"), name) ||
        !holds(DomainLength(item, "DD_INDEXNAME"), p->Lengths[size_t(T::IndexName)]))
        return false;
    p->DescLength = p->Lengths[size_t(T::Desc)];
    p->Utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    table.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    p->TableType = Attr(table, "DD_TABLETYPE")->AsString();
    // Without a default language the objects' way raises at the first table, as before.
    const TExtractLanguage* language = Extractor() ? Extractor()->ExtractLanguages().DefaultLanguage() : nullptr;
    if (!language)
        return false;
    desc.SetDD_LANGUAGE_ID(language->LanguageIDRepo);
    p->Language = desc.DD_LANGUAGE_ID();
    field.SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
    p->Yes = Attr(field, "KEY_FLAG")->AsString();
    field.SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
    p->No = Attr(field, "KEY_FLAG")->AsString();
    index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_AK);
    p->UniqueType = Attr(index, "DD_INDEXTYPE")->AsString();
    index.SetDD_INDEXTYPE(TDD_IndexType::dd_indextype_IE);
    p->OtherType = Attr(index, "DD_INDEXTYPE")->AsString();
    item.SetDESCENDING(TDD_Yes_No::dd_boolean_No);
    p->NotDescending = Attr(item, "DESCENDING")->AsString();

    // The inserts of fresh objects write the columns the objects' inserts write.
    TDirectRows& w = *FDirect;
    TADxConnectionKW& repo = RepoConnection();
    try {
        for (auto [insert, obj] : {std::pair{&w.Tables, static_cast<TEntityObjKW*>(&table)}, {&w.TableDescs, &desc},
                                   {&w.Fields, &field}, {&w.Indexes, &index}, {&w.IndexItems, &item}}) {
            *insert = TDirectInsert::ForObject(repo, *obj);
            TakeBackAllOnRefusal(repo, **insert);
            if (BindsTextsInPlaceEnabled())
                (*insert)->BindTextsInPlace();
        }
    } catch (const TDirectRefused&) {
        // The objects' way meets the same and goes back to the bulk statements.
        w = {};
        return false;
    }
    bool all = true;
    const auto column = [&all](TDirectInsert& AInsert, const char* AName) {
        const int c = AInsert.Column(QLatin1String(AName));
        all = all && c >= 0;
        return c;
    };
    p->Table = {column(*w.Tables, "DD_TABLENAME"), column(*w.Tables, "DD_TABLETYPE"),
                column(*w.Tables, "PHYSICAL_TABLENAME"), column(*w.Tables, "TEMP_EXTRACT_INFO1"),
                column(*w.Tables, "TEMP_EXTRACT_INFO2")};
    p->Desc = {column(*w.TableDescs, "DD_TABLENAME"), column(*w.TableDescs, "DD_LANGUAGE_ID"),
               column(*w.TableDescs, "SHORT_DESC")};
    p->Field = {column(*w.Fields, "DD_TABLENAME"),     column(*w.Fields, "DD_FIELDNAME"),
                column(*w.Fields, "POSIT"),            column(*w.Fields, "KEY_FLAG"),
                column(*w.Fields, "MANDATORY"),        column(*w.Fields, "DD_DATAELEMENTNAME"),
                column(*w.Fields, "DD_DOMAINNAME")};
    p->Index = {column(*w.Indexes, "DD_TABLENAME"), column(*w.Indexes, "DD_INDEXNAME"),
                column(*w.Indexes, "DD_INDEXTYPE")};
    p->Item = {column(*w.IndexItems, "DD_TABLENAME"), column(*w.IndexItems, "DD_INDEXNAME"),
               column(*w.IndexItems, "POSIT"), column(*w.IndexItems, "DD_FIELDNAME"),
               column(*w.IndexItems, "DESCENDING")};
    if (!all) {
        w = {};
        return false;
    }
    if (NarrowsPlainInsertsEnabled()) {
        // The objects' inserts write every active attribute, most of them null for a table read from the
        // file: a column the insert does not name takes its default, which is that null where there is none.
        const auto narrow = [&repo](std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj,
                                    std::initializer_list<int*> APositions) {
            QStringList names;
            for (const int* c : APositions)
                names << AInsert->Columns()[*c];
            DacSQLiteCursor info(repo.Dac(), QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE "
                                                            "dflt_value IS NOT NULL"));
            info.BindText(1, AObj.Entity()->Name());
            while (info.Next())
                if (AInsert->Columns().contains(info.Str(0)) && !names.contains(info.Str(0)))
                    return;
            AInsert = TDirectInsert::ForColumns(repo, AObj, names);
            TakeBackAllOnRefusal(repo, *AInsert);
            if (BindsTextsInPlaceEnabled())
                AInsert->BindTextsInPlace();
            int position = 0;
            for (int* c : APositions)
                *c = position++;
        };
        auto& t = p->Table;
        auto& d = p->Desc;
        auto& f = p->Field;
        auto& x = p->Index;
        auto& i = p->Item;
        narrow(w.Tables, table, {&t.Name, &t.Type, &t.Physical, &t.Info1, &t.Info2});
        narrow(w.TableDescs, desc, {&d.Name, &d.Language, &d.Short});
        narrow(w.Fields, field, {&f.Table, &f.Name, &f.Posit, &f.Key, &f.Mandatory, &f.DataElement, &f.Domain});
        narrow(w.Indexes, index, {&x.Table, &x.Name, &x.Type});
        narrow(w.IndexItems, item, {&i.Table, &i.Index, &i.Posit, &i.Field, &i.Descending});
    }
    FPlain = std::move(p);
    FPlainRows = std::make_unique<TJDETableRows>();
    return true;
}

QString TExtractorStepJDED_ReadTableXML::PlainText(const TPlainLengths& ALengths, TPlainText AWhat, QString AValue)
{
    const int length = ALengths[size_t(AWhat)];
    if (length <= 0 || AValue.size() <= length)
        return AValue;
    // A description is cut to its column (the write cuts it further to the bytes a UTF-8 repository stores);
    // a name that does not fit is an error.
    if (AWhat == TPlainText::Desc)
        return S_TruncateToLength(AValue, length);
    // The object's own error for a text it cannot hold.
    switch (AWhat) {
    case TPlainText::TableName: TDD_Table().SetDD_TABLENAME(AValue); break;
    case TPlainText::Desc: TDD_Table_Desc().SetSHORT_DESC(AValue); break;
    case TPlainText::SysCode: TDD_Table().SetTEMP_EXTRACT_INFO1(AValue); break;
    case TPlainText::SqlName: TDD_Table().SetPHYSICAL_TABLENAME(AValue); break;
    case TPlainText::Prefix: TDD_Table().SetTEMP_EXTRACT_INFO2(AValue); break;
    case TPlainText::FieldName: TDD_Field().SetDD_FIELDNAME(AValue); break;
    case TPlainText::DataElement: TDD_Field().SetDD_DATAELEMENTNAME(AValue); break;
    case TPlainText::IndexName: TDD_Index().SetDD_INDEXNAME(AValue); break;
    case TPlainText::ItemField: TDD_IndexItem().SetDD_FIELDNAME(AValue); break;
    }
    return AValue;
}

TExtractorStepJDED_ReadTableXML::TPlainLengths TExtractorStepJDED_ReadTableXML::PlainLengths() const
{
    return FPlain ? FPlain->Lengths : TPlainLengths{};
}

bool& TExtractorStepJDED_ReadTableXML::ReadsTablesAheadEnabled()
{
    static bool enabled = true;
    return enabled;
}

// The file is read as the step would read it into plain rows on the parsing thread; what the step does not
// know yet (whether its repository takes direct writes, the inserts' columns) it checks when it runs and drops
// the read where it does not read that way. Nothing read ahead depends on the repository: the rows are plain
// values, their texts checked against the lengths of the tables' columns.
void TExtractorStepJDED_ReadTableXML::ReadTablesAhead()
{
    DropTablesAhead();
    if (!ReadsTablesAheadEnabled() || !Selected() || !WritesDirectly() || !ReadsIntoPlainRows() || IsTestRun() ||
        !TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    auto reader = std::make_unique<TJDEXMLTables>(this, ObjectLengths());
    if (reader->ReadAhead())
        FTablesAhead = std::move(reader);
}

void TExtractorStepJDED_ReadTableXML::DropTablesAhead()
{
    FTablesAhead.reset();
}

void TExtractorStepJDED_ReadTableXML::DoExtract()
{
    PagesSentEarly() = 0;
    LoadDirectFirst(WritesDirectly(),
                    QStringLiteral("The tables are read again and written through the bulk statements"),
                    [this](bool ADirect) { Load(ADirect); });
}

void TExtractorStepJDED_ReadTableXML::Load(bool ADirect)
{
    FDroppedFieldIndexes.clear();
    CreateWorkingObjects();
    if (ADirect) {
        FDirect = std::make_unique<TDirectRows>();
        HoldNotes();
    }
    auto forget = qScopeGuard([this] {
        FDomainOf.clear();
        FDomainByNo.clear();
        FRepairedDataElements.clear();
        FPlainRows.reset();
        FPlain.reset();
        FDirect.reset();
        // After the transaction's end: the flushing thread is stopped (its flush, if any, finished).
        FEarlyPages.reset();
        ForgetNotes();
    });
    if (FDirect && ReadsIntoPlainRows())
        PreparePlainRows();
    // A read begun ahead is taken by the first load only, and only where it reads the same plain rows.
    std::unique_ptr<TJDEXMLTables> ahead = std::exchange(FTablesAhead, nullptr);
    if (ahead && (!FPlainRows || ahead->Lengths() != FPlain->Lengths))
        ahead.reset();
    ReadDataElementDomains();
    // One transaction over the load and the index builds: what a failure leaves is committed with its
    // indexes, as the load alone would leave it.
    TSQLiteRepoWriteScope scope(*this);
    try {
        DropFieldIndexes();
        FFieldsSinceSent = 0;
        if (FDirect && FPlainRows && SendsPagesEarlyEnabled() && !IsTestRun())
            if (sqlite3* db = DacSQLiteCursor::Handle(RepoConnection().Dac()))
                FEarlyPages = std::make_unique<DacSQLitePageHandOver>(db);
        RunReader<TJDEXMLTables>(
            this,
            {FDD_TableCachedStmt.get(), FDD_Table_DescCachedStmt.get(), FDD_FieldCachedStmt.get(),
             FDD_IndexCachedStmt.get(), FDD_IndexItemCachedStmt.get()},
            [this] { FreeWorkingObjects(); }, std::move(ahead));
        if (FDirect)
            FDirect->Flush();
        // The rows' pages go to the disk while the indexes are built.
        SendPagesEarly(true);
    } catch (const TDirectRefused&) {
        // The scope takes back everything written, the dropped indexes with it.
        FDroppedFieldIndexes.clear();
        throw;
    } catch (...) {
        // What was read before the error is written, as the bulk statements write their pending rows.
        if (FDirect) {
            try {
                FDirect->Flush();
            } catch (const TDirectRefused&) {
                FDroppedFieldIndexes.clear();
                throw;
            }
        }
        GiveNotes();
        RecreateFieldIndexes(false);
        CommitAfterError(scope);
        throw;
    }
    GiveNotes();
    try {
        RecreateFieldIndexes(true);
        SyncDomainsOfRepairedFields();
    } catch (...) {
        // The rows read stay, as they did when the load was committed on its own.
        CommitAfterError(scope);
        throw;
    }
    scope.Commit();
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_Table());
    LogRepoRecordCount(TDD_Table_Desc());
    LogRepoRecordCount(TDD_Field());
    LogRepoRecordCount(TDD_Index());
    LogRepoRecordCount(TDD_IndexItem());
}

void TExtractorStepJDED_ReadTableXML::TakePlainRows(std::unique_ptr<TJDETableRows> ARows)
{
    FPlainRows = std::move(ARows);
}

void TExtractorStepJDED_ReadTableXML::TableObjsInit()
{
    if (FPlainRows) {
        FPlainRows->Clear();
        return;
    }
    FDD_Table->ClearAllAttrValues();
    FDD_Table->SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    FDD_Table_Desc->ClearAllAttrValues();
    FDD_Table_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    FPools->Fields.GiveBack(*FDD_FieldList);
    for (TDD_Index* i : *FDD_IndexList)
        FPools->IndexItems.GiveBack(*i->IndexItemList());
    FDD_IndexList->Clear(true);
}

std::unique_ptr<TDD_Field> TExtractorStepJDED_ReadTableXML::NewField()
{
    return FPools->Fields.Take();
}

std::unique_ptr<TDD_IndexItem> TExtractorStepJDED_ReadTableXML::NewIndexItem()
{
    return FPools->IndexItems.Take();
}

void TExtractorStepJDED_ReadTableXML::ArrangePlainFieldsByPrimaryKey()
{
    std::vector<TJDETableRows::TField>& fields = FPlainRows->Fields;
    for (TJDETableRows::TField& f : fields)
        f.Key = false;
    const auto& indexes = FPlainRows->Indexes;
    const auto pk = std::find_if(indexes.cbegin(), indexes.cend(), [](const auto& i) { return i.PrimaryKey; });
    const int n = pk == indexes.cend() ? 0 : int(pk->Items.size());
    for (int i = 0; i < n; ++i) {
        const QString& name = pk->Items[size_t(i)].FieldName;
        const auto key = std::find_if(fields.begin(), fields.end(), [&name](const auto& f) { return f.Name == name; });
        if (key == fields.end()) {
            Note(QStringLiteral("Primary Key Index-Field not found for Table: ") + FPlainRows->Name +
                 QStringLiteral(" / FieldName: ") + name);
            continue;
        }
        key->Key = true;
        key->Posit = i - n;
    }
    if (fields.empty())
        return;
    // The list's own sort (not a stable one), so that fields of the same position keep the objects' order.
    TObjectListKW<TJDETableRows::TField>& order = FPlain->Order;
    order.Clear(false);
    for (TJDETableRows::TField& f : fields) {
        f.Posit += n;
        order.Add(&f);
    }
    order.SortList([](const TJDETableRows::TField* A, const TJDETableRows::TField* B) {
        return A->Posit < B->Posit ? -1 : (A->Posit > B->Posit ? 1 : 0);
    });
    std::vector<TJDETableRows::TField>& sorted = FPlain->Sorted;
    sorted.clear();
    int posit = 1;
    for (TJDETableRows::TField* f : order) {
        f->Posit = posit++;
        sorted.push_back(std::move(*f));
    }
    order.Clear(false);
    fields.swap(sorted);
}

void TExtractorStepJDED_ReadTableXML::WritePlainRows()
{
    ArrangeFieldsByPrimaryKey();
    const TJDETableRows& t = *FPlainRows;
    if (t.Fields.empty()) {
        Note(QStringLiteral("Table: ") + t.Name + QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    const TPlainWrites& p = *FPlain;
    TDirectRows& w = *FDirect;
    TDirectInsert& table = *w.Tables;
    table.NullRow();
    table.Text(p.Table.Name, t.Name);
    table.Text(p.Table.Type, p.TableType);
    table.Text(p.Table.Physical, t.SqlName);
    table.Text(p.Table.Info1, t.SysCode);
    table.Text(p.Table.Info2, t.Prefix);
    table.Write();
    TDirectInsert& desc = *w.TableDescs;
    desc.NullRow();
    desc.Text(p.Desc.Name, t.Name);
    desc.Text(p.Desc.Language, p.Language);
    // Cut to the column as the description objects are.
    desc.Text(p.Desc.Short, t.Desc.isEmpty() || p.DescLength <= 0
                                ? t.Desc
                                : (p.Utf8 ? S_TruncateToUTF8Length(t.Desc, p.DescLength) : S_TruncateToLength(t.Desc, p.DescLength)));
    desc.Write();
    TDirectInsert& field = *w.Fields;
    for (const TJDETableRows::TField& f : t.Fields) {
        field.NullRow();
        field.Text(p.Field.Table, t.Name);
        field.Text(p.Field.Name, f.Name);
        field.Int(p.Field.Posit, f.Posit);
        field.Text(p.Field.Key, f.Key ? p.Yes : p.No);
        field.Text(p.Field.Mandatory, f.Key ? p.Yes : p.No);
        field.Text(p.Field.DataElement, f.DataElement);
        if (FWriteDomains)
            if (const QString* d = FieldDomain(f.DataElement, f.DataElementNo))
                field.Text(p.Field.Domain, *d);
        field.Write();
    }
    FFieldsSinceSent += int(t.Fields.size());
    SendPagesEarly(false);
    TDirectInsert& index = *w.Indexes;
    TDirectInsert& item = *w.IndexItems;
    for (const TJDETableRows::TIndex& i : t.Indexes) {
        index.NullRow();
        index.Text(p.Index.Table, t.Name);
        index.Text(p.Index.Name, i.Name);
        index.Text(p.Index.Type, i.Unique ? p.UniqueType : p.OtherType);
        index.Write();
        for (const TJDETableRows::TIndexItem& c : i.Items) {
            item.NullRow();
            item.Text(p.Item.Table, t.Name);
            item.Text(p.Item.Index, c.IndexName);
            item.Int(p.Item.Posit, c.Posit);
            item.Text(p.Item.Field, c.FieldName);
            item.Text(p.Item.Descending, p.NotDescending);
            item.Write();
        }
    }
}

bool& TExtractorStepJDED_ReadTableXML::NumbersDataElementsEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TExtractorStepJDED_ReadTableXML::BindsTextsInPlaceEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TExtractorStepJDED_ReadTableXML::NarrowsPlainInsertsEnabled()
{
    static bool enabled = true;
    return enabled;
}

// FDomainOf is filled before the read and not changed during it, so pointers to its values stay valid.
const QString* TExtractorStepJDED_ReadTableXML::FieldDomain(const QString& ADataElement, int ANo)
{
    if (ANo < 0) {
        const auto d = FDomainOf.constFind(ADataElement);
        return d == FDomainOf.cend() ? nullptr : &*d;
    }
    if (size_t(ANo) >= FDomainByNo.size())
        FDomainByNo.resize(size_t(ANo) + 1);
    TDomainByNo& known = FDomainByNo[size_t(ANo)];
    if (!known.Known) {
        const auto d = FDomainOf.constFind(ADataElement);
        known = {true, d == FDomainOf.cend() ? nullptr : &*d};
    }
    return known.Domain;
}

void TExtractorStepJDED_ReadTableXML::ArrangeFieldsByPrimaryKey()
{
    if (FPlainRows) {
        ArrangePlainFieldsByPrimaryKey();
        return;
    }
    TDD_FieldList& fields = *FDD_FieldList;
    for (TDD_Field* f : fields) {
        f->SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
        f->SetMANDATORY(TDD_Yes_No::dd_boolean_No);
    }
    TDD_Index* pk = nullptr;
    for (TDD_Index* i : *FDD_IndexList)
        if (i->JDE_TempLoadFlagForPK) {
            pk = i;
            break;
        }
    const int n = pk ? pk->IndexItemList()->Count() : 0;
    for (int i = 0; i < n; ++i) {
        const QString name = (*pk->IndexItemList())[i]->DD_FIELDNAME();
        TDD_Field* key = fields.GetFieldByName(name);
        if (!key) {
            Note(QStringLiteral("Primary Key Index-Field not found for Table: ") + FDD_Table->DD_TABLENAME() +
                 QStringLiteral(" / FieldName: ") + name);
            continue;
        }
        key->SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
        key->SetMANDATORY(TDD_Yes_No::dd_boolean_Yes);
        key->SetPOSIT(i - n);
    }
    for (TDD_Field* f : fields)
        f->SetPOSIT(f->POSIT() + n);
    fields.ReNumberPosits(1);
}

void TExtractorStepJDED_ReadTableXML::TableObjsDBWrite()
{
    if (FPlainRows) {
        WritePlainRows();
        return;
    }
    ArrangeFieldsByPrimaryKey();
    if (FDD_FieldList->Count() == 0) {
        Note(QStringLiteral("Table: ") + FDD_Table->DD_TABLENAME() +
             QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    LimitDescTexts(*FDD_Table_Desc);
    for (TDD_Field* f : *FDD_FieldList)
        if (FWriteDomains)
            if (const auto d = FDomainOf.constFind(f->DD_DATAELEMENTNAME()); d != FDomainOf.cend())
                f->SetDD_DOMAINNAME(*d);
    if (FDirect) {
        TADxConnectionKW& repo = RepoConnection();
        FDirect->Write(repo, FDirect->Tables, *FDD_Table);
        FDirect->Write(repo, FDirect->TableDescs, *FDD_Table_Desc);
        for (TDD_Field* f : *FDD_FieldList)
            FDirect->Write(repo, FDirect->Fields, *f);
        for (TDD_Index* i : *FDD_IndexList) {
            FDirect->Write(repo, FDirect->Indexes, *i);
            for (TDD_IndexItem* item : *i->IndexItemList())
                FDirect->Write(repo, FDirect->IndexItems, *item);
        }
        return;
    }
    FDD_TableCachedStmt->DBWriteDirect(*FDD_Table, TEntityObjDBWriteMode::objdbInsert);
    FDD_Table_DescCachedStmt->DBWriteDirect(*FDD_Table_Desc, TEntityObjDBWriteMode::objdbInsert);
    for (TDD_Field* f : *FDD_FieldList)
        FDD_FieldCachedStmt->DBWriteDirect(*f, TEntityObjDBWriteMode::objdbInsert);
    for (TDD_Index* i : *FDD_IndexList) {
        FDD_IndexCachedStmt->DBWriteDirect(*i, TEntityObjDBWriteMode::objdbInsert);
        for (TDD_IndexItem* item : *i->IndexItemList())
            FDD_IndexItemCachedStmt->DBWriteDirect(*item, TEntityObjDBWriteMode::objdbInsert);
    }
}

void TExtractorStepJDED_ReadTableXML::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                          TADErrorAction& AAction, bool&)
{
    auto* field = dynamic_cast<TDD_Field*>(&AEntObj);
    if (field && ARetryLevel == 0) {
        if (FWriteDomains)
            FRepairedDataElements.insert(field->DD_DATAELEMENTNAME());
        field->CheckConstrainsForDataElementAndInsertIfNotExist(CurrentLogTreeMessage());
        AAction = TADErrorAction::eaRetry;
    } else
        AAction = TADErrorAction::eaSkip;
}

// ---- Views ------------------------------------------------------------------------------------------

struct TExtractorStepJDED_ReadViewXML::TColumnPool
{
    TEntityObjPool<TDD_ViewField> Columns;
};

TExtractorStepJDED_ReadViewXML::TExtractorStepJDED_ReadViewXML() = default;
TExtractorStepJDED_ReadViewXML::~TExtractorStepJDED_ReadViewXML() = default;

void TExtractorStepJDED_ReadViewXML::CreateWorkingObjects()
{
    FDD_View = std::make_unique<TDD_View>();
    FDD_View_Desc = std::make_unique<TDD_View_Desc>();
    FDD_ViewFieldList = std::make_unique<TDD_ViewFieldList>();
    FColumnPool = std::make_unique<TColumnPool>();
    FDD_ViewCachedStmt = NewStmts(ViewBatch);
    FDD_View_DescCachedStmt = NewStmts(ViewBatch, FDD_ViewCachedStmt.get());
    FDD_ViewFieldCachedStmt = NewStmts(ViewBatch * 10, FDD_ViewCachedStmt.get());
}

bool TExtractorStepJDED_ReadViewXML::GetCachedTablePrefix(const QString& ATableName, QString& APrefix)
{
    if (!FTablePrefixes) {
        auto prefixes = std::make_unique<QHash<QString, QString>>();
        ReadRepoRows(
            QStringLiteral("SELECT DD_TABLENAME, TEMP_EXTRACT_INFO2 FROM DD_TABLE"),
            [&prefixes](const auto& f) { prefixes->insert(f(0), f(1)); }, ReadsRepositoryDirectly());
        FTablePrefixes = std::move(prefixes);
    }
    const auto it = FTablePrefixes->constFind(ATableName);
    if (it == FTablePrefixes->constEnd()) {
        APrefix.clear();
        ReportMissingTable(ATableName);
        return false;
    }
    APrefix = it.value();
    return true;
}

void TExtractorStepJDED_ReadViewXML::FreeWorkingObjects()
{
    FTablePrefixes.reset();
    FDD_ViewFieldCachedStmt.reset();
    FDD_View_DescCachedStmt.reset();
    FDD_ViewCachedStmt.reset();
    FDD_ViewFieldList.reset();
    FColumnPool.reset();
    FDD_View_Desc.reset();
    FDD_View.reset();
    ClearTableCache();
}

// The step's three inserts when it writes directly, each made from the first object it writes.
struct TExtractorStepJDED_ReadViewXML::TDirectRows
{
    std::unique_ptr<TDirectInsert> Views, ViewDescs, ViewFields;

    // Parents first, as the bulk statements send them.
    void Flush()
    {
        for (auto* insert : {&Views, &ViewDescs, &ViewFields})
            if (*insert)
                (*insert)->Flush();
    }
};

bool& TExtractorStepJDED::ReadsRepositoryDirectly()
{
    static bool enabled = true;
    return enabled;
}

bool& TExtractorStepJDED_ReadViewXML::WritesDirectly()
{
    static bool enabled = true;
    return enabled;
}

void TExtractorStepJDED_ReadViewXML::DoExtract()
{
    LoadDirectFirst(WritesDirectly(),
                    QStringLiteral("The views are read again and written through the bulk statements"),
                    [this](bool ADirect) { Load(ADirect); });
}

void TExtractorStepJDED_ReadViewXML::Load(bool ADirect)
{
    CreateWorkingObjects();
    const auto read = [this] {
        RunReader<TJDEXMLViews>(
            this, {FDD_ViewCachedStmt.get(), FDD_View_DescCachedStmt.get(), FDD_ViewFieldCachedStmt.get()},
            [this] { FreeWorkingObjects(); });
    };
    if (!ADirect)
        read();
    else {
        FDirect = std::make_unique<TDirectRows>();
        HoldNotes();
        auto forget = qScopeGuard([this] {
            FDirect.reset();
            ForgetNotes();
        });
        // A refused row leaves the scope uncommitted: it takes back everything written.
        TSQLiteRepoWriteScope scope(*this);
        try {
            read();
            FDirect->Flush();
        } catch (const TDirectRefused&) {
            throw;
        } catch (...) {
            // What was read before the error is written, as the bulk statements write their pending rows.
            FDirect->Flush();
            GiveNotes();
            CommitAfterError(scope);
            throw;
        }
        GiveNotes();
        scope.Commit();
    }
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_View());
    LogRepoRecordCount(TDD_View_Desc());
    LogRepoRecordCount(TDD_ViewField());
}

void TExtractorStepJDED_ReadViewXML::ViewObjsInit()
{
    FDD_View->ClearAllAttrValues();
    FDD_View_Desc->ClearAllAttrValues();
    FDD_View_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    if (ReusesColumnObjects())
        FColumnPool->Columns.GiveBack(*FDD_ViewFieldList);
    else
        FDD_ViewFieldList->Clear(true);
}

bool& TExtractorStepJDED_ReadViewXML::ReusesColumnObjects()
{
    static bool enabled = true;
    return enabled;
}

std::unique_ptr<TDD_ViewField> TExtractorStepJDED_ReadViewXML::NewViewField()
{
    return ReusesColumnObjects() ? FColumnPool->Columns.Take() : std::make_unique<TDD_ViewField>();
}

void TExtractorStepJDED_ReadViewXML::ViewObjsDBWrite()
{
    if (FDD_ViewFieldList->Count() == 0) {
        Note(QStringLiteral("View: ") + FDD_View->DD_VIEWNAME() + QStringLiteral(" skipped (no valid fields found)"));
        return;
    }
    TADxConnectionKW& repo = RepoConnection();
    if (FDirect)
        WriteDirectRow(repo, FDirect->Views, *FDD_View);
    else
        FDD_ViewCachedStmt->DBWriteDirect(*FDD_View, TEntityObjDBWriteMode::objdbInsert);
    // A view without a header still gets its description row, under its own name.
    FDD_View_Desc->SetDD_VIEWNAME(FDD_View->DD_VIEWNAME());
    FDD_View_Desc->SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    LimitDescTexts(*FDD_View_Desc);
    if (FDirect)
        WriteDirectRow(repo, FDirect->ViewDescs, *FDD_View_Desc);
    else
        FDD_View_DescCachedStmt->DBWriteDirect(*FDD_View_Desc, TEntityObjDBWriteMode::objdbInsert);
    FDD_ViewFieldList->ReNumberPosits();
    FDD_ViewFieldList->UnifyViewFieldNames();
    for (TDD_ViewField* f : *FDD_ViewFieldList)
        if (FDirect)
            WriteDirectRow(repo, FDirect->ViewFields, *f);
        else
            FDD_ViewFieldCachedStmt->DBWriteDirect(*f, TEntityObjDBWriteMode::objdbInsert);
}

bool TExtractorStepJDED_ReadViewXML::AlternativeFieldName(TDD_ViewField& AViewField, int ARetryLevel)
{
    if (ARetryLevel > 2)
        return false;
    const QString first = AViewField.TEMP_EXTRACT_INFO1();
    qsizetype pos = first.indexOf(u'1');
    if (pos < 0)
        pos = first.indexOf(u'2');
    if (pos < 0)
        pos = first.indexOf(u'3');
    if (pos < 0)
        return false;
    AViewField.SetDD_FIELDNAME(first.left(pos) + u'_' + QString::number(ARetryLevel + 1) + first.mid(pos + 1));
    return true;
}

void TExtractorStepJDED_ReadViewXML::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                         TADErrorAction& AAction, bool&)
{
    auto* field = dynamic_cast<TDD_ViewField*>(&AEntObj);
    AAction = field && AlternativeFieldName(*field, ARetryLevel) ? TADErrorAction::eaRetry : TADErrorAction::eaSkip;
}

// ---- System codes -----------------------------------------------------------------------------------

TExtractorStepJDED_ReadSysCodeXML::TExtractorStepJDED_ReadSysCodeXML() = default;
TExtractorStepJDED_ReadSysCodeXML::~TExtractorStepJDED_ReadSysCodeXML() = default;

void TExtractorStepJDED_ReadSysCodeXML::CreateWorkingObjects()
{
    FDD_TreeNode = std::make_unique<TDD_TreeNode>();
    FDD_TreeNode_Desc = std::make_unique<TDD_TreeNode_Desc>();
    FDD_TreeStruct = std::make_unique<TDD_TreeStruct>();
    FDD_TreeNodeList = std::make_unique<TDD_TreeNodeList>();
    FDD_TreeNodeCachedStmt = NewStmts(NodeBatch);
    FDD_TreeNode_DescCachedStmt = NewStmts(NodeBatch, FDD_TreeNodeCachedStmt.get());
    FDD_TreeStructCachedStmt = NewStmts(NodeBatch, FDD_TreeNodeCachedStmt.get());
}

void TExtractorStepJDED_ReadSysCodeXML::FreeWorkingObjects()
{
    FDD_TreeStructCachedStmt.reset();
    FDD_TreeNode_DescCachedStmt.reset();
    FDD_TreeNodeCachedStmt.reset();
    FDD_TreeNodeList.reset();
    FDD_TreeStruct.reset();
    FDD_TreeNode_Desc.reset();
    FDD_TreeNode.reset();
}

bool& TExtractorStepJDED_ReadSysCodeXML::WritesDirectly()
{
    static bool enabled = true;
    return enabled;
}

void TExtractorStepJDED_ReadSysCodeXML::DoExtract()
{
    CreateWorkingObjects();
    // One transaction over the tree, its nodes and their links: a commit for each of the tree's rows and
    // each part writes to the disk again and again. What was written before an error stays, as it did when
    // each part was committed on its own.
    TSQLiteRepoWriteScope scope(*this);
    if (!IsTestRun()) {
        try {
            QStringList languages;
            for (const auto& l : ExtractLanguages())
                if (l->SelectedForExtract)
                    languages << l->LanguageIDRepo;
            TDD_Tree tree;
            tree.InitDBForNewTree(
                1, ERPTypeAsDispStringShort(TERPType::ERPTypeJDED) + QStringLiteral(" System Code Hierarchy"), 1,
                QStringLiteral("System Codes Root Node"), 1, QStringLiteral("System Code"), QStringLiteral("SysCode"),
                1, true, languages);
        } catch (...) {
            FreeWorkingObjects();
            CommitAfterError(scope);
            throw;
        }
    }
    // The node copies outlive the reader: the links below need them.
    std::unique_ptr<TDD_TreeNodeList> nodes;
    try {
        RunReader<TJDEXMLSysCodes>(
            this, {FDD_TreeNodeCachedStmt.get(), FDD_TreeNode_DescCachedStmt.get(), FDD_TreeStructCachedStmt.get()},
            [this, &nodes] {
                nodes = std::move(FDD_TreeNodeList);
                FreeWorkingObjects();
            });
    } catch (...) {
        CommitAfterError(scope);
        throw;
    }
    if (IsTestRun())
        return;
    LogRepoRecordCount(TDD_TreeNode());
    LogRepoRecordCount(TDD_TreeNode_Desc());
    LogRepoRecordCount(TDD_TreeStruct());
    FDD_TreeNodeList = std::move(nodes);
    try {
        LinkToSystemCodes();
    } catch (...) {
        FDD_TreeNodeList.reset();
        CommitAfterError(scope);
        throw;
    }
    FDD_TreeNodeList.reset();
    scope.Commit();
}

void TExtractorStepJDED_ReadSysCodeXML::LinkToSystemCodes()
{
    // Direct writes inside the step's own transaction, behind a savepoint that a refused link rolls back to.
    const bool direct = WritesDirectly() && TalvexRepoSetting &&
                        TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite &&
                        RepoConnection().InTransaction();
    if (direct) {
        ExecRepoSQL(QStringLiteral("SAVEPOINT TALVEX_JDE_LINKS"));
        try {
            LinkTablesToSystemCodes(true);
            LinkViewsToSystemCodes(true);
            ExecRepoSQL(QStringLiteral("RELEASE TALVEX_JDE_LINKS"));
            // Counted after both, so that a refused link leaves no count behind.
            LogRepoRecordCount(TDD_TreeNode_Table());
            LogRepoRecordCount(TDD_TreeNode_View());
            return;
        } catch (const TDirectRefused& e) {
            ExecRepoSQL(QStringLiteral("ROLLBACK TO TALVEX_JDE_LINKS"));
            ExecRepoSQL(QStringLiteral("RELEASE TALVEX_JDE_LINKS"));
            LogInfo(QStringLiteral("The system code links are written again through the bulk statements"),
                    QString::fromUtf8(e.what()));
        }
    }
    LinkTablesToSystemCodes(false);
    LogRepoRecordCount(TDD_TreeNode_Table());
    LinkViewsToSystemCodes(false);
    LogRepoRecordCount(TDD_TreeNode_View());
}

void TExtractorStepJDED_ReadSysCodeXML::TreeNodeObjsInit()
{
    FDD_TreeNode->ClearAllAttrValues();
    FDD_TreeNode->SetDD_TREE_ID(1);
    FDD_TreeNode->SetDD_TREENODECLASS_ID(1);
    FDD_TreeNode->SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode->SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode->SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
    FDD_TreeNode_Desc->ClearAllAttrValues();
    FDD_TreeNode_Desc->SetDD_TREE_ID(1);
    FDD_TreeNode_Desc->SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    FDD_TreeStruct->ClearAllAttrValues();
    FDD_TreeStruct->SetDD_TREE_ID(1);
    FDD_TreeStruct->SetDD_PARENTNODE_ID(1);
}

void TExtractorStepJDED_ReadSysCodeXML::TreeNodesDBWrite()
{
    FDD_TreeNodeCachedStmt->DBWriteDirect(*FDD_TreeNode, TEntityObjDBWriteMode::objdbInsert);
    FDD_TreeNode_Desc->SetDD_TREENODE_ID(FDD_TreeNode->DD_TREENODE_ID());
    LimitDescTexts(*FDD_TreeNode_Desc);
    FDD_TreeNode_DescCachedStmt->DBWriteDirect(*FDD_TreeNode_Desc, TEntityObjDBWriteMode::objdbInsert);
    FDD_TreeStruct->SetDD_CHILDNODE_ID(FDD_TreeNode->DD_TREENODE_ID());
    FDD_TreeStructCachedStmt->DBWriteDirect(*FDD_TreeStruct, TEntityObjDBWriteMode::objdbInsert);
    FDD_TreeNodeList->CloneAndAppendEntityObj(*FDD_TreeNode);
}

void TExtractorStepJDED_ReadSysCodeXML::RepairParamArrayRow(TEntityObjKW&, const QString&, int, TADErrorAction& AAction,
                                                            bool&)
{
    AAction = TADErrorAction::eaSkip;
}

namespace {

// The first node of each system code, by code (codes compare exactly).
std::map<QString, int> NodesByCode(const TDD_TreeNodeList& ANodes)
{
    std::map<QString, int> byCode;
    for (TDD_TreeNode* n : ANodes)
        byCode.emplace(n->TEMP_EXTRACT_INFO1(), n->DD_TREENODE_ID());
    return byCode;
}

} // namespace

void TExtractorStepJDED_ReadSysCodeXML::LinkTablesToSystemCodes(bool ADirect)
{
    TDD_TreeNode_Table link;
    link.SetDD_TREE_ID(1);
    WriteSystemCodeLinks(
        ADirect,
        QStringLiteral(
            "SELECT DD_TABLENAME, TEMP_EXTRACT_INFO1 from DD_TABLE ORDER BY TEMP_EXTRACT_INFO1, DD_TABLENAME"),
        link, [&link](int ANode, const QString& AName) {
            link.SetDD_TREENODE_ID(ANode);
            link.SetDD_TABLENAME(AName);
        });
}

void TExtractorStepJDED_ReadSysCodeXML::LinkViewsToSystemCodes(bool ADirect)
{
    TDD_TreeNode_View link;
    link.SetDD_TREE_ID(1);
    link.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    WriteSystemCodeLinks(ADirect,
                         QStringLiteral("SELECT DD_VIEWNAME, TEMP_EXTRACT_INFO1 from DD_VIEW WHERE "
                                        "DD_VIEWTYPE='DB' ORDER BY TEMP_EXTRACT_INFO1, DD_VIEWNAME"),
                         link, [&link](int ANode, const QString& AName) {
                             link.SetDD_TREENODE_ID(ANode);
                             link.SetDD_VIEWNAME(AName);
                         });
}

void TExtractorStepJDED_ReadSysCodeXML::WriteSystemCodeLinks(bool ADirect, const QString& ASql, TEntityObjKW& ALink,
                                                             const std::function<void(int, const QString&)>& ASet)
{
    const std::map<QString, int> byCode = NodesByCode(*FDD_TreeNodeList);
    auto stmts = ADirect ? nullptr : NewStmts(LinkBatch);
    std::unique_ptr<TDirectInsert> rows;
    ReadRepoRows(
        ASql,
        [&](const auto& f) {
            const auto it = byCode.find(f(1));
            if (it == byCode.end())
                return;
            ASet(it->second, f(0));
            if (ADirect)
                WriteDirectRow(RepoConnection(), rows, ALink, false);
            else
                stmts->DBWriteDirect(ALink, TEntityObjDBWriteMode::objdbInsert);
        },
        ReadsRepositoryDirectly());
    if (rows)
        rows->Flush();
    if (stmts)
        stmts->ParamArrayApplyPendingExecutes();
}

// ---- The database steps -----------------------------------------------------------------------------

TExtractorJDED* TExtractorStepJDED_SQLMoveBase::JDEExtractor() const
{
    return dynamic_cast<TExtractorJDED*>(Extractor());
}

bool& TExtractorStepJDED_SQLMoveBase::ReadsForward()
{
    static bool enabled = true;
    return enabled;
}

bool& TExtractorStepJDED_SQLMoveBase::WritesDirectly()
{
    static bool enabled = true;
    return enabled;
}

void TExtractorStepJDED_SQLMoveBase::WriteDirect(TEntityObjKW& AObj, bool& ASkip)
{
    if (!FDirectRun || ASkip)
        return;
    WriteDirectRow(RepoConnection(), FDirect, AObj);
    ASkip = true;
}

void TExtractorStepJDED_SQLMoveBase::AfterMoveLoop(TEntityObjKW*)
{
    // Before the step counts the rows of its table.
    if (FDirect)
        FDirect->Flush();
}

void TExtractorStepJDED_SQLMoveBase::DoExtract()
{
    // Direct writes need the step's own transaction: a failure takes back everything the step wrote.
    if (HasDirectWrites() && WritesDirectly() && !IsTestOrExportSourceFileRun() && TalvexRepoSetting &&
        TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite && RepoFreeForStep(*this)) {
        FFoundColumns.clear();
        TSQLiteRepoWriteScope scope(*this);
        FDirectRun = true;
        try {
            TExtractorStep_SQLMoveBase::DoExtract();
            FDirectRun = false;
            FDirect.reset();
            scope.Commit();
            return;
        } catch (const TDirectRefused& e) {
            LogInfo(QStringLiteral("The rows are read again and written through the bulk statements"),
                    QString::fromUtf8(e.what()));
        } catch (...) {
            // The ordinary way meets the same failure and keeps what it always kept.
        }
        FDirectRun = false;
        FDirect.reset();
    }
    FFoundColumns.clear();
    TSQLiteRepoWriteScope scope(*this);
    try {
        TExtractorStep_SQLMoveBase::DoExtract();
    } catch (...) {
        CommitAfterError(scope);
        throw;
    }
    scope.Commit();
}

db::Field& TExtractorStepJDED_SQLMoveBase::SourceField(db::Field*& APtr, const char* AColumn)
{
    if (!APtr) {
        APtr = SourceQuery().FindField(QLatin1String(AColumn));
        if (!APtr)
            SchemabankError(QStringLiteral("Source column ") + QLatin1String(AColumn) +
                            QStringLiteral(" not found in: ") + SourceQuery().SQLText().trimmed());
    }
    return *APtr;
}

QString TExtractorStepJDED_SQLMoveBase::SourceText(db::Field*& APtr, const char* AColumn)
{
    if (!SourceRowsOpen()) {
        db::Field& f = SourceField(APtr, AColumn);
        return f.IsNull() ? QString() : f.AsString();
    }
    if (std::find(FFoundColumns.cbegin(), FFoundColumns.cend(), AColumn) == FFoundColumns.cend()) {
        if (SourceRowsColumnIndex(QLatin1String(AColumn)) < 0)
            SchemabankError(QStringLiteral("Source column ") + QLatin1String(AColumn) +
                            QStringLiteral(" not found in: ") + SourceQuery().SQLText().trimmed());
        FFoundColumns.push_back(AColumn);
    }
    return SourceColumnText(AColumn);
}

QString TExtractorStepJDED_SQLMoveBase::DefaultLanguageRepoID() const
{
    return DefaultLanguageOf(Extractor());
}

// Domains.

TExtractorStepJDED_ReadDomainDB::TExtractorStepJDED_ReadDomainDB() = default;
TExtractorStepJDED_ReadDomainDB::~TExtractorStepJDED_ReadDomainDB() = default;

void TExtractorStepJDED_ReadDomainDB::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT DISTINCT FRCLAS, FRDTAT, FRDTAS, FRCDEC, FRARRN FROM ") +
                 SourceTableOwnerPrefix() +
                 QStringLiteral("F9210%TESTW%ORDER BY FRCLAS, FRDTAT, FRDTAS, FRARRN, FRCDEC"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDomainDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_Domain>();
}

void TExtractorStepJDED_ReadDomainDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    if (!FDD_DomainMyBeDoubled)
        FDD_DomainMyBeDoubled = std::make_unique<TDD_Domain>();
    const QString cls = SourceText(FSourceFldPtrClassName, "FRCLAS");
    const QString type = SourceText(FSourceFldPtrType, "FRDTAT");
    const QString length = SourceText(FSourceFldPtrLength, "FRDTAS");
    const QString dec = SourceText(FSourceFldPtrDec, "FRCDEC");
    const QString arrayNo = SourceText(FSourceFldPtrArrayMemberNo, "FRARRN");
    dom.ClearAllAttrValues();
    dom.SetDD_DOMAINNAME(JDEDomainName(cls, type, length, arrayNo, dec));
    dom.SetDD_DATATYPE_ERP(type.trimmed().toUpper());
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    dom.SetDATA_LENGTH(length.trimmed().toInt());
    dom.SetDATA_DECIMALS(dec.trimmed().toInt());
    dom.EvalDD_DataType();
    auto& last = static_cast<TDD_Domain&>(*FDD_DomainMyBeDoubled);
    if (dom.DD_DOMAINNAME().isEmpty() || dom.DD_DOMAINNAME() == last.DD_DOMAINNAME()) {
        ASkip = true;
        return;
    }
    if (dom.DATA_DECIMALS() == 0)
        dom.AssignTo(last);
}

void TExtractorStepJDED_ReadDomainDB::AfterMoveCleanup()
{
    FDD_DomainMyBeDoubled.reset();
    FSourceFldPtrClassName = FSourceFldPtrType = FSourceFldPtrLength = FSourceFldPtrDec = FSourceFldPtrArrayMemberNo =
        nullptr;
}

// Data elements.

void TExtractorStepJDED_ReadDataElementDB::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT FRDTAI, FRCLAS, FRDTAT, FRDTAS, FRCDEC, FRARRN FROM ") +
                 SourceTableOwnerPrefix() + QStringLiteral("F9210%TESTW%ORDER BY FRDTAI"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement>();
}

void TExtractorStepJDED_ReadDataElementDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    de.ClearAllAttrValues();
    de.SetDD_DATAELEMENTNAME(TrimRight(SourceText(FSourceFldDataElementName, "FRDTAI").toUpper()));
    de.SetDD_DOMAINNAME(
        JDEDomainName(SourceText(FSourceFldPtrClassName, "FRCLAS"), SourceText(FSourceFldPtrType, "FRDTAT"),
                      SourceText(FSourceFldPtrLength, "FRDTAS"), SourceText(FSourceFldPtrArrayMemberNo, "FRARRN"),
                      SourceText(FSourceFldPtrDec, "FRCDEC")));
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    WriteDirect(de, ASkip);
}

void TExtractorStepJDED_ReadDataElementDB::AfterMoveCleanup()
{
    FSourceFldDataElementName = FSourceFldPtrClassName = FSourceFldPtrType = FSourceFldPtrLength = FSourceFldPtrDec =
        FSourceFldPtrArrayMemberNo = nullptr;
}

// Data element texts.

TExtractorStepJDED_ReadDataElementDescDB::TExtractorStepJDED_ReadDataElementDescDB() = default;
TExtractorStepJDED_ReadDataElementDescDB::~TExtractorStepJDED_ReadDataElementDescDB() = default;

bool& TExtractorStepJDED_ReadDataElementDescDB::WritesLogicalNames()
{
    static bool enabled = true;
    return enabled;
}

// The unique-name pass names each row after its text and renames the duplicates; a name written here that the
// pass would not give (the text changed by a later pass or a repair) is written again by the pass, as every
// name was before.
void TExtractorStepJDED_ReadDataElementDescDB::DoExtract()
{
    const bool names = WritesLogicalNames() && !IsTestOrExportSourceFileRun() && TalvexRepoSetting &&
                       TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite &&
                       SelectedLater([](const TExtractorStepBase* s) {
                           return dynamic_cast<const TExtractorStep_ReorgAfterExtract*>(s) != nullptr;
                       });
    // The names worked out as the pass works them out, on the texts' bytes where the rules allow.
    FNames = names ? std::make_unique<TLogicalNameMaker>() : nullptr;
    auto off = qScopeGuard([this] { FNames.reset(); });
    TExtractorStepJDED_SQLMoveBase::DoExtract();
}

void TExtractorStepJDED_ReadDataElementDescDB::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT FRDTAI, FRCH1, FRCH2, FRDSCR FROM ") + SourceTableOwnerPrefix() +
                 QStringLiteral("F9202 WHERE (FRLNGP='  ' OR FRLNGP=' ' OR FRLNGP IS NULL) AND (FRSYR='  ' OR "
                                "FRSYR=' ' OR FRSYR IS NULL)%TESTA%ORDER BY FRDTAI"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementDescDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement_Desc>();
}

void TExtractorStepJDED_ReadDataElementDescDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                            TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_DATAELEMENTNAME(TrimRight(SourceText(FSourceFldDataElementName, "FRDTAI").toUpper()));
    if (d.DD_DATAELEMENTNAME().isEmpty()) {
        ASkip = true;
        return;
    }
    d.SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    d.SetSHORT_DESC(SourceText(FSourceFldDataElementDesc, "FRDSCR").trimmed());
    LimitDescTexts(d);
    if (FNames) {
        const QByteArray text = d.SHORT_DESC().toUtf8();
        QString name;
        QByteArray utf8;
        FNames->Make(std::string_view(text.constData(), static_cast<size_t>(text.size())), name, utf8);
        d.SetLOGICAL_UNIQUENAME(name);
    }
    WriteDirect(d, ASkip);
}

void TExtractorStepJDED_ReadDataElementDescDB::AfterMoveCleanup()
{
    FSourceFldDataElementName = FSourceFldDataElementDesc = nullptr;
}

// Long texts.

TExtractorStepJDED_ReadDataElementLongDescDB::TExtractorStepJDED_ReadDataElementLongDescDB() = default;
TExtractorStepJDED_ReadDataElementLongDescDB::~TExtractorStepJDED_ReadDataElementLongDescDB() = default;

void TExtractorStepJDED_ReadDataElementLongDescDB::InitSourceSQL()
{
    const QString table = SourceTableOwnerPrefix() + QStringLiteral("F00165");
    SetSourceSQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 0=1"));
    OpenSourceQuery();
    if (SourceQuery().FindField(QStringLiteral("GDTXVC")))
        FSourceFieldNameText = QStringLiteral("GDTXVC");
    else if (SourceQuery().FindField(QStringLiteral("GDTXFT")))
        FSourceFieldNameText = QStringLiteral("GDTXFT");
    SourceQuery().Close();
    if (FSourceFieldNameText.isEmpty())
        SchemabankError(QStringLiteral("Cannot find the necessary fields to extract the long description "
                                       "texts\r\n(table F00165, Fields GDTXVC or GDTXFT)!"));
    SetSourceSQL(QStringLiteral("SELECT GDTXKY,") + FSourceFieldNameText + QStringLiteral(" FROM ") + table +
                 QStringLiteral(" WHERE GDOBNM = 'GT92002' AND GDTXKY like '%|||' AND GDLNGP = '  '%TESTA%"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementLongDescDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement_Desc>();
}

QString TExtractorStepJDED_ReadDataElementLongDescDB::LongTextFromSource(const QString& AText)
{
    QString t = AText;
    if (t.contains(QLatin1String("{\\rtf1")))
        t = RTFToPlainText(QString(t).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    t = S_TrimLineBreaks(t);
    if (t.endsWith(u'^'))
        t.chop(1);
    return t;
}

void TExtractorStepJDED_ReadDataElementLongDescDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                                TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    if (!FDD_DataElement_DescListSearch) {
        FDD_DataElement_DescListSearch = std::make_unique<QStringList>();
        // The data items the texts may belong to, read as the XML steps read the repository.
        ReadRepoRows(
            QStringLiteral("SELECT DD_DATAELEMENTNAME from DD_DATAELEMENT ORDER BY DD_DATAELEMENTNAME"),
            [this](const auto& f) { *FDD_DataElement_DescListSearch << f(0); },
            TExtractorStepJDED::ReadsRepositoryDirectly());
        std::sort(FDD_DataElement_DescListSearch->begin(), FDD_DataElement_DescListSearch->end());
        d.SetAllAttrInActive();
        d.SetAllPKAttrActive();
        Attr(d, "LONG_DESC")->SetActive(true);
    }
    ASkip = true;
    const QString key = SourceText(FSourceFldGDTXKY, "GDTXKY");
    const qsizetype bar = key.indexOf(u'|');
    if (bar < 0)
        return;
    d.ClearAllAttrValues();
    d.SetDD_DATAELEMENTNAME(key.left(bar));
    d.SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    if (!std::binary_search(FDD_DataElement_DescListSearch->cbegin(), FDD_DataElement_DescListSearch->cend(),
                            d.DD_DATAELEMENTNAME()))
        return;
    const QString text = LongTextFromSource(
        S_FieldAsText(SourceField(FSourceFldText, FSourceFieldNameText == u"GDTXVC" ? "GDTXVC" : "GDTXFT")));
    if (text.trimmed().isEmpty())
        return;
    Attr(d, "LONG_DESC")
        ->SetAsStringLimitedToDomLen(text, TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8(), 0);
    LimitDescTexts(d);
    ASkip = false;
}

void TExtractorStepJDED_ReadDataElementLongDescDB::AfterMoveCleanup()
{
    FSourceFldGDTXKY = FSourceFldText = nullptr;
    FSourceFieldNameText.clear();
    FDD_DataElement_DescListSearch.reset();
}
