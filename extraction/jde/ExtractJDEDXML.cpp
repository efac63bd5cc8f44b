// The readers of the JD Edwards XML definition files and the device that reads them with the declaration
// they mean.
#include "ExtractJDEDXML.h"

#include "ExtractJDED.h"
#include "TalvexObj.h"
#include "entities/kwDBObjAttr.h"
#include "utils/kwError.h"
#include "Exception.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Attribute values are used without their trailing blanks.
QStringView TrimRight(QStringView AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

// A SEQ value as a whole number; AOk false for anything else.
int IntegerValue(QStringView AValue, bool& AOk)
{
    return AValue.trimmed().toInt(&AOk);
}

QString Upper(QStringView AText)
{
    return AText.toString().toUpper();
}

// A description longer than its column is cut to the length the repository stores (bytes of UTF-8 or
// characters), never inside a character.
void SetDescription(TAttributeLinkObjKW* ALink, QStringView AValue)
{
    ALink->SetAsStringLimitedToDomLen(AValue.toString(), TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8(), 0);
}

} // namespace

// ---- The file device --------------------------------------------------------------------------------

TJDEXMLFileDevice::TJDEXMLFileDevice(const QString& AFileName) : FFile(AFileName) {}

bool TJDEXMLFileDevice::OpenFile(QString& AErrorText)
{
    if (!FFile.open(QIODevice::ReadOnly)) {
        AErrorText = FFile.errorString();
        return false;
    }
    const QByteArray from(JDEXMLDeclarationUSASCII);
    FHead = FFile.read(from.size());
    // Exported by hand or by other tools the declaration may be spelled in lower case; its bytes are Latin-1 all
    // the same.
    if (FHead.compare(from, Qt::CaseInsensitive) == 0)
        FHead = QByteArray(JDEXMLDeclarationLatin1);
    FHeadPos = 0;
    return QIODevice::open(QIODevice::ReadOnly);
}

void TJDEXMLFileDevice::close()
{
    QIODevice::close();
    FFile.close();
}

