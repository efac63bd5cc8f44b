/*
 * Covers the XML reader and writer and two file routines, one that replaces bytes in a file and
 * one that checks for valid UTF-8. FileTest supplies a temporary folder with helpers to write and
 * read raw bytes, and the fixtures that need files derive from it. The reader tests turn each
 * callback into a line of text and compare the sequence, while the writer tests compare the
 * finished bytes. The file routines run over tables whose larger rows place a match or a character
 * across a read chunk boundary.
 */
#include "utils/kwXMLSAXHandler.h"

#include "Exception.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using talvex::test::MessageOf;

class FileTest : public ::testing::Test
{
protected:
    // Returns the full path, so that a call can be nested in the routine under test. The file is
    // closed when f goes out of scope, which puts the bytes on disk before anyone reads them.
    // EXPECT is used because ASSERT can't leave a function that returns a value.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    QTemporaryDir dir;
};

// --- reading ---

class SAXReader : public FileTest
{
protected:
    // Each handler records its event with the element stack as it stands at that moment, so the
    // order and the stack are checked in a single comparison.
    void SetUp() override
    {
        TXMLSAXHandlerKW& h = reader.Handler();
        h.OnStartDocument = [this] { events << QStringLiteral("startdoc"); };
        h.OnEndDocument = [this] { events << QStringLiteral("enddoc"); };
        h.OnStartElement = [this](const QString& ns, const QString& local, const QString& qname,
                                  const QXmlStreamAttributes& attrs) {
            QString e = QStringLiteral("start %1 [%2]").arg(qname, Stack());
            if (!ns.isEmpty())
                e += QStringLiteral(" ns=%1 local=%2").arg(ns, local);
            for (const QXmlStreamAttribute& a : attrs)
                e += QStringLiteral(" %1=%2").arg(a.qualifiedName(), a.value());
            events << e;
        };
        h.OnEndElement = [this](const QString&, const QString&, const QString& qname) {
            events << QStringLiteral("end %1 [%2]").arg(qname, Stack());
        };
        h.OnFatalError = [this](const TXMLSAXLocatorKW& at, const QString&) {
            events << QStringLiteral("fatal %1:%2").arg(at.LineNumber).arg(at.ColumnNumber);
        };
    }

    QString Stack() const { return reader.Handler().Stack().join(u','); }

    TXMLSAXReaderKW reader;
    QStringList events;
};

TEST_F(SAXReader, FiresEventsInDocumentOrderWithStack)
{
    const QString path = Write(QStringLiteral("t.xml"),
                               "<?xml version=\"1.0\"?>\n<a k=\"1\">text<b>more</b>\n  <x:c xmlns:x=\"urn:t\" v=\"&lt;\"/></a>");
    // A plain path and a file URL must both be accepted and give the same events.
    for (const QString& url : {path, QUrl::fromLocalFile(path).toString()}) {
        events.clear();
        reader.ParseURL(url);
        // An element is already on the stack at its own start event and already off it at its end
        // event: "b" starts with [a,b] and ends with [a]. Namespace details appear just for "x:c",
        // and the entity in its attribute arrives decoded as "<".
        EXPECT_EQ(events.join(u'|').toStdString(), "startdoc|start a [a] k=1|start b [a,b]|end b [a]|"
                                                   "start x:c [a,x:c] ns=urn:t local=c v=<|end x:c [a]|end a []|enddoc");
    }
}

TEST_F(SAXReader, MalformedDocumentRaisesWithPosition)
{
    QBuffer input;
    input.setData("<a>\n<b></a>");
    input.open(QIODevice::ReadOnly);
    const QString message = MessageOf([&] { reader.Parse(input, QStringLiteral("mem")); });
    // The column is left open; the line must be 2, where "</a>" meets the open "b".
    EXPECT_TRUE(message.startsWith(QStringLiteral("XML error in \"mem\" at line 2, column "))) << message.toStdString();
    // Events before the error have already been delivered, so a handler must cope with a document
    // that breaks off.
    EXPECT_EQ(events.mid(0, 3), QStringList({"startdoc", "start a [a]", "start b [a,b]"}));
    EXPECT_TRUE(events.last().startsWith(QStringLiteral("fatal 2:"))) << events.last().toStdString();

    EXPECT_TRUE(MessageOf([&] { reader.ParseURL(dir.filePath(QStringLiteral("none.xml"))); })
                    .startsWith(QStringLiteral("Cannot open file")));
}

