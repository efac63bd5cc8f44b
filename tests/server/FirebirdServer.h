#pragma once
// The private Firebird server that ctest starts for this executable (scripts/firebird-test-server.sh):
// its address and the login made for the run, read from the server.env file in the folder named by
// TALVEX_FIREBIRD_DIR. Databases are files in its data folder, reached as "host/port:path".
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QString>

namespace talvex::test {

struct FirebirdServer
{
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    QString DataFolder;
    QString Missing; // why there is no server; empty when there is one

    bool Available() const { return Missing.isEmpty(); }

    // A new database name on the server, unique in the run (nothing is created).
    QString NewDatabase(const QString& AName) const
    {
        static QAtomicInteger<int> counter;
        return QStringLiteral("%1/%2:%3/%4_%5_%6.fdb")
            .arg(Host)
            .arg(Port)
            .arg(DataFolder, AName)
            .arg(QCoreApplication::applicationPid())
            .arg(++counter);
    }
    // The path of a database on the server's machine (this machine).
    static QString FileOf(const QString& ADatabase) { return ADatabase.mid(ADatabase.indexOf(u':') + 1); }
};

inline const FirebirdServer& Firebird()
{
    static const FirebirdServer server = [] {
        FirebirdServer s;
        const QString dir = qEnvironmentVariable("TALVEX_FIREBIRD_DIR");
        if (dir.isEmpty()) {
            s.Missing = QStringLiteral("TALVEX_FIREBIRD_DIR is not set (run the tests through ctest, which starts "
                                       "the server)");
            return s;
        }
        QFile file(dir + QStringLiteral("/server.env"));
        if (!file.open(QIODevice::ReadOnly)) {
            s.Missing = QStringLiteral("no server.env in ") + dir;
            return s;
        }
        QMap<QString, QString> values;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
        if (values.value(QStringLiteral("TALVEX_FB_MISSING")) == QLatin1String("1")) {
            s.Missing = QStringLiteral("Firebird 3 is not installed (scripts/setup.sh installs it)");
            return s;
        }
        s.Host = values.value(QStringLiteral("TALVEX_FB_HOST"));
        s.Port = values.value(QStringLiteral("TALVEX_FB_PORT")).toInt();
        s.User = values.value(QStringLiteral("TALVEX_FB_USER"));
        s.Password = values.value(QStringLiteral("TALVEX_FB_PASSWORD"));
        s.DataFolder = values.value(QStringLiteral("TALVEX_FB_DATA"));
        if (s.Host.isEmpty() || s.Port <= 0 || s.Password.isEmpty())
            s.Missing = QStringLiteral("server.env is incomplete");
        return s;
    }();
    return server;
}

} // namespace talvex::test
