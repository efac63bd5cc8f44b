// The user guide PDF is built from its Markdown text with its pictures; every picture the guide shows is
// in docs/.
#include "UserGuidePdf.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UserGuide, TheMarkdownBecomesAPdfWithItsPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture much wider than the page: it is narrowed, not cut.
    QImage wide(3000, 400, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    QFile md(dir.filePath("guide.md"));
    ASSERT_TRUE(md.open(QIODevice::WriteOnly));
    md.write("# Guide\n\nSome text about **tables**.\n\n![A wide window](wide.png)\n\n# Second chapter\n\n- one\n- two\n");
    md.close();
    QString error;
    const QString pdf = dir.filePath("out/Guide.pdf");
    ASSERT_TRUE(WriteUserGuidePdf(md.fileName(), pdf, error)) << error.toStdString();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Two chapters, each on a page of its own, and the picture as an image object.
    const QString objects = QString::fromLatin1(bytes);
    EXPECT_EQ(objects.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2) << "pages";
    EXPECT_TRUE(bytes.contains("/Subtype /Image"));
}

TEST(UserGuide, AMissingTextIsAnError)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(WriteUserGuidePdf(dir.filePath("none.md"), dir.filePath("x.pdf"), error));
    EXPECT_TRUE(error.contains("none.md")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

TEST(UserGuide, EveryPictureOfTheShippedGuideIsInDocs)
{
    QFile md(QStringLiteral(TALVEX_DOCS_DIR "/user-guide.md"));
    ASSERT_TRUE(md.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(md.readAll());
    const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
    int count = 0;
    for (auto it = picture.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        ++count;
        EXPECT_FALSE(QImage(QDir(QStringLiteral(TALVEX_DOCS_DIR)).filePath(name)).isNull()) << name.toStdString();
    }
    EXPECT_GE(count, 8);
}

} // namespace
