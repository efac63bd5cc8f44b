// SAP steps that load a whole dictionary table in one statement over the repository, with the source file
// attached to it. Every rule of the row way is stated in SQL for the rows it can be stated for; the other
// rows (odd values, names that collide, rows the row way would have to repair) go through the row way
// afterwards, in the source order, so the repository is the same row for row.
#include "ExtractSAP.h"
#include "ExtractSAPRowTests.h"
#include "ExtractSAPSetLoad.h"

#include "ExtractBaseGenericSteps.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteFunction.h"
#include "dac/DacSQLiteKeptRows.h"
#include "dac/DacSavepoint.h"
#include "entities/kwDBObjAttr.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "utils/kwError.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SAPSetLoadSQL {

// A text column as the row way copies it into an attribute (trailing blanks off, cut to ALen).
QString Copied(const QString& ACol, int ALen)
{
    const QString t = QStringLiteral("rtrim(") + ACol + u')';
    return ALen > 0 ? QStringLiteral("substr(") + t + QStringLiteral(",1,") + QString::number(ALen) + u')' : t;
}

// The column holds text the row way copies unchanged: text, not blank, not longer than the attribute
// (counted in bytes, never fewer than the characters the row way counts).
QString PlainName(const QString& ACol, int ALen)
{
    QString c = QStringLiteral("(typeof(") + ACol + QStringLiteral(")='text' AND rtrim(") + ACol +
                QStringLiteral(")<>''");
    if (ALen > 0)
        c += QStringLiteral(" AND length(CAST(rtrim(") + ACol + QStringLiteral(") AS BLOB))<=") +
             QString::number(ALen);
    return c + u')';
}

// The join of a text table's rows with temp.talvex_lang (TExtractorStepSAP::PrepareLanguages): LANG.REPO is
// the repository language of the row's DDLANGUAGE, null for a language the rule does not give one.
QString LanguageJoin(int ALenLang)
{
    return QStringLiteral("LEFT JOIN temp.talvex_lang LANG ON LANG.SRC=") + Copied(QStringLiteral("DDLANGUAGE"), ALenLang) +
           u' ';
}

} // namespace SAPSetLoadSQL

using namespace SAPRowTests;
using namespace SAPSetLoadSQL;

