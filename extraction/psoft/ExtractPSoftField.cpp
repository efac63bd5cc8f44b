// The fields of every PeopleSoft SQL table, with the sub-records it embeds expanded in place, and the
// table's key and alternate indexes; the prompt table and the parent record of each field are left in
// DD_FIELD's transient columns for the relationship rules.
#include "ExtractPSoft.h"

#include "ExtractBaseGenericSteps.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacConnection.h"
#include "dac/DacSavepoint.h"
#include "dac/DacStatement.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "utils/kwError.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Rows of one PSKEYDEFN index of the table, in the order met.
struct TIndexEntry
{
    QString Name;
    TDD_IndexType Type;
};

QString YesCodeQuoted()
{
    return TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes));
}

QString NoCodeQuoted()
{
    return TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_No));
}

QString IndexTypeQuoted(TDD_IndexType AType)
{
    return TalvexQuoted(TDD_IndexType_Enum::TypeToString(AType));
}

// The source file as the repository connection sees it while the one-statement way runs.
const QString RepoSourceAlias = QStringLiteral("talvex_psource");

// The shortest column length of the named attributes (0: no limit known).
int ShortestLen(std::initializer_list<std::pair<TEntityObjKW*, const char*>> AAttributes)
{
    int len = 0;
    for (const auto& [obj, name] : AAttributes) {
        const TAttributeLinkObjKW* a = obj->GetAttributeLinkObjByAttrLinkName(QLatin1String(name));
        const int l = a && a->Domain() ? a->Domain()->Len() : 0;
        if (l > 0 && (len == 0 || l < len))
            len = l;
    }
    return len;
}

// AExpr (plain ASCII, so characters and bytes agree) is no longer than ALen.
QString Fits(const QString& AExpr, int ALen)
{
    return ALen > 0 ? QStringLiteral("length(") + AExpr + QStringLiteral(")<=") + QString::number(ALen)
                    : QStringLiteral("1");
}

// A name the row way takes as it is: text of printable ASCII without blanks (trimming changes nothing).
QString PlainName(const QString& ACol)
{
    return QStringLiteral("(typeof(") + ACol + QStringLiteral(")='text' AND ") + ACol +
           QStringLiteral(" NOT GLOB '*[^!-~]*')");
}

// A column the row way reads as a whole number: null (0) or an integer of the int range.
QString PlainInt(const QString& ACol)
{
    return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol +
           QStringLiteral(")='integer' AND ") + ACol + QStringLiteral(" BETWEEN -2147483648 AND 2147483647)");
}

// An optional name: null, blanks only (none) or a plain name.
QString PlainOptionalName(const QString& ACol)
{
    return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol +
           QStringLiteral(")='text' AND (") + ACol + QStringLiteral(" NOT GLOB '*[^ ]*' OR ") + ACol +
           QStringLiteral(" NOT GLOB '*[^!-~]*'))");
}

// The optional name as the row way keeps it: null when blank.
QString OptionalName(const QString& ACol)
{
    return QStringLiteral("CASE WHEN ") + ACol + QStringLiteral(" IS NULL OR ") + ACol +
           QStringLiteral(" NOT GLOB '*[^ ]*' THEN NULL ELSE ") + ACol + QStringLiteral(" END");
}

} // namespace

TPSExtractorStep_Field::TPSExtractorStep_Field() = default;
TPSExtractorStep_Field::~TPSExtractorStep_Field() = default;

