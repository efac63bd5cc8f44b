// Names of a folder others may write to (the shared extract folder): whatever lies under a name, the read
// opens a regular file only (a link followed to one) and never waits (a FIFO must not hang the run, nor a
// regular file whose read would wait: the descriptor reads without waiting), refuses
// everything else, leaks no descriptor, and clearing the name takes the name itself, never what a link under
// it points to; only a folder stays. Everything happens inside a private temporary folder of the harness.
//
// Input: byte 0 the shape under the name (see TShape), byte 1 bits 0-3 the name's length, then that many
// bytes choosing the name's characters, then the bytes of the regular file where there is one.
#include "FuzzSupport.h"
#include "SharedFolderFile.h"

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

enum class TShape {
    File,
    LinkToFile,
    LinkToLinkToFile,
    Fifo,
    LinkToFifo,
    Folder,
    LinkToFolder,
    Missing,
    DanglingLink,
    LinkToItself,
    Socket,
    LinkToSocket,
    Device,
    LinkToDevice,
    Count
};

QString Folder()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

QByteArray Native(const QString& APath)
{
    return QFile::encodeName(APath);
}

[[noreturn]] void Fails(const char* AWhat, int AShape, const QString& AName, const QString& ADetail = {})
{
    std::fprintf(stderr, "%s: shape %d, name '%s' (%s)\n", AWhat, AShape, qPrintable(AName), qPrintable(ADetail));
    std::abort();
}

// Empties the private folder (its entries are never followed: a link goes itself).
void Clear(const QString& AFolder)
{
    const QStringList names = QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names) {
        const QByteArray path = Native(AFolder + u'/' + n);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) != 0 : ::unlink(path.constData()) != 0)
            std::abort();
    }
}

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Makes ATarget as the shape's target (not a link); false where this machine cannot (a device node).
bool MakeTarget(TShape AShape, const QString& ATarget, const QByteArray& AContent)
{
    const QByteArray path = Native(ATarget);
    switch (AShape) {
    case TShape::File:
    case TShape::LinkToFile:
    case TShape::LinkToLinkToFile:
        talvex::fuzz::SaveFile(ATarget, AContent);
        return true;
    case TShape::Fifo:
    case TShape::LinkToFifo:
        return ::mkfifo(path.constData(), 0600) == 0;
    case TShape::Folder:
    case TShape::LinkToFolder:
        return ::mkdir(path.constData(), 0700) == 0;
    case TShape::Socket:
    case TShape::LinkToSocket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0)
            return false;
        const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return bound;
    }
    case TShape::Device:
    case TShape::LinkToDevice:
        // A node of the endless zero device, made inside the folder (this needs the right to make nodes).
        return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    default:
        return true;
    }
}

bool IsLink(TShape AShape)
{
    switch (AShape) {
    case TShape::LinkToFile:
    case TShape::LinkToLinkToFile:
    case TShape::LinkToFifo:
    case TShape::LinkToFolder:
    case TShape::DanglingLink:
    case TShape::LinkToItself:
    case TShape::LinkToSocket:
    case TShape::LinkToDevice:
        return true;
    default:
        return false;
    }
}

TRegularFileOpen ExpectedOpen(TShape AShape)
{
    switch (AShape) {
    case TShape::File:
    case TShape::LinkToFile:
    case TShape::LinkToLinkToFile:
        return TRegularFileOpen::Opened;
    case TShape::Missing:
    case TShape::DanglingLink:
    case TShape::LinkToItself:
        return TRegularFileOpen::Failed;
    default:
        return TRegularFileOpen::NotRegular;
    }
}

