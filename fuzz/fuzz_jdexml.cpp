// The JD Edwards XML readers: the table, business-view and system-code files come from outside. The reader's
// own scanner must give the handlers exactly what QXmlStreamReader gives (every element start with its
// attributes, every end, the same error text at the same place) or hand the file over to it; neither may crash,
// hang or read outside its buffer. Each input is read by the reader (its handlers on the parsing thread and on
// the calling one) and by QXmlStreamReader alone, and any difference aborts.
#include "FuzzSupport.h"
#include "jde/ExtractJDEDXML.h"

#include <QXmlStreamReader>

#include <exception>

namespace {

class TEventRecorder : public TJDEXMLReaderBase
{
public:
    explicit TEventRecorder(bool AWhileParsing) : TJDEXMLReaderBase(nullptr), FWhileParsingWanted(AWhileParsing) {}
    QString XMLFileShortName() const override { return QStringLiteral("fuzz.xml"); }
    QStringList Events;

protected:
    void ElementStarted(QStringView AName) override { Events << u'<' + AName.toString(); }
    void EndElement(QStringView AName) override { Events << u'/' + AName.toString(); }
    void ProcessAttribute(QStringView AName, QStringView AValue) override
    {
        if (Events.isEmpty())
            std::abort();
        Events.last() += u' ' + AName.toString() + QStringLiteral("=[") + AValue.toString() + u']';
    }
    bool HandlesWhileParsing() const override { return FWhileParsingWanted; }

private:
    bool FWhileParsingWanted;
};

struct TRead
{
    QStringList Events;
    QString Error;
};

// What QXmlStreamReader alone gives of the file as the readers see it (attribute values without their trailing
// blanks), with the readers' error text.
TRead ReadByTheStreamReader(const QString& AFile)
{
    TRead r;
    TJDEXMLFileDevice device(AFile);
    if (!device.OpenFile(r.Error))
        return r;
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            r.Events << u'<' + xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                QStringView value = a.value();
                while (!value.isEmpty() && value.back().isSpace())
                    value.chop(1);
                r.Events.last() += u' ' + a.name().toString() + QStringLiteral("=[") + value.toString() + u']';
            }
        } else if (token == QXmlStreamReader::EndElement)
            r.Events << u'/' + xml.name().toString();
    }
    if (xml.hasError()) {
        r.Error = QStringLiteral("XML error in \"%1\" at line %2, column %3: %4")
                      .arg(AFile)
                      .arg(xml.lineNumber())
                      .arg(xml.columnNumber())
                      .arg(xml.errorString());
        // The readers raise their error as an exception, whose text ends at the first NUL the error quotes
        // from the file.
        r.Error = QString::fromUtf8(r.Error.toUtf8().constData());
    }
    return r;
}

TRead Read(const QString& AFile, bool AWhileParsing)
{
    TEventRecorder reader(AWhileParsing);
    TRead r;
    try {
        reader.ProcessXMLFile(AFile);
    } catch (const std::exception& e) {
        r.Error = QString::fromUtf8(e.what());
    }
    r.Events = reader.Events;
    return r;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QByteArray ascii = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n";
    const QByteArray seeds[] = {
        ascii + "<OWSPECDOC>\n<TABLE NAME=\"F0101\">\n<TABLEHEADER DESC=\"Address Book &amp; Co \xe9  \" "
                "PREFIX='AB'/>\n<TABLECOLUMN SEQ=\"1\"\n  NAME = \"AN8\" DICT=\"AN8\" />\n<!-- keys -->"
                "<TABLEINDEXLIST\t><TABLEINDEX ID=\"1\" TYPE=\"PU\"><INDEXCOLUMN NAME=\"AN8\"/></TABLEINDEX>"
                "</TABLEINDEXLIST ></TABLE>\r\n</OWSPECDOC>\n",
        ascii + "<OWSPECDOC><BUSVIEW NAME=\"V0101A\" DESC=\"&lt;view&gt; &#65;&#x42;\"><BUSVIEWFIELD TABLE=\"F0101\" "
                "NAME=\"AB#8\"/></BUSVIEW></OWSPECDOC>",
        ascii + "<OWSPECDOC><SYSCODE CODE=\"01\" DESC=\"Address Book\"/><![CDATA[x]]></OWSPECDOC>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A X=\"\xc3\xa9\"><B/></A>",
        ascii + "<A><B X=\"1\" X=\"2\"/></A>",
    };
    int n = 0;
    for (const QByteArray& s : seeds)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = talvex::fuzz::InputFile("xml", data, size);
    const TRead stream = ReadByTheStreamReader(file);
    for (const bool whileParsing : {false, true}) {
        const TRead scanned = Read(file, whileParsing);
        if (stream.Events != scanned.Events || stream.Error != scanned.Error) {
            std::fprintf(stderr, "the scanner and the stream reader differ:\n%s\n--\n%s\n--\n%s\n--\n%s\n",
                         qPrintable(stream.Events.join(u'\n')), qPrintable(stream.Error),
                         qPrintable(scanned.Events.join(u'\n')), qPrintable(scanned.Error));
            std::abort();
        }
    }
    return 0;
}
