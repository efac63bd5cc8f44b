/*
 * Drops and creates a repository's tables and carries a few tables' rows across. The rows are read
 * into memory, from the tables or from the file an unfinished run left, and go back through
 * parameterized inserts once the new tables exist. Without a surrounding transaction they are
 * first saved as JSON in that file, whose mere existence marks the re-creation as unfinished. The
 * file must therefore be written before the drop and removed after the last insert. Reading it
 * back checks table names, column names and values before anything is dropped.
 */
#include "TalvexRepoRecreate.h"

#include "connections/kwADx.h"
#include "dac/DacTransaction.h"
#include "kwDBRepositoryMgr.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "utils/kwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The tables whose rows a re-creation keeps, each read in the order of its primary key.
const std::pair<const char*, const char*> KeptTables[] = {
    {"DD_SETTING", "DD_SETTING_TYPE"},
    {"DD_SUBJECTAREA", "DD_SUBJECTAREA_ID"},
    {"DD_SUBJECTAREA_TABLE", "DD_SUBJECTAREA_ID, DD_TABLENAME"},
    {"DD_SUBJECTAREA_VIEW", "DD_SUBJECTAREA_ID, DD_VIEWTYPE, DD_VIEWNAME"},
};

// Takes the columns from the result set rather than from a fixed list, so rows are kept with
// whatever columns the repository has at that moment. A table without rows still yields an entry
// with its column names.
std::vector<TRepoKeptTableKW> ReadKeptTables(TADxConnectionKW& AConnection)
{
    std::vector<TRepoKeptTableKW> kept;
    for (const auto& [table, order] : KeptTables) {
        TRepoKeptTableKW k{QString::fromLatin1(table), {}, {}};
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("SELECT * FROM ") + k.Table + QStringLiteral(" ORDER BY ") + QString::fromLatin1(order));
        q.Open();
        for (int i = 0; i < q.Fields().Count(); ++i)
            k.Columns << q.Fields()[i].FieldName();
        for (; !q.Eof(); q.Next()) {
            QVariantList row;
            for (int i = 0; i < q.Fields().Count(); ++i)
                row << q.Fields()[i].AsVariant();
            k.Rows.push_back(std::move(row));
        }
        kept.push_back(std::move(k));
    }
    return kept;
}

// The kept tables hold texts and integers only: a value is a JSON string, an integral number or null.
QJsonValue KeptValue(const QVariant& AValue)
{
    // Null is tested before the type, because a null variant can still carry a type such as Int
    // and would otherwise be saved as 0 or as an empty text.
    if (AValue.isNull())
        return QJsonValue::Null;
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QJsonValue(AValue.toLongLong());
    default:
        return QJsonValue(AValue.toString());
    }
}

// Raises when the file cannot be written in full, which stops the re-creation while the tables
// still stand.
void WriteKeptTables(const QString& AFile, const std::vector<TRepoKeptTableKW>& AKept)
{
    // QSaveFile writes to a temporary file and puts it under the final name in commit(). A failed
    // or short write thus leaves no half-written file that would later pass for the mark of an
    // unfinished re-creation.
    QSaveFile f(AFile);
    const QByteArray bytes = RepoRecreateKeptRowsBytes(AKept);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        SchemabankError(QStringLiteral("The settings and subject areas of the repository could not be kept in ") +
                        QuotedStr(AFile) + QStringLiteral(" before its re-creation: ") + f.errorString());
    QFile::setPermissions(AFile, QFile::ReadOwner | QFile::WriteOwner);
}

// Being noreturn, it lets the checks in the reading code go on without a return of their own after
// a failure.
[[noreturn]] void KeptFileUnreadable(const QString& AFile, const QString& AWhy)
{
    SchemabankError(QStringLiteral("The settings and subject areas kept by an earlier re-creation of the repository "
                                   "cannot be read from ") +
                    QuotedStr(AFile) + QStringLiteral(": ") + AWhy);
}

std::vector<TRepoKeptTableKW> ReadKeptFile(const QString& AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        KeptFileUnreadable(AFile, f.errorString());
    return RepoRecreateKeptRowsFromBytes(f.readAll(), AFile);
}

