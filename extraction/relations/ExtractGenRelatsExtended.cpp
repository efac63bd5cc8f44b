// The extended generation: a table whose leading key fields carry the same data elements (or, in
// PeopleSoft's name mode, a permutation of them) as the whole key of another table gets that table as
// its parent. Every pass reads the child tables' key fields once and holds the parent candidates in a
// sorted list in memory, so the cost grows with the repository's size, not with its square.
#include "ExtractGenRelats.h"

#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacTransaction.h"
#include "utils/kwError.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <tuple>

using P = TGenerateRelatsExtendedProcessPass;

namespace {

// The temporary index of the JD Edwards passes on the key fields.
const QString KeyFlagIndex = QStringLiteral("XXKDD_FIELD");

QString YesCode()
{
    return TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes));
}

QString PassCode(P APass)
{
    switch (APass) {
    case P::gextrelat_jde_pass1A:
    case P::gextrelat_sap_pass1A:
    case P::gextrelat_PSo_pass1A:
        return QStringLiteral("1A");
    case P::gextrelat_jde_pass2A:
    case P::gextrelat_PSo_pass2A:
        return QStringLiteral("2A");
    case P::gextrelat_jde_pass3A:
    case P::gextrelat_PSo_pass3A:
        return QStringLiteral("3A");
    case P::gextrelat_PSo_pass4A:
        return QStringLiteral("4A");
    case P::gextrelat_PSo_pass1B:
        return QStringLiteral("1B");
    case P::gextrelat_PSo_pass2B:
        return QStringLiteral("2B");
    case P::gextrelat_PSo_pass3B:
        return QStringLiteral("3B");
    case P::gextrelat_PSo_pass4B:
        return QStringLiteral("4B");
    case P::gextrelat_jde_passN1:
        return QStringLiteral("N1");
    case P::gextrelat_jde_passN2:
        return QStringLiteral("N2");
    case P::gextrelat_jde_passN3:
        return QStringLiteral("N3");
    }
    return QStringLiteral("???");
}

bool IsPSoftPass(P APass)
{
    return APass >= P::gextrelat_PSo_pass1A;
}

QString CutBeforeLastUnderscore(const QString& AName)
{
    const int pos = AName.lastIndexOf(u'_');
    return pos < 0 ? AName : AName.left(pos);
}

// T up to and including its last "_".
QString UpToLastUnderscore(const QString& AName)
{
    const int pos = AName.lastIndexOf(u'_');
    return pos < 0 ? QString() : AName.left(pos + 1);
}

bool PSoftNameTest(int ALevel, const QString& C, const QString& T)
{
    switch (ALevel) {
    case 1:
        return T.count(u'_') >= 2 && CutBeforeLastUnderscore(T).startsWith(C);
    case 2:
        return T.count(u'_') >= 2 && C.startsWith(UpToLastUnderscore(T));
    case 3:
        return C.contains(u'_') && T.startsWith(C + u'_');
    case 4:
        return C.size() >= 6 && T.startsWith(C + u'_');
    case 5:
        return T.contains(u'_') && CutBeforeLastUnderscore(T).size() >= 6 && C.startsWith(UpToLastUnderscore(T));
    default:
        return false;
    }
}

QString KeyPattern(const std::vector<TExtractorStep_GenerateRelatsExtended::TKeyField>& AKeys, int ACount)
{
    QString p;
    for (int i = 0; i < ACount; ++i)
        p += AKeys[static_cast<size_t>(i)].DataElement + u';';
    return p;
}

} // namespace

TExtractorStep_GenerateRelatsExtended::TExtractorStep_GenerateRelatsExtended() = default;
TExtractorStep_GenerateRelatsExtended::~TExtractorStep_GenerateRelatsExtended() = default;

QString TExtractorStep_GenerateRelatsExtended::PassName() const
{
    return ERPTypeAsDispStringShort(ExtractorERPType()) + QStringLiteral(" Pass ") + PassCode(FPass);
}

bool TExtractorStep_GenerateRelatsExtended::MatchByDataElements() const
{
    return FPass != P::gextrelat_PSo_pass1B && FPass != P::gextrelat_PSo_pass2B && FPass != P::gextrelat_PSo_pass3B &&
           FPass != P::gextrelat_PSo_pass4B;
}

