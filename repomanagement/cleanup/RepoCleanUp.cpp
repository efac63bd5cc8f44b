// The repository clean-up: the mode dispatcher, statistics, domain and lookup sync, descriptions in every
// language, unique logical names, missing primary keys, key columns first, view-field data elements,
// tree nodes, final checks and subject areas. The relationship sub-steps are in RepoCleanUpRelats.cpp.
#include "RepoCleanUp.h"
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "TalvexObj.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacSQLitePageHandOver.h"
#include "dmTalvex.h"
#include "kwADx.h"
#include "kwDBCachedStmt.h"
#include "kwDBObjAttr.h"
#include "kwDBObjEntity.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwMetObjEntity.h"
#include "kwMetObjRelat.h"
#include "kwStrUtils.h"
#include "settings/TalvexLogicalNames.h"
#include "settings/TalvexRepoSettings.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

namespace {

// The hourglass while a mode runs, where there is a screen.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            FSet = true;
        }
    }
    ~TWaitCursor()
    {
        if (FSet)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool FSet = false;
};

// The page caches of a SQLite repository (its file and the temporary tables) for one clean-up run: the
// passes read and write tables of millions of rows, whose pages a cache of a few megabytes reads from the
// file again and again. The connection's own sizes come back afterwards. (The temporary store stays as it
// is: changing it drops every temporary table of the connection.)
class TSQLiteCleanUpSettings
{
public:
    explicit TSQLiteCleanUpSettings(TADxConnectionKW& AConnection)
    {
        if (!DacSQLiteCursor::Handle(AConnection.Dac()))
            return;
        FConnection = &AConnection;
        FCacheSize = Pragma("main.cache_size");
        FTempCacheSize = Pragma("temp.cache_size");
        Set("main.cache_size", CacheKiB);
        Set("temp.cache_size", CacheKiB);
    }
    ~TSQLiteCleanUpSettings()
    {
        if (!FConnection || !DacSQLiteCursor::Handle(FConnection->Dac()))
            return;
        try {
            Set("main.cache_size", FCacheSize);
            Set("temp.cache_size", FTempCacheSize);
        } catch (...) {
            // The settings go with the connection at the latest.
        }
    }
    TSQLiteCleanUpSettings(const TSQLiteCleanUpSettings&) = delete;
    TSQLiteCleanUpSettings& operator=(const TSQLiteCleanUpSettings&) = delete;

    // A negative cache size counts KiB: 128 MiB.
    static constexpr qint64 CacheKiB = -131072;

private:
    qint64 Pragma(const char* AName)
    {
        DacSQLiteCursor c(FConnection->Dac(), QStringLiteral("PRAGMA ") + QLatin1String(AName));
        return c.Next() ? c.Int64(0) : 0;
    }
    void Set(const char* AName, qint64 AValue)
    {
        DacSQLiteCursor c(FConnection->Dac(),
                          QStringLiteral("PRAGMA ") + QLatin1String(AName) + u'=' + QString::number(AValue));
        while (c.Next()) {
        }
    }

    TADxConnectionKW* FConnection = nullptr;
    qint64 FCacheSize = 0;
    qint64 FTempCacheSize = 0;
};

QString Q(const char* ACode)
{
    return QLatin1Char('\'') + QLatin1String(ACode) + QLatin1Char('\'');
}

QString N(qint64 AValue)
{
    return QString::number(AValue);
}

// The key columns of a class in key order.
QStringList KeyColumns(const TEntityObjClassKW* AClass)
{
    auto obj = AClass->Create();
    return TEntityObjSQLHelperKW::SQLPKFieldList(*obj, QLatin1Char(','), -1).split(QLatin1Char(','));
}

QString PKIndexName(const TEntityObjClassKW* AClass)
{
    auto obj = AClass->Create();
    const TIndexKW* pk = obj->Entity()->IndexPK();
    return pk ? pk->Name() : QString();
}

