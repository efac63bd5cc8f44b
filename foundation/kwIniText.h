#pragma once
// An INI file held in memory as the platform's INI access reads it: every value is the text after the
// first "=" of its line, taken literally (commas, backslashes, quotes and semicolons included), sections
// and names match without regard to case. Trimmed lines, no comments or blank lines, "name=value"
// without blanks around the first "=", sections in file order. The encoding it was read in is kept so
// that writing it back does not change it; a new file is written as UTF-8.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

class TIniTextKW
{
public:
    struct Section
    {
        QString name;
        QStringList lines;
    };

    // A missing file gives an empty text; a file that cannot be read raises.
    explicit TIniTextKW(const QString& fileName);

    bool HasValue(const QString& section, const QString& ident) const;
    // Empty when the section or name is missing.
    QString Value(const QString& section, const QString& ident) const;
    QString Value(const QString& section, const QString& ident, const QString& ADefault) const
    {
        return HasValue(section, ident) ? Value(section, ident) : ADefault;
    }
    void SetValue(const QString& section, const QString& ident, const QString& value);
    void DeleteKey(const QString& section, const QString& ident);
    void KeepSections(const QStringList& names);
    // Section names in file order.
    QStringList SectionNames() const;
    bool SectionExists(const QString& section) const { return IndexOfSection(section) >= 0; }
    void EraseSection(const QString& section);
    const QString& FileName() const { return FFileName; }
    // Sections and lines with CR LF line ends, each section followed by an empty line.
    QString Canonical() const;
    void Save() const;

private:
    QString Decode(const QByteArray& bytes);
    void Parse(const QString& text);
    qsizetype IndexOfSection(const QString& name) const;
    static qsizetype IndexOfName(const Section& s, const QString& ident);

    QString FFileName;
    QList<Section> FSections;
    QByteArray FBom;
    QStringConverter::Encoding FEncoding = QStringConverter::Utf8;
    bool FAnsi = false; // written back as Windows-1252
};