qint64 TJDEXMLFileDevice::readData(char* AData, qint64 AMaxSize)
{
    qint64 done = 0;
    if (FHeadPos < FHead.size()) {
        done = std::min<qint64>(AMaxSize, FHead.size() - FHeadPos);
        std::memcpy(AData, FHead.constData() + FHeadPos, static_cast<size_t>(done));
        FHeadPos += done;
    }
    if (done < AMaxSize) {
        const qint64 n = FFile.read(AData + done, AMaxSize - done);
        if (n < 0)
            return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

// ---- Names ------------------------------------------------------------------------------------------

QString JDENameToRepoName(QStringView AText)
{
    // Most names hold none of the characters replaced: they are only made upper case.
    const auto replaced = [](QChar c) {
        switch (c.unicode()) {
        case u'!': case u'"': case u'@': case u'#': case u'$': case u'%': case u'&': case u'\'': case u'(': case u')':
            return true;
        default:
            return false;
        }
    };
    if (std::none_of(AText.begin(), AText.end(), replaced))
        return AText.toString().toUpper();
    QString r;
    r.reserve(AText.size() + 4);
    for (const QChar c : AText) {
        const char* to = nullptr;
        switch (c.unicode()) {
        case u'!': to = "_0"; break;
        case u'"':
        case u'@': to = "_1"; break;
        case u'#': to = "_2"; break;
        case u'$': to = "_3"; break;
        case u'%': to = "_4"; break;
        case u'&': to = "_5"; break;
        case u'\'': to = "_6"; break;
        case u'(': to = "_7"; break;
        case u')': to = "_8"; break;
        default: break;
        }
        if (to)
            r += QLatin1String(to);
        else
            r += c;
    }
    return r.toUpper();
}

bool IsUniqueIndexType(const QString& AType)
{
    return AType.contains(u'U');
}

void TJDETableRows::Clear()
{
    Name.clear();
    Desc.clear();
    SysCode.clear();
    SqlName.clear();
    Prefix.clear();
    Fields.clear();
    Indexes.clear();
}

// ---- TJDEXMLReaderBase ------------------------------------------------------------------------------

TJDEXMLReaderBase::TJDEXMLReaderBase(TExtractorStepJDED* AExtractorStepJDED) : FExtractorStepJDED(AExtractorStepJDED)
{
}

TJDEXMLReaderBase::~TJDEXMLReaderBase() = default;

QString TJDEXMLReaderBase::XMLFileName() const
{
    QString folder = TalvexRepoSetting ? TalvexRepoSetting->SourceJDEXMLDirectoryPath() : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + XMLFileShortName();
}

void TJDEXMLReaderBase::ProcessXML()
{
    const QString file = XMLFileName();
    if (FExtractorStepJDED && FExtractorStepJDED->IsTestRun()) {
        if (!QFileInfo(file).isFile())
            SchemabankError(QStringLiteral("File ") + file + QStringLiteral(" does not exist"));
        return;
    }
    ProcessXMLFile(file);
}

namespace {

QString XMLErrorText(const QXmlStreamReader& AXml, const QString& AFileName)
{
    return QStringLiteral("XML error in \"%1\" at line %2, column %3: %4")
        .arg(AFileName)
        .arg(AXml.lineNumber())
        .arg(AXml.columnNumber())
        .arg(AXml.errorString());
}

// A stretch of the file as the reading thread saw it: element starts and ends with their names and
// attributes (values without their trailing blanks), all text in one buffer. The last chunk of a file says
// so and carries the parse error, if the file has one.
struct TXMLChunk
{
    struct Span
    {
        qsizetype Pos, Len;
    };
    struct Event
    {
        bool Start;
        Span Name;
        int FirstAttr, AttrCount;
    };
    QString Text;
    std::vector<Event> Events;
    std::vector<std::pair<Span, Span>> Attrs;
    // Tables finished by handlers run on the reading thread.
    std::vector<std::unique_ptr<TJDETableRows>> Tables;
    bool Last = false;
    QString Error;
    std::exception_ptr Failure;

    Span Add(QStringView AText)
    {
        const Span s{Text.size(), AText.size()};
        Text.append(AText);
        return s;
    }
    QStringView View(Span ASpan) const { return QStringView(Text).mid(ASpan.Pos, ASpan.Len); }
};

constexpr size_t ChunkEvents = 4096;
constexpr size_t QueuedChunks = 16;

// An attribute as read: its name and its value (trailing blanks not yet taken off).
struct TXMLAttr
{
    QStringView Name, Value;
};
using TXMLAttrs = std::vector<TXMLAttr>;

// Reads the forms the exported files are made of: the declaration (ISO-8859-1, as the files are read), element
// starts with attributes, element ends, self-closing elements, the predefined entities and character references
// in attribute values, comments and whitespace between elements. It stops at anything else (a DTD, CDATA, a
// processing instruction, text, a namespace, a character whose reading depends on rules it does not know,
// malformed input) before giving the element it is in; QXmlStreamReader reads such a file from the start, and
// up to that point the two readers give the same elements.
class TPlainXMLScanner
{
public:
    enum class TEnd { Done, Refused, Stopped };
    explicit TPlainXMLScanner(QIODevice& ADevice) : FDevice(ADevice) {}

    // Gives every element start (name, attributes) and end to ASink(start, name, attributes), which returns
    // false to stop the scan.
    template <class TSink> TEnd Scan(TSink&& ASink);

private:
    enum TStep { Ok, More, Refuse };
    // Appends the next block of the file; false at its end.
    bool Fill();
    // Reads the declaration; false when it is not the one of the exported files.
    bool Declaration();
    static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
    static bool IsNameChar(char16_t c)
    {
        return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    }
    // A character of an attribute value or a comment read as it stands.
    static bool IsPlainChar(char16_t c) { return (c >= 0x20 && c < 0x7f) || c >= 0xa0; }
    // Names beginning with "xml" are namespace declarations or reserved.
    static bool IsReserved(QStringView AName) { return AName.left(3).compare(u"xml", Qt::CaseInsensitive) == 0; }
    // The value with its references replaced into AOut; false for a reference it does not take.
    static bool Replace(QStringView AValue, QString& AOut);
    // One tag or comment from AAt (its "<", the text up to AEnd): Ok with AAt after it, More when the text
    // ends before it does, Refuse for what the scanner does not take.
    TStep StartTag(const char16_t*& AAt, const char16_t* AEnd, QStringView& AName, bool& AEmpty);
    TStep EndTag(const char16_t*& AAt, const char16_t* AEnd, QStringView& AName);
    static TStep Comment(const char16_t*& AAt, const char16_t* AEnd);

    static constexpr qsizetype MaxUnfinishedChars = qsizetype(1) << 20;

    QIODevice& FDevice;
    QByteArray FBytes;
    QString FText;
    qsizetype FPos = 0;
    bool FAtEnd = false;
    TXMLAttrs FAttrs;
    const TXMLAttrs FNoAttrs;
    // Values with references, replaced.
    std::vector<QString> FReplaced;
    // The names of the open elements, one after the other, and their lengths.
    QString FOpen;
    std::vector<qsizetype> FOpenLengths;
};

bool TPlainXMLScanner::Fill()
{
    if (FAtEnd)
        return false;
    constexpr qint64 Block = 256 * 1024;
    FBytes.resize(Block);
    const qint64 n = FDevice.read(FBytes.data(), Block);
    if (n <= 0) {
        FAtEnd = true;
        return false;
    }
    FText.remove(0, FPos);
    FPos = 0;
    FText.append(QLatin1String(FBytes.constData(), qsizetype(n)));
    return true;
}

bool TPlainXMLScanner::Declaration()
{
    // Only the declaration the exported files are read with: every byte is a character of its own. In a file
    // read as UTF-8 a byte that is not is an error before the elements around it.
    const QLatin1String declaration(JDEXMLDeclarationLatin1);
    while (FText.size() < declaration.size() + 2 && Fill()) {
    }
    if (!QStringView(FText).startsWith(declaration + QLatin1String("?>")))
        return false;
    FPos = declaration.size() + 2;
    return true;
}

bool TPlainXMLScanner::Replace(QStringView AValue, QString& AOut)
{
    AOut.clear();
    qsizetype i = 0;
    while (i < AValue.size()) {
        const char16_t c = AValue[i].unicode();
        if (c != u'&') {
            AOut += QChar(c);
            ++i;
            continue;
        }
        const qsizetype semi = AValue.indexOf(u';', i);
        if (semi < 0 || semi - i > 9)
            return false;
        const QStringView ref = AValue.mid(i + 1, semi - i - 1);
        i = semi + 1;
        if (ref == u"lt")
            AOut += u'<';
        else if (ref == u"gt")
            AOut += u'>';
        else if (ref == u"amp")
            AOut += u'&';
        else if (ref == u"quot")
            AOut += u'"';
        else if (ref == u"apos")
            AOut += u'\'';
        else if (ref.size() >= 2 && ref[0] == u'#') {
            const bool hex = ref[1] == u'x';
            const QStringView digits = ref.mid(hex ? 2 : 1);
            if (digits.isEmpty())
                return false;
            unsigned code = 0;
            for (const QChar d : digits) {
                const char16_t u = d.unicode();
                unsigned v;
                if (u >= u'0' && u <= u'9')
                    v = unsigned(u - u'0');
                else if (hex && u >= u'a' && u <= u'f')
                    v = unsigned(u - u'a' + 10);
                else if (hex && u >= u'A' && u <= u'F')
                    v = unsigned(u - u'A' + 10);
                else
                    return false;
                code = code * (hex ? 16 : 10) + v;
            }
            const bool plain = (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xd7ff) ||
                               (code >= 0xe000 && code <= 0xfffd);
            if (!plain)
                return false;
            AOut += QChar(char16_t(code));
        } else
            return false;
    }
    return true;
}

TPlainXMLScanner::TStep TPlainXMLScanner::StartTag(const char16_t*& AAt, const char16_t* AEnd,
                                                  QStringView& AName, bool& AEmpty)
{
    const char16_t* q = AAt + 1;
    while (q < AEnd && IsNameChar(*q))
        ++q;
    if (q == AEnd)
        return More;
    AName = QStringView(AAt + 1, q);
    if (IsReserved(AName))
        return Refuse;
    FAttrs.clear();
    size_t replaced = 0;
    for (;;) {
        const char16_t* const before = q;
        while (q < AEnd && IsBlank(*q))
            ++q;
        if (q == AEnd)
            return More;
        if (*q == u'>') {
            AEmpty = false;
            AAt = q + 1;
            return Ok;
        }
        if (*q == u'/') {
            if (q + 1 == AEnd)
                return More;
            if (q[1] != u'>')
                return Refuse;
            AEmpty = true;
            AAt = q + 2;
            return Ok;
        }
        if (q == before || !IsNameStart(*q))
            return Refuse;
        const char16_t* const nameStart = q;
        while (q < AEnd && IsNameChar(*q))
            ++q;
        const QStringView name(nameStart, q);
        while (q < AEnd && IsBlank(*q))
            ++q;
        if (q == AEnd)
            return More;
        if (*q != u'=' || IsReserved(name))
            return Refuse;
        for (const TXMLAttr& a : FAttrs)
            if (a.Name == name)
                return Refuse;
        ++q;
        while (q < AEnd && IsBlank(*q))
            ++q;
        if (q == AEnd)
            return More;
        const char16_t quote = *q;
        if (quote != u'"' && quote != u'\'')
            return Refuse;
        const char16_t* const valueStart = ++q;
        bool references = false;
        for (; q < AEnd && *q != quote; ++q) {
            if (*q == u'&')
                references = true;
            else if (!IsPlainChar(*q) || *q == u'<')
                return Refuse;
        }
        if (q == AEnd)
            return More;
        QStringView value(valueStart, q);
        ++q;
        if (references) {
            if (replaced == FReplaced.size())
                FReplaced.emplace_back();
            if (!Replace(value, FReplaced[replaced]))
                return Refuse;
            value = FReplaced[replaced++];
        }
        FAttrs.push_back({name, value});
    }
}

TPlainXMLScanner::TStep TPlainXMLScanner::EndTag(const char16_t*& AAt, const char16_t* AEnd, QStringView& AName)
{
    const char16_t* q = AAt + 2;
    while (q < AEnd && IsNameChar(*q))
        ++q;
    const QStringView name(AAt + 2, q);
    AName = name;
    while (q < AEnd && IsBlank(*q))
        ++q;
    if (q == AEnd)
        return More;
    if (*q != u'>' || FOpenLengths.empty())
        return Refuse;
    const qsizetype length = FOpenLengths.back();
    if (QStringView(FOpen).right(length) != name)
        return Refuse;
    FOpenLengths.pop_back();
    FOpen.chop(length);
    AAt = q + 1;
    return Ok;
}

TPlainXMLScanner::TStep TPlainXMLScanner::Comment(const char16_t*& AAt, const char16_t* AEnd)
{
    for (const char16_t* q = AAt + 4; q < AEnd; ++q) {
        if (*q == u'-') {
            if (q + 2 >= AEnd)
                return More;
            if (q[1] != u'-')
                continue;
            if (q[2] != u'>')
                return Refuse;
            AAt = q + 3;
            return Ok;
        }
        if (!IsPlainChar(*q) && !IsBlank(*q))
            return Refuse;
    }
    return More;
}

template <class TSink> TPlainXMLScanner::TEnd TPlainXMLScanner::Scan(TSink&& ASink)
{
    if (!Declaration())
        return TEnd::Refused;
    bool rootDone = false;
    for (;;) {
        const char16_t* const begin = reinterpret_cast<const char16_t*>(FText.constData());
        const char16_t* p = begin + FPos;
        const char16_t* const e = begin + FText.size();
        while (p < e && IsBlank(*p))
            ++p;
        FPos = p - begin;
        TStep step = More;
        if (p + 1 < e) {
            if (*p != u'<')
                return TEnd::Refused;
            const char16_t c = p[1];
            if (c == u'/') {
                QStringView name;
                step = EndTag(p, e, name);
                if (step == Ok) {
                    FPos = p - begin;
                    if (!ASink(false, name, FNoAttrs))
                        return TEnd::Stopped;
                    rootDone = FOpenLengths.empty();
                    continue;
                }
            } else if (c == u'!') {
                if (p + 4 > e)
                    step = More;
                else if (p[2] == u'-' && p[3] == u'-')
                    step = Comment(p, e);
                else
                    step = Refuse;
            } else if (IsNameStart(c) && !rootDone) {
                QStringView name;
                bool empty = false;
                step = StartTag(p, e, name, empty);
                if (step == Ok) {
                    FPos = p - begin;
                    if (!ASink(true, name, FAttrs))
                        return TEnd::Stopped;
                    if (empty) {
                        if (!ASink(false, name, FNoAttrs))
                            return TEnd::Stopped;
                        rootDone = FOpenLengths.empty();
                    } else {
                        FOpen.append(name);
                        FOpenLengths.push_back(name.size());
                    }
                    continue;
                }
            } else
                step = Refuse;
        }
        if (step == Refuse)
            return TEnd::Refused;
        if (step == More) {
            // A tag or comment is read again from its start after each block: one far longer than the exported
            // files' tags would cost time growing with its square, so such a file is the stream reader's.
            if (e - p > MaxUnfinishedChars)
                return TEnd::Refused;
            if (!Fill())
                return p == e && rootDone ? TEnd::Done : TEnd::Refused;
            continue;
        }
        FPos = p - begin;
    }
}

// Reads a file on a thread of its own and hands its elements over in order, chunk by chunk: the handlers
// run on the calling thread in document order, so nothing they do depends on the timing of the two.
class TXMLChunkReader
{
public:
    // A handler given runs on the reading thread for every element start (true) and end instead of the chunk's
    // events.
    using THandler = std::function<void(bool, QStringView, const TXMLAttrs&, TXMLChunk&)>;
    // At most AQueued chunks wait for the calling thread; the reading thread waits while they do.
    TXMLChunkReader(QIODevice& ADevice, const QString& AFileName, THandler AHandler = {}, size_t AQueued = QueuedChunks)
        : FHandler(std::move(AHandler)), FQueued(AQueued),
          FThread([this, &ADevice, AFileName] { Read(ADevice, AFileName); })
    {
    }
    ~TXMLChunkReader()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TXMLChunkReader(const TXMLChunkReader&) = delete;
    TXMLChunkReader& operator=(const TXMLChunkReader&) = delete;

    std::unique_ptr<TXMLChunk> Next()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return !FQueue.empty(); });
        std::unique_ptr<TXMLChunk> chunk = std::move(FQueue.front());
        FQueue.pop_front();
        lock.unlock();
        FChanged.notify_all();
        return chunk;
    }

    // How many chunks wait, and whether the reading thread waits for room or has ended (AIdle).
    size_t Waiting(bool& AIdle)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        AIdle = FIdle;
        return FQueue.size();
    }