// The key index of a SQLite table dropped while inserts write many rows out of its order, and built once
// afterwards (Build). An index build sorts its keys in runs as large as the main cache: with the clean-up's
// large cache millions of keys sort as one run at half the speed of runs of a few megabytes merged afterwards,
// so the build runs with a small cache and the connection's size comes back after it, also on failure. Where
// the inserts or the build fail, the rows written since the drop are deleted and the index is built again, so
// the table keeps its key whether or not the caller's transaction is rolled back.
class TKeyIndexRebuild
{
public:
    TKeyIndexRebuild(TADxConnectionKW& AConnection, const TRepoCleanUpDescClass& AClass, bool AWanted)
        : FConnection(AConnection), FObj(AClass.EntObjClass->Create()), FIndex(FObj->Entity()->IndexPK()),
          FTable(AClass.Table)
    {
        if (!AWanted || !FIndex || !DacSQLiteCursor::Handle(FConnection.Dac()) || !Exists())
            return;
        {
            DacSQLiteCursor c(FConnection.Dac(), QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM ") + FTable);
            FLastRowId = c.Next() ? c.Int64(0) : 0;
        }
        // The index comes back with the very statement that made it, so that the schema reads as before.
        {
            DacSQLiteCursor c(FConnection.Dac(),
                              QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type='index' AND name=?1"));
            c.BindText(1, FIndex->Name());
            if (c.Next() && !c.IsNull(0))
                FSQL = c.Str(0);
        }
        RepoCleanUpExecSQL(FConnection, QStringLiteral("DROP INDEX ") + FIndex->Name());
        FDropped = true;
    }
    ~TKeyIndexRebuild()
    {
        if (FDropped)
            try {
                Restore();
            } catch (...) {
                // The failure that brought us here is the one to report.
            }
    }
    TKeyIndexRebuild(const TKeyIndexRebuild&) = delete;
    TKeyIndexRebuild& operator=(const TKeyIndexRebuild&) = delete;

    void Build()
    {
        if (!FDropped)
            return;
        try {
            Create();
        } catch (...) {
            Restore();
            throw;
        }
        FDropped = false;
    }

private:
    bool Exists()
    {
        DacSQLiteCursor c(FConnection.Dac(),
                          QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type='index' AND name=?1"));
        c.BindText(1, FIndex->Name());
        return c.Next();
    }
    void Restore()
    {
        FDropped = false;
        RepoCleanUpExecSQL(FConnection, QStringLiteral("DELETE FROM ") + FTable + QStringLiteral(" WHERE rowid > ") +
                                            N(FLastRowId));
        Create();
    }
    // Also after a failure that rolled back the drop with the whole transaction.
    void Create()
    {
        if (Exists())
            return;
        qint64 cache = 0;
        {
            DacSQLiteCursor c(FConnection.Dac(), QStringLiteral("PRAGMA main.cache_size"));
            cache = c.Next() ? c.Int64(0) : 0;
        }
        const auto setCache = [this](qint64 AKiB) {
            RepoCleanUpExecSQL(FConnection, QStringLiteral("PRAGMA main.cache_size = ") + N(AKiB));
        };
        setCache(SortRunCacheKiB);
        try {
            if (FSQL.isEmpty())
                TEntityObjSQLHelperKW::SQLCreateIndex(*FObj, *FIndex, &FConnection);
            else
                RepoCleanUpExecSQL(FConnection, FSQL);
        } catch (...) {
            try {
                setCache(cache);
            } catch (...) {
                // The failure of the build is the one to report.
            }
            throw;
        }
        setCache(cache);
    }

    // 8 MiB, in KiB as the pragma counts a negative size.
    static constexpr qint64 SortRunCacheKiB = -8192;

    TADxConnectionKW& FConnection;
    std::unique_ptr<TEntityObjKW> FObj;
    const TIndexKW* FIndex;
    QString FTable;
    QString FSQL; // the statement that made the index, as the schema holds it
    qint64 FLastRowId = 0;
    bool FDropped = false;
};

// Texts looked up by their stored bytes without a copy of the bytes per lookup.
struct TBytesHash
{
    using is_transparent = void;
    size_t operator()(std::string_view A) const { return std::hash<std::string_view>()(A); }
};

std::string_view BytesOf(QByteArrayView AView)
{
    return std::string_view(AView.data() ? AView.data() : "", static_cast<size_t>(AView.size()));
}

bool IsAscii(std::string_view ABytes)
{
    return std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// The columns of a cursor's row as the unique-name pass tests them: null, a blob, and the bytes (a text's UTF-8,
// a blob's bytes). Each column is asked of SQLite once a row (its type, then its bytes) when Load is called
// after the step, instead of once for every test: the pass reads millions of rows and tests the texts several
// times each.
class TRowCells
{
public:
    TRowCells(const DacSQLiteCursor& ACursor, int AFrom, int ATo)
        : FCursor(ACursor), FFrom(AFrom), FCells(static_cast<size_t>(ATo - AFrom))
    {
    }
    void Load()
    {
        for (size_t i = 0; i < FCells.size(); ++i) {
            const int c = FFrom + static_cast<int>(i);
            TCell& cell = FCells[i];
            const int type = FCursor.StorageClass(c);
            cell.Null = type == static_cast<int>(DacSQLiteType::Null);
            cell.Blob = type == static_cast<int>(DacSQLiteType::Blob);
            cell.Bytes = cell.Null ? std::string_view() : BytesOf(FCursor.Utf8(c));
        }
    }
    bool IsNull(int AColumn) const { return Cell(AColumn).Null; }
    bool IsBlob(int AColumn) const { return Cell(AColumn).Blob; }
    // The bytes as the cursor's Utf8 gives them (empty for null).
    std::string_view Utf8(int AColumn) const { return Cell(AColumn).Bytes; }

private:
    struct TCell
    {
        bool Null = true;
        bool Blob = false;
        std::string_view Bytes;
    };
    const TCell& Cell(int AColumn) const { return FCells[static_cast<size_t>(AColumn - FFrom)]; }

    const DacSQLiteCursor& FCursor;
    int FFrom;
    std::vector<TCell> FCells;
};

// The names of the unique-name pass's distinct descriptions, by number: each name's UTF-8 as stored (null for an
// empty name) and, for a name not of ASCII, its text (a name of ASCII is its bytes as Latin-1). The bytes lie in
// blocks that are never moved and the texts are kept for the names that have one only: most descriptions differ,
// and a buffer of their own and an empty text for each cost more fresh memory than the read of the table.
class TNameStore
{
public:
    void Reserve(size_t ANames) { FBytes.reserve(ANames); }
    void Add(QString&& AText, QByteArray&& AUtf8)
    {
        if (!AText.isNull())
            FOwnTexts.emplace_back(static_cast<qint32>(FBytes.size()), std::move(AText));
        FBytes.emplace_back(AUtf8.isNull() ? nullptr : Keep(AUtf8), static_cast<qint32>(AUtf8.size()));
    }
    // The name's UTF-8 as stored; a null view for an empty name.
    QByteArrayView Utf8(qint32 ANumber) const
    {
        const size_t n = static_cast<size_t>(ANumber);
        return FBytes[n].first ? QByteArrayView(FBytes[n].first, FBytes[n].second) : QByteArrayView();
    }
    QString Text(qint32 ANumber) const
    {
        const QByteArrayView bytes = Utf8(ANumber);
        const auto own = std::lower_bound(FOwnTexts.begin(), FOwnTexts.end(), ANumber,
                                          [](const std::pair<qint32, QString>& A, qint32 B) { return A.first < B; });
        if (own != FOwnTexts.end() && own->first == ANumber)
            return own->second;
        return bytes.isNull() ? QString() : QString::fromLatin1(bytes);
    }

private:
    const char* Keep(const QByteArray& AUtf8)
    {
        constexpr size_t blockSize = size_t(1) << 20;
        const size_t size = static_cast<size_t>(AUtf8.size());
        if (size > blockSize / 16) {
            FBlocks.emplace_back(new char[size + 1]);
            std::memcpy(FBlocks.back().get(), AUtf8.constData(), size);
            return FBlocks.back().get();
        }
        if (!FCurrent || FFree < size + 1) {
            FBlocks.emplace_back(new char[blockSize]);
            FCurrent = FBlocks.back().get();
            FFree = blockSize;
        }
        char* at = FCurrent + (blockSize - FFree);
        std::memcpy(at, AUtf8.constData(), size);
        FFree -= size;
        return at;
    }

    std::vector<std::pair<const char*, qint32>> FBytes; // null: an empty name
    std::vector<std::pair<qint32, QString>> FOwnTexts;  // by number, ascending
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FCurrent = nullptr;
    size_t FFree = 0;
};

// A view of the bytes of AValue that is null where AValue is.
QByteArrayView ViewOf(const QByteArray& AValue)
{
    return AValue.isNull() ? QByteArrayView() : QByteArrayView(AValue.constData(), AValue.size());
}

// A row's place among rowids in ascending order: straight from a table where the rowids lie close together
// (as they do unless many rows were deleted), else by a binary search.
class TRowPositions
{
public:
    explicit TRowPositions(const std::vector<qint64>& ARowIds)
        : FRowIds(ARowIds)
    {
        if (!ARowIds.empty() && ARowIds.back() - ARowIds.front() < 4 * static_cast<qint64>(ARowIds.size()) + 1024) {
            FTable.assign(static_cast<size_t>(ARowIds.back() - ARowIds.front() + 1), -1);
            for (size_t i = 0; i < ARowIds.size(); ++i)
                FTable[static_cast<size_t>(ARowIds[i] - ARowIds.front())] = static_cast<qint32>(i);
        }
    }
    // The place, or -1 for a rowid not among them.
    qint64 Find(qint64 ARowId) const
    {
        if (!FTable.empty()) {
            const qint64 at = ARowId - FRowIds.front();
            return at < 0 || at >= static_cast<qint64>(FTable.size()) ? -1 : FTable[static_cast<size_t>(at)];
        }
        const auto p = std::lower_bound(FRowIds.begin(), FRowIds.end(), ARowId);
        return p == FRowIds.end() || *p != ARowId ? -1 : p - FRowIds.begin();
    }

private:
    const std::vector<qint64>& FRowIds;
    std::vector<qint32> FTable;
};

// What the copy of data-element texts into empty field descriptions knows of each field: its rowid (the
// fields in rowid order) and the languages it has a description in, one bit each.
using TFieldLanguages = std::vector<std::pair<qint64, quint32>>;

// The place in ALanguages of the language in column AColumn of the cursor's row; ALanguages.size() where
// it is none of them (null and blobs included).
size_t LanguageSlot(const DacSQLiteCursor& ACursor, int AColumn, const std::vector<QByteArray>& ALanguages)
{
    if (ACursor.IsNull(AColumn) || ACursor.IsBlob(AColumn))
        return ALanguages.size();
    size_t l = 0;
    while (l < ALanguages.size() && ACursor.Utf8(AColumn) != QByteArrayView(ALanguages[l]))
        ++l;
    return l;
}

// The data elements of the fields numbered as met, by their names' bytes behind a mark of their type: a text
// and a blob of the same bytes are different names.
using TElementNumbers = TTextNumbers;

// The key of the data element's name in column AColumn of the cursor's row (not null) in TElementNumbers.
std::string_view ElementKey(const DacSQLiteCursor& ACursor, int AColumn, std::string& AKey)
{
    AKey.assign(1, ACursor.IsBlob(AColumn) ? 'B' : 'T');
    AKey.append(BytesOf(ACursor.Blob(AColumn)));
    return AKey;
}

// The number of the data element in column AColumn of the cursor's row; -1 for none (null).
qint32 ElementNumber(const DacSQLiteCursor& ACursor, int AColumn, TElementNumbers& ANumbers, std::string& AKey)
{
    if (ACursor.IsNull(AColumn))
        return -1;
    const std::string_view k = ElementKey(ACursor, AColumn, AKey);
    bool unused = false;
    return ANumbers.Number(k, TTextNumbers::Hash(k), unused);
}

// Per data element of AElements and language (of ALanguages) the text of the first row in rowid order where a
// key repeats (null: none, or empty), read in rowid order.
void DataElementTextsOf(DacConnection& ADb, TElementNumbers& AElements, const std::vector<QByteArray>& ALanguages,
                        std::vector<QByteArray>& ATexts)
{
    const size_t langs = ALanguages.size();
    // Names no field has are numbered after the fields' ones and passed over.
    const qint32 elements = AElements.Count();
    ATexts.assign(static_cast<size_t>(elements) * langs, QByteArray());
    std::vector<bool> seen(ATexts.size(), false);
    DacSQLiteCursor d(ADb, QStringLiteral("SELECT DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC FROM "
                                          "DD_DATAELEMENT_DESC ORDER BY rowid"));
    std::string key;
    while (d.Next()) {
        if (d.IsNull(0))
            continue;
        const size_t l = LanguageSlot(d, 1, ALanguages);
        if (l == langs)
            continue;
        const qint32 e = ElementNumber(d, 0, AElements, key);
        if (e >= elements)
            continue;
        const size_t at = static_cast<size_t>(e) * langs + l;
        if (seen[at])
            continue;
        seen[at] = true;
        if (!d.IsNull(2) && !d.Utf8(2).isEmpty())
            ATexts[at] = d.Utf8(2).toByteArray();
    }
}

// The data-element texts for the fields of AFields, read by a hash of the data elements' names: each field's
// data element by the field's place (-1: none), numbered as met, and per data element and language (of
// ALanguages) the text of the first row in rowid order where a key repeats (null: none, or empty).
void DataElementTextsByHash(DacConnection& ADb, const TFieldLanguages& AFields,
                            const std::vector<QByteArray>& ALanguages, std::vector<qint32>& AElementOf,
                            std::vector<QByteArray>& ATexts)
{
    AElementOf.assign(AFields.size(), -1);
    TElementNumbers elementNumber;
    {
        DacSQLiteCursor f(ADb, QStringLiteral("SELECT rowid,DD_DATAELEMENTNAME FROM DD_FIELD ORDER BY rowid"));
        std::string key;
        size_t i = 0;
        for (; f.Next(); ++i) {
            if (i >= AFields.size() || AFields[i].first != f.Int64(0))
                throw Exception(QStringLiteral("Internal Error: the rows of DD_FIELD changed while read"));
            AElementOf[i] = ElementNumber(f, 1, elementNumber, key);
        }
        if (i != AFields.size())
            throw Exception(QStringLiteral("Internal Error: the rows of DD_FIELD changed while read"));
    }
    DataElementTextsOf(ADb, elementNumber, ALanguages, ATexts);
}

// The same by one merge of the fields' data-element index with the data-element descriptions' key, both in
// name order: no hash of two million names, and the fields' narrow index instead of the whole table. Only data
// elements with a text in some language are numbered. False (nothing usable) where a read does not come in
// the order the merge compares by (binary, texts before blobs), as a collation other than the binary one
// would give.
bool DataElementTextsByMerge(DacConnection& ADb, const TFieldLanguages& AFields,
                             const std::vector<QByteArray>& ALanguages, std::vector<qint32>& AElementOf,
                             std::vector<QByteArray>& ATexts)
{
    std::vector<qint64> rowids(AFields.size());
    for (size_t i = 0; i < AFields.size(); ++i)
        rowids[i] = AFields[i].first;
    // Rowids without gaps (a table loaded and not thinned since) are their places shifted: no table of
    // positions to build, nor to look in at random for every field.
    const qint64 count = static_cast<qint64>(rowids.size());
    const bool dense = count > 0 && rowids.back() - rowids.front() + 1 == count;
    std::optional<TRowPositions> positions;
    if (!dense)
        positions.emplace(rowids);
    const auto placeOf = [&](qint64 ARowId) -> qint64 {
        if (!dense)
            return positions->Find(ARowId);
        const qint64 at = ARowId - rowids.front();
        return at < 0 || at >= count ? -1 : at;
    };
    AElementOf.assign(AFields.size(), -1);
    ATexts.clear();
    const size_t langs = ALanguages.size();
    // A name as the indexes order it: texts before blobs, bytes as unsigned.
    struct TName
    {
        bool Blob = false;
        std::string_view Bytes;
        static TName Of(const DacSQLiteCursor& ACursor) { return {ACursor.IsBlob(0), BytesOf(ACursor.Blob(0))}; }
        int Compare(const TName& AOther) const
        {
            if (Blob != AOther.Blob)
                return Blob ? 1 : -1;
            return Bytes.compare(AOther.Bytes);
        }
    };
    DacSQLiteCursor f(ADb, QStringLiteral("SELECT DD_DATAELEMENTNAME,rowid FROM DD_FIELD WHERE DD_DATAELEMENTNAME "
                                          "IS NOT NULL ORDER BY DD_DATAELEMENTNAME"));
    DacSQLiteCursor d(ADb, QStringLiteral("SELECT DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC,rowid FROM "
                                          "DD_DATAELEMENT_DESC WHERE DD_DATAELEMENTNAME IS NOT NULL ORDER BY "
                                          "DD_DATAELEMENTNAME"));
    // The last name of each read, to see that each comes in order.
    std::string fieldLast, descLast;
    bool fieldLastBlob = false, descLastBlob = false, fieldStarted = false, descStarted = false, disordered = false;
    const auto nextDesc = [&] {
        if (!d.Next())
            return false;
        const TName name = TName::Of(d);
        if (descStarted && TName{descLastBlob, descLast}.Compare(name) > 0)
            disordered = true;
        descStarted = true;
        descLastBlob = name.Blob;
        descLast.assign(name.Bytes);
        return true;
    };
    bool moreD = nextDesc();
    std::vector<QByteArray> groupText(langs);
    std::vector<qint64> groupRow(langs);
    qint32 element = -1; // of the current name
    while (f.Next()) {
        const TName name = TName::Of(f);
        if (!fieldStarted || TName{fieldLastBlob, fieldLast}.Compare(name) != 0) {
            if (fieldStarted && TName{fieldLastBlob, fieldLast}.Compare(name) > 0)
                return false;
            fieldStarted = true;
            fieldLastBlob = name.Blob;
            fieldLast.assign(name.Bytes);
            element = -1;
            while (moreD && TName::Of(d).Compare(name) < 0)
                moreD = nextDesc();
            std::fill(groupRow.begin(), groupRow.end(), -1);
            bool any = false;
            for (; moreD && TName::Of(d).Compare(name) == 0; moreD = nextDesc()) {
                const size_t l = LanguageSlot(d, 1, ALanguages);
                if (l == langs)
                    continue;
                // Where a key repeats, the first row in rowid order counts.
                const qint64 rowid = d.Int64(3);
                if (groupRow[l] >= 0 && groupRow[l] < rowid)
                    continue;
                groupRow[l] = rowid;
                groupText[l] = !d.IsNull(2) && !d.Utf8(2).isEmpty() ? d.Utf8(2).toByteArray() : QByteArray();
            }
            if (disordered)
                return false;
            for (size_t l = 0; l < langs; ++l)
                any = any || !groupText[l].isEmpty();
            if (any) {
                element = static_cast<qint32>(ATexts.size() / langs);
                ATexts.insert(ATexts.end(), groupText.begin(), groupText.end());
            }
            std::fill(groupText.begin(), groupText.end(), QByteArray());
        }
        if (element < 0)
            continue;
        const qint64 pos = placeOf(f.Int64(1));
        if (pos < 0)
            throw Exception(QStringLiteral("Internal Error: the rows of DD_FIELD changed while read"));
        AElementOf[static_cast<size_t>(pos)] = element;
    }
    return !disordered;
}

// The data-element texts the copy into empty field descriptions writes and, where it writes names too, their
// names, packed in one buffer: per slot (data element and language, as numbered for the copy) where its text
// lies, its name right behind it. The inserts take the fields in rowid order and so the slots at random; a row
// then touches one slot record and one stretch of the buffer, where the texts as read cost it an array entry
// and a heap block for the text and as many again for the name, most of them missing every cache. Only the
// slots a field that lacks a description in the slot's language takes are packed, so no name is worked out in
// vain.
class TCopyTexts
{
public:
    TCopyTexts(const TFieldLanguages& AFields, const std::vector<qint32>& AElementOf,
               const std::vector<QByteArray>& ATexts, size_t ALanguages, TLogicalNameMaker* AMaker)
        : FSlots(ATexts.size())
    {
        std::vector<char> taken(ATexts.size(), 0);
        for (size_t i = 0; i < AFields.size(); ++i)
            if (AElementOf[i] >= 0)
                for (size_t l = 0; l < ALanguages; ++l)
                    if (!(AFields[i].second & (1u << l)))
                        taken[static_cast<size_t>(AElementOf[i]) * ALanguages + l] = 1;
        size_t bytes = 0;
        for (size_t t = 0; t < ATexts.size(); ++t)
            if (taken[t])
                bytes += static_cast<size_t>(ATexts[t].size());
        FBuffer.reserve(AMaker ? 2 * bytes : bytes);
        QString unused;
        QByteArray name;
        for (size_t t = 0; t < ATexts.size(); ++t) {
            if (!taken[t] || ATexts[t].isEmpty())
                continue;
            TSlot& slot = FSlots[t];
            slot.Offset = FBuffer.size();
            slot.TextSize = static_cast<quint32>(ATexts[t].size());
            FBuffer.append(ATexts[t].constData(), slot.TextSize);
            if (AMaker) {
                AMaker->Make(BytesOf(ATexts[t]), unused, name);
                if (!name.isNull()) {
                    slot.NameSize = static_cast<qint32>(name.size());
                    FBuffer.append(name.constData(), static_cast<size_t>(name.size()));
                }
            }
        }
    }
    size_t Slots() const { return FSlots.size(); }
    // Whether the slot has a text (none also where no field takes it).
    bool Has(size_t ASlot) const { return FSlots[ASlot].TextSize > 0; }
    QByteArrayView Text(size_t ASlot) const
    {
        const TSlot& s = FSlots[ASlot];
        return s.TextSize > 0 ? QByteArrayView(FBuffer.data() + s.Offset, static_cast<qsizetype>(s.TextSize))
                              : QByteArrayView();
    }
    // The name of the slot's text; null where it has none.
    QByteArrayView Name(size_t ASlot) const
    {
        const TSlot& s = FSlots[ASlot];
        return s.NameSize >= 0 ? QByteArrayView(FBuffer.data() + s.Offset + s.TextSize, s.NameSize)
                               : QByteArrayView();
    }

private:
    struct TSlot
    {
        size_t Offset = 0;
        quint32 TextSize = 0;
        qint32 NameSize = -1; // -1: no name
    };
    std::vector<TSlot> FSlots;
    std::string FBuffer;
};

// Whether the copy's rows, one per field (each field's table numbered in ATableOf, both in rowid order) and
// language, hold no two names (null and empty ones aside) equal within a table and language, and no text the
// update of empty texts would replace (' '): the unique-name pass would then rename none of them. Names equal
// as texts have equal bytes.
bool NoTwinsAmongCopiedNames(const TCopyTexts& ATexts, const std::vector<std::pair<qint64, qint32>>& ATableOf,
                             const std::vector<qint32>& AElementOf, size_t ALanguages)
{
    TTextNumbers names;
    std::vector<qint32> nameOfSlot(ATexts.Slots(), -2); // -2: not looked at yet, -1: no name
    std::vector<quint64> keys;
    keys.reserve(ATableOf.size());
    for (size_t l = 0; l < ALanguages; ++l) {
        keys.clear();
        for (size_t i = 0; i < ATableOf.size(); ++i) {
            if (AElementOf[i] < 0)
                continue;
            const size_t t = static_cast<size_t>(AElementOf[i]) * ALanguages + l;
            if (!ATexts.Has(t))
                continue;
            if (nameOfSlot[t] == -2) {
                if (ATexts.Text(t) == QByteArrayView(" "))
                    return false;
                const std::string_view name = BytesOf(ATexts.Name(t));
                bool unused = false;
                nameOfSlot[t] = name.empty() ? -1 : names.Number(name, TTextNumbers::Hash(name), unused);
            }
            if (nameOfSlot[t] >= 0)
                keys.push_back(static_cast<quint64>(static_cast<quint32>(ATableOf[i].second)) << 32 |
                               static_cast<quint32>(nameOfSlot[t]));
        }
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
            return false;
    }
    return true;
}

// The table whose rows the description table describes.
QString BaseTableOf(const TRepoCleanUpDescClass& AClass)
{
    return AClass.Table.left(AClass.Table.lastIndexOf(QStringLiteral("_DESC")));
}

bool IsOracle()
{
    return TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerOracle;
}

} // namespace

QString RepoCleanUpModeText(TRepoCleanUpMode AMode)
{
    switch (AMode) {
    case M::repoCleanUpMode_Sync_Field_DD_DomainName:
        return QStringLiteral("Sync DD_FIELD DomainName");
    case M::repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName:
        return QStringLiteral("Check DD_DOMAIN.DD_LOOKUP_ENTITYNAME field");
    case M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs:
        return QStringLiteral("Copy DD_DATAELEMENT Descriptions to DD_FIELD Descriptions");
    case M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages:
        return QStringLiteral("Fill Description Texts for all Languages to DD_TABLE_DESC");
    case M::repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages:
        return QStringLiteral("Fill Description Texts for all Languages to DD_FIELD_DESC");
    case M::repoCleanUpMode_RecalcNoOfTableRelats:
        return QStringLiteral("Recalculate Table Relationship Counters");
    case M::repoCleanUpMode_ReorgRelationshipsRefFields:
        return QStringLiteral("Relationship Reference Field Reorganisation");
    case M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete:
        return QStringLiteral("Relationship Reference Field Reorganisation after Relationship deletion");
    case M::repoCleanUpMode_TreeNodes:
        return QStringLiteral("Reorganisation of the TreeNodes and TreeNode Descs");
    case M::repoCleanUpMode_AfterRepoImport:
        return QStringLiteral("Reorganisation after Import");
    case M::repoCleanUpMode_All:
        return QStringLiteral("Full Repository Check and Reorganisation");
    case M::repoCleanUpMode_CreateDBMSStatistics:
        return QStringLiteral("Create DBMS Statistics for the Repository");
    case M::repoCleanUpMode_DropDBMSStatistics:
        return QStringLiteral("Drop DBMS Statistics for the Repository");
    }
    return {};
}

TRepoCleanUpMode RepoCleanUpModeByName(const QString& AName)
{
    static const char* const names[] = {"repoCleanUpMode_Sync_Field_DD_DomainName",
                                        "repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName",
                                        "repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs",
                                        "repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages",
                                        "repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages",
                                        "repoCleanUpMode_RecalcNoOfTableRelats",
                                        "repoCleanUpMode_ReorgRelationshipsRefFields",
                                        "repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete",
                                        "repoCleanUpMode_TreeNodes",
                                        "repoCleanUpMode_AfterRepoImport",
                                        "repoCleanUpMode_All",
                                        "repoCleanUpMode_CreateDBMSStatistics",
                                        "repoCleanUpMode_DropDBMSStatistics"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        if (AName == QLatin1String(names[i]))
            return static_cast<TRepoCleanUpMode>(i);
    throw Exception(QStringLiteral("Unknown repository clean-up mode: ") + AName);
}

const std::vector<TRepoCleanUpDescClass>& RepoCleanUpDescClasses()
{
    static const std::vector<TRepoCleanUpDescClass> list{
        {"DD_DOMAIN_DESC", "TDD_Domain_Desc", EntityObjClassOf<TDD_Domain_Desc>(), "DD_DOMAINNAME", true},
        {"DD_DOMAINVALUE_DESC", "TDD_DomainValue_Desc", EntityObjClassOf<TDD_DomainValue_Desc>(), "DD_DOMAINVALUE_KEY",
         false},
        {"DD_DATAELEMENT_DESC", "TDD_DataElement_Desc", EntityObjClassOf<TDD_DataElement_Desc>(), "DD_DATAELEMENTNAME",
         true},
        {"DD_TABLE_DESC", "TDD_Table_Desc", EntityObjClassOf<TDD_Table_Desc>(), "DD_TABLENAME", true},
        {"DD_FIELD_DESC", "TDD_Field_Desc", EntityObjClassOf<TDD_Field_Desc>(), "DD_FIELDNAME", true},
        {"DD_INDEX_DESC", "TDD_Index_Desc", EntityObjClassOf<TDD_Index_Desc>(), "DD_INDEXNAME", false},
        {"DD_RELATIONSHIP_DESC", "TDD_Relationship_Desc", EntityObjClassOf<TDD_Relationship_Desc>(), "'<R>'", false},
        {"DD_VIEW_DESC", "TDD_View_Desc", EntityObjClassOf<TDD_View_Desc>(), "DD_VIEWNAME", true},
        {"DD_VIEWFIELD_DESC", "TDD_ViewField_Desc", EntityObjClassOf<TDD_ViewField_Desc>(), "DD_VIEWFIELDNAME", true},
        {"DD_TREE_DESC", "TDD_Tree_Desc", EntityObjClassOf<TDD_Tree_Desc>(), "'<Tree no name>'", false},
        {"DD_TREENODECLASS_DESC", "TDD_TreeNodeClass_Desc", EntityObjClassOf<TDD_TreeNodeClass_Desc>(),
         "'<TreeNodeClass no name>'", false},
        {"DD_TREENODE_DESC", "TDD_TreeNode_Desc", EntityObjClassOf<TDD_TreeNode_Desc>(), "'<TreeNode no name>'", false},
    };
    return list;
}

const TRepoCleanUpDescClass& RepoCleanUpDescClass(const QString& ATable)
{
    for (const TRepoCleanUpDescClass& c : RepoCleanUpDescClasses())
        if (c.Table == ATable)
            return c;
    throw Exception(QStringLiteral("Internal Error: no description class for ") + ATable);
}

QString TRepoCleanUp::CutToStoredLength(const QString& AText, int AMaxLength)
{
    // A name longer than the room left gives a negative length: nothing of the name then fits.
    const int max = std::max(0, AMaxLength);
    if (max == 0)
        return {};
    if (TalvexRepoSetting && TalvexRepoSetting->RepoServerCharEncoding == TDBServerCharEncoding::dbsvr_Encoding_UTF8)
        return S_TruncateToUTF8Length(AText, max);
    return AText.left(max);
}

// ---- Frame --------------------------------------------------------------------------------------------

TRepoCleanUp::TRepoCleanUp(TLogTreeMessageKW* AParentLogTreeMessage, bool ARowWay)
    : FCurrentLogTreeMessage(AParentLogTreeMessage), FRowWay(ARowWay)
{
}

TRepoCleanUp::~TRepoCleanUp() = default;

TADxConnectionKW& TRepoCleanUp::Repo() const
{
    return dmFrmTalvex->dbRepo();
}

TLogTreeMessageKW* TRepoCleanUp::OpenProcessLog(const QString& ATitle)
{
    TLogTreeMessageKW* prev = FCurrentLogTreeMessage;
    if (prev)
        FCurrentLogTreeMessage = prev->AddChildProcessLog(ATitle, {}, true);
    return prev;
}

void TRepoCleanUp::CloseProcessLog(TLogTreeMessageKW* APrevious)
{
    if (FCurrentLogTreeMessage && FCurrentLogTreeMessage != APrevious)
        FCurrentLogTreeMessage->FinalizeMessage();
    FCurrentLogTreeMessage = APrevious;
}

void TRepoCleanUp::AddLog(TLogTreeMessageResultKW AResult, const QString& ATitle, const QString& AMessage,
                          bool ANotifyGUI)
{
    if (FCurrentLogTreeMessage)
        FCurrentLogTreeMessage->AddChildSingleLog(AResult, ATitle, AMessage, ANotifyGUI);
}

void TRepoCleanUp::Status(const QString& AText)
{
    if (FCurrentLogTreeMessage)
        FCurrentLogTreeMessage->UpdateListStatusText(AText);
}

void TRepoCleanUp::SubStep(const QString& ATitle, const std::function<void()>& ABody)
{
    TLogTreeMessageKW* prev = OpenProcessLog(ATitle);
    try {
        ABody();
    } catch (const std::exception& e) {
        AddLog(R::ltrError, QStringLiteral("Exception occured!"),
               QStringLiteral("Error-Msg: ") + RepoCleanUpErrorText(e));
        CloseProcessLog(prev);
        throw;
    }
    CloseProcessLog(prev);
}

qint64 TRepoCleanUp::ExecSQL(const QString& ASQL)
{
    return RepoCleanUpExecSQL(Repo(), ASQL);
}

QString TRepoCleanUp::WorkTable(const QString& AName, const QString& ADefinition)
{
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + AName);
    ExecSQL(QStringLiteral("CREATE TEMP TABLE ") + AName + u' ' + ADefinition);
    return QStringLiteral("temp.") + AName;
}

int& TRepoCleanUp::PagesHandedOver()
{
    static int count = 0;
    return count;
}

// After the passes that write the most (the field descriptions, the keys and texts of the full run): their
// pages reach the disk while the passes after them run, instead of all waiting for the commit.
// Only inside the run's transaction on a SQLite file: without one every pass has committed its pages already.
void TRepoCleanUp::HandOverPages()
{
    if (!FPageHandOver) {
        sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
        if (!db || !DacSQLiteInTransaction(db))
            return;
        FPageHandOver = std::make_unique<DacSQLitePageHandOver>(db);
    }
    FPageHandOver->Send();
    ++PagesHandedOver();
}

bool& TRepoCleanUp::SetBasedEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& TRepoCleanUp::NoReferencesProofEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool TRepoCleanUp::SetBased() const
{
    return RepoWriteWay(TalvexRepoSetting, FRowWay) == TRepoWriteWay::SetBased;
}

qint64 TRepoCleanUp::ScalarCount(const QString& ASQL)
{
    TRepoCleanUpReader r(Repo(), ASQL, 1, true);
    return r.Next() ? r.Value(0).toLongLong() : 0;
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TRepoCleanUp::NewArrayStmts(int AMin, int AMax)
{
    return std::make_unique<TDBArrayStmtsForEntObjKW>(&Repo(), AMin, AMax);
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TRepoCleanUp::NewRepoSizedArrayStmts()
{
    return NewArrayStmts(TalvexRepoSetting->RepoServerADParamArraySizeMin(),
                         TalvexRepoSetting->RepoServerADParamArraySizeMax());
}

void TRepoCleanUp::Execute(TRepoCleanUpMode AStep)
{
    TWaitCursor cursor;
    TSQLiteCleanUpSettings settings(Repo());
    TRepoCleanUpSharedTransaction shared(Repo(), true);
    // Made at the run's first hand-over; ended with the run (after its commit), its flush joined.
    const auto endHandOver = qScopeGuard([this] { FPageHandOver.reset(); });
    FFieldDescsComplete = false;
    FViewFieldDescsComplete = false;
    FKeepFieldDescsProof = false;
    FFieldDescTextsFilled = false;
    FParentRefsMatchItems = false;
    FRelatsHaveChildFields = false;
    FRelatCounts.reset();
    FFieldDescNamesFollowInMode = AStep == M::repoCleanUpMode_All;
    FFieldDescNamesFinal.reset();
    // Not in the extraction's own fills: there SAP BW's text steps update the rows right after, and with the
    // straight insert their updates took three times as long on the bench source (1.0 s against 3.0 s).
    FTextsStraightInMode = AStep == M::repoCleanUpMode_All;
    FNewPKTables.clear();
    FOnlyNewPKs = false;
    FNotMandatoryKnown = false;
    FNotMandatoryKey.reset();
    FKeyFlagsKnown = false;
    FKeyFlagOthers.clear();
    FParentTwinsKnown = false;
    FItemTwinsKnown = false;
    FNoReferencesProved = false;
    TLogTreeMessageKW* prev =
        OpenProcessLog(QStringLiteral("Repository Reorganisation process [") + RepoCleanUpModeText(AStep) + u']');
    Status(QStringLiteral("Reorganisation ..."));
    const auto in = [AStep](std::initializer_list<M> AModes) {
        return std::find(AModes.begin(), AModes.end(), AStep) != AModes.end();
    };
    try {
        bool textsFilled = false;
        const QStringList proof = TakeFieldDescsProof(textsFilled);
        // The rewrite after the relationship steps' deletions is this mode's first pass: what the proof tells
        // still holds there.
        if (!FLeavesReferencesProof)
            FNoReferencesProved = TakeNoReferencesProof() &&
                                  AStep == M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete;
        // 1
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All, M::repoCleanUpMode_DropDBMSStatistics}))
            DropDBMSStatistics();
        // 2
        if (!in({M::repoCleanUpMode_CreateDBMSStatistics, M::repoCleanUpMode_DropDBMSStatistics})) {
            TalvexRepoSetting->RepoLanguages_InitFromDB_DD_Languages(Repo(), false);
            FFieldDescsComplete = !proof.isEmpty() && proof == RepoLanguageIds();
            FFieldDescTextsFilled = FFieldDescsComplete && textsFilled;
        }
        // 3, 4
        if (in({M::repoCleanUpMode_Sync_Field_DD_DomainName, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All}))
            SyncFieldDomainNames();
        if (in({M::repoCleanUpMode_Check_DD_Domain_DD_Lookup_EntityName, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All}))
            CheckLookupEntities();
        const bool all = AStep == M::repoCleanUpMode_All;
        // 5, 6
        if (all) {
            Descriptions(QStringLiteral("DD_DOMAIN_DESC"), true);
            Descriptions(QStringLiteral("DD_DOMAINVALUE_DESC"), true);
        }
        if (in({M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs, M::repoCleanUpMode_All})) {
            FieldDescsFromDataElements();
            // Only where more passes follow in the run to overlap with the disk's flush.
            if (all)
                HandOverPages();
        }
        // A copy or a fill that left no field without a description proves it to the mode that follows (the
        // full reorganisation uses it at once and keeps nothing for later).
        if (AStep == M::repoCleanUpMode_Copy_DD_DataElementDescs_To_DD_FieldDescs)
            FKeepFieldDescsProof = FFieldDescsComplete;
        // 7, 8
        if (AStep == M::repoCleanUpMode_DD_Table_Desc_FillTextsForAllLanguages)
            Descriptions(QStringLiteral("DD_TABLE_DESC"), false);
        if (AStep == M::repoCleanUpMode_DD_Field_Desc_FillTextsForAllLanguages)
            FKeepFieldDescsProof = Descriptions(QStringLiteral("DD_FIELD_DESC"), false);
        // 9
        if (all) {
            Descriptions(QStringLiteral("DD_DATAELEMENT_DESC"), true);
            Descriptions(QStringLiteral("DD_TABLE_DESC"), true);
            Descriptions(QStringLiteral("DD_FIELD_DESC"), true);
            CreateMissingPKIndexes();
            SortPKColumnsToFront();
            Descriptions(QStringLiteral("DD_INDEX_DESC"), true);
            Descriptions(QStringLiteral("DD_RELATIONSHIP_DESC"), true);
            Descriptions(QStringLiteral("DD_VIEW_DESC"), true);
            ViewFieldDataElements();
            ViewFieldDescsFromFieldDescs();
            Descriptions(QStringLiteral("DD_VIEWFIELD_DESC"), true);
            HandOverPages();
        }
        // 10
        if (in({M::repoCleanUpMode_TreeNodes, M::repoCleanUpMode_All})) {
            TreeNodeCleanUp();
            Descriptions(QStringLiteral("DD_TREE_DESC"), true);
            Descriptions(QStringLiteral("DD_TREENODECLASS_DESC"), true);
            Descriptions(QStringLiteral("DD_TREENODE_DESC"), true);
        }
        // 11
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            FinalChecks(false);
        // 12
        if (in({M::repoCleanUpMode_ReorgRelationshipsRefFields, M::repoCleanUpMode_AfterRepoImport,
                M::repoCleanUpMode_All})) {
            RelationshipTypes();
            for (int pass = 0; pass <= 4; ++pass)
                RelationshipCleanUpPass(pass);
            FieldParentReferences();
            FinalChecks(true);
        }
        // 13
        if (AStep == M::repoCleanUpMode_ReorgRelationshipsRefFieldsAfterRelatDelete)
            FieldParentReferences();
        // 14, 15, 16
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            SubjectAreaCleanUp();
        if (in({M::repoCleanUpMode_RecalcNoOfTableRelats, M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All}))
            RelationshipCounters();
        if (in({M::repoCleanUpMode_AfterRepoImport, M::repoCleanUpMode_All, M::repoCleanUpMode_CreateDBMSStatistics}))
            CreateDBMSStatistics(FSampledStatistics || AStep != M::repoCleanUpMode_CreateDBMSStatistics);
        DropParentFields();
        if (FKeepFieldDescsProof)
            KeepFieldDescsProof();
        shared.Commit();
        AddLog(R::ltrInfo, QStringLiteral("Repository Reorganisation finished"));
    } catch (const std::exception& e) {
        try {
            DropParentFields();
        } catch (...) {
            // A temporary table goes with the connection at the latest.
        }
        try {
            // What the passes before the failure wrote stays, as their own commits kept it.
            shared.Commit();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
        AddLog(R::ltrError, QStringLiteral("Repository Reorganisation failed"),
               QStringLiteral("Error: ") + RepoCleanUpErrorText(e));
        Status({});
        CloseProcessLog(prev);
        throw;
    }
    Status({});
    CloseProcessLog(prev);
}

// ---- Statistics, domains, lookups ----------------------------------------------------------------------

void TRepoCleanUp::DropDBMSStatistics()
{
    if (!TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    SubStep(QStringLiteral("Repository DBMS Maintenance"), [this] {
        Info(QStringLiteral("drop statistics"));
        for (const char* t : {"sqlite_stat1", "sqlite_stat2"})
            if (Repo().SchemaTableExists(QLatin1String(t)))
                ExecSQL(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    });
}

void TRepoCleanUp::CreateDBMSStatistics(bool AApproximate)
{
    if (!TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    SubStep(QStringLiteral("Repository DBMS Maintenance"), [this, AApproximate] {
        Info(QStringLiteral("create statistics"));
        // The repository's own statistics only: an attached database (an extraction's source) is never
        // written.
        if (!AApproximate || !DacSQLiteCursor::Handle(Repo().Dac())) {
            ExecSQL(QStringLiteral("ANALYZE main"));
            return;
        }
        // After a reorganisation the statistics come from a sample of each index (its first thousand rows
        // or so, as SQLite picks them) instead of every row of tables of millions: the query planner needs
        // the proportions, not exact counts. The connection's own limit comes back afterwards.
        const auto pragma = [this](const QString& AText) {
            DacSQLiteCursor c(Repo().Dac(), QStringLiteral("PRAGMA analysis_limit") + AText);
            return c.Next() ? c.Int64(0) : 0;
        };
        const qint64 limit = pragma({});
        pragma(QStringLiteral("=") + N(StatisticsRowLimit));
        try {
            ExecSQL(QStringLiteral("ANALYZE main"));
        } catch (...) {
            pragma(QStringLiteral("=") + N(limit));
            throw;
        }
        pragma(QStringLiteral("=") + N(limit));
    });
}

void TRepoCleanUp::SyncFieldDomainNames()
{
    Info(QStringLiteral("DD_FIELD: Synchronize DomainName"));
    if (SetBased()) {
        // One UPDATE over DD_FIELD: each field's domain is its data element's (none without one, as below),
        // answered from the data elements (far fewer than the fields) held in memory, and only fields whose
        // domain differs are written. After an extraction nearly every field's domain is still empty and gets written here:
        // then the indexes on the domain name are built once after the writes instead of being kept up to
        // date row by row.
        TDD_Field field;
        std::vector<const TIndexKW*> domainIndexes;
        for (const TIndexKW* i : field.Entity()->IndexesEnum())
            if (i != field.Entity()->IndexPK() &&
                i->GetAttributeListAsDelimString(u',', false).split(u',').contains(QStringLiteral("DD_DOMAINNAME")))
                domainIndexes.push_back(i);
        TRepoCleanUpTransaction tx(Repo());
        TRepoCleanUpLookupFunction domainOf(Repo(), QStringLiteral("TALVEX_CLEANUP_DOMAIN"),
                                            QStringLiteral("SELECT DD_DATAELEMENTNAME,DD_DOMAINNAME FROM DD_DATAELEMENT"));
        // Fields without a domain are the ones an extraction leaves; counted up to a quarter of the fields
        // (the highest rowid stands for their number) on the domain index.
        const qint64 quarter = ScalarCount(QStringLiteral("SELECT MAX(rowid) FROM DD_FIELD")) / 4;
        const bool rebuild =
            !domainIndexes.empty() &&
            ScalarCount(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM DD_FIELD WHERE DD_DOMAINNAME IS NULL "
                                       "LIMIT ") +
                        N(quarter + 1) + u')') > quarter;
        if (rebuild)
            for (const TIndexKW* i : domainIndexes)
                ExecSQL(QStringLiteral("DROP INDEX IF EXISTS ") + i->Name());
        const auto createIndexes = [&] {
            if (rebuild)
                for (const TIndexKW* i : domainIndexes)
                    TEntityObjSQLHelperKW::SQLCreateIndex(field, *i, &Repo());
        };
        try {
            ExecSQL(QStringLiteral("UPDATE DD_FIELD SET DD_DOMAINNAME=TALVEX_CLEANUP_DOMAIN(DD_DATAELEMENTNAME) WHERE "
                                   "DD_DOMAINNAME IS NOT TALVEX_CLEANUP_DOMAIN(DD_DATAELEMENTNAME)"));
        } catch (...) {
            createIndexes();
            throw;
        }
        createIndexes();
        tx.Commit();
        return;
    }
    ExecSQL(QStringLiteral(
        "UPDATE DD_FIELD SET DD_DOMAINNAME =  (SELECT DD_DOMAINNAME FROM DD_DATAELEMENT DE  WHERE "
        "DD_FIELD.DD_DATAELEMENTNAME = DE.DD_DATAELEMENTNAME) WHERE NOT EXISTS  (SELECT DD_DATAELEMENTNAME FROM "
        "DD_DATAELEMENT DE2  WHERE DD_FIELD.DD_DATAELEMENTNAME = DE2.DD_DATAELEMENTNAME  AND DD_FIELD.DD_DOMAINNAME = "
        "DE2.DD_DOMAINNAME)"));
}

void TRepoCleanUp::CheckLookupEntities()
{
    Info(QStringLiteral("DD_DOMAIN: Check DD_LOOKUP_ENTITYNAME"));
    ExecSQL(
        QStringLiteral("UPDATE DD_DOMAIN SET DD_LOOKUP_ENTITYNAME = NULL WHERE DD_LOOKUP_ENTITYNAME IS NOT NULL AND "
                       "NOT EXISTS (SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLE.DD_TABLENAME = "
                       "DD_DOMAIN.DD_LOOKUP_ENTITYNAME)"));
}

// ---- Descriptions -------------------------------------------------------------------------------------

bool TRepoCleanUp::Descriptions(const QString& ATable, bool AUniqueNames)
{
    const TRepoCleanUpDescClass& c = RepoCleanUpDescClass(ATable);
    const bool names = AUniqueNames && c.UniqueLogicalNames;
    // Where the unique names follow on SQLite, their read of every text tells whether any is empty: the update
    // of empty texts runs only then, before the names are worked out, instead of a pass through the table of its
    // own. The texts the inserts for all languages write in between are their rows' name values, which the
    // update would write again unchanged.
    const bool emptyByNames = names && SetBased();
    // The copy before proved that no field description holds an empty text: the update would change nothing.
    const bool filled = c.Table == QLatin1String("DD_FIELD_DESC") && std::exchange(FFieldDescTextsFilled, false) &&
                        SetBased();
    if (!emptyByNames) {
        if (filled)
            Info(c.Table + QStringLiteral(": update empty description texts"));
        else
            EmptyDescTexts(c);
        const bool complete = TextsForAllLanguages(c);
        if (names)
            UniqueLogicalNames(c);
        return complete;
    }
    Info(c.Table + QStringLiteral(": update empty description texts"));
    try {
        const bool complete = TextsForAllLanguages(c);
        UniqueLogicalNames(c, true);
        return complete;
    } catch (...) {
        // A failing mode leaves the texts updated, as the update before the inserts would have; once more after
        // the pass's own update it changes nothing.
        try {
            ExecSQL(EmptyDescTextsSQL(c));
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

void TRepoCleanUp::EmptyDescTexts(const TRepoCleanUpDescClass& AClass)
{
    Info(AClass.Table + QStringLiteral(": update empty description texts"));
    ExecSQL(EmptyDescTextsSQL(AClass));
}

QString TRepoCleanUp::EmptyDescTextsSQL(const TRepoCleanUpDescClass& AClass)
{
    return QStringLiteral("UPDATE ") + AClass.Table + QStringLiteral(" SET SHORT_DESC= ") + AClass.NameExpression +
           QStringLiteral(" WHERE SHORT_DESC IS NULL OR SHORT_DESC = '' OR SHORT_DESC = ' '");
}

bool TRepoCleanUp::TextsForAllLanguages(const TRepoCleanUpDescClass& AClass, const QString& ASelect,
                                        const QString& ATitle, const QString& AStraightSelect)
{
    bool complete = false;
    QStringList keys = KeyColumns(AClass.EntObjClass);
    keys.removeAll(QStringLiteral("DD_LANGUAGE_ID"));
    QString select = ASelect;
    if (select.isEmpty()) {
        QStringList cond;
        for (const QString& k : keys)
            cond << QStringLiteral("DSC.") + k + QStringLiteral("=A.") + k;
        const QString base = BaseTableOf(AClass);
        select = QStringLiteral("SELECT ") + keys.join(u',') + QStringLiteral(",%LANG% AS DD_LANGUAGE_ID,") +
                 AClass.NameExpression + QStringLiteral(" AS SHORT_DESC ") + QStringLiteral(" FROM ") + base +
                 QStringLiteral(" A WHERE NOT EXISTS ") + QStringLiteral("(SELECT ") + AClass.NameExpression +
                 QStringLiteral(" FROM ") + AClass.Table + QStringLiteral(" DSC WHERE ") +
                 cond.join(QStringLiteral(" AND ")) + QStringLiteral(" AND DSC.DD_LANGUAGE_ID=%LANG%)");
    }
    const QString title =
        ATitle.isEmpty() ? AClass.Table + QStringLiteral(": insert description text for all languages") : ATitle;
    SubStep(title, [&] {
        QStringList cols = keys;
        cols << QStringLiteral("DD_LANGUAGE_ID") << QStringLiteral("SHORT_DESC");
        if (SetBased()) {
            // The select's rows are kept in a temporary table (their number is the count to log), and
            // those with a text are inserted in one statement, as the row way inserts them.
            // Right after a complete copy from the data elements no field lacks a description.
            // Likewise right after the copy of the fields' texts to the view fields that left none without one.
            const bool fieldDescs = AClass.Table == QLatin1String("DD_FIELD_DESC");
            const bool viewFieldDescs = AClass.Table == QLatin1String("DD_VIEWFIELD_DESC");
            const bool missing = ASelect.isEmpty() && ((fieldDescs && FFieldDescsComplete) ||
                                                       (viewFieldDescs && FViewFieldDescsComplete))
                                     ? false
                                     : DescriptionsMissing(AClass, keys);
            if (fieldDescs)
                FFieldDescsComplete = false;
            if (viewFieldDescs)
                FViewFieldDescsComplete = false;
            if (fieldDescs && missing)
                FFieldDescNamesFinal.reset();
            complete = true;
            // The languages' inserts of the default select in one transaction: committed one by one, the
            // second language's rows, whose keys land between the first's, rewrite index pages the first's
            // commit has just written, each saved to the rollback journal first and synced once more. A
            // failure still keeps the languages written before it, as the row way's commit per language does.
            std::unique_ptr<TRepoCleanUpTransaction> tx;
            if (missing && ASelect.isEmpty())
                tx = std::make_unique<TRepoCleanUpTransaction>(Repo());
            try {
                for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
                    if (!missing) {
                        Info(QStringLiteral("source opened and rows fetched"));
                        Info(QStringLiteral("total No of records written: 0"));
                        continue;
                    }
                    const QString id = TalvexQuoted(lang->LanguageIDRepo);
                    // No description in this language yet: every row of the base table is one the select
                    // takes, so the rows go in straight from it, as the select reads them, without the work table
                    // (which the select's read of the description table itself would need). The unary plus keeps
                    // the text's test from choosing another order of the rows than the select's.
                    // A given select comes with its straight form (every row of the base table, without the
                    // test for a description there), which is taken in the same way.
                    const bool straight = FTextsStraightInMode && (ASelect.isEmpty() || !AStraightSelect.isEmpty());
                    if (straight && !DescsInLanguage(AClass, id)) {
                        Status(QStringLiteral("open select and fetch rows"));
                        Info(QStringLiteral("source opened and rows fetched"));
                        const QString base = BaseTableOf(AClass);
                        const qint64 rows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + base);
                        QString all = AStraightSelect;
                        if (ASelect.isEmpty())
                            all = QStringLiteral("SELECT ") + keys.join(u',') + u',' + id +
                                  QStringLiteral(" AS DD_LANGUAGE_ID,") + AClass.NameExpression +
                                  QStringLiteral(" AS SHORT_DESC FROM ") + base + QStringLiteral(" A");
                        else
                            all.replace(QStringLiteral("%LANG%"), id);
                        // A given select's text is a search of its own: its rows come one by one (the limit
                        // keeps the select whole) so that each text is searched once, not again for the test.
                        if (ExecSQL(QStringLiteral("INSERT INTO ") + AClass.Table + u'(' + cols.join(u',') +
                                    QStringLiteral(") SELECT * FROM (") + all +
                                    (ASelect.isEmpty() ? QString() : QStringLiteral(" LIMIT -1")) +
                                    QStringLiteral(") WHERE +SHORT_DESC IS NOT NULL AND +SHORT_DESC <> ''")) != rows)
                            complete = false;
                        Info(QStringLiteral("total No of records written: ") + N(rows));
                        continue;
                    }
                    QString sql = select;
                    sql.replace(QStringLiteral("%LANG%"), id);
                    Status(QStringLiteral("open select and fetch rows"));
                    const QString work =
                        WorkTable(QStringLiteral("TALVEX_CLEANUP_TEXTS"), QStringLiteral("AS ") + sql);
                    Info(QStringLiteral("source opened and rows fetched"));
                    const qint64 rows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + work);
                    if (ExecSQL(QStringLiteral("INSERT INTO ") + AClass.Table + u'(' + cols.join(u',') +
                                QStringLiteral(") SELECT * FROM ") + work +
                                QStringLiteral(" WHERE SHORT_DESC IS NOT NULL AND SHORT_DESC <> ''")) != rows)
                        complete = false;
                    ExecSQL(QStringLiteral("DROP TABLE ") + work);
                    Info(QStringLiteral("total No of records written: ") + N(rows));
                }
            } catch (...) {
                if (tx)
                    try {
                        // SQLite undid the failing statement alone.
                        tx->Commit();
                    } catch (...) {
                        // The failure that brought us here is the one to report.
                    }
                throw;
            }
            if (tx)
                tx->Commit();
            Status({});
            return;
        }
        TRepoCleanUpRow row(AClass.EntObjClass, cols);
        auto stmts = NewRepoSizedArrayStmts();
        const int textCol = static_cast<int>(cols.size()) - 1;
        for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
            const QString id = TalvexQuoted(lang->LanguageIDRepo);
            QString sql = select;
            sql.replace(QStringLiteral("%LANG%"), id);
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpTransaction tx(Repo());
            qint64 rows = 0;
            {
                TRepoCleanUpReader r(Repo(), sql, 1000, true);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    for (int i = 0; i < r.ColumnCount() && i < cols.size(); ++i)
                        row.Set(i, r.Value(i));
                    if (!row.Get(textCol).toString().isEmpty())
                        stmts->DBWriteDirect(row.Obj(), TEntityObjDBWriteMode::objdbInsert);
                    if (rows % 10000 == 0)
                        Status(QStringLiteral("Language: ") + id + QStringLiteral(" write record: ") + N(rows) + u'/' +
                               N(r.Fetched()));
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            tx.Commit();
            Info(QStringLiteral("total No of records written: ") + N(rows));
        }
        Status({});
    });
    return complete;
}

// Whether the description table holds a row in the language (the quoted AId), compared as the selects that fill
// descriptions compare it: where it holds none, every row of the base table lacks its description there.
bool TRepoCleanUp::DescsInLanguage(const TRepoCleanUpDescClass& AClass, const QString& AId)
{
    return ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + AClass.Table +
                       QStringLiteral(" DSC WHERE DSC.DD_LANGUAGE_ID=") + AId + u')') != 0;
}

// Whether a row of the description's base table lacks its description in one of the repository's languages:
// each select that fills descriptions takes only such rows. Once a repository has been reorganised, none is
// missing, and this one read of the base table (each row's descriptions found by one search on the key, the
// languages checked on the rows found) costs less than the search per language of the selects.
bool TRepoCleanUp::DescriptionsMissing(const TRepoCleanUpDescClass& AClass, const QStringList& AKeys)
{
    QStringList ids;
    for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
        const QString id = TalvexQuoted(lang->LanguageIDRepo);
        if (!ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        return false;
    QStringList cond;
    for (const QString& k : AKeys)
        cond << QStringLiteral("DSC.") + k + QStringLiteral("=A.") + k;
    const QString base = BaseTableOf(AClass);
    // The unary plus keeps SQLite from searching the key once per language.
    return ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + base +
                       QStringLiteral(" A WHERE (SELECT COUNT(*) FROM ") + AClass.Table + QStringLiteral(" DSC WHERE ") +
                       cond.join(QStringLiteral(" AND ")) + QStringLiteral(" AND +DSC.DD_LANGUAGE_ID IN (") +
                       ids.join(u',') + QStringLiteral(")) < ") + N(ids.size()) + u')') != 0;
}

void TRepoCleanUp::FieldDescsFromDataElements()
{
    if (SetBased() && FFieldDescsComplete) {
        // Proven by the mode before: no field lacks a description, so the copy finds nothing to write.
        SubStep(QStringLiteral("DD_FIELD_DESC: fill empty descriptions with DD_DATAELEMENT descriptions"), [this] {
            Status(QStringLiteral("open select and fetch rows"));
            for (qsizetype l = 0; l < RepoLanguageIds().size(); ++l) {
                Info(QStringLiteral("source opened and rows fetched"));
                Info(QStringLiteral("total No of records written: 0"));
            }
            Status({});
        });
        return;
    }
    if (SetBased() && FieldDescsFromDataElementsByMerge())
        return;
    // On SQLite the data element's text comes by a join on its key (at most one row per field and
    // language), which SQLite runs with a third less work than the same lookup as a scalar subquery.
    const bool complete = TextsForAllLanguages(
        RepoCleanUpDescClass(QStringLiteral("DD_FIELD_DESC")),
        SetBased()
            ? QStringLiteral(
                  "SELECT A.DD_TABLENAME,A.DD_FIELDNAME,%LANG% AS DD_LANGUAGE_ID,DEDESC.SHORT_DESC AS SHORT_DESC FROM "
                  "DD_FIELD A LEFT JOIN DD_DATAELEMENT_DESC DEDESC ON DEDESC.DD_DATAELEMENTNAME=A.DD_DATAELEMENTNAME "
                  "AND DEDESC.DD_LANGUAGE_ID=%LANG% WHERE NOT EXISTS (SELECT DD_TABLENAME FROM DD_FIELD_DESC DSC "
                  "WHERE DSC.DD_TABLENAME = A.DD_TABLENAME AND DSC.DD_FIELDNAME = A.DD_FIELDNAME AND "
                  "DSC.DD_LANGUAGE_ID=%LANG%)")
            : QStringLiteral("SELECT A.DD_TABLENAME,A.DD_FIELDNAME,%LANG% AS DD_LANGUAGE_ID,(SELECT SHORT_DESC FROM "
                             "DD_DATAELEMENT_DESC DEDESC WHERE A.DD_DATAELEMENTNAME=DEDESC.DD_DATAELEMENTNAME AND "
                             "DEDESC.DD_LANGUAGE_ID=%LANG%) AS SHORT_DESC FROM DD_FIELD A WHERE NOT EXISTS (SELECT "
                             "DD_TABLENAME FROM DD_FIELD_DESC DSC WHERE DSC.DD_TABLENAME = A.DD_TABLENAME AND "
                             "DSC.DD_FIELDNAME = A.DD_FIELDNAME AND DSC.DD_LANGUAGE_ID=%LANG%)"),
        QStringLiteral("DD_FIELD_DESC: fill empty descriptions with DD_DATAELEMENT descriptions"));
    FFieldDescsComplete = complete;
}

// The field descriptions a SQLite repository lacks, found by one merge of the fields' key index with the
// descriptions' key index (both in the same order): for each field the languages it has a description in.
// The data elements' texts are read once into memory (a search of the data-element descriptions' key for
// every field and language costs several times the insert itself). Then per language one INSERT ... SELECT
// over the fields in rowid order (the order the select of the row way reads them) writes the data element's
// text for each field that lacked one, a SQL function answering from memory; the number of fields that lacked
// one is the count logged, as the row way counts its select's rows. Not taken (false) where languages repeat
// or are too many for the merge's bit per language.
bool TRepoCleanUp::FieldDescsFromDataElementsByMerge()
{
    QStringList ids;
    for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
        const QString id = lang->LanguageIDRepo;
        if (ids.contains(id))
            return false;
        ids << id;
    }
    if (ids.size() > 32)
        return false;
    bool complete = true;
    bool textsFilled = false;
    SubStep(QStringLiteral("DD_FIELD_DESC: fill empty descriptions with DD_DATAELEMENT descriptions"), [&] {
        Status(QStringLiteral("open select and fetch rows"));
        TRepoCleanUpTransaction tx(Repo());
        std::vector<QByteArray> idUtf8;
        for (const QString& id : ids)
            idUtf8.push_back(id.toUtf8());
        // The first two columns of a cursor's row (valid until its next step), compared as the indexes order
        // them (binary collation): texts before blobs, bytes as unsigned.
        struct TKey
        {
            bool Blob[2];
            std::string_view Bytes[2];
            void Load(const DacSQLiteCursor& ACursor)
            {
                for (int c = 0; c < 2; ++c) {
                    Blob[c] = ACursor.IsBlob(c);
                    Bytes[c] = BytesOf(ACursor.Blob(c));
                }
            }
            int Compare(const TKey& AOther) const
            {
                for (int c = 0; c < 2; ++c) {
                    if (Blob[c] != AOther.Blob[c])
                        return Blob[c] ? 1 : -1;
                    if (const int r = Bytes[c].compare(AOther.Bytes[c]); r != 0)
                        return r;
                }
                return 0;
            }
        };
        // Each field's rowid and the languages it has a description in, one bit each. Room for as many fields
        // as the rowids span (up to a limit): grown step by step, the array is copied and touched anew
        // several times over.
        TFieldLanguages has;
        {
            DacSQLiteCursor c(Repo().Dac(), QStringLiteral("SELECT (SELECT MAX(rowid) FROM DD_FIELD)-(SELECT "
                                                           "MIN(rowid) FROM DD_FIELD)+1"));
            if (c.Next() && !c.IsNull(0))
                has.reserve(static_cast<size_t>(std::clamp<qint64>(c.Int64(0), 0, qint64(1) << 23)));
        }
        std::vector<qint64> missing(static_cast<size_t>(ids.size()), 0);
        qint64 descRows = 0;
        const bool withNames = (FUniqueNamesFollow || FFieldDescNamesFollowInMode) &&
                               RepoCleanUpDescClass(QStringLiteral("DD_FIELD_DESC")).UniqueLogicalNames;
        // Where the unique names follow in this mode, each field's rowid and the number of its table (tables
        // numbered as the key order meets them), so that the names written can be shown to be final; cleared
        // where a table name is not a text of ASCII (other bytes may decode to equal texts) or the read does not
        // come in the binary order.
        const bool mayProveNames = withNames && FFieldDescNamesFollowInMode;
        std::vector<std::pair<qint64, qint32>> tableOf;
        bool tablesNumbered = mayProveNames;
        // Each field's data element by the field's place in rowid order (-1: none, or no text in any
        // language) and the text of each data element in each language (null: none, or empty): the first
        // row in rowid order where a key repeats, as the search on the key finds it.
        const size_t langs = idUtf8.size();
        std::vector<qint32> elementOf;
        std::vector<QByteArray> texts;
        // Where no field has a description yet, there is nothing to merge the fields with: one read of the
        // fields in rowid order gives each one's rowid, table and data element, instead of a read of their key
        // index and one of their data elements' index (the table numbered by its bytes: only equal numbers
        // count).
        const bool readOnce = ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_FIELD_DESC)")) == 0;
        TElementNumbers elements;
        if (readOnce) {
            DacSQLiteCursor f(Repo().Dac(), QStringLiteral("SELECT rowid,DD_TABLENAME,DD_DATAELEMENTNAME FROM "
                                                           "DD_FIELD ORDER BY rowid"));
            TTextNumbers tables;
            std::string key;
            // A table's fields mostly follow one another: the table of the row before is tried first.
            qint32 lastTable = -1;
            while (f.Next()) {
                const qint64 rowid = f.Int64(0);
                if (tablesNumbered) {
                    const std::string_view table = BytesOf(f.Blob(1));
                    if (f.IsNull(1) || f.IsBlob(1) || !IsAscii(table)) {
                        tablesNumbered = false;
                        tableOf = {};
                    } else {
                        if (lastTable < 0 || tables.Text(lastTable) != table) {
                            bool unused = false;
                            lastTable = tables.Number(table, TTextNumbers::Hash(table), unused);
                        }
                        tableOf.emplace_back(rowid, lastTable);
                    }
                }
                has.emplace_back(rowid, 0);
                elementOf.push_back(ElementNumber(f, 2, elements, key));
            }
            std::fill(missing.begin(), missing.end(), static_cast<qint64>(has.size()));
        } else {
            DacSQLiteCursor f(Repo().Dac(), QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME,rowid FROM DD_FIELD "
                                                           "ORDER BY DD_TABLENAME,DD_FIELDNAME"));
            DacSQLiteCursor d(Repo().Dac(), QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID FROM "
                                                           "DD_FIELD_DESC ORDER BY DD_TABLENAME,DD_FIELDNAME"));
            TKey fieldKey, descKey;
            const auto nextDesc = [&] {
                const bool more = d.Next();
                if (more) {
                    descKey.Load(d);
                    ++descRows;
                }
                return more;
            };
            bool moreD = nextDesc();
            std::string lastTable;
            qint32 tables = -1;
            while (f.Next()) {
                fieldKey.Load(f);
                if (tablesNumbered) {
                    const std::string_view table = fieldKey.Bytes[0];
                    // Each table's fields one after the other, as the binary order of the key gives them.
                    if (f.IsNull(0) || fieldKey.Blob[0] || !IsAscii(table) || (tables >= 0 && table < lastTable)) {
                        tablesNumbered = false;
                        tableOf = {};
                    } else {
                        if (tables < 0 || table != lastTable) {
                            lastTable.assign(table);
                            ++tables;
                        }
                        tableOf.emplace_back(f.Int64(2), tables);
                    }
                }
                quint32 mask = 0;
                while (moreD && descKey.Compare(fieldKey) < 0)
                    moreD = nextDesc();
                for (; moreD && descKey.Compare(fieldKey) == 0; moreD = nextDesc())
                    if (!d.IsNull(2) && !d.IsBlob(2))
                        for (size_t i = 0; i < idUtf8.size(); ++i)
                            if (d.Utf8(2) == QByteArrayView(idUtf8[i]))
                                mask |= 1u << i;
                has.emplace_back(f.Int64(2), mask);
                for (size_t i = 0; i < idUtf8.size(); ++i)
                    if (!(mask & (1u << i)))
                        ++missing[i];
            }
        }
        // The read once, in rowid order, gives both in order already (the read in key order does not): a check in
        // one pass instead of a sort.
        const auto sortUnlessSorted = [](auto& AVector) {
            if (!std::is_sorted(AVector.begin(), AVector.end()))
                std::sort(AVector.begin(), AVector.end());
        };
        sortUnlessSorted(has);
        sortUnlessSorted(tableOf);
        const bool anyMissing = std::any_of(missing.begin(), missing.end(), [](qint64 A) { return A > 0; });
        if (anyMissing && readOnce)
            DataElementTextsOf(Repo().Dac(), elements, idUtf8, texts);
        else if (anyMissing && !DataElementTextsByMerge(Repo().Dac(), has, idUtf8, elementOf, texts))
            DataElementTextsByHash(Repo().Dac(), has, idUtf8, elementOf, texts);
        // Into an empty table only texts that are not empty are written: with no text a single blank either, no
        // row the copy writes is one the update of empty texts would replace.
        const bool noBlankText = std::none_of(texts.begin(), texts.end(), [](const QByteArray& AText) {
            return AText.size() == 1 && AText.front() == ' ';
        });
        // The rows come in the fields' rowid order, not in the descriptions' key order, and each language's
        // rows land between the ones before: where they are at least as many as the rows there are, the key
        // index is built once after the inserts instead of being kept up to date row by row (the rows are
        // unique by construction: only keys that are missing are written). Kept up to date instead, the index
        // of rows written a table at a time costs as little in the copy but leaves its pages half full, which
        // the names and the commit that follow pay for more than the build.
        const qint64 toWrite = std::accumulate(missing.begin(), missing.end(), qint64(0));
        TKeyIndexRebuild keyIndex(Repo(), RepoCleanUpDescClass(QStringLiteral("DD_FIELD_DESC")),
                                  toWrite > 0 && toWrite >= descRows);
        std::unique_ptr<TLogicalNameMaker> maker = withNames ? std::make_unique<TLogicalNameMaker>() : nullptr;
        std::unique_ptr<TCopyTexts> packed;
        if (anyMissing) {
            packed = std::make_unique<TCopyTexts>(has, elementOf, texts, langs, maker.get());
            std::vector<QByteArray>().swap(texts);
        }
        for (int l = 0; l < ids.size(); ++l) {
            const size_t li = static_cast<size_t>(l);
            Info(QStringLiteral("source opened and rows fetched"));
            qint64 inserted = 0;
            if (missing[li] > 0) {
                // The fields come in rowid order: the last position answered is tried first. The place in
                // texts of the text a field gets; -1 for none.
                size_t hint = 0;
                const quint32 bit = 1u << li;
                const auto textOf = [&](qint64 ARowId) -> qint64 {
                    if (hint >= has.size() || has[hint].first != ARowId) {
                        if (hint + 1 < has.size() && has[hint + 1].first == ARowId) {
                            ++hint;
                        } else {
                            const auto p =
                                std::lower_bound(has.begin(), has.end(), std::pair<qint64, quint32>(ARowId, 0));
                            if (p == has.end() || p->first != ARowId)
                                return -1;
                            hint = static_cast<size_t>(p - has.begin());
                        }
                    }
                    if (has[hint].second & bit || elementOf[hint] < 0)
                        return -1;
                    const size_t t = static_cast<size_t>(elementOf[hint]) * langs + li;
                    return packed->Has(t) ? static_cast<qint64>(t) : -1;
                };
                DacSQLiteTextFunction text(Repo().Dac(), QStringLiteral("TALVEX_CLEANUP_DE_TEXT"),
                                           [&](qint64 ARowId) -> QByteArrayView {
                                               const qint64 t = textOf(ARowId);
                                               if (t < 0)
                                                   return {};
                                               return packed->Text(static_cast<size_t>(t));
                                           });
                // When the unique names follow in this run, each row gets its description's name at once,
                // as the names pass gives it before it looks for duplicates: the pass then writes only the
                // renamed ones instead of growing every row. Worked out once per text.
                DacSQLiteTextFunction name(Repo().Dac(), QStringLiteral("TALVEX_CLEANUP_DE_NAME"),
                                           [&](qint64 ARowId) -> QByteArrayView {
                                               const qint64 t = textOf(ARowId);
                                               if (t < 0)
                                                   return {};
                                               return packed->Name(static_cast<size_t>(t));
                                           });
                // Where every field gets a text, the select's test for one would pass every row: left out, the
                // text is asked once a row instead of twice.
                bool everyFieldTexted = true;
                for (size_t i = 0; everyFieldTexted && i < has.size(); ++i)
                    everyFieldTexted = textOf(has[i].first) >= 0;
                hint = 0;
                // The fields in rowid order, as the select of the row way reads them.
                inserted = ExecSQL(
                    QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC") +
                    (withNames ? QStringLiteral(",LOGICAL_UNIQUENAME") : QString()) +
                    QStringLiteral(") SELECT A.DD_TABLENAME,A.DD_FIELDNAME,") + TalvexQuoted(ids.at(l)) +
                    QStringLiteral(",TALVEX_CLEANUP_DE_TEXT(A.rowid)") +
                    (withNames ? QStringLiteral(",TALVEX_CLEANUP_DE_NAME(A.rowid)") : QString()) +
                    QStringLiteral(" FROM DD_FIELD A ") +
                    (everyFieldTexted ? QString()
                                      : QStringLiteral("WHERE TALVEX_CLEANUP_DE_TEXT(A.rowid) IS NOT NULL ")) +
                    QStringLiteral("ORDER BY A.rowid"));
            }
            if (inserted != missing[li])
                complete = false;
            Info(QStringLiteral("total No of records written: ") + N(missing[li]));
        }
        keyIndex.Build();
        // Written into an empty table, every row complete, with names of which no two are twins and no text
        // the update of empty texts would replace: the unique-name pass would read every row and change none.
        if (complete && descRows == 0 && tablesNumbered && packed && tableOf.size() == has.size() &&
            NoTwinsAmongCopiedNames(*packed, tableOf, elementOf, langs)) {
            FFieldDescNamesFinal =
                TFinalNames{toWrite, ScalarCount(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM DD_FIELD_DESC"))};
        }
        tx.Commit();
        textsFilled = complete && readOnce && descRows == 0 && noBlankText;
        Status({});
    });
    FFieldDescsComplete = complete;
    FFieldDescTextsFilled = complete && textsFilled;
    return true;
}

QStringList TRepoCleanUp::RepoLanguageIds() const
{
    QStringList ids;
    for (const auto& lang : TalvexRepoSetting->RepoLanguages())
        ids << lang->LanguageIDRepo;
    return ids;
}

namespace {

// What keeps the proof on the connection: a temporary table of one row and the triggers that empty it.
const QLatin1String FieldDescsProofTable("TALVEX_FIELD_DESCS_PROOF");
// The fields a change may have left without a description, as the triggers note them (a field may come more
// than once).
const QLatin1String FieldDescsTouchedTable("TALVEX_FIELD_DESCS_TOUCHED");
// The trigger that voids the proof's word that no description holds an empty text once a text changes.
const QLatin1String FieldDescsTextTrigger("TALVEX_FDP_DESC_TEXT");
// Each trigger's name and the change it watches: every change after which a field may lack a description.
// A description inserted is watched too, as an INSERT OR REPLACE may delete another row on its way. Keys: the
// field (table and field name) such a change may have left without a description; a description inserted is
// looked at before the insert, for the row its rowid would replace (a row replaced on the key leaves the new one
// in its place).
struct TFieldDescsProofTrigger
{
    const char* Name;
    const char* Event;
    const char* Keys;
    const char* Also; // a further statement after the field is noted
};
// Where each trigger notes one field, the proof goes once the fields noted outgrow its room (the insert's rowid
// counts them); a description inserted notes one only where it replaces a row by rowid, and marks the proof.
constexpr const char* FieldDescsRoomCheck = "DELETE FROM TALVEX_FIELD_DESCS_PROOF WHERE ROOM < last_insert_rowid();";
const TFieldDescsProofTrigger FieldDescsProofTriggers[] = {
    {"TALVEX_FDP_FIELD_INS", "AFTER INSERT ON DD_FIELD", "SELECT NEW.DD_TABLENAME, NEW.DD_FIELDNAME",
     FieldDescsRoomCheck},
    {"TALVEX_FDP_FIELD_KEY", "AFTER UPDATE OF DD_TABLENAME,DD_FIELDNAME ON DD_FIELD",
     "SELECT NEW.DD_TABLENAME, NEW.DD_FIELDNAME", FieldDescsRoomCheck},
    {"TALVEX_FDP_DESC_INS", "BEFORE INSERT ON DD_FIELD_DESC",
     "SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD_DESC WHERE rowid = NEW.rowid",
     "UPDATE TALVEX_FIELD_DESCS_PROOF SET INSERTED = 1 WHERE INSERTED = 0;"},
    {"TALVEX_FDP_DESC_DEL", "AFTER DELETE ON DD_FIELD_DESC", "SELECT OLD.DD_TABLENAME, OLD.DD_FIELDNAME",
     FieldDescsRoomCheck},
    {"TALVEX_FDP_DESC_KEY", "AFTER UPDATE OF DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID ON DD_FIELD_DESC",
     "SELECT OLD.DD_TABLENAME, OLD.DD_FIELDNAME", FieldDescsRoomCheck}};

qint64 DataVersion(DacConnection& AConnection)
{
    DacSQLiteCursor c(AConnection, QStringLiteral("PRAGMA main.data_version"));
    return c.Next() ? c.Int64(0) : -1;
}

} // namespace

// The check for fields without a description reads every field and every description (over a second
// at 2,000,000 fields); right after a copy or fill that left none without one, the reorganisation that
// follows would find nothing. So such a mode leaves its proof on the SQLite connection, in temporary objects
// only this connection sees: a table of one row holding the languages and the connection's data version,
// and triggers that watch every change after which a field may lack a description (a field inserted or
// renamed, a description deleted, renamed or inserted). The next mode, whichever it is, takes the proof and
// drops it (so no trigger outlives an extraction that stopped after the copy: the next one's clearing of
// tables starts with a mode of its own); the proof stands while its row is there, all triggers are there
// (dropping either table drops its triggers), no other connection has written (the data version is unchanged)
// and the languages are the same.
//
// Steps between the two modes may add fields together with their descriptions (the logical tables of a
// warehouse), which would void the proof for a read of every field in which none lacks one. So the triggers
// note the fields such a change touches, and the proof then stands where each of them that still exists has a
// description in every language: a search of the two keys per field. Where more fields are touched than a
// quarter of the fields' rowid span (and than TouchedFieldsRoom), those searches would cost more than the read
// of all, and the proof goes (its row is deleted). Where descriptions were inserted, the proof also needs the
// schema as it was and no unique index of the descriptions but ones over field and language, as an INSERT OR
// REPLACE could otherwise take the row of another field unnoted (no delete trigger fires for it).
void TRepoCleanUp::KeepFieldDescsProof()
{
    if (!SetBased() || !DacSQLiteCursor::Handle(Repo().Dac()))
        return;
    const QString table = QStringLiteral("temp.") + FieldDescsProofTable;
    WorkTable(FieldDescsProofTable, QStringLiteral("(LANGS TEXT, DATA_VERSION INTEGER, ROOM INTEGER, SCHEMA_VERSION "
                                                   "INTEGER, INSERTED INTEGER, FILLED INTEGER)"));
    WorkTable(FieldDescsTouchedTable, QStringLiteral("(T, F)"));
    {
        // The room: a quarter of the fields' rowid span, TouchedFieldsRoom at least. A MAX and a MIN in one
        // aggregate are no search of the rowids' ends for SQLite: it reads every entry of the smallest index of
        // the fields for them (0.05 s at 420,000 fields, twice an extraction). Each end by a search of its own.
        const QString room =
            QStringLiteral("(SELECT MAX(COALESCE((SELECT MAX(rowid) FROM main.DD_FIELD)-(SELECT MIN(rowid) FROM "
                           "main.DD_FIELD)+1,0)/4,") +
            N(TouchedFieldsRoom) + QStringLiteral("))");
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?1, ?2, ") + room +
                              QStringLiteral(", ?3, 0, ?4)"));
        c.BindText(1, RepoLanguageIds().join(u'\n'));
        c.BindInt64(2, DataVersion(Repo().Dac()));
        c.BindInt64(3, ScalarCount(QStringLiteral("PRAGMA main.schema_version")));
        c.BindInt64(4, FFieldDescTextsFilled ? 1 : 0);
        c.Next();
    }
    // No empty text, as long as no description's text changes (a description inserted marks INSERTED).
    if (FFieldDescTextsFilled)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + FieldDescsTextTrigger +
                QStringLiteral(" AFTER UPDATE OF SHORT_DESC ON DD_FIELD_DESC BEGIN UPDATE ") + FieldDescsProofTable +
                QStringLiteral(" SET FILLED = 0 WHERE FILLED <> 0; END"));
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + QLatin1String(t.Name) + u' ' + QLatin1String(t.Event) +
                QStringLiteral(" WHEN EXISTS (SELECT 1 FROM ") + FieldDescsProofTable +
                QStringLiteral(") BEGIN INSERT INTO ") + FieldDescsTouchedTable + QStringLiteral(" (T, F) ") +
                QLatin1String(t.Keys) + QStringLiteral("; ") + QLatin1String(t.Also) + QStringLiteral(" END"));
}

