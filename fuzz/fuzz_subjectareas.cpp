// The subject-area exchange file: its bytes become areas with members, or stop at a format error with its
// line. What was read must hold together (lines in order and inside the text), and an area written back
// with the exporter's lines must read back the same.
#include "FuzzSupport.h"
#include "TalvexSubjectAreaExchange.h"

#include <QStringList>

namespace {

// Ends through abort(), which the fuzzer reports as a crash and keeps the input for; the line on
// stderr tells which rule failed.
void Check(bool ACondition, const char* AWhat)
{
    if (!ACondition) {
        std::fprintf(stderr, "subject-area exchange: %s\n", AWhat);
        std::abort();
    }
}

// The header takes its count from the same area as the member lines, so the two agree. The fixed
// description holds a semicolon, so parsing an export also meets a separator inside free text.
QStringList Export(const TSubjectAreaExchangeArea& AArea)
{
    QStringList lines = SubjectAreaExchangeHeader(AArea.Name, AArea.Members.size());
    for (const TSubjectAreaExchangeMember& m : AArea.Members)
        lines << SubjectAreaExchangeMemberLine(m, QStringLiteral("description; with a separator"));
    return lines;
}

// Line is left out because a rewritten area numbers its members anew; order, view flag, view type
// and name are what gets compared.
QStringList Names(const TSubjectAreaExchangeArea& AArea)
{
    QStringList out;
    for (const TSubjectAreaExchangeMember& m : AArea.Members)
        out << QString::number(int(m.IsView)) + QString::number(int(m.ViewType)) + u'|' + m.Name;
    return out;
}

// "!V_CUST" gives the view V_CUST of type DBView, "KNA1" a table with the type undefined, the
// pairing the fuzz target insists on.
TSubjectAreaExchangeArea Area(const QString& AName, const QStringList& AMembers)
{
    TSubjectAreaExchangeArea a;
    a.HasHeader = true;
    a.Name = AName;
    for (const QString& n : AMembers) {
        TSubjectAreaExchangeMember m;
        m.IsView = n.startsWith(u'!');
        m.ViewType = m.IsView ? TDD_ViewType::dd_viewtype_DBView : TDD_ViewType::dd_viewtype_Undefined;
        m.Name = m.IsView ? n.mid(1) : n;
        a.Members << m;
    }
    return a;
}

QByteArray FileBytes(const QStringList& ALines)
{
    QByteArray bytes;
    for (const QString& l : ALines)
        bytes += l.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    SaveFile(ADir + QStringLiteral("/areas.txt"),
             FileBytes(Export(Area(QStringLiteral("Sales"), {"KNA1", "VBAK", "!V_CUST"})) +
                       Export(Area(QStringLiteral("Materials"), {"MARA", "MARC"})) + Export(Area("Empty", {}))));
    SaveFile(ADir + QStringLiteral("/one.txt"),
             FileBytes(Export(Area(QString::fromUtf8("Kunden \xc3\xa4\xc3\xb6"), {"A004"}))));
    SaveFile(ADir + QStringLiteral("/older.txt"), "T:KNA1\r\nV:V_CUST;x\r\nT:VBAK\r\n");
    // The header of Broken counts two members, but its MARC line is cut off, so the file ends one
    // member early.
    QStringList cut = Export(Area(QStringLiteral("First"), {"MAKT"})) +
                      Export(Area(QStringLiteral("Broken"), {"MARA", "MARC"}));
    cut.removeLast();
    SaveFile(ADir + QStringLiteral("/short.txt"), FileBytes(cut));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = SubjectAreaExchangeLines(talvex::fuzz::Bytes(data, size));
    const TSubjectAreaExchangeText text = ParseSubjectAreaExchange(lines);
    Check(text.Error.isEmpty() == (text.ErrorLine == 0), "an error without its line, or a line without error");
    // Lines count from 1, and 0 stands for no error. One past the end is allowed as well: with 3
    // lines, 4 still passes.
    Check(text.ErrorLine >= 0 && text.ErrorLine <= lines.size() + 1, "error line outside the text");
    // Declared outside the area loop, so line numbers must rise across the whole text and not just
    // within one area.
    int last = 0;
    for (const TSubjectAreaExchangeArea& a : text.Areas) {
        Check(a.Name == a.Name.trimmed(), "untrimmed area name");
        Check(a.HasHeader || a.Name.isEmpty(), "a name without a header");
        for (const TSubjectAreaExchangeMember& m : a.Members) {
            Check(m.Line > last && m.Line <= lines.size(), "member line out of order or outside the text");
            Check(m.IsView != (m.ViewType == TDD_ViewType::dd_viewtype_Undefined), "member kind and type disagree");
            last = m.Line;
        }
        // Written back as the exporter writes it, the area reads back with the same name and members.
        const TSubjectAreaExchangeText back = ParseSubjectAreaExchange(Export(a));
        // Export gives even a headerless area a header with its empty name, and that must read
        // back too. The size test comes before first(), which needs a non-empty list.
        Check(back.Error.isEmpty() && back.Areas.size() == 1, "an exported area does not read back");
        Check(back.Areas.first().Name == a.Name, "an exported area's name reads back changed");
        Check(Names(back.Areas.first()) == Names(a), "an exported area's members read back changed");
    }
    return 0;
}
