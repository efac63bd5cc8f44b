// The repository clean-up's copy of the data elements' texts into the fields' empty descriptions.
#include "RepoCleanUp.h"
#include "RepoCleanUpShared.h"
#include "RepoCleanUpSupport.h"

#include "Exception.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dmTalvex.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjRelat.h"
#include "settings/TalvexLogicalNames.h"
#include "settings/TalvexRepoSettings.h"
#include "statements/kwDBCachedStmt.h"
#include "utils/kwStrUtils.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using M = TRepoCleanUpMode;
using R = TLogTreeMessageResultKW;

namespace {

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

} // namespace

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