QString TExtractorStep_GenerateRelatsExtended::ClientDataElement() const
{
    switch (ExtractorERPType()) {
    case TERPType::ERPTypeSAP:
        return QStringLiteral("MANDT");
    case TERPType::ERPTypePSoft:
        return QStringLiteral("SETID");
    default:
        return QStringLiteral("?-?");
    }
}

void TExtractorStep_GenerateRelatsExtended::ExecuteInternal()
{
    FNoOfAddedRelats = 0;
    FKeyRowCount = {};
    FSingleKeysAddedRelats = -1;
    FSingleKeys.clear();
    switch (ExtractorERPType()) {
    case TERPType::ERPTypeSAP:
        TablePass(P::gextrelat_sap_pass1A);
        break;
    case TERPType::ERPTypeJDED: {
        // Every pass asks for the key fields of the tables: on SQLite a temporary index of the key fields
        // alone finds them without reading each table's other fields; it goes when the passes end. Holding
        // only the key fields (a partial index, used where a statement asks for the same key flag), it is
        // made in a third of the time an index of every field takes.
        // The index and the passes' rows share one transaction, so that a run that dies during the passes leaves
        // no index behind; what the passes wrote before an error is kept, as their own commits kept it, and a batch
        // that failed leaves none of its rows (each behind a savepoint of its own, as it had a transaction before).
        const bool keyIndex = TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite;
        DacTransaction transaction(RepoConnection().Dac(), keyIndex, DacTransaction::AtEnd::Commit);
        const auto end = [&] {
            if (keyIndex)
                try {
                    ExecRepoSQL(QStringLiteral("DROP INDEX IF EXISTS ") + KeyFlagIndex);
                } catch (const std::exception& e) {
                    LogWarning(QStringLiteral("Failed to drop the indexes"), QString::fromUtf8(e.what()));
                }
        };
        try {
            if (keyIndex)
                ExecRepoSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + KeyFlagIndex +
                            QStringLiteral(" ON DD_FIELD (DD_TABLENAME, POSIT) WHERE KEY_FLAG=") + YesCode());
            for (P p : {P::gextrelat_jde_pass1A, P::gextrelat_jde_pass2A, P::gextrelat_jde_pass3A})
                TablePass(p);
            for (P p : {P::gextrelat_jde_passN1, P::gextrelat_jde_passN2, P::gextrelat_jde_passN3})
                DataElementPass(p);
        } catch (...) {
            // What the passes wrote before the error is kept (the scope commits it as it unwinds); that error is
            // the one reported.
            end();
            throw;
        }
        end();
        transaction.Commit();
        break;
    }
    case TERPType::ERPTypePSoft: {
        struct Clear
        {
            QStringList& L;
            ~Clear() { L.clear(); }
        } clear{FPSoftHintTableNames};
        FPSoftHintTableNames.clear();
        for (const QString& n : TalvexRepoSetting->LoadExtendedRelatParentsFromFromTalvexSettings())
            FPSoftHintTableNames << n.toUpper();
        FPSoftHintTableNames.sort();
        for (P p : {P::gextrelat_PSo_pass1A, P::gextrelat_PSo_pass1B, P::gextrelat_PSo_pass2A, P::gextrelat_PSo_pass2B,
                    P::gextrelat_PSo_pass3A, P::gextrelat_PSo_pass3B, P::gextrelat_PSo_pass4A, P::gextrelat_PSo_pass4B})
            TablePass(p);
        break;
    }
    default:
        SchemabankError(
            QStringLiteral("TExtractorStep_GenerateExtendedRelationships.ExecuteInternal: ERPType not supported"));
    }
    LogInfo(QStringLiteral("Relationships generation finished - Total No of Relationships added: ") +
            QString::number(FNoOfAddedRelats));
}