private:
    // False when the reader was stopped.
    bool Hand(std::unique_ptr<TXMLChunk> AChunk)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FIdle = true;
        FChanged.wait(lock, [this] { return FStop || FQueue.size() < FQueued; });
        FIdle = false;
        if (FStop)
            return false;
        FQueue.push_back(std::move(AChunk));
        lock.unlock();
        FChanged.notify_all();
        return true;
    }

    // One element start or end: to the handler or into the chunk's events; false when the reader was stopped.
    bool Take(bool AStart, QStringView AName, const TXMLAttrs& AAttrs, std::unique_ptr<TXMLChunk>& AChunk)
    {
        TXMLChunk& chunk = *AChunk;
        if (FHandler)
            FHandler(AStart, AName, AAttrs, chunk);
        else if (!AStart)
            chunk.Events.push_back({false, chunk.Add(AName), 0, 0});
        else {
            TXMLChunk::Event e{true, chunk.Add(AName), int(chunk.Attrs.size()), int(AAttrs.size())};
            for (const TXMLAttr& a : AAttrs) {
                const TXMLChunk::Span name = chunk.Add(a.Name);
                chunk.Attrs.emplace_back(name, chunk.Add(TrimRight(a.Value)));
            }
            chunk.Events.push_back(e);
        }
        if (++FTaken % ChunkEvents != 0)
            return true;
        if (!Hand(std::exchange(AChunk, std::make_unique<TXMLChunk>())))
            return false;
        if (!FHandler)
            AChunk->Text.reserve(ChunkEvents * 16);
        return true;
    }

    void Read(QIODevice& ADevice, const QString& AFileName)
    {
        auto ended = qScopeGuard([this] {
            std::lock_guard<std::mutex> lock(FMutex);
            FIdle = true;
        });
        auto chunk = std::make_unique<TXMLChunk>();
        try {
            const auto take = [&](bool AStart, QStringView AName, const TXMLAttrs& AAttrs) {
                return Take(AStart, AName, AAttrs, chunk);
            };
            // The own scanner first; where it stops, QXmlStreamReader reads the file again from its start
            // and skips the elements already taken.
            switch (TPlainXMLScanner(ADevice).Scan(take)) {
            case TPlainXMLScanner::TEnd::Done:
                chunk->Last = true;
                Hand(std::move(chunk));
                return;
            case TPlainXMLScanner::TEnd::Stopped:
                return;
            case TPlainXMLScanner::TEnd::Refused:
                break;
            }
            ++TJDEXMLReaderBase::ScannerHandOvers();
            TJDEXMLFileDevice again(AFileName);
            QString error;
            if (!again.OpenFile(error))
                throw Exception(QStringLiteral("Cannot read file ") + AFileName + QStringLiteral(": ") + error);
            size_t skip = FTaken;
            QXmlStreamReader xml(&again);
            TXMLAttrs attrs;
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType token = xml.readNext();
                if (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement)
                    continue;
                if (skip > 0) {
                    --skip;
                    continue;
                }
                attrs.clear();
                const QXmlStreamAttributes attributes =
                    token == QXmlStreamReader::StartElement ? xml.attributes() : QXmlStreamAttributes();
                for (const QXmlStreamAttribute& a : attributes)
                    attrs.push_back({a.name(), a.value()});
                if (!take(token == QXmlStreamReader::StartElement, xml.name(), attrs))
                    return;
            }
            if (xml.hasError())
                chunk->Error = XMLErrorText(xml, AFileName);
        } catch (...) {
            chunk->Failure = std::current_exception();
        }
        chunk->Last = true;
        Hand(std::move(chunk));
    }

    // The element starts and ends taken so far.
    size_t FTaken = 0;
    THandler FHandler;
    const size_t FQueued;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TXMLChunk>> FQueue;
    bool FStop = false;
    bool FIdle = false;
    // Last: the thread starts when everything it uses exists.
    std::thread FThread;
};

} // namespace