namespace {

// What keeps the proof that no field holds a parent reference: a temporary table of one row (the connection's
// data version) and the triggers that empty it once a field gets a reference.
const QLatin1String NoReferencesProofTable("TALVEX_NO_REFERENCES_PROOF");
const char* const NoReferencesProofTriggers[][2] = {
    {"TALVEX_NRP_FIELD_INS", "AFTER INSERT ON DD_FIELD"},
    {"TALVEX_NRP_FIELD_REF", "AFTER UPDATE OF DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME ON DD_FIELD"}};

} // namespace

// A rewrite of the references that leaves no field with one (no item names a child field, as after an
// extraction without relationships), where the relationship steps follow in the same run (the caller tells),
// proves that to the rewrite right after their deletions, which would otherwise reset every field's reference
// again for nothing. The proof lives on the SQLite connection, in temporary objects only it sees: a table of one
// row holding the connection's data version, and triggers on DD_FIELD that delete the row once a field is
// inserted or updated with a reference. It stands while the row is there, both triggers are there on DD_FIELD
// (dropping DD_FIELD drops them), the connection's triggers are enabled and no other connection has written (the
// data version is unchanged). Kept by the rewrite itself, inside the run's transaction, it watches the passes
// after it and goes with the reset it stands for if that is rolled back. Every mode takes it at its start and
// drops it, but for the one the relationship steps run between the two rewrites, which writes no field.
void TRepoCleanUp::KeepNoReferencesProof()
{
    sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
    if (!SetBased() || !db || !DacSQLiteTriggersEnabled(db))
        return;
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t[0]));
    const QString table = WorkTable(NoReferencesProofTable, QStringLiteral("(DATA_VERSION INTEGER)"));
    {
        DacSQLiteCursor c(Repo().Dac(), QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?1)"));
        c.BindInt64(1, DataVersion(Repo().Dac()));
        c.Next();
    }
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("CREATE TEMP TRIGGER ") + QLatin1String(t[0]) + u' ' + QLatin1String(t[1]) +
                QStringLiteral(" WHEN NEW.DD_PARENT_TABLENAME IS NOT NULL OR NEW.DD_PARENT_FIELDNAME IS NOT NULL "
                               "BEGIN DELETE FROM ") +
                NoReferencesProofTable + QStringLiteral("; END"));
}