namespace SAPSetLoadSQL {

int DomLen(TEntityObjKW& AObj, const char* AName)
{
    const TAttributeLinkObjKW* a = AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

// Printable ASCII only: trimming in SQL and in the row way then agree.
QString PlainAscii(const QString& ACol)
{
    return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol +
           QStringLiteral(")='text' AND ") + ACol + QStringLiteral(" NOT GLOB '*[^ -~]*')");
}

// A numeric-character column whose value the row way reads as a plain number (blank and null are 0).
QString PlainNumc(const QString& ACol)
{
    return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol + QStringLiteral(")='integer' AND ") +
           ACol + QStringLiteral(" BETWEEN -999999999 AND 999999999 OR typeof(") + ACol +
           QStringLiteral(")='text' AND trim(") + ACol + QStringLiteral(") NOT GLOB '*[^0-9]*' AND length(trim(") +
           ACol + QStringLiteral("))<=9)");
}

// The text as the row way reads it, trimmed: plain when SQL trims it the same way (no white space other
// than blanks) and it is text or null.
QString PlainText(const QString& ACol)
{
    static const QString white = [] {
        QString w;
        for (char16_t c : {9, 10, 11, 12, 13, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                           0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
            w += QChar(c);
        return w;
    }();
    return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol + QStringLiteral(")='text' AND ") +
           ACol + QStringLiteral(" NOT GLOB '*[") + white + QStringLiteral("]*')");
}

QString NumcValue(const QString& ACol)
{
    return QStringLiteral("(CASE WHEN ") + ACol + QStringLiteral(" IS NULL THEN 0 WHEN typeof(") + ACol +
           QStringLiteral(")='integer' THEN ") + ACol + QStringLiteral(" ELSE CAST(trim(") + ACol +
           QStringLiteral(") AS INTEGER) END)");
}

// The data elements the fields use, once for every statement of a load (the SELECT over the fields is
// the costly part of each of them).
const QString UsedDataElements = QStringLiteral("SELECT ROLLNAME FROM temp.talvex_used");

// A text without its trailing blanks, and without its leading ones too when ALeftToo.
std::string_view TrimBlanks(std::string_view AText, bool ALeftToo)
{
    while (!AText.empty() && AText.back() == ' ')
        AText.remove_suffix(1);
    while (ALeftToo && !AText.empty() && AText.front() == ' ')
        AText.remove_prefix(1);
    return AText;
}

// A function's result as a copy of AText.
void ResultText(DacSQLiteResult& AResult, std::string_view AText)
{
    AResult.SetUtf8(QByteArrayView(AText.data(), static_cast<qsizetype>(AText.size())));
}

// What SQL's trim (ABoth) or rtrim makes of a value the plain tests let through: null is empty, text
// loses its blanks; any other value gives nothing (the caller fails the statement, and the row way
// loads the step).
std::optional<std::string_view> PlainTrimmed(const DacSQLiteArgs& AArgs, int AIndex, bool ABoth)
{
    const DacSQLiteType type = AArgs.Type(AIndex);
    if (type == DacSQLiteType::Null)
        return std::string_view();
    if (type != DacSQLiteType::Text)
        return std::nullopt;
    return TrimBlanks(StoredText(AArgs, AIndex), ABoth);
}

void NotPlain(DacSQLiteResult& AResult)
{
    AResult.SetError(QStringLiteral("a value the one-statement load does not take"));
}

} // namespace SAPSetLoadSQL

namespace {

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The child columns of a foreign key's item as the row way reads its member, for a plain row (its table
// and field null or text): talvex_sap_item_child(N, FORTABLE, FORKEY, TABNAME) gives the child table
// (N 0), child field (1) or fixed value (2). A member without table or field, generic ('*') or a constant
// has no child field (its table is the fixed value); a system field (client or language) is the fixed
// value "table->field" and the child is the item's own table and field; a field of the item's own table
// is the child; any other member has neither.
void ItemChildColumn(const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const std::optional<std::string_view> f = PlainTrimmed(AArgs, 1, true), k = PlainTrimmed(AArgs, 2, true);
    if (!f || !k)
        return NotPlain(AResult);
    const int which = AArgs.Int(0);
    const bool generic = *f == "*";
    const bool noChild = generic || (!f->empty() && f->front() == '\'') || k->empty();
    const bool sysField = (*f == "SY" || *f == "SYST") && (*k == "MANDT" || *k == "LANGU");
    const bool ownTable = IsText(AArgs, 3) && StoredText(AArgs, 3) == *f;
    auto text = [&AResult](std::string_view AText) { ResultText(AResult, AText); };
    if (which == 2) {
        if (generic || (noChild && f->empty()) || (!noChild && !sysField))
            AResult.SetNull();
        else if (noChild)
            text(*f);
        else
            text(std::string(*f) + "->" + std::string(*k));
    }
    else if (noChild || !(sysField || ownTable))
        AResult.SetNull();
    else if (which == 0)
        AResult.SetArg(AArgs, 3);
    else
        text(*k);
}

// AName(KEEP, V1, ..., VAColumns): keeps V1... in ARows when KEEP is true; always 1. Not deterministic: it
// is called for every row it meets.
std::unique_ptr<DacSQLiteFunction> KeepRowsFunction(DacConnection& AConnection, const char* AName, int AColumns,
                                                    DacSQLiteKeptRows& ARows)
{
    return std::make_unique<DacSQLiteFunction>(
        AConnection, QString::fromLatin1(AName), AColumns + 1,
        [&ARows, AColumns](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            if (!AArgs.IsNull(0) && AArgs.Int(0) != 0 && !ARows.Keep(AArgs, 1, AColumns))
                return AResult.SetNoMemory();
            AResult.SetInt64(1);
        },
        false);
}

// The raw keys of the rows a statement reads, as hashes, for telling whether two rows may share one: a
// text is taken with its small ASCII letters as capitals and without its trailing blanks, so that values
// SQL's collations (binary, nocase, rtrim) hold equal hash alike. Unsure: a raw value was no text (SQL
// groups numbers of two kinds together, a text apart from the blob of its bytes), so the hashes cannot tell.
struct TRawKeyHashes
{
    std::vector<quint64> Hashes;
    bool Unsure = false;
    // Whether two of the rows may share a raw key (two equal hashes, or a value the hashes cannot tell).
    bool MayRepeat()
    {
        if (Unsure)
            return true;
        std::sort(Hashes.begin(), Hashes.end());
        return std::adjacent_find(Hashes.cbegin(), Hashes.cend()) != Hashes.cend();
    }
};

// AName(KEEP, R1, ..., RAKeys): the hash of the raw key R1... into AHashes; KEEP is evaluated for its own
// effect. Always 1; not deterministic: it is called for every row it meets.
std::unique_ptr<DacSQLiteFunction> RawKeysFunction(DacConnection& AConnection, const char* AName, int AKeys,
                                                   TRawKeyHashes& AHashes)
{
    return std::make_unique<DacSQLiteFunction>(
        AConnection, QString::fromLatin1(AName), 1 + AKeys,
        [&AHashes, AKeys, folded = std::string()](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) mutable {
            folded.clear();
            for (int i = 1; i <= AKeys && !AHashes.Unsure; ++i) {
                if (!IsText(AArgs, i)) {
                    AHashes.Unsure = true;
                    break;
                }
                const std::string_view text = TrimBlanks(StoredText(AArgs, i), false);
                for (const char c : text)
                    folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                const auto size = static_cast<quint32>(text.size());
                folded.append(reinterpret_cast<const char*>(&size), sizeof size);
            }
            if (!AHashes.Unsure)
                AHashes.Hashes.push_back(std::hash<std::string_view>{}(folded));
            AResult.SetInt64(1);
        },
        false);
}

// The functions of one read of the rows that finds the keys two rows may claim: the hashes of the raw keys
// (talvex_raw_key) and the keys that are not their raw values (talvex_odd_key), kept while it lives.
struct TOddKeyRead
{
    TOddKeyRead(DacConnection& AConnection, int ARawKeys, int AKeys)
        : RawKeys(RawKeysFunction(AConnection, "talvex_raw_key", ARawKeys, Hashes)),
          OddKey(KeepRowsFunction(AConnection, "talvex_odd_key", AKeys, OddKeys))
    {
    }
    TRawKeyHashes Hashes;
    DacSQLiteKeptRows OddKeys;
    std::unique_ptr<DacSQLiteFunction> RawKeys, OddKey;
};

// A set of names (byte strings) in one flat array that grows as names come: open addressing over 32-byte
// slots, each holding its name when it fits (SAP names do), else pointing to it in a block of its own. A
// name already there costs one probe of mostly one cache line and no allocation (a node-based set
// allocates a node for every name it is offered, and walks to it through a bucket).
class TFlatNameSet
{
public:
    // Adds AName unless it is there already.
    void Insert(std::string_view AName)
    {
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        const size_t hash = std::hash<std::string_view>{}(AName);
        const quint32 tag = static_cast<quint32>(hash >> 32) | 1U;
        for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
            TSlot& slot = FSlots[i];
            if (slot.Tag == 0) {
                Put(slot, tag, AName);
                ++FCount;
                return;
            }
            if (slot.Tag == tag && Name(slot) == AName)
                return;
        }
    }
    // Whether AName is there.
    bool Contains(std::string_view AName) const
    {
        if (FSlots.empty())
            return false;
        const size_t hash = std::hash<std::string_view>{}(AName);
        const quint32 tag = static_cast<quint32>(hash >> 32) | 1U;
        for (size_t i = hash & FMask; FSlots[i].Tag != 0; i = (i + 1) & FMask)
            if (FSlots[i].Tag == tag && Name(FSlots[i]) == AName)
                return true;
        return false;
    }
    // The names, in no order.
    std::vector<std::string_view> Names() const
    {
        std::vector<std::string_view> names;
        names.reserve(FCount);
        for (const TSlot& slot : FSlots)
            if (slot.Tag != 0)
                names.push_back(Name(slot));
        return names;
    }

private:
    struct alignas(32) TSlot
    {
        quint32 Tag = 0; // 0 marks a free slot
        quint8 Len = 0;
        bool Inline = false; // the name in Bytes; else Bytes holds its offset and size in FLong
        char Bytes[26] = {};
    };
    static_assert(sizeof(TSlot) == 32, "one slot, half a cache line");
    std::string_view Name(const TSlot& ASlot) const
    {
        if (ASlot.Inline)
            return std::string_view(ASlot.Bytes, ASlot.Len);
        quint32 offset = 0, size = 0;
        std::memcpy(&offset, ASlot.Bytes, sizeof offset);
        std::memcpy(&size, ASlot.Bytes + sizeof offset, sizeof size);
        return std::string_view(FLong).substr(offset, size);
    }
    void Put(TSlot& ASlot, quint32 ATag, std::string_view AName)
    {
        ASlot.Tag = ATag;
        if (AName.size() <= sizeof ASlot.Bytes) {
            ASlot.Inline = true;
            ASlot.Len = static_cast<quint8>(AName.size());
            std::memcpy(ASlot.Bytes, AName.data(), AName.size());
            return;
        }
        const quint32 offset = static_cast<quint32>(FLong.size()), size = static_cast<quint32>(AName.size());
        FLong.append(AName);
        std::memcpy(ASlot.Bytes, &offset, sizeof offset);
        std::memcpy(ASlot.Bytes + sizeof offset, &size, sizeof size);
    }
    void Grow()
    {
        std::vector<TSlot> old;
        old.swap(FSlots);
        FSlots.assign(old.empty() ? 1024 : old.size() * 2, TSlot{});
        FMask = FSlots.size() - 1;
        for (const TSlot& slot : old)
            if (slot.Tag != 0) {
                size_t i = std::hash<std::string_view>{}(Name(slot)) & FMask;
                while (FSlots[i].Tag != 0)
                    i = (i + 1) & FMask;
                FSlots[i] = slot;
            }
    }
    std::vector<TSlot> FSlots;
    size_t FMask = 0, FCount = 0;
    std::string FLong;
};

// The distinct names of ROLLNAME over AFrom (a FROM clause) into the empty temp.talvex_used, gathered in
// memory: two million fields name two hundred thousand data elements, and keeping them distinct by the
// table's key searches the key for every field, several times the cost of reading them. The key tells
// the values apart as SQLite compares them: a text and a blob of the same bytes are two names, a null is
// none. A number (never in a text column) compares with numbers by value: the caller then lets SQLite
// keep them (false, nothing written).
bool InsertDistinctNames(DacConnection& AConnection, const QString& AFrom)
{
    TFlatNameSet texts, blobs;
    bool number = false;
    {
        const DacSQLiteFunction gather(
            AConnection, QStringLiteral("talvex_used_name"), 1,
            [&](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                const DacSQLiteType type = AArgs.Type(0);
                if (type == DacSQLiteType::Text || type == DacSQLiteType::Blob) {
                    const QByteArrayView v = type == DacSQLiteType::Text ? AArgs.Utf8(0) : AArgs.Blob(0);
                    (type == DacSQLiteType::Text ? texts : blobs)
                        .Insert(v.data() ? std::string_view(v.data(), static_cast<size_t>(v.size()))
                                         : std::string_view("", 0));
                }
                else if (type != DacSQLiteType::Null)
                    number = true;
                AResult.SetNull();
            },
            false);
        DacSQLiteCursor c(AConnection, QStringLiteral("SELECT COUNT(talvex_used_name(ROLLNAME)) ") + AFrom);
        c.Next();
    }
    if (number)
        return false;
    // In the key's order (texts before blobs, each by its bytes): every row goes at the end of the key.
    auto sorted = [](const TFlatNameSet& ANames) {
        std::vector<std::string_view> v = ANames.Names();
        std::sort(v.begin(), v.end());
        return v;
    };
    DacSQLiteCursor insert(AConnection, QStringLiteral("INSERT INTO temp.talvex_used VALUES (?1)"));
    // In one transaction of their own (or of the one open): outside one each row would be one.
    DacSavepoint savepoint(AConnection, QStringLiteral("talvex_used_names"));
    auto reset = qScopeGuard([&insert] {
        try {
            insert.Reset();
        } catch (const std::exception&) {
            // The failure is the one being raised.
        }
    });
    for (const bool blob : {false, true})
        for (const std::string_view name : sorted(blob ? blobs : texts)) {
            const QByteArrayView bytes(name.data(), static_cast<qsizetype>(name.size()));
            if (blob)
                insert.BindBlob(1, bytes);
            else
                insert.BindUtf8InPlace(1, bytes);
            insert.Next();
            insert.Reset();
        }
    reset.dismiss();
    savepoint.Release();
    return true;
}

// Whether the row way writes exactly these columns (its active attributes).
bool WritesExactly(TEntityObjKW& AObj, QStringList AColumns)
{
    QStringList active;
    for (int i = 0; i < AObj.AttributeLinkObjsCount(); ++i)
        if (AObj.AttributeLinkObjs(i)->Active())
            active << AObj.AttributeLinkObjs(i)->AttributeLink()->Name();
    active.sort();
    AColumns.sort();
    return active == AColumns;
}

// A name as SQL compares it where neither side has a collation of its own: its kind and its bytes, after
// AKey. False for a value that is neither text nor blob (SQL may compare it with a value of another kind).
bool AppendStoredName(std::string& AKey, DacSQLiteType AType, QByteArrayView ABytes)
{
    if (AType != DacSQLiteType::Text && AType != DacSQLiteType::Blob)
        return false;
    AKey += static_cast<char>(AType);
    const auto size = static_cast<quint32>(ABytes.size());
    AKey.append(reinterpret_cast<const char*>(&size), sizeof size);
    if (!ABytes.isEmpty())
        AKey.append(ABytes.data(), static_cast<size_t>(ABytes.size()));
    return true;
}

bool AppendStoredName(std::string& AKey, const DacSQLiteArgs& AArgs, int AIndex)
{
    const DacSQLiteType type = AArgs.Type(AIndex);
    return AppendStoredName(AKey, type, type == DacSQLiteType::Text ? AArgs.Utf8(AIndex) : AArgs.Blob(AIndex));
}

// AName(V1, ..., VAColumns): 1 when ASelect (AColumns names of the source) gives the tuple, 0 when not, null
// for values that are neither text nor blob (SQL may compare them with values of another kind). A filter of
// the source that looks such tuples up for every row or group (a search in the source each) makes the
// look-up one in memory, read once. Null (no function) where a table of ATables compares names by a
// collation of its own, or a name ASelect gives is neither text nor blob: the filter's own look-up is then
// the only one. The tuples are kept in a flat set (a key of two SAP names fits a slot: a lookup touches one
// cache line, and the key of each lookup is built in one buffer, not allocated).
std::unique_ptr<DacSQLiteFunction> KnownNamesFunction(DacConnection& AConnection, const char* AName,
                                                      const QString& AOwner, const QStringList& ATables,
                                                      const QString& ASelect, int AColumns)
{
    if (!DacSQLiteCursor::Handle(AConnection))
        return nullptr;
    struct TNames
    {
        TFlatNameSet Flat;
        std::string Key;
    };
    auto names = std::make_shared<TNames>();
    // A statement that does not prepare or fails leaves the filter's own look-up.
    try {
        {
            DacSQLiteCursor plain(AConnection, QStringLiteral("SELECT COUNT(*) FROM ") + AOwner +
                                                   QStringLiteral("sqlite_master WHERE type='table' AND name IN ('") +
                                                   ATables.join(QStringLiteral("','")) +
                                                   QStringLiteral("') AND sql NOT LIKE '%COLLATE%'"));
            if (!plain.Next() || plain.Int64(0) != ATables.size())
                return nullptr;
        }
        DacSQLiteCursor q(AConnection, ASelect);
        if (q.ColumnCount() != AColumns)
            return nullptr;
        std::string key;
        while (q.Next()) {
            key.clear();
            for (int i = 0; i < AColumns; ++i) {
                const auto type = static_cast<DacSQLiteType>(q.StorageClass(i));
                if (!AppendStoredName(key, type, type == DacSQLiteType::Text ? q.Utf8(i) : q.Blob(i)))
                    return nullptr;
            }
            names->Flat.Insert(key);
        }
    } catch (const DacError&) {
        return nullptr;
    }
    return std::make_unique<DacSQLiteFunction>(
        AConnection, QString::fromLatin1(AName), AColumns,
        [names, AColumns](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            std::string& k = names->Key;
            k.clear();
            for (int i = 0; i < AColumns; ++i)
                if (!AppendStoredName(k, AArgs, i))
                    return AResult.SetNull();
            AResult.SetInt64(names->Flat.Contains(k) ? 1 : 0);
        });
}

// The main cache while the indexes of a load are built: 1 MB, in KiB as the pragma counts a negative size.
// An index build sorts its keys in runs of the main cache's size (never less than about 1 MB) and merges
// them: the smaller the runs, the more of each sort stays in the processor's own cache. Two million keys
// of the fields took 1.2-1.4 s of processor time in runs of 1 MB, 1.5-1.7 s in runs of 2 MB and 2.2-3.1 s
// in runs of 8 MB.
const QString SortRunCacheKiB = QStringLiteral("-1024");

// talvex_source_row(GO, ...) in an insert's filter: answers GO and counts the source rows the filter meets (it
// meets every one once, so the count needs no scan of its own); the arguments after GO are there for the calls
// they hold.
DacSQLiteFunction SourceRowCounter(DacConnection& AConnection, int AArgs, qint64& ACount)
{
    return DacSQLiteFunction(
        AConnection, QStringLiteral("talvex_source_row"), AArgs,
        [&ACount](const DacSQLiteArgs& AValues, DacSQLiteResult& AResult) {
            ++ACount;
            AResult.SetArg(AValues, 0);
        },
        false);
}

} // namespace

qint64 TExtractorStepSAPBase::ExecRepoInsert(const QString& ASQL)
{
    ExecRepoSQL(ASQL);
    return OpenRepoQueryFetchAll(QStringLiteral("SELECT changes()"), 0)->Fields()[0].AsInteger();
}

bool TExtractorStepSAPBase::SetLoadFailed(const QString& ATable, TEntityObjKW& AEntObj, bool AIndexesDropped,
                                          bool AClearTable, const std::exception& AError)
{
    if (AClearTable)
        try {
            ExecRepoSQL(QStringLiteral("DELETE FROM main.") + ATable);
        } catch (const std::exception&) {
        }
    if (AIndexesDropped)
        RestoreIndexesAfterFailedLoad(AEntObj);
    if (IsTerminated() || RepoTransactionLost())
        throw;
    LogInfo(ATable + QStringLiteral(": the rows cannot be loaded in one statement; they are moved one by one"),
            ErrorText(AError));
    return false;
}

void TExtractorStepSAPBase::CompleteSetBasedLoad(TEntityObjKW& AEntObj, qint64 ATotal, qint64 ALoaded, qint64 ARest,
                                                 const QString& ARestSQL)
{
    try {
        LogInfo(AEntObj.Entity()->Name() + QStringLiteral(": ") + QString::number(ALoaded) +
                QStringLiteral(" records loaded in one statement, ") + QString::number(ARest) +
                QStringLiteral(" left to the row way"));
        if (ARest == 0) {
            // The indexes dropped for the load are built again now. An index build sorts its keys in memory
            // in runs as large as the main cache: with a large cache (the load's, or the user's 100 MB) the
            // two million keys of the fields sort as one run at half the speed of small runs merged
            // afterwards (SortRunCacheKiB). The load's guard sets the size before the load again.
            try {
                ExecRepoSQL(QStringLiteral("PRAGMA main.cache_size = ") + SortRunCacheKiB);
            } catch (const std::exception&) {
                // A larger cache only makes the builds slower.
            }
            FinishSetBasedLoad(AEntObj, ATotal);
        }
        else
            MoveRepoRowsToRepo(ARestSQL);
    } catch (...) {
        // A stop (raised by a log entry) or a failure must not leave the table without the indexes dropped
        // for the load, wherever it came.
        RestoreIndexesAfterFailedLoad(AEntObj);
        throw;
    }
}

void TExtractorStepSAPBase::CreateWorkTableWithKey(const QString& ATable, const QString& ASelect, const QString& AKey)
{
    // The columns and their declared types as CREATE TABLE ... AS gives them (a type gives the column's
    // affinity, which decides how values compare), from the statement without a row.
    const QString shape = ATable + QStringLiteral("_shape");
    ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + shape);
    ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + shape + QStringLiteral(" AS SELECT * FROM (") + ASelect +
                QStringLiteral(") LIMIT 0"));
    QStringList columns;
    {
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT name, type FROM pragma_table_info('") + shape +
                                           QStringLiteral("','temp') ORDER BY cid"),
                                       0);
        for (; !q->Eof(); q->Next())
            columns << (QStringLiteral("\"") + q->Fields()[0].AsString() + QStringLiteral("\" ") + q->Fields()[1].AsString())
                           .trimmed();
    }
    ExecRepoSQL(QStringLiteral("DROP TABLE temp.") + shape);
    ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + ATable + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(", PRIMARY KEY (") + AKey + QStringLiteral(")) WITHOUT ROWID"));
    ExecRepoSQL(QStringLiteral("INSERT INTO temp.") + ATable + u' ' + ASelect);
}