void TPSExtractorStep_Field::SetPSKeyAndMandatory(const std::set<int>& AFlags, bool AIsPrimaryKeyMember,
                                                  TDD_Field& AField)
{
    AField.SetMANDATORY(AFlags.count(8) ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    if (AIsPrimaryKeyMember || AFlags.count(0)) {
        AField.SetKEY_FLAG(TDD_Yes_No::dd_boolean_Yes);
        AField.SetMANDATORY(TDD_Yes_No::dd_boolean_Yes);
    } else
        AField.SetKEY_FLAG(TDD_Yes_No::dd_boolean_No);
}

void TPSExtractorStep_Field::ReadEditTableReplacements()
{
    LogInfo(QStringLiteral("Prepare DD_FIELD - read list of edit tables replacements"));
    const QString p = P();
    const QString sqlTables =
        QStringLiteral("(SELECT RECNAME FROM ") + p + QStringLiteral("PSRECDEFN WHERE RECTYPE = 0)");
    if (SourceIsOracle())
        SetSourceSQL(QStringLiteral("SELECT DISTINCT A.EDITTABLE AS TABLENAME_FROM, B.EDITTABLE TABLENAME_TO FROM ") +
                     p + QStringLiteral("PSRECFIELD A, ") + p +
                     QStringLiteral("PSRECFIELD B WHERE A.EDITTABLE IS NOT NULL AND A.EDITTABLE <> ' ' AND NOT "
                                    "A.EDITTABLE IN ") +
                     sqlTables +
                     QStringLiteral(" AND (B.RECNAME(+)=A.EDITTABLE AND B.FIELDNAME(+)=A.FIELDNAME) AND B.EDITTABLE "
                                    "IS NOT NULL AND B.EDITTABLE <> ' ' AND B.EDITTABLE IN ") +
                     sqlTables + QStringLiteral("%TESTA%"));
    else
        SetSourceSQL(QStringLiteral("SELECT DISTINCT A.EDITTABLE AS TABLENAME_FROM, B.EDITTABLE TABLENAME_TO FROM ") +
                     p + QStringLiteral("PSRECFIELD A LEFT JOIN ") + p +
                     QStringLiteral("PSRECFIELD B ON B.RECNAME = A.EDITTABLE AND B.FIELDNAME = A.FIELDNAME WHERE "
                                    "A.EDITTABLE IS NOT NULL AND A.EDITTABLE <> ' ' AND NOT A.EDITTABLE IN ") +
                     sqlTables +
                     QStringLiteral(" AND B.EDITTABLE IS NOT NULL AND B.EDITTABLE <> ' ' AND B.EDITTABLE IN ") +
                     sqlTables + QStringLiteral("%TESTA%"));
    OpenSourceQuery();
    FEditTableReplacements.clear();
    for (; !SourceQuery().Eof(); SourceQuery().Next())
        FEditTableReplacements.emplace_back(SourceQuery().Fields()[0].AsString().trimmed(),
                                            SourceQuery().Fields()[1].AsString().trimmed());
    SourceQuery().Close();
    // Stable: with several entries for one prompt record the first read is the one used.
    std::stable_sort(FEditTableReplacements.begin(), FEditTableReplacements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

QString TPSExtractorStep_Field::EditTableReplacement(const QString& AEditTable) const
{
    const auto it = std::lower_bound(FEditTableReplacements.begin(), FEditTableReplacements.end(), AEditTable,
                                     [](const auto& e, const QString& v) { return e.first < v; });
    return it != FEditTableReplacements.end() && it->first == AEditTable ? it->second : QString();
}

QStringList TPSExtractorStep_Field::FieldSearchSQL(const QString& AFilter, const QString& APrefix) const
{
    const QString& p = APrefix;
    const QString select = QStringLiteral("SELECT A.RECNAME, A.SUBRECORD, A.FIELDNAME, A.USEEDIT, C.INDEXID, "
                                          "C.KEYPOSN, C.ASCDESC, A.EDITTABLE, D.PARENTRECNAME");
    // Field number ties and the key memberships of one field come in a fixed order, so which of two
    // clashing rows is written and how alternate index items are numbered never depend on the plan.
    const QString orderBy = QStringLiteral("ORDER BY A.RECNAME, A.FIELDNUM, A.FIELDNAME, C.INDEXID, C.KEYPOSN");
    QStringList sql;
    if (SourceIsOracle()) {
        sql = {select,
               QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A, ") + p + QStringLiteral("PSDBFIELD B, ") +
                   p + QStringLiteral("PSKEYDEFN C, ") + p + QStringLiteral("PSRECDEFN D"),
               QStringLiteral("WHERE (A.RECNAME = C.RECNAME(+) AND A.FIELDNAME = C.FIELDNAME(+))"),
               QStringLiteral("AND A.FIELDNAME = B.FIELDNAME(+)"), QStringLiteral("AND A.RECNAME = D.RECNAME(+)")};
        if (!AFilter.isEmpty())
            sql << QStringLiteral("AND ") + AFilter;
    } else {
        sql = {select,
               QStringLiteral("FROM ") + p + QStringLiteral("PSRECFIELD A"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSKEYDEFN C"),
               QStringLiteral("ON  A.RECNAME = C.RECNAME AND A.FIELDNAME = C.FIELDNAME"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral(" PSDBFIELD B"),
               QStringLiteral("ON A.FIELDNAME = B.FIELDNAME"),
               QStringLiteral("LEFT JOIN ") + p + QStringLiteral("PSRECDEFN D"),
               QStringLiteral("ON A.RECNAME = D.RECNAME")};
        if (!AFilter.isEmpty())
            sql << QStringLiteral("WHERE ") + AFilter;
    }
    sql << orderBy;
    return sql;
}

std::unique_ptr<TADxQueryKW> TPSExtractorStep_Field::CreateFieldSearchQuery(const QString& AFilter,
                                                                            int ARowsetSize) const
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(SourceConnection());
    q->SetUpdateOptionsReadOnly(true);
    q->SetRowsetSize(ARowsetSize);
    q->SetSQL(FieldSearchSQL(AFilter));
    try {
        q->Prepare();
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Cannot prepare the field query!\r\nSQL: ") + q->SQLText() +
                        QStringLiteral("\r\nError: ") + QString::fromUtf8(e.what()));
    }
    return q;
}

namespace {

// A row of a field query (its columns in the order FieldSearchSQL selects them), by a column's value.
template <class TValue> TPSExtractorStep_Field::TRecordFieldRow RecordFieldRow(const TValue& AValue)
{
    auto text = [&](int AColumn) {
        const QVariant v = AValue(AColumn);
        return db::IsNullValue(v) ? QString() : v.toString().trimmed();
    };
    TPSExtractorStep_Field::TRecordFieldRow r;
    r.SubRecord = text(1) == u"Y";
    r.FieldName = text(2);
    if (r.SubRecord)
        return r;
    r.UseEdit = AValue(3).toInt();
    if (!db::IsNullValue(AValue(4))) {
        r.IndexId = text(4);
        r.KeyPosn = AValue(5).toInt();
        r.AscDesc = AValue(6).toInt();
    }
    r.EditTable = text(7);
    r.Parent = text(8);
    return r;
}

// A field query read forward a chunk of rows at a time; the rows already read are dropped, so a range
// of tables with a great many fields never sits in memory whole.
class TFieldRowsForward
{
public:
    TFieldRowsForward(DacConnection& AConnection, const QStringList& ASQL) : FStmt(&AConnection)
    {
        FStmt.SetSQL(ASQL.join(u'\n'));
    }
    ~TFieldRowsForward() { Close(); }
    DacParam& ParamByName(const QString& AName) { return FStmt.ParamByName(AName); }
    void Open()
    {
        FStmt.OpenCursor();
        FMore = true;
        Fetch();
    }
    bool Eof() const { return FAt >= FChunk.size(); }
    void Next()
    {
        if (++FAt >= FChunk.size())
            Fetch();
    }
    const QVariant& Value(int AColumn) const { return FChunk.at(FAt).at(AColumn); }
    void Close()
    {
        if (FStmt.CursorOpen())
            FStmt.CloseCursor();
        FChunk.clear();
        FAt = 0;
    }

private:
    void Fetch()
    {
        FChunk.clear();
        FAt = 0;
        while (FMore && FChunk.isEmpty())
            FMore = FStmt.FetchRows(2000, FChunk);
    }
    DacStatement FStmt;
    QList<QVariantList> FChunk;
    qsizetype FAt = 0;
    bool FMore = false;
};

} // namespace

TPSExtractorStep_Field::TRecordRows TPSExtractorStep_Field::QueryRecordRows(const QString& ARecord)
{
    if (!FFldSearchQuery)
        FFldSearchQuery = CreateFieldSearchQuery(RecordFilter(), 1000);
    TADxQueryKW& q = *FFldSearchQuery;
    struct TCloser
    {
        TADxQueryKW& Q;
        ~TCloser() { Q.Close(); }
    } closer{q};
    q.ParamByName(QStringLiteral("P_RecName")).Value = ARecord;
    q.Open();
    TRecordRows rows;
    for (const auto& f = q.Fields(); !q.Eof(); q.Next())
        rows.push_back(RecordFieldRow([&](int AColumn) { return f[AColumn].Value(); }));
    return rows;
}

void TPSExtractorStep_Field::ReadSubRecordRows()
{
    // Only the records some record embeds; a sub-record is looked up by the name it is embedded under.
    const QString p = P();
    auto q = CreateFieldSearchQuery(QStringLiteral("A.RECNAME IN (SELECT FIELDNAME FROM ") + p +
                                        QStringLiteral("PSRECFIELD WHERE SUBRECORD='Y')"),
                                    1000);
    q->Open();
    FSubRecordRows.clear();
    for (const auto& f = q->Fields(); !q->Eof(); q->Next())
        FSubRecordRows[f[0].AsString()].push_back(RecordFieldRow([&](int AColumn) { return f[AColumn].Value(); }));
    q->Close();
}

void TPSExtractorStep_Field::MoveTableFields(const QString& ATable, const TRecordRows& ARows, int& ACount,
                                             int& AWaiting)
{
    int altPos = -1;
    int posit = 1;
    const int before = ACount;
    std::vector<QString> chain{ATable};
    MoveRecordFields(ATable, ARows, altPos, 0, ACount, posit, chain);
    AWaiting += ACount - before;
    if (AWaiting > 1501) {
        FFieldStmts->ParamArrayApplyPendingExecutes();
        FIndexStmts->ParamArrayApplyPendingExecutes();
        FIndexItemStmts->ParamArrayApplyPendingExecutes();
        AWaiting = 0;
    }
}

void TPSExtractorStep_Field::MoveAllTablesFields(const QStringList& ATables, int& ACount, int& AWaiting, bool AByRanges)
{
    ReadSubRecordRows();
    if (!AByRanges) {
        if (FSourceAttached && MoveListedTablesFieldsInOneRead(ATables, ACount, AWaiting))
            return;
        for (const QString& table : ATables) {
            if (IsTerminated())
                break;
            MoveTableFields(table, QueryRecordRows(table), ACount, AWaiting);
        }
        return;
    }
    const QSet<QString> tables(ATables.cbegin(), ATables.cend());
    // The tables' rows are read a range of tables at a time (the table list is in the source's own order,
    // so a range holds every listed table between its ends); a record in the range that is no table of
    // the list is passed over. A query's rows stay in memory until it closes: a range keeps that small.
    TFieldRowsForward q(SourceConnection()->Dac(),
                        FieldSearchSQL(QStringLiteral("A.RECNAME BETWEEN :P_From AND :P_To")));
    auto value = [&](int AColumn) { return q.Value(AColumn); };
    TRecordRows rows;
    const qsizetype perRange = std::max<qsizetype>(FTablesPerRange, 1);
    for (qsizetype first = 0; first < ATables.size() && !IsTerminated(); first += perRange) {
        q.ParamByName(QStringLiteral("P_From")).Value = ATables.at(first);
        q.ParamByName(QStringLiteral("P_To")).Value = ATables.at(std::min(first + perRange, ATables.size()) - 1);
        q.Open();
        while (!q.Eof() && !IsTerminated()) {
            const QString record = q.Value(0).toString();
            const bool wanted = tables.contains(record);
            rows.clear();
            for (; !q.Eof() && q.Value(0).toString() == record; q.Next())
                if (wanted)
                    rows.push_back(RecordFieldRow(value));
            if (wanted)
                MoveTableFields(record, rows, ACount, AWaiting);
        }
        q.Close();
    }
    LogInfo(QStringLiteral("Fields of the tables read by ranges of ") + QString::number(perRange) +
            QStringLiteral(" tables, ") + QString::number(FSubRecordRows.size()) +
            QStringLiteral(" sub-records held in memory"));
}

bool TPSExtractorStep_Field::MoveListedTablesFieldsInOneRead(const QStringList& ATables, int& ACount, int& AWaiting)
{
    // The tables are moved in the order of the rows read (by name, as SQLite compares texts): the same
    // order as the list's, and each table once, only when the list is strictly ascending that way.
    for (qsizetype i = 1; i < ATables.size(); ++i)
        if (!(ATables.at(i - 1).toUtf8() < ATables.at(i).toUtf8()))
            return false;
    if (ATables.isEmpty())
        return true;
    const QString list = QStringLiteral("talvex_ps_left");
    auto drop = qScopeGuard([&] {
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + list);
        } catch (const std::exception&) {
            // Temporary tables go with the connection.
        }
    });
    try {
        ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + list);
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + list + QStringLiteral(" (T TEXT PRIMARY KEY)"));
        TADxQueryKW q;
        q.SetConnection(&RepoConnection());
        q.SetSQLText(QStringLiteral("INSERT INTO temp.") + list + QStringLiteral(" VALUES (:T)"));
        for (const QString& t : ATables) {
            q.ParamByName(QStringLiteral("T")).Value = t;
            q.ExecSQL();
        }
    } catch (const std::exception& e) {
        if (RepoTransactionLost())
            throw;
        LogInfo(QStringLiteral("The fields left to the row way are read table by table"), QString::fromUtf8(e.what()));
        return false;
    }
    TFieldRowsForward q(RepoConnection().Dac(),
                        FieldSearchSQL(QStringLiteral("A.RECNAME IN (SELECT T FROM temp.") + list + u')',
                                       RepoSourceAlias + u'.'));
    auto value = [&](int AColumn) { return q.Value(AColumn); };
    TRecordRows rows;
    q.Open();
    while (!q.Eof() && !IsTerminated()) {
        const QString record = q.Value(0).toString();
        rows.clear();
        for (; !q.Eof() && q.Value(0).toString() == record; q.Next())
            rows.push_back(RecordFieldRow(value));
        MoveTableFields(record, rows, ACount, AWaiting);
    }
    q.Close();
    LogInfo(QStringLiteral("Fields of the ") + QString::number(ATables.size()) +
            QStringLiteral(" tables left to the row way read in one statement"));
    return true;
}