bool TRepoCleanUp::TakeNoReferencesProof()
{
    sqlite3* db = DacSQLiteCursor::Handle(Repo().Dac());
    if (!db)
        return false;
    QStringList triggers;
    for (const auto& t : NoReferencesProofTriggers)
        triggers << TalvexQuoted(QLatin1String(t[0]));
    if (ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name IN ('") +
                    NoReferencesProofTable + QStringLiteral("',") + triggers.join(u',') + u')') == 0)
        return false;
    bool stands =
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND "
                                   "tbl_name='DD_FIELD' AND name IN (") +
                    triggers.join(u',') + u')') == static_cast<qint64>(std::size(NoReferencesProofTriggers)) &&
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='table' AND name='") +
                    NoReferencesProofTable + u'\'') == 1 &&
        DacSQLiteTriggersEnabled(db);
    if (stands) {
        DacSQLiteCursor c(Repo().Dac(), QStringLiteral("SELECT DATA_VERSION FROM temp.") + NoReferencesProofTable);
        stands = c.Next() && !c.IsNull(0) && c.Int64(0) == DataVersion(Repo().Dac());
    }
    for (const auto& t : NoReferencesProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t[0]));
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + NoReferencesProofTable);
    return stands;
}

// Whether every unique index of the field descriptions holds table, field and language, so that a row an
// INSERT OR REPLACE takes on its way has the new row's key (or its rowid, which the triggers look at).
bool TRepoCleanUp::ReplaceKeepsField()
{
    return ScalarCount(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list('DD_FIELD_DESC','main') L WHERE "
                                      "L.\"unique\" AND (SELECT COUNT(*) FROM pragma_index_info(L.name,'main') I WHERE "
                                      "I.name IN ('DD_TABLENAME','DD_FIELDNAME','DD_LANGUAGE_ID')) < 3")) == 0;
}

QStringList TRepoCleanUp::TakeFieldDescsProof(bool& ATextsFilled)
{
    ATextsFilled = false;
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return {};
    QStringList triggers;
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        triggers << TalvexQuoted(QLatin1String(t.Name));
    if (ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name IN ('") + FieldDescsProofTable +
                    QStringLiteral("','") + FieldDescsTouchedTable + QStringLiteral("','") + FieldDescsTextTrigger +
                    QStringLiteral("',") + triggers.join(u',') + u')') == 0)
        return {};
    const qint64 present =
        ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND name IN (") +
                    triggers.join(u',') + u')');
    const auto exists = [this](const QLatin1String& ATable) {
        return ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='table' AND name='") +
                           ATable + u'\'') > 0;
    };
    QStringList langs;
    bool stands = false;
    bool filled = false;
    qint64 room = 0;
    if (exists(FieldDescsProofTable)) {
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("SELECT LANGS,DATA_VERSION,ROOM,SCHEMA_VERSION,INSERTED,FILLED FROM temp.") +
                              FieldDescsProofTable);
        if (c.Next() && !c.IsNull(0)) {
            // No description inserted and no text changed since, the trigger that watches the texts still there.
            filled = c.Int64(5) != 0 && c.Int64(4) == 0 &&
                     ScalarCount(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND "
                                                "name='") +
                                 FieldDescsTextTrigger + u'\'') == 1;
            langs = c.Str(0).split(u'\n');
            stands = present == static_cast<qint64>(std::size(FieldDescsProofTriggers)) &&
                     c.Int64(1) == DataVersion(Repo().Dac());
            // Descriptions inserted: a row an INSERT OR REPLACE took on its way is noted by its rowid; one taken
            // on a unique index without the field's key would not be, so there must be none, now and (the
            // schema unchanged) since the proof was kept.
            if (stands && c.Int64(4) != 0)
                stands = c.Int64(3) == ScalarCount(QStringLiteral("PRAGMA main.schema_version")) &&
                         ReplaceKeepsField();
            room = c.Int64(2);
        }
    }
    // The fields the changes since touched, within the room: each that still exists has a description in
    // every language.
    if (stands) {
        stands = exists(FieldDescsTouchedTable) &&
                 ScalarCount(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM temp.") + FieldDescsTouchedTable) <=
                 room;
        QStringList ids;
        for (const QString& l : langs)
            ids << TalvexQuoted(l);
        const QString lacking =
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM (SELECT DISTINCT T, F FROM temp.") + FieldDescsTouchedTable +
            QStringLiteral(") X WHERE EXISTS (SELECT 1 FROM main.DD_FIELD A WHERE A.DD_TABLENAME = X.T AND "
                           "A.DD_FIELDNAME = X.F) AND (SELECT COUNT(DISTINCT DSC.DD_LANGUAGE_ID) FROM "
                           "main.DD_FIELD_DESC DSC WHERE DSC.DD_TABLENAME = X.T AND DSC.DD_FIELDNAME = X.F AND "
                           "+DSC.DD_LANGUAGE_ID IN (") +
            ids.join(u',') + QStringLiteral(")) < ") + N(ids.size()) + u')';
        stands = stands && ScalarCount(lacking) == 0;
    }
    for (const TFieldDescsProofTrigger& t : FieldDescsProofTriggers)
        ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(t.Name));
    ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + FieldDescsTextTrigger);
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + FieldDescsProofTable);
    ExecSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + FieldDescsTouchedTable);
    ATextsFilled = stands && filled;
    return stands ? langs : QStringList();
}