TEST_F(SAXReader, HandlerExceptionStopsParse)
{
    reader.Handler().OnEndElement = [this](const QString&, const QString&, const QString& qname) {
        events << qname;
        // The exception must pass through the parser to the caller with its text unchanged, and
        // "c" must never be reported.
        throw Exception(QStringLiteral("stop at ") + qname);
    };
    const QString path = Write(QStringLiteral("t.xml"), "<a><b/><c/></a>");
    EXPECT_EQ(MessageOf([&] { reader.ParseURL(path); }), QStringLiteral("stop at b"));
    EXPECT_EQ(events.last(), QStringLiteral("b"));
    // A new parse starts with an empty stack.
    reader.Handler().OnEndElement = nullptr;
    events.clear();
    reader.ParseURL(Write(QStringLiteral("u.xml"), "<z/>"));
    // A leftover stack would show as "start z [a,...]". The missing "end z" shows that an unset
    // handler is simply skipped.
    EXPECT_EQ(events, QStringList({"startdoc", "start z [z]", "enddoc"}));
}

// --- writing ---

TEST_F(FileTest, WriterWritesIndentedEscapedUtf8)
{
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    {
        // The inner scope destroys the writer before the file is read back.
        TXMLSAXWriterKW w(path);
        TXMLSAXAttributesKW attrs;
        w.StartDocument();
        w.StartElement(QStringLiteral("model"), nullptr);
        w.Comment(QStringLiteral(" exported "));
        attrs.AddAttribute(QStringLiteral("name"), QStringLiteral("Größe \"A\""));
        attrs.AddAttribute(QStringLiteral("id"), QStringLiteral("7"));
        w.StartElement(QStringLiteral("x"), &attrs);
        w.Characters(QStringLiteral("1 < 2 & 3"));
        w.EndElement(QStringLiteral("x"));
        // The list is reused; without Clear, "y" would repeat the attributes of "x".
        attrs.Clear();
        w.StartElement(QStringLiteral("y"), &attrs);
        w.EndElement(QStringLiteral("y"));
        w.EndElement(QStringLiteral("model"));
        w.EndDocument();
    }
    // Nesting indents by four blanks, text keeps its element on one line, and an element without
    // content closes as "<y/>". Quotes are escaped in attributes, and "<" and "&" in text, while
    // "ö" and "ß" stay as UTF-8.
    EXPECT_EQ(QString::fromUtf8(Read(path)).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<model>\n"
              "    <!-- exported -->\n"
              "    <x name=\"Größe &quot;A&quot;\" id=\"7\">1 &lt; 2 &amp; 3</x>\n"
              "    <y/>\n"
              "</model>\n");
}

