#pragma once
// The streaming readers of the JD Edwards XML definition files "Tables.xml", "Views.xml" and "SysCodes.xml".
// A reader walks the elements, remembers which of the interesting elements it is inside (its option set)
// and hands the attribute values, in document order, to the working rows of the step that owns it; the step
// writes one table, view or system code when the reader signals the end of its element.
//
// The files are exported from JD Edwards with the declaration encoding="US-ASCII" over Latin-1 bytes. The
// reader never rewrites them: it reads them through a device that shows the declaration as ISO-8859-1.
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class TExtractorStepJDED;
class TExtractorStepJDED_ReadTableXML;
class TExtractorStepJDED_ReadViewXML;
class TExtractorStepJDED_ReadSysCodeXML;
class TDD_Field;
class TDD_Index;
class TDD_IndexItem;
class TDD_ViewField;

// One table of "Tables.xml" as the direct writes need it: plain values, no repository object per row. Texts
// are kept as the repository objects would hold them (an empty text is no value).
struct TJDETableRows
{
    struct TField
    {
        QString Name, DataElement;
        int Posit = 0;
        bool Key = false;
        // The reader's number of the data element, the same for the same name all through one read (whose
        // fields then share one copy of the name); -1 where the reader gives none.
        int DataElementNo = -1;
    };
    struct TIndexItem
    {
        // The index named when the column's SEQ was read.
        QString IndexName, FieldName;
        int Posit = 0;
    };
    struct TIndex
    {
        QString Name;
        bool Unique = false;
        // The index the key fields come from ("PU").
        bool PrimaryKey = false;
        std::vector<TIndexItem> Items;
    };
    QString Name, Desc, SysCode, SqlName, Prefix;
    std::vector<TField> Fields;
    std::vector<TIndex> Indexes;
    // A new table: the containers keep their room.
    void Clear();
};

// The declaration the exported files carry, and the one they are read with.
inline constexpr const char* JDEXMLDeclarationUSASCII = "<?xml version=\"1.0\" encoding=\"US-ASCII\"";
inline constexpr const char* JDEXMLDeclarationLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"";

// A read-only, sequential view of a file whose leading US-ASCII declaration reads as ISO-8859-1; every
// other byte is passed through unchanged.
class TJDEXMLFileDevice : public QIODevice
{
public:
    explicit TJDEXMLFileDevice(const QString& AFileName);
    // Opens the file; false with the file's error text when it cannot be read.
    bool OpenFile(QString& AErrorText);
    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char* AData, qint64 AMaxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile FFile;
    QByteArray FHead;
    qint64 FHeadPos = 0;
};

// The repository name of a JD Edwards column or data item: upper case, and the characters a repository
// name cannot hold replaced ("!" "_0", quote and "@" "_1", "#" "_2", "$" "_3", "%" "_4", "&" "_5", "'" "_6",
// "(" "_7", ")" "_8").
QString JDENameToRepoName(QStringView AText);
// An index TYPE is unique when it contains "U".
bool IsUniqueIndexType(const QString& AType);

class TJDEXMLReaderBase
{
public:
    explicit TJDEXMLReaderBase(TExtractorStepJDED* AExtractorStepJDED);
    virtual ~TJDEXMLReaderBase();
    TJDEXMLReaderBase(const TJDEXMLReaderBase&) = delete;
    TJDEXMLReaderBase& operator=(const TJDEXMLReaderBase&) = delete;

