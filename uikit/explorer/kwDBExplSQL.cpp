/*
 * Scans typed SQL into bare words and a statement count to judge whether it only reads, quotes
 * catalog names, and switches SQLite's own write refusal on and off. The check works on text alone
 * and needs no connection; the guard works on the connection alone and never sees the text. A
 * caller therefore runs the check first and keeps the guard alive while the statement opens.
 */
#include "kwDBExplSQL.h"

#include "connections/kwADx.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

// The words of ASQL outside literals, quoted names and comments, upper-cased; AStatements counts the
// statements (text after a ";" that is not blank starts another one).
QStringList Words(const QString& ASQL, int& AStatements)
{
    QStringList words;
    QString cur;
    AStatements = 0;
    // True until the current statement has been counted, which happens at its first visible
    // character outside comments. So "select 1;" gives 1 and "select 1; drop table t" gives 2.
    bool pendingStatement = true;
    auto flush = [&] {
        if (!cur.isEmpty()) {
            if (pendingStatement) {
                ++AStatements;
                pendingStatement = false;
            }
            words << cur.toUpper();
            cur.clear();
        }
    };
    const int n = ASQL.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = ASQL.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            flush();
            const QChar close = c == u'[' ? QChar(u']') : c;
            // A literal or quoted name is part of a statement as well.
            if (pendingStatement) {
                ++AStatements;
                pendingStatement = false;
            }
            // Skips to the closing mark; an unclosed literal swallows the rest of the text. In
            // 'it''s' the doubled quote is stepped over, so the literal ends at the last quote.
            for (++i; i < n; ++i) {
                if (ASQL.at(i) == close) {
                    if (i + 1 < n && ASQL.at(i + 1) == close && close != u']')
                        ++i; // doubled quote inside
                    else
                        break;
                }
            }
            continue;
        }
        if (c == u'-' && i + 1 < n && ASQL.at(i + 1) == u'-') {
            flush();
            while (i < n && ASQL.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && ASQL.at(i + 1) == u'*') {
            flush();
            const int end = ASQL.indexOf(QStringLiteral("*/"), i + 2);
            // Lands on the closing slash, which the loop's ++i then passes; an unclosed comment
            // ends the scan.
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u';') {
            flush();
            pendingStatement = true;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#') {
            cur += c;
            continue;
        }
        flush();
        // Punctuation starts a statement too, though it yields no word: "select 1; (" counts 2.
        if (!c.isSpace() && pendingStatement) {
            ++AStatements;
            pendingStatement = false;
        }
    }
    flush();
    return words;
}

} // namespace

bool S_DBExplSQLReadsOnly(const QString& ASQL)
{
    static const QSet<QString> writing{
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),    QStringLiteral("UPSERT"),    QStringLiteral("INTO"),    QStringLiteral("CREATE"),
        QStringLiteral("DROP"),     QStringLiteral("ALTER"),     QStringLiteral("TRUNCATE"), QStringLiteral("RENAME"),
        QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),    QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),   QStringLiteral("VACUUM"),    QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
        QStringLiteral("EXEC"),     QStringLiteral("EXECUTE"),   QStringLiteral("CALL"),    QStringLiteral("LOCK"),
        QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),  QStringLiteral("BEGIN"),   QStringLiteral("SAVEPOINT"),
        QStringLiteral("RELEASE"),  QStringLiteral("SET"),       QStringLiteral("COMMENT"), QStringLiteral("LOAD"),
        QStringLiteral("COPY"),     QStringLiteral("DECLARE"),   QStringLiteral("SHUTDOWN"), QStringLiteral("KILL")};
    static const QSet<QString> starting{QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES")};
    int statements = 0;
    const QStringList words = Words(ASQL, statements);
    if (statements != 1 || words.isEmpty() || !starting.contains(words.first()))
        return false;
    // A good first word is not enough: "with x as (select 1) delete from t" is refused here for
    // DELETE. Whole words are compared, so a column UPDATE_TIME passes.
    for (const QString& w : words)
        if (writing.contains(w))
            return false;
    return true;
}

QString S_DBExplQuoteName(const QString& AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    if (plain.match(AName).hasMatch())
        return AName;
    return u'"' + QString(AName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TDBExplQueryOnlyGuardKW::TDBExplQueryOnlyGuardKW(TADxConnectionKW* AConnection, bool AActive)
{
    if (!AActive || !AConnection || !AConnection->Connected() || !AConnection->Dac().IsSQLite())
        return;
    QSqlQuery q(AConnection->Dac().Database());
    if (q.exec(QStringLiteral("PRAGMA query_only = ON"))) {
        FConnection = AConnection;
        FEngaged = true;
    }
}

TDBExplQueryOnlyGuardKW::~TDBExplQueryOnlyGuardKW()
{
    // FEngaged is tested first because FConnection stays null in a guard that never engaged.
    if (!FEngaged || !FConnection->Connected())
        return;
    QSqlQuery q(FConnection->Dac().Database());
    q.exec(QStringLiteral("PRAGMA query_only = OFF"));
}
