// The entity-data export file at repository size: one block of 1,000,000 rows of ten attributes written
// and read back through the writer's and reader's value operations, against the limit of the same bytes
// moved to and from the file in one call. Compare the times (the ratio is what matters).
#include "impexp/kwImpExp.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// WriteFile writes this many records and BM_ImportRead checks for the same number, so changing it
// here changes both sides together.
constexpr int kRows = 1'000'000;

// The order is binding: WriteFile writes its values by position in exactly this sequence, with
// nothing in the record naming the column. A column added, moved or retyped here needs the same
// change in WriteFile's loop. BM_ImportRead takes its types from the block header and follows by
// itself as long as the type has a case in its switch.
const QList<TImpExpAttrDescriptorKW> kColumns = {
    {TImpExpDataTypeKW::impexpString, QStringLiteral("TABLENAME")},
    {TImpExpDataTypeKW::impexpString, QStringLiteral("FIELDNAME")},
    {TImpExpDataTypeKW::impexpInteger, QStringLiteral("POSITION")},
    {TImpExpDataTypeKW::impexpInteger, QStringLiteral("LENGTH")},
    {TImpExpDataTypeKW::impexpInt64, QStringLiteral("ROWID")},
    {TImpExpDataTypeKW::impexpFloat, QStringLiteral("WEIGHT")},
    {TImpExpDataTypeKW::impexpDateTime, QStringLiteral("CHANGED")},
    {TImpExpDataTypeKW::impexpBoolean, QStringLiteral("KEYFLAG")},
    {TImpExpDataTypeKW::impexpString, QStringLiteral("DESCRIPTION")},
    {TImpExpDataTypeKW::impexpString, QStringLiteral("NOTE")}};

// Texts made once: the benchmark measures the file, not the making of texts.
struct Texts
{
    // Index 2, for example, holds T2_MARA, FIELD_14 and a description with three non-ASCII
    // letters, so the string path is not measured on pure ASCII alone.
    QList<QString> tables, fields, descriptions;
    Texts()
    {
        for (int i = 0; i < 1000; ++i) {
            tables << QStringLiteral("T%1_MARA").arg(i);
            fields << QStringLiteral("FIELD_%1").arg(i * 7);
            descriptions << QStringLiteral("Description of field %1 (Beschreibung \u00E4\u00F6\u00FC)").arg(i);
        }
    }
};

void WriteFile(const QString& path, const Texts& t)
{
    TExportKW x(path);
    x.ReWrite();
    x.BeginEntityBlock(QStringLiteral("DD_FIELD"), QString(), kColumns);
    // Each attribute is a null flag, followed by the value only when the flag is false. A missing
    // flag or a surplus value would shift everything the reader takes after it.
    for (int n = 0; n < kRows; ++n) {
        x.BeginRecord();
        x.WriteBoolean(false);
        x.WriteString(t.tables[n % 1000]);
        x.WriteBoolean(false);
        // The field text changes every third row: rows 0 to 2 take index 0, rows 3 to 5 index 1,
        // and row 3000 starts again at 0.
        x.WriteString(t.fields[(n / 3) % 1000]);
        x.WriteBoolean(false);
        x.WriteInteger(n % 300);
        x.WriteBoolean(false);
        x.WriteInteger(n % 40);
        x.WriteBoolean(false);
        x.WriteInt64(n);
        x.WriteBoolean(false);
        x.WriteFloat(n * 0.5);
        x.WriteBoolean(false);
        x.WriteDateTime(45000.25);
        x.WriteBoolean(false);
        x.WriteBoolean(n & 1);
        x.WriteBoolean(false);
        x.WriteString(t.descriptions[n % 1000]);
        x.WriteBoolean(true); // NOTE is null
    }
    x.EndEntityBlock();
    x.Close();
}

qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

void BM_ExportWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.kwx"));
    const Texts t;
    // Each pass writes the same rows to the same path, so the size of the file left by the last
    // pass stands for every pass in the byte rate below.
    for (auto _ : state)
        WriteFile(path, t);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["file_MB"] = double(FileSize(path)) / 1e6;
}

void BM_ImportRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.kwx"));
    WriteFile(path, Texts());
    for (auto _ : state) {
        TImportKW i(path);
        i.Reset();
        // The header has to be read before the records, because the attribute items that steer the
        // inner loop describe this block.
        i.ReadEntityBlockHeader(QStringLiteral("DD_FIELD"));
        const TImpExpEntityAttrItemListKW& items = i.EntityAttrItems();
        qint64 sum = 0;
        int rows = 0;
        while (i.ReadRecordMarker()) {
            for (const TImpExpEntityAttrItemKW* item : items) {
                // True means null: no value follows, so reading one here would consume the next
                // attribute's flag. NOTE takes this way in every row.
                if (i.ReadBoolean())
                    continue;
                switch (static_cast<TImpExpDataTypeKW>(item->AttributeType)) {
                case TImpExpDataTypeKW::impexpString: sum += i.ReadString().size(); break;
                case TImpExpDataTypeKW::impexpInteger: sum += i.ReadInteger(); break;
                case TImpExpDataTypeKW::impexpInt64: sum += i.ReadInt64(); break;
                case TImpExpDataTypeKW::impexpFloat: sum += qint64(i.ReadFloat()); break;
                case TImpExpDataTypeKW::impexpDateTime: sum += qint64(i.ReadDateTime()); break;
                // This second ReadBoolean is the value itself; the one above was its null flag.
                case TImpExpDataTypeKW::impexpBoolean: sum += i.ReadBoolean(); break;
                default: i.SkipValue();
                }
            }
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("row count differs");
        // The sum has no other use. Handing it to the benchmark library keeps the compiler from
        // dropping the work that produced it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_LimitWriteOneCall(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.kwx"));
    WriteFile(path, Texts());
    TMemoryStream bytes;
    bytes.LoadFromFile(path);
    for (auto _ : state) {
        // The stream is opened and destroyed inside the pass, so creating and closing the file
        // count towards the limit as they do in WriteFile.
        TFileStream f(dir.filePath(QStringLiteral("l2.kwx")), FileMode::fmCreate);
        f.WriteBuffer(bytes.Memory(), bytes.Size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.Size());
}

void BM_LimitReadOneCall(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.kwx"));
    WriteFile(path, Texts());
    const qint64 size = FileSize(path);
    // Allocated once and left unfilled, outside the timed loop, so that only opening and reading
    // the file are measured.
    QByteArray buf(size, Qt::Uninitialized);
    for (auto _ : state) {
        TFileStream f(path, FileMode::fmOpenRead);
        f.ReadBuffer(buf.data(), size);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

// Wall-clock time is used because waiting for the file counts too; CPU time alone would leave that
// out. Each operation is followed by its limit, so the two times to compare stand next to each
// other.
BENCHMARK(BM_ExportWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LimitWriteOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LimitReadOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();