std::atomic<int>& TJDEXMLReaderBase::ScannerHandOvers()
{
    static std::atomic<int> count{0};
    return count;
}

void TJDEXMLReaderBase::Deliver(std::unique_ptr<TJDETableRows> ATable)
{
    FDeliveries->push_back(std::move(ATable));
}

struct TJDEXMLReaderBase::TChunkSource
{
    TXMLChunkReader Reader;
    TChunkSource(QIODevice& ADevice, const QString& AFileName, TXMLChunkReader::THandler AHandler, size_t AQueued)
        : Reader(ADevice, AFileName, std::move(AHandler), AQueued)
    {
    }
};

// The device is closed after its reading thread ended.
struct TJDEXMLReaderBase::TAhead
{
    QString FileName;
    TJDEXMLFileDevice Device;
    std::unique_ptr<TChunkSource> Source;
    explicit TAhead(const QString& AFileName) : FileName(AFileName), Device(AFileName) {}
};

void TJDEXMLReaderBase::ProcessXMLFile(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        SchemabankError(QStringLiteral("File ") + AFileName + QStringLiteral(" does not exist"));
    if (FAhead && FAhead->FileName == AFileName) {
        {
            // The thread goes before the handlers stop taking their rows for it.
            auto notParsing = qScopeGuard([this] { FWhileParsing = false; });
            const std::unique_ptr<TAhead> ahead = std::move(FAhead);
            ++AheadReadsTakenOver();
            TakeChunks(*ahead->Source);
        }
        WarnOfReplacedCharacters(AFileName);
        return;
    }
    DropReadAhead();
    TJDEXMLFileDevice device(AFileName);
    QString error;
    if (!device.OpenFile(error))
        SchemabankError(QStringLiteral("Cannot read file ") + AFileName + QStringLiteral(": ") + error);
    FFileName = AFileName;
    FReplacedCharacters = false;
    Parse(device);
    WarnOfReplacedCharacters(AFileName);
}