void TPSExtractorStep_Field::MoveRecordFields(const QString& ATable, const TRecordRows& ARows, int& AAltPos, int ADepth,
                                              int& ACount, int& APosit, std::vector<QString>& AChain)
{
    std::vector<TIndexEntry> indexes;
    bool pkSeen = false;
    QString currentField;
    for (const TRecordFieldRow& r : ARows) {
        const QString& fieldName = r.FieldName;
        if (r.SubRecord) {
            // A sub-record: its fields follow in place. One that is already being expanded (it embeds
            // itself, directly or through others) or nested too deep is logged and left out.
            const QString chain = QStringList(AChain.begin(), AChain.end()).join(QStringLiteral(" > "));
            if (std::find(AChain.begin(), AChain.end(), fieldName) != AChain.end())
                LogWarning(QStringLiteral("Table ") + ATable + QStringLiteral(": sub-record cycle skipped: ") + chain +
                           QStringLiteral(" > ") + fieldName);
            else if (ADepth + 1 > MaxSubRecordDepth)
                LogWarning(QStringLiteral("Table ") + ATable + QStringLiteral(": sub-records nested deeper than ") +
                           QString::number(MaxSubRecordDepth) + QStringLiteral(" levels skipped: ") + chain +
                           QStringLiteral(" > ") + fieldName);
            else {
                AChain.push_back(fieldName);
                static const TRecordRows none;
                const auto it = FSubRecordRows.constFind(fieldName);
                MoveRecordFields(ATable, it != FSubRecordRows.cend() ? *it : none, AAltPos, ADepth + 1, ACount, APosit,
                                 AChain);
                AChain.pop_back();
            }
            currentField.clear();
            continue;
        }
        const QString& indexId = r.IndexId;
        if (fieldName != currentField) {
            currentField = fieldName;
            FField->ClearAllAttrValues();
            FField->SetDD_TABLENAME(ATable);
            FField->SetDD_FIELDNAME(fieldName);
            FField->SetDD_DATAELEMENTNAME(fieldName);
            FField->SetPOSIT(APosit);
            SetPSKeyAndMandatory(PSUseEditFlags(r.UseEdit), indexId == u"_", *FField);
            if (!r.EditTable.isEmpty()) {
                const QString replacement = EditTableReplacement(r.EditTable);
                FField->SetTEMP_EXTRACT_INFO1(replacement.isEmpty() ? r.EditTable : replacement);
            }
            if (!r.Parent.isEmpty())
                FField->SetTEMP_EXTRACT_INFO2(r.Parent);
            if (FFoldDomains)
                if (const auto d = FDomainOf.constFind(fieldName); d != FDomainOf.cend())
                    FField->SetDD_DOMAINNAME(*d);
            FFieldStmts->DBWriteDirect(*FField, TEntityObjDBWriteMode::objdbInsert);
            ++APosit;
            ++ACount;
        }
        if (ACount % 200 == 0 && CurrentLogTreeMessage())
            CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Fields and Indexes / Record No: ") +
                                                          QString::number(ACount));
        if (indexId.isEmpty())
            continue;
        const QString indexName = QStringLiteral("PS") + indexId + ATable;
        const bool primary = indexId == u"_";
        if (ADepth == 0) {
            pkSeen = pkSeen || primary;
            if (std::none_of(indexes.begin(), indexes.end(), [&](const TIndexEntry& e) { return e.Name == indexName; }))
                indexes.push_back(
                    {indexName, primary ? TDD_IndexType::dd_indextype_PK : TDD_IndexType::dd_indextype_IE});
        } else if (!primary)
            continue; // alternate indexes of a sub-record are not the table's
        FIndexItem->ClearAllAttrValues();
        FIndexItem->SetDD_TABLENAME(ATable);
        FIndexItem->SetDD_INDEXNAME(indexName);
        FIndexItem->SetDD_FIELDNAME(fieldName);
        FIndexItem->SetDESCENDING(r.AscDesc != 0 ? TDD_Yes_No::dd_boolean_No : TDD_Yes_No::dd_boolean_Yes);
        if (primary)
            FIndexItem->SetPOSIT(r.KeyPosn);
        else {
            const int posit = std::max(AAltPos, 1);
            FIndexItem->SetPOSIT(posit);
            AAltPos = posit + 1;
        }
        FIndexItemStmts->DBWriteDirect(*FIndexItem, TEntityObjDBWriteMode::objdbInsert);
    }
    if (ADepth > 0)
        return;
    // A table with alternate indexes but no key members still gets its (item-less) primary key.
    if (AAltPos > 0 && !pkSeen)
        indexes.push_back({QStringLiteral("PS_") + ATable, TDD_IndexType::dd_indextype_PK});
    for (const TIndexEntry& e : indexes) {
        FIndex->ClearAllAttrValues();
        FIndex->SetDD_TABLENAME(ATable);
        FIndex->SetDD_INDEXNAME(e.Name);
        FIndex->SetDD_INDEXTYPE(e.Type);
        FIndexStmts->DBWriteDirect(*FIndex, TEntityObjDBWriteMode::objdbInsert);
    }
}

