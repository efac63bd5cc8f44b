// The dictionary export modules of the simulated system: the version file, and one tab-delimited file per
// dictionary area written from the rows of the SAP source database. The areas and their statements come
// from the export catalogue (rfcsim-areas.txt beside the library, or TALVEX_RFCSIM_AREAS). The SAP BW module
// answers with its own version, reads its own catalogue (rfcsim-bw-areas.txt) and, unless told otherwise,
// the sample BW source.
#include "RfcSim.h"

#include "../AnsiCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>

namespace rfcsim {

namespace {

const char* const kVersion = "5.0.1 rfcsim dictionary export";
const char* const kBWVersion = "BW5.0.1 rfcsim BW dictionary export";

QString LibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

QString Setting(const char* AEnv, const QString& ADefault)
{
    const QByteArray v = qgetenv(AEnv);
    return v.isEmpty() ? ADefault : QString::fromLocal8Bit(v);
}

QString AreaStatement(const QString& AArea, bool ABW)
{
    QFile f(Setting("TALVEX_RFCSIM_AREAS", LibraryFolder() + (ABW ? QStringLiteral("/rfcsim-bw-areas.txt")
                                                                   : QStringLiteral("/rfcsim-areas.txt"))));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        if (tab > 0 && line.left(tab).compare(AArea, Qt::CaseInsensitive) == 0)
            return line.mid(tab + 1);
    }
    return {};
}

// "E;D;" as the quoted list of the statement; without languages every language condition holds.
QString WithLanguages(QString ASql, const QString& AList)
{
    QStringList quoted;
    for (const QString& l : AList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        quoted << QLatin1Char('\'') + QString(l).replace(QLatin1Char('\''), QStringLiteral("''")).trimmed() + QLatin1Char('\'');
    if (quoted.isEmpty()) {
        static const QRegularExpression re(QStringLiteral(R"(\b[\w.]+\s+IN\s+\(%LANGUAGES%\))"));
        return ASql.replace(re, QStringLiteral("1=1"));
    }
    return ASql.replace(QStringLiteral("%LANGUAGES%"), quoted.join(QLatin1Char(',')));
}

RFC_RC Failed(QString& AException, const QString& AMessage)
{
    SetLastError(QStringLiteral("EXPORT_FAILED"), AMessage);
    AException = QStringLiteral("EXPORT_FAILED");
    return RFC_RC_EXCEPTION;
}

} // namespace

RFC_RC ExportArea(CallContext& ACall, QString& AException, bool ABW)
{
    const QString area = ACall.In("P_EXP_AREA").toUpper();
    const QString file = ACall.In("P_EXP_FILE_NAME");
    const QString mode = ACall.In("P_TRIAL_MODE");
    const QByteArray fault = qgetenv("TALVEX_RFCSIM_FAULT");
    if (file.isEmpty())
        return Failed(AException, QStringLiteral("No file name"));
    // The module runs on the SAP side, which knows no backslashes in the paths it is given.
    if (file.contains(QLatin1Char('\\')))
        return Failed(AException, QStringLiteral("Invalid file name %1").arg(file));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return Failed(AException, QStringLiteral("Cannot open file %1").arg(file));
    int rows = 0;
    if (area == QLatin1String("DDANY") && mode == QLatin1String("V")) {
        out.write(ABW ? kBWVersion : kVersion);
        out.write("\r\n");
    } else {
        const QString statement = AreaStatement(area, ABW);
        if (statement.isEmpty()) {
            out.cancelWriting();
            return Failed(AException, QStringLiteral("Unknown export area %1").arg(area));
        }
        if (mode != QLatin1String("Y")) {
            const QString source =
                Setting("TALVEX_RFCSIM_SOURCE", LibraryFolder() + (ABW ? QStringLiteral("/Samples/SAPBWSample.db")
                                                                       : QStringLiteral("/Samples/SAPSample.db")));
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                sqlite3_close(db);
                out.cancelWriting();
                return Failed(AException, QStringLiteral("Cannot open the SAP source %1").arg(source));
            }
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = WithLanguages(statement, ACall.In("P_LANGUAGE_LIST")).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_close(db);
                out.cancelWriting();
                return Failed(AException, msg);
            }
            const QByteArray lineEnd = fault == "longline" ? QByteArray("\t") : QByteArray("\r\n");
            while (sqlite3_step(st) == SQLITE_ROW) {
                QByteArray line;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    if (c)
                        line += '\t';
                    if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                        line += text;
                }
                if (fault == "cp1252")
                    line = AnsiFromString(QString::fromUtf8(line));
                out.write(line + lineEnd);
                ++rows;
                // Two malformed lines after the first row: a text holding a tab (one value too many)
                // and a row cut short (one value too few).
                if (fault == "badline" && rows == 1) {
                    out.write(line + "\twith a tab" + lineEnd);
                    out.write(line.left(std::max<qsizetype>(0, line.lastIndexOf('\t'))) + lineEnd);
                }
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
            // A file without line feeds is one over-long line, whatever the area holds.
            if (fault == "longline")
                out.write(QByteArray(10001, ' ') + "x");
        }
    }
    if (!out.commit())
        return Failed(AException, QStringLiteral("Cannot write file %1").arg(file));
    ACall.OutInt("E_ROW_COUNT", rows);
    return RFC_RC_OK;
}

} // namespace rfcsim