void TJDEXMLReaderBase::Attribute(QStringView AName, QStringView AValue)
{
    if (!FReplacedCharacters.load(std::memory_order_relaxed) && AValue.contains(QChar::ReplacementCharacter))
        FReplacedCharacters = true;
    ProcessAttribute(AName, AValue);
}

void TJDEXMLReaderBase::WarnOfReplacedCharacters(const QString& AFileName)
{
    // Bytes the declared encoding does not give come out as U+FFFD: the texts would be stored damaged
    // without a word.
    if (!FReplacedCharacters.exchange(false) || !FExtractorStepJDED)
        return;
    FExtractorStepJDED->LogWarning(
        QStringLiteral("Characters of ") + XMLFileShortName() + QStringLiteral(" replaced"),
        QStringLiteral("'") + AFileName +
            QStringLiteral("' holds bytes that its declared encoding does not give; they were read as the "
                           "replacement character U+FFFD"));
}

std::atomic<int>& TJDEXMLReaderBase::AheadReadsTakenOver()
{
    static std::atomic<int> count{0};
    return count;
}

size_t TJDEXMLReaderBase::ChunksReadAhead(bool& AReaderIdle) const
{
    AReaderIdle = true;
    return FAhead ? FAhead->Source->Reader.Waiting(AReaderIdle) : 0;
}

void TJDEXMLReaderBase::DropReadAhead()
{
    FAhead.reset();
    FWhileParsing = false;
}

bool TJDEXMLReaderBase::ReadAhead()
{
    DropReadAhead();
    if (!HandlesAheadOfTheStep())
        return false;
    const QString file = XMLFileName();
    if (!QFileInfo(file).isFile())
        return false;
    auto ahead = std::make_unique<TAhead>(file);
    QString error;
    if (!ahead->Device.OpenFile(error))
        return false;
    FFileName = file;
    FWhileParsing = true;
    FReplacedCharacters = false;
    // Bounded like any read: the thread waits for the step once that much is read, so a large file is never held
    // whole in memory (and read twice over while the step takes it).
    ahead->Source = NewChunkSource(ahead->Device, QueuedChunks);
    FAhead = std::move(ahead);
    return true;
}

std::unique_ptr<TJDEXMLReaderBase::TChunkSource> TJDEXMLReaderBase::NewChunkSource(QIODevice& ADevice, size_t AQueued)
{
    TXMLChunkReader::THandler handler;
    if (FWhileParsing)
        handler = [this](bool AStart, QStringView AName, const TXMLAttrs& AAttrs, TXMLChunk& AChunk) {
            FDeliveries = &AChunk.Tables;
            if (!AStart) {
                EndElement(AName);
                return;
            }
            ElementStarted(AName);
            for (const TXMLAttr& a : AAttrs)
                Attribute(a.Name, TrimRight(a.Value));
        };
    return std::make_unique<TChunkSource>(ADevice, FFileName, std::move(handler), AQueued);
}

void TJDEXMLReaderBase::Parse(QIODevice& ADevice)
{
    // The file is pulled in pieces and parsed on a thread of its own, so it is never held whole; the
    // handlers see the elements in document order here, and an error of the file after the elements
    // before it. Handlers that only fill plain rows run there as well: the tables they finish are written
    // here in their order.
    FWhileParsing = HandlesWhileParsing();
    auto notParsing = qScopeGuard([this] { FWhileParsing = false; });
    TakeChunks(*NewChunkSource(ADevice, QueuedChunks));
}

void TJDEXMLReaderBase::TakeChunks(TChunkSource& ASource)
{
    int delivered = 0;
    for (;;) {
        const std::unique_ptr<TXMLChunk> chunk = ASource.Reader.Next();
        for (std::unique_ptr<TJDETableRows>& t : chunk->Tables) {
            StatusText(++delivered);
            TableDelivered(std::move(t));
        }
        for (const TXMLChunk::Event& e : chunk->Events) {
            if (!e.Start) {
                EndElement(chunk->View(e.Name));
                continue;
            }
            StatusText(FCounter);
            ElementStarted(chunk->View(e.Name));
            for (int i = e.FirstAttr; i < e.FirstAttr + e.AttrCount; ++i)
                Attribute(chunk->View(chunk->Attrs[size_t(i)].first), chunk->View(chunk->Attrs[size_t(i)].second));
        }
        if (chunk->Failure)
            std::rethrow_exception(chunk->Failure);
        if (!chunk->Error.isEmpty())
            throw Exception(chunk->Error);
        if (chunk->Last)
            return;
    }
}

void TJDEXMLReaderBase::ReaderError(const QString& AText) const
{
    SchemabankError(AText + QStringLiteral(" (file ") + FFileName + u')');
}

void TJDEXMLReaderBase::StatusText(int ACounter)
{
    // The text changes only with the counter: it is set once per object, not for each of its elements.
    if (ACounter != FStatusCounter && FExtractorStepJDED && FExtractorStepJDED->CurrentLogTreeMessage()) {
        FStatusCounter = ACounter;
        FExtractorStepJDED->CurrentLogTreeMessage()->UpdateListStatusText(
            XMLFileShortName() + QStringLiteral(": Importing XML-Element ") + QString::number(ACounter));
    }
}

// ---- TJDEXMLTables ----------------------------------------------------------------------------------

