// The statements of the E-Business Suite steps. The Oracle form of each is the one Oracle sources have
// always been read with and stays exactly so; the ANSI form reads the same rows from any other server:
// LEFT JOIN for the "(+)" outer joins, CASE for DECODE, COALESCE for NVL, and the one expression the
// rows are sorted by given a name of its own (some servers sort by a name only when it stands alone).
#include "ExtractORAEBS.h"

namespace EBSStatements {

namespace {

// The key chosen per table: the greatest "%_PK" key that foreign keys reference, or for a table that no
// foreign key references the greatest "%_PK" key. AJoined is the Oracle text's missing blank before
// "AND", kept there.
QString ChosenPrimaryKeys(const QString& P, bool AOracle)
{
    return QStringLiteral("(SELECT PK.APPLICATION_ID, PK.TABLE_ID, MAX(PK.PRIMARY_KEY_ID) AS PRIMARY_KEY_ID from ") + P +
           QStringLiteral("FND_PRIMARY_KEYS PK, ") + P +
           QStringLiteral("FND_FOREIGN_KEYS FK "
                          "WHERE PK.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND PK.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID AND PK.PRIMARY_KEY_ID = FK.PRIMARY_KEY_ID "
                          "AND PK.PRIMARY_KEY_NAME LIKE '%_PK' "
                          "GROUP BY PK.APPLICATION_ID, PK.TABLE_ID "
                          "UNION ALL "
                          "SELECT PK.APPLICATION_ID, PK.TABLE_ID, MAX(PK.PRIMARY_KEY_ID) AS PRIMARY_KEY_ID from ") +
           P +
           QStringLiteral("FND_PRIMARY_KEYS PK "
                          "WHERE NOT EXISTS "
                          "(SELECT PRIMARY_KEY_ID from ") +
           P +
           QStringLiteral("FND_FOREIGN_KEYS FK "
                          "WHERE PK.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND PK.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID)") +
           (AOracle ? QString() : QStringLiteral(" ")) +
           QStringLiteral("AND PK.PRIMARY_KEY_NAME LIKE '%_PK' "
                          "GROUP BY PK.APPLICATION_ID, PK.TABLE_ID "
                          ") V_PK ");
}

// The width of a column: its precision for a number (22 when it has none), else its width; the scale or 0.
QString WidthAndScale(bool AOracle)
{
    return AOracle ? QStringLiteral("DECODE(C.COLUMN_TYPE,'N',NVL(C.PRECISION,22),C.WIDTH) AS WIDTH,NVL(C.SCALE,0) AS "
                                    "SCALE")
                   : QStringLiteral("CASE WHEN C.COLUMN_TYPE='N' THEN COALESCE(C.\"PRECISION\",22) ELSE C.WIDTH END AS "
                                    "WIDTH,COALESCE(C.SCALE,0) AS SCALE");
}

QString TableNameOf(const QString& P, const char* AAlias)
{
    const QString a = QLatin1String(AAlias);
    return QStringLiteral("(SELECT TABLE_NAME from ") + P + QStringLiteral("FND_TABLES T WHERE T.APPLICATION_ID = ") + a +
           QStringLiteral(".APPLICATION_ID AND T.TABLE_ID = ") + a + QStringLiteral(".TABLE_ID) AS TABLE_NAME,");
}

} // namespace

QString TableCleaningRules(const QString& P)
{
    return QStringLiteral("SELECT TABLE_NAME,TABLE_ID from ") + P +
           QStringLiteral("FND_TABLES "
                          "WHERE TABLE_NAME in "
                          "(SELECT TABLE_NAME from ") +
           P +
           QStringLiteral("FND_TABLES "
                          "GROUP BY TABLE_NAME HAVING COUNT(APPLICATION_ID)>1) "
                          "%TESTA%"
                          "ORDER BY TABLE_NAME,TABLE_ID DESC");
}

QString Domain(const QString& P, bool AOracle)
{
    return QStringLiteral("SELECT DISTINCT C.COLUMN_TYPE,") + WidthAndScale(AOracle) + QStringLiteral(" FROM ") + P +
           QStringLiteral("FND_COLUMNS C%TESTW%");
}

QString Table(const QString& P)
{
    return QStringLiteral("SELECT TABLE_NAME, DESCRIPTION, TABLE_ID, APPLICATION_ID FROM ") + P +
           QStringLiteral("FND_TABLES%TESTW% ORDER BY TABLE_NAME");
}

QString Field(const QString& P, bool AOracle)
{
    const QString head =
        QStringLiteral("SELECT C.APPLICATION_ID, C.TABLE_ID, C.COLUMN_ID, C.COLUMN_NAME, "
                       "C.COLUMN_SEQUENCE,C.NULL_ALLOWED_FLAG,C.DESCRIPTION,C.COLUMN_TYPE,") +
        WidthAndScale(AOracle) + u',' + TableNameOf(P, "C") + QStringLiteral("V_PK.PRIMARY_KEY_ID,");
    if (AOracle)
        return head + QStringLiteral("(SELECT PRIMARY_KEY_SEQUENCE from ") + P +
               QStringLiteral("FND_PRIMARY_KEY_COLUMNS PKC WHERE PKC.APPLICATION_ID = V_PK.APPLICATION_ID AND "
                              "PKC.TABLE_ID = V_PK.TABLE_ID AND PKC.PRIMARY_KEY_ID = V_PK.PRIMARY_KEY_ID AND "
                              "PKC.COLUMN_ID = C.COLUMN_ID) AS PRIMARY_KEY_SEQUENCE "
                              "FROM ") +
               P + QStringLiteral("FND_COLUMNS C,") + ChosenPrimaryKeys(P, true) +
               QStringLiteral("WHERE V_PK.APPLICATION_ID(+) = C.APPLICATION_ID AND V_PK.TABLE_ID(+) = C.TABLE_ID"
                              "%TESTA%"
                              "ORDER BY C.APPLICATION_ID, C.TABLE_ID, "
                              "DECODE(PRIMARY_KEY_SEQUENCE,NULL,1000+C.COLUMN_SEQUENCE,PRIMARY_KEY_SEQUENCE)");
    return head +
           QStringLiteral("PKC.PRIMARY_KEY_SEQUENCE,COALESCE(PKC.PRIMARY_KEY_SEQUENCE,1000+C.COLUMN_SEQUENCE) AS "
                          "FIELD_ORDER FROM ") +
           P + QStringLiteral("FND_COLUMNS C LEFT JOIN ") + ChosenPrimaryKeys(P, false) +
           QStringLiteral("ON V_PK.APPLICATION_ID = C.APPLICATION_ID AND V_PK.TABLE_ID = C.TABLE_ID LEFT JOIN ") + P +
           QStringLiteral("FND_PRIMARY_KEY_COLUMNS PKC ON PKC.APPLICATION_ID = V_PK.APPLICATION_ID AND PKC.TABLE_ID = "
                          "V_PK.TABLE_ID AND PKC.PRIMARY_KEY_ID = V_PK.PRIMARY_KEY_ID AND PKC.COLUMN_ID = C.COLUMN_ID"
                          "%TESTW%"
                          "ORDER BY C.APPLICATION_ID, C.TABLE_ID, FIELD_ORDER");
}

QString Index(const QString& P)
{
    return QStringLiteral("SELECT IXC.TABLE_ID, IX.INDEX_NAME, IX.UNIQUENESS,") + TableNameOf(P, "IXC") +
           QStringLiteral("(SELECT COLUMN_NAME from ") + P +
           QStringLiteral("FND_COLUMNS C WHERE C.APPLICATION_ID = IXC.APPLICATION_ID AND C.TABLE_ID = IXC.TABLE_ID AND "
                          "C.COLUMN_ID = IXC.COLUMN_ID) AS COLUMN_NAME "
                          "FROM ") +
           P + QStringLiteral("FND_INDEXES IX, ") + P +
           QStringLiteral("FND_INDEX_COLUMNS IXC "
                          "WHERE (IX.APPLICATION_ID = IXC.APPLICATION_ID AND IX.TABLE_ID = IXC.TABLE_ID AND IX.INDEX_ID "
                          "= IXC.INDEX_ID)"
                          "%TESTA%"
                          "ORDER BY IXC.APPLICATION_ID, IXC.TABLE_ID, IXC.INDEX_ID, IXC.COLUMN_SEQUENCE");
}

QString Relationship(const QString& P)
{
    return QStringLiteral("SELECT FK.TABLE_ID AS CHILD_TABLE_ID, FK.FOREIGN_KEY_NAME, FKC.FOREIGN_KEY_ID, "
                          "FKC.FOREIGN_KEY_SEQUENCE,(SELECT TABLE_NAME from ") +
           P +
           QStringLiteral("FND_TABLES T WHERE T.APPLICATION_ID = FK.APPLICATION_ID AND T.TABLE_ID = FK.TABLE_ID) AS "
                          "CHILD_TABLE_NAME,"
                          "(SELECT COLUMN_NAME from ") +
           P +
           QStringLiteral("FND_COLUMNS C WHERE C.APPLICATION_ID = FKC.APPLICATION_ID AND C.TABLE_ID = FKC.TABLE_ID AND "
                          "C.COLUMN_ID = FKC.COLUMN_ID) AS CHILD_COLUMN_NAME,"
                          "(SELECT TABLE_NAME from ") +
           P +
           QStringLiteral("FND_TABLES T WHERE T.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND T.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID) AS PARENT_TABLE_NAME,"
                          "FK.PRIMARY_KEY_TABLE_ID AS PARENT_TABLE_ID,"
                          "(SELECT C.COLUMN_NAME from ") +
           P + QStringLiteral("FND_PRIMARY_KEY_COLUMNS PKC, ") + P +
           QStringLiteral("FND_COLUMNS C "
                          "WHERE (PKC.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND PKC.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID AND PKC.PRIMARY_KEY_ID = FK.PRIMARY_KEY_ID AND "
                          "PKC.PRIMARY_KEY_SEQUENCE = FKC.FOREIGN_KEY_SEQUENCE)"
                          "AND (C.APPLICATION_ID = PKC.APPLICATION_ID AND C.TABLE_ID = PKC.TABLE_ID AND C.COLUMN_ID = "
                          "PKC.COLUMN_ID)"
                          ") AS PARENT_COLUMN_NAME "
                          "FROM ") +
           P + QStringLiteral("FND_FOREIGN_KEYS FK, ") + P +
           QStringLiteral("FND_FOREIGN_KEY_COLUMNS FKC,"
                          "(SELECT PK.APPLICATION_ID, PK.TABLE_ID, MAX(PK.PRIMARY_KEY_ID) AS PRIMARY_KEY_ID from ") +
           P + QStringLiteral("FND_PRIMARY_KEYS PK, ") + P +
           QStringLiteral("FND_FOREIGN_KEYS FK "
                          "WHERE PK.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND PK.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID AND PK.PRIMARY_KEY_ID = FK.PRIMARY_KEY_ID AND PK.PRIMARY_KEY_NAME "
                          "LIKE '%_PK' "
                          "GROUP BY PK.APPLICATION_ID, PK.TABLE_ID) V_PK "
                          "WHERE (V_PK.APPLICATION_ID = FK.PRIMARY_KEY_APPLICATION_ID AND V_PK.TABLE_ID = "
                          "FK.PRIMARY_KEY_TABLE_ID AND V_PK.PRIMARY_KEY_ID = FK.PRIMARY_KEY_ID)"
                          "AND (FKC.APPLICATION_ID = FK.APPLICATION_ID AND FKC.TABLE_ID = FK.TABLE_ID AND "
                          "FKC.FOREIGN_KEY_ID = FK.FOREIGN_KEY_ID)"
                          "%TESTA%"
                          "ORDER BY FKC.APPLICATION_ID, FKC.TABLE_ID, FKC.FOREIGN_KEY_ID, FKC.FOREIGN_KEY_SEQUENCE");
}

QString ApplHierarchy(const QString& P, bool AOracle, const QString& AQuotedLanguage)
{
    const QString select = QStringLiteral("SELECT AP.APPLICATION_SHORT_NAME, APTL.APPLICATION_NAME, T.TABLE_NAME FROM ");
    if (AOracle)
        return select + P + QStringLiteral("FND_APPLICATION AP, ") + P + QStringLiteral("FND_APPLICATION_TL APTL, ") + P +
               QStringLiteral("FND_TABLES T "
                              "WHERE AP.APPLICATION_ID = T.APPLICATION_ID(+) "
                              "AND AP.APPLICATION_ID = APTL.APPLICATION_ID(+) "
                              "AND APTL.LANGUAGE(+) = ") +
               AQuotedLanguage + QStringLiteral(" ORDER BY APPLICATION_SHORT_NAME, TABLE_NAME");
    return select + P + QStringLiteral("FND_APPLICATION AP LEFT JOIN ") + P +
           QStringLiteral("FND_APPLICATION_TL APTL ON AP.APPLICATION_ID = APTL.APPLICATION_ID AND APTL.LANGUAGE = ") +
           AQuotedLanguage + QStringLiteral(" LEFT JOIN ") + P +
           QStringLiteral("FND_TABLES T ON AP.APPLICATION_ID = T.APPLICATION_ID "
                          "ORDER BY AP.APPLICATION_SHORT_NAME, T.TABLE_NAME");
}

const std::vector<std::pair<QString, QStringList>>& SourceColumns()
{
    static const std::vector<std::pair<QString, QStringList>> columns{
        {"FND_APPLICATION", {"APPLICATION_ID", "APPLICATION_SHORT_NAME"}},
        {"FND_APPLICATION_TL", {"APPLICATION_ID", "LANGUAGE", "APPLICATION_NAME"}},
        {"FND_COLUMNS",
         {"APPLICATION_ID", "TABLE_ID", "COLUMN_ID", "COLUMN_NAME", "COLUMN_SEQUENCE", "NULL_ALLOWED_FLAG",
          "DESCRIPTION", "COLUMN_TYPE", "WIDTH", "PRECISION", "SCALE"}},
        {"FND_FOREIGN_KEYS",
         {"APPLICATION_ID", "TABLE_ID", "FOREIGN_KEY_ID", "FOREIGN_KEY_NAME", "PRIMARY_KEY_APPLICATION_ID",
          "PRIMARY_KEY_TABLE_ID", "PRIMARY_KEY_ID"}},
        {"FND_FOREIGN_KEY_COLUMNS",
         {"APPLICATION_ID", "TABLE_ID", "FOREIGN_KEY_ID", "COLUMN_ID", "FOREIGN_KEY_SEQUENCE"}},
        {"FND_INDEXES", {"APPLICATION_ID", "TABLE_ID", "INDEX_ID", "INDEX_NAME", "UNIQUENESS"}},
        {"FND_INDEX_COLUMNS", {"APPLICATION_ID", "TABLE_ID", "INDEX_ID", "COLUMN_ID", "COLUMN_SEQUENCE"}},
        {"FND_PRIMARY_KEY_COLUMNS",
         {"APPLICATION_ID", "TABLE_ID", "PRIMARY_KEY_ID", "COLUMN_ID", "PRIMARY_KEY_SEQUENCE"}},
        {"FND_PRIMARY_KEYS", {"APPLICATION_ID", "TABLE_ID", "PRIMARY_KEY_ID", "PRIMARY_KEY_NAME"}},
        {"FND_TABLES", {"APPLICATION_ID", "TABLE_ID", "TABLE_NAME", "DESCRIPTION"}},
    };
    return columns;
}

} // namespace EBSStatements
