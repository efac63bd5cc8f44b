// SAP steps that load a whole dictionary table in one statement over the repository, with the source file
// attached to it. Every rule of the row way is stated in SQL for the rows it can be stated for; the other
// rows (odd values, names that collide, rows the row way would have to repair) go through the row way
// afterwards, in the source order, so the repository is the same row for row.
#include "ExtractSAP.h"

#include "TalvexObj.h"
#include "kwADx.h"
#include "kwDBObjAttr.h"
#include "kwError.h"
#include "kwMetObjAttribute.h"
#include "kwMetObjDomain.h"
#include "kwMetObjEntity.h"

#include <QScopeGuard>
#include <QSet>

namespace {

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

int DomLen(TEntityObjKW& AObj, const char* AName)
{
    const TAttributeLinkObjKW* a = AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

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

} // namespace

// ---- The load ---------------------------------------------------------------------------------------

bool TExtractorStepSAPBase::LoadSetBased(const TSetLoad& ALoad)
{
    std::unique_ptr<TEntityObjKW> obj = CreatePreparedRepoEntityObj();
    if (!obj)
        return false;
    for (const QString& a : ALoad.Activated)
        obj->GetAttributeLinkObjByAttrLinkName(a)->SetActive(true);
    // The insert writes what the row way writes; anything else (a changed meta model) is left to it.
    QStringList active;
    for (int i = 0; i < obj->AttributeLinkObjsCount(); ++i)
        if (obj->AttributeLinkObjs(i)->Active())
            active << obj->AttributeLinkObjs(i)->AttributeLink()->Name();
    QStringList columns = ALoad.Columns;
    active.sort();
    columns.sort();
    if (active != columns || ALoad.Key.isEmpty() || ALoad.Key.size() != ALoad.RawKey.size())
        return false;
    if (!AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { DetachSourceFromRepo(); });
    const QString table = obj->Entity()->Name();
    const QStringList work = QStringList{QStringLiteral("talvex_odd"), QStringLiteral("talvex_generic")} +
                             ALoad.WorkTables;
    auto dropWork = [this, &work]() noexcept {
        for (const QString& t : work)
            try {
                ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.") + t);
            } catch (const std::exception&) {
                // Temporary tables go with the connection.
            }
    };
    auto dropWorkAtEnd = qScopeGuard(dropWork);
    bool indexesDropped = false;
    qint64 total = 0, loaded = 0;
    QString rows;
    try {
        dropWork();
        if (ALoad.Prepare)
            ALoad.Prepare();
        const QString fromWhere = SubstituteTestMarkers(ALoad.FromWhere());
        // The source rows as the row way reads them (Y), with the derived columns.
        const QString source = QStringLiteral("(SELECT ") + SourceSelectList({}) +
                               (ALoad.Derived.isEmpty() ? QString() : QStringLiteral(", ") + ALoad.Derived) + u' ' +
                               fromWhere + QStringLiteral(") Y");
        // Keys that more than one row may claim. A row whose key is its raw value (no blank, case or cut
        // makes it another's) can only share it with a row of the same raw key, which the source's own key
        // order finds without a sort, or with a row whose key is not its raw value: those rows are few, and
        // their keys are taken whole. Every row of such a key goes the row way, in the source order.
        QStringList oddCols, canonical, oddMatch;
        for (int i = 0; i < ALoad.Key.size(); ++i) {
            oddCols << QStringLiteral("K") + QString::number(i);
            canonical << u'(' + ALoad.Key.at(i) + QStringLiteral(") IS ") + ALoad.RawKey.at(i);
            oddMatch << QStringLiteral("O.K") + QString::number(i) + u'=' + ALoad.RawKey.at(i);
        }
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_odd (") + oddCols.join(QStringLiteral(", ")) + u')');
        ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_odd SELECT ") + ALoad.RawKey.join(QStringLiteral(", ")) +
                    u' ' + fromWhere + QStringLiteral(" GROUP BY ") + ALoad.RawKey.join(QStringLiteral(", ")) +
                    QStringLiteral(" HAVING COUNT(*)>1"));
        ExecRepoSQL(QStringLiteral("INSERT INTO temp.talvex_odd SELECT ") + ALoad.Key.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM ") + source + QStringLiteral(" WHERE NOT (") +
                    canonical.join(QStringLiteral(" AND ")) + u')');
        bool anyOdd = false;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.talvex_odd)"), 0);
            anyOdd = q->Fields()[0].AsInteger() != 0;
        }
        if (anyOdd)
            ExecRepoSQL(QStringLiteral("CREATE INDEX temp.talvex_odd_key ON talvex_odd (") +
                        oddCols.join(QStringLiteral(", ")) + u')');
        // Rows of an existing repository row go the row way (it repairs or reports them); an empty table
        // has none, and the insert then does not read the table it writes.
        bool targetEmpty = false;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM main.") + table + u')', 0);
            targetEmpty = q->Fields()[0].AsInteger() != 0;
        }
        const QString go = QStringLiteral("(CASE WHEN ") + ALoad.Plain + QStringLiteral(" AND ") +
                           canonical.join(QStringLiteral(" AND ")) +
                           (anyOdd ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM temp.talvex_odd O WHERE ") +
                                         oddMatch.join(QStringLiteral(" AND ")) + u')'
                                   : QString()) +
                           (targetEmpty ? QString() : QStringLiteral(" AND NOT ") + ALoad.Exists) +
                           QStringLiteral(" THEN 1 ELSE 0 END)");
        rows = QStringLiteral("(SELECT Y.*, ") + go + QStringLiteral(" AS GO FROM ") + source + QStringLiteral(") L");
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT COUNT(*) ") + fromWhere, 0);
            total = q->Fields()[0].AsInteger();
        }
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_generic (TY TEXT, LN INTEGER, DC INTEGER, NAME TEXT)"));
        if (!ALoad.NeedsGeneric.isEmpty()) {
            // Created once per kind, in the order the row way meets them.
            struct TKind
            {
                QString Type;
                int Len, Dec;
            };
            std::vector<TKind> kinds;
            {
                QSet<QString> seen;
                auto q = OpenRepoQuery(QStringLiteral("SELECT TY, LN, DC FROM ") + rows + QStringLiteral(" WHERE ") +
                                           ALoad.NeedsGeneric + QStringLiteral(" AND GO=1 ORDER BY ") + ALoad.OrderBy,
                                       1000);
                for (; !q->Eof(); q->Next()) {
                    const TKind k{q->Fields()[0].AsString(), q->Fields()[1].AsInteger(), q->Fields()[2].AsInteger()};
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
        indexesDropped = true;
        DropIndexesForLoad(*obj);
        ExecRepoSQL(QStringLiteral("INSERT INTO main.") + table + QStringLiteral(" (") +
                    ALoad.Columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + ALoad.Select +
                    QStringLiteral(" FROM ") + rows +
                    (ALoad.NeedsGeneric.isEmpty()
                         ? QString()
                         : QStringLiteral(" LEFT JOIN temp.talvex_generic G ON G.TY=L.TY AND G.LN=L.LN AND G.DC=L.DC")) +
                    QStringLiteral(" WHERE L.GO=1 ORDER BY ") + ALoad.OrderBy);
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT changes()"), 0);
        loaded = q->Fields()[0].AsInteger();
    } catch (const std::exception& e) {
        // A failed statement has written nothing: the row way does the whole step (and puts the indexes
        // back, as it drops and creates them itself).
        LogInfo(table + QStringLiteral(": the rows cannot be loaded in one statement; they are moved one by one"),
                ErrorText(e));
        if (indexesDropped)
            RestoreIndexesAfterFailedLoad(*obj);
        return false;
    }
    const qint64 rest = total - loaded;
    LogInfo(table + QStringLiteral(": ") + QString::number(loaded) +
            QStringLiteral(" records loaded in one statement, ") + QString::number(rest) +
            QStringLiteral(" left to the row way"));
    if (rest == 0)
        FinishSetBasedLoad(*obj, total);
    else
        MoveRepoRowsToRepo(QStringLiteral("SELECT ") + SourceSelectList({}) + QStringLiteral(" FROM ") + rows +
                           QStringLiteral(" WHERE GO=0 ORDER BY ") + ALoad.OrderBy);
    return true;
}

// ---- DD03L ------------------------------------------------------------------------------------------

bool TExtractorStepSAP_DD03L::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    const int lenTab = DomLen(*obj, "DD_TABLENAME"), lenFld = DomLen(*obj, "DD_FIELDNAME"),
              lenDE = DomLen(*obj, "DD_DATAELEMENTNAME");
    TSetLoad load;
    load.Columns = QStringList{"DD_TABLENAME",       "DD_FIELDNAME", "POSIT",    "DD_DATAELEMENTNAME",
                               "TEMP_EXTRACT_INFO1", "KEY_FLAG",     "MANDATORY"};
    load.Activated = QStringList{"TEMP_EXTRACT_INFO1", "KEY_FLAG", "MANDATORY"};
    load.FromWhere = [this] { return ActiveFieldsFromClause(); };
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
                 QStringLiteral(" AND typeof(KEYFLAG)<>'blob' AND typeof(MANDATORY)<>'blob'");
    load.Derived = QStringLiteral("COALESCE(trim(DATATYPE),'') AS TY, ") + NumcValue(QStringLiteral("INTLEN")) +
                   QStringLiteral(" AS LN, ") + NumcValue(QStringLiteral("DECIMALS")) + QStringLiteral(" AS DC");
    // A field without data element gets the generic one of its type, internal length and decimals.
    load.NeedsGeneric = QStringLiteral("rtrim(COALESCE(ROLLNAME,''))=''");
    load.CreateGeneric = [this](const QString& AType, int ALen, int ADec) {
        TDD_DataElement de;
        de.DBCreateGenericDataElementIfNotExist(AType, ALen, ADec, CurrentLogTreeMessage());
        return de.DD_DATAELEMENTNAME();
    };
    load.Select = QStringLiteral(
        "rtrim(L.TABNAME), rtrim(L.FIELDNAME), CASE WHEN typeof(L.POSITION)='integer' THEN L.POSITION ELSE "
        "CAST(L.POSITION AS INTEGER) END, CASE WHEN rtrim(COALESCE(L.ROLLNAME,''))='' THEN G.NAME ELSE "
        "rtrim(L.ROLLNAME) END, L.TY || ';' || L.LN || ';' || L.DC, CASE WHEN L.KEYFLAG='X' THEN 'Y' ELSE 'N' END, "
        "CASE WHEN L.KEYFLAG='X' OR L.MANDATORY='X' THEN 'Y' ELSE 'N' END");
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
    load.FromWhere = [this] { return FromWhere(); };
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
    load.FromWhere = [this] { return FromWhere(); };
    load.OrderBy = QStringLiteral("ROLLNAME,DDLANGUAGE");
    // The repository language of each source language, as the language rule gives it.
    const QString sourceLang = Copied(QStringLiteral("DDLANGUAGE"), lenLang);
    load.WorkTables = QStringList{QStringLiteral("talvex_lang")};
    load.Prepare = [this, sourceLang] {
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_lang (SRC TEXT PRIMARY KEY, REPO TEXT)"));
        QStringList ids;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DISTINCT ") + sourceLang + u' ' + FromWhere() +
                                               QStringLiteral(" AND typeof(DDLANGUAGE)='text'"),
                                           0);
            for (; !q->Eof(); q->Next())
                ids << q->Fields()[0].AsString();
        }
        auto q = CreateRepoQuery();
        q->SetSQLText(QStringLiteral("INSERT INTO temp.talvex_lang VALUES (:S, :R)"));
        for (const QString& id : ids) {
            q->ParamByName(QStringLiteral("S")).Value = id;
            q->ParamByName(QStringLiteral("R")).Value = ExtractLanguages().TransformSourceToRepoLanguageID(id);
            q->ExecSQL();
        }
    };
    const QString repoLang =
        QStringLiteral("(SELECT REPO FROM temp.talvex_lang WHERE SRC=") + sourceLang + u')';
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("ROLLNAME"), lenDE) + u')',
                           QStringLiteral("upper(") + repoLang + u')'};
    load.RawKey = QStringList{QStringLiteral("ROLLNAME"), QStringLiteral("DDLANGUAGE")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DATAELEMENT_DESC D WHERE D.DD_DATAELEMENTNAME=rtrim("
                                 "Y.ROLLNAME) AND D.DD_LANGUAGE_ID=Y.LG)");
    // The four texts trimmed (T, S, M, L), then the text rule: the long screen text when it has at most 20
    // characters, else the first of medium, short and DD text that is not empty, else the name.
    const QString t = QStringLiteral("COALESCE(trim(DDTEXT),'')"), sS = QStringLiteral("COALESCE(trim(SCRTEXT_S),'')"),
                  sM = QStringLiteral("COALESCE(trim(SCRTEXT_M),'')"), sL = QStringLiteral("COALESCE(trim(SCRTEXT_L),'')");
    const QString shortDesc = QStringLiteral("CASE WHEN ") + sL + QStringLiteral("<>'' AND length(") + sL +
                              QStringLiteral(")<=20 THEN ") + sL + QStringLiteral(" WHEN ") + sM +
                              QStringLiteral("<>'' THEN ") + sM + QStringLiteral(" WHEN ") + sS +
                              QStringLiteral("<>'' THEN ") + sS + QStringLiteral(" WHEN ") + t +
                              QStringLiteral("<>'' THEN ") + t + QStringLiteral(" ELSE rtrim(ROLLNAME) END");
    const QString longDesc = QStringLiteral("'Screen-Texts: ' || CASE WHEN ") + sS + QStringLiteral("<>'' THEN ") + sS +
                             QStringLiteral(" || ' | ' ELSE '' END || CASE WHEN ") + sM + QStringLiteral("<>'' THEN ") +
                             sM + QStringLiteral(" || ' | ' ELSE '' END || ") + sL +
                             QStringLiteral(" || char(13,10) || 'DD Text: ' || ") + t;
    load.Derived = repoLang + QStringLiteral(" AS LG, ") + shortDesc + QStringLiteral(" AS SD, ") + longDesc +
                   QStringLiteral(" AS LD");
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
    load.Select = QStringLiteral("rtrim(L.ROLLNAME), L.LG, L.SD, L.LD");
    return LoadSetBased(load);
}