    virtual QString XMLFileShortName() const = 0;
    // The file in the repository setting's XML folder.
    QString XMLFileName() const;
    // A test run only checks that the file exists; a real run reads it.
    void ProcessXML();
    // Reads the file; a missing file raises "File " + path + " does not exist".
    void ProcessXMLFile(const QString& AFileName);
    int Counter() const { return FCounter; }
    // A file is parsed on a thread of its own, scanned by the reader's own scanner where it holds only the
    // plain forms the exported files use, going over to QXmlStreamReader (which then skips the elements already
    // given) at anything else. The handlers run on the calling thread, or, where they only fill plain rows, on
    // the parsing thread as well, handing each finished table to the calling thread.
    //
    // How many reads went over from the own scanner to QXmlStreamReader.
    static std::atomic<int>& ScannerHandOvers();
    // Starts reading the file now, on its own thread with the handlers there, for ProcessXML later in the run
    // to take over: the chunks read wait until then, the thread waiting once a few of them do. Nothing is started (false) where the
    // handlers cannot run there or the file cannot be opened now; ProcessXML then reads as it would have.
    bool ReadAhead();
    // How many reads took over a file read ahead.
    static std::atomic<int>& AheadReadsTakenOver();
    // How many chunks of a read ahead wait for ProcessXML, and whether its thread waits for room or has ended.
    size_t ChunksReadAhead(bool& AReaderIdle) const;
    // Ends a read ahead not taken over (its thread calls the handlers: a reader that reads ahead ends it
    // before its own members go).
    void DropReadAhead();

protected:
    // Updates the option set from an element's start.
    virtual void ElementStarted(QStringView ALocalName) = 0;
    virtual void EndElement(QStringView ALocalName) = 0;
    // An attribute of the element just started; the value without its trailing blanks.
    virtual void ProcessAttribute(QStringView AName, QStringView AValue) = 0;
    // Raises the reader's error text naming where in the file it was found.
    [[noreturn]] void ReaderError(const QString& AText) const;
    // Whether the handlers fill plain rows only and can run on the parsing thread.
    virtual bool HandlesWhileParsing() const { return false; }
    // Whether the handlers fill plain rows only whatever the step holds, so that the file can be read ahead.
    virtual bool HandlesAheadOfTheStep() const { return false; }
    // On the parsing thread: a finished table, given to TableDelivered on the calling thread in document order
    // (before an error found after it).
    void Deliver(std::unique_ptr<TJDETableRows> ATable);
    virtual void TableDelivered(std::unique_ptr<TJDETableRows>) {}
    // Whether the handlers run on the parsing thread in this read.
    bool FWhileParsing = false;

    TExtractorStepJDED* FExtractorStepJDED;
    int FCounter = 0;
    int FStatusCounter = -1;
    QString FFileName;

private:
    // A file being read on its own thread, and one read ahead with its file.
    struct TChunkSource;
    struct TAhead;
    // Walks the file once, element by element.
    void Parse(QIODevice& ADevice);
    // The reading thread of ADevice, its handler set by FWhileParsing; at most AQueued chunks wait.
    std::unique_ptr<TChunkSource> NewChunkSource(QIODevice& ADevice, size_t AQueued);
    // The handlers' calls for the chunks read, in document order.
    void TakeChunks(TChunkSource& ASource);
    std::unique_ptr<TAhead> FAhead;
    void StatusText(int ACounter);
    // Every attribute goes to ProcessAttribute through here, noting a replacement character in its value.
    void Attribute(QStringView AName, QStringView AValue);
    void WarnOfReplacedCharacters(const QString& AFileName);
    // Whether a value of the file being read held U+FFFD (set on the parsing thread, read after it ended).
    std::atomic<bool> FReplacedCharacters{false};
    // The tables of the chunk being filled on the parsing thread.
    std::vector<std::unique_ptr<TJDETableRows>>* FDeliveries = nullptr;
};

