// The source-data batch export on the sample SAP source: file names, three tables of which one cannot
// be opened (two files, a warning and a summary of three lines), a pool table's decoded fields in its
// file, the properties dialog and a cancelled options dialog. With TALVEX_SCREENSHOT_DIR set, the
// properties dialog is written there as a PNG.
#include "ERPSourceDataSupport.h"

#include "ScriptedDialogs.h"
#include "export/kwExportDataSetOptionForm.h"
#include "utils/kwError.h"
#include "sourcedata/ERPSourceDataExport.h"
#include "sourcedata/fBatchExportProps.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::ScriptedModal;

namespace {

// Points the batch settings at an empty folder of the test's own, so a test can judge the export
// by what appears in Out. With these settings table T001 ends up as Out/SRC_T001.exp.
class ERPSourceDataExport : public SampleSource
{
protected:
    void SetUp() override
    {
        // The base step comes first because it creates Prog, whose settings are changed below.
        SampleSource::SetUp();
        Out = Work.filePath(QStringLiteral("out"));
        // The folder is created up front, since the properties dialog refuses a folder that does
        // not exist.
        QDir().mkpath(Out);
        Prog->ExpFlatFileBatchPath = Out;
        Prog->ExpFlatFileBatchPref = QStringLiteral("SRC_");
        Prog->ExpFlatFileBatchExt = QStringLiteral(".exp");
    }
    QString Out;
};

TEST(ERPSourceDataExportNames, FileNamesJoinFolderPrefixTableAndExtension)
{
    struct Case
    {
        QString Folder, Prefix, Ext, Expected;
    };
    // The extension may come with or without its dot, and a folder's trailing slash is not
    // doubled. In the last case the leading dots of "..txt" shrink to one while the dots of the
    // prefix "a.." stay, giving a..T001.txt.
    for (const Case& c : {Case{QStringLiteral("/tmp/Out"), QStringLiteral("SRC_"), QStringLiteral(".exp"), QStringLiteral("/tmp/Out/SRC_T001.exp")},
                          Case{QStringLiteral("/tmp/Out"), QStringLiteral("SRC_"), QStringLiteral("exp"), QStringLiteral("/tmp/Out/SRC_T001.exp")},
                          Case{QStringLiteral("/tmp/Out/"), {}, QStringLiteral("csv"), QStringLiteral("/tmp/Out/T001.csv")},
                          // A relative folder keeps its "..".
                          Case{QStringLiteral("../out"), QStringLiteral("a.."), QStringLiteral("..txt"), QStringLiteral("../out/a..T001.txt")}})
        EXPECT_EQ(TERPSourceDataExportInfo::ExportFileName(c.Folder, c.Prefix, QStringLiteral("T001"), c.Ext), c.Expected);
}

TEST_F(ERPSourceDataExport, ThreeTablesOneFailingWriteTwoFilesAndASummary)
{
    // Accepts whatever dialog the export opens, so the batch runs through without a user.
    ScriptedModal modal([](QDialog&) { return int(QDialog::Accepted); });
    TERPSourceDataExport exporter;
    exporter.Init({QStringLiteral("T001"), QStringLiteral("VBAK"), QStringLiteral("A004")});
    // The result stays true although VBAK fails: a table that cannot be opened is reported in the
    // history and does not stop the tables after it.
    ASSERT_TRUE(exporter.ExportTables(true, false));
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("/SRC_T001.exp")));
    EXPECT_FALSE(QFile::exists(Out + QStringLiteral("/SRC_VBAK.exp")));
    // This number is the KNUMH of the second A004 row. It is a non-key field, which the pool keeps
    // packed in VARDATA, so finding it as text shows that the row was decoded before it was
    // written.
    const QString pool = ReadText(Out + QStringLiteral("/SRC_A004.exp"));
    EXPECT_TRUE(pool.contains(QStringLiteral("0000012346"))) << pool.toStdString();
    const QStringList& h = exporter.LastHistory();
    const QString all = h.join(u'\n');
    // indexOf gives -1 for a missing text. Requiring warn to be at least 0 and summary to lie
    // beyond it therefore checks that both texts exist as well as their order.
    const int warn = all.indexOf(QStringLiteral("Logical Entity 'VBAK'"));
    const int summary = all.indexOf(QStringLiteral("Table export summary:"));
    EXPECT_GE(warn, 0);
    EXPECT_GT(summary, warn);
    // The search is cut to the part from the summary on, so the earlier messages of the run cannot
    // satisfy the three checks below. VBAK is listed with its planned file name and 0 records,
    // although no such file exists.
    const QString tail = all.mid(summary);
    EXPECT_TRUE(tail.contains(QStringLiteral("T001: 2 records saved in ") + Out + QStringLiteral("/SRC_T001.exp")));
    EXPECT_TRUE(tail.contains(QStringLiteral("VBAK: 0 records saved in ") + Out + QStringLiteral("/SRC_VBAK.exp")));
    EXPECT_TRUE(tail.contains(QStringLiteral("A004: 2 records saved in ") + Out + QStringLiteral("/SRC_A004.exp")));
    // value(0) yields an empty string when nothing matches, so a missing warning fails the check
    // instead of reading past the end of the list.
    EXPECT_TRUE(h.filter(QStringLiteral("Logical Entity 'VBAK'")).value(0).startsWith(QStringLiteral("W ")));
}