void TExtractorStep_GenerateRelatsExtended::ReadParentCandidates()
{
    // The parent tables are a derived table of distinct names joined to their key fields: a server evaluates
    // "IN (SELECT ...)" once per field row, and the grouped views of the JD Edwards pass once per view field
    // of each, which on a large repository never ends.
    QString parents;
    switch (FPass) {
    case P::gextrelat_jde_pass1A:
        parents = QStringLiteral("SELECT DISTINCT V.DD_TABLENAME FROM DD_VIEWFIELD V JOIN (SELECT DD_VIEWNAME FROM "
                                 "DD_VIEWFIELD GROUP BY DD_VIEWNAME HAVING COUNT(DISTINCT DD_TABLENAME)>1) M ON "
                                 "M.DD_VIEWNAME=V.DD_VIEWNAME");
        break;
    case P::gextrelat_PSo_pass1A:
    case P::gextrelat_PSo_pass1B:
    case P::gextrelat_PSo_pass3A:
    case P::gextrelat_PSo_pass3B:
        parents = QStringLiteral("SELECT DISTINCT DD_PARENT_TABLENAME AS DD_TABLENAME FROM DD_RELATIONSHIP WHERE NOT "
                                 "DD_PARENT_TABLENAME LIKE '%TMP' AND NOT DD_PARENT_TABLENAME LIKE '%TEMP'");
        break;
    case P::gextrelat_PSo_pass2A:
    case P::gextrelat_PSo_pass2B:
    case P::gextrelat_PSo_pass4A:
    case P::gextrelat_PSo_pass4B:
        parents = QStringLiteral("SELECT DISTINCT DD_TABLENAME FROM DD_TABLE WHERE NOT DD_TABLENAME LIKE '%TMP' AND "
                                 "NOT DD_TABLENAME LIKE '%TEMP'");
        break;
    default:
        parents = QStringLiteral("SELECT DISTINCT DD_PARENT_TABLENAME AS DD_TABLENAME FROM DD_RELATIONSHIP");
    }
    FParents.clear();
    ReadRepoRows(
        QStringLiteral("SELECT F.DD_TABLENAME,F.DD_FIELDNAME,F.POSIT,F.KEY_FLAG,F.DD_DATAELEMENTNAME,F.DD_DOMAINNAME,"
                       "F.DD_PARENT_TABLENAME,F.DD_PARENT_FIELDNAME FROM (") +
            parents + QStringLiteral(") P JOIN DD_FIELD F ON F.DD_TABLENAME=P.DD_TABLENAME WHERE F.KEY_FLAG=") +
            YesCode() + QStringLiteral(" ORDER BY F.DD_TABLENAME,F.POSIT"),
        [this](const auto& f) {
            const QString table = f(0);
            if (FParents.empty() || FParents.back().Table != table)
                FParents.push_back({table, {}, {}, {}});
            FParents.back().Pattern += f(4) + u';';
            FParents.back().ParentPattern += f(6) + u';';
            FParents.back().KeyFields << f(1);
        });
    if (MatchByDataElements())
        std::sort(FParents.begin(), FParents.end(), [](const TParentEntry& a, const TParentEntry& b) {
            return a.Pattern != b.Pattern ? a.Pattern < b.Pattern : a.Table < b.Table;
        });
    else
        std::sort(FParents.begin(), FParents.end(), [](const TParentEntry& a, const TParentEntry& b) {
            return a.Table != b.Table ? a.Table < b.Table : a.Pattern < b.Pattern;
        });
    FParentsByName.clear();
    for (const TParentEntry& e : FParents)
        FParentsByName.push_back(&e);
    std::sort(FParentsByName.begin(), FParentsByName.end(),
              [](const TParentEntry* a, const TParentEntry* b) { return a->Table < b->Table; });
}

