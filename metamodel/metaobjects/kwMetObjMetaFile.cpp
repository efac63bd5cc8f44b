// The meta model's operations on its meta file: reading, saving and the check-in/out status.
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjStream.h"
#include "utils/kwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Both modes refuse other writers while the file is open. Reading a model or its status needs no
// write access, so it also works on a write-protected file.
constexpr quint16 ReadMode = FileMode::fmOpenRead | FileMode::fmShareDenyWrite;
// Status operations work inside the existing file, so they open it for reading and writing instead
// of creating it.
constexpr quint16 StatusMode = FileMode::fmOpenReadWrite | FileMode::fmShareDenyWrite;

// Failures below the framework (opening the file, the typed reads) are reported with the file's name.
template <typename F>
void NamingTheFile(const QString& AFileName, F AAction)
{
    // Runs the action at once and passes no result back, so callers collect results through
    // variables captured by reference.
    try {
        AAction();
    } catch (const ESchemabankError&) {
        // Errors already in the framework's own form keep their text. This handler has to stay
        // ahead of the general one, or they could be wrapped a second time.
        throw;
    } catch (const Exception& e) {
        SchemabankError(QStringLiteral("Error in TMetaKW stream loading\r\nmeta stream file ") + u'\'' + AFileName
                        + u'\'' + QStringLiteral(": ") + e.Message());
    }
}

} // namespace

bool TMetaKW::MetaStreamExists() const
{
    return !FMetaStreamFileName.isEmpty() && QFileInfo::exists(FMetaStreamFileName);
}

void TMetaKW::CheckMetaStreamExists() const
{
    if (!MetaStreamExists())
        SchemabankError(QStringLiteral("Error in TMetaKW stream loading\r\ncannot locate the meta stream file ")
                        + QuotedMetaText(FMetaStreamFileName));
}

void TMetaKW::CheckCanWriteToStream() const
{
    if (!CanWriteToStream())
        SchemabankError(
            QStringLiteral("the meta object does not allow to write into a stream! (CanWriteToStream = false)"));
}

void TMetaKW::CheckMetaStreamPath() const
{
    // An empty name needs its own test, because QDir takes an empty path as the current directory,
    // which would pass. A relative name is resolved first: "models/a.meta" started from /work
    // checks /work/models.
    const QString folder = FMetaStreamFileName.isEmpty() ? QString() : QFileInfo(FMetaStreamFileName).absolutePath();
    if (FMetaStreamFileName.isEmpty() || !QDir(folder).exists())
        SchemabankError(QStringLiteral("path of the stream file does not exist!\r\n") + folder
                        + QStringLiteral("\r\nplease create directory first"));
}

void TMetaKW::ReadFromStream(bool AReRead)
{
    CheckMetaStreamExists();
    NamingTheFile(FMetaStreamFileName, [&] {
        TMetaFileStreamKW stream(FMetaStreamFileName, FUserName, ReadMode);
        // Cleared only once the file is open, so a missing file leaves the flag as it was. A
        // failure in the reads below leaves the model inactive.
        FActive = false;
        // Version, status block and model body must be read in the order in which WriteToStream
        // writes them.
        stream.ReadVersion();
        stream.SkipCheckInOutStatus(false);
        ReadModel(stream, AReRead);
        FActive = true;
    });
}

