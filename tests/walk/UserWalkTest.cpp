// The program used as a user uses it, offscreen: on the SAP Demo and on the Demo of each other ERP, each with
// rows of one application table in the walk's copy of its sample source, every window that the main window's
// menus and tool bar open, and every window that the popup menus of those windows open, is walked, every page
// of it. Its popup items run once each on a row of its lists (the application table's row, else a row inside
// the list); each grid's column titles are clicked twice and its "Custom Sort..." sorts; each filter takes a
// text, a number and a date (its filter row and its detail panel), then criteria its fields refuse, each left
// with Tab and Escape; the model overview's filter bar and its Advanced Search take names, two criteria rows
// there; each export options dialog is ended by Ok with its defaults into the walk's folder and the file is
// read while the results stand; the extraction wizard is walked page by page; the window commands run with two
// child windows open; each window is closed, by turns by its Close or Cancel button, its title bar's close,
// Escape where it is a dialog, and Window > Close All; at the end the repository is switched with windows
// open. The commands are read from the windows' menus at run time, so a command added later is walked too.
//
// The walk fails on an exception that reaches the message loop, on an error box that is not one of the
// program's own answers, on a window left standing after it was closed, on a command that leaves its list on
// another row than the one it ran on (or the list's cursor on another row than the one it shows; a writer too,
// unless it took rows out of the list or put rows in), on a change of the repository's rows by a command that
// does not write (the rows are compared before and after) or by a writer beyond what it names, on a command
// of the main window disabled at its turn, and on a refused criterion told again once it was taken back.
#include "ProgramWindows.h"

#include "DemoRepository.h"
#include "GuardedApplication.h"
#include "ScriptedDialogs.h"
#include "actions/dmTalvexActions.h"
#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "dmTalvex.h"
#include "kwDBGrids.h"
#include "kwFGsort.h"
#include "export/kwExportDataSetOptionForm.h"
#include "logging/kwProcessLogForm.h"
#include "sourcedata/fBatchExportProps.h"
#include "kwQryCtr.h"
#include "main/fMain.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"
#include "overview/fSelectTableQBE.h"
#include "windows/fExtractWizard.h"
#include "repository/RepositoryImpExp.h"
#include "TalvexDomainObj.h"
#include "repository/fRepositorySelect.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