bool TPSExtractorStep_Field::DomainSyncFollows() const { return FieldDomainsSyncedLater(); }

void TPSExtractorStep_Field::ReadDataElementDomains()
{
    FDomainOf.clear();
    auto q = OpenRepoQueryFetchAll(
        QStringLiteral("SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME FROM DD_DATAELEMENT WHERE DD_DOMAINNAME IS NOT NULL"),
        0);
    for (; !q->Eof(); q->Next())
        FDomainOf.insert(q->Fields()[0].AsString(), q->Fields()[1].AsString());
}

// ---- The one-statement way ----------------------------------------------------------------------------

bool TPSExtractorStep_Field::SetLoadPossible() const
{
    return SetBasedWays() && !IsTestOrExportSourceFileRun() && SourceFileAttachable();
}

bool TPSExtractorStep_Field::AttachSourceToRepo()
{
    const QString fallback =
        QStringLiteral("The source cannot be read in the repository; the fields are moved one by one");
    if (!AttachSourceFileToRepo(RepoSourceAlias, fallback))
        return false;
    FSourceAttached = true;
    return true;
}

void TPSExtractorStep_Field::DetachSourceFromRepo() noexcept
{
    if (!FSourceAttached)
        return;
    FSourceAttached = false;
    try {
        ExecRepoSQL(QStringLiteral("DETACH DATABASE ") + RepoSourceAlias);
    } catch (const std::exception&) {
        // Detached with the connection at the latest; nothing else depends on it.
    }
}

void TPSExtractorStep_Field::DropSetLoadTables() noexcept
{
    for (const char* t : {"talvex_ps_tables", "talvex_ps_repl", "talvex_ps_rows", "talvex_ps_odd", "talvex_ps_set",
                          "talvex_ps_fields", "talvex_ps_first", "talvex_ps_domain"})
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + QLatin1String(t));
        } catch (const std::exception&) {
            // Temporary tables go with the connection.
        }
}

QString TPSExtractorStep_Field::SetRepoCacheSize(const QString& ASchema, int AKiB)
{
    try {
        const QString pragma = QStringLiteral("PRAGMA ") + ASchema + QStringLiteral(".cache_size");
        const QString before = OpenRepoQueryFetchAll(pragma, 0)->Fields()[0].AsString();
        // A negative size counts KiB.
        ExecRepoSQL(pragma + QStringLiteral(" = -") + QString::number(AKiB));
        return pragma + QStringLiteral(" = ") + QString::number(before.toLongLong());
    } catch (const std::exception&) {
        return {}; // the cache as it was only makes the work slower
    }
}