void TRepoCleanUp::ViewFieldDescsFromFieldDescs()
{
    const QString all =
        QStringLiteral("SELECT A.DD_VIEWTYPE, A.DD_VIEWNAME, A.DD_VIEWFIELDNAME, %LANG% AS DD_LANGUAGE_ID,(SELECT "
                       "SHORT_DESC FROM DD_FIELD_DESC FIDESC WHERE A.DD_TABLENAME=FIDESC.DD_TABLENAME AND "
                       "A.DD_FIELDNAME=FIDESC.DD_FIELDNAME AND FIDESC.DD_LANGUAGE_ID=%LANG%) AS SHORT_DESC FROM "
                       "DD_VIEWFIELD A");
    // A language without any view-field description yet (as after an extraction) takes every view field, so
    // its rows go in straight, without the work table the select's own read of the descriptions needs.
    // Where it left no view field without a description, the inserts for all languages that follow at once
    // take that at its word instead of looking again.
    const bool complete = TextsForAllLanguages(
        RepoCleanUpDescClass(QStringLiteral("DD_VIEWFIELD_DESC")),
        all + QStringLiteral(" WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEWFIELD_DESC DSC WHERE "
                             "DSC.DD_VIEWTYPE = A.DD_VIEWTYPE AND DSC.DD_VIEWNAME = A.DD_VIEWNAME AND "
                             "DSC.DD_VIEWFIELDNAME = A.DD_VIEWFIELDNAME AND DSC.DD_LANGUAGE_ID=%LANG%)"),
        QStringLiteral("DD_VIEWFIELD_DESC: fill empty descriptions with DD_FIELD descriptions"), all);
    FViewFieldDescsComplete = complete;
}

// ---- Unique logical names -------------------------------------------------------------------------------

struct TRepoCleanUpNameItem
{
    QStringList Key; // the whole key in key order
    QString Name;    // LOGICAL_UNIQUENAME
    QString Read;    // LOGICAL_UNIQUENAME as read, before the step renamed it
    bool ReadNull = true;
    qint64 RowId = 0;
};

// What the renaming of one description class works with: where the name value N and the language sit in
// the whole key, the positions of K (the key without N) and whether the key has more than two columns.
struct TRepoCleanUpNameRules
{
    int NamePos = 0;
    int LangKey = 0;
    bool MultiKey = false;
    std::vector<int> KPositions;

    // The order in which a pass takes its candidates: by K, then the name; N last keeps equal groups in
    // a fixed order.
    bool Before(const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) const
    {
        for (int i : KPositions)
            if (int c = A.Key.at(i).compare(B.Key.at(i)); c != 0)
                return c < 0;
        if (int c = A.Name.compare(B.Name); c != 0)
            return c < 0;
        return A.Key.at(NamePos) < B.Key.at(NamePos);
    }
    bool SameGroup(const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) const
    {
        for (int i : KPositions)
            if (A.Key.at(i) != B.Key.at(i))
                return false;
        return A.Name == B.Name;
    }
};

namespace {

// The new names of one pass's candidates, which come sorted (TRepoCleanUpNameRules::Before). The first pass appends
// "|" and the name value N (a multi-key class only the part of N that differs within its group of equal
// first key column, language and name); a later pass gives a name that equals the one before it without
// regard to case the pass number at its end. APrevious is the last name of the pass so far, so that a
// pass may be worked out in several parts. AProgress is told every 10,000th item of the grouping.
void RenameCandidates(std::vector<TRepoCleanUpNameItem>& AList, int APass, const TRepoCleanUpNameRules& ARules,
                      QString& APrevious, const std::function<void(qint64)>& AProgress = {})
{
    if (ARules.MultiKey && APass == 1) {
        size_t g = 0;
        while (g < AList.size()) {
            size_t e = g + 1;
            while (e < AList.size() && AList[e].Key.at(0) == AList[g].Key.at(0) &&
                   AList[e].Key.at(ARules.LangKey) == AList[g].Key.at(ARules.LangKey) && AList[e].Name == AList[g].Name)
                ++e;
            QString prefix = AList[g].Key.at(ARules.NamePos);
            for (size_t i = g + 1; i < e; ++i) {
                const QString& n = AList[i].Key.at(ARules.NamePos);
                int l = 0;
                while (l < prefix.size() && l < n.size() && prefix.at(l) == n.at(l))
                    ++l;
                prefix.truncate(l);
            }
            for (size_t i = g; i < e; ++i) {
                const QString rest = AList[i].Key.at(ARules.NamePos).mid(prefix.size()).left(255);
                if (rest.isEmpty())
                    AList[i].Name = TRepoCleanUp::CutToStoredLength(AList[i].Name, 59);
                else
                    AList[i].Name = TRepoCleanUp::CutToStoredLength(AList[i].Name, 59 - static_cast<int>(rest.size())) +
                                    u'|' + rest;
                if (AProgress && i % 10000 == 0 && i > 0)
                    AProgress(static_cast<qint64>(i));
            }
            g = e;
        }
        if (!AList.empty())
            APrevious = AList.back().Name;
        return;
    }
    for (TRepoCleanUpNameItem& it : AList) {
        if (APass == 1) {
            const QString& n = it.Key.at(ARules.NamePos);
            it.Name = TRepoCleanUp::CutToStoredLength(it.Name, 59 - static_cast<int>(n.size())) + u'|' + n;
        } else if (it.Name.compare(APrevious, Qt::CaseInsensitive) == 0) {
            for (int s = APass; s <= APass + 1; ++s) {
                const QString digits = QString::number(s);
                it.Name = it.Name.left(std::max<qsizetype>(0, it.Name.size() - digits.size())) + digits;
                if (it.Name != APrevious)
                    break;
            }
        }
        APrevious = it.Name;
    }
}

// The reader's row as a name item: the key in its first ANameCol columns, the name after them.
TRepoCleanUpNameItem NameItemOf(const TRepoCleanUpReader& AReader, int ANameCol)
{
    TRepoCleanUpNameItem it;
    for (int i = 0; i < ANameCol; ++i)
        it.Key << AReader.Str(i);
    it.Name = AReader.Str(ANameCol);
    it.Read = it.Name;
    return it;
}

} // namespace

void TRepoCleanUp::UniqueLogicalNames(const TRepoCleanUpDescClass& AClass, bool AEmptyTexts)
{
    const QString t = AClass.Table;
    const QStringList key = KeyColumns(AClass.EntObjClass);
    const int langPos = static_cast<int>(key.indexOf(QStringLiteral("DD_LANGUAGE_ID")));
    TRepoCleanUpNameRules rules;
    rules.NamePos = langPos - 1;
    rules.MultiKey = key.size() > 2;
    QStringList k = key; // K: the key without the name column
    k.removeAt(rules.NamePos);
    const int langInK = static_cast<int>(k.indexOf(QStringLiteral("DD_LANGUAGE_ID")));
    rules.LangKey = langInK < rules.NamePos ? langInK : langInK + 1; // position in the whole key
    for (int i = 0; i < key.size(); ++i)
        if (i != rules.NamePos)
            rules.KPositions.push_back(i);
    const QString className = AClass.ClassName;

    {
        auto o = AClass.EntObjClass->Create();
        TEntityObjSQLHelperKW::SQLDropAllIndexesIfNotInMeta(*o, &Repo());
    }
    SubStep(t + QStringLiteral(": Fill Unique Logical Name"), [&] {
        QStringList bCols = key;
        bCols << QStringLiteral("LOGICAL_UNIQUENAME");
        TRepoCleanUpRow b(AClass.EntObjClass, bCols);
        const int nameCol = static_cast<int>(key.size());
        auto stmts = NewRepoSizedArrayStmts();
        // A rejected row is left out with a warning; the names of the others are still written.
        stmts->OnParamArrayExecuteError = [this, className](TDBArrayStmtForEntObjKW& AStmt, int AOffset,
                                                            const QString& AMsg, int, TADErrorAction& AAction) {
            try {
                auto failed = AStmt.CreateEntityObjFromParams(AOffset);
                AddLog(R::ltrWarning,
                       QStringLiteral("Skip ") + className + QStringLiteral(": ") +
                           failed->AttributeValuesAsReadableText(true)
                               .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
                               .replace(u'\n', QStringLiteral(" / ")),
                       QStringLiteral("Error: ") + AMsg);
                AAction = TADErrorAction::eaSkip;
            } catch (const std::exception& e) {
                AddLog(R::ltrError,
                       QStringLiteral("Failed based on an unhandled error condition in OnParamArrayExecuteError: "
                                      "Original Error = ") +
                           TalvexQuoted(AMsg) + QStringLiteral(" / Internal Error: ") +
                           TalvexQuoted(RepoCleanUpErrorText(e)));
                AAction = TADErrorAction::eaFail;
            }
        };

        // Names from the descriptions.
        Info(QStringLiteral("Fill unique logical name from description"));
        Status(QStringLiteral("open select and fetch rows"));
        if (SetBased()) {
            Info(QStringLiteral("source opened and rows fetched"));
            // The fill from the data elements showed the names it wrote final (see there): the read of every
            // row would find no twin and change nothing, as long as no row came since.
            const std::optional<TFinalNames> proof = t == QLatin1String("DD_FIELD_DESC")
                                                         ? std::exchange(FFieldDescNamesFinal, std::nullopt)
                                                         : std::nullopt;
            if (proof &&
                ScalarCount(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM DD_FIELD_DESC")) == proof->LastRowId) {
                LogUniqueNames(proof->Rows, {}, 0, rules.MultiKey);
                return;
            }
            // Nothing is written where the read meets an empty text: the texts are updated first, as they would
            // have been before the pass, and read again.
            if (!UniqueNamesSetBased(t, key, rules, AEmptyTexts)) {
                ExecSQL(EmptyDescTextsSQL(AClass));
                UniqueNamesSetBased(t, key, rules, false);
            }
            return;
        }
        {
            TRepoCleanUpTransaction tx(Repo());
            qint64 rows = 0;
            {
                TRepoCleanUpReader r(
                    Repo(), QStringLiteral("SELECT ") + key.join(u',') + QStringLiteral(",SHORT_DESC FROM ") + t, 1000,
                    true);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    for (int i = 0; i < nameCol; ++i)
                        b.Set(i, r.Value(i));
                    b.Set(nameCol, TalvexRepoSetting->GetValidLogicalName(r.Str(nameCol)));
                    stmts->DBWriteDirect(b.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                    if (rows % 10000 == 0)
                        Status(QStringLiteral("write record No: ") + N(rows) + u'/' + N(r.Fetched()));
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            tx.Commit();
            Info(QStringLiteral("total No of records written: ") + N(rows));
            Status({});
        }

        // Duplicates.
        Info(QStringLiteral("Replace Duplicated Names"));
        const QString auxIndex = QStringLiteral("XXL") + PKIndexName(AClass.EntObjClass).mid(2);
        const auto dropAux = [&] { ExecSQL(QStringLiteral("DROP INDEX ") + auxIndex); };
        QStringList groupCols = k;
        groupCols << QStringLiteral("LOGICAL_UNIQUENAME");
        QStringList cond;
        for (const QString& c : groupCols)
            cond << QStringLiteral("G.") + c + QStringLiteral("=D.") + c;
        // The rows whose name occurs more than once within K.
        const QString candidates = QStringLiteral("SELECT ") + bCols.join(u',') + QStringLiteral(" FROM ") + t +
                                   QStringLiteral(" D ") + QStringLiteral("WHERE EXISTS ") +
                                   QStringLiteral("( SELECT LOGICAL_UNIQUENAME FROM ") + t + QStringLiteral(" G") +
                                   QStringLiteral("  WHERE ") + cond.join(QStringLiteral(" AND ")) +
                                   QStringLiteral("  GROUP BY ") + groupCols.join(u',') +
                                   QStringLiteral(" HAVING COUNT(LOGICAL_UNIQUENAME)>1)");
        for (int p = 1; p <= UniqueNamePassLimit; ++p) {
            stmts->ClearCachedStmts();
            ExecSQL(QStringLiteral("CREATE INDEX ") + auxIndex + QStringLiteral(" ON ") + t + u'(' +
                    groupCols.join(u',') + u')');
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" entered"));
            Status(QStringLiteral("open select and fetch rows"));
            std::vector<TRepoCleanUpNameItem> list;
            {
                TRepoCleanUpReader r(Repo(), candidates, 1000);
                Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" reading potential renaming candidates"));
                while (r.Next()) {
                    list.push_back(NameItemOf(r, nameCol));
                    if (list.size() % 1000 == 0)
                        Status(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" read record No: ") +
                               N(qint64(list.size())));
                }
            }
            dropAux();
            if (list.empty()) {
                Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" renaming done"));
                break;
            }
            const qint64 count = static_cast<qint64>(list.size());
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" No of potential renaming candidates found: ") +
                 N(count));
            std::sort(list.begin(), list.end(),
                      [&](const TRepoCleanUpNameItem& A, const TRepoCleanUpNameItem& B) { return rules.Before(A, B); });
            if (rules.MultiKey && p == 1)
                Info(QStringLiteral("Prepare grouping for ") + N(count) + QStringLiteral(" records"));
            QString previous;
            RenameCandidates(list, p, rules, previous, [&](qint64 AItem) {
                Status(QStringLiteral("Prepare grouping: ") + N(p) + QStringLiteral(" write record No: ") + N(AItem) +
                       u'/' + N(count - 1));
            });
            qint64 items = 0;
            for (const TRepoCleanUpNameItem& it : list) {
                ++items;
                for (int i = 0; i < nameCol; ++i)
                    b.Set(i, it.Key.at(i));
                b.Set(nameCol, it.Name);
                stmts->DBWriteDirect(b.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                if (items % 10000 == 0)
                    Status(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" write record No: ") + N(items) + u'/' +
                           N(count - 1));
            }
            stmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" total No of records written: ") + N(items));
            Status({});
        }
    });
}

