// talvex_secdemo: a small program on a meta base with security, to try the security layer by hand.
//
//   talvex_secdemo /SetDBAccess            the database access dialog (write the settings file first)
//   talvex_secdemo --create-tables         creates the security tables in the configured database
//   talvex_secdemo --add-user <ID>         adds a user (password read from standard input, never from the
//                                          command line) in group USERS with the Info right on ORDERS
//   talvex_secdemo [/MLog] [/SyncSecAreas] logs in and shows a window whose menu follows the user's rights
//
// Its settings file is /etc/talvex/talvex_secdemo.INI when that folder exists (a shared installation), else
// talvex_secdemo.INI beside the executable (or /IniFile=...); its database is whatever the file names, e.g.
// the connection string "Provider=SQLite;Data Source=/tmp/secdemo.sqlite" (a new SQLite file is made
// readable and writable by its owner only).
#include "SecDemo.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool admin = args.contains(QStringLiteral("--create-tables")) || args.contains(QStringLiteral("--add-user"));
    SecDemo demo(admin);
    if (!demo.Open())
        return 1;
    if (args.contains(QStringLiteral("--create-tables")))
        return demo.CreateTables() ? 0 : 1;
    if (const qsizetype i = args.indexOf(QStringLiteral("--add-user")); i >= 0) {
        if (i + 1 >= args.size())
            return 2;
        QTextStream in(stdin);
        return demo.AddUser(args.at(i + 1).toUpper(), in) ? 0 : 1;
    }
    demo.Window().show();
    // A login that ended the program before the message loop runs leaves no loop to quit.
    const int rc = demo.TerminateRequested() ? 1 : app.exec();
    demo.Bank().AddLogoutEvent();
    return rc;
}