// The model is written to a file beside the meta file that replaces it only when complete, so a save that
// fails half-way leaves the previous file as it was.
void TMetaKW::WriteToStream()
{
    CheckCanWriteToStream();
    CheckMetaStreamPath();
    // Stays null when there is no earlier file or its status cannot be read; the new file then
    // starts with a new status block.
    std::unique_ptr<TMetaFileStream_CheckInOutStatusKW> oldStatus;
    QFileDevice::Permissions oldPermissions;
    if (MetaStreamExists()) {
        oldPermissions = QFile::permissions(FMetaStreamFileName);
        if (MetaStreamReadOnly())
            SchemabankError(QStringLiteral("cannot write the meta stream file ") + QuotedMetaText(FMetaStreamFileName)
                            + QStringLiteral(": the file is read-only"));
        try {
            // Filled through a local object and handed over only after a complete read, so a
            // half-read status is never carried into the new file.
            auto status = std::make_unique<TMetaFileStream_CheckInOutStatusKW>();
            TMetaFileStreamKW stream(FMetaStreamFileName, FUserName, ReadMode);
            stream.ReadCheckInOutStatus(*status, true);
            oldStatus = std::move(status);
        } catch (const std::exception&) {
            // An unreadable status counts as none: the file gets a fresh one.
        }
    }
    // Being in the same folder keeps the later rename within one file system. For "a.meta" the
    // temporary name is "a.meta.new".
    const QString tmpName = FMetaStreamFileName + QStringLiteral(".new");
    try {
        // The stream lives only inside this lambda, so it is destroyed before the permissions are
        // set and the file is renamed. Errors name the temporary file.
        NamingTheFile(tmpName, [&] {
            TMetaFileStreamKW stream(tmpName, FUserName, FileMode::fmCreate);
            stream.WriteVersion();
            if (oldStatus)
                stream.WriteCheckInOutStatusBlock(*oldStatus);
            else
                stream.WriteNewCheckInOutStatus();
            WriteModel(stream);
            stream.Flush();
        });
        // A newly created file gets default permissions, so those of the replaced file are copied.
        // The value is empty on a first save and nothing is set.
        if (oldPermissions)
            QFile::setPermissions(tmpName, oldPermissions);
        // On POSIX systems std::rename replaces an existing target in one step, whereas
        // QFile::rename refuses to overwrite.
        if (std::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(FMetaStreamFileName).constData()) != 0)
            SchemabankError(QStringLiteral("cannot replace the meta stream file ") + QuotedMetaText(FMetaStreamFileName));
    } catch (...) {
        // Runs for a failure in writing or in renaming; the original error then continues to the
        // caller.
        QFile::remove(tmpName);
        throw;
    }
}

void TMetaKW::DeleteStreamIfExists()
{
    // A file that is already absent counts as success; only a failed removal raises an error.
    if (MetaStreamExists() && !QFile::remove(FMetaStreamFileName))
        SchemabankError(QStringLiteral("cannot delete meta stream with name ") + FMetaStreamFileName);
}

void TMetaKW::ReadCheckInOutStatus(TMetaFileStream_CheckInOutStatusKW& AStatus) const
{
    CheckMetaStreamExists();
    NamingTheFile(FMetaStreamFileName, [&] {
        TMetaFileStreamKW stream(FMetaStreamFileName, FUserName, ReadMode);
        stream.ReadCheckInOutStatus(AStatus, true);
    });
}

bool TMetaKW::IsCheckedOut(QString& AByUserName) const
{
    CheckMetaStreamExists();
    bool result = false;
    NamingTheFile(FMetaStreamFileName, [&] {
        TMetaFileStreamKW stream(FMetaStreamFileName, FUserName, ReadMode);
        result = stream.IsCheckedOut(AByUserName);
    });
    return result;
}

bool TMetaKW::MetaStreamReadOnly() const
{
    CheckMetaStreamExists();
    // Looks at the owner's write bit alone: mode 0444 counts as read-only, 0644 does not.
    return !(QFile::permissions(FMetaStreamFileName) & QFileDevice::WriteOwner);
}

bool TMetaKW::CanModify() const
{
    // Tested before the open below, which asks for write access, so a read-only file gives a plain
    // false. A missing file still raises an error from this check.
    if (MetaStreamReadOnly())
        return false;
    bool result = false;
    NamingTheFile(FMetaStreamFileName, [&] {
        TMetaFileStreamKW stream(FMetaStreamFileName, FUserName, StatusMode);
        result = stream.CanModify();
    });
    return result;
}

namespace {

// Common path of the operations that change the status block. Each call opens its own stream under
// the model's user name and drops it on return, so no file stays open between calls.
template <typename F>
void WithStatusStream(const TMetaKW& AMeta, F AAction)
{
    AMeta.CheckMetaStreamExists();
    NamingTheFile(AMeta.MetaStreamFileName(), [&] {
        TMetaFileStreamKW stream(AMeta.MetaStreamFileName(), AMeta.UserName(), StatusMode);
        AAction(stream);
    });
}

} // namespace

void TMetaKW::CheckOut()
{
    WithStatusStream(*this, [](TMetaFileStreamKW& S) { S.CheckOut(); });
}

void TMetaKW::CheckIn()
{
    WithStatusStream(*this, [](TMetaFileStreamKW& S) { S.CheckIn(); });
}

void TMetaKW::SetLastModified()
{
    // Updates the file only; no field of the model in memory is changed here.
    WithStatusStream(*this, [](TMetaFileStreamKW& S) { S.SetLastModified(); });
}

void TMetaKW::SetLastWriteToERwin()
{
    WithStatusStream(*this, [](TMetaFileStreamKW& S) { S.SetLastWriteToERwin(); });
}

void TMetaKW::SetSourceFileHashHex(const QString& AHashHex)
{
    WithStatusStream(*this, [&](TMetaFileStreamKW& S) { S.SetSourceFileHashHex(AHashHex); });
}