// The unique names of a SQLite repository's description table worked out in memory, straight through the
// sqlite3 handle, in three reads of the table. First the descriptions in rowid order (the table's own order,
// no lookup per row): each row's name comes from its description, each distinct description's name worked
// out once and each row keeping only the number of its name. Then the key in the order of the first column
// of K (from the key index alone: in its order where the key starts with that column, else one read per value
// of it; where K's first column leads the key and few runs may hold twins, as the first read finds out, only those
// runs): every group of K lies within a run of rows equal in that column, so each run goes through all
// duplicate passes on its own, as the passes over the whole table would treat its rows (the last name of each
// pass is carried to the next run; a run without two equal names has no candidates and carries nothing); a
// row keeps the name the passes gave it where it differs from its description's. Last only the rows whose
// stored name differs from the final one are written: each by its rowid where they are few (the steps that
// insert descriptions may have written their names already), else by one UPDATE through the table in rowid
// order (a SQL function gives each row's final name). The log counts the rows and the candidates of each pass
// as the row way.
bool TRepoCleanUp::UniqueNamesSetBased(const QString& ATable, const QStringList& AKey,
                                       const TRepoCleanUpNameRules& ARules, bool AEmptyTexts)
{
    const int nameCol = static_cast<int>(AKey.size());
    const int runCol = ARules.KPositions.front();
    TRepoCleanUpTransaction tx(Repo());
    // Set where AEmptyTexts asks and a text is one the update of empty texts would replace (null, or a text
    // that compares equal to '' or ' ': a blob never does).
    bool emptyText = false;

    // The rows in rowid order and the number of each one's name; -1 for a row without description.
    std::vector<qint64> rowids;
    std::vector<qint32> nameOf;
    TNameStore names;           // number -> the name and its UTF-8 as stored
    std::vector<qint32> nameCanon;    // number -> the number of its text among the names
    // What each row holds as its name now, against its description's name: -1 the same, -2 null where that
    // is not, -3 a value no name equals (a blob), else its number in storedTexts. Only the rows whose final
    // name differs are written; where the steps that inserted the rows wrote their names already, those are
    // only the renamed duplicates.
    std::vector<qint32> storedOf;
    std::vector<std::string> storedTexts;
    // Whether any row holds a name already: after an extraction none does, and then every row whose new
    // name is not null is a row the UPDATE changes, which it need not ask again row by row.
    bool anyNamed = false;
    // Where the first column of K leads the key, the first read also screens the runs (the rows of one value
    // of that column) for twins: a row with a name stands for its K (the numbers of K's values, numbered by
    // their bytes) and the number of its name's text (names equal as texts share it; K values of ASCII are
    // equal as texts where their bytes are), and a run has twins only where one of these comes twice. A run
    // with a K value beyond ASCII counts as one that may have twins. The read in key order then takes only those
    // runs, each by its value in the order the full read would meet them; the others, nearly all, would find
    // no twin and leave every name as it is.
    const bool screen = runCol == 0;
    struct TRunValue
    {
        std::string Value; // a mark of its type (null, text, blob, as SQLite orders them) and its bytes
        qint64 Rows = 0;
        bool MayHaveTwins = false;
    };
    std::vector<TRunValue> runValues;
    // Each K's run, by the number of the K.
    std::vector<qint32> runOfK;
    // Per named row with a K of ASCII: the number of its K (high half) and of its name's text (low half).
    std::vector<quint64> named;
    QStringList kColumns;
    for (int k : ARules.KPositions)
        kColumns << AKey.at(k);
    {
        // Per K column: its values numbered by their bytes (a null as an empty text), whether each is of ASCII,
        // and the value of the row before, which most rows repeat.
        struct TKColumn
        {
            TTextNumbers Numbers;
            std::vector<char> Ascii;
            std::string Last;
            qint32 LastNumber = -1;
        };
        std::vector<TKColumn> kValues(screen ? static_cast<size_t>(kColumns.size()) : 0);
        // The numbers of K: per column after the first and per K of the columns before it (the run's value for
        // the second), the values that follow it and the number of the K they make.
        std::vector<std::vector<std::vector<std::pair<qint32, qint32>>>> kNext(
            screen ? static_cast<size_t>(kColumns.size()) : 0);
        struct TRowK
        {
            qint32 K;
            bool Ascii;
        };
        std::vector<TRowK> batchK;
        // Names equal as texts have equal bytes: the names' numbers among themselves by their bytes.
        TTextNumbers canonOf;
        TLogicalNameMaker maker;
        TTextNumbers numberOf; // description -> number
        // The rows come in batches: each one's slot is asked for while the batch is read, and looked up
        // after it, when it is likely in the cache.
        constexpr size_t batchRows = 256;
        std::string batchBytes;
        std::vector<std::pair<size_t, qint32>> batch; // offset in batchBytes and length (-1: null)
        std::vector<std::pair<size_t, qint32>> stored; // the same for the stored name (-2: a blob)
        std::vector<size_t> hashes;
        const auto lookUp = [&] {
            for (size_t i = 0; i < batch.size(); ++i) {
                const auto& [at, length] = batch[i];
                qint32 n = -1;
                if (length >= 0) {
                    const std::string_view bytes(batchBytes.data() + at, static_cast<size_t>(length));
                    bool isNew = false;
                    n = numberOf.Number(bytes, hashes[i], isNew);
                    if (isNew) {
                        QString name;
                        QByteArray utf8;
                        maker.MakeBytes(bytes, name, utf8);
                        // Null for a name of ASCII: its text is made from its bytes where a run needs it.
                        // Names equal as texts share one number (-1: empty), which decides whether a run has
                        // twins (names that differ only in unpaired surrogates would share one: the run is then
                        // searched for twins as texts, which finds none).
                        bool unused = false;
                        const std::string_view u(utf8.constData(), static_cast<size_t>(utf8.size()));
                        nameCanon.push_back(utf8.isEmpty() ? -1 : canonOf.Number(u, TTextNumbers::Hash(u), unused));
                        names.Add(std::move(name), std::move(utf8));
                    }
                }
                nameOf.push_back(n);
                if (screen) {
                    const TRowK& k = batchK[i];
                    const qint32 canon = n < 0 ? -1 : nameCanon[static_cast<size_t>(n)];
                    if (canon >= 0) {
                        if (!k.Ascii)
                            runValues[static_cast<size_t>(runOfK[static_cast<size_t>(k.K)])].MayHaveTwins = true;
                        else
                            named.push_back(static_cast<quint64>(static_cast<quint32>(k.K)) << 32 |
                                            static_cast<quint32>(canon));
                    }
                }
                const QByteArrayView base = n < 0 ? QByteArrayView() : names.Utf8(n);
                const auto& [sAt, sLength] = stored[i];
                if (sLength == -1) {
                    storedOf.push_back(base.isNull() ? -1 : -2);
                } else if (sLength == -2) {
                    storedOf.push_back(-3);
                } else {
                    const std::string_view now(batchBytes.data() + sAt, static_cast<size_t>(sLength));
                    if (!base.isNull() && now == BytesOf(base)) {
                        storedOf.push_back(-1);
                    } else {
                        storedOf.push_back(static_cast<qint32>(storedTexts.size()));
                        storedTexts.emplace_back(now);
                    }
                }
            }
            batch.clear();
            stored.clear();
            batchBytes.clear();
            hashes.clear();
            batchK.clear();
        };
        DacSQLiteCursor cursor(Repo().Dac(), QStringLiteral("SELECT rowid,SHORT_DESC,LOGICAL_UNIQUENAME") +
                                                 (screen ? u',' + kColumns.join(u',') : QString()) +
                                                 QStringLiteral(" FROM ") + ATable + QStringLiteral(" ORDER BY rowid"));
        TRowCells read(cursor, 1, 3 + (screen ? static_cast<int>(kColumns.size()) : 0));
        {
            // Room for every row the rowids span (up to a limit), instead of arrays grown step by step.
            DacSQLiteCursor span(Repo().Dac(), QStringLiteral("SELECT (SELECT MAX(rowid) FROM ") + ATable +
                                                   QStringLiteral(")-(SELECT MIN(rowid) FROM ") + ATable +
                                                   QStringLiteral(")+1"));
            if (span.Next() && !span.IsNull(0)) {
                const size_t rows = static_cast<size_t>(std::clamp<qint64>(span.Int64(0), 0, qint64(1) << 23));
                rowids.reserve(rows);
                nameOf.reserve(rows);
                storedOf.reserve(rows);
                // As many names as rows at most: the room a table of repeated texts leaves unused is never
                // touched.
                names.Reserve(rows);
                nameCanon.reserve(rows);
            }
        }
        while (cursor.Next()) {
            read.Load();
            rowids.push_back(cursor.Int64(0));
            if (screen) {
                TRowK k{-1, true};
                qint64 kNumber = -1;
                for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
                    TKColumn& col = kValues[static_cast<size_t>(c)];
                    const bool null = read.IsNull(3 + c);
                    // The run's value keeps its type, as the read by value binds it; the others count as bytes.
                    const char mark = c > 0 ? '\x01' : null ? '\x00' : read.IsBlob(3) ? '\x02' : '\x01';
                    const std::string_view bytes = null ? std::string_view() : read.Utf8(3 + c);
                    if (col.LastNumber < 0 || col.Last.size() != bytes.size() + 1 || col.Last[0] != mark ||
                        std::string_view(col.Last).substr(1) != bytes) {
                        col.Last.assign(1, mark);
                        col.Last.append(bytes);
                        bool isNew = false;
                        col.LastNumber = col.Numbers.Number(col.Last, TTextNumbers::Hash(col.Last), isNew);
                        if (isNew) {
                            col.Ascii.push_back(IsAscii(bytes));
                            if (c == 0)
                                runValues.push_back({col.Last, 0, false});
                        }
                    }
                    const qint32 v = col.LastNumber;
                    if (!col.Ascii[static_cast<size_t>(v)])
                        k.Ascii = false;
                    if (c == 0) {
                        ++runValues[static_cast<size_t>(v)].Rows;
                        kNumber = v;
                        if (kColumns.size() == 1) {
                            k.K = v;
                            if (runOfK.size() <= static_cast<size_t>(v))
                                runOfK.resize(static_cast<size_t>(v) + 1, v);
                        }
                        continue;
                    }
                    // K so far: the run's value (c == 1) or the number of the K of the columns before; the
                    // numbers of its continuations by this column's value, in a list per K so far.
                    auto& level = kNext[static_cast<size_t>(c)];
                    if (level.size() <= static_cast<size_t>(kNumber))
                        level.resize(static_cast<size_t>(kNumber) + 1);
                    std::vector<std::pair<qint32, qint32>>& next = level[static_cast<size_t>(kNumber)];
                    auto it = std::find_if(next.begin(), next.end(),
                                           [v](const std::pair<qint32, qint32>& P) { return P.first == v; });
                    if (it == next.end()) {
                        next.emplace_back(v, static_cast<qint32>(runOfK.size()));
                        it = next.end() - 1;
                        runOfK.push_back(c == 1 ? static_cast<qint32>(kNumber) : runOfK[static_cast<size_t>(kNumber)]);
                    }
                    kNumber = it->second;
                    k.K = it->second;
                }
                batchK.push_back(k);
            }
            if (AEmptyTexts && (read.IsNull(1) ||
                                (!read.IsBlob(1) && (read.Utf8(1).empty() || read.Utf8(1) == std::string_view(" "))))) {
                emptyText = true;
                break;
            }
            if (read.IsNull(1)) {
                batch.emplace_back(0, -1);
                hashes.push_back(0);
            } else {
                const std::string_view bytes = read.Utf8(1);
                batch.emplace_back(batchBytes.size(), static_cast<qint32>(bytes.size()));
                batchBytes.append(bytes);
                hashes.push_back(TTextNumbers::Hash(bytes));
                numberOf.Prefetch(hashes.back());
            }
            if (read.IsNull(2)) {
                stored.emplace_back(0, -1);
            } else {
                anyNamed = true;
                if (read.IsBlob(2)) {
                    stored.emplace_back(0, -2);
                } else {
                    const std::string_view bytes = read.Utf8(2);
                    stored.emplace_back(batchBytes.size(), static_cast<qint32>(bytes.size()));
                    batchBytes.append(bytes);
                }
            }
            if (batch.size() == batchRows)
                lookUp();
        }
        if (emptyText)
            return false;
        lookUp();
    }
    if (screen) {
        // Sorted by their 16-bit digits, lowest first: two rows with one K and one name meet.
        std::vector<quint64> other(named.size());
        for (int shift = 0; shift < 64; shift += 16) {
            std::vector<size_t> at(65537, 0);
            for (quint64 v : named)
                ++at[((v >> shift) & 0xffff) + 1];
            for (size_t d = 1; d < at.size(); ++d)
                at[d] += at[d - 1];
            for (quint64 v : named)
                other[at[(v >> shift) & 0xffff]++] = v;
            named.swap(other);
        }
        for (size_t i = 0; i + 1 < named.size(); ++i)
            if (named[i] == named[i + 1])
                runValues[static_cast<size_t>(runOfK[static_cast<size_t>(named[i] >> 32)])].MayHaveTwins = true;
        named = std::vector<quint64>();
    }
    // The runs the read in key order takes, in its order; all where they are not few.
    std::vector<const TRunValue*> screened;
    for (const TRunValue& r : runValues)
        if (r.MayHaveTwins)
            screened.push_back(&r);
    // A null or a blob as a run's value would meet a text of the same bytes as one run in the full read (where
    // nothing lies between them), which the runs read by their values cannot tell: such a table is read whole.
    const bool fewRuns = screen && screened.size() * 8 <= runValues.size() &&
                         std::all_of(runValues.begin(), runValues.end(),
                                     [](const TRunValue& R) { return R.Value[0] == '\x01'; });
    std::sort(screened.begin(), screened.end(),
              [](const TRunValue* A, const TRunValue* B) { return A->Value < B->Value; });
    const TRowPositions positions(rowids);
    const auto positionOf = [&](qint64 ARowId) {
        const qint64 p = positions.Find(ARowId);
        if (p < 0)
            throw Exception(QStringLiteral("Internal Error: row ") + N(ARowId) + QStringLiteral(" of ") + ATable +
                            QStringLiteral(" not read"));
        return static_cast<size_t>(p);
    };
    const auto nameAt = [&](size_t APos) -> QString {
        const qint32 n = nameOf[APos];
        return n < 0 ? QString() : names.Text(n);
    };
    // The name of a row's description as stored (a null view for none).
    const auto baseName = [&](size_t APos) { return nameOf[APos] < 0 ? QByteArrayView() : names.Utf8(nameOf[APos]); };

    // The names the passes change, by row position: -1 keeps the description's name.
    std::vector<qint32> renamedOf(rowids.size(), -1);
    std::vector<QByteArray> renamed;
    std::vector<qint64> found(UniqueNamePassLimit, 0);
    std::vector<QString> previous(UniqueNamePassLimit);
    std::vector<TRepoCleanUpNameItem> run;
    std::vector<size_t> order;
    qint64 rows = 0;
    // Whether two rows of the run with a name share K and name, found by hashing: most runs have no
    // candidates at all, and this costs less than the sort that would find none.
    std::vector<std::pair<size_t, size_t>> hashed;
    const auto hasTwins = [&] {
        hashed.clear();
        for (size_t i = 0; i < run.size(); ++i) {
            const TRepoCleanUpNameItem& it = run[i];
            if (it.Name.isEmpty())
                continue;
            size_t h = qHash(it.Name);
            for (int k : ARules.KPositions)
                h = h * 31 + qHash(it.Key.at(k));
            hashed.emplace_back(h, i);
        }
        std::sort(hashed.begin(), hashed.end());
        for (size_t i = 0; i + 1 < hashed.size(); ++i)
            for (size_t j = i + 1; j < hashed.size() && hashed[j].first == hashed[i].first; ++j)
                if (ARules.SameGroup(run[hashed[i].second], run[hashed[j].second]))
                    return true;
        return false;
    };
    // AKnownTwins: the run's bytes showed twins already, so the first pass need not look for them again.
    const auto runPasses = [&](bool AKnownTwins) {
        for (int p = 1; p <= UniqueNamePassLimit; ++p) {
            if (!(p == 1 && AKnownTwins) && !hasTwins())
                return;
            // The candidates: the rows of the groups of K and name with more than one row, in pass order.
            order.clear();
            for (size_t i = 0; i < run.size(); ++i)
                if (!run[i].Name.isEmpty())
                    order.push_back(i);
            std::sort(order.begin(), order.end(), [&](size_t A, size_t B) { return ARules.Before(run[A], run[B]); });
            std::vector<size_t> picked;
            for (size_t g = 0; g < order.size();) {
                size_t e = g + 1;
                while (e < order.size() && ARules.SameGroup(run[order[e]], run[order[g]]))
                    ++e;
                if (e - g > 1)
                    picked.insert(picked.end(), order.begin() + static_cast<std::ptrdiff_t>(g),
                                  order.begin() + static_cast<std::ptrdiff_t>(e));
                g = e;
            }
            if (picked.empty())
                return;
            found[static_cast<size_t>(p - 1)] += static_cast<qint64>(picked.size());
            std::vector<TRepoCleanUpNameItem> list;
            list.reserve(picked.size());
            for (size_t i : picked)
                list.push_back(run[i]);
            RenameCandidates(list, p, ARules, previous[static_cast<size_t>(p - 1)]);
            for (size_t i = 0; i < picked.size(); ++i)
                run[picked[i]].Name = list[i].Name;
        }
    };
    const auto flushRun = [&](bool AKnownTwins) {
        runPasses(AKnownTwins);
        for (const TRepoCleanUpNameItem& it : run) {
            const size_t pos = static_cast<size_t>(it.RowId);
            if (it.Name == nameAt(pos))
                continue;
            renamedOf[pos] = static_cast<qint32>(renamed.size());
            renamed.push_back(it.Name.isEmpty() ? QByteArray() : it.Name.toUtf8());
        }
        run.clear();
    };
    // The run's rows as read: each one's position and its key values' bytes in one buffer (length -1: null).
    // Only a run that may hold twins becomes name items: nearly all have none, which their bytes show.
    std::vector<size_t> rawPos;
    std::vector<std::pair<size_t, qint32>> rawValues; // per row and key column: offset and length
    std::string rawBytes;
    bool rawAscii = true;
    const auto rawValue = [&](size_t ARow, int AColumn) {
        const auto& [at, length] = rawValues[ARow * static_cast<size_t>(nameCol) + static_cast<size_t>(AColumn)];
        return std::string_view(rawBytes.data() + at, length < 0 ? 0 : static_cast<size_t>(length));
    };
    const auto rawText = [&](size_t ARow, int AColumn) {
        const qint32 length = rawValues[ARow * static_cast<size_t>(nameCol) + static_cast<size_t>(AColumn)].second;
        if (length < 0)
            return QString();
        const std::string_view bytes = rawValue(ARow, AColumn);
        return bytes.empty() ? QStringLiteral("")
                             : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    // Whether two rows with a name share K and the name: 1 where their bytes show such twins (equal bytes
    // are equal texts), 0 where bytes of ASCII show none (they decide as their texts would), -1 for a run with
    // other bytes, whose texts decide.
    std::vector<std::pair<size_t, size_t>> rawHashed;
    const auto rawTwins = [&] {
        if (!rawAscii)
            return -1;
        rawHashed.clear();
        for (size_t r = 0; r < rawPos.size(); ++r) {
            const qint32 n = nameOf[rawPos[r]];
            const qint32 canon = n < 0 ? -1 : nameCanon[static_cast<size_t>(n)];
            if (canon < 0)
                continue;
            size_t h = static_cast<size_t>(canon);
            for (int k : ARules.KPositions)
                h = h * 31 + std::hash<std::string_view>()(rawValue(r, k));
            rawHashed.emplace_back(h, r);
        }
        std::sort(rawHashed.begin(), rawHashed.end());
        for (size_t i = 0; i + 1 < rawHashed.size(); ++i)
            for (size_t j = i + 1; j < rawHashed.size() && rawHashed[j].first == rawHashed[i].first; ++j) {
                const size_t a = rawHashed[i].second, b = rawHashed[j].second;
                if (nameCanon[static_cast<size_t>(nameOf[rawPos[a]])] !=
                    nameCanon[static_cast<size_t>(nameOf[rawPos[b]])])
                    continue;
                if (std::all_of(ARules.KPositions.begin(), ARules.KPositions.end(),
                                [&](int k) { return rawValue(a, k) == rawValue(b, k); }))
                    return 1;
            }
        return 0;
    };
    // Per key column the texts met so far (a bounded number) and the last one, so that a value that comes
    // again (the run's first column, a language, a field name in many tables) shares its text instead of
    // being decoded again.
    std::vector<std::unordered_map<std::string, QString, TBytesHash, std::equal_to<>>> keyTexts(
        static_cast<size_t>(nameCol));
    std::vector<QString> lastKey(static_cast<size_t>(nameCol));
    std::vector<std::string> lastUtf8(static_cast<size_t>(nameCol));
    const auto keyText = [&](size_t ARow, int AColumn) -> QString {
        const size_t c = static_cast<size_t>(AColumn);
        QString& last = lastKey[c];
        if (rawValues[ARow * static_cast<size_t>(nameCol) + c].second < 0) {
            last = QString();
        } else if (const std::string_view bytes = rawValue(ARow, AColumn); last.isNull() || bytes != lastUtf8[c]) {
            auto t = keyTexts[c].find(bytes);
            if (t == keyTexts[c].end()) {
                if (keyTexts[c].size() >= 100000)
                    keyTexts[c].clear();
                t = keyTexts[c].emplace(std::string(bytes), rawText(ARow, AColumn)).first;
            }
            last = t->second;
            lastUtf8[c].assign(bytes);
        }
        return last;
    };
    const auto flushRaw = [&] {
        if (const int twins = rawPos.empty() ? 0 : rawTwins(); twins != 0) {
            for (size_t r = 0; r < rawPos.size(); ++r) {
                TRepoCleanUpNameItem it;
                // The row's position in rowid order stands for its rowid here.
                it.RowId = static_cast<qint64>(rawPos[r]);
                it.Key.reserve(nameCol);
                for (int i = 0; i < nameCol; ++i)
                    it.Key << keyText(r, i);
                it.Name = nameAt(rawPos[r]);
                run.push_back(std::move(it));
            }
            flushRun(twins > 0);
        }
        rawPos.clear();
        rawValues.clear();
        rawBytes.clear();
        rawAscii = true;
    };
    {
        // Columns: rowid, the key.
        const QString select = QStringLiteral("SELECT rowid,") + AKey.join(u',') + QStringLiteral(" FROM ") + ATable;
        const auto feed = [&](DacSQLiteCursor& cursor) {
            TRowCells read(cursor, 1, nameCol + 1);
            while (cursor.Next()) {
                read.Load();
                // A new run where the first column of K changes (as texts: other bytes may decode alike).
                if (!rawPos.empty()) {
                    const std::string_view first = rawValue(0, runCol);
                    const std::string_view value = read.IsNull(runCol + 1) ? std::string_view() : read.Utf8(runCol + 1);
                    if (first != value &&
                        ((IsAscii(first) && IsAscii(value)) ||
                         rawText(0, runCol) != QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))))
                        flushRaw();
                }
                rawPos.push_back(positionOf(cursor.Int64(0)));
                for (int i = 0; i < nameCol; ++i) {
                    if (read.IsNull(i + 1)) {
                        rawValues.emplace_back(rawBytes.size(), -1);
                        continue;
                    }
                    const std::string_view bytes = read.Utf8(i + 1);
                    if (rawAscii && !IsAscii(bytes))
                        rawAscii = false;
                    rawValues.emplace_back(rawBytes.size(), static_cast<qint32>(bytes.size()));
                    rawBytes.append(bytes);
                }
                if (++rows % 100000 == 0)
                    Status(QStringLiteral("read record No: ") + N(rows));
            }
        };
        // Where the first column of K leads the key (the index gives that order), one read in its order. Where
        // it does not (the language of a key of name and language), the table would be sorted by it: instead
        // each of its few values, in the order of the sort, is read by itself from the key index (the rows of
        // one value in key order, where the sort left them in rowid order: the passes sort each run anyway).
        std::vector<std::pair<int, QByteArray>> values; // 0 null, 1 text, 2 blob; in the order of ORDER BY
        constexpr size_t valueLimit = 8;
        if (runCol != 0) {
            DacSQLiteCursor d(Repo().Dac(), QStringLiteral("SELECT DISTINCT ") + AKey.at(runCol) +
                                                QStringLiteral(" FROM ") + ATable + QStringLiteral(" ORDER BY 1"));
            while (values.size() <= valueLimit && d.Next())
                values.emplace_back(d.IsNull(0) ? 0 : d.IsBlob(0) ? 2 : 1, d.Blob(0).toByteArray());
        }
        if (fewRuns) {
            for (const TRunValue* r : screened) {
                DacSQLiteCursor read(Repo().Dac(),
                                     select + QStringLiteral(" WHERE ") + AKey.at(runCol) + QStringLiteral(" IS ?1"));
                const QByteArray bytes(r->Value.data() + 1, static_cast<qsizetype>(r->Value.size() - 1));
                read.BindUtf8(1, bytes);
                feed(read);
            }
        } else if (runCol == 0 || values.size() > valueLimit) {
            DacSQLiteCursor read(Repo().Dac(), select + QStringLiteral(" ORDER BY ") + AKey.at(runCol));
            feed(read);
        } else {
            for (const auto& [type, bytes] : values) {
                DacSQLiteCursor read(Repo().Dac(),
                                     select + QStringLiteral(" WHERE ") + AKey.at(runCol) + QStringLiteral(" IS ?1"));
                if (type == 0)
                    read.BindNull(1);
                else if (type == 1)
                    read.BindUtf8(1, bytes);
                else
                    read.BindBlob(1, bytes);
                feed(read);
            }
        }
        flushRaw();
    }
    if (fewRuns) {
        qint64 expected = 0;
        for (const TRunValue* r : screened)
            expected += r->Rows;
        if (rows != expected)
            throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable +
                            QStringLiteral(" changed while read"));
        rows = static_cast<qint64>(rowids.size());
    }
    if (rows != static_cast<qint64>(rowids.size()))
        throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable + QStringLiteral(" changed while read"));

    // Each row's final name for the UPDATE, which asks in rowid order: the last position answered is tried
    // first. A row not read before (nothing else writes meanwhile) fails the step after the statement, as no
    // exception may pass through SQLite.
    size_t hint = 0;
    bool unknownRow = false;
    DacSQLiteTextFunction finalName(Repo().Dac(), QStringLiteral("TALVEX_CLEANUP_NAME"), [&](qint64 ARowId) {
        if (hint >= rowids.size() || rowids[hint] != ARowId) {
            if (hint + 1 < rowids.size() && rowids[hint + 1] == ARowId) {
                ++hint;
            } else {
                const qint64 p = positions.Find(ARowId);
                if (p < 0) {
                    unknownRow = true;
                    return QByteArrayView();
                }
                hint = static_cast<size_t>(p);
            }
        }
        const qint32 r = renamedOf[hint];
        return r >= 0 ? ViewOf(renamed[static_cast<size_t>(r)]) : baseName(hint);
    });
    // The rows whose stored name differs from the final one, as "IS NOT" compares them (bytes; a blob never
    // equals a text).
    const auto finalAt = [&](size_t APos) -> QByteArrayView {
        const qint32 r = renamedOf[APos];
        return r >= 0 ? ViewOf(renamed[static_cast<size_t>(r)]) : baseName(APos);
    };
    const auto same = [](QByteArrayView A, QByteArrayView B) { return A.isNull() == B.isNull() && A == B; };
    std::vector<size_t> changed;
    for (size_t pos = 0; pos < rowids.size(); ++pos) {
        const QByteArrayView f = finalAt(pos);
        const qint32 s = storedOf[pos];
        const bool differs = s == -1   ? renamedOf[pos] >= 0 && !same(f, baseName(pos))
                             : s == -2 ? !f.isNull()
                             : s == -3 ? true
                                       : f.isNull() || BytesOf(f) != storedTexts[static_cast<size_t>(s)];
        if (differs)
            changed.push_back(pos);
    }
    const qint64 written = static_cast<qint64>(changed.size());
    if (written > 0 && written * 16 < static_cast<qint64>(rowids.size())) {
        // Few rows change (their names were written as the rows were inserted, but for the renamed
        // duplicates): each one by its rowid, instead of a pass through the whole table.
        DacSQLiteCursor write(Repo().Dac(), QStringLiteral("UPDATE ") + ATable +
                                                QStringLiteral(" SET LOGICAL_UNIQUENAME=?1 WHERE rowid=?2"));
        for (size_t pos : changed) {
            const QByteArrayView f = finalAt(pos);
            if (f.isNull())
                write.BindNull(1);
            else
                write.BindUtf8(1, f);
            write.BindInt64(2, rowids[pos]);
            write.Next();
            write.Reset();
        }
    } else if (written > 0 && anyNamed) {
        ExecSQL(QStringLiteral("UPDATE ") + ATable +
                QStringLiteral(" SET LOGICAL_UNIQUENAME=TALVEX_CLEANUP_NAME(rowid) WHERE "
                               "LOGICAL_UNIQUENAME IS NOT TALVEX_CLEANUP_NAME(rowid)"));
    } else if (written > 0) {
        // Every name is null: writing null again over the rows that keep it leaves them as they were.
        ExecSQL(QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET LOGICAL_UNIQUENAME=TALVEX_CLEANUP_NAME(rowid)"));
    }
    if (unknownRow)
        throw Exception(QStringLiteral("Internal Error: the rows of ") + ATable + QStringLiteral(" changed while read"));
    tx.Commit();
    LogUniqueNames(rows, found, written, ARules.MultiKey);
    return true;
}

// What the set-based unique names log after their writes: the rows read, each pass's candidates (AFound) as
// the row way's loops log them, and the rows written.
void TRepoCleanUp::LogUniqueNames(qint64 ARows, const std::vector<qint64>& AFound, qint64 AWritten, bool AMultiKey)
{
    Info(QStringLiteral("total No of records written: ") + N(ARows));
    Info(QStringLiteral("Replace Duplicated Names"));
    Info(QStringLiteral("Loop: 1 entered"));
    for (int p = 1; p <= UniqueNamePassLimit; ++p) {
        const qint64 count = p <= static_cast<int>(AFound.size()) ? AFound[static_cast<size_t>(p - 1)] : 0;
        if (p > 1)
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" entered"));
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" reading potential renaming candidates"));
        if (count == 0) {
            Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" renaming done"));
            break;
        }
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" No of potential renaming candidates found: ") +
             N(count));
        if (AMultiKey && p == 1)
            Info(QStringLiteral("Prepare grouping for ") + N(count) + QStringLiteral(" records"));
        Info(QStringLiteral("Loop: ") + N(p) + QStringLiteral(" total No of records written: ") + N(count));
    }
    Info(QStringLiteral("names changed: ") + N(AWritten));
    Status({});
}

// ---- Primary keys ------------------------------------------------------------------------------------------

