// The SAP steps of fields, data elements and texts that load a whole dictionary table in one statement over
// the repository (ExtractSAPSetLoad.cpp holds the load itself): what each step's rows are, which of them are
// plain, and the functions of the program that compute their values.
#include "ExtractSAP.h"
#include "ExtractSAPRowTests.h"
#include "ExtractSAPSetLoad.h"

#include "TalvexObj.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "entities/kwDBObjAttr.h"

#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace SAPRowTests;
using namespace SAPSetLoadSQL;

namespace {

// Names (a text and a blob of the same bytes apart) to values in one flat array: open addressing over
// 32-byte slots, each holding a name and its value when both fit (SAP names do), else pointing to them in
// a block of their own. A lookup mostly touches one cache line; a node-based map walks to a bucket, a
// node, the name and the value, each elsewhere in memory, a cache miss each with two hundred thousand
// names, for every one of two million fields. The first value given for a name is kept.
class TFlatNameMap
{
public:
    enum class TKind : char { Null = 'N', Text = 'T', Blob = 'B' };
    struct TValue
    {
        TKind Kind;
        std::string_view Bytes;
    };

    void Add(QByteArrayView AName, bool ABlob, TKind AKind, QByteArrayView AValue)
    {
        FPending.push_back({AName.toByteArray(), ABlob, AKind, AValue.toByteArray()});
    }
    // Lays out the table once all names are added.
    void Build()
    {
        size_t count = 16;
        while (count < 2 * FPending.size())
            count *= 2;
        FSlots.assign(count, TSlot{});
        FMask = count - 1;
        for (const TPending& p : FPending) {
            const std::string_view name = View(p.Name);
            const size_t hash = Hash(name, p.Blob);
            size_t i = hash & FMask;
            while (FSlots[i].Tag != 0 && !(FSlots[i].Tag == Tag(hash) && Equal(FSlots[i], name, p.Blob)))
                i = (i + 1) & FMask;
            if (FSlots[i].Tag != 0)
                continue;
            TSlot& slot = FSlots[i];
            slot.Tag = Tag(hash);
            slot.NameBlob = p.Blob;
            slot.ValueKind = p.Kind;
            if (static_cast<size_t>(p.Name.size() + p.Value.size()) <= sizeof slot.Bytes) {
                slot.Inline = true;
                slot.NameLen = static_cast<quint8>(p.Name.size());
                slot.ValueLen = static_cast<quint8>(p.Value.size());
                std::memcpy(slot.Bytes, p.Name.constData(), static_cast<size_t>(p.Name.size()));
                std::memcpy(slot.Bytes + p.Name.size(), p.Value.constData(), static_cast<size_t>(p.Value.size()));
            }
            else {
                const quint32 entry = static_cast<quint32>(FEntries.size());
                std::memcpy(slot.Bytes, &entry, sizeof entry);
                AppendSized(p.Name);
                AppendSized(p.Value);
            }
        }
        FPending.clear();
        FPending.shrink_to_fit();
    }
    // The value of a name, or nothing for a name that is not there.
    std::optional<TValue> Find(std::string_view AName, bool ABlob) const
    {
        const size_t hash = Hash(AName, ABlob);
        for (size_t i = hash & FMask; FSlots[i].Tag != 0; i = (i + 1) & FMask) {
            const TSlot& slot = FSlots[i];
            if (slot.Tag != Tag(hash) || !Equal(slot, AName, ABlob))
                continue;
            if (slot.Inline)
                return TValue{slot.ValueKind, std::string_view(slot.Bytes + slot.NameLen, slot.ValueLen)};
            const char* v = Entry(slot) + sizeof(quint32) + AName.size();
            return TValue{slot.ValueKind, std::string_view(v + sizeof(quint32), Size(v))};
        }
        return std::nullopt;
    }

private:
    struct alignas(32) TSlot
    {
        quint32 Tag = 0; // 0 marks a free slot
        bool NameBlob = false;
        TKind ValueKind = TKind::Null;
        bool Inline = false; // name and value in Bytes; else Bytes starts with their offset in FEntries
        quint8 NameLen = 0, ValueLen = 0;
        char Bytes[23] = {};
    };
    static_assert(sizeof(TSlot) == 32, "one slot, half a cache line");
    struct TPending
    {
        QByteArray Name;
        bool Blob;
        TKind Kind;
        QByteArray Value;
    };
    // Each of name and value in FEntries: its size, then its bytes.
    void AppendSized(const QByteArray& ABytes)
    {
        const quint32 size = static_cast<quint32>(ABytes.size());
        FEntries.append(reinterpret_cast<const char*>(&size), sizeof size);
        FEntries.append(ABytes);
    }
    static size_t Size(const char* ASized)
    {
        quint32 size = 0;
        std::memcpy(&size, ASized, sizeof size);
        return size;
    }
    const char* Entry(const TSlot& ASlot) const
    {
        quint32 entry = 0;
        std::memcpy(&entry, ASlot.Bytes, sizeof entry);
        return FEntries.constData() + entry;
    }
    static std::string_view View(const QByteArray& ABytes)
    {
        return std::string_view(ABytes.constData(), static_cast<size_t>(ABytes.size()));
    }
    static size_t Hash(std::string_view AName, bool ABlob)
    {
        return std::hash<std::string_view>{}(AName) ^ (ABlob ? 0x9E3779B97F4A7C15ULL : 0);
    }
    static quint32 Tag(size_t AHash) { return static_cast<quint32>(AHash >> 32) | 1U; }
    bool Equal(const TSlot& ASlot, std::string_view AName, bool ABlob) const
    {
        if (ASlot.NameBlob != ABlob)
            return false;
        const char* name = ASlot.Bytes;
        if (ASlot.Inline) {
            if (ASlot.NameLen != AName.size())
                return false;
        }
        else {
            name = Entry(ASlot);
            if (Size(name) != AName.size())
                return false;
            name += sizeof(quint32);
        }
        return AName.empty() || std::memcmp(name, AName.data(), AName.size()) == 0;
    }
    std::vector<TSlot> FSlots;
    size_t FMask = 0;
    QByteArray FEntries;
    std::vector<TPending> FPending;
};

// The domain name of each data element of the repository: one read of the data elements, then a lookup in
// memory for each field instead of a search of the data elements' index.
std::shared_ptr<const TFlatNameMap> DataElementDomains(DacConnection& AConnection)
{
    auto domains = std::make_shared<TFlatNameMap>();
    {
        DacSQLiteCursor c(AConnection, QStringLiteral("SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME FROM main.DD_DATAELEMENT "
                                                      "WHERE DD_DATAELEMENTNAME IS NOT NULL"));
        while (c.Next())
            domains->Add(c.Blob(0), c.IsBlob(0),
                         c.IsNull(1)   ? TFlatNameMap::TKind::Null
                         : c.IsBlob(1) ? TFlatNameMap::TKind::Blob
                                       : TFlatNameMap::TKind::Text,
                         c.Blob(1));
    }
    domains->Build();
    return domains;
}

// The domain of a data element (a text, or a blob when ABlob) as the function's result; null for a name
// that is no data element's. The domain is handed to SQLite as it stays in ADomains while the function lives.
void ResultDomain(DacSQLiteResult& AResult, const TFlatNameMap& ADomains, std::string_view AName, bool ABlob)
{
    const std::optional<TFlatNameMap::TValue> d = ADomains.Find(AName, ABlob);
    if (!d || d->Kind == TFlatNameMap::TKind::Null)
        AResult.SetNull();
    else if (d->Kind == TFlatNameMap::TKind::Text)
        AResult.SetUtf8InPlace(QByteArrayView(d->Bytes.data(), static_cast<qsizetype>(d->Bytes.size())));
    else
        AResult.SetBlob(QByteArrayView(d->Bytes.data(), static_cast<qsizetype>(d->Bytes.size())));
}

// The value of a numeric-character column of a plain row as NumcValue gives it (null and blank are 0).
std::optional<qint64> PlainNumcValue(const DacSQLiteArgs& AArgs, int AIndex)
{
    if (AArgs.Type(AIndex) == DacSQLiteType::Integer)
        return AArgs.Int64(AIndex);
    const std::optional<std::string_view> t = PlainTrimmed(AArgs, AIndex, true);
    if (!t || t->size() > 9)
        return std::nullopt;
    qint64 v = 0;
    for (const char c : *t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The kind of a plain row (its data type trimmed, length and decimals) as the work row's TY, LN and DC.
struct TPlainKind
{
    std::string_view Type;
    qint64 Len = 0, Dec = 0;
};

// The kind of the arguments AFrom (type), AFrom + 1 (length) and AFrom + 2 (decimals).
std::optional<TPlainKind> PlainKind(const DacSQLiteArgs& AArgs, int AFrom)
{
    const std::optional<std::string_view> t = PlainTrimmed(AArgs, AFrom, true);
    const std::optional<qint64> l = PlainNumcValue(AArgs, AFrom + 1), d = PlainNumcValue(AArgs, AFrom + 2);
    if (!t || !l || !d)
        return std::nullopt;
    return TPlainKind{*t, *l, *d};
}

// The generic data element of each kind (type, length, decimals) the field load made; a kind is found by
// a view of its type, without a copy. Both sides are compared as views: a tuple of a string against
// a tuple of a view is not taken by every compiler.
struct TGenericKindLess
{
    using is_transparent = void;
    using TKindView = std::tuple<std::string_view, qint64, qint64>;
    static TKindView View(const std::tuple<std::string, qint64, qint64>& AKind)
    {
        return {std::get<0>(AKind), std::get<1>(AKind), std::get<2>(AKind)};
    }
    static const TKindView& View(const TKindView& AKind) { return AKind; }
    template <class A, class B>
    bool operator()(const A& ALeft, const B& ARight) const
    {
        return View(ALeft) < View(ARight);
    }
};
using TGenericDataElements = std::map<std::tuple<std::string, qint64, qint64>, std::string, TGenericKindLess>;

// The field load's text of a kind, "type;length;decimals", into AText (what it held goes).
void KindText(std::string& AText, const TPlainKind& AKind)
{
    AText.assign(AKind.Type);
    for (const qint64 n : {AKind.Len, AKind.Dec}) {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
        AText += ';';
        AText.append(digits, r.ptr);
    }
}

// The data element of a plain field row (ROLLNAME, DATATYPE, INTLEN, DECIMALS) into AName: the name
// without its trailing blanks, or the generic one of the row's kind when the name is blank (no value for
// a kind without one). False for a value the plain tests should have kept out.
bool FieldDataElement(const DacSQLiteArgs& AArgs, const TGenericDataElements& AGeneric,
                      std::optional<std::string_view>& AName)
{
    const std::optional<std::string_view> name = PlainTrimmed(AArgs, 0, false);
    if (!name)
        return false;
    if (!name->empty()) {
        AName = name;
        return true;
    }
    const std::optional<TPlainKind> k = PlainKind(AArgs, 1);
    if (!k)
        return false;
    const auto g = AGeneric.find(std::tuple<std::string_view, qint64, qint64>{k->Type, k->Len, k->Dec});
    if (g == AGeneric.end())
        AName.reset();
    else
        AName = g->second;
    return true;
}

// The field load's values of a plain row computed in the program, where SQL would trim and convert each
// column several times a row: talvex_sap_type_info(DATATYPE, INTLEN, DECIMALS) gives "type;length;
// decimals", talvex_sap_field_de(ROLLNAME, DATATYPE, INTLEN, DECIMALS) the data element (the generic one
// of the row's kind, from temp.talvex_generic, when the name is blank; null for a kind not there). With
// ADomains also talvex_sap_field_domain(ROLLNAME, DATATYPE, INTLEN, DECIMALS), the domain of that data
// element: the data element worked out once a row, not again from the other function's result. The kind's
// text is put together in a buffer kept for every row and a generic data element is looked up by a view of
// the row's type (two million fields a run: a few allocations a row were a tenth of the insert's processor
// time).
std::shared_ptr<void> FieldValueFunctions(DacConnection& AConnection, std::shared_ptr<const TFlatNameMap> ADomains = {})
{
    auto generic = std::make_shared<TGenericDataElements>();
    {
        DacSQLiteCursor c(AConnection, QStringLiteral("SELECT TY, LN, DC, NAME FROM temp.talvex_generic WHERE TY IS NOT "
                                                      "NULL AND LN IS NOT NULL AND DC IS NOT NULL AND NAME IS NOT NULL"));
        while (c.Next())
            generic->emplace(std::tuple{c.Utf8(0).toByteArray().toStdString(), c.Int64(1), c.Int64(2)},
                             c.Utf8(3).toByteArray().toStdString());
    }
    struct TFunctions
    {
        std::unique_ptr<DacSQLiteFunction> TypeInfo, DataElement, Domain;
    };
    auto f = std::make_shared<TFunctions>();
    f->TypeInfo = std::make_unique<DacSQLiteFunction>(
        AConnection, QStringLiteral("talvex_sap_type_info"), 3,
        [text = std::string()](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) mutable {
            const std::optional<TPlainKind> k = PlainKind(AArgs, 0);
            if (!k)
                return NotPlain(AResult);
            KindText(text, *k);
            ResultText(AResult, text);
        });
    f->DataElement = std::make_unique<DacSQLiteFunction>(
        AConnection, QStringLiteral("talvex_sap_field_de"), 4,
        [generic](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            std::optional<std::string_view> de;
            if (!FieldDataElement(AArgs, *generic, de))
                return NotPlain(AResult);
            if (!de)
                return AResult.SetNull();
            ResultText(AResult, *de);
        });
    if (ADomains)
        f->Domain = std::make_unique<DacSQLiteFunction>(
            AConnection, QStringLiteral("talvex_sap_field_domain"), 4,
            [generic, ADomains](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                std::optional<std::string_view> de;
                if (!FieldDataElement(AArgs, *generic, de))
                    return NotPlain(AResult);
                if (!de)
                    return AResult.SetNull();
                ResultDomain(AResult, *ADomains, *de, false);
            });
    return f;
}

// A value as SQL's trim or rtrim reads it (any value as its text; null as nothing).
std::optional<std::string_view> SqlText(const DacSQLiteArgs& AArgs, int AIndex)
{
    if (AArgs.IsNull(AIndex))
        return std::nullopt;
    const QByteArrayView t = AArgs.Utf8(AIndex);
    return t.data() ? std::string_view(t.data(), static_cast<size_t>(t.size())) : std::string_view();
}

// COALESCE(trim(X),'').
std::string_view TrimmedOrEmpty(const DacSQLiteArgs& AArgs, int AIndex)
{
    const std::optional<std::string_view> t = SqlText(AArgs, AIndex);
    return t ? TrimBlanks(*t, true) : std::string_view();
}

// The characters SQL's length counts in a text: up to its first NUL, continuation bytes of UTF-8 not.
size_t SqlLength(std::string_view AText)
{
    size_t n = 0;
    for (const char c : AText) {
        if (c == '\0')
            break;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// The descriptions of a data element's texts in one language, as the row way puts them together:
// talvex_sap_de_short(ROLLNAME, DDTEXT, SCRTEXT_S, SCRTEXT_M, SCRTEXT_L) is the long screen text when it
// has at most 20 characters, else the first of the medium, short and DD texts that is not empty, else the
// name; talvex_sap_de_long(DDTEXT, SCRTEXT_S, SCRTEXT_M, SCRTEXT_L) the screen texts and the DD text with
// their labels. Each text is trimmed of blanks (null is empty).
std::shared_ptr<void> DataElementTextFunctions(DacConnection& AConnection)
{
    struct TFunctions
    {
        std::unique_ptr<DacSQLiteFunction> Short, Long;
    };
    auto f = std::make_shared<TFunctions>();
    f->Short = std::make_unique<DacSQLiteFunction>(
        AConnection, QStringLiteral("talvex_sap_de_short"), 5, [](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            const std::string_view l = TrimmedOrEmpty(AArgs, 4);
            if (!l.empty() && SqlLength(l) <= 20)
                return ResultText(AResult, l);
            for (const int i : {3, 2, 1}) {
                const std::string_view t = TrimmedOrEmpty(AArgs, i);
                if (!t.empty())
                    return ResultText(AResult, t);
            }
            const std::optional<std::string_view> name = SqlText(AArgs, 0);
            if (!name)
                return AResult.SetNull();
            ResultText(AResult, TrimBlanks(*name, false));
        });
    f->Long = std::make_unique<DacSQLiteFunction>(
        AConnection, QStringLiteral("talvex_sap_de_long"), 4, [](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            std::string v = "Screen-Texts: ";
            for (const int i : {1, 2}) {
                const std::string_view t = TrimmedOrEmpty(AArgs, i);
                if (!t.empty())
                    v.append(t).append(" | ");
            }
            v.append(TrimmedOrEmpty(AArgs, 3)).append("\r\nDD Text: ").append(TrimmedOrEmpty(AArgs, 0));
            ResultText(AResult, v);
        });
    return f;
}

} // namespace

// ---- DD03L ------------------------------------------------------------------------------------------

bool TExtractorStepSAP_DD03L::SetBasedLoad(const std::function<QString()>& AFromWhere, const QString& ANotPlain,
                                           bool AWithDomain)
{
    auto obj = CreateRepoEntityObj();
    const int lenTab = DomLen(*obj, "DD_TABLENAME"), lenFld = DomLen(*obj, "DD_FIELDNAME"),
              lenDE = DomLen(*obj, "DD_DATAELEMENTNAME");
    TSetLoad load;
    load.Columns = QStringList{"DD_TABLENAME",       "DD_FIELDNAME", "POSIT",    "DD_DATAELEMENTNAME",
                               "TEMP_EXTRACT_INFO1", "KEY_FLAG",     "MANDATORY"};
    load.Activated = QStringList{"TEMP_EXTRACT_INFO1", "KEY_FLAG", "MANDATORY"};
    load.FromWhere = AFromWhere ? AFromWhere : std::function<QString()>([this] { return ActiveFieldsFromClause(); });
    // The odd keys' read by a scan of the fields: where they are not stored in the key's order, the search
    // by key, table by table, fetches each row from another page (several times the scan's time). The
    // insert keeps the search, which gives it the tables' order without a sort.
    if (!AFromWhere) {
        auto activeTables = std::make_shared<std::shared_ptr<void>>();
        load.AnyOrderFromWhere = [this, activeTables] { return ActiveFieldsScanClause(*activeTables); };
    }
    load.OrderBy = QStringLiteral("TABNAME,POSITION");
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("TABNAME"), lenTab) + u')',
                           QStringLiteral("upper(") + Copied(QStringLiteral("FIELDNAME"), lenFld) + u')'};
    load.RawKey = QStringList{QStringLiteral("TABNAME"), QStringLiteral("FIELDNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_FIELD F WHERE F.DD_TABLENAME=rtrim(Y.TABNAME) AND "
                                 "F.DD_FIELDNAME=rtrim(Y.FIELDNAME))");
    load.Plain = PlainName(QStringLiteral("TABNAME"), lenTab) + QStringLiteral(" AND ") +
                 PlainName(QStringLiteral("FIELDNAME"), lenFld) +
                 QStringLiteral(" AND substr(FIELDNAME,1,1) NOT IN ('$','%','&','*','-','.')") +
                 QStringLiteral(" AND (typeof(POSITION)='integer' AND POSITION BETWEEN -2147483648 AND 2147483647 OR "
                                "typeof(POSITION)='text' AND POSITION<>'' AND POSITION NOT GLOB '*[^0-9]*' AND "
                                "length(POSITION)<=9)") +
                 QStringLiteral(" AND ") + PlainAscii(QStringLiteral("ROLLNAME")) +
                 (lenDE > 0 ? QStringLiteral(" AND length(rtrim(COALESCE(ROLLNAME,'')))<=") + QString::number(lenDE)
                            : QString()) +
                 QStringLiteral(" AND ") + PlainAscii(QStringLiteral("DATATYPE")) +
                 QStringLiteral(" AND instr(COALESCE(DATATYPE,''),';')=0 AND ") + PlainNumc(QStringLiteral("INTLEN")) +
                 QStringLiteral(" AND ") + PlainNumc(QStringLiteral("DECIMALS")) +
                 QStringLiteral(" AND typeof(KEYFLAG)<>'blob' AND typeof(MANDATORY)<>'blob'") +
                 (ANotPlain.isEmpty() ? QString() : QStringLiteral(" AND NOT (") + ANotPlain + u')');
    // The common rows, tested in the program: each part implies its part of Plain above (and the names
    // their keys).
    load.RowTests.push_back({QByteArrayLiteral("talvex_sap_field"), 9, [lenTab, lenFld, lenDE](const DacSQLiteArgs& AArgs) {
                                 return IsCommonName(AArgs, 0, lenTab) && IsCommonName(AArgs, 1, lenFld) &&
                                        std::string_view("$%&*-.").find(StoredText(AArgs, 1).front()) == std::string_view::npos &&
                                        IsDigits(AArgs, 2, 1) && IsAsciiText(AArgs, 3, lenDE) &&
                                        IsTypeCode(AArgs, 4) && IsDigits(AArgs, 5, 0) && IsDigits(AArgs, 6, 0) &&
                                        AArgs.Type(7) != DacSQLiteType::Blob &&
                                        AArgs.Type(8) != DacSQLiteType::Blob;
                             }});
    load.CommonPlain = QStringLiteral("talvex_sap_field(TABNAME,FIELDNAME,POSITION,ROLLNAME,DATATYPE,INTLEN,DECIMALS,"
                                      "KEYFLAG,MANDATORY)") +
                       (ANotPlain.isEmpty() ? QString() : QStringLiteral(" AND NOT (") + ANotPlain + u')');
    load.CommonKey = QStringList{NameTestCall(QStringLiteral("TABNAME"), lenTab),
                                 NameTestCall(QStringLiteral("FIELDNAME"), lenFld)};
    load.Derived = QStringLiteral("COALESCE(trim(DATATYPE),'') AS TY, ") + NumcValue(QStringLiteral("INTLEN")) +
                   QStringLiteral(" AS LN, ") + NumcValue(QStringLiteral("DECIMALS")) + QStringLiteral(" AS DC");
    // A field without data element gets the generic one of its type, internal length and decimals.
    load.NeedsGeneric = QStringLiteral("rtrim(COALESCE(ROLLNAME,''))=''");
    load.CreateGeneric = [this](const QString& AType, int ALen, int ADec) {
        TDD_DataElement de;
        de.DBCreateGenericDataElementIfNotExist(AType, ALen, ADec, CurrentLogTreeMessage());
        return de.DD_DATAELEMENTNAME();
    };
    // The data element and the kind by functions of the program (FieldValueFunctions), not a join of
    // each row with the generic ones.
    load.JoinGeneric = false;
    const QString dataElement = QStringLiteral("talvex_sap_field_de(L.ROLLNAME,L.DATATYPE,L.INTLEN,L.DECIMALS)");
    load.Select = QStringLiteral("rtrim(L.TABNAME), rtrim(L.FIELDNAME), CASE WHEN typeof(L.POSITION)='integer' THEN "
                                 "L.POSITION ELSE CAST(L.POSITION AS INTEGER) END, ") +
                  dataElement +
                  QStringLiteral(", talvex_sap_type_info(L.DATATYPE,L.INTLEN,L.DECIMALS), CASE WHEN L.KEYFLAG='X' "
                                 "THEN 'Y' ELSE 'N' END, CASE WHEN L.KEYFLAG='X' OR L.MANDATORY='X' THEN 'Y' ELSE "
                                 "'N' END");
    const bool withDomain = AWithDomain || FieldDomainsSyncedLater();
    // The domain from the raw columns: the data element worked out once a row (its function's result
    // handed to a lookup of the domain would work it out twice).
    load.BeforeInsert = [this, withDomain]() -> std::shared_ptr<void> {
        DacConnection& con = RepoConnection().Dac();
        return withDomain ? FieldValueFunctions(con, DataElementDomains(con)) : FieldValueFunctions(con);
    };
    // The row way leaves the domain name to the sync after the loads, which sets it to the data element's
    // (none without one); when that sync follows in this run (or the caller asks for it), the insert writes
    // the same value at once instead of two million updates afterwards. The data elements are all loaded
    // by now, the generic ones of this step included.
    if (withDomain) {
        load.LaterColumns = QStringList{QStringLiteral("DD_DOMAINNAME")};
        load.LaterSelect = QStringList{QStringLiteral("talvex_sap_field_domain(L.ROLLNAME,L.DATATYPE,L.INTLEN,L.DECIMALS)")};
    }
    return LoadSetBased(load);
}

// ---- DD04L ------------------------------------------------------------------------------------------

bool TExtractorStepSAP_DD04L::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    const int lenDE = DomLen(*obj, "DD_DATAELEMENTNAME"), lenDom = DomLen(*obj, "DD_DOMAINNAME");
    auto& de = static_cast<TDD_DataElement&>(*obj);
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    const QString origin = TalvexQuoted(de.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_ORIGIN"))->AsString());
    TSetLoad load;
    load.Columns = QStringList{"DD_DATAELEMENTNAME", "DD_DOMAINNAME", "DD_ORIGIN", "TEMP_EXTRACT_INFO1"};
    load.Activated = QStringList{"DD_ORIGIN", "TEMP_EXTRACT_INFO1"};
    // The texts step reads the same data elements.
    load.Prepare = [this] { PrepareUsedDataElements(true); };
    load.FromWhere = [this] { return FromWhere(UsedDataElements); };
    load.OrderBy = QStringLiteral("ROLLNAME");
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("ROLLNAME"), lenDE) + u')'};
    load.RawKey = QStringList{QStringLiteral("ROLLNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DATAELEMENT D WHERE D.DD_DATAELEMENTNAME=rtrim("
                                 "Y.ROLLNAME))");
    load.Plain = PlainName(QStringLiteral("ROLLNAME"), lenDE) + QStringLiteral(" AND ") +
                 PlainAscii(QStringLiteral("DOMNAME")) +
                 (lenDom > 0 ? QStringLiteral(" AND length(rtrim(COALESCE(DOMNAME,'')))<=") + QString::number(lenDom)
                             : QString()) +
                 QStringLiteral(" AND ") + PlainAscii(QStringLiteral("DATATYPE")) +
                 QStringLiteral(" AND instr(COALESCE(DATATYPE,''),';')=0 AND ") + PlainNumc(QStringLiteral("LENG")) +
                 QStringLiteral(" AND ") + PlainNumc(QStringLiteral("DECIMALS"));
    load.RowTests.push_back({QByteArrayLiteral("talvex_sap_dataelement"), 5, [lenDE, lenDom](const DacSQLiteArgs& AArgs) {
                                 return IsCommonName(AArgs, 0, lenDE) &&
                                        (AArgs.IsNull(1) || IsAsciiText(AArgs, 1, lenDom)) &&
                                        IsTypeCode(AArgs, 2) && IsDigits(AArgs, 3, 0) && IsDigits(AArgs, 4, 0);
                             }});
    load.CommonPlain = QStringLiteral("talvex_sap_dataelement(ROLLNAME,DOMNAME,DATATYPE,LENG,DECIMALS)");
    load.CommonKey = QStringList{NameTestCall(QStringLiteral("ROLLNAME"), lenDE)};
    load.Derived = QStringLiteral("COALESCE(trim(DATATYPE),'') AS TY, ") + NumcValue(QStringLiteral("LENG")) +
                   QStringLiteral(" AS LN, ") + NumcValue(QStringLiteral("DECIMALS")) + QStringLiteral(" AS DC");
    // A data element without domain gets the generic one of its type, length and decimals.
    load.NeedsGeneric = QStringLiteral("rtrim(COALESCE(DOMNAME,''))=''");
    load.CreateGeneric = [this](const QString& AType, int ALen, int ADec) {
        TDD_Domain dom;
        dom.SetDD_DATATYPE_ERP(AType);
        dom.SetDATA_LENGTH(ALen);
        dom.SetDATA_DECIMALS(ADec);
        dom.EvalDD_DataType();
        dom.DBCreateGenericDomainIfNotExist(CurrentLogTreeMessage());
        return dom.DD_DOMAINNAME();
    };
    load.Select = QStringLiteral("rtrim(L.ROLLNAME), CASE WHEN rtrim(COALESCE(L.DOMNAME,''))='' THEN G.NAME ELSE "
                                 "rtrim(L.DOMNAME) END, ") +
                  origin + QStringLiteral(", L.TY || ';' || L.LN || ';' || L.DC");
    return LoadSetBased(load);
}

// ---- DD04T ------------------------------------------------------------------------------------------

bool TExtractorStepSAP_DD04T::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    const int lenDE = DomLen(*obj, "DD_DATAELEMENTNAME"), lenLang = DomLen(*obj, "DD_LANGUAGE_ID"),
              lenShort = DomLen(*obj, "SHORT_DESC"), lenLong = DomLen(*obj, "LONG_DESC");
    TSetLoad load;
    load.Columns = QStringList{"DD_DATAELEMENTNAME", "DD_LANGUAGE_ID", "SHORT_DESC", "LONG_DESC"};
    load.Activated = QStringList{"SHORT_DESC", "LONG_DESC"};
    // The repository language of each source language, as the language rule gives it, joined to the texts.
    const QString languages = LanguageJoin(lenLang);
    load.FromWhere = [this, languages] { return FromWhere(UsedDataElements, languages); };
    load.OrderBy = QStringLiteral("ROLLNAME,DDLANGUAGE");
    load.WorkTables = QStringList{QStringLiteral("talvex_lang")};
    // The last step that reads the data elements in use: their table goes with it.
    auto dropUsed = qScopeGuard([this] { DropTempTables({QStringLiteral("talvex_used")}); });
    load.Prepare = [this, lenLang] {
        PrepareUsedDataElements(false);
        PrepareLanguages(lenLang);
    };
    const QString repoLang = QStringLiteral("LANG.REPO");
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("ROLLNAME"), lenDE) + u')',
                           QStringLiteral("upper(LG)")};
    load.RawKey = QStringList{QStringLiteral("ROLLNAME"), QStringLiteral("DDLANGUAGE")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DATAELEMENT_DESC D WHERE D.DD_DATAELEMENTNAME=rtrim("
                                 "Y.ROLLNAME) AND D.DD_LANGUAGE_ID=Y.LG)");
    // The two descriptions by functions of the program (DataElementTextFunctions: the four texts trimmed
    // once each instead of a dozen trims a row in SQL), for as long as the load runs.
    const std::shared_ptr<void> textFunctions = DataElementTextFunctions(RepoConnection().Dac());
    const QString sL = QStringLiteral("COALESCE(trim(SCRTEXT_L),'')");
    load.Derived = repoLang +
                   QStringLiteral(" AS LG, talvex_sap_de_short(ROLLNAME,DDTEXT,SCRTEXT_S,SCRTEXT_M,SCRTEXT_L) AS SD, "
                                  "talvex_sap_de_long(DDTEXT,SCRTEXT_S,SCRTEXT_M,SCRTEXT_L) AS LD");
    // Plain: the texts trim alike in SQL, the 20 characters of the long screen text count alike (no
    // character outside the basic plane where it matters), and neither description has to be cut (bytes
    // are never fewer than the characters the cut counts).
    auto fits = [](const QString& AExpr, int ALen) {
        return ALen > 0 ? QStringLiteral(" AND length(CAST(") + AExpr + QStringLiteral(" AS BLOB))<=") +
                              QString::number(ALen)
                        : QString();
    };
    load.Plain = PlainName(QStringLiteral("ROLLNAME"), lenDE) + QStringLiteral(" AND ") +
                 PlainName(QStringLiteral("DDLANGUAGE"), lenLang) + QStringLiteral(" AND LG IS NOT NULL AND ") +
                 PlainText(QStringLiteral("DDTEXT")) + QStringLiteral(" AND ") + PlainText(QStringLiteral("SCRTEXT_S")) +
                 QStringLiteral(" AND ") + PlainText(QStringLiteral("SCRTEXT_M")) + QStringLiteral(" AND ") +
                 PlainText(QStringLiteral("SCRTEXT_L")) + QStringLiteral(" AND (length(CAST(") + sL +
                 QStringLiteral(" AS BLOB))<=20 OR length(") + sL + QStringLiteral(")>20 OR hex(") + sL +
                 QStringLiteral(") NOT GLOB '*F[0-4]*')") + fits(QStringLiteral("SD"), lenShort) +
                 fits(QStringLiteral("LD"), lenLong);
    // The common rows, tested in the program: names that are their keys, texts of printable ASCII (they
    // trim and count alike), not longer than the short description each and, all together with the
    // labels, than the long one.
    load.RowTests.push_back(
        {QByteArrayLiteral("talvex_sap_dataelement_text"), 6, [lenDE, lenLang, lenShort, lenLong](const DacSQLiteArgs& AArgs) {
             if (!IsCommonName(AArgs, 0, lenDE) || !IsCommonName(AArgs, 1, lenLang) ||
                 !Fits(StoredText(AArgs, 0), lenShort))
                 return false;
             // "Screen-Texts: ", two " | ", CR LF and "DD Text: " around the four texts.
             size_t all = 31;
             for (int i = 2; i < 6; ++i) {
                 if (AArgs.IsNull(i))
                     continue;
                 if (!IsAsciiText(AArgs, i, lenShort))
                     return false;
                 all += StoredText(AArgs, i).size();
             }
             return lenLong <= 0 || all <= static_cast<size_t>(lenLong);
         }});
    load.CommonPlain = QStringLiteral("talvex_sap_dataelement_text(ROLLNAME,DDLANGUAGE,DDTEXT,SCRTEXT_S,SCRTEXT_M,"
                                      "SCRTEXT_L) AND LG IS NOT NULL AND upper(LG) IS DDLANGUAGE");
    load.CommonKey = QStringList{NameTestCall(QStringLiteral("ROLLNAME"), lenDE), QString()};
    load.Select = QStringLiteral("rtrim(L.ROLLNAME), L.LG, L.SD, L.LD");
    return LoadSetBased(load);
}