void TExtractorStepSAPBase::DropTempTables(const QStringList& ATables) noexcept
{
    for (const QString& t : ATables)
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + t);
        } catch (const std::exception&) {
            // Temporary tables go with the connection.
        }
}

std::function<void()> TExtractorStepSAPBase::EnlargeRepoCacheForLoad()
{
    // 128 MB for each, in KiB as the pragma counts a negative size.
    static const QString large = QStringLiteral("-131072");
    QStringList restore;
    for (const QString& schema : {QStringLiteral("main"), QStringLiteral("temp")})
        try {
            const QString before =
                OpenRepoQueryFetchAll(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".cache_size"), 0)
                    ->Fields()[0]
                    .AsString();
            ExecRepoSQL(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".cache_size = ") + large);
            restore << QStringLiteral("PRAGMA ") + schema + QStringLiteral(".cache_size = ") + QString::number(before.toLongLong());
        } catch (const std::exception&) {
            // The default cache only makes the load slower.
        }
    return [this, restore] {
        for (const QString& sql : restore)
            try {
                ExecRepoSQL(sql);
            } catch (const std::exception&) {
                // A larger cache than before only holds more memory until the connection closes.
            }
    };
}

void TExtractorStepSAP::PrepareUsedDataElements(bool AKeep)
{
    auto* run = dynamic_cast<TExtractorSAPBase*>(Extractor());
    if (run && run->UsedDataElementsKept()) {
        // Made by an earlier step of this run, from the same source.
        run->SetUsedDataElementsKept(false);
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sqlite_master WHERE "
                                                      "type='table' AND name='talvex_used')"),
                                       0);
        if (q->Fields()[0].AsInteger() != 0) {
            run->SetUsedDataElementsKept(AKeep);
            return;
        }
    }
    DropTempTables({QStringLiteral("talvex_used")});
    // Kept distinct by its key (a DISTINCT sorts them aside first, through temporary files at this size).
    // A null name is left out: no data element has it.
    ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_used (ROLLNAME PRIMARY KEY) WITHOUT ROWID"));
    // The fields of this extractor's own choice are read as it says. Those of the active tables, where these
    // are most of the source's tables, by a scan, the tables looked up in memory (the order of the names does
    // not matter here): a scan reads a row in about half the time a search of the fields' key per table
    // takes, through the index a row at a time.
    std::shared_ptr<void> activeTables;
    QString fields = ActiveFieldsScanClause(activeTables);
    fields = SubstituteTestMarkers(fields.isEmpty() ? ActiveFieldsFromClause() : fields);
    if (!InsertDistinctNames(RepoConnection().Dac(), fields))
        ExecRepoSQL(QStringLiteral("INSERT OR IGNORE INTO temp.talvex_used SELECT ROLLNAME ") + fields);
    if (run)
        run->SetUsedDataElementsKept(AKeep);
}

