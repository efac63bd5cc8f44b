// The rewriting of an SAP extract file (the flat file the RFC module writes into a shared folder, or a load
// file a user hands in): arbitrary bytes in, and what the step writes must be exactly what the rules say.
// Each line decoded on its own (valid UTF-8 stays, anything else is read as Windows-1252) unless most lines
// beyond ASCII are not UTF-8 (then every line beyond ASCII is read as Windows-1252), blank lines
// dropped, CR LF after every line, lines without the area's count of values left out and named by their
// number in the file as written, a file damaged as a whole, cut short or (for an area that cannot be empty)
// empty refused; on every path neither the temporary copy nor half a file stays. The harness computes the
// expected outcome on its own and any difference aborts.
//
// Input: byte 0 bits 0-2 the area's count of values (0: no line is judged), bit 3 the area (set: the
// domains, which cannot be empty; clear: the domain values, which may), then the file's bytes.
#include "AnsiCodePage.h"
#include "FuzzSupport.h"
#include "sap/ExtractSAP.h"

#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Only the two areas the harness uses; the steps log into the extractor's own log.
class TFuzzExtractor : public TExtractorSAPBase
{
public:
    TFuzzExtractor() { BuildExtractorSteps(); }
    TERPType ERPType() const override { return TERPType::ERPTypeSAP; }
    void BuildExtractorSteps() override
    {
        AddExtractorStep<TExtractorStepSAP_DD01L>(true);
        AddExtractorStep<TExtractorStepSAP_DD07L>(true);
    }
};

struct TExpected
{
    QByteArray Out;
    QString Error; // the start of the error raised, empty: none
    QList<qint64> Malformed, Ansi;
    // Lines valid as UTF-8 read as Windows-1252 with the rest of the file.
    QList<qint64> WithTheFile;
};

bool BeyondAscii(const QByteArray& ABytes)
{
    return std::any_of(ABytes.cbegin(), ABytes.cend(), [](char c) { return (c & 0x80) != 0; });
}

// Qt's decoder puts a replacement character for every byte sequence that is not UTF-8 (overlong forms,
// surrogates, values beyond the Unicode range) and keeps a cut one back: valid UTF-8 alone comes back as it
// was. A byte-order mark inside the file is a character like any other.
bool IsUTF8(const QByteArray& ABytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(utf8.decode(ABytes)).toUtf8() == ABytes;
}

TExpected Expect(QByteArray AIn, int AColumns, bool AMayBeEmpty, const QString& AFile)
{
    TExpected e;
    if (AIn.startsWith("\xEF\xBB\xBF"))
        AIn.remove(0, 3);
    // The lines beyond ASCII, as UTF-8 or not: the file is Windows-1252 where most are not.
    qint64 utf8 = 0, notUtf8 = 0;
    for (const QByteArray& raw : QByteArray(AIn).replace('\r', '\n').split('\n'))
        if (BeyondAscii(raw))
            ++(IsUTF8(raw) ? utf8 : notUtf8);
    const bool fileIsAnsi = notUtf8 > utf8;
    qint64 good = 0, lineNo = 1, lastLineNo = 0;
    bool lastMalformed = false;
    qsizetype i = 0;
    while (i < AIn.size()) {
        qsizetype end = i;
        while (end < AIn.size() && AIn.at(end) != '\r' && AIn.at(end) != '\n')
            ++end;
        const QByteArray raw = AIn.mid(i, end - i);
        const bool ended = end < AIn.size();
        if (raw.size() > 10000) {
            e.Error = QStringLiteral("The exported SAP Files do not contain any LineFeeds");
            return e;
        }
        lastMalformed = false;
        if (!raw.isEmpty()) {
            lastLineNo = lineNo;
            const bool valid = IsUTF8(raw);
            const bool ansi = !valid || (fileIsAnsi && BeyondAscii(raw));
            const QByteArray bytes = ansi ? StringFromAnsi(raw).toUtf8() : raw;
            if (bytes.count(' ') != bytes.size()) {
                if (AColumns > 0 && bytes.count('\t') + 1 != AColumns) {
                    e.Malformed << lineNo;
                    lastMalformed = !ended;
                } else {
                    ++good;
                    if (ansi)
                        (valid ? e.WithTheFile : e.Ansi) << lineNo;
                    e.Out += bytes + "\r\n";
                }
            }
        }
        if (!ended)
            break;
        // CR LF is one line end, a lone CR or LF one each.
        i = end + (AIn.at(end) == '\r' && end + 1 < AIn.size() && AIn.at(end + 1) == '\n' ? 2 : 1);
        ++lineNo;
    }
    const qint64 lines = good + e.Malformed.size();
    const QString prefix = QStringLiteral("The extract file '%1' ").arg(AFile);
    if (!e.Malformed.isEmpty() && good * 2 < lines)
        e.Error = prefix + QStringLiteral("is damaged: %1 of its %2 lines").arg(e.Malformed.size()).arg(lines);
    else if (lastMalformed)
        e.Error = prefix + QStringLiteral("is cut short: its last line %1 ends").arg(lastLineNo);
    else if (lines == 0 && !AMayBeEmpty)
        e.Error = prefix + QStringLiteral("is empty");
    return e;
}