namespace {

// The six Demos of the shipped definition file, the SAP one first, with their sample sources; the walk
// switches from each to the next. In each, one application table gets rows in the walk's copy of the sample
// source (see AddApplicationRows), and the walk runs its commands on that table's row, so its source data is
// browsed, sorted and filtered; a list without that row is walked on its middle row.
struct TDemo
{
    const char* Name;
    const char* Source; // the sample source, in the Samples folder
};
const TDemo Demos[] = {{"Demo", "SAPSample.db"},
                       {"SAP BW Demo", "SAPBWSample.db"},
                       {"JD Edwards Demo", "JDE/JDESample.db"},
                       {"PeopleSoft Demo", "PSoftSample.db"},
                       {"Siebel Demo", "SiebelSample.db"},
                       {"E-Business Suite Demo", "EBSSample.db"}};

// Commands left out of the walk, by the window (any when empty) and their text, and why.
struct TLeftOut
{
    const char* Window;
    const char* Command;
    const char* Why;
};
const TLeftOut LeftOut[] = {
    {"", "Exit", "it ends the program, and with it the walk (its own test runs it)"},
    {"", "User Guide", "it opens the guide in the desktop's PDF viewer, a program outside this one"},
    {"frmRepositorySelect", "Open", "the walk switches the repository itself, at the end of each Demo"},
};

bool IsLeftOut(const QString& AWindow, const QString& AText)
{
    const QString t = QString(AText).remove(u'&').remove(QStringLiteral("...")).trimmed();
    for (const TLeftOut& l : LeftOut)
        if (t == QLatin1String(l.Command) && (!*l.Window || AWindow == QLatin1String(l.Window)))
            return true;
    return false;
}

// Commands whose purpose is to change the repository's rows; any other must leave them as they were.
const char* const Writers[] = {"New", "Delete", "Remove", "Add", "Rename", "Import", "Edit", "Insert", "Paste",
                               "Drop", "Extract", "Move", "Create Repository", "Save", "Include", "Exclude"};

// The repository tables a writing command may change, by a part of its text (the tables' names start so).
struct TWriterTables
{
    const char* Command;
    const char* Tables;
};
const TWriterTables WriterTables[] = {{"Subject Area", "DD_SUBJECTAREA"}};

// The error boxes that refuse SQL scripts, or the export of source data, for a table of another kind than a
// transparent or pool table (the Demos hold such tables): the program's own answer only where the table
// asked for is of such a kind (for the export of the full selection, a table of the list).
const char* const TableTypeRefusal = "supports Transparent and Pool SAP Tables";
const char* const ExportTableTypeRefusal = "Unsupported table type - must be a transparent table or pool table";

bool Writes(const QString& APath)
{
    for (const char* w : Writers)
        if (APath.contains(QRegularExpression(QStringLiteral("\\b") + QLatin1String(w) + QStringLiteral("\\b"))))
            return true;
    return false;
}

QString Plain(const QString& AText) { return QString(AText).remove(u'&').remove(QStringLiteral("...")).trimmed(); }

// What was shown, and what went wrong, in the walk's order.
struct TWalkRecord
{
    QStringList Shown;
    QStringList Faults;
    QString Where; // the command running now
    bool ExpectRefusal = false; // a criterion the field refuses is being typed
    int Refusals = 0;           // the boxes that refused a criterion so far
    int Declined = 0; // questions answered No or Cancel so far
    int Dialogs = 0;  // modal windows shown so far
    void Fault(const QString& AText)
    {
        Faults << Where + QStringLiteral(": ") + AText;
        Note(QStringLiteral("FAULT ") + Faults.back());
    }
    // With TALVEX_WALK_LOG set, the walk is told as it goes.
    void Note(const QString& AText)
    {
        Shown << AText;
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        if (!qEnvironmentVariableIsEmpty("TALVEX_WALK_LOG"))
            std::fprintf(stderr, "walk: %6.1f %s\n", double(clock.elapsed()) / 1000, qPrintable(AText));
    }
};

// Message boxes answered as a careful user answers them: No or Cancel to a question, Ok to the rest.
class TWalkMessageBoxes : public TMessageBoxServiceKW
{
public:
    // AOtherTableType answers whether the table the user asked for is neither a transparent nor a pool table.
    TWalkMessageBoxes(TWalkRecord& ARecord, std::function<bool(bool AAnyListed)> AOtherTableType)
        : FRecord(ARecord), FOtherTableType(std::move(AOtherTableType))
    {
    }
    int Show(const TMessageBoxRequestKW& r) override
    {
        FRecord.Note(QStringLiteral("box: ") + r.Text);
        const bool refusal = r.Text.contains(QLatin1String("is not a search value")) ||
                             r.Text.contains(QLatin1String("it cannot be searched for"));
        if (refusal) {
            // Told where the walk types it, never again once it is taken back.
            ++FRecord.Refusals;
            if (!FRecord.ExpectRefusal)
                FRecord.Fault(QStringLiteral("a criterion is refused where none was typed (one taken back, or of a closed window): \"") + r.Text + u'"');
        } else if (r.Kind == TMsgDlgTypeKW::mtError &&
            !(r.Text.contains(QLatin1String(TableTypeRefusal)) && FOtherTableType(false)) &&
            !(r.Text.contains(QLatin1String(ExportTableTypeRefusal)) &&
              FOtherTableType(FRecord.Where.contains(QLatin1String("(Full Selection)")))))
            FRecord.Fault(QStringLiteral("error box \"") + r.Text + u'"');
        for (int b : {mrCancel, mrNo})
            if (r.Buttons.contains(b)) {
                ++FRecord.Declined;
                return b;
            }
        return r.EscapeButton;
    }

private:
    TWalkRecord& FRecord;
    std::function<bool(bool)> FOtherTableType;
};

class UserWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The shipped definition file with its Demo repositories and connection definitions, copied, so the
        // walk fills and changes its own copies; the sample sources beside the program are only read.
        const QDir bin(QCoreApplication::applicationDirPath());
        const QDir dir(FDir.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("Demo")));
        ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Talvex.ini")), dir.filePath(QStringLiteral("Talvex.ini"))));
        for (const QString& udl : bin.entryList({QStringLiteral("*.udl")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin.filePath(udl), dir.filePath(udl)));
        for (const QString& db : QDir(bin.filePath(QStringLiteral("Demo"))).entryList({QStringLiteral("*.sqlite")}))
            ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Demo/") + db), dir.filePath(QStringLiteral("Demo/") + db)));
        // The sample sources are copied too: the walk adds rows of an application table to each.
        for (const QString& sub : {QStringLiteral("Samples"), QStringLiteral("Samples/JDE")}) {
            ASSERT_TRUE(dir.mkpath(sub));
            for (const QString& f : QDir(bin.filePath(sub)).entryList(QDir::Files)) {
                ASSERT_TRUE(QFile::copy(bin.filePath(sub + u'/' + f), dir.filePath(sub + u'/' + f)));
                QFile(dir.filePath(sub + u'/' + f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
        }
        for (const QString& f : dir.entryList({QStringLiteral("*.udl"), QStringLiteral("Demo/*")}, QDir::Files))
            QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The connection definitions name their samples by a path in the program's folder: here the copies.
        for (const QString& udl : dir.entryList({QStringLiteral("*.udl")}, QDir::Files)) {
            QFile file(dir.filePath(udl));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            ASSERT_TRUE(text.contains(QLatin1String("Data Source=Samples/"))) << udl.toStdString();
            text.replace(QLatin1String("Data Source=Samples/"), QStringLiteral("Data Source=") + dir.filePath(QStringLiteral("Samples/")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("\xFF\xFE", 2); // the byte order mark the reading dropped
            file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        qputenv("TEMP", QFile::encodeName(FDir.path()));
        {
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.WriteString("Pref", "RepoIniFileName", dir.filePath(QStringLiteral("Talvex.ini")));
            reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
            reg.WriteString("Pref", "LastRepoSettingIniFileSectionName", "");
            reg.WriteBool("Pref", "GUI_QuestionBeforeClose", false);
        }
        FBoxes = S_SetMessageBoxService(std::make_unique<TWalkMessageBoxes>(FRecord, [this](bool AAnyListed) { return OtherTableType(AAnyListed); }));
        FModal = S_SetModalRunner([this](QDialog& d) { return RunModal(d); });
        FFiles = S_SetFileDialogRunner([this](const TFileDialogRequestKW& r) -> std::optional<QString> {
            FRecord.Note(QStringLiteral("file dialog: ") + r.Title);
            if (r.Kind != TFileDialogKindKW::fdkSave)
                return std::nullopt;
            return QDir(FDir.path()).filePath(QStringLiteral("out%1").arg(++FFileNo) +
                                              (r.DefaultExt.isEmpty() ? QString() : u'.' + r.DefaultExt));
        });
        FExceptions = GuardedApplication::SetExceptionHandler(
            [this](const std::exception& e) { FRecord.Fault(QStringLiteral("exception ") + QString::fromUtf8(e.what())); });

        FActions = std::make_unique<TdmFrmTalvexActions>();
        InstallProgramWindows(*FActions);
        FData = std::make_unique<TdmFrmTalvex>(&Application());
        FData->DataModuleCreate();
        FMain = std::make_unique<TfrmMain>(*FActions);
        S_FitWindowToScreen(*FMain);
        FMain->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != FMain.get() && w->isVisible() && !qobject_cast<QMenu*>(w))
                w->close();
        Settle();
        FMain.reset();
        FData.reset();
        FActions.reset();
        Settle();
        GuardedApplication::SetExceptionHandler(std::move(FExceptions));
        S_SetFileDialogRunner(std::move(FFiles));
        S_SetModalRunner(std::move(FModal));
        S_SetMessageBoxService(std::move(FBoxes));
        qunsetenv("TEMP");
    }
    static TApplicationSkemaKW& Application()
    {
        static TApplicationSkemaKW app;
        return app;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // Whether the model overview's current table, the one its commands act on, is of another kind than a
    // transparent or pool table, by its row in the repository; with AAnyListed, any table of the repository
    // (the list of the full selection shows them all).
    bool OtherTableType(bool AAnyListed) const
    {
        auto* overview = dynamic_cast<TfrmSelect*>(FActions->GetFirstFormOfClass(QStringLiteral("TfrmSelect")));
        if (!overview)
            return false;
        TADxQueryKW q;
        q.SetConnection(&FData->dbRepo());
        q.SetSQLText(AAnyListed ? QStringLiteral("SELECT DISTINCT DD_TABLETYPE FROM DD_TABLE")
                                : QStringLiteral("SELECT DD_TABLETYPE FROM DD_TABLE WHERE DD_TABLENAME = :NAME"));
        if (!AAnyListed)
            q.ParamByName(QStringLiteral("NAME")).Value = RowKey(*overview->Grid(TSelectPageKW::Tables));
        for (q.Open(); !q.Eof(); q.Next())
            if (!IsPhysicalOrPoolTableType(TDD_TableType_Enum::StringToType(q.Fields()[0].AsString())))
                return true;
        return false;
    }

    // ---- the application table ------------------------------------------------------------------------
    // The Demo's application table: the physical table of its repository with the most kinds of columns (a
    // date, a date-time, a number, a text, as its ERP has them), given rows in the walk's copy of the sample
    // source: six rows, the last with NULL in every column but the key, beside any rows the sample holds.
    // Answers the table's name in the repository.
    QString AddApplicationRows(const QString& ASource)
    {
        TADxQueryKW pick;
        pick.SetConnection(&FData->dbRepo());
        pick.SetSQLText(QStringLiteral(
            "SELECT t.DD_TABLENAME, t.DD_TABLETYPE, COALESCE(NULLIF(t.PHYSICAL_TABLENAME, ''), t.DD_TABLENAME), "
            "COUNT(DISTINCT CASE WHEN d.DD_DATATYPE IN ('D', 'DS') THEN 1 WHEN d.DD_DATATYPE IN ('DT', 'DX') THEN 2 "
            "WHEN d.DD_DATATYPE IN ('N', 'NS', 'I1', 'I2', 'I4', 'I8', 'FL', 'FS', 'FD') THEN 3 "
            "WHEN d.DD_DATATYPE IN ('S', 'SF', 'US') THEN 4 END) AS KINDS "
            "FROM DD_TABLE t JOIN DD_FIELD f ON f.DD_TABLENAME = t.DD_TABLENAME "
            "JOIN DD_DOMAIN d ON d.DD_DOMAINNAME = f.DD_DOMAINNAME GROUP BY t.DD_TABLENAME "
            "ORDER BY KINDS DESC, t.DD_TABLENAME"));
        pick.Open();
        QString table, physical;
        for (; !pick.Eof() && table.isEmpty(); pick.Next())
            if (IsPhysicalDBTableType(TDD_TableType_Enum::StringToType(pick.Fields()[1].AsString()))) {
                table = pick.Fields()[0].AsString();
                physical = pick.Fields()[2].AsString();
            }
        EXPECT_FALSE(table.isEmpty()) << "no physical table in " << ASource.toStdString();
        if (table.isEmpty())
            return {};
        struct TColumn
        {
            QString Name, Type;
            int Length;
            bool Key;
        };
        std::vector<TColumn> columns;
        TADxQueryKW fields;
        fields.SetConnection(&FData->dbRepo());
        fields.SetSQLText(QStringLiteral("SELECT f.DD_FIELDNAME, d.DD_DATATYPE, d.DATA_LENGTH, f.KEY_FLAG FROM DD_FIELD f "
                                         "LEFT JOIN DD_DOMAIN d ON d.DD_DOMAINNAME = f.DD_DOMAINNAME "
                                         "WHERE f.DD_TABLENAME = :T ORDER BY f.POSIT"));
        fields.ParamByName(QStringLiteral("T")).Value = table;
        fields.Open();
        for (; !fields.Eof(); fields.Next())
            columns.push_back({fields.Fields()[0].AsString(), fields.Fields()[1].AsString().trimmed(),
                               fields.Fields()[2].AsString().toInt(), fields.Fields()[3].AsString().trimmed() == u'X'});
        const QString name = QStringLiteral("walk-source");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(FDir.path()).filePath(QStringLiteral("Samples/") + ASource));
            EXPECT_TRUE(db.open());
            const auto quoted = [](const QString& AName) { return u'"' + QString(AName).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
            QSqlQuery q(db);
            QStringList defs;
            for (const TColumn& c : columns)
                defs << quoted(c.Name);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(physical), defs.join(u','))))
                << q.lastError().text().toStdString();
            // The sample's own table may hold fewer columns than the dictionary declares.
            QSet<QString> present;
            EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(physical))));
            while (q.next())
                present.insert(q.value(1).toString());
            for (int row = 0; row < 6; ++row) {
                QStringList names, values;
                for (const TColumn& c : columns) {
                    if (!present.contains(c.Name))
                        continue;
                    names << quoted(c.Name);
                    values << (row == 5 && !c.Key ? QStringLiteral("NULL") : u'\'' + Value(c.Type, c.Length, row) + u'\'');
                }
                EXPECT_TRUE(q.exec(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                       .arg(quoted(physical), names.join(u','), values.join(u','))))
                    << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        FRecord.Note(QStringLiteral("application table: ") + table);
        return table;
    }
    // A value of the kind, within its length, different in each row.
    static QString Value(const QString& AType, int ALength, int ARow)
    {
        const QString day = QStringLiteral("2023-07-0%1").arg(ARow + 1);
        if (AType == u'D')
            return day;
        if (AType == QLatin1String("DS"))
            return QString(day).remove(u'-');
        if (AType == QLatin1String("DT"))
            return day + QStringLiteral(" 10:15:00");
        if (AType == QLatin1String("DX"))
            return QString(day).remove(u'-') + QStringLiteral("101500");
        if (AType == u'T')
            return QStringLiteral("10:15:0%1").arg(ARow);
        if (AType == QLatin1String("TS"))
            return QStringLiteral("10150%1").arg(ARow);
        if (QStringList{"N", "NS", "I1", "I2", "I4", "I8", "FL", "FS", "FD"}.contains(AType))
            return QString::number(ARow + 1);
        const QString text = QString(QChar(u'A' + ARow)) + QStringLiteral("%1 walk").arg(ARow);
        return ALength > 0 ? text.left(ALength) : text;
    }

    // ---- the repository's rows -------------------------------------------------------------------------
    // What tells whether any row of the repository can have changed since a look: on SQLite, the rows the
    // connection inserted, updated or deleted (triggers' rows too, and those taken back), the commits of every
    // other connection to the file, and the tables' definitions (a table dropped and made anew changes no row
    // count); the connection opened again (another file, another handle) is another stamp. Elsewhere none.
    struct TRowsStamp
    {
        const DacConnection* Connection = nullptr;
        quint64 Generation = 0;
        qint64 Changes = 0, DataVersion = 0, SchemaVersion = 0, TempSchemaVersion = 0;
        bool operator==(const TRowsStamp&) const = default;
    };
    std::optional<TRowsStamp> RowsStamp() const
    {
        DacConnection& c = FData->dbRepo().Dac();
        if (!DacSQLiteCursor::Handle(c))
            return std::nullopt;
        const auto one = [&c](const char* ASql) {
            DacSQLiteCursor q(c, QString::fromLatin1(ASql));
            return q.Next() ? q.Int64(0) : -1;
        };
        return TRowsStamp{&c, c.Generation(), one("SELECT total_changes()"), one("PRAGMA main.data_version"),
                          one("PRAGMA main.schema_version"), one("PRAGMA temp.schema_version")};
    }
    // A digest of each repository table's rows. The tables are read whole only where something may have
    // written since the last reading; else that reading's digests stand.
    using TRows = std::map<QString, QByteArray>;
    TRows RepositoryRows() const
    {
        if (!FData->dbRepo().Connected())
            return {};
        // Taken before the reading: a write during it is a change at the next look.
        const std::optional<TRowsStamp> stamp = RowsStamp();
        if (stamp && FRowsStamp == stamp)
            return FLastRows;
        TRows out;
        for (const QString& t : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            TADxQueryKW q;
            q.SetConnection(&FData->dbRepo());
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + t);
            q.Open();
            QStringList rows;
            for (; !q.Eof(); q.Next()) {
                QString row;
                for (int i = 0; i < q.Fields().Count(); ++i)
                    row += q.Fields()[i].AsString() + u'\x1f';
                rows << row;
            }
            rows.sort();
            hash.addData(rows.join(u'\n').toUtf8());
            out[t] = hash.result();
        }
        FRowsStamp = stamp;
        FLastRows = out;
        return out;
    }
    // The tables whose rows differ.
    static QStringList Changed(const TRows& ABefore, const TRows& AAfter)
    {
        QStringList out;
        for (const auto& [table, digest] : AAfter)
            if (!ABefore.count(table) || ABefore.at(table) != digest)
                out << table;
        return out;
    }
    // Runs a command between two looks at the repository's rows: one that does not write leaves them as they
    // were. A writing command run inside it (from a window it opened) moves the first look to after that one.
    // Answers whether a writing command ran, the command itself or one inside it.
    bool WithRowsCheck(const QString& ACommand, const std::function<void()>& ARun)
    {
        TRows before = RepositoryRows();
        const int writers = FWriters, declined = FRecord.Declined, dialogs = FRecord.Dialogs;
        FBaselines.push_back(&before);
        ARun();
        FBaselines.pop_back();
        if (Writes(ACommand)) {
            ++FWriters;
            const TRows now = RepositoryRows();
            // A writer writes what it says and no more: nothing where its question was declined, and only
            // the tables of what its text names.
            const QStringList changed = Changed(before, now);
            if (!changed.isEmpty() && FRecord.Declined > declined && FRecord.Dialogs == dialogs)
                FRecord.Fault(QStringLiteral("declined, it changed the rows of ") + changed.join(QStringLiteral(", ")));
            for (const TWriterTables& w : WriterTables)
                if (Plain(ACommand).contains(QLatin1String(w.Command)))
                    for (const QString& t : changed)
                        if (!t.startsWith(QLatin1String(w.Tables)))
                            FRecord.Fault(QStringLiteral("it changed the rows of ") + t);
            for (TRows* b : FBaselines)
                *b = now;
            return true;
        }
        const TRows after = RepositoryRows();
        if (after != before)
            FRecord.Fault(QStringLiteral("the repository's rows changed in ") +
                          Changed(before, after).join(QStringLiteral(", ")));
        return FWriters != writers;
    }

    // ---- modal windows ---------------------------------------------------------------------------------
    int RunModal(QDialog& d)
    {
        const QString name = ClassOf(d);
        FModalOpen << &d;
        struct TDone
        {
            QList<QWidget*>& List;
            QWidget* W;
            ~TDone() { List.removeAll(W); }
        } done{FModalOpen, &d};
        ++FRecord.Dialogs;
        FRecord.Note(QStringLiteral("dialog: ") + name + QStringLiteral(" \"") + d.windowTitle() + u'"');
        d.show();
        QApplication::processEvents();
        if (auto* sort = dynamic_cast<TfrmGridSortKW*>(&d)) {
            // The user takes the first field into the sort and confirms.
            if (sort->lvFields->topLevelItemCount() > 0)
                sort->MoveItem(sort->lvFields->topLevelItem(0));
            ++FSortsAccepted;
            if (QAbstractButton* ok = Button(d, {"Ok"}))
                ok->click();
            else
                d.accept();
            return d.result();
        }
        if (qobject_cast<QFileDialog*>(&d)) {
            // A file dialog of the toolkit's own (the process log's "Save History to file"): cancelled, as
            // the walk cannot answer it as it answers the program's file dialogs.
            d.reject();
            return d.result();
        }
        if (auto* options = dynamic_cast<TfrmExportDataSetOptionsKW*>(&d)) {
            // The user keeps the defaults, but for the folder of the file, and starts the export.
            FExportFile.clear();
            if (options->rbExportToFile->isChecked() && options->edtFileName->isVisibleTo(&d))
                if (auto* edit = LineEdit(*options->edtFileName)) {
                    const QString name = QFileInfo(edit->text()).fileName();
                    const QDir dir(QDir(FDir.path()).filePath(QStringLiteral("exports")));
                    EXPECT_TRUE(dir.mkpath(QStringLiteral(".")));
                    FExportFile = dir.filePath(name.isEmpty() ? QStringLiteral("export.txt") : name);
                    QFile::remove(FExportFile);
                    edit->setText(FExportFile);
                }
            FRecord.Note(QStringLiteral("export to ") + (FExportFile.isEmpty() ? QStringLiteral("the clipboard") : FExportFile));
            options->btnOK->click();
            if (d.isVisible())
                FRecord.Fault(QStringLiteral("the export options' Ok left them standing"));
            return d.result();
        }
        if (auto* batch = dynamic_cast<TfrmBatchExportProps*>(&d)) {
            // The batch's files go to the walk's folder.
            const QDir dir(QDir(FDir.path()).filePath(QStringLiteral("batch")));
            EXPECT_TRUE(dir.mkpath(QStringLiteral(".")));
            if (auto* edit = LineEdit(*batch->edtFlatFileBatchPath))
                edit->setText(dir.path());
            if (QPushButton* ok = batch->buttons->button(QDialogButtonBox::Ok))
                ok->click();
            return d.result();
        }
        if (auto* results = dynamic_cast<TfrmProcessLogKW*>(&d); results && !FExportFile.isEmpty()) {
            // While the results stand, the file holds every record they tell.
            CheckExportFile(*results);
            FExportFile.clear();
        }
        if (auto* wizard = dynamic_cast<TfrmExtractWizard*>(&d); wizard && !FWalkedClasses.count(name)) {
            FWalkedClasses.insert(name);
            WalkExtractWizard(*wizard, name);
            CloseDialog(d, name);
            return d.result();
        }
        if (auto* search = dynamic_cast<TfrmSelectQBEBaseKW*>(&d); search && FCriteriaRows) {
            FCriteriaRows = false;
            return TwoCriteriaRows(*search);
        }
        if (auto* manager = dynamic_cast<TfrmRepositorySelect*>(&d); manager && !FSwitchTo.isEmpty()) {
            const QList<QTreeWidgetItem*> items = manager->lvRepository->findItems(FSwitchTo, Qt::MatchExactly, 0);
            EXPECT_EQ(items.size(), 1) << FSwitchTo.toStdString();
            if (!items.isEmpty())
                manager->lvRepository->setCurrentItem(items.first());
            manager->btnOpen->click();
            return d.result();
        }
        if (FDepth < 3 && !FWalkedClasses.count(name)) {
            FWalkedClasses.insert(name);
            ++FDepth;
            WalkContent(d, name);
            --FDepth;
        }
        CloseDialog(d, name);
        return d.result();
    }
    // A further criteria row: in its type's cell, which offers a list, the list opened with Alt+Down, an item
    // chosen with the arrow keys and Return, the cell left with Tab: the cell keeps the item. The item is taken
    // out again afterwards: the rows' cells of one column are compared together, so a type would narrow what
    // the names' rows find.
    void ChooseFromACriteriaList(TDBGridKW& AGrid, int ARow)
    {
        AGrid.setFocus();
        QTest::keyClick(&AGrid, Qt::Key_Down);
        QApplication::processEvents();
        if (AGrid.model()->rowCount() <= ARow)
            return; // told by the names' rows already
        for (int c = 0; c < AGrid.model()->columnCount(); ++c) {
            const db::Field* field = AGrid.Model().FieldOfColumn(c);
            if (AGrid.horizontalHeader()->isSectionHidden(c) || !field || !field->FieldName().endsWith(QLatin1String("TYPE")))
                continue;
            const QModelIndex cell = AGrid.model()->index(ARow, c);
            AGrid.setCurrentIndex(cell);
            AGrid.scrollTo(cell);
            QTest::mouseClick(AGrid.viewport(), Qt::LeftButton, Qt::NoModifier, AGrid.visualRect(cell).center());
            QApplication::processEvents();
            QComboBox* list = nullptr;
            for (QComboBox* b : AGrid.viewport()->findChildren<QComboBox*>())
                if (b->isVisible() && b->count() > 0)
                    list = b;
            if (!list) {
                FRecord.Fault(QStringLiteral("the criteria cell of ") + field->FieldName() + QStringLiteral(" offers no list"));
                return;
            }
            const QString title = AGrid.model()->headerData(c, Qt::Horizontal).toString();
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            QApplication::processEvents();
            if (!list->view()->isVisible()) {
                FRecord.Fault(QStringLiteral("Alt+Down in the criteria cell \"") + title + QStringLiteral("\" opens no list"));
                return;
            }
            QTest::keyClick(list->view(), Qt::Key_Down);
            QTest::keyClick(list->view(), Qt::Key_Return);
            QApplication::processEvents();
            const QString chosen = list->currentText();
            QTest::keyClick(list, Qt::Key_Tab);
            QApplication::processEvents();
            const QString shown = AGrid.model()->index(ARow, c).data().toString();
            if (chosen.isEmpty() || !shown.contains(chosen))
                FRecord.Fault(QStringLiteral("the criteria cell \"") + title + QStringLiteral("\" shows \"") + shown +
                              QStringLiteral("\" after \"") + chosen + QStringLiteral("\" was chosen from its list"));
            if (db::DataSet* rows = AGrid.DataSet()) {
                rows->Edit();
                AGrid.Model().FieldOfColumn(c)->Clear();
                rows->Post();
            }
            QApplication::processEvents();
            return;
        }
    }
    // The Extended Filter of the advanced search: a name in its first criteria row, Down onto a second row,
    // another name there, Ok: the overview lists the rows of both.
    int TwoCriteriaRows(TfrmSelectQBEBaseKW& ASearch)
    {
        const QString where = FRecord.Where;
        FRecord.Where = where + QStringLiteral(" > Extended Filter");
        TDBGridKW* grid = nullptr;
        for (TDBGridKW* g : Children<TDBGridKW>(ASearch))
            if (g->objectName() == QLatin1String("grdCriterias"))
                grid = g;
        if (!grid) {
            FRecord.Fault(QStringLiteral("no criteria grid"));
            ASearch.reject();
            return ASearch.result();
        }
        for (QWidget* p = grid; p; p = p->parentWidget())
            if (ASearch.PageControl->indexOf(p) >= 0)
                ASearch.PageControl->setCurrentWidget(p);
        QApplication::processEvents();
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount() && column < 0; ++c) {
            grid->setCurrentIndex(grid->model()->index(0, c));
            if (grid->SelectedField() && grid->SelectedField()->FieldName().endsWith(QLatin1String("NAME")))
                column = c;
        }
        const QStringList names = FCriteriaNames;
        for (int row = 0; row < names.size() && column >= 0; ++row) {
            if (row > 0) {
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Down);
                QApplication::processEvents();
                if (grid->model()->rowCount() <= row) {
                    FRecord.Fault(QStringLiteral("Down on the last criteria row makes no row %1").arg(row + 1));
                    break;
                }
            }
            const QModelIndex cell = grid->model()->index(row, column);
            grid->setCurrentIndex(cell);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
            QApplication::processEvents();
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
            if (!editor) {
                FRecord.Fault(QStringLiteral("the criteria row %1 takes no typing").arg(row + 1));
                break;
            }
            editor->selectAll();
            QTest::keyClicks(editor, names[row]);
            QTest::keyClick(editor, Qt::Key_Tab); // Return would be the dialog's Ok
            QApplication::processEvents();
        }
        if (column >= 0)
            ChooseFromACriteriaList(*grid, int(names.size()));
        if (QAbstractButton* ok = Button(ASearch, {"Ok"}))
            ok->click();
        else
            ASearch.accept();
        QApplication::processEvents();
        FRecord.Where = where;
        return ASearch.result();
    }
    // The extraction wizard page by page with Next, up to the page that starts the extraction (which the walk
    // leaves alone): each page's lists with their popup commands, after each of which Next is enabled
    // exactly when a step is checked; the source page's test of the connection; the languages page's "Set as
    // Default Language", after which Return goes on as Next does; then Back to the first page.
    void WalkExtractWizard(TfrmExtractWizard& AWizard, const QString& AName)
    {
        const QPointer<TfrmExtractWizard> w(&AWizard);
        const QString where = FRecord.Where;
        const auto anyChecked = [&] {
            for (int i = 0; i < AWizard.clbSteps->count(); ++i)
                if (AWizard.clbSteps->item(i)->checkState() == Qt::Checked)
                    return true;
            return false;
        };
        for (int page = 0; w && page < AWizard.pcPages->count(); ++page) {
            if (AWizard.btnStartExtract->isVisibleTo(&AWizard))
                break;
            FRecord.Where = where + QStringLiteral(" > page %1").arg(AWizard.pcPages->currentIndex() + 1);
            FRecord.Note(QStringLiteral("page: ") + FRecord.Where);
            if (AWizard.btnTestConnection->isVisibleTo(&AWizard) && AWizard.btnTestConnection->isEnabled())
                AWizard.btnTestConnection->click();
            for (QListWidget* list : {AWizard.clbSteps, AWizard.clbLanguages}) {
                if (!w || !list->isVisibleTo(&AWizard) || list->count() == 0)
                    continue;
                // Twice over, so that each command runs after each other one.
                const QStringList paths = PopupPaths(*list);
                for (const QString& path : paths + paths) {
                    if (!w)
                        return;
                    RunPopupItem(AWizard, AName, *list, path);
                    // Next may wait for another reason, which it names; never for a step while one is checked.
                    const bool noStep = !AWizard.btnNext->isEnabled() && AWizard.lblNextHint &&
                                        AWizard.lblNextHint->text().contains(QLatin1String("at least one extraction step"), Qt::CaseInsensitive);
                    if (w && list == AWizard.clbSteps &&
                        ((AWizard.btnNext->isEnabled() && !anyChecked()) || (noStep && anyChecked())))
                        FRecord.Fault(QStringLiteral("after \"") + path + QStringLiteral("\" Next is ") +
                                      (AWizard.btnNext->isEnabled() ? QStringLiteral("enabled without") : QStringLiteral("disabled with")) +
                                      QStringLiteral(" a checked step"));
                }
            }
            if (!w)
                return;
            // The walk goes on with every step checked.
            if (AWizard.clbSteps->isVisibleTo(&AWizard) && !anyChecked())
                RunPopupItem(AWizard, AName, *AWizard.clbSteps, QStringLiteral("Select All"));
            if (!w)
                return;
            const int shown = AWizard.pcPages->currentIndex();
            if (AWizard.btnLangSetAsDefault->isVisibleTo(&AWizard) && AWizard.btnLangSetAsDefault->isEnabled() &&
                AWizard.btnNext->isEnabled()) {
                AWizard.btnLangSetAsDefault->click();
                QApplication::processEvents();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &AWizard, Qt::Key_Return);
                QApplication::processEvents();
                if (w && AWizard.pcPages->currentIndex() <= shown)
                    FRecord.Fault(QStringLiteral("after \"Set as Default Language\" Return does not go on to the next page"));
                if (w && AWizard.pcPages->currentIndex() != shown)
                    continue;
            }
            if (!w || !AWizard.btnNext->isEnabled())
                break;
            AWizard.btnNext->click();
            QApplication::processEvents();
            if (w && AWizard.pcPages->currentIndex() == shown)
                break;
        }
        while (w && AWizard.btnBack->isEnabled() && AWizard.btnBack->isVisibleTo(&AWizard)) {
            const int shown = AWizard.pcPages->currentIndex();
            AWizard.btnBack->click();
            QApplication::processEvents();
            if (w && AWizard.pcPages->currentIndex() == shown)
                break;
        }
        FRecord.Where = where;
    }
    static QLineEdit* LineEdit(QWidget& AEdit)
    {
        auto* edit = qobject_cast<QLineEdit*>(&AEdit);
        return edit ? edit : AEdit.findChild<QLineEdit*>();
    }
    // The export's file, read while its results stand: as many lines as records written, and a header line
    // where the file has one.
    void CheckExportFile(TfrmProcessLogKW& AResults)
    {
        qint64 written = -1;
        static const QRegularExpression count(QStringLiteral("^(\\d+) records written$"));
        for (const TProcessLogRecordKW& r : AResults.HistoryRecords())
            if (const QRegularExpressionMatch m = count.match(r.LogText.trimmed()); m.hasMatch())
                written = m.captured(1).toLongLong();
        if (written < 0)
            return; // the export failed and says so
        QFile file(FExportFile);
        if (!file.open(QIODevice::ReadOnly)) {
            FRecord.Fault(QStringLiteral("the results tell %1 records while there is no file %2").arg(written).arg(FExportFile));
            return;
        }
        const QByteArray text = file.readAll();
        const qint64 lines = text.count('\n') + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
        FRecord.Note(QStringLiteral("export file: %1 lines for %2 records").arg(lines).arg(written));
        if (lines < written || lines > written + 2)
            FRecord.Fault(QStringLiteral("the results tell %1 records while %2 holds %3 lines")
                              .arg(written)
                              .arg(FExportFile)
                              .arg(lines));
    }
    void CloseDialog(QDialog& d, const QString& AName)
    {
        const QPointer<QDialog> guard(&d);
        const int way = FDialogCloseWay++ % 3;
        if (way == 0) {
            if (QAbstractButton* b = CloseButton(d))
                b->click();
            else
                d.reject();
        } else if (way == 1) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
            // A window without a Cancel button is not closed by Escape: its title bar's close closes it.
            if (guard && guard->isVisible() && !Button(d, {"Cancel", "Close"}))
                d.close();
        } else {
            d.close();
        }
        QApplication::processEvents();
        if (guard && guard->isVisible()) {
            FRecord.Fault(QStringLiteral("the dialog ") + AName + QStringLiteral(" stays open after ") +
                          QStringList{"its Cancel button", "Escape", "the title bar's close"}[way]);
            guard->reject();
        }
    }
    // The button a user closes a window with: Close, else Cancel.
    static QAbstractButton* CloseButton(QWidget& AWindow) { return Button(AWindow, {"Close", "Cancel", "Ok"}); }
    // The first shown and enabled button with one of the captions, in their order.
    static QAbstractButton* Button(QWidget& AWindow, std::initializer_list<const char*> ACaptions)
    {
        const QList<QAbstractButton*> buttons = AWindow.findChildren<QAbstractButton*>();
        for (const char* caption : ACaptions)
            for (QAbstractButton* b : buttons)
                if (Plain(b->text()).compare(QLatin1String(caption), Qt::CaseInsensitive) == 0 &&
                    b->isVisibleTo(&AWindow) && b->isEnabled())
                    return b;
        return nullptr;
    }
    static QString ClassOf(const QWidget& AWindow)
    {
        const QString n = AWindow.objectName();
        return n.isEmpty() ? QString::fromLatin1(typeid(AWindow).name()) : n;
    }

    // ---- windows ---------------------------------------------------------------------------------------
    // The windows standing now: the MDI children and the top-level windows but the main one.
    QList<QPointer<QWidget>> Standing() const
    {
        QList<QPointer<QWidget>> out;
        for (QMdiSubWindow* sub : FMain->MDIChildren())
            if (sub->widget())
                out << QPointer<QWidget>(sub->widget());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != FMain.get() && w->isVisible() && !qobject_cast<QMenu*>(w) && !FModalOpen.contains(w))
                out << QPointer<QWidget>(w);
        return out;
    }
    QList<QPointer<QWidget>> NewWindows(const QList<QPointer<QWidget>>& ABefore) const
    {
        QList<QPointer<QWidget>> out;
        for (const QPointer<QWidget>& w : Standing())
            if (!ABefore.contains(w))
                out << w;
        return out;
    }
    // Walks a window once per class and repository, then closes it the next way.
    void WalkAndClose(QWidget* AWindow)
    {
        const QPointer<QWidget> w(AWindow);
        const QString name = ClassOf(*AWindow);
        FRecord.Note(QStringLiteral("window: ") + name + QStringLiteral(" \"") + AWindow->windowTitle() + u'"');
        // Once per class and kind of object, the kind its title names last in parentheses ("(SAP pool table)").
        const QString title = AWindow->windowTitle();
        const QString kind = title.endsWith(u')') ? title.mid(title.lastIndexOf(u'(')) : QString();
        if (FDepth < 4 && !FWalkedClasses.count(name + kind)) {
            FWalkedClasses.insert(name + kind);
            ++FDepth;
            WalkContent(*AWindow, name);
            --FDepth;
        }
        if (w)
            CloseWindow(w, name);
    }
    // By turns its Close (or Cancel) button, its title bar's close, and Window > Close All; Close All only
    // where the window is the only one open, as it closes the others too.
    void CloseWindow(const QPointer<QWidget>& w, const QString& AName)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        const QPointer<QMdiSubWindow> frame(sub);
        int way = FWindowCloseWay++ % 3;
        if (way == 0 && !CloseButton(*w))
            way = 1;
        if (way == 2 && (!sub || FMain->MDIChildCount() > 1))
            way = 1;
        const QString how = QStringList{"its Close button", "the title bar's close", "Window > Close All"}[way];
        if (way == 0)
            CloseButton(*w)->click();
        else if (way == 1)
            sub ? sub->close() : w->close();
        else
            FActions->actWindow_CloseAll->trigger();
        Settle();
        if ((w && w->isVisible()) || (frame && frame->isVisible())) {
            FRecord.Fault(QStringLiteral("the window ") + AName + QStringLiteral(" stays open after ") + how);
            if (frame)
                delete frame.data();
            else if (w)
                delete w.data();
            Settle();
        }
    }

    // What a window holds: its rows (a search where it lists nothing yet), its grids' titles and sorts, its
    // filters, and its popup menus on a row.
    void WalkContent(QWidget& AWindow, const QString& AName)
    {
        const QPointer<QWidget> w(&AWindow);
        CheckButtonsShowSomething(AWindow);
        if (auto* overview = dynamic_cast<TfrmSelect*>(&AWindow))
            SearchAll(*overview);
        if (!w)
            return;
        TWalked walked;
        WalkGrids(AWindow, walked);
        if (w)
            WalkPopups(AWindow, AName, walked);
        if (w)
            WalkPages(AWindow, AName, walked);
        // The filters last: a criterion may leave a list without rows.
        if (w)
            WalkFilters(AWindow);
    }
    // A button that shows neither a text nor a picture cannot be told from an empty box: on a desktop whose
    // icon theme lacks its icon it must still show the program's own one (the walk runs without any theme).
    void CheckButtonsShowSomething(QWidget& AWindow)
    {
        for (QAbstractButton* b : AWindow.findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&AWindow) || (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)))
                continue;
            const auto* tool = qobject_cast<QToolButton*>(b);
            if (!b->text().remove(u'&').trimmed().isEmpty() || !b->icon().isNull() ||
                (tool && tool->arrowType() != Qt::NoArrow) || (tool && tool->defaultAction() && !tool->defaultAction()->icon().isNull()))
                continue;
            FRecord.Fault(QStringLiteral("the button ") + (b->objectName().isEmpty() ? b->toolTip() : b->objectName()) +
                          QStringLiteral(" shows neither a text nor a picture"));
        }
    }
    // The lists and grids already walked in a window.
    struct TWalked
    {
        QList<QPointer<QObject>> Titles, Popups, Pages;
    };
    static bool Once(QList<QPointer<QObject>>& AWalked, QObject* AObject)
    {
        if (AWalked.contains(QPointer<QObject>(AObject)))
            return false;
        AWalked << QPointer<QObject>(AObject);
        return true;
    }
    // Every page of each page control of the window, and of the page controls its pages show, in turn: the
    // grids and lists a page shows are walked when it is shown, as a user sees them. The page shown first is
    // shown again at the end.
    void WalkPages(QWidget& AWindow, const QString& AName, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        const QString where = FRecord.Where;
        for (bool more = true; more && w;) {
            more = false;
            for (const QPointer<QTabWidget>& tabs : Pointers(AWindow.findChildren<QTabWidget*>())) {
                if (!w || !tabs || !tabs->isVisibleTo(&AWindow) || !Once(AWalked.Pages, tabs))
                    continue;
                more = true;
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count() && w && tabs; ++i) {
                    if (!tabs->isTabEnabled(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    FRecord.Where = where + QStringLiteral(" > page ") + Plain(tabs->tabText(i));
                    FRecord.Note(QStringLiteral("page: ") + FRecord.Where);
                    if (w)
                        WalkGrids(AWindow, AWalked);
                    if (w)
                        WalkPopups(AWindow, AName, AWalked);
                }
                if (w && tabs)
                    tabs->setCurrentIndex(shown);
                QApplication::processEvents();
            }
        }
        FRecord.Where = where;
    }
    static void SearchAll(TfrmSelect& AForm)
    {
        for (TSelectPageKW page : {TSelectPageKW::Tables, TSelectPageKW::Views, TSelectPageKW::DataElements,
                                   TSelectPageKW::Domains}) {
            AForm.SetActivePage(page);
            TSelectListsKW::SetCriterion(AForm.Lists().MainQBE(page), TSelectListsKW::NameField(page),
                                         TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
            AForm.Search(page);
        }
        AForm.SetActivePage(TSelectPageKW::Tables);
    }

    // Each title clicked twice (ascending, then descending), then the title menu's "Custom Sort..." with Ok.
    void WalkGrids(QWidget& AWindow, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<TDBGridKW>& grid : Pointers(Children<TDBGridKW>(AWindow))) {
            if (!w || !grid || !grid->isVisibleTo(&AWindow) || !grid->DataSet() || !grid->DataSet()->Active() ||
                !Once(AWalked.Titles, grid))
                continue;
            const QString where = FRecord.Where;
            QHeaderView* header = grid->horizontalHeader();
            FRecord.Note(QStringLiteral("titles of ") + grid->objectName());
            for (int v = 0; v < header->count() && grid; ++v) {
                const int logical = header->logicalIndex(v);
                if (header->isSectionHidden(logical))
                    continue;
                FRecord.Where = where + QStringLiteral(" > title ") +
                                grid->model()->headerData(logical, Qt::Horizontal).toString();
                for (int click = 0; click < 2 && grid; ++click) {
                    grid->scrollTo(grid->model()->index(0, logical));
                    const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                                    header->height() / 2);
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                    QApplication::processEvents();
                }
            }
            if (!grid)
                continue;
            FRecord.Where = where + QStringLiteral(" > Custom Sort");
            const int before = FSortsAccepted;
            QMenu* titles = grid->ToolPopup();
            QAction* custom = FindAction(*titles, QStringLiteral("Custom Sort"));
            if (custom && custom->isEnabled()) {
                custom->trigger();
                QApplication::processEvents();
                if (grid && FSortsAccepted == before)
                    FRecord.Fault(QStringLiteral("\"Custom Sort...\" showed no sort dialog"));
            }
            FRecord.Where = where;
        }
    }
    // The widgets of a class of ours (which has no meta object of its own) inside a window.
    template <class T> static QList<T*> Children(QWidget& AWindow)
    {
        QList<T*> out;
        for (QWidget* w : AWindow.findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w))
                out << t;
        return out;
    }
    template <class T> static QList<QPointer<T>> Pointers(const QList<T*>& AList)
    {
        QList<QPointer<T>> out;
        for (T* t : AList)
            out << QPointer<T>(t);
        return out;
    }
    static QAction* FindAction(QMenu& AMenu, const QString& APlainText)
    {
        emit AMenu.aboutToShow();
        for (QAction* a : AMenu.actions()) {
            if (Plain(a->text()) == APlainText)
                return a;
            if (a->menu())
                if (QAction* found = FindAction(*a->menu(), APlainText))
                    return found;
        }
        return nullptr;
    }

    // A text, a number and a date typed into each filter: the grid's filter row and the fields of its
    // detail panel, each then left (Tab) and searched.
    void WalkFilters(QWidget& AWindow)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<TQBEControllerKW>& qbe : Pointers(Children<TQBEControllerKW>(AWindow))) {
            if (!w || !qbe || !qbe->isVisibleTo(&AWindow) || !qbe->QBEButton()->isEnabled())
                continue;
            const QString where = FRecord.Where;
            // The detail panel, where the window has one.
            for (QAbstractButton* b : AWindow.findChildren<QAbstractButton*>())
                if (b->isCheckable() && !b->isChecked() && b->toolTip() == QLatin1String("Show Detail"))
                    b->click();
            QApplication::processEvents();
            // A criterion the field refuses, left in it, is judged again at the search: the program's answer.
            FRecord.ExpectRefusal = true;
            for (const char* criterion : {"A%", "1", "2023-07-04"}) {
                if (!w || !qbe) {
                    FRecord.ExpectRefusal = false;
                    return;
                }
                FRecord.Where = where + QStringLiteral(" > filter ") + QLatin1String(criterion);
                FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
                qbe->QBEButtonClick(); // into the search
                QApplication::processEvents();
                TypeIntoFilterRow(AWindow, QLatin1String(criterion));
                TypeIntoDetailPanel(AWindow, QLatin1String(criterion));
                if (qbe)
                    qbe->QBEButtonClick(); // search
                QApplication::processEvents();
            }
            FRecord.ExpectRefusal = false;
            // Criteria the field refuses, each left with Tab (told once, the user keeps control), Tab again,
            // then Escape; the window is left in its search so, unrun: closing it, or the repository switch,
            // judges them no more.
            if (!w || !qbe)
                return;
            qbe->QBEButtonClick();
            QApplication::processEvents();
            for (const char* kind : {"no date", "too long"}) {
                if (!w)
                    return;
                FRecord.Where = where + QStringLiteral(" > refused criterion, ") + QLatin1String(kind);
                FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
                TypeRefused(AWindow, QLatin1String(kind));
            }
            FRecord.Where = where;
        }
    }
    // Types a criterion the field refuses into the filter row's fitting cell and the detail panel's fitting
    // field: a word into a date, or a text one character longer than the field.
    void TypeRefused(QWidget& AWindow, const QString& AKind)
    {
        const bool date = AKind == QLatin1String("no date");
        const auto criterion = [&](const db::Field* AField) {
            return date ? QStringLiteral("hello") : QString(AField->Size() + 1, u'X');
        };
        const auto fits = [&](const db::Field* AField) {
            return AField && (date ? Fits(AField, QStringLiteral("2023-07-04"), true)
                                   : Fits(AField, QStringLiteral("A"), true) && AField->Size() > 0);
        };
        std::vector<std::pair<QPointer<QLineEdit>, QString>> editors;
        for (TDBGridKW* grid : Children<TDBGridKW>(AWindow)) {
            auto* source = dynamic_cast<TDataSourceBaseKW*>(grid->DataSourceKW());
            if (!grid->isVisibleTo(&AWindow) || grid->model()->rowCount() == 0 || !source || !grid->Editing() ||
                source->DisplayMode() != TDataSourceKWDisplayMode::DataSourceKWDispQBE)
                continue;
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->horizontalHeader()->isSectionHidden(c))
                    continue;
                grid->setCurrentIndex(grid->model()->index(0, c));
                if (!fits(grid->SelectedField()))
                    continue;
                const QString text = criterion(grid->SelectedField());
                const QModelIndex cell = grid->model()->index(0, c);
                grid->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
                QApplication::processEvents();
                for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                    if (e->isVisible() && !e->isReadOnly()) {
                        TypeRefusedInto(*e, text, QStringLiteral("the filter row of ") + grid->objectName());
                        break;
                    }
                break;
            }
        }
        for (TQBEDBFieldKW* field : Children<TQBEDBFieldKW>(AWindow)) {
            if (!field->isVisibleTo(&AWindow) || dynamic_cast<TQBEDBGridFieldKW*>(field) || !fits(field->Field()))
                continue;
            auto* editor = field->findChild<QLineEdit*>();
            if (!editor || !editor->isVisibleTo(&AWindow) || editor->isReadOnly())
                continue;
            TypeRefusedInto(*editor, criterion(field->Field()), QStringLiteral("the field ") + field->DataField());
            break;
        }
    }
    void TypeRefusedInto(QLineEdit& AEditor, const QString& ACriterion, const QString& AWhere)
    {
        const QPointer<QLineEdit> editor(&AEditor);
        const int refusals = FRecord.Refusals;
        FRecord.ExpectRefusal = true;
        AEditor.setFocus();
        AEditor.selectAll();
        QTest::keyClicks(&AEditor, ACriterion);
        QTest::keyClick(&AEditor, Qt::Key_Tab);
        QApplication::processEvents();
        if (FRecord.Refusals == refusals)
            FRecord.Fault(AWhere + QStringLiteral(" took \"") + ACriterion + QStringLiteral("\" without a word"));
        if (QWidget* now = QApplication::focusWidget())
            QTest::keyClick(now, Qt::Key_Tab);
        QApplication::processEvents();
        if (FRecord.Refusals > refusals + 2)
            FRecord.Fault(AWhere + QStringLiteral(" told its refusal %1 times").arg(FRecord.Refusals - refusals));
        // Taken back: Escape in the editor.
        if (editor) {
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        QApplication::processEvents();
        FRecord.ExpectRefusal = false;
    }
    // A click into the filter row's cell of the column the criterion goes to, typing, Tab: the row takes what
    // is typed and keeps it as typed, or says why not.
    void TypeIntoFilterRow(QWidget& AWindow, const QString& ACriterion)
    {
        for (TDBGridKW* grid : Children<TDBGridKW>(AWindow)) {
            auto* source = dynamic_cast<TDataSourceBaseKW*>(grid->DataSourceKW());
            // A grid edits in its cells, its filter row's too, only where it allows editing at all.
            if (!grid->isVisibleTo(&AWindow) || grid->model()->rowCount() == 0 || !source || !grid->Editing() ||
                source->DisplayMode() != TDataSourceKWDisplayMode::DataSourceKWDispQBE)
                continue;
            const int column = FittingColumn(*grid, ACriterion);
            if (column < 0)
                continue;
            const QModelIndex cell = grid->model()->index(0, column);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
            QApplication::processEvents();
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
            if (!editor || editor->isReadOnly()) {
                FRecord.Fault(QStringLiteral("the filter row of ") + grid->objectName() + QStringLiteral(" takes no typing"));
                continue;
            }
            Type(*editor, ACriterion, QStringLiteral("the filter row of ") + grid->objectName());
        }
    }
    // Types the criterion over the editor's text and leaves it with Tab: the criterion stays as typed, or a box
    // says why it cannot (a criterion is never cut silently).
    void Type(QLineEdit& AEditor, const QString& ACriterion, const QString& AWhere)
    {
        const QPointer<QLineEdit> editor(&AEditor);
        const qsizetype boxes = FRecord.Shown.size();
        // A field may refuse what the walk types (a word in a column that holds dates as text): its answer,
        // told once.
        const int refusals = FRecord.Refusals;
        const struct TExpect
        {
            TWalkRecord& R;
            bool Was;
            ~TExpect() { R.ExpectRefusal = Was; }
        } expect{FRecord, std::exchange(FRecord.ExpectRefusal, true)};
        AEditor.setFocus();
        AEditor.selectAll();
        QTest::keyClicks(&AEditor, ACriterion);
        const QString typed = AEditor.text();
        QTest::keyClick(&AEditor, Qt::Key_Tab);
        QApplication::processEvents();
        if (FRecord.Refusals > refusals + 1)
            FRecord.Fault(AWhere + QStringLiteral(" told its refusal of \"%1\" %2 times").arg(ACriterion).arg(FRecord.Refusals - refusals));
        if (typed != ACriterion)
            FRecord.Fault(AWhere + QStringLiteral(" took \"") + typed + QStringLiteral("\" of \"") + ACriterion + u'"');
        else if (editor && editor->isVisible() && ACriterion.startsWith(editor->text()) && editor->text() != ACriterion &&
                 FRecord.Shown.size() == boxes)
            FRecord.Fault(AWhere + QStringLiteral(" cut \"") + ACriterion + QStringLiteral("\" to \"") + editor->text() +
                          QStringLiteral("\" without a word"));
    }
    void TypeIntoDetailPanel(QWidget& AWindow, const QString& ACriterion)
    {
        for (bool exact : {true, false})
            for (TQBEDBFieldKW* field : Children<TQBEDBFieldKW>(AWindow)) {
                if (!field->isVisibleTo(&AWindow) || dynamic_cast<TQBEDBGridFieldKW*>(field))
                    continue;
                auto* editor = field->findChild<QLineEdit*>();
                if (!editor || !editor->isVisibleTo(&AWindow) || editor->isReadOnly() ||
                    !Fits(field->Field(), ACriterion, exact))
                    continue;
                Type(*editor, ACriterion, QStringLiteral("the field ") + field->DataField());
                return; // one field per criterion and panel
            }
    }
    // The column the criterion goes to: the first whose field is of the criterion's kind (a date for a date,
    // a number for a number), else the first text column with room for it.
    static int FittingColumn(TDBGridKW& AGrid, const QString& ACriterion)
    {
        for (bool exact : {true, false})
            for (int c = 0; c < AGrid.model()->columnCount(); ++c) {
                if (AGrid.horizontalHeader()->isSectionHidden(c))
                    continue;
                AGrid.setCurrentIndex(AGrid.model()->index(0, c));
                if (Fits(AGrid.SelectedField(), ACriterion, exact))
                    return c;
            }
        return -1;
    }
    static bool Fits(const db::Field* AField, const QString& ACriterion, bool AExact)
    {
        if (!AField)
            return false;
        using T = TFieldType;
        const T t = AField->DataType();
        const bool text = t == T::ftString || t == T::ftWideString || t == T::ftFixedChar;
        if (!AExact) // a text column that has room for it
            return text && (AField->Size() <= 0 || AField->Size() >= ACriterion.size());
        if (ACriterion.count(u'-') == 2)
            return t == T::ftDate || t == T::ftDateTime || t == T::ftTimeStamp;
        if (ACriterion.toInt() != 0)
            return t == T::ftSmallint || t == T::ftInteger || t == T::ftWord || t == T::ftFloat || t == T::ftBCD ||
                   t == T::ftFMTBcd || t == T::ftLargeint || t == T::ftCurrency;
        return text;
    }

    // The popup menus of the window's lists, each item run once on the second row of its list.
    void WalkPopups(QWidget& AWindow, const QString& AName, TWalked& AWalked)
    {
        const QPointer<QWidget> w(&AWindow);
        for (const QPointer<QAbstractItemView>& view : Pointers(AWindow.findChildren<QAbstractItemView*>())) {
            if (!w || !view || !view->isVisibleTo(&AWindow) || qobject_cast<QHeaderView*>(view.data()) ||
                view->model()->rowCount() == 0 || !Once(AWalked.Popups, view))
                continue;
            const QStringList paths = PopupPaths(*view);
            for (const QString& path : paths) {
                if (!w || !view)
                    return;
                if (IsLeftOut(AName, path.section(QStringLiteral(" > "), -1)))
                    continue;
                RunPopupItem(AWindow, AName, *view, path);
            }
            if (w && view && view->isVisibleTo(w) && view->model()->rowCount() > 0)
                RunDoubleClick(AWindow, AName, *view);
        }
    }
    // The row a command runs on: in the middle of the list, neither its first nor its last.
    QModelIndex WalkRow(QAbstractItemView& AView) const
    {
        const int rows = AView.model()->rowCount();
        if (!FTable.isEmpty())
            for (int r = 0; r < rows; ++r)
                if (AView.model()->index(r, 0).data().toString() == FTable)
                    return AView.model()->index(r, 0);
        return AView.model()->index(rows > 2 ? rows / 2 : 0, 0);
    }
    // Opens the list's popup on its walk row as the right mouse button does, and runs AWhileOpen on it while
    // it is open, whether the list shows it and goes on or waits in it; AWhileOpen closes it. False when the
    // list has no popup.
    bool WithPopup(QAbstractItemView& AView, const std::function<void(QMenu&)>& AWhileOpen)
    {
        const QModelIndex row = WalkRow(AView);
        AView.setCurrentIndex(row);
        AView.scrollTo(row);
        QApplication::processEvents();
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, &AView, [shown, AWhileOpen] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                *shown = true;
                AWhileOpen(*menu);
                if (menu->isVisible())
                    menu->hide();
            }
        });
        const QPoint at = AView.visualRect(row).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, AView.viewport()->mapToGlobal(at));
        QApplication::sendEvent(AView.viewport(), &e);
        QApplication::processEvents();
        return *shown;
    }
    static void CollectPaths(QMenu& AMenu, const QString& APrefix, QStringList& AOut)
    {
        emit AMenu.aboutToShow();
        for (QAction* a : AMenu.actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString path = APrefix + Plain(a->text());
            if (a->menu())
                CollectPaths(*a->menu(), path + QStringLiteral(" > "), AOut);
            else
                AOut << path;
        }
    }
    QStringList PopupPaths(QAbstractItemView& AView)
    {
        QStringList paths;
        WithPopup(AView, [&](QMenu& AMenu) { CollectPaths(AMenu, {}, paths); });
        return paths;
    }
    static QAction* ActionAt(QMenu& AMenu, const QString& APath)
    {
        emit AMenu.aboutToShow();
        const QString head = APath.section(QStringLiteral(" > "), 0, 0);
        for (QAction* a : AMenu.actions())
            if (!a->isSeparator() && Plain(a->text()) == head) {
                if (!a->menu())
                    return a;
                return ActionAt(*a->menu(), APath.section(QStringLiteral(" > "), 1));
            }
        return nullptr;
    }
    // The key a list shows on a row: its first column's text.
    static QString RowKey(QAbstractItemView& AView)
    {
        const QModelIndex current = AView.currentIndex();
        return current.isValid() ? AView.model()->index(current.row(), 0, current.parent()).data().toString() : QString();
    }
    // The key of the row the grid's dataset stands on, for a grid.
    static QString CursorKey(QAbstractItemView& AView)
    {
        auto* grid = dynamic_cast<TDBGridKW*>(&AView);
        if (!grid || !grid->DataSet() || !grid->DataSet()->Active() || grid->DataSet()->IsEmpty())
            return RowKey(AView);
        return grid->model()->index(grid->DataSet()->RecNo() - 1, 0).data().toString();
    }

    void RunPopupItem(QWidget& AWindow, const QString& AName, QAbstractItemView& AView, const QString& APath)
    {
        RunOnRow(AWindow, AName, AView, APath, [&](bool& AToggles) {
            // A user clicks the item: an item of the popup itself is chosen in it, one of a sub-menu runs once
            // the popup has gone.
            QPointer<QAction> later;
            bool ran = false;
            WithPopup(AView, [&](QMenu& AMenu) {
                QAction* action = ActionAt(AMenu, APath);
                if (!action || !action->isEnabled())
                    return;
                ran = true;
                AToggles = action->isCheckable();
                if (AMenu.actions().contains(action)) {
                    AMenu.setActiveAction(action);
                    QTest::keyClick(&AMenu, Qt::Key_Return);
                } else {
                    later = action;
                }
            });
            if (later)
                later->trigger();
            return ran;
        });
    }
    // A double click on the walk row, as a user opens what a row shows.
    void RunDoubleClick(QWidget& AWindow, const QString& AName, QAbstractItemView& AView)
    {
        RunOnRow(AWindow, AName, AView, QStringLiteral("(double click)"), [&](bool&) {
            const QModelIndex row = WalkRow(AView);
            AView.setCurrentIndex(row);
            const QPoint at = AView.visualRect(row).center();
            QTest::mouseDClick(AView.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return true;
        });
    }
    // Runs a command on the walk row of a list and checks what it left: the windows it opened are walked and
    // closed; the list stands on the row it ran on, its cursor too; the repository's rows are as they were
    // unless the command writes.
    void RunOnRow(QWidget& AWindow, const QString& AName, QAbstractItemView& AView, const QString& ACommand,
                  const std::function<bool(bool& AToggles)>& ARun)
    {
        const QPointer<QAbstractItemView> view(&AView);
        const QString key = WalkRow(AView).data().toString();
        const int row = WalkRow(AView).row();
        const int rows = AView.model()->rowCount();
        const QString where = FRecord.Where;
        FRecord.Where = AName + QStringLiteral(" > ") + ACommand + QStringLiteral(" on \"") + key + u'"';
        FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
        bool ran = false, toggles = false;
        const bool wrote = WithRowsCheck(ACommand, [&] {
            const QList<QPointer<QWidget>> before = Standing();
            ran = ARun(toggles);
            QApplication::processEvents();
            if (!ran)
                return;
            // Each window it opened is walked and closed before its list is looked at again.
            for (const QPointer<QWidget>& w : NewWindows(before))
                if (w)
                    WalkAndClose(w);
            Settle();
        });
        // A command that writes may move its list on where it took rows out of it or put rows into it (a deleted
        // row); one that leaves the list's rows as they were stays on its row as any other. A command that
        // toggles how the list shows its rows (names or captions) may reorder it.
        const bool moved = wrote && view && view->model()->rowCount() != rows;
        if (ran && !moved && !toggles && view && QPointer<QWidget>(&AWindow)) {
            // A command may mark the row it ran on (" - Default Language"): the row keeps the start of its key.
            if (view->currentIndex().row() != row || !RowKey(*view).startsWith(key))
                FRecord.Fault(QStringLiteral("the list stands on row %1 \"%2\" instead of %3")
                                  .arg(view->currentIndex().row())
                                  .arg(RowKey(*view))
                                  .arg(row));
            else if (!CursorKey(*view).startsWith(key))
                FRecord.Fault(QStringLiteral("the list's cursor stands on \"") + CursorKey(*view) +
                              QStringLiteral("\" while it shows \"") + key + u'"');
        }
        // The next command starts from a list in step again, so a fault is told once.
        if (view && view->model()->rowCount() > 1) {
            view->setCurrentIndex(view->model()->index(0, 0));
            view->setCurrentIndex(WalkRow(*view));
        }
        FRecord.Where = where;
    }

    // ---- the main window -------------------------------------------------------------------------------
    // The commands of the main menu and the tool bar, each once, in menu order.
    QList<QAction*> MainCommands() const
    {
        QList<QAction*> out;
        std::function<void(QMenu&)> walk = [&](QMenu& AMenu) {
            emit AMenu.aboutToShow();
            for (QAction* a : AMenu.actions()) {
                if (a->menu())
                    walk(*a->menu());
                else if (!a->isSeparator() && !out.contains(a) && !IsLeftOut({}, a->text()) &&
                         a != FActions->actWindow_CloseAll && !a->isCheckable() && !ObjectCommands().contains(a))
                    out << a;
            }
        };
        for (QAction* top : FMain->menuBar()->actions())
            if (top->menu())
                walk(*top->menu());
        for (QToolBar* bar : FMain->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !out.contains(a) && !IsLeftOut({}, a->text()) && !ObjectCommands().contains(a))
                    out << a;
        return out;
    }
    void RunMainCommand(QAction* AAction)
    {
        FActions->UpdateFMainMenuItems();
        if (!AAction->isEnabled() && IsWindowCommand(AAction)) {
            // The window commands act on the child windows: two are opened for them.
            FActions->actView_ModelOverview->trigger();
            FActions->actEdit_SubjectAreas->trigger();
            QApplication::processEvents();
            FActions->UpdateFMainMenuItems();
        }
        if (!AAction->isEnabled()) {
            FRecord.Fault(QStringLiteral("main window > ") + Plain(AAction->text()) +
                          QStringLiteral(" is disabled at its turn"));
            return;
        }
        const QString where = FRecord.Where;
        FRecord.Where = QStringLiteral("main window > ") + Plain(AAction->text());
        FRecord.Note(QStringLiteral("run: ") + FRecord.Where);
        WithRowsCheck(AAction->text(), [&] {
            const QList<QPointer<QWidget>> before = Standing();
            AAction->trigger();
            QApplication::processEvents();
            if (AAction == FActions->actWindow_MinimizeAll)
                for (QMdiSubWindow* sub : FMain->MDIChildren())
                    if (!sub->isMinimized())
                        FRecord.Fault(ClassOf(*sub->widget()) + QStringLiteral(" is not minimized"));
            for (const QPointer<QWidget>& w : NewWindows(before))
                if (w)
                    WalkAndClose(w);
            Settle();
        });
        FRecord.Where = where;
    }
    bool IsWindowCommand(const QAction* AAction) const
    {
        return AAction == FActions->actWindow_Cascade || AAction == FActions->actWindow_TileHorizontal ||
               AAction == FActions->actWindow_TileVertical || AAction == FActions->actWindow_MinimizeAll;
    }
    // The object commands of the main window, on the model overview's current table or view (the walk runs
    // them there, on the page of their kind).
    QList<QAction*> ObjectCommands(std::optional<TSelectPageKW> APage = {}) const
    {
        QList<QAction*> out;
        if (!APage || *APage == TSelectPageKW::Tables)
            out << FActions->actView_TableDetails << FActions->actView_TableRelationships << FActions->actView_DrillDown;
        if (!APage || *APage == TSelectPageKW::Views)
            out << FActions->actView_ViewDetails;
        return out << FActions->actView_ApplicationHierarchy;
    }
    // The object commands of the main window on the model overview's current table and view.
    void RunObjectCommands()
    {
        // With the subject areas open the lists offer to add to the selected subject area.
        FActions->actEdit_SubjectAreas->trigger();
        FActions->actView_ModelOverview->trigger();
        QApplication::processEvents();
        auto* overview = dynamic_cast<TfrmSelect*>(FActions->GetFirstFormOfClass(QStringLiteral("TfrmSelect")));
        ASSERT_TRUE(overview);
        const QPointer<TfrmSelect> guard(overview);
        SearchAll(*overview);
        for (TSelectPageKW page : {TSelectPageKW::Tables, TSelectPageKW::Views}) {
            if (!guard)
                return;
            overview->SetActivePage(page);
            QAbstractItemView* grid = overview->Grid(page);
            if (grid->model()->rowCount() == 0)
                continue;
            grid->setCurrentIndex(WalkRow(*grid));
            for (QAction* a : ObjectCommands(page)) {
                if (!guard)
                    return;
                FMain->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(overview->parentWidget()));
                const QString key = RowKey(*grid);
                RunMainCommand(a);
                if (guard && RowKey(*grid) != key)
                    FRecord.Fault(QStringLiteral("main window > ") + Plain(a->text()) +
                                  QStringLiteral(": the overview left \"") + key + u'"');
            }
        }
        if (guard)
            WalkOverviewSearch(*overview);
        if (guard) {
            overview->SetActivePage(TSelectPageKW::Tables);
            FRecord.Where = QStringLiteral("with the subject areas open");
            TWalked walked;
            WalkPopups(*overview, QStringLiteral("frmSelect"), walked);
        }
        if (guard)
            CloseWindow(QPointer<QWidget>(overview), QStringLiteral("frmSelect"));
        if (QWidget* areas = FActions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreas")))
            CloseWindow(QPointer<QWidget>(areas), QStringLiteral("frmSubjectAreas"));
    }

    // The overview's filter bar as a user uses it: a name typed into the tables' name filter and Return
    // lists that table; then its Advanced Search with two criteria rows lists both of their tables.
    void WalkOverviewSearch(TfrmSelect& AOverview)
    {
        const QPointer<TfrmSelect> guard(&AOverview);
        FRecord.Where = QStringLiteral("frmSelect > filter bar");
        AOverview.SetActivePage(TSelectPageKW::Tables);
        QApplication::processEvents();
        TDBGridKW* grid = AOverview.Grid(TSelectPageKW::Tables);
        QLineEdit* name = AOverview.NameFilter(TSelectPageKW::Tables)
                              ? AOverview.NameFilter(TSelectPageKW::Tables)->findChild<QLineEdit*>()
                              : nullptr;
        if (!name) {
            FRecord.Fault(QStringLiteral("the tables page has no name filter"));
            return;
        }
        const auto listed = [&](const QString& ATable) {
            for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
                if (grid->model()->index(r, 0).data().toString() == ATable)
                    return true;
            return false;
        };
        // Clicked into as a user does, which makes its window the active one: the window system does that on
        // a click, the offscreen platform has none, and Return searches only in the active window. Which window
        // the walk's earlier commands left active is chance here (none at all after a dialog closes).
        const auto clickInto = [](QWidget* AField) {
            AField->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(AField->window()))
                return false;
            QTest::mouseClick(AField, Qt::LeftButton);
            return true;
        };
        if (!clickInto(name)) {
            FRecord.Fault(QStringLiteral("the overview's window cannot be made the active one"));
            return;
        }
        name->selectAll();
        QTest::keyClicks(name, FTable);
        QTest::keyClick(name, Qt::Key_Return);
        QApplication::processEvents();
        // The name filter finds the names that start so.
        int others = 0;
        for (int r = 0; guard && r < grid->model()->rowCount(); ++r)
            others += grid->model()->index(r, 0).data().toString().startsWith(FTable) ? 0 : 1;
        if (guard && (!listed(FTable) || others > 0))
            FRecord.Fault(QStringLiteral("\"") + FTable + QStringLiteral("\" and Return list %1 rows, %2 of other names")
                              .arg(grid->model()->rowCount())
                              .arg(others));
        if (!guard)
            return;
        // The other name: the first table of the repository.
        TADxQueryKW first;
        first.SetConnection(&FData->dbRepo());
        first.SetSQLText(QStringLiteral("SELECT MIN(DD_TABLENAME) FROM DD_TABLE WHERE DD_TABLENAME <> :T"));
        first.ParamByName(QStringLiteral("T")).Value = FTable;
        first.Open();
        FCriteriaNames = {FTable, first.Fields()[0].AsString()};
        // The filter bar's name goes, so that the criteria rows alone choose.
        clickInto(name);
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        FCriteriaRows = true;
        FRecord.Where = QStringLiteral("frmSelect > Advanced Search");
        // Clicked as a user clicks it: the focus leaves the name field, which gives up its name then.
        QPushButton* advanced = nullptr;
        for (QPushButton* b : AOverview.pgcSelect->widget(int(TSelectPageKW::Tables))->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("btnAdvancedSearch"))
                advanced = b;
        if (!advanced) {
            FRecord.Fault(QStringLiteral("the tables page has no Advanced Search button"));
            return;
        }
        QTest::mouseClick(advanced, Qt::LeftButton);
        FCriteriaRows = false;
        QApplication::processEvents();
        if (guard)
            for (const QString& t : FCriteriaNames)
                if (!listed(t))
                    FRecord.Fault(QStringLiteral("the criteria rows leave \"") + t + QStringLiteral("\" out"));
        if (guard) {
            AOverview.ClearAdvancedFilter(TSelectPageKW::Tables);
            SearchAll(AOverview);
        }
    }

    // File > Repository Manager with windows open, the next Demo chosen and opened: every window of the
    // repository left is gone.
    void SwitchTo(const QString& ADemo)
    {
        FRecord.Where = QStringLiteral("switch to ") + ADemo;
        FActions->actView_ModelOverview->trigger();
        FActions->actEdit_SubjectAreas->trigger();
        QApplication::processEvents();
        const QList<QPointer<QWidget>> open = Standing();
        FSwitchTo = ADemo;
        QMetaObject::invokeMethod(FActions->actFile_RepositoryManager, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(FActions->actFile_RepositoryManager, QEvent::MetaCall);
        FSwitchTo.clear();
        Settle();
        for (const QPointer<QWidget>& w : open)
            if (w && w->isVisible())
                FRecord.Fault(QStringLiteral("the window ") + ClassOf(*w) + QStringLiteral(" stays open"));
        EXPECT_EQ(TalvexRepoSetting->Name, ADemo);
    }

    // A subject area of three tables (the walk's table among them) and a view, so the subject areas'
    // windows have members to walk; a Demo may already hold subject areas of its own.
    void AddSubjectArea()
    {
        const auto exec = [this](const QString& ASQL) {
            TADxQueryKW q;
            q.SetConnection(&FData->dbRepo());
            q.SetSQLText(ASQL);
            q.ExecSQL();
        };
        const QString table = FTable.isEmpty() ? QStringLiteral("") : FTable;
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) SELECT "
                            "COALESCE(MAX(DD_SUBJECTAREA_ID), 0) + 1, 'Walk' FROM DD_SUBJECTAREA"));
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID, DD_TABLENAME) SELECT "
                            "(SELECT MAX(DD_SUBJECTAREA_ID) FROM DD_SUBJECTAREA), DD_TABLENAME FROM DD_TABLE "
                            "WHERE DD_TABLENAME = '%1' OR DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_TABLE "
                            "ORDER BY DD_TABLENAME LIMIT 2)")
                 .arg(table));
        exec(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID, DD_VIEWTYPE, DD_VIEWNAME) SELECT "
                            "(SELECT MAX(DD_SUBJECTAREA_ID) FROM DD_SUBJECTAREA), DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEW "
                            "ORDER BY DD_VIEWNAME LIMIT 1"));
    }

    void WalkRepository(const QString& ADemo, const QString& ASource)
    {
        FWalkedClasses.clear();
        FRecord.Where = ADemo;
        FTable = AddApplicationRows(ASource);
        AddSubjectArea();
        for (QAction* a : MainCommands())
            RunMainCommand(a);
        RunObjectCommands();
    }

    QTemporaryDir FDir;
    TWalkRecord FRecord;
    std::unique_ptr<TMessageBoxServiceKW> FBoxes;
    TModalRunnerKW FModal;
    TFileDialogRunnerKW FFiles;
    GuardedApplication::ExceptionHandler FExceptions;
    std::unique_ptr<TdmFrmTalvexActions> FActions;
    std::unique_ptr<TdmFrmTalvex> FData;
    std::unique_ptr<TfrmMain> FMain;
    std::set<QString> FWalkedClasses;
    QList<QWidget*> FModalOpen; // the modal windows being walked, not standing windows of their own
    QString FSwitchTo;
    QString FTable; // the Demo's table whose row the commands run on
    QString FExportFile; // the file of the export running, until its results are read
    bool FCriteriaRows = false; // the next advanced search takes two criteria rows
    QStringList FCriteriaNames; // the names its rows search for
    std::vector<TRows*> FBaselines; // the first looks of the commands running, outermost first
    mutable std::optional<TRowsStamp> FRowsStamp; // the stamp of the last reading of the tables, and its digests
    mutable TRows FLastRows;
    int FWriters = 0;               // writing commands run so far
    int FDepth = 0, FDialogCloseWay = 0, FWindowCloseWay = 0, FSortsAccepted = 0, FFileNo = 0;
};

