/*
 * Writes, lists and extracts zip archives through libzip, turning its failures into exceptions.
 * Each function opens the archive for itself and holds it in a guard that discards it on the way
 * out, so nothing stays open between calls. An entry number from the listing therefore fits a
 * later extraction only while the archive is unchanged.
 */
#include "Zip.h"

#include <QFile>
#include <QSaveFile>
#include <memory>
#include <zip.h>

namespace {

// Needed where opening fails, as there is then no archive handle to ask for a message. The text is
// copied before zip_error_fini releases the error that owns it.
QString ZipErrorText(int ACode)
{
    zip_error_t e;
    zip_error_init_with_code(&e, ACode);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Discarding closes without writing, so an exception before zip_close leaves an existing archive
// as it was.
struct TArchiveCloser
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

TArchive OpenArchive(const QString& AArchive, int AFlags)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(AArchive).constData(), AFlags, &code);
    if (!z)
        throw TZipError(AArchive + QStringLiteral(": ") + ZipErrorText(code));
    return TArchive(z);
}

} // namespace

void ZipSingleFile(const QString& AArchive, const QString& AFile, const QString& AEntryName)
{
    if (!QFile::exists(AFile))
        throw TZipError(AFile + QStringLiteral(": file not found"));
    TArchive z = OpenArchive(AArchive, ZIP_CREATE | ZIP_TRUNCATE);
    // Offset 0 with length -1 means the whole file. Its data is read during zip_close, so the file
    // must stay in place until then.
    zip_source_t* src = zip_source_file(z.get(), QFile::encodeName(AFile).constData(), 0, -1);
    if (!src)
        throw TZipError(AFile + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(z.get())));
    // On success the archive owns the source; only after a failure must it be freed here.
    if (zip_file_add(z.get(), AEntryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        throw TZipError(AArchive + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(z.get())));
    }
    // A successful zip_close frees the handle, so the guard has to let go of it first. After a
    // failure the handle is still valid: its message is read, then it is discarded.
    zip_t* raw = z.release();
    if (zip_close(raw) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(raw));
        zip_discard(raw);
        QFile::remove(AArchive);
        throw TZipError(AArchive + QStringLiteral(": ") + reason);
    }
}

QList<TZipEntry> ZipEntries(const QString& AArchive)
{
    TArchive z = OpenArchive(AArchive, ZIP_RDONLY | ZIP_CHECKCONS);
    QList<TZipEntry> out;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) < 0)
            throw TZipError(AArchive + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(z.get())));
        out.append({QString::fromUtf8(st.name ? st.name : ""), static_cast<qint64>(st.size),
                    static_cast<qint64>(st.comp_size)});
    }
    return out;
}

void ZipExtractEntry(const QString& AArchive, int AIndex, const QString& ATarget, qint64 AMaxBytes)
{
    TArchive z = OpenArchive(AArchive, ZIP_RDONLY | ZIP_CHECKCONS);
    zip_stat_t st;
    zip_stat_init(&st);
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (AIndex < 0 || zip_stat_index(z.get(), static_cast<zip_uint64_t>(AIndex), 0, &st) < 0)
        throw TZipError(AArchive + QStringLiteral(": no entry %1").arg(AIndex));
    zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(AIndex), 0);
    if (!f)
        throw TZipError(AArchive + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(z.get())));
    // Declared after the archive, so it is closed before the archive is discarded.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, zip_fclose);
    // The data goes to a temporary file that replaces the target only at commit; every throw
    // before that leaves the target untouched.
    QSaveFile out(ATarget);
    if (!out.open(QIODevice::WriteOnly))
        throw TZipError(ATarget + QStringLiteral(": ") + out.errorString());
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // libzip verifies the entry's checksum when the last byte has been read.
        const zip_int64_t got = zip_fread(f, buf.data(), static_cast<zip_uint64_t>(buf.size()));
        if (got < 0)
            throw TZipError(AArchive + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(f)));
        if (got == 0)
            break;
        if ((st.valid & ZIP_STAT_SIZE) && static_cast<zip_uint64_t>(total + got) > st.size)
            throw TZipError(AArchive + QStringLiteral(": entry is larger than it declares"));
        // Reaching the limit exactly is allowed. With a limit of 100000 a first block of 65536
        // bytes is written, and a second full one, making 131072, raises.
        if (AMaxBytes >= 0 && total + got > AMaxBytes)
            throw TZipError(AArchive + QStringLiteral(": entry is larger than %1 bytes").arg(AMaxBytes));
        if (out.write(buf.constData(), got) != got)
            throw TZipError(ATarget + QStringLiteral(": ") + out.errorString());
        total += got;
    }
    if ((st.valid & ZIP_STAT_SIZE) && static_cast<zip_uint64_t>(total) != st.size)
        throw TZipError(AArchive + QStringLiteral(": entry is truncated"));
    if (!out.commit())
        throw TZipError(ATarget + QStringLiteral(": ") + out.errorString());
}
