#pragma once
// The user guide as the program ships it: a Markdown text (docs/user-guide.md, with the pictures of
// scripts/screenshots.sh beside it) laid out by Qt's own text document and written as a PDF file.
#include <QString>

// Writes AMarkdownFile as the PDF APdfFile (A4, pictures narrowed to the text width); the pictures are
// found relative to the Markdown file. False with the reason in AError when a file cannot be read or written.
bool WriteUserGuidePdf(const QString& AMarkdownFile, const QString& APdfFile, QString& AError);