TEST(kwXMLSAXHandler, WriterIntoBorrowedStreamAndFailedWrite)
{
    // The test never opens the buffer, so the writer has to, and it must leave it open when it is
    // destroyed.
    QBuffer buffer;
    {
        TXMLSAXWriterKW w(buffer);
        w.StartDocument();
        w.StartElement(QStringLiteral("r"), nullptr);
        w.EndElement(QStringLiteral("r"));
        w.EndDocument();
    }
    EXPECT_TRUE(buffer.isOpen()) << "a borrowed stream stays the caller's";
    EXPECT_EQ(buffer.data(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n");

    // This Linux device opens normally but refuses data for lack of space, so the error must
    // surface at EndDocument at the latest and not be lost in a buffer.
    TXMLSAXWriterKW full(QStringLiteral("/dev/full"));
    full.StartDocument();
    full.StartElement(QStringLiteral("r"), nullptr);
    full.EndElement(QStringLiteral("r"));
    EXPECT_TRUE(MessageOf([&] { full.EndDocument(); }).startsWith(QStringLiteral("Cannot write the XML output")));
}

TEST(kwXMLSAXHandler, NamespaceFormsAreNotImplemented)
{
    QBuffer buffer;
    TXMLSAXWriterKW w(buffer);
    TXMLSAXAttributesKW attrs;
    const QString s = QStringLiteral("n");
    // The forms that take a namespace raise an exception rather than write output without it.
    for (const auto& call : std::vector<std::function<void()>>{[&] { attrs.AddAttribute(s, s, s); },
                                                               [&] { w.StartElement(s, s, &attrs); },
                                                               [&] { w.EndElement(s, s); }})
        EXPECT_EQ(MessageOf(call), QStringLiteral("NotImplemented"));
}

// --- replacing in a file ---

struct ReplaceCase
{
    const char* name;
    QByteArray content;
    QByteArray search;
    QByteArray replace;
    QByteArray expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceInFile : public FileTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(ReplaceInFile, ReplacesEveryOccurrence)
{
    const ReplaceCase& c = GetParam();
    const QString path = Write(QStringLiteral("f.xml"), c.content);
    S_ReplaceInFile(path, c.search, c.replace);
    EXPECT_EQ(Read(path), c.expected);
    // The replacement works through a temporary file beside the original, which must be gone
    // afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"f.xml"})) << "temporary file left";
}

// Just over one read chunk, so an occurrence straddles the chunk boundary.
const QByteArray Filler(64 * 1024 - 3, 'x');

// In "aab" the search for "ab" fails at the second "a", which must still count as a possible
// start. "aaaaa" gives "bba", since matches don't overlap. The filler is 65533 bytes, so "nee"
// ends the first 64 KB chunk and "dle" begins the next; the closing "need" is a partial match that
// must still be written at the end of the file. An empty search text changes nothing.
INSTANTIATE_TEST_SUITE_P(
    kwXMLSAXHandler, ReplaceInFile,
    ::testing::Values(
        ReplaceCase{"Declaration", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>", "US-ASCII", "ISO-8859-1",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"},
        ReplaceCase{"InsideFailedPartialMatch", "aab", "ab", "X", "aX"},
        ReplaceCase{"RepeatedPrefix", "aaaab|ababac", "abac", "-", "aaaab|ab-"},
        ReplaceCase{"NoOverlap", "aaaaa", "aa", "b", "bba"},
        ReplaceCase{"EscapedBreaks", "a&#13;&#10;b&#13;&#10;", "&#13;&#10;", "\r\n", "a\r\nb\r\n"},
        ReplaceCase{"RemoveOnly", "a--b--", "--", "", "ab"},
        ReplaceCase{"NotFound", "partial ab", "abc", "X", "partial ab"},
        ReplaceCase{"EmptyFile", "", "a", "b", ""},
        ReplaceCase{"EmptySearch", "abc", "", "X", "abc"},
        ReplaceCase{"AcrossChunks", Filler + "needle" + Filler + "need", "needle", "pin", Filler + "pin" + Filler + "need"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, ReplaceFailureLeavesFileAsItWas)
{
    const QString path = Write(QStringLiteral("f.xml"), "abc");
    // A stale temporary file is removed first.
    Write(QStringLiteral("f.xml_$$$"), "stale");
    S_ReplaceInFile(path, "b", "B");
    EXPECT_EQ(Read(path), "aBc");

    // A temporary name that cannot be deleted stops the replacement before the file is touched.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("f.xml_$$$/busy")));
    // A folder with content now occupies the temporary name and can't be removed as a file.
    EXPECT_EQ(MessageOf([&] { S_ReplaceInFile(path, "a", "A"); }),
              QStringLiteral("Can not delete temporary File ") + path + QStringLiteral("_$$$"));
    EXPECT_EQ(Read(path), "aBc");

    const QString missing = dir.filePath(QStringLiteral("none.xml"));
    EXPECT_TRUE(MessageOf([&] { S_ReplaceInFile(missing, "a", "A"); }).startsWith(QStringLiteral("Cannot open file")));
    // A source that can't be opened must not leave a temporary file behind.
    EXPECT_FALSE(QFile::exists(missing + QStringLiteral("_$$$")));
}

// --- UTF-8 test ---

struct Utf8Case
{
    const char* name;
    QByteArray bytes;
    bool valid;
    bool multiByte;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class IsValidUTF8File : public FileTest, public ::testing::WithParamInterface<Utf8Case>
{
};

TEST_P(IsValidUTF8File, ChecksEverySequence)
{
    const Utf8Case& c = GetParam();
    // Starts as the opposite of the expected value, so the check passes just when the routine
    // really sets it.
    bool multiByte = !c.multiByte;
    EXPECT_EQ(S_IsValidUTF8File(Write(QStringLiteral("u.txt"), c.bytes), multiByte), c.valid);
    // For invalid files the flag carries no promise, so it isn't checked.
    if (c.valid) {
        EXPECT_EQ(multiByte, c.multiByte);
    }
}

// The four-byte character starts after 65534 bytes, two bytes before the 64 KB boundary, so the
// decoder must carry its state into the next chunk. The invalid rows cover more than broken
// sequences: E0 80 80 and C0 AF use more bytes than their characters need, ED A0 80 is the
// surrogate U+D800, and F4 90 80 80 would be U+110000, just above the Unicode maximum.
INSTANTIATE_TEST_SUITE_P(
    kwXMLSAXHandler, IsValidUTF8File,
    ::testing::Values(Utf8Case{"Ascii", "plain <a/>\n", true, false}, Utf8Case{"Empty", "", true, false},
                      Utf8Case{"TwoBytes", "caf\xC3\xA9", true, true},
                      Utf8Case{"FourBytesAcrossChunks", QByteArray(64 * 1024 - 2, 'x') + "\xF0\x9F\x98\x80", true, true},
                      Utf8Case{"BadContinuation", "\xC3\x41", false, false},
                      Utf8Case{"TruncatedAtEnd", "abc\xE2", false, false},
                      Utf8Case{"Overlong", "\xE0\x80\x80", false, false},
                      Utf8Case{"OverlongLead", "\xC0\xAF", false, false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false, false},
                      Utf8Case{"AboveMax", "\xF4\x90\x80\x80", false, false},
                      Utf8Case{"LoneContinuation", "\x80", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