TJDEXMLTables::TJDEXMLTables(TExtractorStepJDED_ReadTableXML* AStep)
    : TJDEXMLReaderBase(AStep), FStep(AStep), FLengths(AStep->PlainLengths())
{
}

TJDEXMLTables::TJDEXMLTables(TExtractorStepJDED_ReadTableXML* AStep, const TLengths& ALengths)
    : TJDEXMLReaderBase(AStep), FStep(AStep), FLengths(ALengths), FAheadOfTheStep(true)
{
}

TJDEXMLTables::~TJDEXMLTables()
{
    DropReadAhead();
}

void TJDEXMLTables::ElementStarted(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC")
        FJDEXMLTablesOptions |= JDEInOWSPECDOC;
    if (!(FJDEXMLTablesOptions & JDEInOWSPECDOC))
        return;
    if (ALocalName == u"TABLE")
        FJDEXMLTablesOptions |= JDEInTABLE;
    else if (ALocalName == u"TABLEHEADER")
        FJDEXMLTablesOptions |= JDEInTABLEHEADER;
    else if (ALocalName == u"TABLECOLUMN")
        FJDEXMLTablesOptions |= JDEInTABLECOLUMN;
    else if (ALocalName == u"TABLEINDEX")
        FJDEXMLTablesOptions |= JDEInTABLEINDEX;
    else if (ALocalName == u"TABLEINDEXCOLUMN")
        FJDEXMLTablesOptions |= JDEInTABLEINDEXCOLUMN;
}

void TJDEXMLTables::EndElement(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC") {
        FJDEXMLTablesOptions = 0;
        return;
    }
    if (!(FJDEXMLTablesOptions & JDEInOWSPECDOC))
        return;
    if (ALocalName == u"TABLE") {
        FJDEXMLTablesOptions &= ~unsigned(JDEInTABLE);
        FTableOpen = false;
    } else if (ALocalName == u"TABLEHEADER")
        FJDEXMLTablesOptions &= ~unsigned(JDEInTABLEHEADER);
    else if (ALocalName == u"TABLECOLUMN")
        FJDEXMLTablesOptions &= ~unsigned(JDEInTABLECOLUMN);
    else if (ALocalName == u"TABLEINDEX")
        FJDEXMLTablesOptions &= ~unsigned(JDEInTABLEINDEX);
    else if (ALocalName == u"TABLEINDEXCOLUMN")
        FJDEXMLTablesOptions &= ~unsigned(JDEInTABLEINDEXCOLUMN);
    else if (ALocalName == u"TABLEINDEXLIST" && FTableOpen) {
        // A second index list of the same table would write it again.
        FTableOpen = false;
        FCurrent_DD_Index = nullptr;
        FHasCurrentIndex = false;
        if (FWhileParsing)
            Deliver(std::move(FOwnRows));
        else
            FStep->TableObjsDBWrite();
    }
}

bool TJDEXMLTables::HandlesWhileParsing() const
{
    return FAheadOfTheStep || FStep->PlainRows() != nullptr;
}

void TJDEXMLTables::TableDelivered(std::unique_ptr<TJDETableRows> ATable)
{
    FStep->TakePlainRows(std::move(ATable));
    FStep->TableObjsDBWrite();
}

