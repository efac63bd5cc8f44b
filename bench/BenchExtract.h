#pragma once
// What the extraction benchmarks share: the peak memory of the process, an extractor that times each step,
// and plain SQLite access through the data-access layer for the floor (a file opened by itself, statements
// that must succeed, row counts of the repository).
#include "BenchSQLiteFile.h"
#include "ExtractBase.h"
#include "dac/DacSQLiteWatch.h"
#include "logging/kwLogTreeMsg.h"
#include "sap/ExtractSAP.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The bench's options: each of AValueOptions with the value after it into AValues (the last one given counts),
// each of AFlags into ASet. Anything else, or a value option without its value, prints AUsage and gives false,
// so that a mistyped option never starts a long extraction with the defaults.
inline bool ReadBenchOptions(const QStringList& AArgs, const QStringList& AValueOptions, const QStringList& AFlags,
                             const char* AUsage, QHash<QString, QString>& AValues, QSet<QString>& ASet)
{
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString& a = AArgs.at(i);
        if (AFlags.contains(a))
            ASet.insert(a);
        else if (AValueOptions.contains(a) && i + 1 < AArgs.size())
            AValues.insert(a, AArgs.at(++i));
        else {
            std::fprintf(stderr, "usage: %s\n", AUsage);
            return false;
        }
    }
    return true;
}

inline long PeakMemoryMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The extractor TBase with a stop watch around each step.
template <class TBase> class TTimedExtractor : public TBase
{
public:
    std::vector<std::pair<QString, qint64>> Times;
    // When each log entry was added (ms since construction): the reorganisation's own steps are timed from
    // them, from one entry to the next.
    std::map<const TLogTreeMessageKW*, qint64> LoggedAt;
    TTimedExtractor()
    {
        FClock.start();
        this->LogTreeMessageList().OnAddLogMessage = [this](TLogTreeMessageKW* AMsg, bool) {
            LoggedAt[AMsg] = FClock.elapsed();
        };
    }
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TBase::BeforeStep(AStep, AContinue);
        FTimer.start();
    }
    void AfterStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        Times.emplace_back(AStep->DescriptionText(), FTimer.elapsed());
        TBase::AfterStep(AStep, AContinue);
    }

private:
    QElapsedTimer FTimer;
    QElapsedTimer FClock;
};

// A statement of the floor; a failure ends the benchmark.
inline void FloorExec(sqlite3* ADb, const std::string& ASql)
{
    try {
        DacSQLiteExec(ADb, QString::fromStdString(ASql));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor: %s\n  %s\n", e.what(), ASql.c_str());
        std::exit(1);
    }
}

// The rows of every DD_ table but the settings.
inline long long RepoTableRows(sqlite3* ADb)
{
    std::vector<std::string> tables;
    {
        DacSQLiteCursor names(ADb,
                              QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'DD_%'"));
        while (names.Next())
            tables.push_back(names.Utf8(0).toByteArray().toStdString());
    }
    long long rows = 0;
    for (const std::string& t : tables) {
        if (t == "DD_SETTING")
            continue;
        DacSQLiteCursor count(ADb, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromStdString(t));
        if (count.Next())
            rows += count.Int64(0);
    }
    return rows;
}

using TTimedExtractorSAP = TTimedExtractor<TExtractorSAP>;

// The error entries of a run's log, on stderr.
inline void PrintExtractErrors(const TExtractorBase& AExtractor)
{
    const TLogTreeMessageListKW& log = AExtractor.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
        if (log.LogTreeMessages(i)->LogResult() >= TLogTreeMessageResultKW::ltrError)
            std::fprintf(stderr, "%s %s\n", qPrintable(log.LogTreeMessages(i)->LogTitle()),
                         qPrintable(log.LogTreeMessages(i)->LogMessage().join(QStringLiteral(" | "))));
}

// The child entries of each log entry whose title starts with ATitlePrefix that took 0.1 s or more (or
// TALVEX_BENCH_REORG_MS milliseconds, to see the fixed costs of the small ones), each from its log entry to the
// next one's (the last to the next entry outside it), printed as "<ALabel>: <title>".
template <class TBase>
void PrintChildLogTimes(const TTimedExtractor<TBase>& AExtractor, const QString& ATitlePrefix, const char* ALabel)
{
    const QByteArray limitText = qgetenv("TALVEX_BENCH_REORG_MS");
    const qint64 limit = limitText.isEmpty() ? 100 : limitText.toLongLong();
    const TLogTreeMessageListKW& log = AExtractor.LogTreeMessageList();
    const auto at = [&](const TLogTreeMessageKW* AMsg) {
        const auto i = AExtractor.LoggedAt.find(AMsg);
        return i == AExtractor.LoggedAt.end() ? qint64(0) : i->second;
    };
    // The last child ends with the first entry logged after it that is not its own descendant.
    const auto endOfLast = [&](const TLogTreeMessageKW* ALast) {
        const qint64 from = at(ALast);
        qint64 to = -1;
        for (const auto& [msg, ms] : AExtractor.LoggedAt) {
            if (ms <= from || (to >= 0 && ms >= to))
                continue;
            const TLogTreeMessageKW* p = msg;
            while (p && p != ALast)
                p = p->Parent();
            if (!p)
                to = ms;
        }
        return to < 0 ? from : to;
    };
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* m = log.LogTreeMessages(i);
        if (!m->LogTitle().startsWith(ATitlePrefix))
            continue;
        const QList<TLogTreeMessageKW*> steps = log.GetChildLogMessages(m);
        for (int k = 0; k < steps.size(); ++k) {
            const qint64 to = k + 1 < steps.size() ? at(steps[k + 1]) : endOfLast(steps[k]);
            if (const qint64 ms = to - at(steps[k]); ms >= limit)
                std::printf("%8.2f s    %s: %s\n", ms / 1000.0, ALabel, qPrintable(steps[k]->LogTitle().left(100)));
        }
    }
}

