// The readers of the JD Edwards XML definition files and the device that reads them with the declaration
// they mean.
#include "ExtractJDEDXML.h"

#include "ExtractJDED.h"
#include "TalvexObj.h"
#include "kwError.h"
#include "Exception.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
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
    if (FHead == from)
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
    // One pass over the name: most names hold none of the characters replaced.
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

void TJDEXMLReaderBase::ProcessXMLFile(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        SchemabankError(QStringLiteral("File ") + AFileName + QStringLiteral(" does not exist"));
    TJDEXMLFileDevice device(AFileName);
    QString error;
    if (!device.OpenFile(error))
        SchemabankError(QStringLiteral("Cannot read file ") + AFileName + QStringLiteral(": ") + error);
    FFileName = AFileName;
    Parse(device);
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

// Reads a file on a thread of its own and hands its elements over in order, chunk by chunk: the handlers
// run on the calling thread in document order, so nothing they do depends on the timing of the two.
class TXMLChunkReader
{
public:
    TXMLChunkReader(QIODevice& ADevice, const QString& AFileName)
        : FThread([this, &ADevice, AFileName] { Read(ADevice, AFileName); })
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

private:
    // False when the reader was stopped.
    bool Hand(std::unique_ptr<TXMLChunk> AChunk)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return FStop || FQueue.size() < QueuedChunks; });
        if (FStop)
            return false;
        FQueue.push_back(std::move(AChunk));
        lock.unlock();
        FChanged.notify_all();
        return true;
    }

    void Read(QIODevice& ADevice, const QString& AFileName)
    {
        auto chunk = std::make_unique<TXMLChunk>();
        try {
            QXmlStreamReader xml(&ADevice);
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement: {
                    const QXmlStreamAttributes attributes = xml.attributes();
                    TXMLChunk::Event e{true, chunk->Add(xml.name()), int(chunk->Attrs.size()), int(attributes.size())};
                    for (const QXmlStreamAttribute& a : attributes) {
                        const TXMLChunk::Span name = chunk->Add(a.name());
                        chunk->Attrs.emplace_back(name, chunk->Add(TrimRight(a.value())));
                    }
                    chunk->Events.push_back(e);
                    break;
                }
                case QXmlStreamReader::EndElement:
                    chunk->Events.push_back({false, chunk->Add(xml.name()), 0, 0});
                    break;
                default:
                    break;
                }
                if (chunk->Events.size() >= ChunkEvents) {
                    if (!Hand(std::exchange(chunk, std::make_unique<TXMLChunk>())))
                        return;
                    chunk->Text.reserve(ChunkEvents * 16);
                }
            }
            if (xml.hasError())
                chunk->Error = XMLErrorText(xml, AFileName);
        } catch (...) {
            chunk->Failure = std::current_exception();
        }
        chunk->Last = true;
        Hand(std::move(chunk));
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TXMLChunk>> FQueue;
    bool FStop = false;
    // Last: the thread starts when everything it uses exists.
    std::thread FThread;
};

} // namespace

bool& TJDEXMLReaderBase::ParsesOnAThread()
{
    static bool enabled = true;
    return enabled;
}

void TJDEXMLReaderBase::ParseHere(QIODevice& ADevice)
{
    QXmlStreamReader xml(&ADevice);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            StatusText();
            ElementStarted(xml.name());
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                ProcessAttribute(a.name(), TrimRight(a.value()));
            break;
        }
        case QXmlStreamReader::EndElement:
            EndElement(xml.name());
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        throw Exception(XMLErrorText(xml, FFileName));
}

