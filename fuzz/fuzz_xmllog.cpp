// The log-message tree's XML file: any bytes either load or raise the reader's error; what loads is
// written back and must load again to the same number of messages.
#include "FuzzSupport.h"
#include "logging/kwLogTreeMsg.h"

#include <QBuffer>

#include <exception>

using R = TLogTreeMessageResultKW;

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    TLogTreeMessageListKW list;
    // Only step is finalized; run and the child "still running" are not, so the seed holds
    // messages in both states. Markup characters, a line break and non-ASCII text make the writer
    // escape and encode.
    TLogTreeMessageKW* run =
        list.AddRootProcessLog(QStringLiteral("Extract"), QStringLiteral("line 1\r\nline 2"), false);
    TLogTreeMessageKW* step = run->AddChildProcessLog(QStringLiteral("Step <1> & \"quoted\""), {}, false);
    step->AddChildSingleLog(R::ltrError, QStringLiteral("Failed"), QStringLiteral("Größe ✓"), false);
    step->AddChildProcessLog(QStringLiteral("still running"), {}, false);
    run->AddChildSingleLog(R::ltrWarning, QStringLiteral("Note"), {}, false);
    step->FinalizeMessage();
    list.AddRootSingleLog(R::ltrInfo, QStringLiteral("Second"), {}, false);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    list.WriteToXMLStream(buffer);
    SaveFile(ADir + QStringLiteral("/tree.xml"), buffer.data());
    SaveFile(ADir + QStringLiteral("/empty.xml"),
             QByteArrayLiteral("<LogTreeMessageList Version=\"1.0\"><item LogTitle=\"a\" StartDate=\"-1\"/>"
                               "</LogTreeMessageList>"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = talvex::fuzz::Bytes(data, size);
    // QBuffer works on the given array without owning it, so bytes must outlive in; written and
    // again pair up the same way.
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TLogTreeMessageListKW list;
    try {
        list.LoadFromXMLStream(in);
    } catch (const std::exception&) {
        // A raised error is a valid outcome for bad bytes. Exceptions not derived from
        // std::exception pass through and end the run as a crash.
        return 0;
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    list.WriteToXMLStream(out);
    QByteArray written = out.data();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    TLogTreeMessageListKW reread;
    // Stands outside the try, so a read error here ends the process.
    reread.LoadFromXMLStream(again); // what the writer wrote always reads back
    // Only the counts are compared; a changed title or text would pass.
    if (reread.LogTreeMessagesCount() != list.LogTreeMessagesCount())
        std::abort();
    return 0;
}
