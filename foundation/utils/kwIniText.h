#pragma once
// An INI file held in memory as the platform's INI access reads it: every value is the text after the
// first "=" of its line, taken literally (commas, backslashes, quotes and semicolons included), sections
// and names match without regard to case. Trimmed lines, no blank lines, "name=value" without blanks
// around the first "=", sections in file order. Comment lines (";") are dropped unless the file is opened
// with KeepComments: then they are written back where they stood (a comment right above a section header
// goes with that section, one followed by a blank line with the section before), and they never take part
// in Canonical(). The encoding it was read in is kept so that writing it back does not change it, unless the
// text would not read back the same in it (then UTF-8); a new file is written as UTF-8.
//
// Section look-ups go through a map of the section names, so reading every key of every section of a
// large file stays linear in its size.
#include <QByteArray>
#include <QHash>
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
        QStringList lines;    // keys, and in-section comment lines when comments are kept
        QStringList comments; // comment lines just above the section header
    };
    enum class Comments { Drop, Keep };
    // OwnerOnly: a file that holds secrets. A new file is created readable and writable by its owner only,
    // and every save takes the group's and others' rights away again (the owner's own rights stay, so a
    // read-only file stays read-only); FolderGroupRead: a file that holds secrets for the members of its
    // folder's group (a shared installation's settings): the same, but readable by the group as well, and
    // every save gives it the folder's group; Default: a new file gets the usual mode, a rewrite keeps the
    // mode. Every rewrite keeps the group of the file it replaces, where the system lets it.
    enum class Access { Default, OwnerOnly, FolderGroupRead };

    // A missing file gives an empty text; a file that cannot be read raises.
    explicit TIniTextKW(const QString& fileName, Comments comments = Comments::Drop);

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
    // The names of a section's keys, in file order (none for a missing section).
    QStringList Idents(const QString& section) const;
    bool SectionExists(const QString& section) const { return IndexOfSection(section) >= 0; }
    void EraseSection(const QString& section);
    const QString& FileName() const { return FFileName; }
    // Sections and lines with CR LF line ends, each section followed by an empty line; no comments.
    QString Canonical() const;
    // What Save writes: Canonical() with the kept comments in their places.
    QString Text() const;
    void Save(Access AAccess = Access::Default) const;
    // How often the whole list of sections was walked (to index it); the look-ups themselves do not walk it.
    qsizetype SectionScans() const { return FSectionScans; }

private:
    QString Decode(const QByteArray& bytes);
    // Whether Decode would take these bytes (without byte order mark) for UTF-8 text with non-ASCII characters.
    static bool ReadsAsUtf8(const QByteArray& bytes);
    void Parse(const QString& text);
    qsizetype IndexOfSection(const QString& name) const;
    static qsizetype IndexOfName(const Section& s, const QString& ident);
    static bool IsComment(const QString& line) { return line.startsWith(u';'); }
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    void AppendSection(const QString& name);
    void Reindex();
    QString Compose(bool withComments) const;

    QString FFileName;
    QList<Section> FSections;
    QHash<QString, qsizetype> FIndex; // case-folded name -> first section of that name
    QStringList FPreamble;            // comment lines before the first section
    bool FKeepComments = false;
    qsizetype FSectionScans = 0;
    QByteArray FBom;
    QStringConverter::Encoding FEncoding = QStringConverter::Utf8;
    bool FAnsi = false; // written back as Windows-1252
};