// ---- DD02T ------------------------------------------------------------------------------------------

// The table's description in each selected language: the text as the row way copies it (trailing blanks
// off). A text the row way would cut, a blank one, or one that is not text goes the row way.
bool TExtractorStepSAP_DD02T::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    const int lenTab = DomLen(*obj, "DD_TABLENAME"), lenLang = DomLen(*obj, "DD_LANGUAGE_ID"),
              lenShort = DomLen(*obj, "SHORT_DESC");
    TSetLoad load;
    load.Columns = QStringList{"DD_TABLENAME", "DD_LANGUAGE_ID", "SHORT_DESC"};
    const QString languages = LanguageJoin(lenLang);
    load.FromWhere = [this, languages] { return FromWhere(languages); };
    load.OrderBy = QStringLiteral("TABNAME,DDLANGUAGE");
    load.WorkTables = QStringList{QStringLiteral("talvex_lang")};
    load.Prepare = [this, lenLang] { PrepareLanguages(lenLang); };
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("TABNAME"), lenTab) + u')',
                           QStringLiteral("upper(LG)")};
    load.RawKey = QStringList{QStringLiteral("TABNAME"), QStringLiteral("DDLANGUAGE")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_TABLE_DESC D WHERE D.DD_TABLENAME=rtrim(Y.TABNAME) AND "
                                 "D.DD_LANGUAGE_ID=Y.LG)");
    load.Derived = QStringLiteral("LANG.REPO AS LG");
    // Plain: the text null, or text that is not blank and that neither the attribute's length in characters
    // nor the repository's in bytes cuts (bytes are never fewer than characters).
    load.Plain = PlainName(QStringLiteral("TABNAME"), lenTab) + QStringLiteral(" AND ") +
                 PlainName(QStringLiteral("DDLANGUAGE"), lenLang) +
                 QStringLiteral(" AND LG IS NOT NULL AND (DDTEXT IS NULL OR ") + PlainName(QStringLiteral("DDTEXT"), lenShort) +
                 u')';
    // The common rows, tested in the program: names that are their keys and a text of printable ASCII that
    // is not blank and fits.
    load.RowTests.push_back({QByteArrayLiteral("talvex_sap_table_text"), 3, [lenTab, lenLang, lenShort](const DacSQLiteArgs& AArgs) {
                                 if (!IsCommonName(AArgs, 0, lenTab) || !IsCommonName(AArgs, 1, lenLang))
                                     return false;
                                 if (AArgs.IsNull(2))
                                     return true;
                                 return IsAsciiText(AArgs, 2, lenShort) && !TrimBlanks(StoredText(AArgs, 2), false).empty();
                             }});
    load.CommonPlain = QStringLiteral("talvex_sap_table_text(TABNAME,DDLANGUAGE,DDTEXT) AND LG IS NOT NULL AND upper(LG) IS "
                                      "DDLANGUAGE");
    load.CommonKey = QStringList{NameTestCall(QStringLiteral("TABNAME"), lenTab), QString()};
    load.Select = QStringLiteral("rtrim(L.TABNAME), L.LG, rtrim(L.DDTEXT)");
    return LoadSetBased(load);
}

