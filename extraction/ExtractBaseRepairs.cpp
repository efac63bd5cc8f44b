// Repairs after loading: tables without fields and views without view fields are deleted, and fields
// that are members of a primary-key index are flagged as key fields.
#include "ExtractBase.h"

#include "TalvexObj.h"
#include "cleanup/RepoCleanUp.h"
#include "connections/kwADx.h"
#include "dac/DacTransaction.h"
#include "entities/kwDBObjAttr.h"
#include "settings/TalvexRepoSettings.h"

namespace {

QString ErrorMessage(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Runs one statement with its parameters; the caller turns a failure into its own entry.
void ExecWithParams(TADxConnectionKW& ACon, const QString& ASQL, const QList<QPair<QString, QVariant>>& AParams)
{
    TADxQueryKW q;
    q.SetConnection(&ACon);
    q.SetSQLText(ASQL);
    for (const auto& [name, value] : AParams)
        q.ParamByName(name).Value = value;
    q.ExecSQL();
}

} // namespace

void TExtractorStepBase::DeleteTablesWithoutFields()
{
    const QString without = QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE M WHERE NOT EXISTS (SELECT "
                                           "DD_TABLENAME FROM DD_FIELD C WHERE C.DD_TABLENAME=M.DD_TABLENAME)");
    QStringList names;
    {
        auto q = OpenRepoQuery(without, 1000);
        for (; !q->Eof(); q->Next())
            names << q->FieldByName(QStringLiteral("DD_TABLENAME")).AsString();
    }
    LogInfo(QStringLiteral("DD_TABLE: ") + QString::number(names.size()) +
            QStringLiteral(" tables without fields found"));
    // Tree-node members of tables deleted by an earlier run, which a restart has written again.
    ExecRepoSQL(QStringLiteral("DELETE FROM DD_TREENODE_TABLE WHERE DD_TABLENAME NOT IN (SELECT DD_TABLENAME FROM "
                               "DD_TABLE)"));
    if (names.isEmpty())
        return;
    // A table's fields, indexes and descriptions go with its row; the rows that only name it are deleted
    // first: its tree-node and subject-area memberships, the relationships it is parent or child of with
    // their items and descriptions, and other fields' parent references to it.
    const auto dependants = [](const QString& AIn) {
        const QString relats = QStringLiteral("SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE "
                                              "DD_PARENT_TABLENAME ") +
                               AIn + QStringLiteral(" OR DD_CHILD_TABLENAME ") + AIn;
        return QStringList{
            QStringLiteral("DELETE FROM DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID IN (") + relats + u')',
            QStringLiteral("DELETE FROM DD_RELATIONSHIP_DESC WHERE DD_RELATIONSHIP_ID IN (") + relats + u')',
            QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME ") + AIn +
                QStringLiteral(" OR DD_CHILD_TABLENAME ") + AIn,
            QStringLiteral("DELETE FROM DD_TREENODE_TABLE WHERE DD_TABLENAME ") + AIn,
            QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE WHERE DD_TABLENAME ") + AIn,
            QStringLiteral("UPDATE DD_FIELD SET DD_PARENT_TABLENAME=NULL, DD_PARENT_FIELDNAME=NULL WHERE "
                           "DD_PARENT_TABLENAME ") +
                AIn,
            QStringLiteral("DELETE FROM DD_TABLE WHERE DD_TABLENAME ") + AIn};
    };
    if (SetBasedWays()) {
        // One statement per dependant table over all the tables at once, in one transaction; should it
        // fail, nothing is changed and the tables are deleted one by one below, each with its warning.
        try {
            DacTransaction transaction(RepoConnection().Dac());
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS temp.TALVEX_TABLES_WITHOUT_FIELDS"));
            ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE TALVEX_TABLES_WITHOUT_FIELDS (DD_TABLENAME TEXT PRIMARY "
                                       "KEY) WITHOUT ROWID"));
            ExecRepoSQL(QStringLiteral("INSERT INTO temp.TALVEX_TABLES_WITHOUT_FIELDS ") + without);
            for (const QString& sql :
                 dependants(QStringLiteral("IN (SELECT DD_TABLENAME FROM temp.TALVEX_TABLES_WITHOUT_FIELDS)")))
                ExecRepoSQL(sql);
            ExecRepoSQL(QStringLiteral("DROP TABLE temp.TALVEX_TABLES_WITHOUT_FIELDS"));
            transaction.Commit();
            for (const QString& name : names)
                LogInfo(QStringLiteral("DD_TABLE: table ") + name + QStringLiteral(" deleted"));
            return;
        } catch (const std::exception&) {
            // Taken back with its scope: the tables go one by one below.
        }
    }
    // One table at a time, each in a transaction of its own: a table that cannot go keeps its rows.
    const QStringList perTable = dependants(QStringLiteral("= :N"));
    TADxConnectionKW& con = RepoConnection();
    for (const QString& name : names) {
        try {
            DacTransaction transaction(con.Dac());
            for (const QString& sql : perTable)
                ExecWithParams(con, sql, {{QStringLiteral("N"), name}});
            transaction.Commit();
            LogInfo(QStringLiteral("DD_TABLE: table ") + name + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            if (DacRefusesNoRow(e))
                throw;
            LogWarning(QStringLiteral("DD_TABLE: cannot delete table ") + name,
                       QStringLiteral("Error ") + ErrorMessage(e));
        }
    }
}

void TExtractorStepBase::DeleteViewsWithoutViewFields()
{
    QList<QPair<QVariant, QString>> views;
    {
        auto q = OpenRepoQuery(QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEW M WHERE NOT EXISTS (SELECT "
                                              "DD_VIEWNAME FROM DD_VIEWFIELD C WHERE C.DD_VIEWTYPE=M.DD_VIEWTYPE AND "
                                              "C.DD_VIEWNAME=M.DD_VIEWNAME)"),
                               1000);
        for (; !q->Eof(); q->Next())
            views.append({q->FieldByName(QStringLiteral("DD_VIEWTYPE")).AsVariant(),
                          q->FieldByName(QStringLiteral("DD_VIEWNAME")).AsString()});
    }
    LogInfo(QStringLiteral("DD_VIEW: ") + QString::number(views.size()) +
            QStringLiteral(" Views without fields found"));
    for (const auto& [type, name] : views) {
        const QString what = QStringLiteral("ViewType ") + type.toString() + QStringLiteral(" / View ") + name;
        try {
            ExecWithParams(RepoConnection(),
                           QStringLiteral("DELETE FROM DD_VIEW WHERE DD_VIEWTYPE=:T AND DD_VIEWNAME=:N"),
                           {{QStringLiteral("T"), type}, {QStringLiteral("N"), name}});
            LogInfo(QStringLiteral("DD_VIEW: ") + what + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            if (DacRefusesNoRow(e))
                throw;
            LogWarning(QStringLiteral("DD_VIEW: cannot delete ") + what, QStringLiteral("Error ") + ErrorMessage(e));
        }
    }
}

void TExtractorStepBase::SyncFieldKeyFlagsWithPKIndexMembers()
{
    // On SQLite the search starts from the primary-key indexes' items (a tenth of the fields or less) and
    // ends at their fields, in the fields' row order as the field-first search finds them; the flags are
    // then set in one statement. Elsewhere every field asks whether it is a member of a primary-key index.
    const bool setBased = SetBasedWays();
    const QString pkMemberRowids = QStringLiteral(
        "SELECT F2.rowid FROM DD_INDEX I JOIN DD_INDEXITEM M ON M.DD_TABLENAME=I.DD_TABLENAME AND "
        "M.DD_INDEXNAME=I.DD_INDEXNAME JOIN DD_FIELD F2 ON F2.DD_TABLENAME=M.DD_TABLENAME AND "
        "F2.DD_FIELDNAME=M.DD_FIELDNAME WHERE I.DD_INDEXTYPE='P' AND F2.KEY_FLAG='N'");
    QList<QPair<QString, QString>> fields;
    {
        auto q = OpenRepoQuery(
            setBased ? QStringLiteral("SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE F.rowid IN (") +
                           pkMemberRowids + QStringLiteral(") ORDER BY F.rowid")
                     : QStringLiteral(
                           "SELECT DD_TABLENAME,DD_FIELDNAME FROM DD_FIELD F WHERE EXISTS ( SELECT * FROM "
                           "DD_INDEXITEM M WHERE EXISTS ( SELECT DD_TABLENAME FROM DD_INDEX I WHERE "
                           "I.DD_TABLENAME=M.DD_TABLENAME AND I.DD_INDEXNAME=M.DD_INDEXNAME AND "
                           "I.DD_INDEXTYPE='P' ) AND M.DD_TABLENAME=F.DD_TABLENAME AND "
                           "M.DD_FIELDNAME=F.DD_FIELDNAME ) AND KEY_FLAG='N'"),
            1000);
        for (; !q->Eof(); q->Next())
            fields.append({q->FieldByName(QStringLiteral("DD_TABLENAME")).AsString(),
                           q->FieldByName(QStringLiteral("DD_FIELDNAME")).AsString()});
    }
    LogInfo(QStringLiteral("DD_FIELD: ") + QString::number(fields.size()) +
            QStringLiteral(" fields with wrong flags found"));
    if (setBased && !fields.isEmpty())
        ExecRepoSQL(QStringLiteral("UPDATE DD_FIELD SET KEY_FLAG='Y', MANDATORY='Y' WHERE rowid IN (") +
                    pkMemberRowids + u')');
    TDD_Field key;
    for (const auto& [table, field] : fields) {
        if (!setBased)
            ExecWithParams(RepoConnection(),
                           QStringLiteral("UPDATE DD_FIELD SET KEY_FLAG='Y', MANDATORY='Y' WHERE DD_TABLENAME=:T "
                                          "AND DD_FIELDNAME=:F"),
                           {{QStringLiteral("T"), table}, {QStringLiteral("F"), field}});
        key.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_TABLENAME"))->SetAsVariant(table);
        key.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_FIELDNAME"))->SetAsVariant(field);
        LogInfo(QStringLiteral("DD_FIELD: ") + key.PKAsReadableString(true) + QStringLiteral(" updated"));
    }
}
