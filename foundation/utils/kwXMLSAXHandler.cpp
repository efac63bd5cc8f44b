/*
 * Streams XML in and out and edits or checks files chunk by chunk. The reader pulls tokens from a
 * device and calls its handler, which tracks the open elements and forwards events to optional
 * callbacks. The writer passes calls to a QXmlStreamWriter over an owned or borrowed device, and
 * its calls must come in document order, ending with EndDocument, where write failures are
 * reported. Failures in the code here surface as Exception.
 */
#include "utils/kwXMLSAXHandler.h"

#include "Exception.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

[[noreturn]] void NotImplemented() { throw Exception(QStringLiteral("NotImplemented")); }

[[noreturn]] void FileError(const QString& what, const QFileDevice& file)
{
    throw Exception(QStringLiteral("%1 \"%2\": %3").arg(what, file.fileName(), file.errorString()));
}

void OpenForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        FileError(QStringLiteral("Cannot open file"), file);
}

// Reads the next chunk; empty at the end of the file, raising when the read itself fails.
QByteArray ReadChunk(QFile& file)
{
    QByteArray chunk = file.read(ChunkSize);
    // An empty result means either end of file or a failed read; only the error state tells them
    // apart. Without this check a failed read would pass for a normal end and truncate the output
    // of S_ReplaceInFile.
    if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
        FileError(QStringLiteral("Cannot read file"), file);
    return chunk;
}

// Returns the file already open, so Setup does not open it again.
std::unique_ptr<QIODevice> CreateFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        FileError(QStringLiteral("Cannot create file"), *file);
    return file;
}

// Deletes the temporary file unless the work that wrote it succeeded.
struct TempFileGuard
{
    QString path;
    bool keep = false;
    ~TempFileGuard()
    {
        if (!keep)
            QFile::remove(path);
    }
};

} // namespace

// --- TXMLSAXHandlerKW ---

void TXMLSAXHandlerKW::StartDocument()
{
    if (OnStartDocument)
        OnStartDocument();
}

void TXMLSAXHandlerKW::EndDocument()
{
    if (OnEndDocument)
        OnEndDocument();
}

void TXMLSAXHandlerKW::StartElement(const QString& ANamespaceURI, const QString& ALocalName, const QString& AQName,
                                    const QXmlStreamAttributes& AAttributes)
{
    // Pushed before the event, so a start callback finds its own element last in Stack(). An
    // override that skips this base method leaves the stack without the element.
    FStack.append(AQName);
    if (OnStartElement)
        OnStartElement(ANamespaceURI, ALocalName, AQName, AAttributes);
}

void TXMLSAXHandlerKW::EndElement(const QString& ANamespaceURI, const QString& ALocalName, const QString& AQName)
{
    // Popped before the event: for a "b" inside "a", the end callback of "b" sees only "a" in
    // Stack().
    if (!FStack.isEmpty())
        FStack.removeLast();
    if (OnEndElement)
        OnEndElement(ANamespaceURI, ALocalName, AQName);
}

// Text is dropped unless a subclass overrides this. The view belongs to the stream reader and
// lasts only until its next token, so an override must copy what it keeps.
void TXMLSAXHandlerKW::Characters(QStringView) {}

void TXMLSAXHandlerKW::FatalError(const TXMLSAXLocatorKW& ALocator, const QString& AErrorMessage)
{
    if (OnFatalError)
        OnFatalError(ALocator, AErrorMessage);
}

// --- TXMLSAXReaderKW ---

TXMLSAXReaderKW::TXMLSAXReaderKW(std::unique_ptr<TXMLSAXHandlerKW> AHandler)
    : FHandler(AHandler ? std::move(AHandler) : std::make_unique<TXMLSAXHandlerKW>())
{
}

void TXMLSAXReaderKW::ParseURL(const QString& AURL)
{
    const QUrl url(AURL);
    // A plain path has no "file" scheme and is used as given.
    QFile file(url.isLocalFile() ? url.toLocalFile() : AURL);
    OpenForReading(file);
    Parse(file, file.fileName());
}