// What lies under APath without following a link: its type bits, 0 for nothing.
mode_t TypeUnder(const QString& APath)
{
    struct stat st;
    return ::lstat(Native(APath).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QByteArray name("\x05\x00\x08\x0b\x0f\x03", 6);
    for (int shape = 0; shape < int(TShape::Count); ++shape)
        SaveFile(QStringLiteral("%1/shape%2").arg(ADir).arg(shape),
                 char(shape) + name + (shape == int(TShape::File) ? QByteArray("A\tB\r\nC\tD\r\n") : QByteArray()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int shapeNo = data[0] % int(TShape::Count);
    const auto shape = TShape(shapeNo);
    const size_t nameLen = qMin<size_t>(data[1] & 0x0F, size - 2);
    // Characters a name of a shared folder may have; never a separator, so the name stays in the folder.
    static const char16_t* const Alphabet[] = {u"a", u"Z", u"0", u"_", u"-", u".", u"~", u" ",
                                              u"\u00e9", u"\u00df", u"\u20ac", u"$", u"%", u"\\", u"'", u"&"};
    QString leaf = QStringLiteral("f");
    for (size_t i = 0; i < nameLen; ++i)
        leaf += QString::fromUtf16(Alphabet[data[2 + i] % 16]);
    const QByteArray content = talvex::fuzz::Bytes(data + 2 + nameLen, size - 2 - nameLen);

    const QString folder = Folder();
    Clear(folder);
    const QString name = folder + u'/' + leaf;
    const QString target = IsLink(shape) ? folder + QStringLiteral("/target") : name;
    if (!MakeTarget(shape, target, content))
        return 0;
    const mode_t targetType = TypeUnder(target);
    bool made = true;
    switch (shape) {
    case TShape::LinkToLinkToFile:
        made = ::symlink("target", Native(folder + QStringLiteral("/middle")).constData()) == 0 &&
               ::symlink("middle", Native(name).constData()) == 0;
        break;
    case TShape::DanglingLink:
        made = ::symlink("nothing", Native(name).constData()) == 0;
        break;
    case TShape::LinkToItself:
        made = ::symlink(Native(leaf).constData(), Native(name).constData()) == 0;
        break;
    default:
        if (IsLink(shape))
            made = ::symlink(Native(target).constData(), Native(name).constData()) == 0;
    }
    if (!made)
        Fails("cannot make the shape", shapeNo, leaf);

    // The read: a regular file only, at once, with its bytes; no descriptor stays behind.
    const int descriptors = OpenDescriptors();
    {
        QFile f;
        QString error;
        const TRegularFileOpen opened = OpenRegularFileForReading(f, name, error);
        if (opened != ExpectedOpen(shape))
            Fails("another answer of the read", shapeNo, leaf, QString::number(int(opened)) + u' ' + error);
        if (f.isOpen() != (opened == TRegularFileOpen::Opened))
            Fails("the file is open after a refusal or closed after an open", shapeNo, leaf);
        if (opened == TRegularFileOpen::Opened) {
            // Read without waiting (a regular file whose read would wait fails it instead), and whole.
            const int flags = ::fcntl(f.handle(), F_GETFL);
            if (flags < 0 || (flags & O_NONBLOCK) == 0 || (flags & O_ACCMODE) != O_RDONLY)
                Fails("the file is not read without waiting", shapeNo, leaf, QString::number(flags, 16));
            if (f.readAll() != content || ReadFailed(f))
                Fails("other bytes read", shapeNo, leaf, ReadFailureText(f));
        } else if (error.isEmpty())
            Fails("a refusal without its reason", shapeNo, leaf);
    }
    if (OpenDescriptors() != descriptors)
        Fails("a descriptor leaked", shapeNo, leaf);

    // Clearing the name: the name itself goes (a folder stays, with the reason); what a link points to stays.
    QString error;
    const bool removed = RemoveFileName(name, error);
    if (shape == TShape::Folder) {
        if (removed || error.isEmpty() || TypeUnder(name) != S_IFDIR)
            Fails("a folder was taken or refused without its reason", shapeNo, leaf, error);
    } else {
        if (!removed || TypeUnder(name) != 0)
            Fails("the name did not go", shapeNo, leaf, error);
        if (IsLink(shape) && TypeUnder(target) != targetType)
            Fails("what the link points to changed", shapeNo, leaf);
        if ((shape == TShape::LinkToFile || shape == TShape::LinkToLinkToFile) && talvex::fuzz::LoadFile(target) != content)
            Fails("the file behind the link changed", shapeNo, leaf);
        // Nothing under the name is no failure.
        if (!RemoveFileName(name, error))
            Fails("clearing a free name failed", shapeNo, leaf, error);
    }
    Clear(folder);
    return 0;
}