TEST_F(UserWalk, EveryWindowAndCommandOfEachDemo)
{
    FActions->OpenRepository(QString::fromLatin1(Demos[0].Name));
    QApplication::processEvents();
    ASSERT_TRUE(FData->dbRepo().Connected());
    for (size_t i = 0; i < std::size(Demos); ++i) {
        WalkRepository(QString::fromLatin1(Demos[i].Name), QString::fromLatin1(Demos[i].Source));
        if (i + 1 < std::size(Demos))
            SwitchTo(QString::fromLatin1(Demos[i + 1].Name));
    }
    EXPECT_TRUE(FRecord.Faults.isEmpty()) << FRecord.Faults.join(u'\n').toStdString();
}

// Tools > DB-Browser opens the explorer among the main window's own windows: it goes with the main window
// and Window > Close All closes it.
TEST_F(UserWalk, TheDBBrowserIsAWindowOfTheMainWindow)
{
    FActions->OpenRepository(QString::fromLatin1(Demos[0].Name));
    QApplication::processEvents();
    ASSERT_TRUE(FData->dbRepo().Connected());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    FActions->actTools_DBBrowser->trigger();
    Settle();
    QPointer<QWidget> explorer;
    for (QMdiSubWindow* sub : FMain->MDIArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("frmDBExplorerKW"))
            explorer = sub->widget();
    ASSERT_TRUE(explorer) << "the explorer is a child window of the work area";
    EXPECT_EQ(explorer->window(), FMain.get());
    EXPECT_TRUE(explorer->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(before.contains(w) || !w->isVisible()) << "no window of its own: " << w->objectName().toStdString();
    FActions->UpdateFMainMenuItems(nullptr);
    ASSERT_TRUE(FActions->actWindow_CloseAll->isEnabled());
    FActions->actWindow_CloseAll->trigger();
    Settle();
    EXPECT_FALSE(explorer);
    EXPECT_TRUE(FMain->MDIArea()->subWindowList().isEmpty());
}

} // namespace