void TExtractorStep_GenerateRelatsExtended::CountKeyRows(const QString& ASelection, const QString& AOrdered,
                                                         qint64& ARows, int& ATables)
{
    // Nothing is written by a pass that only counts: the next one with the same selection finds the same
    // numbers, unless a relationship was added in between.
    if (FKeyRowCount.Rows >= 0 && FKeyRowCount.Selection == ASelection &&
        FKeyRowCount.AddedRelats == FNoOfAddedRelats) {
        ARows = FKeyRowCount.Rows;
        ATables = static_cast<int>(FKeyRowCount.Tables);
        return;
    }
    // The tables are the runs of equal names in the name order, so their distinct names where every name is
    // a text (as any the extraction writes); other values are read and grouped as the scanning way does.
    bool counted = false;
    if (DacSQLiteCursor::Handle(RepoConnection().Dac()))
        ReadRepoRows(QStringLiteral("SELECT COUNT(*),COUNT(DISTINCT F.DD_TABLENAME),"
                                    "COALESCE(SUM(typeof(F.DD_TABLENAME)<>'text'),0)") +
                         ASelection,
                     [&](const auto& f) {
                         counted = f(2).toLongLong() == 0;
                         ARows = f(0).toLongLong();
                         ATables = f(1).toInt();
                     });
    if (!counted) {
        ARows = 0;
        ATables = 0;
        QString last;
        ReadRepoRows(QStringLiteral("SELECT F.DD_TABLENAME") + AOrdered, [&](const auto& f) {
            const QString table = f(0);
            if (ARows++ == 0 || table != last)
                ++ATables;
            last = table;
        });
    }
    FKeyRowCount = {ASelection, ARows, ATables, FNoOfAddedRelats};
}

void TExtractorStep_GenerateRelatsExtended::TablePass(TGenerateRelatsExtendedProcessPass APass)
{
    FPass = APass;
    TLogTreeMessageKW* previous =
        AddChildProcessLogToCurrent(QStringLiteral("Create Extended Relationship, pass ") + PassName());
    auto finish = [&] {
        FParentsByName.clear();
        FParents.clear();
        FreeWriteObjects();
        FinalizeCurrentChildProcessLog(previous);
    };
    try {
        const int addedBefore = FNoOfAddedRelats;
        // The tables with a second key field (and, for the JD Edwards pass 1A, those of a view) are derived
        // tables of distinct names joined to the key fields, as the parents are.
        QString viewTables, additional;
        if (APass == P::gextrelat_jde_pass1A)
            viewTables = QStringLiteral(" JOIN (SELECT DISTINCT DD_TABLENAME FROM DD_VIEWFIELD) V ON "
                                        "V.DD_TABLENAME=F.DD_TABLENAME");
        else if (IsPSoftPass(APass))
            additional = QStringLiteral(" AND NOT F.DD_TABLENAME LIKE '%TMP' AND NOT F.DD_TABLENAME LIKE '%TEMP'");
        LogInfo(QStringLiteral("create list of potential DD_TABLES and their primary keys"));
        // The parents first (nothing is written between the two reads): a pass without any parent candidate
        // can match no table, so that it only counts the key rows and tables it would have scanned. A failure
        // of that read is raised where the log has come to the parents, as before.
        std::exception_ptr parentsFailed;
        try {
            ReadParentCandidates();
        } catch (...) {
            parentsFailed = std::current_exception();
        }
        const bool none = !parentsFailed && FParents.empty();
        const QString selection =
            QStringLiteral(" FROM (SELECT DISTINCT A.DD_TABLENAME FROM DD_FIELD A WHERE A.POSIT=2 AND A.KEY_FLAG=") +
            YesCode() + QStringLiteral(") K JOIN DD_FIELD F ON F.DD_TABLENAME=K.DD_TABLENAME") + viewTables +
            QStringLiteral(" WHERE F.KEY_FLAG=") + YesCode() + additional;
        const QString from = selection + QStringLiteral(" ORDER BY F.DD_TABLENAME,F.POSIT");
        std::vector<TKeyField> rows;
        qint64 keyRows = 0;
        int count = 0;
        if (none)
            CountKeyRows(selection, from, keyRows, count);
        else
            ReadRepoRows(
                QStringLiteral(
                    "SELECT F.DD_TABLENAME,F.DD_FIELDNAME,F.POSIT,F.KEY_FLAG,F.DD_DATAELEMENTNAME,F.DD_DOMAINNAME,"
                    "F.DD_PARENT_TABLENAME,F.DD_PARENT_FIELDNAME,(SELECT DD_LOOKUP_ENTITYNAME FROM DD_DOMAIN D WHERE "
                    "D.DD_DOMAINNAME=F.DD_DOMAINNAME) AS TEMP_EXTRACT_INFO1,(SELECT MAX(DD_PARENT_TABLENAME) FROM "
                    "DD_RELATIONSHIPITEM R WHERE R.DD_CHILD_TABLENAME=F.DD_TABLENAME AND "
                    "R.DD_CHILD_FIELDNAME=F.DD_FIELDNAME) AS TEMP_EXTRACT_INFO2") +
                    from,
                [&rows](const auto& f) { rows.push_back({f(0), f(1), f(4), f(5), f(6), f(8), f(9)}); });
        if (!none)
            keyRows = static_cast<qint64>(rows.size());
        LogInfo(QStringLiteral("No of DD_TABLES primary key rows ready for scanning: ") + QString::number(keyRows));
        LogInfo(QStringLiteral("create list of potential DD_TABLES Parents with their primary key patterns"));
        if (parentsFailed)
            std::rethrow_exception(parentsFailed);
        LogInfo(QStringLiteral("No of DD_TABLES Parents ready for scanning: ") + QString::number(FParents.size()));

        TADxQueryVarKW pkQuery;
        QElapsedTimer status;
        std::vector<TKeyField> keys;
        for (size_t i = 0; i < rows.size();) {
            size_t j = i;
            while (j < rows.size() && rows[j].Table == rows[i].Table)
                ++j;
            keys.assign(std::make_move_iterator(rows.begin() + static_cast<long>(i)),
                        std::make_move_iterator(rows.begin() + static_cast<long>(j)));
            ++count;
            if (StatusDue(status))
                StatusText(QStringLiteral("[Pass ") + PassName() + QStringLiteral("] Scanning Table ") + keys[0].Table +
                           QStringLiteral(" [") + QString::number(count) + QStringLiteral("] ..."));
            MatchChildTable(keys, pkQuery);
            i = j;
        }
        ApplyPendingWrites();
        if (CurrentLogTreeMessage())
            CurrentLogTreeMessage()->AddChildSingleLog(
                TLogTreeMessageResultKW::ltrNone,
                QStringLiteral("Summary: ") + QString::number(count) + QStringLiteral(" tables scanned"), {}, true);
        LogInfo(QStringLiteral("No of extended relationships added in this step: ") +
                QString::number(FNoOfAddedRelats - addedBefore));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        finish();
        throw;
    }
    finish();
}

