/*
 * Turns a Markdown text into an A4 PDF. The text is read into a QTextDocument, its headings get
 * margins and page breaks, and the pictures are scaled once the page width is known. The document
 * then prints itself through a QPdfWriter into a QSaveFile, which replaces the old PDF when it is
 * committed.
 */
#include "UserGuidePdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// The pictures are screenshots as wide as a window: each is laid out at most as wide as the text.
void FitImages(QTextDocument& ADoc, const QDir& ABase, double AWidth)
{
    struct TImage
    {
        int Start, Length;
        QTextImageFormat Format;
    };
    // The pictures are collected first and changed afterwards, as changing formats would disturb
    // the block and fragment iterators. The positions stay right, since the text itself does not
    // change.
    std::vector<TImage> images;
    for (QTextBlock b = ADoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                images.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    for (TImage& i : images) {
        // The name may be a file URL or a path; a relative path is looked up beside the Markdown
        // file.
        const QUrl url(i.Format.name());
        const QImage picture(ABase.filePath(url.isLocalFile() ? url.toLocalFile() : i.Format.name()));
        // A picture that cannot be loaded keeps its format, and the division by its width below is
        // not reached.
        if (picture.isNull())
            continue;
        // Small pictures are not enlarged. At a text width of 640, a picture of 1280 x 800 becomes
        // 640 x 400.
        const double w = std::min<double>(picture.width(), AWidth);
        i.Format.setWidth(w);
        i.Format.setHeight(w * picture.height() / picture.width());
        QTextCursor c(&ADoc);
        c.setPosition(i.Start);
        c.setPosition(i.Start + i.Length, QTextCursor::KeepAnchor);
        c.setCharFormat(i.Format);
    }
}

} // namespace

bool WriteUserGuidePdf(const QString& AMarkdownFile, const QString& APdfFile, QString& AError)
{
    QFile in(AMarkdownFile);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("cannot read ") + AMarkdownFile;
        return false;
    }
    const QString text = QString::fromUtf8(in.readAll());
    const QDir base = QFileInfo(AMarkdownFile).absoluteDir();

    QTextDocument doc;
    // The closing slash marks the path as a folder; without it, relative names would resolve
    // against the folder above.
    doc.setBaseUrl(QUrl::fromLocalFile(base.absolutePath() + u'/'));
    QFont font = doc.defaultFont();
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0) {
            // Headings keep some room above them; a level-1 heading starts a page (the chapters).
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setTopMargin(b.blockFormat().headingLevel() == 1 ? 0 : 12);
            // A heading at the very start gets no break, or the PDF could open with an empty page.
            if (b.blockFormat().headingLevel() == 1 && b.position() > 0)
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }

    // Written to a temporary file until commit, so a failed run leaves an earlier PDF in place.
    QSaveFile out(APdfFile);
    if (!QDir().mkpath(QFileInfo(APdfFile).absolutePath()) || !out.open(QIODevice::WriteOnly)) {
        AError = QStringLiteral("cannot write ") + APdfFile;
        return false;
    }
    {
        // The block ends the writer's life before the commit, when its output has to be complete.
        QPdfWriter writer(&out);
        writer.setTitle(QStringLiteral("Talvex User Guide"));
        writer.setCreator(QStringLiteral("Talvex"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                         QPageLayout::Millimeter));
        // Laid out in the document's own units at 96 per inch, the page as the writer's painting area.
        writer.setResolution(96);
        // A4 less the margins is 174 x 261 mm, about 658 x 986 pixels at this resolution. With a
        // page size set, the document prints in its own pagination.
        const QSizeF page = writer.pageLayout().paintRectPixels(writer.resolution()).size();
        doc.setPageSize(page);
        // Needs the page size from above; the document's own margin is taken off on both sides.
        FitImages(doc, base, page.width() - 2 * doc.documentMargin());
        doc.print(&writer);
    }
    // The commit also fails when an earlier write did, so errors during printing show up here.
    if (!out.commit()) {
        AError = QStringLiteral("cannot write ") + APdfFile;
        return false;
    }
    return true;
}