void TJDEXMLReaderBase::Parse(QIODevice& ADevice)
{
    if (!ParsesOnAThread()) {
        ParseHere(ADevice);
        return;
    }
    // The file is pulled in pieces and parsed on a thread of its own, so it is never held whole; the
    // handlers see the elements in document order here, and an error of the file after the elements
    // before it.
    TXMLChunkReader reader(ADevice, FFileName);
    for (;;) {
        const std::unique_ptr<TXMLChunk> chunk = reader.Next();
        for (const TXMLChunk::Event& e : chunk->Events) {
            if (!e.Start) {
                EndElement(chunk->View(e.Name));
                continue;
            }
            StatusText();
            ElementStarted(chunk->View(e.Name));
            for (int i = e.FirstAttr; i < e.FirstAttr + e.AttrCount; ++i)
                ProcessAttribute(chunk->View(chunk->Attrs[size_t(i)].first), chunk->View(chunk->Attrs[size_t(i)].second));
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

void TJDEXMLReaderBase::StatusText()
{
    // The text changes only with the counter: it is set once per object, not for each of its elements.
    if (FCounter != FStatusCounter && FExtractorStepJDED && FExtractorStepJDED->CurrentLogTreeMessage()) {
        FStatusCounter = FCounter;
        FExtractorStepJDED->CurrentLogTreeMessage()->UpdateListStatusText(
            XMLFileShortName() + QStringLiteral(": Importing XML-Element ") + QString::number(FCounter));
    }
}

// ---- TJDEXMLTables ----------------------------------------------------------------------------------

TJDEXMLTables::TJDEXMLTables(TExtractorStepJDED_ReadTableXML* AStep) : TJDEXMLReaderBase(AStep), FStep(AStep) {}

TJDEXMLTables::~TJDEXMLTables() = default;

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
        FStep->TableObjsDBWrite();
    }
}

void TJDEXMLTables::ProcessAttribute(QStringView AName, QStringView AValue)
{
    const unsigned o = FJDEXMLTablesOptions;
    if (!(o & JDEInOWSPECDOC) || !(o & JDEInTABLE))
        return;
    if (o == (JDEInOWSPECDOC | JDEInTABLE)) {
        if (AName == u"NAME") {
            ++FCounter;
            FStep->TableObjsInit();
            FField.reset();
            FIndex.reset();
            FIndex_Item.reset();
            FCurrent_DD_Index = nullptr;
            FTableOpen = true;
            FStep->DD_Table().SetDD_TABLENAME(Upper(AValue));
            FStep->DD_Table_Desc().SetDD_TABLENAME(Upper(AValue));
        }
        return;
    }
    if (!FTableOpen)
        return;
    TDD_Table& table = FStep->DD_Table();
    if (o & JDEInTABLEHEADER) {
        if (AName == u"DESC")
            FStep->DD_Table_Desc().SetSHORT_DESC(AValue.toString());
        else if (AName == u"SYSCODE")
            table.SetTEMP_EXTRACT_INFO1(Upper(AValue));
        else if (AName == u"SQLNAME")
            table.SetPHYSICAL_TABLENAME(Upper(AValue));
        else if (AName == u"PREFIX")
            table.SetTEMP_EXTRACT_INFO2(Upper(AValue));
        return;
    }
    if (o & JDEInTABLECOLUMN) {
        if (AName == u"SEQ") {
            if (FField) {
                FField.reset();
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / end sequence \"DICT\" not found"));
            }
            bool ok = false;
            const int seq = IntegerValue(AValue, ok);
            if (!ok)
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / \"SEQ\" is not a number: '") + AValue.toString() +
                            u'\'');
            FField = FStep->NewField();
            FField->SetDD_TABLENAME(table.DD_TABLENAME());
            FField->SetPOSIT(seq);
        } else if (AName == u"NAME" || AName == u"DICT") {
            if (!FField)
                ReaderError(QStringLiteral("Error in XML Tables TABLECOLUMN / \"") + AName.toString() +
                            QStringLiteral("\" before \"SEQ\""));
            if (AName == u"NAME")
                FField->SetDD_FIELDNAME(JDENameToRepoName(AValue));
            else {
                FField->SetDD_DATAELEMENTNAME(Upper(AValue));
                FStep->DD_FieldList().AddEntityObj(std::move(FField));
            }
        }
        return;
    }
    if ((o & JDEInTABLEINDEX) && (o & JDEInTABLEINDEXCOLUMN)) {
        if (AName == u"SEQ") {
            if (FIndex_Item) {
                FIndex_Item.reset();
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / end sequence \"SEQ\" not found"));
            }
            if (!FCurrent_DD_Index)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / no index \"TYPE\" before it"));
            bool ok = false;
            const int seq = IntegerValue(AValue, ok);
            if (!ok)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / \"SEQ\" is not a number: '") +
                            AValue.toString() + u'\'');
            FIndex_Item = FStep->NewIndexItem();
            FIndex_Item->SetDD_TABLENAME(FCurrent_DD_Index->DD_TABLENAME());
            FIndex_Item->SetDD_INDEXNAME(FCurrent_DD_Index->DD_INDEXNAME());
            FIndex_Item->SetPOSIT(seq);
            FIndex_Item->SetDESCENDING(TDD_Yes_No::dd_boolean_No);
        } else if (AName == u"DICT") {
            if (!FIndex_Item)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEXCOLUMN / \"DICT\" before \"SEQ\""));
            FIndex_Item->SetDD_FIELDNAME(JDENameToRepoName(table.TEMP_EXTRACT_INFO2() + AValue.toString()));
            FCurrent_DD_Index->IndexItemList()->AddEntityObj(std::move(FIndex_Item));
        }
        return;
    }
    if (o & JDEInTABLEINDEX) {
        if (AName == u"NDX") {
            if (FIndex) {
                FIndex.reset();
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEX / end sequence \"NDX\" not found"));
            }
            FIndex = std::make_unique<TDD_Index>();
            FIndex->SetDD_TABLENAME(table.DD_TABLENAME());
            FIndex->SetDD_INDEXNAME(table.DD_TABLENAME() + u'_' + Upper(AValue));
        } else if (AName == u"TYPE") {
            if (!FIndex)
                ReaderError(QStringLiteral("Error in XML Tables TABLEINDEX / \"TYPE\" before \"NDX\""));
            FIndex->SetDD_INDEXTYPE(IsUniqueIndexType(AValue.toString()) ? TDD_IndexType::dd_indextype_AK
                                                              : TDD_IndexType::dd_indextype_IE);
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
            d.SetSHORT_DESC(AValue.toString());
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
        FDD_ViewField = std::make_unique<TDD_ViewField>();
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
        FStep->DD_TreeNode_Desc().SetSHORT_DESC(AValue.toString());
}