void TPSExtractorStep_Field::RestoreRepoCacheSize(const QString& ARestoreSQL) noexcept
{
    if (ARestoreSQL.isEmpty())
        return;
    try {
        ExecRepoSQL(ARestoreSQL);
    } catch (const std::exception&) {
        // Another cache size than before only holds more or less memory until the connection closes.
    }
}

QSet<QString> TPSExtractorStep_Field::LoadPlainTablesInOneStatement(const QStringList& ATables, int& ACount)
{
    // Every rule of the row way for a table without sub-records, stated in SQL over the same joined rows in
    // the same order (numbered once, so no window has to sort them all): a field where the field name
    // changes from the row before, its position counted from the table's first field, the key flag from its
    // first row, the key items at their key position, the alternate items numbered across the table in row
    // order. A table with a row SQL cannot state exactly (a sub-record, values the row way would convert or
    // trim, rows that tie in the order but differ, names longer than their columns) is left to the row way,
    // as is a name the list holds twice.
    const QString s = RepoSourceAlias + u'.';
    const int lenTab = ShortestLen(
        {{FField.get(), "DD_TABLENAME"}, {FIndex.get(), "DD_TABLENAME"}, {FIndexItem.get(), "DD_TABLENAME"}});
    const int lenFld = ShortestLen(
        {{FField.get(), "DD_FIELDNAME"}, {FField.get(), "DD_DATAELEMENTNAME"}, {FIndexItem.get(), "DD_FIELDNAME"}});
    const int lenIdx = ShortestLen({{FIndex.get(), "DD_INDEXNAME"}, {FIndexItem.get(), "DD_INDEXNAME"}});
    const int lenInfo1 = ShortestLen({{FField.get(), "TEMP_EXTRACT_INFO1"}});
    const int lenInfo2 = ShortestLen({{FField.get(), "TEMP_EXTRACT_INFO2"}});
    const QString yes = YesCodeQuoted();
    const QString no = NoCodeQuoted();
    const QString pk = IndexTypeQuoted(TDD_IndexType::dd_indextype_PK);
    const QString ie = IndexTypeQuoted(TDD_IndexType::dd_indextype_IE);
    const QString inSet = QStringLiteral(" AND T IN (SELECT T FROM temp.talvex_ps_set)");

    QSet<QString> loaded;
    qint64 setFieldsFirst = 1;
    qint64 setFieldsLast = 0;
    DropSetLoadTables();
    // The work tables hold every field row of the source; with the temporary store's default cache of a few
    // megabytes each statement writes their pages out and reads them back one by one (three times the whole
    // load): 64 MiB while the load runs.
    const QString restoreTempCache = SetRepoCacheSize(QStringLiteral("temp"), 65536);
    std::optional<DacSavepoint> savepoint(std::in_place, RepoConnection().Dac(), QStringLiteral("talvex_ps_set"));
    try {
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_tables (T TEXT PRIMARY KEY)"));
        ExecRepoSQL(QStringLiteral("INSERT OR IGNORE INTO temp.talvex_ps_tables SELECT RECNAME FROM ") + s +
                    QStringLiteral("PSRECDEFN WHERE RECNAME NOT IN (SELECT FIELDNAME FROM ") + s +
                    QStringLiteral("PSRECFIELD WHERE SUBRECORD='Y') AND RECTYPE=0 AND ") +
                    PlainName(QStringLiteral("RECNAME")) + QStringLiteral(" AND ") +
                    Fits(QStringLiteral("RECNAME"), lenTab));
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_repl (FROM_NAME TEXT PRIMARY KEY, TO_NAME TEXT)"));
        {
            TADxQueryKW q;
            q.SetConnection(&RepoConnection());
            q.SetSQLText(QStringLiteral("INSERT OR IGNORE INTO temp.talvex_ps_repl VALUES (:F, :T)"));
            // The list is sorted stably: the first entry of a prompt record is the one the row way finds.
            for (const auto& [from, to] : FEditTableReplacements) {
                q.ParamByName(QStringLiteral("F")).Value = from;
                q.ParamByName(QStringLiteral("T")).Value = to;
                q.ExecSQL();
            }
        }
        // The rows numbered in the row way's order; a field starts where the field name or the table changes.
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_rows (ID INTEGER PRIMARY KEY, T, F, N, U, I, K, AD, "
                                   "E, PR, SR)"));
        ExecRepoSQL(
            QStringLiteral("INSERT INTO temp.talvex_ps_rows (T, F, N, U, I, K, AD, E, PR, SR) SELECT A.RECNAME, "
                           "A.FIELDNAME, A.FIELDNUM, A.USEEDIT, C.INDEXID, C.KEYPOSN, C.ASCDESC, A.EDITTABLE, "
                           "D.PARENTRECNAME, A.SUBRECORD FROM ") +
            s + QStringLiteral("PSRECFIELD A LEFT JOIN ") + s +
            QStringLiteral("PSKEYDEFN C ON A.RECNAME = C.RECNAME AND A.FIELDNAME = C.FIELDNAME LEFT JOIN ") + s +
            QStringLiteral("PSDBFIELD B ON A.FIELDNAME = B.FIELDNAME LEFT JOIN ") + s +
            QStringLiteral("PSRECDEFN D ON A.RECNAME = D.RECNAME WHERE A.RECNAME IN (SELECT T FROM "
                           "temp.talvex_ps_tables) ORDER BY A.RECNAME, A.FIELDNUM, A.FIELDNAME, C.INDEXID, "
                           "C.KEYPOSN"));
        const QString keyed = QStringLiteral("I IS NOT NULL AND I<>''");
        // A row SQL states exactly, its columns named with ARow (an alias and a point).
        auto plainRow = [&](const QString& ARow) {
            auto c = [&](const char* AColumn) { return ARow + QLatin1String(AColumn); };
            return QStringLiteral("(") + c("SR") + QStringLiteral(" IS NULL OR typeof(") + c("SR") +
                   QStringLiteral(")='text' AND ") + c("SR") + QStringLiteral(" NOT GLOB '*[^ -~]*' AND trim(") +
                   c("SR") + QStringLiteral(")<>'Y') AND ") + PlainName(c("F")) + QStringLiteral(" AND ") + c("F") +
                   QStringLiteral("<>'' AND ") + Fits(c("F"), lenFld) + QStringLiteral(" AND (") + c("U") +
                   QStringLiteral(" IS NULL OR typeof(") + c("U") + QStringLiteral(")='integer' AND ") + c("U") +
                   QStringLiteral(" BETWEEN 0 AND 2147483647) AND (") + c("I") + QStringLiteral(" IS NULL OR ") +
                   PlainName(c("I")) + QStringLiteral(") AND (") + c("I") + QStringLiteral(" IS NULL OR ") + c("I") +
                   QStringLiteral("='' OR ") + Fits(QStringLiteral("'PS'||") + c("I") + QStringLiteral("||") + c("T"), lenIdx) +
                   QStringLiteral(" AND typeof(") + c("K") + QStringLiteral(")='integer' AND ") + c("K") +
                   QStringLiteral(" BETWEEN -2147483648 AND 2147483647 AND ") + PlainInt(c("AD")) +
                   QStringLiteral(") AND ") + PlainOptionalName(c("E")) + QStringLiteral(" AND ") +
                   PlainOptionalName(c("PR")) + QStringLiteral(" AND (") + OptionalName(c("PR")) +
                   QStringLiteral(" IS NULL OR ") + Fits(c("PR"), lenInfo2) + u')';
        };
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_odd (T TEXT PRIMARY KEY)"));
        // One pass over the rows, each with the row before it and its prompt table's replacement: a row SQL
        // cannot state exactly, rows equal in every sort column but different otherwise (they come in no
        // fixed order), a prompt table or its replacement SQL cannot state exactly. The target's key keeps
        // each table once.
        ExecRepoSQL(
            QStringLiteral("INSERT OR IGNORE INTO temp.talvex_ps_odd SELECT R.T FROM temp.talvex_ps_rows R LEFT JOIN "
                           "temp.talvex_ps_rows P ON P.ID = R.ID - 1 LEFT JOIN temp.talvex_ps_repl X ON "
                           "X.FROM_NAME = R.E WHERE NOT (") +
            plainRow(QStringLiteral("R.")) +
            QStringLiteral(
                ") OR (P.T = R.T AND P.F = R.F AND P.N IS R.N AND P.I IS R.I AND P.K IS R.K AND (P.U IS "
                "NOT R.U OR P.AD IS NOT R.AD OR P.E IS NOT R.E OR P.PR IS NOT R.PR OR P.SR IS NOT R.SR)) "
                "OR (X.TO_NAME<>'' AND (X.TO_NAME GLOB '*[^ -~]*' OR NOT ") +
            Fits(QStringLiteral("X.TO_NAME"), lenInfo1) +
            QStringLiteral(")) OR (R.E GLOB '*[^ ]*' AND NOT ") + Fits(QStringLiteral("R.E"), lenInfo1) +
            QStringLiteral(")"));
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_set (T TEXT PRIMARY KEY)"));
        ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_ps_set SELECT T FROM temp.talvex_ps_tables WHERE T NOT IN "
                                   "(SELECT T FROM temp.talvex_ps_odd)"));
        // The row way works on the trimmed names of the list: a name it holds twice stays with it.
        QHash<QString, int> listed;
        for (const QString& t : ATables)
            ++listed[t];
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT T FROM temp.talvex_ps_set"), 0);
            for (; !q->Eof(); q->Next())
                loaded.insert(q->Fields()[0].AsString());
        }
        for (auto it = loaded.begin(); it != loaded.end();)
            if (listed.value(*it) != 1) {
                TADxQueryKW q;
                q.SetConnection(&RepoConnection());
                q.SetSQLText(QStringLiteral("DELETE FROM temp.talvex_ps_set WHERE T = :T"));
                q.ParamByName(QStringLiteral("T")).Value = *it;
                q.ExecSQL();
                it = loaded.erase(it);
            } else
                ++it;

        // A field per first row of its name, numbered in row order; its position counts from the table's first.
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_fields (FID INTEGER PRIMARY KEY, T, F, U, I, E, PR)"));
        ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_ps_fields (T, F, U, I, E, PR) SELECT R.T, R.F, R.U, R.I, "
                                   "R.E, R.PR FROM temp.talvex_ps_rows R LEFT JOIN temp.talvex_ps_rows P ON P.ID = "
                                   "R.ID - 1 WHERE (P.ID IS NULL OR P.T <> R.T OR P.F <> R.F)") +
                    QStringLiteral(" AND R.T IN (SELECT T FROM temp.talvex_ps_set) ORDER BY R.ID"));
        // With each table its parent record as the clean-up after the step would leave it, only when it is a
        // table of the repository (they are all written by now): the record's, the same in every row of a
        // table loaded here (rows that tie but differ go to the row way).
        const QString isTable = QStringLiteral(" IN (SELECT DD_TABLENAME FROM DD_TABLE)");
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_first (T TEXT PRIMARY KEY, FID0, PR)"));
        ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_ps_first SELECT F.T, F.FID, CASE WHEN ") +
                    OptionalName(QStringLiteral("F.PR")) + isTable + QStringLiteral(" THEN ") +
                    OptionalName(QStringLiteral("F.PR")) +
                    QStringLiteral(" END FROM temp.talvex_ps_fields F "
                                   "LEFT JOIN temp.talvex_ps_fields P ON P.FID = F.FID - 1 WHERE P.FID IS NULL OR "
                                   "P.T <> F.T"));
        // Plain inserts: a key the row way would find taken (a field or key position met twice) fails the
        // statement, and every table goes the row way.
        const QString keyMember = QStringLiteral("(F.I='_' OR (IFNULL(F.U,0) & 1))");
        // The data element's domain as the domain sync would set it (the element of the same name, its value
        // as stored), from a copy keyed by the name alone: one seek per field instead of two.
        const QString domainColumn = FFoldDomains ? QStringLiteral(", DD_DOMAINNAME") : QString();
        if (FFoldDomains) {
            ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_ps_domain (N TEXT PRIMARY KEY, D) WITHOUT ROWID"));
            ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_ps_domain SELECT DD_DATAELEMENTNAME, DD_DOMAINNAME "
                                       "FROM DD_DATAELEMENT"));
        }
        const QString domainValue =
            FFoldDomains ? QStringLiteral(", (SELECT D FROM temp.talvex_ps_domain WHERE N = F.F)") : QString();
        // The prompt table (its replacement, if any) with the value the clean-up after the step would leave:
        // only when it is a table of the repository and not the field's own on a key field.
        const QString prompt = QStringLiteral("COALESCE(NULLIF(P.TO_NAME,''), F.E)");
        const qint64 lastBefore = MaxFieldRowid();
        ExecRepoSQL(
            QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME, DD_FIELDNAME, DD_DATAELEMENTNAME, POSIT, "
                           "KEY_FLAG, MANDATORY, TEMP_EXTRACT_INFO1, TEMP_EXTRACT_INFO2") +
            domainColumn + QStringLiteral(") SELECT F.T, F.F, F.F, F.FID - S.FID0 + 1, CASE WHEN ") + keyMember +
            QStringLiteral(" THEN ") + yes + QStringLiteral(" ELSE ") + no + QStringLiteral(" END, CASE WHEN ") +
            keyMember + QStringLiteral(" OR (IFNULL(F.U,0) & 256) THEN ") + yes + QStringLiteral(" ELSE ") + no +
            QStringLiteral(" END, CASE WHEN F.E IS NULL OR F.E NOT GLOB '*[^ ]*' THEN NULL WHEN ") + prompt + isTable +
            QStringLiteral(" AND NOT (") + prompt + QStringLiteral(" = F.T AND CASE WHEN ") + keyMember +
            QStringLiteral(" THEN 1 ELSE 0 END) THEN ") + prompt + QStringLiteral(" END, S.PR") + domainValue +
            QStringLiteral(" FROM temp.talvex_ps_fields F JOIN temp.talvex_ps_first S ON S.T = F.T LEFT JOIN "
                           "temp.talvex_ps_repl P ON P.FROM_NAME = F.E ORDER BY F.FID"));
        ACount +=
            static_cast<int>(OpenRepoQueryFetchAll(QStringLiteral("SELECT changes()"), 0)->Fields()[0].AsInteger());
        setFieldsFirst = lastBefore + 1;
        setFieldsLast = MaxFieldRowid();
        ExecRepoSQL(QStringLiteral("INSERT INTO DD_INDEX (DD_TABLENAME, DD_INDEXNAME, DD_INDEXTYPE) SELECT DISTINCT T, "
                                   "'PS'||I||T, CASE WHEN I='_' THEN ") +
                    pk + QStringLiteral(" ELSE ") + ie + QStringLiteral(" END FROM temp.talvex_ps_rows WHERE ") +
                    keyed + inSet +
                    // A table with alternate indexes but no key members still gets its (item-less) primary key.
                    QStringLiteral(" UNION ALL SELECT T, 'PS_'||T, ") + pk +
                    QStringLiteral(" FROM temp.talvex_ps_rows WHERE ") + keyed + inSet +
                    QStringLiteral(" GROUP BY T HAVING MAX(I<>'_')=1 AND MAX(I='_')=0"));
        const QString descending = QStringLiteral("CASE WHEN IFNULL(AD,0)<>0 THEN ") + no + QStringLiteral(" ELSE ") +
                                   yes + QStringLiteral(" END");
        ExecRepoSQL(
            QStringLiteral("INSERT INTO DD_INDEXITEM (DD_TABLENAME, DD_INDEXNAME, POSIT, DD_FIELDNAME, "
                           "DESCENDING) SELECT T, 'PS_'||T, K, F, ") +
            descending + QStringLiteral(" FROM temp.talvex_ps_rows WHERE I='_'") + inSet +
            QStringLiteral(" UNION ALL SELECT T, 'PS'||I||T, ROW_NUMBER() OVER (PARTITION BY T ORDER BY ID), F, ") +
            descending + QStringLiteral(" FROM temp.talvex_ps_rows WHERE ") + keyed + QStringLiteral(" AND I<>'_'") +
            inSet);
        savepoint->Release();
        FSetFieldsFirst = setFieldsFirst;
        FSetFieldsLast = setFieldsLast;
    } catch (const std::exception& e) {
        // The rows of the savepoint are gone with it (with the transaction at the latest).
        savepoint.reset();
        DropSetLoadTables();
        RestoreRepoCacheSize(restoreTempCache);
        // An error that ended the transaction leaves no row way: it would write outside the transaction.
        if (RepoTransactionLost())
            throw;
        LogInfo(QStringLiteral("The fields cannot be loaded in one statement; they are moved one by one"),
                QString::fromUtf8(e.what()));
        return {};
    }
    DropSetLoadTables();
    RestoreRepoCacheSize(restoreTempCache);
    LogInfo(QString::number(loaded.size()) + QStringLiteral(" of ") + QString::number(ATables.size()) +
            QStringLiteral(" tables loaded in one statement, ") + QString::number(ATables.size() - loaded.size()) +
            QStringLiteral(" left to the row way"));
    return loaded;
}