void TXMLSAXReaderKW::Parse(QIODevice& AInput, const QString& AName)
{
    TXMLSAXHandlerKW& h = *FHandler;
    // A parse stopped by an exception leaves names behind; without clearing, the next one would
    // start at a false depth.
    h.FStack.clear();
    // The reader pulls from the device in chunks, so the document is never held whole.
    QXmlStreamReader xml(&AInput);
    // atEnd() also turns true after an error, so malformed input leaves the loop and is handled
    // below.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            h.StartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            h.EndDocument();
            break;
        case QXmlStreamReader::StartElement:
            h.StartElement(xml.namespaceUri().toString(), xml.name().toString(), xml.qualifiedName().toString(),
                           xml.attributes());
            break;
        case QXmlStreamReader::EndElement:
            h.EndElement(xml.namespaceUri().toString(), xml.name().toString(), xml.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            h.Characters(xml.text());
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        // The handler hears of the error first; if it throws, its exception replaces the one
        // raised here.
        const TXMLSAXLocatorKW at{xml.lineNumber(), xml.columnNumber()};
        h.FatalError(at, xml.errorString());
        throw Exception(QStringLiteral("XML error in \"%1\" at line %2, column %3: %4")
                            .arg(AName)
                            .arg(at.LineNumber)
                            .arg(at.ColumnNumber)
                            .arg(xml.errorString()));
    }
}

// --- TXMLSAXAttributesKW ---

void TXMLSAXAttributesKW::AddAttribute(const QString& AQName, const QString& AValue)
{
    FAttributes.append(AQName, AValue);
}

void TXMLSAXAttributesKW::AddAttribute(const QString&, const QString&, const QString&) { NotImplemented(); }

// --- TXMLSAXWriterKW ---

TXMLSAXWriterKW::TXMLSAXWriterKW(const QString& AFilePath) : TXMLSAXWriterKW(CreateFile(AFilePath)) {}

// FOwned is declared before FDevice and FWriter, so it is set first and destroyed last; reordering
// the members would break both.
TXMLSAXWriterKW::TXMLSAXWriterKW(std::unique_ptr<QIODevice> AStream)
    : FOwned(std::move(AStream)), FDevice(FOwned.get()), FWriter(FDevice)
{
    Setup();
}

// FOwned stays null, which keeps the destructor from closing the caller's stream.
TXMLSAXWriterKW::TXMLSAXWriterKW(QIODevice& AStream) : FDevice(&AStream), FWriter(FDevice) { Setup(); }

TXMLSAXWriterKW::~TXMLSAXWriterKW()
{
    if (FOwned)
        FOwned->close();
}