QString TExtractorStepSAP::ActiveFieldsScanClause(std::shared_ptr<void>& AActiveTables)
{
    if (ActiveFieldsFromClause() != FieldsOfActiveTablesFromClause(false))
        return {};
    const QString mostTables = QStringLiteral("SELECT COUNT(*) * 4 >= (SELECT COUNT(*) FROM ") + Owner() +
                               QStringLiteral("DD02L) * 3 FROM (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
                               u')';
    auto q = OpenRepoQueryFetchAll(SubstituteTestMarkers(mostTables), 0);
    if (q->Fields()[0].AsInteger() == 0 ||
        !(AActiveTables = ActiveTablesFunction({QStringLiteral("DD02L"), QStringLiteral("DD03L")})))
        return {};
    return FieldsOfActiveTablesFromClause(true);
}

void TExtractorStepSAP::PrepareLanguages(int ALenLang)
{
    ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_lang (SRC TEXT PRIMARY KEY, REPO TEXT)"));
    // Only the selected languages pass the source's filter, each equal to its key: their keys as the row
    // way copies them are all the table needs, without a read of the texts.
    QSet<QString> ids;
    {
        auto q = CreateRepoQuery();
        q->SetSQLText(QStringLiteral("SELECT ") + Copied(QStringLiteral(":S"), ALenLang));
        for (const auto& l : ExtractLanguages()) {
            q->ParamByName(QStringLiteral("S")).Value = l->LanguageIDSource;
            q->Open();
            if (!q->Eof() && !q->Fields()[0].IsNull())
                ids.insert(q->Fields()[0].AsString());
            q->Close();
        }
    }
    auto q = CreateRepoQuery();
    q->SetSQLText(QStringLiteral("INSERT INTO temp.talvex_lang VALUES (:S, :R)"));
    for (const QString& id : ids) {
        q->ParamByName(QStringLiteral("S")).Value = id;
        q->ParamByName(QStringLiteral("R")).Value = ExtractLanguages().TransformSourceToRepoLanguageID(id);
        q->ExecSQL();
    }
}

std::shared_ptr<void> TExtractorStepSAP::ActiveTablesFunction(const QStringList& ASourceTables)
{
    return KnownNamesFunction(RepoConnection().Dac(), "talvex_sap_active_table", Owner(), ASourceTables,
                              SubstituteTestMarkers(QStringLiteral("SELECT DISTINCT TABNAME ") +
                                                    ActiveTablesFromClause()),
                              1);
}

QString TExtractorStepSAP::ActiveTableCondition(const QString& ACol, bool AInMemory) const
{
    const QString inSubquery = ACol + QStringLiteral(" IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() + u')';
    return AInMemory ? QStringLiteral("COALESCE(talvex_sap_active_table(") + ACol + QStringLiteral("), ") +
                           inSubquery + u')'
                     : inSubquery;
}

// ---- The load ---------------------------------------------------------------------------------------

bool TExtractorStepSAPBase::LoadSetBased(const TSetLoad& ALoad)
{
    std::unique_ptr<TEntityObjKW> obj = CreatePreparedRepoEntityObj();
    if (!obj)
        return false;
    for (const QString& a : ALoad.Activated)
        obj->GetAttributeLinkObjByAttrLinkName(a)->SetActive(true);
    // The insert writes what the row way writes; anything else (a changed meta model) is left to it.
    if (!WritesExactly(*obj, ALoad.Columns) || ALoad.Key.isEmpty() || ALoad.Key.size() != ALoad.RawKey.size())
        return false;
    if (!AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { DetachSourceFromRepo(); });
    auto cache = qScopeGuard(EnlargeRepoCacheForLoad());
    std::unique_ptr<TRowTestFunctions> tests;
    const QString table = obj->Entity()->Name();
    const QStringList work = QStringList{QStringLiteral("talvex_odd"), QStringLiteral("talvex_generic")} +
                             ALoad.WorkTables;
    auto dropWork = [this, &work]() noexcept { DropTempTables(work); };
    auto dropWorkAtEnd = qScopeGuard(dropWork);
    bool indexesDropped = false;
    qint64 total = 0, loaded = 0;
    QString rows;
    try {
        dropWork();
        tests = std::make_unique<TRowTestFunctions>(RepoConnection().Dac(), ALoad.RowTests);
        if (ALoad.Prepare)
            ALoad.Prepare();
        // The source rows as the row way reads them (Y), with the derived columns.
        auto sourceOf = [this, &ALoad](const QString& AFromWhere) {
            return QStringLiteral("(SELECT ") + SourceSelectList({}) +
                   (ALoad.Derived.isEmpty() ? QString() : QStringLiteral(", ") + ALoad.Derived) + u' ' +
                   SubstituteTestMarkers(AFromWhere) + QStringLiteral(") Y");
        };
        const QString source = sourceOf(ALoad.FromWhere());
        // Keys that more than one row may claim. A row whose key is its raw value (no blank, case or cut
        // makes it another's) can only share it with a row of the same raw key, or with a row whose key is
        // not its raw value: one pass over the groups of one raw value, in the source's own key order (no
        // sort), finds both, as the key is made from the raw value alone. Every row of such a key goes the
        // row way, in the source order.
        QStringList oddCols, canonical, oddMatch;
        for (int i = 0; i < ALoad.Key.size(); ++i) {
            oddCols << QStringLiteral("K") + QString::number(i);
            const QString common = ALoad.CommonKey.value(i);
            canonical << (common.isEmpty() ? QString() : u'(' + common + QStringLiteral(" OR ")) + u'(' +
                             ALoad.Key.at(i) + QStringLiteral(") IS ") + ALoad.RawKey.at(i) +
                             (common.isEmpty() ? QString() : QStringLiteral(")"));
            oddMatch << QStringLiteral("O.K") + QString::number(i) + u'=' + ALoad.RawKey.at(i);
        }
        // Rows of an existing repository row go the row way (it repairs or reports them); an empty table
        // has none, and the insert then does not read the table it writes.
        bool targetEmpty = false;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM main.") + table + u')', 0);
            targetEmpty = q->Fields()[0].AsInteger() != 0;
        }
        const QString plain = ALoad.CommonPlain.isEmpty()
                                  ? ALoad.Plain + QStringLiteral(" AND ") + canonical.join(QStringLiteral(" AND "))
                                  : QStringLiteral("(") + ALoad.CommonPlain + QStringLiteral(" OR ") + ALoad.Plain +
                                        QStringLiteral(" AND ") + canonical.join(QStringLiteral(" AND ")) + u')';
        // The odd keys (W 1). Where generic objects are needed and the table is empty, the same pass keeps
        // the rows that may need one (W 0: plain, the name blank; by their raw key, which is their key)
        // with their kind and order columns, so that the kinds need no pass over the source of their own.
        // A row of a key that is odd as well is left out with the kinds below.
        const QString oddGroup = QStringLiteral("COUNT(*)>1 OR NOT (") + canonical.join(QStringLiteral(" AND ")) + u')';
        const bool collectGeneric = !ALoad.NeedsGeneric.isEmpty() && targetEmpty;
        QStringList orderCols, orderRefs;
        if (collectGeneric)
            for (const QString& c : ALoad.OrderBy.split(u',')) {
                orderCols << c.trimmed();
                orderRefs << QStringLiteral("C.O") + QString::number(orderRefs.size());
            }
        const QString candidateCols = QStringLiteral(", TY, LN, DC") +
                                      (orderRefs.isEmpty() ? QString()
                                                           : QStringLiteral(", ") +
                                                                 orderRefs.join(QStringLiteral(", ")).remove(QStringLiteral("C.")));
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_odd (") + oddCols.join(QStringLiteral(", ")) +
                    QStringLiteral(", W") + (collectGeneric ? candidateCols : QString()) + u')');
        DacSQLiteKeptRows kept;
        std::unique_ptr<DacSQLiteFunction> keep;
        QString keepRow;
        if (collectGeneric) {
            const QStringList keptCols =
                ALoad.RawKey + QStringList{QStringLiteral("TY"), QStringLiteral("LN"), QStringLiteral("DC")} + orderCols;
            keep = KeepRowsFunction(RepoConnection().Dac(), "talvex_keep_row", static_cast<int>(keptCols.size()), kept);
            const QString keepCall = QStringLiteral("talvex_keep_row(") + plain + QStringLiteral(", ") +
                                     keptCols.join(QStringLiteral(", ")) + u')';
            // As a value (the one read of the rows below) a CASE: SQL evaluates both sides of an OR there.
            keepRow = QStringLiteral("CASE WHEN (") + ALoad.NeedsGeneric + QStringLiteral(") IS 1 THEN ") + keepCall +
                      QStringLiteral(" ELSE 1 END");
        }
        // The calls of a read that finds the keys two rows may claim: the hash of every row's raw key (AKeep
        // evaluated for its own effect) and the key of each row whose key is not its raw value.
        auto rawKeyCall = [&](const QString& AKeep) {
            return QStringLiteral("talvex_raw_key(") + AKeep + QStringLiteral(", ") +
                   ALoad.RawKey.join(QStringLiteral(", ")) + u')';
        };
        const QString oddKeyCall = QStringLiteral("CASE WHEN NOT (") + canonical.join(QStringLiteral(" AND ")) +
                                   QStringLiteral(") THEN talvex_odd_key(1, ") + ALoad.Key.join(QStringLiteral(", ")) +
                                   QStringLiteral(") END");
        // The insert: its rows (GO over the work row L) and the call in its filter that counts each source
        // row it meets (the filter meets every source row once: the count needs no scan of its own).
        qint64 seen = 0;
        auto insertRows = [&](const QString& ARows, const QString& ACountCall) {
            return ExecRepoInsert(
                QStringLiteral("INSERT INTO main.") + table + QStringLiteral(" (") +
                (ALoad.Columns + ALoad.LaterColumns).join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                QStringList(QStringList{ALoad.Select} + ALoad.LaterSelect).join(QStringLiteral(", ")) +
                QStringLiteral(" FROM ") + ARows +
                (ALoad.NeedsGeneric.isEmpty() || !ALoad.JoinGeneric
                     ? QString()
                     : QStringLiteral(" LEFT JOIN temp.talvex_generic G ON G.TY=L.TY AND G.LN=L.LN AND G.DC=L.DC")) +
                QStringLiteral(" WHERE ") + ACountCall + QStringLiteral("=1 ORDER BY ") + ALoad.OrderBy);
        };
        auto rowsWithGo = [&](const QString& AOddFilter) {
            return QStringLiteral("(SELECT Y.*, (CASE WHEN ") + plain + AOddFilter +
                   (targetEmpty ? QString() : QStringLiteral(" AND NOT ") + ALoad.Exists) +
                   QStringLiteral(" THEN 1 ELSE 0 END) AS GO FROM ") + source + QStringLiteral(") L");
        };
        bool insertedFirst = false;
        if (ALoad.NeedsGeneric.isEmpty() && !ALoad.BeforeInsert) {
            // Most sources have no key two rows claim: the insert of every plain row is then the whole load.
            // Its read of the source takes the raw keys' hashes and the odd keys as the read of their own
            // would; where they show a key that may be claimed twice, the insert is undone and the load goes
            // the way below, which leaves the rows of such keys to the row way.
            TOddKeyRead read(RepoConnection().Dac(), static_cast<int>(ALoad.RawKey.size()),
                             static_cast<int>(ALoad.Key.size()));
            qint64 met = 0;
            const DacSQLiteFunction countRows = SourceRowCounter(RepoConnection().Dac(), 3, met);
            // The indexes go before the savepoint: an undone insert leaves them dropped for the way below.
            indexesDropped = true;
            DropIndexesForLoad(*obj);
            DacSavepoint savepoint(RepoConnection().Dac(), QStringLiteral("talvex_insert_first"));
            rows = rowsWithGo({});
            bool failed = false;
            try {
                loaded = insertRows(rows, QStringLiteral("talvex_source_row(L.GO, ") + rawKeyCall(QStringLiteral("1")) +
                                              QStringLiteral(", ") + oddKeyCall + u')');
            } catch (const std::exception&) {
                // Two rows of one key fail the repository's key before the read has seen both: undone as well
                // (a failure of another kind fails the way below again, which reports it). One that ended the
                // transaction leaves no way below: it would write outside the transaction.
                if (IsTerminated() || RepoTransactionLost())
                    throw;
                failed = true;
            }
            if (!failed && read.OddKeys.Count() == 0 && !read.Hashes.MayRepeat()) {
                savepoint.Release();
                insertedFirst = true;
                seen = met;
            }
        }
        if (!insertedFirst) {
            const QString groupOdd = QStringLiteral("INSERT INTO temp.talvex_odd (") +
                                     oddCols.join(QStringLiteral(", ")) + QStringLiteral(", W) SELECT ") +
                                     ALoad.Key.join(QStringLiteral(", ")) + QStringLiteral(", 1 FROM ") + source;
            const QString groupOddEnd = QStringLiteral(" GROUP BY ") + ALoad.RawKey.join(QStringLiteral(", ")) +
                                        QStringLiteral(" HAVING ") + oddGroup;
            {
                // One read of the rows, without their sort or grouping: a row whose key is not its raw value is
                // odd by itself; a key two rows share needs the grouping below, so the hashes of the raw keys
                // only tell that no two rows share one (any two equal hashes send the load to the grouping).
                TOddKeyRead read(RepoConnection().Dac(), static_cast<int>(ALoad.RawKey.size()),
                                 static_cast<int>(ALoad.Key.size()));
                // The keys are made for the odd rows only (a CASE evaluates its branch for its rows alone).
                // Neither the hashes (sorted after the read) nor the rows kept (sorted by their order columns
                // when read back) depend on the order of the rows, so they may come as a cheaper read gives them.
                const QString anyOrder = ALoad.AnyOrderFromWhere ? ALoad.AnyOrderFromWhere() : QString();
                OpenRepoQueryFetchAll(QStringLiteral("SELECT COUNT(") +
                                          rawKeyCall(keepRow.isEmpty() ? QStringLiteral("1") : keepRow) +
                                          QStringLiteral("), COUNT(") + oddKeyCall + QStringLiteral(") FROM ") +
                                          (anyOrder.isEmpty() ? source : sourceOf(anyOrder)),
                                      0);
                if (read.Hashes.MayRepeat())
                    ExecRepoSQL(groupOdd + groupOddEnd);
                else
                    read.OddKeys.InsertInto(RepoConnection().Dac(),
                                            QStringLiteral("INSERT INTO temp.talvex_odd (") +
                                                oddCols.join(QStringLiteral(", ")) + QStringLiteral(", W) VALUES (") +
                                                QString(QStringLiteral("?, ")).repeated(oddCols.size()) +
                                                QStringLiteral("1)"));
            }
            if (collectGeneric)
                kept.InsertInto(RepoConnection().Dac(),
                                QStringLiteral("INSERT INTO temp.talvex_odd (") + oddCols.join(QStringLiteral(", ")) +
                                    candidateCols + QStringLiteral(", W) VALUES (") +
                                    QString(QStringLiteral("?, ")).repeated(oddCols.size() + 3 + orderCols.size()) +
                                    QStringLiteral("0)"));
            oddMatch << QStringLiteral("O.W=1");
            bool anyOdd = false;
            {
                auto q =
                    OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.talvex_odd WHERE W=1)"), 0);
                anyOdd = q->Fields()[0].AsInteger() != 0;
            }
            if (anyOdd || collectGeneric)
                ExecRepoSQL(QStringLiteral("CREATE INDEX temp.talvex_odd_key ON talvex_odd (") +
                            oddCols.join(QStringLiteral(", ")) + QStringLiteral(", W)"));
            rows = rowsWithGo(anyOdd ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM temp.talvex_odd O WHERE ") +
                                           oddMatch.join(QStringLiteral(" AND ")) + u')'
                                     : QString());
            ExecRepoSQL(
                QStringLiteral("CREATE TEMP TABLE talvex_generic (TY TEXT, LN INTEGER, DC INTEGER, NAME TEXT)"));
            if (!ALoad.NeedsGeneric.isEmpty()) {
                // Created once per kind, in the order the row way meets them.
                struct TKind
                {
                    QString Type;
                    int Len, Dec;
                };
                std::vector<TKind> kinds;
                {
                    // The rows kept by the odd keys' pass but those of an odd key: the rows of the insert that
                    // need a generic object. Two of them the order does not tell apart leave it to the sort
                    // of the source's rows, in a pass of its own.
                    QString kindsSQL;
                    if (collectGeneric) {
                        QStringList notOdd;
                        for (int i = 0; i < ALoad.Key.size(); ++i)
                            notOdd << QStringLiteral("O.K") + QString::number(i) + QStringLiteral("=C.K") +
                                          QString::number(i);
                        const QString candidates =
                            QStringLiteral(" FROM temp.talvex_odd C WHERE C.W=0 AND NOT EXISTS (SELECT 1 "
                                           "FROM temp.talvex_odd O WHERE ") +
                            notOdd.join(QStringLiteral(" AND ")) + QStringLiteral(" AND O.W=1)");
                        auto t = OpenRepoQueryFetchAll(
                            QStringLiteral("SELECT EXISTS (SELECT 1") + candidates + QStringLiteral(" GROUP BY ") +
                                orderRefs.join(QStringLiteral(", ")) + QStringLiteral(" HAVING COUNT(*)>1)"),
                            0);
                        if (t->Fields()[0].AsInteger() == 0)
                            kindsSQL = QStringLiteral("SELECT C.TY, C.LN, C.DC") + candidates +
                                       QStringLiteral(" ORDER BY ") + orderRefs.join(QStringLiteral(", "));
                    }
                    if (kindsSQL.isEmpty())
                        kindsSQL = QStringLiteral("SELECT TY, LN, DC FROM ") + rows + QStringLiteral(" WHERE ") +
                                   ALoad.NeedsGeneric + QStringLiteral(" AND GO=1 ORDER BY ") + ALoad.OrderBy;
                    QSet<QString> seen;
                    auto q = OpenRepoQuery(kindsSQL, 1000);
                    for (; !q->Eof(); q->Next()) {
                        const TKind k{q->Fields()[0].AsString(), q->Fields()[1].AsInteger(),
                                      q->Fields()[2].AsInteger()};
                        const QString id = k.Type + u';' + QString::number(k.Len) + u';' + QString::number(k.Dec);
                        if (!seen.contains(id)) {
                            seen.insert(id);
                            kinds.push_back(k);
                        }
                    }
                }
                auto q = CreateRepoQuery();
                q->SetSQLText(QStringLiteral("INSERT INTO temp.talvex_generic VALUES (:T, :L, :D, :N)"));
                for (const TKind& k : kinds) {
                    const QString name = ALoad.CreateGeneric(k.Type, k.Len, k.Dec);
                    q->ParamByName(QStringLiteral("T")).Value = k.Type;
                    q->ParamByName(QStringLiteral("L")).Value = k.Len;
                    q->ParamByName(QStringLiteral("D")).Value = k.Dec;
                    q->ParamByName(QStringLiteral("N")).Value = name;
                    q->ExecSQL();
                }
            }
            const std::shared_ptr<void> forInsert = ALoad.BeforeInsert ? ALoad.BeforeInsert() : nullptr;
            const DacSQLiteFunction countRows = SourceRowCounter(RepoConnection().Dac(), 1, seen);
            // Dropped already by an insert that was undone.
            if (!indexesDropped) {
                indexesDropped = true;
                DropIndexesForLoad(*obj);
            }
            // A statement that fails part way (a trigger's RAISE(FAIL)) keeps the rows before the failing one
            // where nothing takes them back: the row way after it would then meet them as rows already there.
            DacSavepoint savepoint(RepoConnection().Dac(), QStringLiteral("talvex_insert"));
            loaded = insertRows(rows, QStringLiteral("talvex_source_row(L.GO)"));
            savepoint.Release();
        }
        total = seen;
    } catch (const std::exception& e) {
        // A failed statement has written nothing (its savepoint taken back).
        return SetLoadFailed(table, *obj, indexesDropped, false, e);
    }
    CompleteSetBasedLoad(*obj, total, loaded, total - loaded,
                         QStringLiteral("SELECT ") + SourceSelectList({}) + QStringLiteral(" FROM ") + rows +
                             QStringLiteral(" WHERE GO=0 ORDER BY ") + ALoad.OrderBy);
    return true;
}