void TPSExtractorStep_Field::FreeWorkingState()
{
    FFldSearchQuery.reset();
    FSubRecordRows.clear();
    FIndexItemStmts.reset();
    FIndexStmts.reset();
    FFieldStmts.reset();
    FField.reset();
    FIndex.reset();
    FIndexItem.reset();
    FEditTableReplacements.clear();
    FDomainOf.clear();
    FFoldDomains = false;
    if (HasSourceQuery())
        SourceQuery().Close();
}

void TPSExtractorStep_Field::DoExtract()
{
    // Nothing of an earlier run that ended before its clean-up counts as written by this run's load.
    FSetFieldsFirst = 1;
    FSetFieldsLast = 0;
    LogInfo(QStringLiteral("Loading Table Names"));
    const QString p = P();
    SetSourceSQL(QStringLiteral("SELECT DISTINCT(RECNAME) FROM ") + p +
                 QStringLiteral("PSRECDEFN WHERE RECNAME NOT IN (SELECT DISTINCT(FIELDNAME) FROM ") + p +
                 QStringLiteral("PSRECFIELD WHERE SUBRECORD='Y') AND RECTYPE=0 %TESTA%ORDER BY RECNAME"));
    OpenSourceQuery();
    if (IsTestOrExportSourceFileRun()) {
        SourceQuery().Close();
        return;
    }
    QStringList tables;
    // A range of tables is bounded by the names of its first and last table, in the source's own order: a
    // name the trimming changed can stand elsewhere in that order (a leading blank sorts it first), and a
    // range bounded by it would pass over the tables between; the tables are then read one by one.
    bool namesTrimmed = false;
    for (; !SourceQuery().Eof(); SourceQuery().Next()) {
        const QString name = SourceQuery().Fields()[0].AsString();
        tables << name.trimmed();
        namesTrimmed = namesTrimmed || tables.constLast().size() != name.size();
    }
    SourceQuery().Close();

    auto makeSet = [this](int ASize) {
        auto s = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), ASize, ASize);
        BindParamArrayErrors(*s);
        return s;
    };
    std::unique_ptr<DacTransaction> transaction;
    // The secondary indexes of the three tables go while the rows are written and come back once after.
    bool indexesDropped = false;
    auto restoreIndexes = [&] {
        if (!indexesDropped)
            return;
        indexesDropped = false;
        LogInfo(QStringLiteral("Recreate Indexes"));
        // An index build sorts its keys in runs as large as the main cache: with the connection's large cache
        // the million keys of DD_FIELD sort as one run, much slower than runs of a few megabytes merged after.
        const QString restoreCache = SetRepoCacheSize(QStringLiteral("main"), 8192);
        auto restoreCacheSize = qScopeGuard([&] { RestoreRepoCacheSize(restoreCache); });
        for (const TEntityObjKW* obj :
             {static_cast<TEntityObjKW*>(FField.get()), static_cast<TEntityObjKW*>(FIndex.get()),
              static_cast<TEntityObjKW*>(FIndexItem.get())})
            try {
                TEntityObjSQLHelperKW::SQLCreateAllButPKIndexes(*obj, &RepoConnection());
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Failed to create the indexes"), QString::fromUtf8(e.what()));
            }
    };
    try {
        ReadEditTableReplacements();
        FField = std::make_unique<TDD_Field>();
        FField->SetAllAttrInActive();
        FField->SetAllRequiredAttrActive();
        for (const char* a : {"DD_TABLENAME", "DD_FIELDNAME", "DD_DATAELEMENTNAME", "POSIT", "KEY_FLAG", "MANDATORY",
                              "TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2"})
            FField->GetAttributeLinkObjByAttrLinkName(QLatin1String(a))->SetActive(true);
        FField->GetAttributeLinkObjByAttrLinkName(QStringLiteral("TECH_DESC"))->SetActive(false);
        FFoldDomains = DomainSyncFollows();
        if (FFoldDomains) {
            ReadDataElementDomains();
            FField->GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_DOMAINNAME"))->SetActive(true);
        }
        FIndex = std::make_unique<TDD_Index>();
        FIndexItem = std::make_unique<TDD_IndexItem>();
        FFieldStmts = makeSet(2000);
        FIndexStmts = makeSet(2000);
        FIndexItemStmts = makeSet(10000);
        FIndexStmts->SetParentCachedStmts(FFieldStmts.get());
        FIndexItemStmts->SetParentCachedStmts(FFieldStmts.get());

        // A database can be attached only outside a transaction.
        const bool setLoad = SetLoadPossible() && AttachSourceToRepo();
        transaction = PSRepoStepTransaction(RepoConnection());
        // The indexes go inside the step's transaction: a run that dies before its commit leaves them standing.
        LogInfo(QStringLiteral("Drop Indexes"));
        indexesDropped = true;
        for (const TEntityObjKW* obj :
             {static_cast<TEntityObjKW*>(FField.get()), static_cast<TEntityObjKW*>(FIndex.get()),
              static_cast<TEntityObjKW*>(FIndexItem.get())})
            try {
                TEntityObjSQLHelperKW::SQLDropAllButPKIndexes(*obj, &RepoConnection());
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
            }
        int count = 0;
        int waiting = 0;
        bool byRanges = !namesTrimmed;
        if (setLoad) {
            const QSet<QString> loaded = LoadPlainTablesInOneStatement(tables, count);
            if (!loaded.isEmpty()) {
                tables.removeIf([&](const QString& t) { return loaded.contains(t); });
                // The tables left are spread over the whole list: a bound query each reads only their rows.
                byRanges = false;
            }
        }
        MoveAllTablesFields(tables, count, waiting, byRanges);
        FFldSearchQuery.reset();
        FFieldStmts->ParamArrayApplyPendingExecutes();
        FIndexStmts->ParamArrayApplyPendingExecutes();
        FIndexItemStmts->ParamArrayApplyPendingExecutes();
        // The indexes come back in the same transaction as the rows.
        restoreIndexes();
        transaction->Commit();
        LogInfo(QStringLiteral("DD_FIELD: ") + QString::number(count) + QStringLiteral(" records extracted"));
    } catch (...) {
        // What the loop queued is written before the error ends the step, with the indexes back.
        try {
            if (FFieldStmts) {
                FFieldStmts->ParamArrayApplyPendingExecutes();
                FIndexStmts->ParamArrayApplyPendingExecutes();
                FIndexItemStmts->ParamArrayApplyPendingExecutes();
            }
        } catch (...) {
        }
        restoreIndexes();
        // What the step wrote up to the error is kept; that error is the one to report.
        try {
            if (transaction)
                transaction->Commit();
        } catch (const std::exception&) {
        }
        transaction.reset();
        FreeWorkingState();
        DetachSourceFromRepo();
        throw;
    }
    FreeWorkingState();
    DetachSourceFromRepo();
    LogRepoRecordCount(TDD_Field());
    LogRepoRecordCount(TDD_Index());
    LogRepoRecordCount(TDD_IndexItem());
    // A prompt table stays only when it is a table of the repository and not the field's own table on a key
    // field; a parent record only when it is a table of the repository. One pass over the fields for both.
    const QString promptGoes = QStringLiteral("(TEMP_EXTRACT_INFO1 NOT IN (SELECT DD_TABLENAME FROM DD_TABLE) OR "
                                              "(TEMP_EXTRACT_INFO1=DD_TABLENAME AND KEY_FLAG=") +
                               YesCodeQuoted() + QStringLiteral("))");
    const QString parentGoes = QStringLiteral("(TEMP_EXTRACT_INFO2 NOT IN (SELECT DD_TABLENAME FROM DD_TABLE))");
    // The fields the one-statement load wrote have their final values already.
    const QString notSetLoaded =
        FSetFieldsLast < FSetFieldsFirst
            ? QString()
            : QStringLiteral("(rowid < ") + QString::number(FSetFieldsFirst) + QStringLiteral(" OR rowid > ") +
                  QString::number(FSetFieldsLast) + QStringLiteral(") AND ");
    FSetFieldsFirst = 1;
    FSetFieldsLast = 0;
    ExecRepoSQL(QStringLiteral("UPDATE DD_FIELD SET TEMP_EXTRACT_INFO1=CASE WHEN ") + promptGoes +
                QStringLiteral(" THEN NULL ELSE TEMP_EXTRACT_INFO1 END, TEMP_EXTRACT_INFO2=CASE WHEN ") + parentGoes +
                QStringLiteral(" THEN NULL ELSE TEMP_EXTRACT_INFO2 END WHERE ") + notSetLoaded + QStringLiteral("(") +
                promptGoes + QStringLiteral(" OR ") + parentGoes + QStringLiteral(")"));
}

qint64 TPSExtractorStep_Field::MaxFieldRowid()
{
    return OpenRepoQueryFetchAll(QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM DD_FIELD"), 0)
        ->Fields()[0]
        .AsLargeInt();
}