[[noreturn]] void Differs(const char* AWhat, const QByteArray& AIn, const QString& ADetail = {})
{
    std::fprintf(stderr, "%s (%s) for the file:\n%s\n", AWhat, qPrintable(ADetail), AIn.toHex(' ').constData());
    std::abort();
}

QString Folder()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const struct
    {
        char Head;
        QByteArray File;
    } seeds[] = {
        {2, "A\tB\r\n\r\nC\r\nD\tE\tF\nG\tH\rI\tJ"},
        {3, "\xEF\xBB\xBF" "a\t\tc\n   \n\t\n\t\t\n"},
        {3, "T005\tD\tL\xc3\xa4nder\r\nT005\tE\t\xce\x95\xce\xbb\xce\xbb\r\n\r\nMARA\tD\tMaterial\xe9\r\n"},
        {3, "A\tD\tL\xe4nder\r\nB\tE\tplain\r\nC\tD\tGr\xf6\xdf" "e\r\nD\t\xe4\r\nE\tD\t\x80\r\n"},
        {3, "A\tB\tC\r\nD\tE\tF\r\nG\tH"},
        {8, "\r\n   \n\r"},
        {0, "bad \xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80\n\xf0\x9f\x98\x80\n"},
        {3, "A\tD\tL\xe4nder\r\nB\tD\t\xc3\xa4\r\nC\tD\tGr\xf6\xdf" "e\r\n"},
    };
    int n = 0;
    for (const auto& s : seeds)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), char(s.Head) + s.File);
    // What the step itself writes, read again.
    const QString file = Folder() + QStringLiteral("/DD07L.txt");
    SaveFile(file, seeds[3].File);
    TFuzzExtractor extractor;
    extractor.ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD07L>()->NormalizeRFCFlatFile(file);
    SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), char(3) + LoadFile(file));
    QFile::remove(file);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int columns = data[0] & 7;
    const bool domains = (data[0] & 8) != 0;
    const QByteArray in = talvex::fuzz::Bytes(data + 1, size - 1);
    const QString folder = Folder();
    const QString file = folder + (domains ? QStringLiteral("/DD01L.txt") : QStringLiteral("/DD07L.txt"));
    talvex::fuzz::SaveFile(file, in);

    TFuzzExtractor extractor;
    TExtractorStepSAPBase* step = domains
                                      ? static_cast<TExtractorStepSAPBase*>(
                                            extractor.ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD01L>())
                                      : extractor.ExtractorSteps().GetStepByClass<TExtractorStepSAP_DD07L>();
    for (int i = 0; i < columns; ++i)
        step->FMapping << QStringLiteral("?=C%1;TEXT Width 10").arg(i);
    QString error;
    try {
        step->NormalizeRFCFlatFile(file);
    } catch (const std::exception& x) {
        error = QString::fromUtf8(x.what());
    }
    const TExpected e = Expect(in, columns, step->AreaMayBeEmpty(), file);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    if (e.Error.isEmpty() != error.isEmpty() || !error.startsWith(e.Error))
        Differs("another outcome", in, QStringLiteral("expected \"%1\", got \"%2\"").arg(e.Error, error));
    if (!error.isEmpty()) {
        // Neither the temporary copy nor the file stays behind a failure.
        if (!left.isEmpty())
            Differs("files left behind a failure", in, left.join(u' '));
        return 0;
    }
    if (left != QStringList{QFileInfo(file).fileName()})
        Differs("other files than the rewritten one", in, left.join(u' '));
    const QByteArray out = talvex::fuzz::LoadFile(file);
    QFile::remove(file);
    if (out != e.Out)
        Differs("another rewritten file", in, QString::fromLatin1(out.toHex(' ')));
    if (!IsUTF8(out))
        Differs("the rewritten file is not UTF-8", in);
    if (step->MalformedLineCount() != e.Malformed.size())
        Differs("another count of malformed lines", in, QString::number(step->MalformedLineCount()));

    // The warnings name the first hundred malformed lines and the lines read as Windows-1252.
    QStringList titles, messages;
    const TLogTreeMessageListKW& log = extractor.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
        titles << log.LogTreeMessages(i)->LogTitle();
        messages << log.LogTreeMessages(i)->LogMessage().join(u'\n');
    }
    QStringList named;
    for (const qint64 n : e.Malformed.mid(0, TExtractorStepSAPBase::MaxMalformedLinesNamed))
        named << QStringLiteral("Malformed line %1 of the extract file skipped").arg(n);
    if (!e.Malformed.isEmpty())
        named << QStringLiteral("%1 malformed lines of the extract file skipped").arg(e.Malformed.size());
    QStringList ansiNamed;
    for (const qint64 n : e.Ansi.mid(0, TExtractorStepSAPBase::MaxMalformedLinesNamed))
        ansiNamed << QString::number(n);
    if (!e.Ansi.isEmpty()) {
        const QString text = QStringLiteral("'%1': %2 not UTF-8 and read as Windows-1252")
                                 .arg(file)
                                 .arg((e.Ansi.size() == 1 ? QStringLiteral("line %1 is") : QStringLiteral("lines %1 are"))
                                          .arg(ansiNamed.join(QStringLiteral(", ")) +
                                               (e.Ansi.size() > ansiNamed.size() ? QStringLiteral(", ...") : QString())));
        if (!messages.contains(text))
            Differs("the lines read as Windows-1252 are not named", in, messages.join(u'\n'));
    }
    if (!e.WithTheFile.isEmpty()) {
        QStringList withTheFile;
        for (const qint64 n : e.WithTheFile.mid(0, TExtractorStepSAPBase::MaxMalformedLinesNamed))
            withTheFile << QString::number(n);
        const QString text =
            QStringLiteral("'%1': %2 valid UTF-8 but read as Windows-1252, as most of the file's lines beyond ASCII "
                           "are not UTF-8")
                .arg(file)
                .arg((e.WithTheFile.size() == 1 ? QStringLiteral("line %1 is") : QStringLiteral("lines %1 are"))
                         .arg(withTheFile.join(QStringLiteral(", ")) +
                              (e.WithTheFile.size() > withTheFile.size() ? QStringLiteral(", ...") : QString())));
        if (!messages.contains(text))
            Differs("the lines read as Windows-1252 with the file are not named", in, messages.join(u'\n'));
    }
    for (const QString& t : named)
        if (!titles.contains(t))
            Differs("a malformed line is not named", in, t);
    if (titles.size() != named.size() + (e.Ansi.isEmpty() ? 0 : 1) + (e.WithTheFile.isEmpty() ? 0 : 1))
        Differs("other warnings", in, titles.join(u'\n'));
    return 0;
}
