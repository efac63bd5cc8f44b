#pragma once
// Event-based XML reading and element-by-element XML writing, for files too large to hold as a
// document (dictionary description files of many megabytes, exported models), and two file routines their
// callers need: replacing a byte sequence inside a file and testing whether a file is valid UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>
#include <functional>
#include <memory>

class QIODevice;

// Where in the input an error was found.
struct TXMLSAXLocatorKW
{
    qint64 LineNumber = 0;
    qint64 ColumnNumber = 0;
};

using TXMLSAXHandler_StartDocument = std::function<void()>;
using TXMLSAXHandler_EndDocument = std::function<void()>;
using TXMLSAXHandler_StartElement = std::function<void(const QString& ANamespaceURI, const QString& ALocalName,
                                                       const QString& AQName, const QXmlStreamAttributes& AAttributes)>;
using TXMLSAXHandler_EndElement =
    std::function<void(const QString& ANamespaceURI, const QString& ALocalName, const QString& AQName)>;
using TXMLSAXHandler_FatalError = std::function<void(const TXMLSAXLocatorKW& ALocator, const QString& AErrorMessage)>;

// Turns the reader's callbacks into events and keeps the qualified names of the open elements.
// Subclasses may override the callbacks; the ones without an event do nothing here.
class TXMLSAXHandlerKW
{
public:
    virtual ~TXMLSAXHandlerKW() = default;

    // Open elements, outermost first; the count is the nesting depth.
    const QStringList& Stack() const { return FStack; }

    TXMLSAXHandler_StartDocument OnStartDocument;
    TXMLSAXHandler_EndDocument OnEndDocument;
    TXMLSAXHandler_StartElement OnStartElement;
    TXMLSAXHandler_EndElement OnEndElement;
    // Fired before the reader raises for a malformed document (the stream reader knows no recoverable errors).
    TXMLSAXHandler_FatalError OnFatalError;

    virtual void StartDocument();
    virtual void EndDocument();
    virtual void StartElement(const QString& ANamespaceURI, const QString& ALocalName, const QString& AQName,
                              const QXmlStreamAttributes& AAttributes);
    virtual void EndElement(const QString& ANamespaceURI, const QString& ALocalName, const QString& AQName);
    virtual void Characters(QStringView AChars);
    virtual void FatalError(const TXMLSAXLocatorKW& ALocator, const QString& AErrorMessage);

private:
    friend class TXMLSAXReaderKW;
    QStringList FStack;
};

// Parses a file with a handler, streaming: memory use does not grow with the size of the file.
class TXMLSAXReaderKW
{
public:
    // Reports to a handler of its own unless one is given.
    explicit TXMLSAXReaderKW(std::unique_ptr<TXMLSAXHandlerKW> AHandler = nullptr);

    TXMLSAXHandlerKW& Handler() const { return *FHandler; }

    // Parses a local file, given as a path or a "file:" URL; the handler's events fire in document order.
    // A malformed document raises Exception naming the position; an exception raised by an event handler
    // stops the parse and propagates.
    void ParseURL(const QString& AURL);
    void Parse(QIODevice& AInput, const QString& AName);

private:
    std::unique_ptr<TXMLSAXHandlerKW> FHandler;
};

// Attributes for TXMLSAXWriterKW::StartElement, written in the order they were added. Callers clear
// and refill one object for every element.
class TXMLSAXAttributesKW
{
public:
    void AddAttribute(const QString& AQName, const QString& AValue);
    [[noreturn]] void AddAttribute(const QString& ANamespaceURI, const QString& ALocalName, const QString& AValue);
    void Clear() { FAttributes.clear(); }
    const QXmlStreamAttributes& SAXAttributes() const { return FAttributes; }

private:
    QXmlStreamAttributes FAttributes;
};

// Writes an indented UTF-8 XML document element by element.
class TXMLSAXWriterKW
{
public:
    // Creates or overwrites the file; it is closed when the writer is destroyed.
    explicit TXMLSAXWriterKW(const QString& AFilePath);
    // Writes into a stream the writer then owns.
    explicit TXMLSAXWriterKW(std::unique_ptr<QIODevice> AStream);
    // Writes into a stream that stays the caller's.
    explicit TXMLSAXWriterKW(QIODevice& AStream);
    ~TXMLSAXWriterKW();
    TXMLSAXWriterKW(const TXMLSAXWriterKW&) = delete;
    TXMLSAXWriterKW& operator=(const TXMLSAXWriterKW&) = delete;

    void StartDocument();
    // Ends the document and flushes it; a failed write raises Exception.
    void EndDocument();
    void StartElement(const QString& AQName, const TXMLSAXAttributesKW* AAttributes);
    [[noreturn]] void StartElement(const QString& ANamespaceURI, const QString& ALocalName,
                                   const TXMLSAXAttributesKW* AAttributes);
    void EndElement(const QString& AQName);
    [[noreturn]] void EndElement(const QString& ANamespaceURI, const QString& ALocalName);
    void Characters(const QString& AStr);
    void Comment(const QString& AStr);

private:
    void Setup();

    std::unique_ptr<QIODevice> FOwned;
    QIODevice* FDevice;
    QXmlStreamWriter FWriter;
};

// Replaces every occurrence of ASearch by AReplace in the file, scanning left to right without overlaps.
// The result is written to AFileName + "_$$$" and then renamed over the file, so a failure leaves the
// file as it was. An empty ASearch leaves the file untouched.
void S_ReplaceInFile(const QString& AFileName, const QByteArray& ASearch, const QByteArray& AReplace);

// Whether every byte of the file above 127 starts a well-formed UTF-8 sequence; AHasMultiByte tells
// whether at least one multi-byte sequence was seen.
bool S_IsValidUTF8File(const QString& AFileName, bool& AHasMultiByte);