void TJDEXMLTables::ProcessAttribute(QStringView AName, QStringView AValue)
{
    const unsigned o = FJDEXMLTablesOptions;
    if (!(o & JDEInOWSPECDOC) || !(o & JDEInTABLE))
        return;
    // Plain rows when the step reads into them (the reader's own while parsing), else its repository objects;
    // the order of the checks and their errors is the same for all.
    using TText = TExtractorStepJDED_ReadTableXML::TPlainText;
    const auto plain = [this](TText AWhat, QString AValue) {
        return TExtractorStepJDED_ReadTableXML::PlainText(FLengths, AWhat, std::move(AValue));
    };
    if (o == (JDEInOWSPECDOC | JDEInTABLE)) {
        if (AName == u"NAME") {
            ++FCounter;
            if (FWhileParsing)
                FOwnRows = std::make_unique<TJDETableRows>();
            else
                FStep->TableObjsInit();
            TJDETableRows* rows = FWhileParsing ? FOwnRows.get() : FStep->PlainRows();
            FField.reset();
            FIndex.reset();
            FIndex_Item.reset();
            FFieldOpen = FIndexOpen = FItemOpen = FHasCurrentIndex = false;
            FCurrent_DD_Index = nullptr;
            FTableOpen = true;
            if (rows)
                rows->Name = plain(TText::TableName, Upper(AValue));
            else {
                FStep->DD_Table().SetDD_TABLENAME(Upper(AValue));
                FStep->DD_Table_Desc().SetDD_TABLENAME(Upper(AValue));
            }
        }
        return;
    }
    if (!FTableOpen)
        return;
    TJDETableRows* rows = FWhileParsing ? FOwnRows.get() : FStep->PlainRows();
    if (o & JDEInTABLEHEADER) {
        if (AName == u"DESC") {
            if (rows)
                rows->Desc = plain(TText::Desc, AValue.toString());
            else
                SetDescription(FStep->DD_Table_Desc().SHORT_DESC_Obj(), AValue);
        } else if (AName == u"SYSCODE") {
            if (rows)
                rows->SysCode = plain(TText::SysCode, Upper(AValue));
            else
                FStep->DD_Table().SetTEMP_EXTRACT_INFO1(Upper(AValue));
        } else if (AName == u"SQLNAME") {
            if (rows)
                rows->SqlName = plain(TText::SqlName, Upper(AValue));
            else
                FStep->DD_Table().SetPHYSICAL_TABLENAME(Upper(AValue));
        } else if (AName == u"PREFIX") {
            if (rows)
                rows->Prefix = plain(TText::Prefix, Upper(AValue));
            else
                FStep->DD_Table().SetTEMP_EXTRACT_INFO2(Upper(AValue));
        }
        return;
    }
    if (o & JDEInTABLECOLUMN) {
        if (AName == u"SEQ") {
            if (FFieldOpen) {
                FField.reset();
                FFieldOpen = false;
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / end sequence \"DICT\" not found"));
            }
            bool ok = false;
            const int seq = IntegerValue(AValue, ok);
            if (!ok)
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / \"SEQ\" is not a number: '") + AValue.toString() +
                            u'\'');
            FFieldOpen = true;
            if (rows) {
                FPlainField = {};
                FPlainField.Posit = seq;
            } else {
                FField = FStep->NewField();
                FField->SetDD_TABLENAME(FStep->DD_Table().DD_TABLENAME());
                FField->SetPOSIT(seq);
            }
        } else if (AName == u"NAME" || AName == u"DICT") {
            if (!FFieldOpen)
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / \"") + AName.toString() +
                            QStringLiteral("\" before \"SEQ\""));
            if (AName == u"NAME") {
                if (rows)
                    FPlainField.Name = plain(TText::FieldName, JDENameToRepoName(AValue));
                else
                    FField->SetDD_FIELDNAME(JDENameToRepoName(AValue));
                return;
            }
            FFieldOpen = false;
            if (rows) {
                FPlainField.DataElement = plain(TText::DataElement, Upper(AValue));
                {
                    // Numbered here, on the parsing thread where it runs: the step then finds a field's domain
                    // by the number, once a data element, instead of hashing every field's name.
                    const auto known = FDataElementNos.constFind(FPlainField.DataElement);
                    if (known != FDataElementNos.cend()) {
                        FPlainField.DataElement = known.key();
                        FPlainField.DataElementNo = known.value();
                    } else {
                        FPlainField.DataElementNo = int(FDataElementNos.size());
                        FDataElementNos.insert(FPlainField.DataElement, FPlainField.DataElementNo);
                    }
                }
                rows->Fields.push_back(std::move(FPlainField));
            } else {
                FField->SetDD_DATAELEMENTNAME(Upper(AValue));
                FStep->DD_FieldList().AddEntityObj(std::move(FField));
            }
        }
        return;
    }
    if ((o & JDEInTABLEINDEX) && (o & JDEInTABLEINDEXCOLUMN)) {
        if (AName == u"SEQ") {
            if (FItemOpen) {
                FIndex_Item.reset();
                FItemOpen = false;
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / end sequence \"SEQ\" not found"));
            }
            if (!FHasCurrentIndex)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / no index \"TYPE\" before it"));
            bool ok = false;
            const int seq = IntegerValue(AValue, ok);
            if (!ok)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / \"SEQ\" is not a number: '") +
                            AValue.toString() + u'\'');
            FItemOpen = true;
            if (rows) {
                FPlainItem.IndexName = rows->Indexes.back().Name;
                FPlainItem.FieldName.clear();
                FPlainItem.Posit = seq;
            } else {
                FIndex_Item = FStep->NewIndexItem();
                FIndex_Item->SetDD_TABLENAME(FCurrent_DD_Index->DD_TABLENAME());
                FIndex_Item->SetDD_INDEXNAME(FCurrent_DD_Index->DD_INDEXNAME());
                FIndex_Item->SetPOSIT(seq);
                FIndex_Item->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
            }
        } else if (AName == u"DICT") {
            if (!FItemOpen)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / \"DICT\" before \"SEQ\""));
            FItemOpen = false;
            if (rows) {
                FPlainItem.FieldName = plain(TText::ItemField, JDENameToRepoName(rows->Prefix + AValue.toString()));
                rows->Indexes.back().Items.push_back(FPlainItem);
            } else {
                FIndex_Item->SetDD_FIELDNAME(
                    JDENameToRepoName(FStep->DD_Table().TEMP_EXTRACT_INFO2() + AValue.toString()));
                FCurrent_DD_Index->IndexItemList()->AddEntityObj(std::move(FIndex_Item));
            }
        }
        return;
    }
    if (o & JDEInTABLEINDEX) {
        if (AName == u"NDX") {
            if (FIndexOpen) {
                FIndex.reset();
                FIndexOpen = false;
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEX / end sequence \"NDX\" not found"));
            }
            FIndexOpen = true;
            if (rows) {
                FPlainIndex = {};
                FPlainIndex.Name = plain(TText::IndexName, rows->Name + u'_' + Upper(AValue));
            } else {
                FIndex = std::make_unique<TDD_Index>();
                FIndex->SetDD_TABLENAME(FStep->DD_Table().DD_TABLENAME());
                FIndex->SetDD_INDEXNAME(FStep->DD_Table().DD_TABLENAME() + u'_' + Upper(AValue));
            }
        } else if (AName == u"TYPE") {
            if (!FIndexOpen)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEX / \"TYPE\" before \"NDX\""));
            FIndexOpen = false;
            FHasCurrentIndex = true;
            const bool unique = IsUniqueIndexType(AValue.toString());
            if (rows) {
                FPlainIndex.Unique = unique;
                FPlainIndex.PrimaryKey = AValue == u"PU";
                rows->Indexes.push_back(std::move(FPlainIndex));
                return;
            }
            FIndex->SetDD_INDEXTYPE(unique ? TDD_IndexType::dd_indextype_AK : TDD_IndexType::dd_indextype_IE);
            FIndex->JDE_TempLoadFlagForPK = AValue == u"PU";
            FCurrent_DD_Index = FIndex.get();
            FStep->DD_IndexList().AddEntityObj(std::move(FIndex));
        }
    }
}

// ---- TJDEXMLViews -----------------------------------------------------------------------------------

TJDEXMLViews::TJDEXMLViews(TExtractorStepJDED_ReadViewXML* AStep) : TJDEXMLReaderBase(AStep), FStep(AStep) {}

TJDEXMLViews::~TJDEXMLViews() = default;

void TJDEXMLViews::ElementStarted(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC")
        FJDEXMLViewsOptions |= JDEInV_OWSPECDOC;
    else if (ALocalName == u"BUSVIEW")
        FJDEXMLViewsOptions |= JDEInV_BUSVIEW;
    else if (ALocalName == u"BVHEADER")
        FJDEXMLViewsOptions |= JDEInV_BVHEADER;
    else if (ALocalName == u"BVCOLUMN")
        FJDEXMLViewsOptions |= JDEINV_BVCOLUMN;
}

