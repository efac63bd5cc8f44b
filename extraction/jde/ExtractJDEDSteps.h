#pragma once
// What the files of the JD Edwards steps share: the tuning values, the transaction scope of a step on a SQLite
// repository, the reading of a step's XML file and the direct rows.
#include "ExtractJDED.h"

#include "ExtractBaseGenericSteps.h"
#include "ExtractDirectInsert.h"
#include "ExtractJDEDXML.h"
#include "RtfPlainText.h"
#include "TalvexObj.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLitePageHandOver.h"
#include "dac/DacSavepoint.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"
#include "logging/kwLogTreeMsg.h"
#include "objects/kwStdObj.h"
#include "utils/kwStrUtils.h"
#include "relations/ExtractGenRelats.h"
#include "settings/TalvexLogicalNames.h"
#include "sap/ExtractSAPBase.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>


using TEnt = TEntityObjSQLHelperKW;

namespace jdesteps {

// Tuning values: the table cache and the batch sizes of the XML steps' statements. A batch of the parent
// rows (tables, views, nodes) sends the pending rows of their children with it, each set in a transaction of
// its own, so small parent batches cost a commit per few objects; the children's sets hold what that many
// parents usually bring (a set that fills sooner sends its parents' rows first).
constexpr int TableCacheSize = 20;
constexpr int TableBatch = 1000;
constexpr int ViewBatch = 500;
constexpr int NodeBatch = 200;
constexpr int LinkBatch = 2000;

inline TAttributeLinkObjKW* Attr(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

inline QString TrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

inline QString PadLeft(const QString& AText, int AWidth)
{
    return AText.size() >= AWidth ? AText : QString(AWidth - AText.size(), u'0') + AText;
}

inline void LimitDescText(TAttributeLinkObjKW* ALink, bool AUtf8)
{
    if (ALink && !ALink->IsNull())
        ALink->SetAsStringLimitedToDomLen(ALink->AsString(), AUtf8, 0);
}

inline void LimitDescTexts(TEntityObjKW& AObj)
{
    // The data items' texts, a row each, reach their two texts by position instead of by name.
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
inline const TADxConnectionKW* GStepSavepointRepo = nullptr;

// The extractor of AStep where the step shares its transaction with the steps beside it.
inline TExtractorJDED* SharingExtractor(const TExtractorStepBase& AStep)
{
    auto* e = dynamic_cast<TExtractorJDED*>(AStep.Extractor());
    return e && e->StepSharesTransaction() ? e : nullptr;
}

// On a SQLite repository a step's rows go in one transaction: a commit per batch writes the same index
// pages again and again. Other repository kinds keep a transaction per batch. Without Commit the rows go.
// A step that shares its transaction (the set-based ways, TExtractorJDED::BeforeStep) writes behind a savepoint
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
            FSavepoint.emplace(FCon.Dac(), QStringLiteral("TALVEX_JDE_STEP"));
            GStepSavepointRepo = &FCon;
            FOwn = true;
            return;
        }
        FTransaction = std::make_unique<DacTransaction>(FCon.Dac());
        FOwn = FTransaction->Owns();
    }
    ~TSQLiteRepoWriteScope()
    {
        // A savepoint still open is taken back, an own transaction still owned goes back with FTransaction.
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
            const auto done = qScopeGuard([this] { FSavepoint.reset(); });
            FSavepoint->Release();
            return;
        }
        if (FShared && FCon.InTransaction())
            FShared->KeepSharedTransaction(std::move(FTransaction));
        else
            FTransaction->Commit();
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
    std::unique_ptr<DacTransaction> FTransaction;
    std::optional<DacSavepoint> FSavepoint;
    bool FOwn = false;
};

// What reached the repository before an error stays there; the error being raised is the one to report.
inline void CommitAfterError(TSQLiteRepoWriteScope& AScope) noexcept
{
    try {
        AScope.CommitNow();
    } catch (...) {
        // The scope rolls back what it could not commit.
    }
}

// A refused row of AInsert takes back everything the step wrote: the whole transaction where the step owns it,
// else (behind the savepoint of a shared transaction) the savepoint does, and the refused statement stops.
inline void TakeBackAllOnRefusal(const TADxConnectionKW& ARepo, TDirectInsert& AInsert)
{
    if (GStepSavepointRepo == &ARepo)
        AInsert.StopAtRefusal();
    else
        AInsert.RollBackAllOnRefusal();
}

// Whether AStep may begin a transaction of its own (or a savepoint standing for one, where it shares the
// transaction a step before it left open).
inline bool RepoFreeForStep(const TExtractorStepBase& AStep)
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
inline void RunReader(S* AStep, std::initializer_list<TDBArrayStmtsForEntObjKW*> AStmts,
                      const std::function<void()>& AFree, std::unique_ptr<R> AReader = {})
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

inline QString DefaultLanguageOf(const TExtractorBase* AExtractor)
{
    const TExtractLanguage* l = AExtractor ? AExtractor->ExtractLanguages().DefaultLanguage() : nullptr;
    if (!l)
        SchemabankError(QStringLiteral("no default language found (please mark one as default)"));
    return l->LanguageIDRepo;
}

} // namespace

namespace jdesteps {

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

namespace jdesteps {

// Adds a row of AObj through AInsert, made from the first object written. AWholeStep: a refused row takes
// back the transaction of the whole step (which the step then writes again the ordinary way).
inline void WriteDirectRow(TADxConnectionKW& ARepo, std::unique_ptr<TDirectInsert>& AInsert, TEntityObjKW& AObj,
                    bool AWholeStep = true)
{
    if (!AInsert) {
        AInsert = TDirectInsert::ForObject(ARepo, AObj);
        if (AWholeStep)
            TakeBackAllOnRefusal(ARepo, *AInsert);
    }
    AInsert->Object(AObj);
}

// Whether a step of this run may write its rows directly: a real run the set-based ways, in a transaction of
// the step's own (a refused row takes back everything the step wrote).
inline bool DirectWritesPossible(const TExtractorStepBase& AStep)
{
    return !AStep.IsTestRun() && AStep.SetBasedWays() && RepoFreeForStep(AStep);
}

} // namespace

using namespace jdesteps;