// Builds one INSERT per table and runs it again for each row with new parameter values. A row the
// database refuses is reported and passed over, while other database errors end the whole restore.
void InsertKeptTables(TADxConnectionKW& AConnection, const std::vector<TRepoKeptTableKW>& AKept,
                      const TRepoRecreateKW& AHow)
{
    for (const TRepoKeptTableKW& k : AKept) {
        QStringList params;
        // Parameters are numbered by column position: columns A and B give "INSERT INTO T (A,B)
        // VALUES (:P0,:P1)", and row.at(1) goes into P1. Names and values must therefore stay in
        // the same order.
        for (int i = 0; i < k.Columns.size(); ++i)
            params << QStringLiteral(":P%1").arg(i);
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("INSERT INTO ") + k.Table + QStringLiteral(" (") + k.Columns.join(u',') +
                     QStringLiteral(") VALUES (") + params.join(u',') + u')');
        for (const QVariantList& row : k.Rows) {
            try {
                for (int i = 0; i < row.size(); ++i)
                    q.ParamByName(QStringLiteral("P%1").arg(i)).Value = row.at(i);
                q.ExecSQL();
            } catch (const DacError& e) {
                // A lock, a full disk, a lost connection: not the row's fault, and the rest would not go back
                // either. The re-creation is taken back (or finished by the next run).
                if (!e.RowRefused())
                    throw;
                // The refused row is described as "COLUMN=value" pairs, so that whoever is told
                // can enter it again by hand.
                QStringList values;
                for (int i = 0; i < row.size() && i < k.Columns.size(); ++i)
                    values << k.Columns.at(i) + u'=' + row.at(i).toString();
                if (AHow.OnRowNotRestored)
                    AHow.OnRowNotRestored(k.Table, values.join(QStringLiteral(", ")), QString::fromUtf8(e.what()));
            }
        }
    }
}

} // namespace

QByteArray RepoRecreateKeptRowsBytes(const std::vector<TRepoKeptTableKW>& AKept)
{
    QJsonArray tables;
    for (const TRepoKeptTableKW& k : AKept) {
        QJsonArray rows;
        for (const QVariantList& row : k.Rows) {
            QJsonArray values;
            for (const QVariant& v : row)
                values.append(KeptValue(v));
            rows.append(values);
        }
        tables.append(QJsonObject{{QStringLiteral("table"), k.Table},
                                  {QStringLiteral("columns"), QJsonArray::fromStringList(k.Columns)},
                                  {QStringLiteral("rows"), rows}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("keptRows"), tables}}).toJson(QJsonDocument::Compact);
}

// Only the kept tables, each once, with columns named as plain identifiers: the names go into the statement.
std::vector<TRepoKeptTableKW> RepoRecreateKeptRowsFromBytes(const QByteArray& ABytes, const QString& AFile)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(ABytes, &err);
    if (err.error != QJsonParseError::NoError)
        KeptFileUnreadable(AFile, err.errorString());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("keptRows")).isArray())
        KeptFileUnreadable(AFile, QStringLiteral("not a file of kept rows"));
    std::vector<TRepoKeptTableKW> kept;
    for (const QJsonValue& t : doc.object().value(QStringLiteral("keptRows")).toArray()) {
        const QJsonObject o = t.toObject();
        TRepoKeptTableKW k{o.value(QStringLiteral("table")).toString(), {}, {}};
        // The first loop sets this for a name in KeptTables, the second clears it when that table
        // has already been read. A second DD_SETTING entry therefore fails just as an unknown name
        // does.
        bool known = false;
        for (const auto& [table, order] : KeptTables)
            known = known || k.Table == QLatin1String(table);
        for (const TRepoKeptTableKW& other : kept)
            known = known && other.Table != k.Table;
        if (!known)
            KeptFileUnreadable(AFile, QStringLiteral("an unknown or repeated table ") + QuotedStr(k.Table));
        for (const QJsonValue& c : o.value(QStringLiteral("columns")).toArray()) {
            const QString name = c.toString();
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
            // Names are compared without regard to case, as SQL does for plain identifiers:
            // "Short_Desc" after "SHORT_DESC" counts as repeated.
            if (!plain.match(name).hasMatch() || k.Columns.contains(name, Qt::CaseInsensitive))
                KeptFileUnreadable(AFile, QStringLiteral("a column name that is not one, or repeated: ") +
                                              QuotedStr(name));
            k.Columns << name;
        }
        if (k.Columns.isEmpty())
            KeptFileUnreadable(AFile, QStringLiteral("the table ") + k.Table + QStringLiteral(" has no columns"));
        for (const QJsonValue& r : o.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray values = r.toArray();
            // The insert binds values by position, so a row shorter or longer than the column list
            // could not be matched to it.
            if (values.size() != k.Columns.size())
                KeptFileUnreadable(AFile, QStringLiteral("a row of ") + k.Table +
                                              QStringLiteral(" does not have a value for each column"));
            QVariantList row;
            for (const QJsonValue& v : values) {
                if (v.isNull())
                    row << QVariant();
                else if (v.isDouble() && std::abs(v.toDouble()) <= 9007199254740992.0 &&
                         v.toDouble() == std::trunc(v.toDouble()))
                    row << QVariant(static_cast<qlonglong>(v.toDouble()));
                else if (v.isString())
                    row << QVariant(v.toString());
                else
                    KeptFileUnreadable(AFile, QStringLiteral("a value of ") + k.Table +
                                                  QStringLiteral(" that is neither a text, an integer nor empty"));
            }
            k.Rows.push_back(std::move(row));
        }
        kept.push_back(std::move(k));
    }
    return kept;
}