void TExtractorStep_GenerateRelatsExtended::MatchChildTable(const std::vector<TKeyField>& AKeys, TADxQueryVarKW& AQuery)
{
    const int n = static_cast<int>(AKeys.size());
    if (n <= 1)
        return;
    const bool onlyOne = FPass == P::gextrelat_PSo_pass1A || FPass == P::gextrelat_PSo_pass1B ||
                         FPass == P::gextrelat_PSo_pass2A || FPass == P::gextrelat_PSo_pass2B;
    const QString client = ClientDataElement();
    const QString& table = AKeys[0].Table;
    for (int k = n - 1; k >= 1; --k) {
        const TKeyField& last = AKeys[static_cast<size_t>(k - 1)];
        if (last.UsedAsChildOf.isEmpty() && last.DataElement != client) {
            const QString parent = FindParent(table, AKeys, k);
            if (!parent.isEmpty()) {
                QStringList fields;
                for (int i = 0; i < k; ++i)
                    fields << AKeys[static_cast<size_t>(i)].Field;
                QString err;
                const TParentEntry* known = ParentEntryByName(parent);
                AddRelationship(table, parent, fields, MatchByDataElements(), AQuery, err,
                                known ? &known->KeyFields : nullptr);
                return;
            }
        }
        if (onlyOne)
            return;
    }
}

const TExtractorStep_GenerateRelatsExtended::TParentEntry*
TExtractorStep_GenerateRelatsExtended::ParentEntryByName(const QString& ATable) const
{
    auto it = std::lower_bound(FParentsByName.begin(), FParentsByName.end(), ATable,
                               [](const TParentEntry* e, const QString& t) { return e->Table < t; });
    return it != FParentsByName.end() && (*it)->Table == ATable ? *it : nullptr;
}

