// The exchange-text reader on its own: areas, members and the line of the first format error.
#include "TalvexSubjectAreaExchange.h"

#include <gtest/gtest.h>

namespace {

// "name/h:T KNA1@3,V DB V_CUST@4 | ... !<error line>", compact enough for a table of cases.
QString Summary(const TSubjectAreaExchangeText& AText)
{
    QStringList areas;
    for (const TSubjectAreaExchangeArea& a : AText.Areas) {
        QStringList members;
        for (const TSubjectAreaExchangeMember& m : a.Members)
            members << (m.IsView ? QStringLiteral("V ") + TDD_ViewType_Enum::TypeToString(m.ViewType) + u' '
                                 : QStringLiteral("T ")) +
                           m.Name + u'@' + QString::number(m.Line);
        areas << a.Name + (a.HasHeader ? QStringLiteral("/h:") : QStringLiteral("/-:")) + members.join(u',');
    }
    QString s = areas.join(QStringLiteral(" | "));
    if (!AText.Error.isEmpty())
        s += QStringLiteral(" !") + QString::number(AText.ErrorLine);
    return s;
}

TEST(SubjectAreaExchange, ReadsAreasMembersAndTheLineOfTheFirstError)
{
    struct Case
    {
        QStringList in;
        QString out;
    };
    const Case cases[] = {
        {{"S;Sales", "S;V1.0;3", "T;UK;KNA1;customer", "V;DB;V_CUST;a;b", "T;UK;VBAK", "S; Next ", "S;V1.0;0"},
         "Sales/h:T KNA1@3,V DB V_CUST@4,T VBAK@5 | Next/h:"},
        // the older form: no header, every remaining line a member; unknown lines and view types are skipped
        {{"T:KNA1", "V:V_CUST;x", "X;UK;VBAK", "V;ZZ;V_ODD", "T;UK;"}, "/-:T KNA1@1,V DB V_CUST@2,T @5"},
        {{"S;   ", "S;V1.0;1", "T;UK;MARA"}, "/h:T MARA@3"},
        {{"S;A", "S;V2.0;1", "T;UK;KNA1"}, " !2"},
        {{"S;A", "S;V1.0;x"}, " !2"},
        {{"S;A", "S;V1.0;-1"}, " !2"},
        {{"S;A"}, " !2"},
        {{"S;First", "S;V1.0;1", "T;UK;MAKT;x", "S;Broken", "S;V1.0;4", "T;UK;MARA"}, "First/h:T MAKT@3 !5"},
        // a headerless tail after an area takes all the rest
        {{"S;A", "S;V1.0;0", "T:MARA", "S;B"}, "A/h: | /-:T MARA@3"},
        // an empty name field stays empty (the member is then not found); the description is no name
        {{"S;A", "S;V1.0;2", "T;UK;;customer", "V;DB;;view"}, "A/h:T @3,V DB @4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.join(u'|').toStdString());
        EXPECT_EQ(Summary(ParseSubjectAreaExchange(c.in)), c.out);
    }
}

TEST(SubjectAreaExchange, BytesSplitIntoLinesInEitherEncoding)
{
    EXPECT_EQ(SubjectAreaExchangeLines("S;Caf\xc3\xa9\r\nS;V1.0;0\n\r\n\r\n"), (QStringList{u"S;Café"_qs, "S;V1.0;0"}));
    EXPECT_EQ(SubjectAreaExchangeLines("S;Caf\xe9\r\n"), QStringList{u"S;Café"_qs}); // not UTF-8: the ANSI page
    EXPECT_TRUE(SubjectAreaExchangeLines("\r\n\n").isEmpty());
    // With a byte-order mark: UTF-8 without the mark in the first line, UTF-16 in either byte order.
    EXPECT_EQ(SubjectAreaExchangeLines("\xEF\xBB\xBFS;A\r\n"), QStringList{"S;A"});
    const QString text16 = u"S;Café\r\nS;V1.0;0\r\n"_qs;
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (const QChar c : text16) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(SubjectAreaExchangeLines(le), (QStringList{u"S;Café"_qs, "S;V1.0;0"}));
    EXPECT_EQ(SubjectAreaExchangeLines(be), (QStringList{u"S;Café"_qs, "S;V1.0;0"}));
    const TSubjectAreaExchangeText text = ParseSubjectAreaExchange(QByteArray("S;A\r\nS;V1.0;1\r\nV:V1\r\n"));
    EXPECT_EQ(Summary(text), QStringLiteral("A/h:V DB V1@3"));
}

TEST(SubjectAreaExchange, OneAreaAtAPositionLeavesThePositionOnAnError)
{
    const QStringList lines{"S;A", "S;V1.0;1", "T;UK;KNA1", "S;B", "S;V1.0;9"};
    qsizetype pos = 0;
    TSubjectAreaExchangeArea area;
    QString error;
    int line = 0;
    ASSERT_TRUE(ParseSubjectAreaExchangeArea(lines, pos, area, error, line));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(ParseSubjectAreaExchangeArea(lines, pos, area, error, line));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(error, QStringLiteral("wrong internal format ... aborted"));
    EXPECT_EQ(line, 5);
    pos = 5; // past the end
    EXPECT_FALSE(ParseSubjectAreaExchangeArea(lines, pos, area, error, line));
}

} // namespace