void TXMLSAXWriterKW::Setup()
{
    // A device that is already open is used in its current mode.
    if (!FDevice->isOpen() && !FDevice->open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot open the XML output: ") + FDevice->errorString());
    FWriter.setAutoFormatting(true);
}

void TXMLSAXWriterKW::StartDocument() { FWriter.writeStartDocument(); }

void TXMLSAXWriterKW::EndDocument()
{
    // Also closes elements that are still open.
    FWriter.writeEndDocument();
    auto* file = qobject_cast<QFileDevice*>(FDevice);
    // QFile buffers its output, so a full disk may show only at the flush. Devices that are not
    // files rely on the writer's error flag alone.
    if (FWriter.hasError() || (file && !file->flush()))
        throw Exception(QStringLiteral("Cannot write the XML output: ") + FDevice->errorString());
}

void TXMLSAXWriterKW::StartElement(const QString& AQName, const TXMLSAXAttributesKW* AAttributes)
{
    FWriter.writeStartElement(AQName);
    // Must directly follow the start element, before any content; a null pointer means no
    // attributes.
    if (AAttributes)
        FWriter.writeAttributes(AAttributes->SAXAttributes());
}

void TXMLSAXWriterKW::StartElement(const QString&, const QString&, const TXMLSAXAttributesKW*) { NotImplemented(); }

// The name is ignored: the innermost open element is closed, so calls must balance the starts.
void TXMLSAXWriterKW::EndElement(const QString&) { FWriter.writeEndElement(); }

void TXMLSAXWriterKW::EndElement(const QString&, const QString&) { NotImplemented(); }

void TXMLSAXWriterKW::Characters(const QString& AStr) { FWriter.writeCharacters(AStr); }

// The text must not contain "--" or end with "-", which XML forbids in comments.
void TXMLSAXWriterKW::Comment(const QString& AStr) { FWriter.writeComment(AStr); }

// --- file routines ---

void S_ReplaceInFile(const QString& AFileName, const QByteArray& ASearch, const QByteArray& AReplace)
{
    // An empty pattern matches everywhere without advancing, so the search loop below would never
    // end.
    if (ASearch.isEmpty())
        return;
    const QString tempName = AFileName + QStringLiteral("_$$$");
    if (QFile::exists(tempName) && !QFile::remove(tempName))
        throw Exception(QStringLiteral("Can not delete temporary File ") + tempName);

    QFile in(AFileName);
    OpenForReading(in);
    // Declared before the output file, so on failure the output is closed first and then deleted.
    TempFileGuard guard{tempName};
    QFile out(tempName);
    if (!out.open(QIODevice::WriteOnly))
        FileError(QStringLiteral("Cannot create file"), out);
    auto write = [&](QByteArrayView bytes) {
        // A short write counts as a failure.
        if (!bytes.isEmpty() && out.write(bytes.data(), bytes.size()) != bytes.size())
            FileError(QStringLiteral("Cannot write file"), out);
    };

    // A match may straddle two chunks, so the last ASearch.size() - 1 bytes wait for the next chunk.
    QByteArray pending;
    for (;;) {
        const QByteArray chunk = ReadChunk(in);
        const bool atEnd = chunk.isEmpty();
        pending += chunk;
        qsizetype pos = 0;
        // The search resumes behind each match in the source bytes, so inserted replacements are
        // never scanned.
        for (qsizetype at; (at = pending.indexOf(ASearch, pos)) >= 0; pos = at + ASearch.size()) {
            write(QByteArrayView(pending).sliced(pos, at - pos));
            write(AReplace);
        }
        // Searching "abc" in chunks "xxab" and "cyy": the first pass writes "xx" and keeps "ab";
        // the second finds "abc" at 0 and keeps "yy", written at the end. Taking the maximum with
        // pos stops bytes of a finished match from being held back, and gives 0 when pending is
        // shorter than the kept tail.
        const qsizetype upTo = atEnd ? pending.size() : std::max(pos, pending.size() - (ASearch.size() - 1));
        write(QByteArrayView(pending).sliced(pos, upTo - pos));
        pending.remove(0, upTo);
        if (atEnd)
            break;
    }
    if (!out.flush())
        FileError(QStringLiteral("Cannot write file"), out);
    // The temporary file becomes the real one, so it takes over the original's permissions.
    out.setPermissions(in.permissions());
    out.close();
    in.close();
    // rename() replaces the target in one step: the file is either the old one or the new one.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(AFileName).constData()) != 0)
        throw Exception(QStringLiteral("Cannot replace file \"%1\" by \"%2\"").arg(AFileName, tempName));
    guard.keep = true;
}

bool S_IsValidUTF8File(const QString& AFileName, bool& AHasMultiByte)
{
    AHasMultiByte = false;
    QFile file(AFileName);
    OpenForReading(file);
    // These three live outside the chunk loop because a sequence may be split between two chunks.
    int needed = 0;       // continuation bytes still expected
    uchar lo = 0x80;      // allowed range of the next continuation byte
    uchar hi = 0xBF;
    for (QByteArray chunk; !(chunk = ReadChunk(file)).isEmpty();) {
        for (const char ch : chunk) {
            const auto b = static_cast<uchar>(ch);
            if (needed > 0) {
                if (b < lo || b > hi)
                    return false;
                // Only the second byte can have a narrowed range; later ones use the full 80 to
                // BF.
                lo = 0x80;
                hi = 0xBF;
                // Set only by a completed sequence, and it stays true even if a later byte makes
                // the result false.
                if (--needed == 0)
                    AHasMultiByte = true;
                continue;
            }
            if (b < 0x80)
                continue;
            // C0 and C1 could only start overlong forms and F5 upwards exceeds U+10FFFF; these and
            // stray continuation bytes are rejected.
            if (b >= 0xC2 && b <= 0xDF)
                needed = 1;
            else if (b >= 0xE0 && b <= 0xEF)
                needed = 2;
            else if (b >= 0xF0 && b <= 0xF4)
                needed = 3;
            else
                return false;
            // The second byte excludes overlong forms, surrogates and code points above U+10FFFF.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
            else if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
    }
    // A file ending inside a sequence is invalid; an empty file is valid.
    return needed == 0;
}