std::vector<const TExtractorStep_GenerateRelatsExtended::TParentEntry*>
TExtractorStep_GenerateRelatsExtended::FindParentCandidates(const QString& AChild, const std::vector<TKeyField>& AKeys,
                                                            int AKeyCount) const
{
    std::vector<const TParentEntry*> out;
    const QString pattern = KeyPattern(AKeys, AKeyCount);
    if (MatchByDataElements()) {
        auto it = std::lower_bound(FParents.begin(), FParents.end(), pattern,
                                   [](const TParentEntry& e, const QString& p) { return e.Pattern < p; });
        for (; it != FParents.end() && it->Pattern == pattern; ++it)
            out.push_back(&*it);
        return out;
    }
    if (!AChild.contains(u'_'))
        return out;
    QString prefix = CutBeforeLastUnderscore(AChild);
    if (prefix.contains(u'_'))
        prefix = CutBeforeLastUnderscore(prefix);
    auto it = std::lower_bound(FParents.begin(), FParents.end(), prefix,
                               [](const TParentEntry& e, const QString& p) { return e.Table < p; });
    for (; it != FParents.end() && it->Table.startsWith(prefix); ++it) {
        if (it->Pattern.size() != pattern.size() || it->Pattern == pattern)
            continue;
        bool all = true;
        for (const QString& de : it->Pattern.split(u';', Qt::SkipEmptyParts))
            if (!pattern.contains(de + u';')) {
                all = false;
                break;
            }
        if (all)
            out.push_back(&*it);
    }
    return out;
}

QString TExtractorStep_GenerateRelatsExtended::FindParent(const QString& AChild, const std::vector<TKeyField>& AKeys,
                                                          int AKeyCount)
{
    const TKeyField& last = AKeys[static_cast<size_t>(AKeyCount - 1)];
    if (last.LookupEntity == AChild)
        return {};
    const auto cands = FindParentCandidates(AChild, AKeys, AKeyCount);
    if (cands.empty())
        return {};
    const bool psoft = ExtractorERPType() == TERPType::ERPTypePSoft;
    if (cands.size() == 1 && !psoft)
        return cands.front()->Table;
    if (psoft) {
        for (const TParentEntry* c : cands)
            if (std::binary_search(FPSoftHintTableNames.begin(), FPSoftHintTableNames.end(), c->Table.toUpper()))
                return c->Table;
    } else {
        if (!last.LookupEntity.isEmpty())
            for (const TParentEntry* c : cands)
                if (c->Table == last.LookupEntity)
                    return c->Table;
        for (const TParentEntry* c : cands) {
            const QStringList entries = c->ParentPattern.split(u';');
            if (AKeyCount <= entries.size() && !entries[AKeyCount - 1].isEmpty())
                return entries[AKeyCount - 1];
        }
    }
    if (ExtractorERPType() == TERPType::ERPTypeJDED) {
        const QString t3 = AChild.left(3).toUpper();
        for (const TParentEntry* c : cands)
            if (c->Table.left(3).toUpper() == t3)
                return c->Table;
    }
    if (psoft) {
        const QString t = AChild.toUpper();
        for (int level = 1; level <= 5; ++level)
            for (const TParentEntry* c : cands)
                if (PSoftNameTest(level, c->Table.toUpper(), t))
                    return c->Table;
    }
    return {};
}