void TJDEXMLViews::EndElement(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC")
        FJDEXMLViewsOptions &= ~unsigned(JDEInV_OWSPECDOC);
    else if (ALocalName == u"BUSVIEW") {
        FJDEXMLViewsOptions &= ~unsigned(JDEInV_BUSVIEW);
        FDD_ViewField.reset();
        // A view element without a name has nothing of its own to write.
        if (FViewOpen)
            FStep->ViewObjsDBWrite();
        FViewOpen = false;
    } else if (ALocalName == u"BVHEADER")
        FJDEXMLViewsOptions &= ~unsigned(JDEInV_BVHEADER);
    else if (ALocalName == u"BVCOLUMN")
        FJDEXMLViewsOptions &= ~unsigned(JDEINV_BVCOLUMN);
}

void TJDEXMLViews::ProcessAttribute(QStringView AName, QStringView AValue)
{
    const unsigned o = FJDEXMLViewsOptions;
    if (!(o & JDEInV_OWSPECDOC) || !(o & JDEInV_BUSVIEW))
        return;
    if (AName == u"NAME") {
        FStep->ViewObjsInit();
        FDD_ViewField.reset();
        FViewOpen = true;
        FStep->DD_View().SetDD_VIEWNAME(Upper(AValue));
        FStep->DD_View().SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
        return;
    }
    if (!FViewOpen)
        return;
    if (o & JDEInV_BVHEADER) {
        if (AName == u"DESC") {
            ++FCounter;
            TDD_View_Desc& d = FStep->DD_View_Desc();
            d.SetDD_VIEWNAME(FStep->DD_View().DD_VIEWNAME());
            d.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
            SetDescription(d.SHORT_DESC_Obj(), AValue);
        } else if (AName == u"SYSCODE")
            FStep->DD_View().SetTEMP_EXTRACT_INFO1(AValue.toString());
        return;
    }
    if (!(o & JDEINV_BVCOLUMN))
        return;
    if (AName == u"SEQ") {
        if (FDD_ViewField) {
            FDD_ViewField.reset();
            ReaderError(QStringLiteral("Error in XML Views BVCOLUMN / end sequence \"DICT\" not found"));
        }
        bool ok = false;
        const int seq = IntegerValue(AValue, ok);
        if (!ok)
            ReaderError(QStringLiteral("Error in XML Views BVCOLUMN / \"SEQ\" is not a number: '") + AValue.toString() + u'\'');
        FDD_ViewField = FStep->NewViewField();
        FDD_ViewField->SetDD_VIEWNAME(FStep->DD_View().DD_VIEWNAME());
        FDD_ViewField->SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
        FDD_ViewField->SetPOSIT(AValue.trimmed() == u"65535" ? -1 : seq);
    } else if (AName == u"TABLE" || AName == u"DICT") {
        if (!FDD_ViewField)
            ReaderError(QStringLiteral("Error in XML Views BVCOLUMN / \"") + AName.toString() +
                        QStringLiteral("\" before \"SEQ\""));
        if (AName == u"TABLE") {
            FDD_ViewField->SetDD_TABLENAME(Upper(AValue));
            return;
        }
        std::unique_ptr<TDD_ViewField> column = std::move(FDD_ViewField);
        column->SetDD_VIEWFIELDNAME(JDENameToRepoName(AValue));
        QString prefix;
        if (FStep->GetCachedTablePrefix(column->DD_TABLENAME(), prefix)) {
            column->SetDD_FIELDNAME(JDENameToRepoName(prefix) + column->DD_VIEWFIELDNAME());
            column->SetDD_VIEWFIELDTYPE(TDD_ViewFieldType::dd_vft_toTable);
            column->SetTEMP_EXTRACT_INFO1(column->DD_FIELDNAME());
            FStep->DD_ViewFieldList().AddEntityObj(std::move(column));
        }
    }
}

// ---- TJDEXMLSysCodes --------------------------------------------------------------------------------

TJDEXMLSysCodes::TJDEXMLSysCodes(TExtractorStepJDED_ReadSysCodeXML* AStep) : TJDEXMLReaderBase(AStep), FStep(AStep) {}

void TJDEXMLSysCodes::ElementStarted(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC")
        FJDEXMLSysCodeOptions |= JDEInS_OWSPECDOC;
    else if (ALocalName == u"SYSTEMCODE")
        FJDEXMLSysCodeOptions |= JDEINS_SYSTEMCODE;
    else if (ALocalName == u"ALTDESC")
        FJDEXMLSysCodeOptions &= ~unsigned(JDEINS_SYSTEMCODE);
}

void TJDEXMLSysCodes::EndElement(QStringView ALocalName)
{
    if (ALocalName == u"OWSPECDOC")
        FJDEXMLSysCodeOptions &= ~unsigned(JDEInS_OWSPECDOC);
    else if (ALocalName == u"SYSTEMCODE") {
        FJDEXMLSysCodeOptions &= ~unsigned(JDEINS_SYSTEMCODE);
        if (FCodeOpen && !FStep->DD_TreeNode().TEMP_EXTRACT_INFO1().isEmpty())
            FStep->TreeNodesDBWrite();
        FCodeOpen = false;
    }
}

void TJDEXMLSysCodes::ProcessAttribute(QStringView AName, QStringView AValue)
{
    if (FJDEXMLSysCodeOptions != (JDEInS_OWSPECDOC | JDEINS_SYSTEMCODE))
        return;
    if (AName == u"CODE") {
        FStep->TreeNodeObjsInit();
        ++FCounter;
        FCodeOpen = true;
        FStep->DD_TreeNode().SetDD_TREENODE_ID(FCounter + 1);
        FStep->DD_TreeNode().SetTEMP_EXTRACT_INFO1(AValue.toString());
    } else if (AName == u"DESC" && FCodeOpen)
        SetDescription(FStep->DD_TreeNode_Desc().SHORT_DESC_Obj(), AValue);
}
