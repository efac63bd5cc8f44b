// The ER diagrammer's two readers of outside text: the diagram file (".dgr") and the CSV model exchange
// file it imports. Each either reads or raises its own error; a diagram that was read saves to a text that
// reads back and saves the same.
#define TALVEX_FUZZ_GUI
#include "FuzzSupport.h"
#include "kwTMS_ER_StdObj.h"

#include <QStringList>
#include <exception>

namespace {

// Prints the reason first, because abort ends the process at once; the fuzzer records the abort as
// a finding.
void Check(bool ACondition, const char* AWhat)
{
    if (!ACondition) {
        std::fprintf(stderr, "ER diagram: %s\n", AWhat);
        std::abort();
    }
}

// Builds a small exchange file whose sections refer to each other by id. Relation 0 joins table 0
// (KNA1) to table 1 (VBAK), and its member row pairs column 10001 with 20002, the KUNNR of each.
// An id changed in one section must be changed in the others. The quoted names hold commas, so
// they exercise the splitting of quoted values.
QString ExchangeFile()
{
    const QStringList l{
        "<HEADER>", "Talvex Export 2026-12-14 02:00", "FILEVERSION 1.0.1", "<END_HEADER>", "", "<CONNECTION>", "DBTYPE",
        "OTHER", "<END_CONNECTION>", "", "<TABLES>",
        "TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_VIEW,IS_POOL,POOLTABLE,POOLDESC", "0,KNA1,Customer,0,0,,",
        "1,VBAK,\"Sales, order\",0,0,,", "2,A004,Conditions,0,1,KAPOL,Pool", "<END_TABLES>", "", "<COLUMNS>",
        "COLUMN_OBJECT_ID,TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_PK,IS_FKEY,IS_NULLABLE,FULLSQLTYPE,LEN,DEC,"
        "SQLTYPE,DOMAIN_DATATYPE,POOLEXPR,POOLDLLFLDNR",
        "10001,0,KUNNR,Customer,1,0,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
        "10002,0,NAME1,\"Name, first\",0,0,1,VARCHAR(35),35,0,VARCHAR,CHAR,,",
        "20001,1,VBELN,Order,1,0,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
        "20002,1,KUNNR,Customer,1,1,0,VARCHAR(10),10,0,VARCHAR,CHAR,,",
        "30001,2,KAPPL,Application,1,0,0,VARCHAR(2),2,0,VARCHAR,CHAR,SUBSTR(VARDATA,1,2),1", "<END_COLUMNS>", "",
        "<RELATIONS>", "RELAT_OBJECT_ID,PARENT_TABLE_OBJECT_ID,CHILD_TABLE_OBJECT_ID", "0,0,1", "<END_RELATIONS>", "",
        "<RELATION_MEMBERS>", "RELAT_OBJECT_ID,PARENT_COLUMN_OBJECT_ID,CHILD_COLUMN_OBJECT_ID", "0,10001,20002",
        "<END_RELATION_MEMBERS>"};
    // join puts CR LF only between lines, so the last one gets its own here.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QString csv = ExchangeFile();
    SaveFile(ADir + QStringLiteral("/model.dat"), csv.toUtf8());
    TTMS_ER_DiagramKW d;
    // No exception is caught here, so the text above must stay one that the importer accepts.
    d.ImportFromText(csv);
    SaveFile(ADir + QStringLiteral("/model.dgr"), d.SaveToText().toUtf8());
    TTMS_ER_DiagramKW empty;
    SaveFile(ADir + QStringLiteral("/empty.dgr"), empty.SaveToText().toUtf8());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no mode byte: both readers get the whole input, so a seed of either format also
    // tries the other reader.
    const QString text = QString::fromUtf8(talvex::fuzz::Bytes(data, size));
    {
        // The import has a diagram and a scope of its own, so nothing it leaves behind, even half
        // read, reaches the load below.
        TTMS_ER_DiagramKW d;
        try {
            d.ImportFromText(text);
        } catch (const std::exception&) {
            // a refused exchange file is the reader's own answer
        }
    }
    TTMS_ER_DiagramKW d;
    try {
        d.LoadFromText(text);
    } catch (const std::exception&) {
        return 0;
    }
    // The comparison starts from the saved text, not from the input, which may spell the same
    // diagram differently.
    const QString saved = d.SaveToText();
    TTMS_ER_DiagramKW back;
    try {
        back.LoadFromText(saved);
    } catch (const std::exception&) {
        // Check does not return on false, so the code below runs only with a diagram that was
        // loaded.
        Check(false, "a diagram that was read does not read back from what it saves");
    }
    Check(back.SaveToText() == saved, "a diagram read back saves differently");
    return 0;
}