void TExtractorStep_GenerateRelatsExtended::DataElementPass(TGenerateRelatsExtendedProcessPass APass)
{
    FPass = APass;
    TLogTreeMessageKW* previous = AddChildProcessLogToCurrent(
        QStringLiteral("Create Extended Relationship for DataElements, pass ") + PassName());
    auto finish = [&] {
        FreeWriteObjects();
        FinalizeCurrentChildProcessLog(previous);
    };
    try {
        // The single key fields are those of the pass before while no relationship was added since (a new
        // one can make a table a parent and take a field as its child).
        if (FSingleKeysAddedRelats < 0 || FSingleKeysAddedRelats != FNoOfAddedRelats) {
            FSingleKeys.clear();
            FSingleKeysAddedRelats = -1;
            auto q = OpenRepoQueryFetchAll(
                QStringLiteral(
                    "SELECT F.DD_TABLENAME,F.DD_FIELDNAME,F.DD_DATAELEMENTNAME,(SELECT COUNT(*) FROM "
                    "DD_RELATIONSHIP P WHERE P.DD_PARENT_TABLENAME=F.DD_TABLENAME) AS ISPARENT FROM DD_FIELD "
                    "F WHERE F.POSIT=1 AND F.KEY_FLAG=") +
                    YesCode() +
                    QStringLiteral(" AND NOT EXISTS(SELECT B.DD_FIELDNAME FROM DD_FIELD B WHERE "
                                   "B.DD_TABLENAME=F.DD_TABLENAME AND B.POSIT=2 AND B.KEY_FLAG=") +
                    YesCode() +
                    QStringLiteral(") AND NOT EXISTS(SELECT R.DD_RELATIONSHIP_ID FROM DD_RELATIONSHIPITEM R WHERE "
                                   "R.DD_CHILD_TABLENAME=F.DD_TABLENAME AND R.DD_CHILD_FIELDNAME=F.DD_FIELDNAME) "
                                   "ORDER BY F.DD_DATAELEMENTNAME,F.DD_TABLENAME"),
                1000);
            // The generic data elements stay out here rather than in the statement: a substring function has
            // another name on every server.
            for (; !q->Eof(); q->Next())
                if (!q->Fields()[2].AsString().startsWith(QLatin1String("<GENERIC_")))
                    FSingleKeys.push_back({q->Fields()[0].AsString(), q->Fields()[1].AsString(),
                                           q->Fields()[2].AsString(), q->Fields()[3].AsVariant().toInt() > 0});
            FSingleKeysAddedRelats = FNoOfAddedRelats;
        }
        struct TMarkedKey
        {
            const TSingleKey* Key;
            bool Marked;
        };
        std::vector<TMarkedKey> singles;
        singles.reserve(FSingleKeys.size());
        for (const TSingleKey& k : FSingleKeys)
            singles.push_back({&k, k.Parent});
        if (APass != P::gextrelat_jde_passN1) {
            QStringList hints;
            for (const QString& n : TalvexRepoSetting->LoadExtendedRelatParentsFromFromTalvexSettings())
                hints << n.toUpper();
            hints.sort();
            for (TMarkedKey& s : singles)
                s.Marked = s.Marked || std::binary_search(hints.begin(), hints.end(), s.Key->Table.toUpper());
        }

        auto fieldQuery = CreateRepoReadQuery(0);
        fieldQuery->SetSQLText(
            QStringLiteral("SELECT DD_PARENT_TABLENAME FROM DD_FIELD WHERE DD_TABLENAME=:T AND DD_FIELDNAME=:F"));
        fieldQuery->Prepare();
        // The database views' fields are read once per pass and looked up by data element in memory: a select
        // per field would read every view field again on a server (no index leads with the data element), so
        // that the pass would take the square of the repository's size. They come in the order of their table
        // and field names, with the views each stands in; the tables' views answer whether a view holds a table.
        const QString dbView = TDD_ViewType_Enum::TypeToString(TDD_ViewType::dd_viewtype_DBView);
        struct TViewFieldRow
        {
            QString Element, Table, Field, View;
        };
        std::vector<TViewFieldRow> viewFields;
        std::map<QString, std::set<QString>> viewsOfTable;
        ReadRepoRows(QStringLiteral("SELECT DD_DATAELEMENTNAME,DD_TABLENAME,DD_FIELDNAME,DD_VIEWNAME FROM DD_VIEWFIELD "
                                    "WHERE DD_VIEWTYPE=") +
                         TalvexQuoted(dbView) + QStringLiteral(" AND DD_TABLENAME IS NOT NULL"),
                     [&](const auto& r) {
                         viewsOfTable[r(1)].insert(r(3));
                         if (!r(0).isNull())
                             viewFields.push_back({r(0), r(1), r(2), r(3)});
                     });
        std::sort(viewFields.begin(), viewFields.end(), [](const TViewFieldRow& a, const TViewFieldRow& b) {
            return std::tie(a.Element, a.Table, a.Field, a.View) < std::tie(b.Element, b.Table, b.Field, b.View);
        });
        // The fields that are a relationship member's child already, and those this pass makes one.
        std::set<std::pair<QString, QString>> children;
        ReadRepoRows(QStringLiteral("SELECT DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME FROM DD_RELATIONSHIPITEM WHERE "
                                    "DD_CHILD_TABLENAME IS NOT NULL AND DD_CHILD_FIELDNAME IS NOT NULL"),
                     [&](const auto& r) { children.emplace(r(0), r(1)); });

        TADxQueryVarKW pkQuery;
        QElapsedTimer status;
        const int n = static_cast<int>(singles.size());
        for (int i = 0; i < n; ++i) {
            const TSingleKey& f = *singles[static_cast<size_t>(i)].Key;
            const bool marked = singles[static_cast<size_t>(i)].Marked;
            if (StatusDue(status))
                StatusText(QStringLiteral("[Pass ") + PassName() + QStringLiteral("] Scanning DataElement ") +
                           f.DataElement + QStringLiteral(" [") + QString::number(i + 1) + u'/' + QString::number(n) +
                           QStringLiteral("] ..."));
            fieldQuery->Close();
            fieldQuery->ParamByName(QStringLiteral("T")).Value = f.Table;
            fieldQuery->ParamByName(QStringLiteral("F")).Value = f.Field;
            fieldQuery->Open();
            const bool exists = !fieldQuery->Eof();
            const bool hasParent = exists && !fieldQuery->Fields()[0].AsString().isEmpty();
            fieldQuery->Close();
            if (!exists || hasParent)
                continue;
            // The fields of other tables in database views with F's data element that are no member's child yet
            // (in pass N1 only those in a view that holds F's table too), each once.
            struct TViewField
            {
                QString Table, Field;
            };
            std::vector<TViewField> vfs;
            const auto tableViews = viewsOfTable.find(f.Table);
            auto it = std::lower_bound(viewFields.begin(), viewFields.end(), f.DataElement,
                                       [](const TViewFieldRow& r, const QString& e) { return r.Element < e; });
            for (; !f.DataElement.isEmpty() && it != viewFields.end() && it->Element == f.DataElement; ++it) {
                if (it->Table == f.Table || (!vfs.empty() && vfs.back().Table == it->Table && vfs.back().Field == it->Field))
                    continue;
                if (!it->Field.isNull() && children.count({it->Table, it->Field}))
                    continue;
                if (APass == P::gextrelat_jde_passN1) {
                    // Any of the views this field of this data element stands in.
                    bool shared = false;
                    for (auto v = it; v != viewFields.end() && v->Element == it->Element && v->Table == it->Table &&
                                      v->Field == it->Field && !shared;
                         ++v)
                        shared = tableViews != viewsOfTable.end() && tableViews->second.count(v->View);
                    if (!shared)
                        continue;
                }
                vfs.push_back({it->Table, it->Field});
            }
            std::vector<TViewField> made;
            for (const TViewField& v : vfs) {
                bool qualifies = false;
                if (APass == P::gextrelat_jde_passN1)
                    qualifies = true;
                else if (APass == P::gextrelat_jde_passN2)
                    qualifies = marked && f.Table.left(3).toUpper() == v.Table.left(3).toUpper();
                else
                    qualifies = marked;
                if (!qualifies)
                    continue;
                try {
                    QString err;
                    if (AddRelationship(v.Table, f.Table, QStringList{v.Field}, true, pkQuery, err) && !v.Field.isEmpty())
                        made.push_back(v);
                } catch (const std::exception& e) {
                    SchemabankError(QStringLiteral("Error while adding Relationship: Parent: ") + f.Table + u'/' +
                                    f.Field + QStringLiteral(" to Child: ") + v.Table + u'/' + v.Field +
                                    QStringLiteral("\r\nError: ") + QString::fromUtf8(e.what()));
                }
            }
            ApplyPendingWrites();
            for (const TViewField& v : made)
                children.emplace(v.Table, v.Field);
        }
        ApplyPendingWrites();
        LogInfo(QStringLiteral("Summary: ") + QString::number(n) + QStringLiteral(" DataElements scanned"));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        finish();
        throw;
    }
    finish();
}