void TRepoCleanUp::CreateMissingPKIndexes()
{
    SubStep(QStringLiteral("Create missing Primary Key Indexes from Key Flags"), [this] {
        if (SetBased()) {
            // The key fields of the tables without a primary key, numbered per table in position order,
            // then the index rows and their items in two INSERT ... SELECT (index rows first, as their
            // items need them). The fields are read in row order and the few key fields sorted: through the
            // key index every field's row would be looked up for its key flag. SQLite tests the terms in
            // the order written: the key flag first, so that only key fields (one in seven) probe the list
            // of tables with a primary key.
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpTransaction tx(Repo());
            const bool noPKs = ScalarCount(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM DD_INDEX WHERE "
                                                          "DD_INDEXTYPE=") +
                                           Q("P") + u')') == 1;
            const QString work = NewPKItems();
            Info(QStringLiteral("source opened and rows fetched"));
            ExecSQL(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) SELECT DISTINCT "
                                   "DD_TABLENAME,'PK$',") +
                    Q("P") + QStringLiteral(" FROM ") + work);
            const qint64 rows =
                ExecSQL(QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,DD_FIELDNAME,POSIT,"
                                       "DESCENDING) SELECT DD_TABLENAME,'PK$',DD_FIELDNAME,POSIT,") +
                        Q("N") + QStringLiteral(" FROM ") + work);
            const QString tables = WorkTable(QStringLiteral("TALVEX_CLEANUP_NEWPK"),
                                             QStringLiteral("AS SELECT DISTINCT DD_TABLENAME FROM ") + work);
            ExecSQL(QStringLiteral("DROP TABLE ") + work);
            tx.Commit();
            FNewPKTables = tables;
            FOnlyNewPKs = noPKs;
            Info(QStringLiteral("Total No of Primary Key Items written: ") + N(rows));
            Status({});
            return;
        }
        auto indexStmts = NewArrayStmts(500, 500);
        FTargetCached_IndexItem = NewArrayStmts(10000, 10000);
        FTargetCached_IndexItem->SetParentCachedStmts(indexStmts.get());
        const auto done = [this] { FTargetCached_IndexItem.reset(); };
        try {
            TRepoCleanUpRow index(
                EntityObjClassOf<TDD_Index>(),
                {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_INDEXNAME"), QStringLiteral("DD_INDEXTYPE")});
            TRepoCleanUpRow item(EntityObjClassOf<TDD_IndexItem>(),
                                 {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_INDEXNAME"),
                                  QStringLiteral("DD_FIELDNAME"), QStringLiteral("POSIT"),
                                  QStringLiteral("DESCENDING")});
            Status(QStringLiteral("open select and fetch rows"));
            TRepoCleanUpReader r(Repo(),
                                 QStringLiteral("SELECT ") +
                                     (IsOracle() ? QStringLiteral("/*+ FIRST_ROWS */ ") : QString()) +
                                     QStringLiteral("DD_TABLENAME, POSIT, DD_FIELDNAME FROM DD_FIELD ") +
                                     QStringLiteral("WHERE DD_TABLENAME NOT IN ") +
                                     QStringLiteral("(SELECT DISTINCT DD_TABLENAME FROM DD_INDEX WHERE DD_INDEXTYPE=") +
                                     Q("P") + QStringLiteral(") ") + QStringLiteral("AND KEY_FLAG=") + Q("Y") +
                                     QStringLiteral(" ") + QStringLiteral("ORDER BY DD_TABLENAME,POSIT"),
                                 1000);
            Info(QStringLiteral("source opened and rows fetched"));
            QString current;
            bool first = true;
            int posit = 1;
            qint64 rows = 0;
            while (r.Next()) {
                ++rows;
                const QString table = r.Str(0);
                if (first || table != current) {
                    first = false;
                    current = table;
                    index.Set(0, table);
                    index.Set(1, QStringLiteral("PK$"));
                    index.Set(2, QStringLiteral("P"));
                    indexStmts->DBWriteDirect(index.Obj(), TEntityObjDBWriteMode::objdbInsert);
                    posit = 1;
                }
                item.Set(0, table);
                item.Set(1, QStringLiteral("PK$"));
                item.Set(2, r.Value(2));
                item.Set(3, posit++);
                item.Set(4, QStringLiteral("N"));
                FTargetCached_IndexItem->DBWriteDirect(item.Obj(), TEntityObjDBWriteMode::objdbInsert);
                if (rows % 5000 == 0)
                    Status(QStringLiteral("write record No: ") + N(rows) + u'/' + N(r.Fetched()));
            }
            FTargetCached_IndexItem->ParamArrayApplyPendingExecutes();
            indexStmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("Total No of Primary Key Items written: ") + N(rows));
            Status({});
        } catch (...) {
            FTargetCached_IndexItem->ParamArrayDiscardPendingExecutes(QStringLiteral("the clean-up step failed"));
            done();
            throw;
        }
        done();
    });
}

namespace {

// The last key field numbered in row order: its table, position and name, and its number; the tables left before.
struct TPKItemNumbers
{
    std::string Table, Field;
    qint64 Posit = 0, Number = 0;
    bool First = true, OutOfOrder = false;
    std::unordered_set<std::string> Done;
};

std::string_view TextOf(const DacSQLiteArgs& AArgs, int AIndex)
{
    return BytesOf(AArgs.Utf8(AIndex));
}

// talvex_cleanup_pk_number(table, position, field), called for the key fields in row order: the field's number
// within its table where each table's fields come together, each after the one before in the order of position
// and field name (texts by their bytes, as the columns' binary collation, and whole-number positions); any other
// field stops the statement with an error and leaves OutOfOrder set. The tables may come in any order.
void CallPKNumber(TPKItemNumbers* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const auto outOfOrder = [&] {
        s->OutOfOrder = true;
        AResult.SetError(QStringLiteral("key fields out of order"));
    };
    if (AArgs.Type(0) != DacSQLiteType::Text || AArgs.Type(1) != DacSQLiteType::Integer ||
        AArgs.Type(2) != DacSQLiteType::Text)
        return outOfOrder();
    const std::string_view table = TextOf(AArgs, 0);
    const std::string_view field = TextOf(AArgs, 2);
    const qint64 posit = AArgs.Int64(1);
    if (s->First || table != s->Table) {
        if (!s->First)
            s->Done.insert(std::move(s->Table));
        if (s->Done.count(std::string(table)))
            return outOfOrder();
        s->Table.assign(table);
        s->Number = 0;
    } else if (posit < s->Posit || (posit == s->Posit && field.compare(s->Field) <= 0)) {
        return outOfOrder();
    }
    s->First = false;
    s->Posit = posit;
    s->Field.assign(field);
    AResult.SetInt64(++s->Number);
}

} // namespace

QString TRepoCleanUp::NewPKItems()
{
    const QString from = QStringLiteral(" FROM DD_FIELD NOT INDEXED WHERE KEY_FLAG=") + Q("Y") +
                         QStringLiteral(" AND DD_TABLENAME NOT IN (SELECT DISTINCT DD_TABLENAME FROM DD_INDEX WHERE "
                                        "DD_INDEXTYPE=") +
                         Q("P") + u')';
    const QString name = QStringLiteral("TALVEX_CLEANUP_PKITEMS");
    // The fields of an extraction mostly stand in that order within each table already: numbered as they are
    // read, the window's sort of every key field is left out. The work table keyed by table and number gives
    // its rows in the order of the window's (the tables by their bytes, as the numbers follow the positions and
    // names), whatever order the tables come in.
    if (DacSQLiteCursor::Handle(Repo().Dac())) {
        static constexpr const char* function = "talvex_cleanup_pk_number";
        TPKItemNumbers state;
        try {
            const DacSQLiteFunction number(
                Repo().Dac(), QLatin1String(function), 3,
                [&state](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) { CallPKNumber(&state, AArgs, AResult); },
                false);
            const QString work = WorkTable(
                name, QStringLiteral("(DD_TABLENAME,DD_FIELDNAME,POSIT,PRIMARY KEY (DD_TABLENAME,POSIT)) WITHOUT ROWID"));
            ExecSQL(QStringLiteral("INSERT INTO ") + work + QStringLiteral(" SELECT DD_TABLENAME,DD_FIELDNAME,") +
                    QLatin1String(function) + QStringLiteral("(DD_TABLENAME,POSIT,DD_FIELDNAME)") + from);
            return work;
        } catch (...) {
            if (!state.OutOfOrder)
                throw;
        }
    }
    return WorkTable(name, QStringLiteral("AS SELECT DD_TABLENAME,DD_FIELDNAME,ROW_NUMBER() OVER (PARTITION BY "
                                          "DD_TABLENAME ORDER BY POSIT,DD_FIELDNAME) AS POSIT") +
                               from);
}

void TRepoCleanUp::SortPKColumnsToFront()
{
    SubStep(QStringLiteral("Sort Primary Key Columns to the front"), [this] {
        if (SetBased()) {
            // The new positions of every field of the tables concerned, numbered by a window function
            // (key fields first, each group in its old order), then written in one UPDATE ... FROM.
            // SQLite checks no uniqueness of positions, so the two waves of the row way are not needed.
            // An extraction leaves the key fields first nearly always: one read of the fields in row order
            // tells that, without the grouping of every field in key order and the work table.
            if (!KeyFieldsMayStandBehind()) {
                Info(QStringLiteral("Total No of Tables sorted: 0"));
                return;
            }
            TRepoCleanUpTransaction tx(Repo());
            const QString work = WorkTable(
                QStringLiteral("TALVEX_CLEANUP_POSITS"),
                QStringLiteral("AS SELECT DD_TABLENAME,DD_FIELDNAME,"
                               "ROW_NUMBER() OVER (PARTITION BY DD_TABLENAME ORDER BY CASE WHEN KEY_FLAG=") +
                    Q("Y") +
                    QStringLiteral(" THEN 0 ELSE 1 END,POSIT,DD_FIELDNAME) AS NEW_POSIT FROM DD_FIELD WHERE "
                                   "DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_FIELD GROUP BY DD_TABLENAME HAVING "
                                   "MAX(CASE WHEN KEY_FLAG=") +
                    Q("Y") + QStringLiteral(" THEN POSIT END)>MIN(CASE WHEN KEY_FLAG=") + Q("N") +
                    QStringLiteral(" THEN POSIT END))"));
            const qint64 tables = ScalarCount(QStringLiteral("SELECT COUNT(DISTINCT DD_TABLENAME) FROM ") + work);
            ExecSQL(QStringLiteral("UPDATE DD_FIELD SET POSIT=P.NEW_POSIT FROM ") + work +
                    QStringLiteral(" P WHERE P.DD_TABLENAME=DD_FIELD.DD_TABLENAME AND "
                                   "P.DD_FIELDNAME=DD_FIELD.DD_FIELDNAME AND DD_FIELD.POSIT IS NOT P.NEW_POSIT"));
            ExecSQL(QStringLiteral("DROP TABLE ") + work);
            tx.Commit();
            Info(QStringLiteral("Total No of Tables sorted: ") + N(tables));
            return;
        }
        auto stmts = NewArrayStmts(500, 500);
        QStringList tables;
        {
            TRepoCleanUpReader r(
                Repo(),
                QStringLiteral("SELECT DISTINCT(DD_TABLENAME) from DD_FIELD F1 WHERE KEY_FLAG=") + Q("Y") +
                    QStringLiteral(" ") + QStringLiteral("AND EXISTS ") +
                    QStringLiteral("(SELECT DD_TABLENAME FROM DD_FIELD F2 WHERE F1.DD_TABLENAME=F2.DD_TABLENAME "
                                   "AND F1.POSIT>F2.POSIT AND F2.KEY_FLAG=") +
                    Q("N") + QStringLiteral(") ") + QStringLiteral("ORDER BY DD_TABLENAME"),
                1000);
            while (r.Next())
                tables << r.Str(0);
        }
        TADxQueryVarKW qry;
        TRepoCleanUpRow w(EntityObjClassOf<TDD_Field>(),
                          {QStringLiteral("DD_TABLENAME"), QStringLiteral("DD_FIELDNAME"), QStringLiteral("POSIT")});
        const auto write = [&](TDD_FieldList& AFields) {
            for (TDD_Field* f : AFields) {
                w.Set(0, f->DD_TABLENAME());
                w.Set(1, f->DD_FIELDNAME());
                w.Set(2, f->POSIT());
                stmts->DBWriteDirect(w.Obj(), TEntityObjDBWriteMode::objdbUpdate);
            }
        };
        for (const QString& table : tables) {
            TDD_FieldList fields;
            fields.ReadAllFields(table, qry);
            for (TDD_Field* f : fields)
                f->SetPOSIT(f->POSIT() + (f->IsPKey() ? 100000 : 200000));
            fields.ReNumberPosits(100000);
            write(fields);
            fields.ReNumberPosits(1);
            write(fields);
        }
        stmts->ParamArrayApplyPendingExecutes();
        Info(QStringLiteral("Total No of Tables sorted: ") + N(tables.size()));
    });
}

namespace {

// The bounds of one table's positions that the sort's grouping compares: the greatest of its key fields and the
// least of its other fields.
struct TKeyBounds
{
    qint64 MaxKey = 0, MinOther = 0;
    bool Key = false, Other = false;
};

struct TKeysBehind
{
    std::unordered_map<std::string, TKeyBounds> Tables;
    TKeyBounds* Last = nullptr;
    std::string LastName;
    // With the mandatory flag and the rowid as further arguments: the first field that the check of mandatory
    // key fields names (a key flag of the text 'Y', a mandatory flag other than the text 'Y', not null), and
    // whether a value came of a kind that check may compare otherwise.
    std::optional<qint64> NotMandatory;
    bool MandatoryUnknown = false;
    // The rowids (rising, as the fields are read in row order) of the fields whose key flag is not the text 'N'.
    std::vector<qint64> KeyFlagOthers;
    bool RowidsRising = true;
};

// For the relationship types' `KEY_FLAG='N'`: notes the rowid of a field whose key flag is anything else (a
// null, a blob, another text).
void NoteKeyFlag(TKeysBehind& AState, const DacSQLiteArgs& AArgs, int AKeyFlag, int ARowid)
{
    if (AArgs.Type(AKeyFlag) == DacSQLiteType::Text && TextOf(AArgs, AKeyFlag) == "N")
        return;
    const qint64 rowid = AArgs.Int64(ARowid);
    if (!AState.KeyFlagOthers.empty() && rowid <= AState.KeyFlagOthers.back())
        AState.RowidsRising = false;
    AState.KeyFlagOthers.push_back(rowid);
}

// For the check `KEY_FLAG='Y' AND MANDATORY<>'Y'`: notes the field's rowid where it is the first to pass.
void NoteNotMandatory(TKeysBehind& AState, const DacSQLiteArgs& AArgs, int AKeyFlag, int AMandatory, int ARowid)
{
    if (AState.NotMandatory || AArgs.Type(AKeyFlag) != DacSQLiteType::Text || TextOf(AArgs, AKeyFlag) != "Y")
        return;
    switch (AArgs.Type(AMandatory)) {
    case DacSQLiteType::Null:
        return;
    case DacSQLiteType::Text:
        if (TextOf(AArgs, AMandatory) == "Y")
            return;
        break;
    case DacSQLiteType::Blob:
        break;
    default:
        AState.MandatoryUnknown = true;
        return;
    }
    AState.NotMandatory = AArgs.Int64(ARowid);
}

// talvex_cleanup_key_behind(table, key flag, position, mandatory flag, rowid), called for the fields in row
// order: 1 where the field makes its table's greatest key position pass its least other position, or is of a
// kind not compared here.
void CallKeyBehind(TKeysBehind* s, const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    NoteNotMandatory(*s, AArgs, 1, 3, 4);
    NoteKeyFlag(*s, AArgs, 1, 4);
    if (AArgs.Type(1) != DacSQLiteType::Text) {
        AResult.SetInt64(0);
        return;
    }
    const std::string_view flag = TextOf(AArgs, 1);
    const bool key = flag == "Y";
    const DacSQLiteType posit = AArgs.Type(2);
    if ((!key && flag != "N") || posit == DacSQLiteType::Null) {
        AResult.SetInt64(0);
        return;
    }
    if (posit != DacSQLiteType::Integer || AArgs.Type(0) != DacSQLiteType::Text) {
        AResult.SetInt64(1);
        return;
    }
    // The fields of a table mostly follow one another in row order: the last table's bounds serve again.
    const std::string_view name = TextOf(AArgs, 0);
    if (!s->Last || s->LastName != name) {
        s->LastName.assign(name);
        s->Last = &s->Tables[s->LastName];
    }
    TKeyBounds& b = *s->Last;
    const qint64 value = AArgs.Int64(2);
    if (key) {
        b.MaxKey = b.Key ? std::max(b.MaxKey, value) : value;
        b.Key = true;
    } else {
        b.MinOther = b.Other ? std::min(b.MinOther, value) : value;
        b.Other = true;
    }
    AResult.SetInt64(b.Key && b.Other && b.MaxKey > b.MinOther ? 1 : 0);
}

} // namespace

// Whether a table may have a key field (KEY_FLAG the text 'Y') whose position is greater than that of a field
// of no key (the text 'N'), which the sort's grouping looks for: false only where none has. Positions and
// table names are compared here only as whole numbers and texts (a table per text's bytes, as the grouping's
// binary collation tells them apart); any other kind of value among them answers true, and the grouping
// decides. Null positions count for neither bound, as MAX and MIN leave them out. One function over the
// fields in row order, which stops at the first such field.
// Where the read went through every field (no key behind) it leaves FNotMandatoryKey to the final check and
// FKeyFlagOthers to the relationship types.
bool TRepoCleanUp::KeyFieldsMayStandBehind()
{
    static constexpr const char* name = "talvex_cleanup_key_behind";
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return true;
    TKeysBehind state;
    bool behind = false;
    {
        const DacSQLiteFunction keyBehind(
            Repo().Dac(), QLatin1String(name), 5,
            [&state](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) { CallKeyBehind(&state, AArgs, AResult); },
            false);
        behind = ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_FIELD NOT INDEXED WHERE ") +
                             QLatin1String(name) + QStringLiteral("(DD_TABLENAME,KEY_FLAG,POSIT,MANDATORY,rowid))")) != 0;
    }
    if (!behind && !state.MandatoryUnknown) {
        FNotMandatoryKnown = true;
        FNotMandatoryKey = state.NotMandatory;
    }
    if (!behind && state.RowidsRising) {
        FKeyFlagsKnown = true;
        FKeyFlagOthers = std::move(state.KeyFlagOthers);
    }
    return behind;
}

// ---- View fields ---------------------------------------------------------------------------------------------

void TRepoCleanUp::ViewFieldDataElements()
{
    SubStep(QStringLiteral("Insert DD_DATAELEMENTNAME for DD_VIEWFIELDS"), [this] {
        auto stmts = NewArrayStmts(500, 500);
        TRepoCleanUpRow vf(EntityObjClassOf<TDD_ViewField>(),
                           {QStringLiteral("DD_VIEWTYPE"), QStringLiteral("DD_VIEWNAME"),
                            QStringLiteral("DD_VIEWFIELDNAME"), QStringLiteral("DD_DATAELEMENTNAME")});
        const QString toTables =
            QStringLiteral(
                "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, (SELECT DD_DATAELEMENTNAME from DD_FIELD F "
                "WHERE F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = VF.DD_FIELDNAME) AS "
                "DD_DATAELEMENTNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE=") +
            Q("TB") + QStringLiteral(" ") + QStringLiteral("AND DD_DATAELEMENTNAME IS NULL");
        const QString toViews =
            QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME, (SELECT DD_DATAELEMENTNAME from "
                           "DD_VIEWFIELD F WHERE F.DD_VIEWTYPE = VF.DD_PARENT_VIEWTYPE AND F.DD_VIEWNAME = "
                           "VF.DD_PARENT_VIEWNAME AND F.DD_VIEWFIELDNAME = VF.DD_PARENT_VIEWFIELDNAME) AS "
                           "DD_DATAELEMENTNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE=") +
            Q("VW") + QStringLiteral(" ") + QStringLiteral("AND DD_DATAELEMENTNAME IS NULL");
        for (int pass = 0;; ++pass) {
            const QString passName =
                pass == 0 ? QStringLiteral("Links to DB-Fields") : QStringLiteral("Links to other ViewFields");
            Status(QStringLiteral("open select and fetch rows Pass: ") + N(pass) + QStringLiteral(" / ") + passName);
            qint64 rows = 0, updated = 0;
            if (SetBased() &&
                ((pass == 0 && ViewFieldDataElementsInPlace(rows, updated)) ||
                 ViewFieldDataElementsSetBased(pass == 0 ? toTables : toViews, rows, updated))) {
                Info(QStringLiteral("source opened and rows fetched"));
            } else {
                // Read first, write after: the rows written are the ones the select filters on.
                std::vector<QVariantList> found;
                TRepoCleanUpReader r(Repo(), pass == 0 ? toTables : toViews, 1000);
                Info(QStringLiteral("source opened and rows fetched"));
                while (r.Next()) {
                    ++rows;
                    if (!r.Str(3).isEmpty())
                        found.push_back({r.Value(0), r.Value(1), r.Value(2), r.Value(3)});
                    if (rows % 5000 == 0)
                        Status(QStringLiteral("scan record No: ") + N(rows) + u'/' + N(r.Fetched()));
                }
                for (const QVariantList& f : found) {
                    for (int i = 0; i < 4; ++i)
                        vf.Set(i, f.at(i));
                    stmts->DBWriteDirect(vf.Obj(), TEntityObjDBWriteMode::objdbUpdate);
                    ++updated;
                }
            }
            stmts->ParamArrayApplyPendingExecutes();
            Info(QStringLiteral("ViewFields (Pass ") + N(pass) + QStringLiteral(" / ") + passName +
                 QStringLiteral("): scanned ") + N(rows) + QStringLiteral(" updated ") + N(updated));
            Status({});
            if (pass > 0 && updated == 0)
                break;
        }
    });
}

// The view fields of tables' fields on SQLite by one UPDATE in place: each one's data element is its field's, which
// the update does not change, so no row can see another's result and the work table is not needed. The fields are
// joined once (a search of their key per view field, as the select's) where a unique index over no other column
// than the field's key lets no view field meet two fields. Answers false, having changed nothing, where that is
// not so, a key of such a view field is not a text or a field's data element may be a blob (the only other kind a
// text column holds besides null; blobs sort after every text), as the work table's way.
bool TRepoCleanUp::ViewFieldDataElementsInPlace(qint64& ARows, qint64& AUpdated)
{
    if (!DacSQLiteCursor::Handle(Repo().Dac()))
        return false;
    TRepoCleanUpTransaction tx(Repo());
    const QString empty = QStringLiteral("VF.DD_VIEWFIELDTYPE='TB' AND VF.DD_DATAELEMENTNAME IS NULL");
    qint64 rows = 0;
    bool plain = false;
    {
        DacSQLiteCursor c(Repo().Dac(),
                          QStringLiteral("SELECT COUNT(*), COALESCE(SUM(typeof(DD_VIEWTYPE) <> 'text' OR "
                                         "typeof(DD_VIEWNAME) <> 'text' OR typeof(DD_VIEWFIELDNAME) <> 'text'), 0) "
                                         "FROM DD_VIEWFIELD VF WHERE ") +
                              empty);
        if (c.Next()) {
            rows = c.Int64(0);
            plain = c.Int64(1) == 0;
        }
    }
    plain =
        plain &&
        ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_FIELD WHERE DD_DATAELEMENTNAME >= X'')")) == 0 &&
        ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_index_list('DD_FIELD','main') L WHERE "
                                   "L.\"unique\" AND NOT L.partial AND NOT EXISTS (SELECT 1 FROM "
                                   "pragma_index_info(L.name,'main') I WHERE I.name IS NULL OR I.name NOT IN "
                                   "('DD_TABLENAME','DD_FIELDNAME')))")) != 0;
    if (!plain)
        return false;
    ARows = rows;
    AUpdated = ExecSQL(QStringLiteral("UPDATE DD_VIEWFIELD SET DD_DATAELEMENTNAME = X.E FROM (SELECT VF.rowid AS R, "
                                      "F.DD_DATAELEMENTNAME AS E FROM DD_VIEWFIELD VF JOIN DD_FIELD F ON "
                                      "F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = VF.DD_FIELDNAME WHERE ") +
                       empty + QStringLiteral(" AND F.DD_DATAELEMENTNAME <> '') X WHERE X.R = DD_VIEWFIELD.rowid"));
    tx.Commit();
    return true;
}