class TJDEXMLTables : public TJDEXMLReaderBase
{
public:
    enum TJDEXMLTablesOption : unsigned {
        JDEInOWSPECDOC = 1,
        JDEInTABLE = 2,
        JDEInTABLEHEADER = 4,
        JDEInTABLECOLUMN = 8,
        JDEInTABLEINDEX = 16,
        JDEInTABLEINDEXCOLUMN = 32,
    };
    // The longest text of each kind the plain rows take (see TExtractorStepJDED_ReadTableXML::PlainText).
    using TLengths = std::array<int, 9>;
    // A reader with the lengths of the step's plain rows (none while it reads into objects).
    explicit TJDEXMLTables(TExtractorStepJDED_ReadTableXML* AStep);
    // A reader filling plain rows of the lengths given, whatever the step holds (to read ahead).
    TJDEXMLTables(TExtractorStepJDED_ReadTableXML* AStep, const TLengths& ALengths);
    ~TJDEXMLTables() override;
    QString XMLFileShortName() const override { return QStringLiteral("Tables.xml"); }
    const TLengths& Lengths() const { return FLengths; }

protected:
    void ElementStarted(QStringView ALocalName) override;
    void EndElement(QStringView ALocalName) override;
    void ProcessAttribute(QStringView AName, QStringView AValue) override;
    bool HandlesWhileParsing() const override;
    bool HandlesAheadOfTheStep() const override { return FAheadOfTheStep; }
    void TableDelivered(std::unique_ptr<TJDETableRows> ATable) override;

private:
    TExtractorStepJDED_ReadTableXML* FStep;
    TLengths FLengths{};
    bool FAheadOfTheStep = false;
    // The table being read while the handlers run on the parsing thread.
    std::unique_ptr<TJDETableRows> FOwnRows;
    unsigned FJDEXMLTablesOptions = 0;
    std::unique_ptr<TDD_Field> FField;
    std::unique_ptr<TDD_Index> FIndex;
    TDD_Index* FCurrent_DD_Index = nullptr;
    std::unique_ptr<TDD_IndexItem> FIndex_Item;
    // Whether a table was started (its NAME read) and not yet written.
    bool FTableOpen = false;
    // What is being read: a column (SEQ read, DICT not yet), an index (NDX read, TYPE not yet), an index
    // column (SEQ read, DICT not yet), and whether an index takes the index columns.
    bool FFieldOpen = false, FIndexOpen = false, FItemOpen = false, FHasCurrentIndex = false;
    // The data elements named so far with their numbers.
    QHash<QString, int> FDataElementNos;
    // The same while the step reads into plain rows.
    TJDETableRows::TField FPlainField;
    TJDETableRows::TIndex FPlainIndex;
    TJDETableRows::TIndexItem FPlainItem;
};

class TJDEXMLViews : public TJDEXMLReaderBase
{
public:
    enum TJDEXMLViewsOption : unsigned {
        JDEInV_OWSPECDOC = 1,
        JDEInV_BUSVIEW = 2,
        JDEInV_BVHEADER = 4,
        JDEINV_BVCOLUMN = 8,
    };
    explicit TJDEXMLViews(TExtractorStepJDED_ReadViewXML* AStep);
    ~TJDEXMLViews() override;
    QString XMLFileShortName() const override { return QStringLiteral("Views.xml"); }

protected:
    void ElementStarted(QStringView ALocalName) override;
    void EndElement(QStringView ALocalName) override;
    void ProcessAttribute(QStringView AName, QStringView AValue) override;

private:
    TExtractorStepJDED_ReadViewXML* FStep;
    unsigned FJDEXMLViewsOptions = 0;
    std::unique_ptr<TDD_ViewField> FDD_ViewField;
    // Whether a view was started (its NAME read) since the last BUSVIEW end.
    bool FViewOpen = false;
};

class TJDEXMLSysCodes : public TJDEXMLReaderBase
{
public:
    enum TJDEXMLOptionSysCode : unsigned {
        JDEInS_OWSPECDOC = 1,
        JDEINS_SYSTEMCODE = 2,
    };
    explicit TJDEXMLSysCodes(TExtractorStepJDED_ReadSysCodeXML* AStep);
    QString XMLFileShortName() const override { return QStringLiteral("SysCodes.xml"); }

protected:
    void ElementStarted(QStringView ALocalName) override;
    void EndElement(QStringView ALocalName) override;
    void ProcessAttribute(QStringView AName, QStringView AValue) override;

private:
    TExtractorStepJDED_ReadSysCodeXML* FStep;
    unsigned FJDEXMLSysCodeOptions = 0;
    bool FCodeOpen = false;
};