// Kinds not named here take the way through the file, which does not depend on definitions being
// taken back.
bool RepoRunsDDLInTransaction(TSQLServerTypeKW AType)
{
    // Firebird (the InterBase kind) takes table definitions into a transaction too, but makes a new table
    // usable only once that commits: the version row and the kept rows could not go into it.
    switch (AType) {
    case TSQLServerTypeKW::SQLServerSQLite:
    case TSQLServerTypeKW::SQLServerMSSQL:
        return true;
    default:
        return false;
    }
}

// Puts the file next to the ini file, one per section. For "repos.ini" and the section "My Repo#1"
// the name is "repos.My_Repo_1.kept": characters other than letters, digits, "_" and "-" are
// replaced so that the section fits into a file name.
QString RepoRecreateKeptRowsFileName(const TTalvexRepoSetting& ARepo)
{
    const QFileInfo ini(RepoSettingIniFileName());
    QString section = ARepo.IniFileSectionName;
    for (QChar& c : section)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            c = u'_';
    return ini.dir().filePath(ini.completeBaseName() + u'.' + section + QStringLiteral(".kept"));
}

bool RepoRecreateInterrupted(const TTalvexRepoSetting& ARepo)
{
    // A repository without a section name never counts as interrupted, since its file name would
    // identify no particular repository.
    return !ARepo.IniFileSectionName.isEmpty() && QFileInfo::exists(RepoRecreateKeptRowsFileName(ARepo));
}

// Fetches the rows, secures them in the file if needed, then drops, creates and restores. The
// caller must pass AInOneTransaction as true only for a database kind that can take table
// definitions back, because no file is written then.
void TRepoRecreateKW::Execute(TDBRepositoryMgrKW& AMgr, TADxConnectionKW& AConnection, const TTalvexRepoSetting& ARepo,
                              bool ARestoreKept, bool AInOneTransaction) const
{
    const QString file = RepoRecreateKeptRowsFileName(ARepo);
    const bool interrupted = RepoRecreateInterrupted(ARepo);
    std::vector<TRepoKeptTableKW> kept;
    // Reading happens before the drop. After an unfinished run the tables may be empty or gone, so
    // the file takes precedence over them.
    if (ARestoreKept)
        kept = interrupted ? ReadKeptFile(file) : ReadKeptTables(AConnection);
    // Written also where nothing is restored (the import): it tells the next opening that the tables may be
    // gone, and the import's next run re-creates them.
    if (!AInOneTransaction && !interrupted)
        WriteKeptTables(file, kept);
    {
        DacTransaction transaction(AConnection.Dac(), AInOneTransaction);
        if (BeforeDrop)
            BeforeDrop();
        AMgr.ExecuteDropSQL();
        // Leaving here skips the commit, the create and the removal of the file. On the way
        // without a transaction the file stays, so the next run takes the re-creation up again.
        if (DropFailed && DropFailed())
            return;
        AMgr.ExecuteCreateSQL();
        if (ARestoreKept)
            InsertKeptTables(AConnection, kept, *this);
        transaction.Commit();
    }
    // Comes after the transaction's block has ended, so the saved copy goes only once the restored
    // rows are committed. An exception above skips this line and keeps the file.
    QFile::remove(file);
}

bool FinishInterruptedRepoRecreation(TDBRepositoryMgrKW& AMgr, TADxConnectionKW& AConnection,
                                     const TTalvexRepoSetting& ARepo)
{
    if (!RepoRecreateInterrupted(ARepo))
        return false;
    // Restoring is requested even if the unfinished run was one that kept nothing: its file then
    // holds an empty list of tables, and the repository is created without old rows. No callbacks
    // are set, so nothing is run before the drop and no drop check is made.
    TRepoRecreateKW().Execute(AMgr, AConnection, ARepo, true, RepoRunsDDLInTransaction(ARepo.RepoServerType));
    return true;
}