// ---- DD05S ------------------------------------------------------------------------------------------

// The items of a foreign key are its source rows in the order of their positions; the row way takes the
// key's header (the first relationship of the child table and field), and the items stay when their
// positions run 1, 2, ... up to at most the count of the parent table's key fields, each item pointing to
// the parent key field of its position. A foreign key whose rows the row way reads in another way (names
// with blanks, case or characters it trims, odd positions or texts, parent key fields that share a
// position) goes the row way, whole.
bool TExtractorStepSAP_DD05S::SetBasedLoad()
{
    std::unique_ptr<TEntityObjKW> obj = CreatePreparedRepoEntityObj();
    if (!obj)
        return false;
    obj->SetAllAttrActive();
    obj->GetAttributeLinkObjByAttrLinkName(QStringLiteral("TECH_DESC"))->SetActive(false);
    if (!WritesExactly(*obj, {"DD_RELATIONSHIP_ID", "DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME", "POSIT",
                              "DD_CHILD_TABLENAME", "DD_CHILD_FIELDNAME", "DD_CHILD_FIELDVALUE_FIXED"}))
        return false;
    const int lenTab = DomLen(*obj, "DD_CHILD_TABLENAME"), lenFld = DomLen(*obj, "DD_CHILD_FIELDNAME"),
              lenFix = DomLen(*obj, "DD_CHILD_FIELDVALUE_FIXED");
    {
        // Items already there collide with the new ones: the row way repairs and reports them.
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIPITEM)"), 0);
        if (q->Fields()[0].AsInteger() != 0)
            return false;
    }
    if (!AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { DetachSourceFromRepo(); });
    auto cache = qScopeGuard(EnlargeRepoCacheForLoad());
    const QStringList work{QStringLiteral("talvex_rel"), QStringLiteral("talvex_pk"), QStringLiteral("talvex_pkn"),
                           QStringLiteral("talvex_grp"), QStringLiteral("talvex_oddkey"),
                           QStringLiteral("talvex_cls")};
    auto dropWork = [this, &work]() noexcept { DropTempTables(work); };
    auto dropWorkAtEnd = qScopeGuard(dropWork);
    const QString table = obj->Entity()->Name();
    bool indexesDropped = false;
    qint64 total = 0, rest = 0, loaded = 0;
    struct TOutOfSync
    {
        int ID;
        QString Table, Field;
    };
    std::vector<TOutOfSync> outOfSync;
    std::unique_ptr<TRowTestFunctions> tests;
    try {
        dropWork();
        // The header of each child table and field: the first relationship.
        CreateWorkTableWithKey(
            QStringLiteral("talvex_rel"),
            QStringLiteral("SELECT DD_CHILD_TABLENAME AS T, TEMP_EXTRACT_INFO1 AS F, MIN(DD_RELATIONSHIP_ID) AS ID, "
                           "DD_PARENT_TABLENAME AS P FROM main.DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME IS NOT NULL AND "
                           "TEMP_EXTRACT_INFO1 IS NOT NULL GROUP BY DD_CHILD_TABLENAME, TEMP_EXTRACT_INFO1"),
            QStringLiteral("T, F"));
        // The key fields of the parent tables by position, their count and whether two share a position.
        const QString parentKeys = QStringLiteral(
            "FROM main.DD_FIELD WHERE KEY_FLAG = 'Y' AND DD_TABLENAME IN (SELECT DD_PARENT_TABLENAME FROM "
            "main.DD_RELATIONSHIP)");
        CreateWorkTableWithKey(QStringLiteral("talvex_pk"),
                               QStringLiteral("SELECT DD_TABLENAME AS T, ROW_NUMBER() OVER (PARTITION BY DD_TABLENAME "
                                              "ORDER BY POSIT) AS N, DD_FIELDNAME AS F ") +
                                   parentKeys,
                               QStringLiteral("T, N"));
        CreateWorkTableWithKey(QStringLiteral("talvex_pkn"),
                               QStringLiteral("SELECT DD_TABLENAME AS T, COUNT(*) AS K, COUNT(*) - COUNT(DISTINCT POSIT) "
                                              "AS TIES ") +
                                   parentKeys + QStringLiteral(" GROUP BY DD_TABLENAME"),
                               QStringLiteral("T"));
        // Each foreign key of the source (in its key order, without a sort): its rows, positions and
        // whether its names and every row are read alike in SQL and in the row way.
        const QString plainName = QStringLiteral("typeof(%1)='text' AND %1<>'' AND %1 NOT GLOB '*[^!-~]*'");
        const QString f = QStringLiteral("COALESCE(trim(S.FORTABLE),'')"), k = QStringLiteral("COALESCE(trim(S.FORKEY),'')");
        QString rowPlain = QStringLiteral("typeof(S.PRIMPOS)='text' AND length(S.PRIMPOS)=4 AND S.PRIMPOS NOT GLOB "
                                          "'*[^0-9]*' AND ") +
                           PlainAscii(QStringLiteral("S.FORTABLE")) + QStringLiteral(" AND ") +
                           PlainAscii(QStringLiteral("S.FORKEY"));
        if (lenTab > 0)
            rowPlain += QStringLiteral(" AND length(S.TABNAME)<=") + QString::number(lenTab);
        if (lenFld > 0)
            rowPlain += QStringLiteral(" AND length(") + k + QStringLiteral(")<=") + QString::number(lenFld);
        if (lenFix > 0)
            rowPlain += QStringLiteral(" AND length(") + f + QStringLiteral(")+2+length(") + k +
                        QStringLiteral(")<=") + QString::number(lenFix);
        // The common rows and names tested in the program first (each test implies the SQL after it).
        tests = std::make_unique<TRowTestFunctions>(
            RepoConnection().Dac(),
            std::vector<TSAPRowTest>{{QByteArrayLiteral("talvex_sap_item"), 4, [lenTab, lenFld, lenFix](const DacSQLiteArgs& AArgs) {
                                          if (!IsDigits(AArgs, 0, 4) || StoredText(AArgs, 0).size() != 4 ||
                                              !IsText(AArgs, 3) || !Fits(StoredText(AArgs, 3), lenTab))
                                              return false;
                                          size_t fixed = 2;
                                          for (int i = 1; i < 3; ++i)
                                              if (!AArgs.IsNull(i)) {
                                                  if (!IsAsciiText(AArgs, i, i == 2 ? lenFld : 0))
                                                      return false;
                                                  fixed += StoredText(AArgs, i).size();
                                              }
                                          return lenFix <= 0 || fixed <= static_cast<size_t>(lenFix);
                                      }}});
        rowPlain = QStringLiteral("(talvex_sap_item(S.PRIMPOS,S.FORTABLE,S.FORKEY,S.TABNAME) OR ") + rowPlain + u')';
        const QString namesPlain = QStringLiteral("(") + NameTestCall(QStringLiteral("S.TABNAME"), 0) +
                                   QStringLiteral(" AND ") + NameTestCall(QStringLiteral("S.FIELDNAME"), 0) +
                                   QStringLiteral(" OR ") + plainName.arg(QStringLiteral("S.TABNAME")) +
                                   QStringLiteral(" AND ") + plainName.arg(QStringLiteral("S.FIELDNAME")) + u')';
        // The source's filter tests the foreign key (its tables and header) once per key, not once per row:
        // it holds or fails for all rows of a key alike; only the version's state is a row's own. Its
        // headers are read once, in one pass over them.
        // The headers are read once, in one pass over them; the active tables they and the foreign keys
        // name are looked up in memory.
        const std::shared_ptr<void> activeTables =
            ActiveTablesFunction({QStringLiteral("DD02L"), QStringLiteral("DD08L"), QStringLiteral("DD05S")});
        const std::unique_ptr<DacSQLiteFunction> knownHeaders = KnownNamesFunction(
            RepoConnection().Dac(), "talvex_sap_fk_header", Owner(), {QStringLiteral("DD05S"), QStringLiteral("DD08L")},
            SubstituteTestMarkers(QStringLiteral("SELECT TABNAME, FIELDNAME FROM ") + Owner() +
                                  QStringLiteral("DD08L WHERE ") +
                                  ActiveTableCondition(QStringLiteral("CHECKTABLE"), activeTables != nullptr)),
            2);
        const QString keysOfTheFilter = SubstituteTestMarkers(
            QStringLiteral("FROM ") + Owner() +
            QStringLiteral("DD05S S WHERE S.AS4LOCAL = 'A'%TESTA% GROUP BY S.TABNAME, S.FIELDNAME HAVING ") +
            ForeignKeyCondition(
                knownHeaders ? QStringLiteral("talvex_sap_fk_header(S.TABNAME,S.FIELDNAME)") : QString(),
                activeTables != nullptr));
        // Whether the foreign key has its rows in one version (V): the source's key then makes every
        // position a row of its own, without a count of the distinct ones. A key in more versions goes the
        // row way. Whether its versions are all null or none (KO): the source's key order is then the
        // order of the positions within a key of one version.
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_grp AS SELECT S.TABNAME AS T, S.FIELDNAME AS F, COUNT(*) "
                                   "AS M, MIN(S.AS4VERS) IS MAX(S.AS4VERS) AS V, MIN(CAST(S.PRIMPOS AS INTEGER)) AS MN, "
                                   "MAX(CAST(S.PRIMPOS AS INTEGER)) AS MX, COUNT(S.AS4VERS) IN (0, COUNT(*)) AS KO, MIN(CASE WHEN ") +
                    rowPlain + QStringLiteral(" THEN 1 ELSE 0 END) AS PL, CASE WHEN ") + namesPlain +
                    QStringLiteral(" THEN 1 ELSE 0 END AS NP ") + keysOfTheFilter);
        // The names the row way reads from the other foreign keys (trimmed): a foreign key of the same
        // names goes the row way too.
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_oddkey (T TEXT, F TEXT)"));
        {
            QSet<QPair<QString, QString>> keys;
            {
                auto q = OpenRepoQuery(QStringLiteral("SELECT T, F FROM temp.talvex_grp WHERE NP=0"), 1000);
                for (; !q->Eof(); q->Next())
                    keys.insert({q->Fields()[0].AsString().trimmed(), q->Fields()[1].AsString().trimmed()});
            }
            auto q = CreateRepoQuery();
            q->SetSQLText(QStringLiteral("INSERT INTO temp.talvex_oddkey VALUES (:T, :F)"));
            for (const auto& [t, fld] : keys) {
                q->ParamByName(QStringLiteral("T")).Value = t;
                q->ParamByName(QStringLiteral("F")).Value = fld;
                q->ExecSQL();
            }
        }
        ExecRepoSQL(QStringLiteral("CREATE INDEX temp.talvex_oddkey_key ON talvex_oddkey (T, F)"));
        // 0: the row way, 1: no header (nothing written), 2: the items go in, 3: out of sync (deleted).
        // Read in the groups' order, which is the key's.
        CreateWorkTableWithKey(
            QStringLiteral("talvex_cls"),
            QStringLiteral(
                "SELECT G.T AS T, G.F AS F, G.M AS M, R.ID AS ID, R.P AS P, G.KO AS KO, CASE WHEN G.NP=0 OR G.PL=0 OR "
                "COALESCE(K.TIES,0)>0 OR EXISTS (SELECT 1 FROM temp.talvex_oddkey O WHERE O.T=G.T AND O.F=G.F) OR G.V "
                "IS NOT 1 THEN 0 WHEN R.ID IS NULL THEN 1 WHEN K.K>0 AND G.MN=1 AND G.MX=G.M AND G.M<=K.K THEN 2 ELSE 3 "
                "END AS C FROM temp.talvex_grp G LEFT JOIN temp.talvex_rel R ON R.T=G.T AND R.F=G.F LEFT JOIN "
                "temp.talvex_pkn K ON K.T=R.P"),
            QStringLiteral("T, F"));
        {
            auto q = OpenRepoQueryFetchAll(
                QStringLiteral("SELECT COALESCE(SUM(M),0), COALESCE(SUM(CASE WHEN C=0 THEN M ELSE 0 END),0) FROM "
                               "temp.talvex_cls"),
                0);
            total = q->Fields()[0].AsInteger();
            rest = q->Fields()[1].AsInteger();
        }
        {
            auto q = OpenRepoQueryFetchAll(
                QStringLiteral("SELECT ID, T, F FROM temp.talvex_cls WHERE C=3 ORDER BY T, F"), 0);
            for (; !q->Eof(); q->Next())
                outOfSync.push_back(
                    {q->Fields()[0].AsInteger(), q->Fields()[1].AsString(), q->Fields()[2].AsString()});
        }
        // The items of a key of one version, read in the source's key order, come in the order of their
        // positions: with the version's state not a term of the index search (+), the key is read in its
        // order without a sort. A key of null and other versions needs the sort by positions.
        bool keyOrder = false;
        {
            auto q = OpenRepoQueryFetchAll(
                QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM temp.talvex_cls WHERE C=2 AND KO IS NOT 1)"), 0);
            keyOrder = q->Fields()[0].AsInteger() != 0;
        }
        indexesDropped = true;
        DropIndexesForLoad(*obj);
        // The child columns by a function of the program: a dozen trims and comparisons a row in SQL.
        const DacSQLiteFunction childColumns(RepoConnection().Dac(), QStringLiteral("talvex_sap_item_child"), 4,
                                             ItemChildColumn);
        loaded = ExecRepoInsert(
            QStringLiteral("INSERT INTO main.DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID, POSIT, DD_PARENT_TABLENAME, "
                           "DD_PARENT_FIELDNAME, DD_CHILD_TABLENAME, DD_CHILD_FIELDNAME, DD_CHILD_FIELDVALUE_FIXED) "
                           "SELECT C.ID, CAST(S.PRIMPOS AS INTEGER), C.P, PK.F, talvex_sap_item_child(0,S.FORTABLE,"
                           "S.FORKEY,S.TABNAME), talvex_sap_item_child(1,S.FORTABLE,S.FORKEY,S.TABNAME), "
                           "talvex_sap_item_child(2,S.FORTABLE,S.FORKEY,S.TABNAME)") +
            // The foreign keys of the classes passed the source's filter as a whole: their rows need only
            // its row condition.
            QStringLiteral(" FROM ") + Owner() + QStringLiteral("DD05S S JOIN temp.talvex_cls C ON C.T=S.TABNAME AND C.F=S.FIELDNAME AND C.C=2 JOIN "
                           "temp.talvex_pk PK ON PK.T=C.P AND PK.N=CAST(S.PRIMPOS AS INTEGER) WHERE ") +
            (keyOrder ? QStringLiteral("+S.AS4LOCAL = 'A' ORDER BY S.TABNAME, S.FIELDNAME, S.AS4LOCAL, S.AS4VERS, S.PRIMPOS")
                      : QStringLiteral("S.AS4LOCAL = 'A' ORDER BY S.TABNAME, S.FIELDNAME, S.PRIMPOS")));
    } catch (const std::exception& e) {
        // The step had no items before: whatever the insert wrote goes.
        return SetLoadFailed(table, *obj, indexesDropped, true, e);
    }
    // Reported once the load stands: a load that fails leaves these foreign keys to the row way, which reports
    // them itself.
    for (const TOutOfSync& o : outOfSync) {
        LogWarning(QStringLiteral("Relationship will be deleted after import (items out of sync) RelatID: ") +
                   QString::number(o.ID) + QStringLiteral(" Child_Table: ") + o.Table + QStringLiteral(" Field: ") +
                   o.Field);
        FSetBasedDelete.push_back(o.ID);
    }
    CompleteSetBasedLoad(*obj, total, loaded, rest,
                         QStringLiteral("SELECT ") + SourceSelectList(QStringLiteral("S")) + u' ' +
                             SubstituteTestMarkers(FromWhere()) +
                             QStringLiteral(" AND EXISTS (SELECT 1 FROM temp.talvex_cls C WHERE C.T IS S.TABNAME AND "
                                            "C.F IS S.FIELDNAME AND C.C=0) ORDER BY TABNAME, FIELDNAME, PRIMPOS"));
    return true;
}