// The full reorganisation's own steps.
template <class TBase> void PrintReorganisationTimes(const TTimedExtractor<TBase>& AExtractor)
{
    PrintChildLogTimes(AExtractor, QStringLiteral("Repository Reorganisation process [Full"), "reorganisation");
}

// Each step's time, one line each, then the reorganisation's own steps.
template <class TBase> void PrintStepTimes(const TTimedExtractor<TBase>& AExtractor)
{
    for (const auto& [caption, ms] : AExtractor.Times)
        std::printf("%8.2f s  %s\n", ms / 1000.0, qPrintable(caption));
    PrintReorganisationTimes(AExtractor);
}

// ---- A repository to extract into ---------------------------------------------------------------------

#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "settings/Registry.h"

#include <QFile>
#include <memory>

// The program's data module over a definition file in AFolder with one definition: a new SQLite repository
// ARepo of the ERP type of ASetting (name, ERP type and source connection definition filled by the caller),
// open as the current one, and the connection definition of ASetting naming the SQLite source ASource. An
// empty copy of the new repository is left at AEmptyCopy (the floor's target). Answers false with the reason
// on stderr.
struct TBenchExtractRepository
{
    TApplicationSkemaKW App;
    std::unique_ptr<TdmFrmTalvex> Dm;

    bool Create(const QString& AFolder, TTalvexRepoSetting& ASetting, const QString& ARepo, const QString& ASource,
                const QString& AEmptyCopy, const QString& ALanguage = QStringLiteral("E"))
    {
        {
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.WriteString("Pref", "RepoIniFileName", AFolder + QStringLiteral("/Talvex.ini"));
            reg.WriteString("Pref", "CurrentRepoLanguage_ID", ALanguage);
            QFile ini(AFolder + QStringLiteral("/Talvex.ini"));
            if (!ini.open(QIODevice::WriteOnly))
                return false;
        }
        Dm = std::make_unique<TdmFrmTalvex>(&App);
        Dm->DataModuleCreate();
        QFile::remove(ARepo);
        ASetting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        ASetting.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        ASetting.RepoSQLiteDBFileName = ARepo;
        ASetting.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        {
            TTalvexRepoSettingMgr mgr;
            mgr.ReadRepoSettings();
            mgr.SaveAsNewRepoSetting(ASetting);
            mgr.ReadRepoSettings();
            mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(ASetting.IniFileSectionName))
                ->OpenRepoDB(Dm->dbRepo(), true);
        }
        Dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
        Dm->DBRepoClose();
        QFile::copy(ARepo, AEmptyCopy);
        QString err;
        if (!Dm->DBRepoOpenByIniFileSectionName(ASetting.IniFileSectionName, err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return false;
        }
        ADxConnectionPool().SetCurrentUDLPath(AFolder);
        DacWriteUdlFile(AFolder + u'/' + ASetting.SourceDBConnectionDefName + QStringLiteral(".udl"),
                        QStringLiteral("Provider=SQLite;Data Source=") + ASource);
        return true;
    }
    ~TBenchExtractRepository()
    {
        if (Dm) {
            Dm->DBRepoClose();
            ADxConnectionPool().SetCurrentUDLPath({});
        }
    }
};

// Prints each statement of the repository connection that takes 0.1 s or more (TALVEX_BENCH_TRACE_MS sets
// another limit in milliseconds, 0 prints every statement), as it ends, with its time and its first 300
// characters (all of them when AFull), to see which statements of a step cost the time. The watch stays for
// the rest of the process (the connection may close before it would end).
inline void TraceSlowRepoStatements(TdmFrmTalvex& ADm, bool AFull)
{
    const QByteArray text = qgetenv("TALVEX_BENCH_TRACE_MS");
    const qint64 limit = text.isEmpty() ? qint64(100'000'000) : text.toLongLong() * 1'000'000;
    static_cast<void>(new DacSQLiteWatch(
        DacSQLiteCursor::Handle(ADm.dbRepo().Dac()), DacSQLiteWatch::TWhen::End,
        [limit, AFull](const char* ASQL, qint64 ANanoseconds) {
            if (ANanoseconds < limit)
                return;
            std::printf(AFull ? "%8.3f s        sql: %s\n" : "%8.3f s        sql: %.300s\n", ANanoseconds / 1e9, ASQL);
            std::fflush(stdout);
        }));
}

// The rows of every DD_ table but the settings in the repository file.
inline long long RepoFileTableRows(const QString& ARepo)
{
    TBenchSQLiteFile db(ARepo);
    return RepoTableRows(db.Handle());
}