// A SAP namespace name is one file in the chosen folder, never a path of folders.
TEST_F(ERPSourceDataExport, ANamespaceTableIsOneFileInTheFolder)
{
    // Has to run before Init, which throws for a table the repository does not know.
    AddNamespaceTable();
    ScriptedModal modal([](QDialog&) { return int(QDialog::Accepted); });
    TERPSourceDataExport exporter;
    exporter.Init({QStringLiteral("/BIC/AZSALES00")});
    ASSERT_TRUE(exporter.ExportTables(true, false));
    // Each slash of the name becomes an underscore, so the prefix SRC_ and the name _BIC_AZSALES00
    // meet in a double underscore.
    const QString file = Out + QStringLiteral("/SRC__BIC_AZSALES00.exp");
    EXPECT_EQ(exporter.TableList().Item(0).RecordNo(), 2) << exporter.LastHistory().join(u'\n').toStdString();
    EXPECT_EQ(exporter.TableList().Item(0).FileName(), file);
    EXPECT_TRUE(ReadText(file).contains(QStringLiteral("C2")));
    // The listing includes folders too, so a stray BIC folder would fail this as surely as a
    // second file.
    EXPECT_EQ(QDir(Out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("SRC__BIC_AZSALES00.exp")});
}

TEST_F(ERPSourceDataExport, AFileThatCannotBeWrittenIsAnErrorNotASavedTable)
{
    // A plain file where the folder should be: nothing can be created below it.
    const QString blocked = Work.filePath(QStringLiteral("blocked"));
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Prog->ExpFlatFileBatchPath = blocked;
    ScriptedModal modal([](QDialog&) { return int(QDialog::Accepted); });
    TERPSourceDataExport exporter;
    exporter.Init({QStringLiteral("T001")});
    // A failed write does not make the call return false. It shows in the record count of 0 and in
    // one history line marked with E.
    ASSERT_TRUE(exporter.ExportTables(true, false));
    EXPECT_EQ(exporter.TableList().Item(0).RecordNo(), 0);
    const QStringList errors = exporter.LastHistory().filter(QStringLiteral("cannot write the file"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("E ")));
}

TEST_F(ERPSourceDataExport, UnknownAndUnsupportedTablesStopTheBatchBeforeAnyFile)
{
    // T001 is valid and stands first in each list, so an empty folder afterwards shows that one
    // bad name rejects the whole list, not just its own entry.
    for (const auto& [table, text] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("NOSUCH"), QStringLiteral("Unknown table")},
             {QStringLiteral("ZCLUSTER"), QStringLiteral("Unsupported table type - must be a transparent table or pool table")}}) {
        TERPSourceDataExport exporter;
        try {
            // The check happens here: Init throws, so ExportTables is never reached.
            exporter.Init({QStringLiteral("T001"), table});
            FAIL() << table.toStdString();
        } catch (const ESchemabankError& e) {
            EXPECT_EQ(e.Message(), text);
        }
    }
    EXPECT_TRUE(QDir(Out).isEmpty());
}

TEST_F(ERPSourceDataExport, PropertiesDialogStoresOnOkAndCancelledOptionsWriteNothing)
{
    int runs = 0;
    int cancelled = 0;
    // Two dialogs are expected in turn, the properties and then the export options. The handler
    // tells them apart by class and counts them, because one script has to answer both.
    ScriptedModal modal([&](QDialog& d) {
        ++runs;
        if (auto* p = dynamic_cast<TfrmBatchExportProps*>(&d)) {
            EXPECT_EQ(p->edtFlatFileBatchPref->text(), QStringLiteral("SRC_"));
            p->edtFlatFileBatchPref->setText(QStringLiteral("NEW_"));
            if (const QString shots = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !shots.isEmpty()) {
                p->adjustSize();
                p->grab().save(QDir(shots).filePath(QStringLiteral("batch-export-properties.png")));
            }
            // The dialog's own result is returned after accept, not a fixed Accepted, so a dialog
            // that refused to close would not pass as confirmed.
            p->accept();
            return p->result();
        }
        // The exporter's options dialog is cancelled.
        cancelled += dynamic_cast<TfrmExportDataSetOptionsKW*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    ShowERPSourceDataBatchExport({QStringLiteral("T001")});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(cancelled, 1);
    // The new prefix was stored when the properties were confirmed, and cancelling the options
    // afterwards does not take it back.
    EXPECT_EQ(Prog->ExpFlatFileBatchPref, QStringLiteral("NEW_"));
    EXPECT_TRUE(QDir(Out).isEmpty());

    // A folder that does not exist keeps the dialog open.
    TfrmBatchExportProps p;
    p.edtFlatFileBatchPath->setText(Out + QStringLiteral("/missing"));
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    // done is called directly, without showing the dialog. The missing folder has to raise one
    // message box, and the stored path must stay as it was.
    p.done(QDialog::Accepted);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Prog->ExpFlatFileBatchPath, Out);
}

} // namespace