// One pass of the view fields' data elements on SQLite: the select's rows kept in a temporary table (so that,
// as the row way reads all before it writes, a pass sees only the data elements of the passes before it), then
// one UPDATE of the fields whose data element came back non-empty. Answers false, having changed nothing, where
// a key or a data element found is not a text, which the row way writes through the objects' own conversions.
bool TRepoCleanUp::ViewFieldDataElementsSetBased(const QString& ASelect, qint64& ARows, qint64& AUpdated)
{
    TRepoCleanUpTransaction tx(Repo());
    const QString work = WorkTable(QStringLiteral("TALVEX_CLEANUP_VIEWFIELDS"), QStringLiteral("AS ") + ASelect);
    const bool plain = ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + work +
                                   QStringLiteral(" WHERE typeof(DD_VIEWTYPE) <> 'text' OR typeof(DD_VIEWNAME) <> "
                                                  "'text' OR typeof(DD_VIEWFIELDNAME) <> 'text' OR "
                                                  "typeof(DD_DATAELEMENTNAME) NOT IN ('text', 'null'))")) == 0;
    if (plain) {
        ARows = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM ") + work);
        AUpdated = ExecSQL(QStringLiteral("UPDATE DD_VIEWFIELD SET DD_DATAELEMENTNAME = W.DD_DATAELEMENTNAME FROM ") +
                           work +
                           QStringLiteral(" W WHERE W.DD_VIEWTYPE = DD_VIEWFIELD.DD_VIEWTYPE AND W.DD_VIEWNAME = "
                                          "DD_VIEWFIELD.DD_VIEWNAME AND W.DD_VIEWFIELDNAME = "
                                          "DD_VIEWFIELD.DD_VIEWFIELDNAME AND W.DD_DATAELEMENTNAME <> ''"));
    }
    ExecSQL(QStringLiteral("DROP TABLE ") + work);
    tx.Commit();
    return plain;
}

// ---- Tree nodes ------------------------------------------------------------------------------------------------

void TRepoCleanUp::TreeNodeCleanUp()
{
    SubStep(QStringLiteral("DD_TREENODE: cleanup TreeNodes"), [this] {
        const std::pair<const char*, const char*> flags[] = {
            {"HAS_CHILDNODES",
             "(SELECT DD_PARENTNODE_ID FROM DD_TREESTRUCT WHERE DD_TREESTRUCT.DD_TREE_ID = "
             "DD_TREENODE.DD_TREE_ID AND DD_TREESTRUCT.DD_PARENTNODE_ID = DD_TREENODE.DD_TREENODE_ID)"},
            {"HAS_TREENODE_TABLES",
             "(SELECT DD_TREENODE_ID FROM DD_TREENODE_TABLE WHERE DD_TREENODE_TABLE.DD_TREE_ID = "
             "DD_TREENODE.DD_TREE_ID AND DD_TREENODE_TABLE.DD_TREENODE_ID = "
             "DD_TREENODE.DD_TREENODE_ID)"},
            {"HAS_TREENODE_VIEWS", "(SELECT DD_TREENODE_ID FROM DD_TREENODE_VIEW WHERE DD_TREENODE_VIEW.DD_TREE_ID = "
                                   "DD_TREENODE.DD_TREE_ID AND DD_TREENODE_VIEW.DD_TREENODE_ID = "
                                   "DD_TREENODE.DD_TREENODE_ID)"},
        };
        const QString w =
            QStringLiteral("WHERE HAS_CHILDNODES = 'N' AND HAS_TREENODE_TABLES = 'N' AND HAS_TREENODE_VIEWS = 'N' AND "
                           "DD_TREENODECLASS_ID IN (SELECT DD_TREENODECLASS_ID FROM DD_TREENODECLASS WHERE "
                           "DD_TREE_ID=DD_TREENODE.DD_TREE_ID AND DELETEIFHASNOCHILDS = 'Y')");
        int deleting = 0;
        for (int l = 1;; ++l) {
            Info(QStringLiteral("cleanup TreeNodes / Loop: ") + N(l));
            for (const auto& [flag, sub] : flags) {
                const QString f = QLatin1String(flag), s = QLatin1String(sub);
                ExecSQL(QStringLiteral("UPDATE DD_TREENODE SET ") + f + QStringLiteral(" = 'Y' WHERE EXISTS ") + s +
                        QStringLiteral(" ") + QStringLiteral("AND ") + f + QStringLiteral(" <> 'Y'"));
                ExecSQL(QStringLiteral("UPDATE DD_TREENODE SET ") + f + QStringLiteral(" = 'N' WHERE NOT EXISTS ") + s +
                        QStringLiteral(" ") + QStringLiteral("AND ") + f + QStringLiteral(" <> 'N'"));
            }
            const qint64 count = ScalarCount(QStringLiteral("SELECT COUNT(*) FROM DD_TREENODE ") + w);
            if (count == 0)
                break;
            ExecSQL(QStringLiteral("DELETE FROM DD_TREESTRUCT WHERE EXISTS (SELECT DD_TREE_ID FROM DD_TREENODE ") + w +
                    QStringLiteral("AND DD_TREENODE.DD_TREE_ID = DD_TREESTRUCT.DD_TREE_ID ") +
                    QStringLiteral("AND DD_TREENODE.DD_TREENODE_ID = DD_TREESTRUCT.DD_CHILDNODE_ID)"));
            ExecSQL(QStringLiteral("DELETE FROM DD_TREENODE ") + w);
            Info(QStringLiteral("delete ") + N(count) + QStringLiteral(" empty nodes"));
            if (++deleting >= TreeNodeLoopLimit) {
                AddLog(R::ltrWarning,
                       QStringLiteral("tree cleaning was not fully successful (limit of Loops reached)"));
                break;
            }
        }
    });
}

// ---- Final checks ---------------------------------------------------------------------------------------------

void TRepoCleanUp::FinalChecks(bool ARelationships)
{
    struct TCheck
    {
        QString Title, Select, Warning;
    };
    const QString v = QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE "
                                     "DD_VIEWFIELDTYPE=");
    const QString vfEg = QStringLiteral(" e.g ViewType: %F[0]% ViewName: %F[1]% ViewFieldName: %F[2]%");
    const QString relEg = QStringLiteral(" e.g Relationship_ID: %F[0]% / Parent-Table: %F[1]% / Child-Table: %F[2]%");
    // The field F among the items of its table's primary-key index.
    const QString inPK =
        QStringLiteral("( SELECT * FROM DD_INDEXITEM M WHERE EXISTS ( SELECT DD_TABLENAME FROM DD_INDEX I "
                       "WHERE I.DD_TABLENAME=M.DD_TABLENAME AND I.DD_INDEXNAME=M.DD_INDEXNAME AND "
                       "I.DD_INDEXTYPE=") +
        Q("P") + QStringLiteral(" ) ") +
        QStringLiteral("AND M.DD_TABLENAME=F.DD_TABLENAME AND M.DD_FIELDNAME=F.DD_FIELDNAME ) ");
    const QString keyFlagSQL = QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE %1 ") + inPK +
                               QStringLiteral("AND KEY_FLAG=%2");
    // Tables that got their primary key from their key flags in this run cannot fail the key-flag checks;
    // a row of any other table comes first as before.
    // Where no table had a primary key before the keys were made from the key flags, every primary key is a
    // new one: one per table, each with its items, and every table with key flags has one (the passes since
    // wrote no field, index or item). The checks of these can then name nothing, and the check of indexes
    // without items need look only at the others.
    const bool onlyNewPKs = !ARelationships && FOnlyNewPKs && SetBased() && !FNewPKTables.isEmpty();
    const auto notNewPK = [this](const QString& AAlias) {
        return SetBased() && !FNewPKTables.isEmpty()
                   ? QStringLiteral(" AND ") + AAlias +
                         QStringLiteral(".DD_TABLENAME NOT IN (SELECT DD_TABLENAME FROM ") + FNewPKTables + u')'
                   : QString();
    };
    const std::vector<TCheck> tables{
        {"Check for Domains without valid DD_ORIGIN",
         "SELECT DD_DOMAINNAME FROM DD_DOMAIN WHERE DD_ORIGIN NOT IN (" + Q("E") + "," + Q("GD") + ")",
         "Warning: Domains without valid DD_ORIGIN exist. e.g DomainName: %F[0]%"},
        {"Check for DataElements without valid DD_ORIGIN",
         "SELECT DD_DATAELEMENTNAME FROM DD_DATAELEMENT WHERE DD_ORIGIN NOT IN (" + Q("E") + "," + Q("GE") + ")",
         "Warning: DataElements without valid DD_ORIGIN exist. e.g DomainName: %F[0]%"},
        {"Check only one PK-Index",
         "SELECT DD_TABLENAME FROM DD_INDEX I WHERE DD_INDEXTYPE=" + Q("P") + " " +
             "GROUP BY DD_TABLENAME HAVING COUNT(DD_INDEXNAME)>1",
         "Warning: Tables with >1 PK exist. e.g Table: %F[0]%"},
        // SQLite starts from the primary-key items instead of probing them for every field; the first row
        // (the one the warning names) is the same, as both come in the fields' row order.
        {"Check Key-Flags against PK-Index / Key-Flag=No and in PK-Index",
         SetBased() ? QStringLiteral("SELECT F.DD_TABLENAME,F.DD_FIELDNAME FROM DD_INDEX I CROSS JOIN DD_INDEXITEM M "
                                     "CROSS JOIN DD_FIELD F WHERE I.DD_INDEXTYPE=") +
                          Q("P") + notNewPK(QStringLiteral("I")) +
                          QStringLiteral(" AND M.DD_TABLENAME=I.DD_TABLENAME AND M.DD_INDEXNAME=I.DD_INDEXNAME AND "
                                         "F.DD_TABLENAME=M.DD_TABLENAME AND F.DD_FIELDNAME=M.DD_FIELDNAME AND "
                                         "F.KEY_FLAG=") +
                          Q("N") + QStringLiteral(" ORDER BY F.rowid LIMIT 1")
                    : keyFlagSQL.arg(QStringLiteral("EXISTS"), Q("N")),
         "Warning: Fields with wrong Key-Flags exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check Key-Flags against PK-Index / Key-Flag=Yes and not in PK-Index",
         SetBased() && !FNewPKTables.isEmpty()
             ? QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE KEY_FLAG=") + Q("Y") +
                   notNewPK(QStringLiteral("F")) + QStringLiteral(" AND NOT EXISTS ") + inPK
             : keyFlagSQL.arg(QStringLiteral("NOT EXISTS"), Q("Y")),
         "Warning: Fields with wrong Key-Flags exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check that all PK-Fields are Mandatory",
         "SELECT * FROM DD_FIELD F WHERE KEY_FLAG=" + Q("Y") + " AND MANDATORY<>" + Q("Y"),
         "Warning: PK Fields that are not flagged as Mandatory do exist. e.g Table: %F[0]% / Field: %F[1]%"},
        {"Check for Tables without Fields",
         "SELECT DD_TABLENAME FROM DD_TABLE M WHERE NOT EXISTS (SELECT DD_TABLENAME FROM DD_FIELD C WHERE "
         "C.DD_TABLENAME=M.DD_TABLENAME)",
         "Warning: Tables without fields exist. e.g Table: %F[0]%"},
        {"Check for Indexes without Items",
         "SELECT DD_TABLENAME,DD_INDEXNAME FROM DD_INDEX M WHERE " +
             (onlyNewPKs ? "M.DD_INDEXTYPE IS NOT " + Q("P") + " AND " : QString()) +
             "NOT EXISTS (SELECT DD_TABLENAME FROM DD_INDEXITEM C "
             "WHERE C.DD_TABLENAME=M.DD_TABLENAME AND C.DD_INDEXNAME=M.DD_INDEXNAME)",
         "Warning: Indexes without Items exist. e.g Table: %F[0]% / Index: %F[1]%"},
        {"Check for Views without ViewFields",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEW M WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEWFIELD C "
         "WHERE "
         "C.DD_VIEWTYPE=M.DD_VIEWTYPE AND C.DD_VIEWNAME=M.DD_VIEWNAME)",
         "Warning: Views without ViewFields exist. e.g ViewType: %F[0]% ViewName: %F[1]%"},
        {"Check for ViewFields with no DD_DATAELEMENTNAME",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE DD_DATAELEMENTNAME IS NULL",
         "Warning: ViewFields without DD_DATAELEMENTNAME exist." + vfEg},
        {"Check for ViewFields \"linking to tables\" without no DD_FIELDNAME/DD_TABLENAME",
         v + Q("TB") + " AND (DD_TABLENAME IS NULL OR DD_FIELDNAME IS NULL)",
         "Warning: ViewFields \"linking to tables\" without DD_FIELDNAME/DD_TABLENAME exist." + vfEg},
        {"Check for ViewFields \"linking to tables\" without a valid parent relationship",
         v + Q("TB") + " AND NOT EXISTS " +
             "(SELECT DD_FIELDNAME from DD_FIELD F WHERE F.DD_TABLENAME = VF.DD_TABLENAME AND F.DD_FIELDNAME = "
             "VF.DD_FIELDNAME)",
         "Warning: ViewFields \"linking to tables\" without a valid parent relationship exist." + vfEg},
        {"Check for ViewFields \"linking to views\" without no DD_PARENT_VIEWFIELDNAME/DD_PARENT_VIEWNAME",
         v + Q("VW") + " AND (DD_PARENT_VIEWNAME IS NULL OR DD_PARENT_VIEWFIELDNAME IS NULL)",
         "Warning: ViewFields \"linking to views\" without DD_PARENT_VIEWFIELDNAME/DD_PARENT_VIEWNAME exist." + vfEg},
        {"Check for ViewFields \"linking to views\" without a valid parent relationship",
         v + Q("VW") + " AND NOT EXISTS " +
             "(SELECT DD_VIEWFIELDNAME from DD_VIEWFIELD F WHERE F.DD_VIEWTYPE = VF.DD_PARENT_VIEWTYPE AND "
             "F.DD_VIEWNAME = VF.DD_PARENT_VIEWNAME AND F.DD_VIEWFIELDNAME = VF.DD_PARENT_VIEWFIELDNAME)",
         "Warning: ViewFields \"linking to views\" without a valid parent relationship exist." + vfEg},
        {"Check for ViewFields \"linking to calc\" with invalid references to Tables or Views",
         v + Q("CL") + " AND (DD_PARENT_VIEWFIELDNAME IS NOT NULL OR DD_FIELDNAME IS NOT NULL)",
         "Warning: ViewFields \"linking to calc\" with invalid references exist." + vfEg},
        {"Check for ViewFields with no valid DD_VIEWFIELDTYPE",
         "SELECT DD_VIEWTYPE, DD_VIEWNAME, DD_VIEWFIELDNAME FROM DD_VIEWFIELD VF WHERE DD_VIEWFIELDTYPE IS NULL OR "
         "DD_VIEWFIELDTYPE NOT IN (" +
             Q("TB") + "," + Q("VW") + "," + Q("CL") + ")",
         "Warning: ViewFields with no valid DD_VIEWFIELDTYPE exist." + vfEg},
    };
    // The generic-or-constant check looks at the child field: an item without one is generic or
    // constant, whatever its child table.
    const std::vector<TCheck> relats{
        {"Check for Relationships without valid DD_ORIGIN",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP WHERE DD_ORIGIN NOT "
         "IN (" +
             Q("E") + "," + Q("RR") + "," + Q("XR") + ")",
         "Warning: Relationships without valid DD_ORIGIN exist." + relEg},
        {"Check for Relationships without Items",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP M WHERE NOT EXISTS "
         "(SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM C WHERE C.DD_RELATIONSHIP_ID=M.DD_RELATIONSHIP_ID)",
         "Warning: Relationships without Items exist." + relEg},
        {"Check for Relationships with only generic or constant Items",
         "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME FROM DD_RELATIONSHIP R WHERE  NOT EXISTS "
         "(SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM I WHERE I.DD_RELATIONSHIP_ID=R.DD_RELATIONSHIP_ID AND "
         "I.DD_CHILD_FIELDNAME IS NOT NULL)",
         "Warning: Relationships with only generic or constant Items exist." + relEg},
        {"Check for Fields that reference to a Parent-Table/-Field without a corresponding Relationships-Item",
         "SELECT * FROM DD_FIELD F WHERE DD_PARENT_TABLENAME IS NOT NULL AND NOT EXISTS (SELECT DD_CHILD_FIELDNAME "
         "FROM DD_RELATIONSHIPITEM R WHERE R.DD_CHILD_TABLENAME=F.DD_TABLENAME AND R.DD_CHILD_FIELDNAME=F.DD_FIELDNAME "
         "AND R.DD_PARENT_TABLENAME=F.DD_PARENT_TABLENAME AND R.DD_PARENT_FIELDNAME=F.DD_PARENT_FIELDNAME)",
         "Warning: Fields with wrong Parent-Table/-Field references exist. e.g Table: %F[0]% / Field: %F[1]%"},
        // SQLite looks up each distinct parent field once (a few thousand against hundreds of thousands of
        // items) instead of once per item, in the work table of parent fields where the pass of members
        // that do not fit left it; the first row is the same, both reading the items in row order.
        {"Check for Relationship-Items that do not point to Parent Primary Key Fields",
         SetBased() && FParentFields
             ? "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "(DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME) IN (SELECT T,F FROM " +
                   ParentFieldsTable() + " WHERE K=" + Q("N") + ") ORDER BY RI.rowid"
         : SetBased()
             ? "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "(DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME) IN (SELECT F.DD_TABLENAME,F.DD_FIELDNAME FROM (SELECT "
               "DISTINCT DD_PARENT_TABLENAME AS T,DD_PARENT_FIELDNAME AS FN FROM DD_RELATIONSHIPITEM) P CROSS JOIN "
               "DD_FIELD F WHERE F.DD_TABLENAME=P.T AND F.DD_FIELDNAME=P.FN AND F.KEY_FLAG=" +
                   Q("N") + ") ORDER BY RI.rowid"
             : "SELECT DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME FROM DD_RELATIONSHIPITEM RI WHERE "
               "EXISTS (SELECT DD_FIELDNAME FROM DD_FIELD F  WHERE F.DD_TABLENAME=RI.DD_PARENT_TABLENAME AND "
               "F.DD_FIELDNAME=RI.DD_PARENT_FIELDNAME AND F.KEY_FLAG=" +
                   Q("N") + ")",
         "Warning: Relationship-Items that do not point to Parent PK Fields exist. e.g Relationship_ID: %F[0]% / "
         "Parent-Table: %F[1]% / Parent-Field: %F[2]%"},
    };
    SubStep(ARelationships ? QStringLiteral("Final Checks: Relationships")
                           : QStringLiteral("Final Checks: Tables, Views, Indices"),
            [&] {
                const QString referencesCheck = relats[3].Title;
                // After the primary keys from key flags every table with a key field has a primary key: one
                // of its own from before (then it is not among the new ones) or a new one. Where no table
                // outside the new ones has a primary key, every key field is of a table with a new one,
                // which the check of key fields missing from the primary key leaves out: it finds nothing.
                const QString keyFieldsCheck = tables[4].Title;
                // (Where every primary key is a new one, the check is left out below without asking.)
                const bool keyFieldsAllNew =
                    !ARelationships && SetBased() && !FNewPKTables.isEmpty() && !onlyNewPKs &&
                    ScalarCount(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_INDEX WHERE DD_INDEXTYPE=") + Q("P") +
                                QStringLiteral(" AND DD_TABLENAME NOT IN (SELECT DD_TABLENAME FROM ") + FNewPKTables +
                                QStringLiteral("))")) == 0;
                // The sort of key columns to the front may have found the field this check names already.
                const QString mandatoryCheck = tables[5].Title;
                const bool mandatoryKnown = !ARelationships && FNotMandatoryKnown;
                const std::optional<qint64> notMandatory = FNotMandatoryKey;
                // The parent references' read may have found an item with a child field for every relationship:
                // then neither the check of relationships without items nor that of relationships with only
                // generic or constant items finds one.
                const bool relatsHaveChildFields = ARelationships && std::exchange(FRelatsHaveChildFields, false);
                const auto itemsCheck = [&](const QString& ATitle) {
                    return ATitle == relats[1].Title || ATitle == relats[2].Title;
                };
                if (!ARelationships) {
                    FNotMandatoryKnown = false;
                    FNotMandatoryKey.reset();
                }
                for (const TCheck& c : ARelationships ? relats : tables) {
                    Info(c.Title);
                    if (ARelationships && FParentRefsMatchItems && SetBased() && c.Title == referencesCheck)
                        continue;
                    if ((keyFieldsAllNew && c.Title == keyFieldsCheck) ||
                        (onlyNewPKs && (c.Title.startsWith(QLatin1String("Check Key-Flags against PK-Index")) ||
                                        c.Title == QLatin1String("Check only one PK-Index"))) ||
                        (mandatoryKnown && !notMandatory && c.Title == mandatoryCheck) ||
                        (relatsHaveChildFields && itemsCheck(c.Title)))
                        continue;
                    TRepoCleanUpReader r(Repo(),
                                         mandatoryKnown && c.Title == mandatoryCheck
                                             ? QStringLiteral("SELECT * FROM DD_FIELD F WHERE rowid=") + N(*notMandatory)
                                             : c.Select,
                                         1, true);
                    if (!r.Next())
                        continue;
                    QString w = c.Warning;
                    for (int i = 0; i < 3 && i < r.ColumnCount(); ++i)
                        w.replace(QStringLiteral("%F[%1]%").arg(i), TalvexQuoted(r.Str(i)));
                    AddLog(R::ltrWarning, w);
                }
                if (!ARelationships && !FNewPKTables.isEmpty()) {
                    ExecSQL(QStringLiteral("DROP TABLE ") + FNewPKTables);
                    FNewPKTables.clear();
                    FOnlyNewPKs = false;
                }
                if (ARelationships)
                    DropParentFields();
            });
}

// ---- Subject areas -------------------------------------------------------------------------------------------

void TRepoCleanUp::SubjectAreaCleanUp()
{
    SubStep(QStringLiteral("DD_SUBJECTAREA: cleanup Tables and Views that exist nomore in the datamodel"), [this] {
        Info(QStringLiteral("cleanup DD_SUBJECTAREA_TABLE"));
        ExecSQL(
            QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE NOT EXISTS (SELECT DD_TABLENAME FROM DD_TABLE WHERE "
                           "DD_TABLE.DD_TABLENAME=DD_SUBJECTAREA_TABLE.DD_TABLENAME)"));
        Info(QStringLiteral("cleanup DD_SUBJECTAREA_VIEW"));
        ExecSQL(
            QStringLiteral("DELETE FROM DD_SUBJECTAREA_VIEW WHERE NOT EXISTS (SELECT DD_VIEWNAME FROM DD_VIEW WHERE "
                           "DD_VIEW.DD_VIEWTYPE=DD_SUBJECTAREA_VIEW.DD_VIEWTYPE AND "
                           "DD_VIEW.DD_VIEWNAME=DD_SUBJECTAREA_VIEW.DD_VIEWNAME)"));
    });
}
