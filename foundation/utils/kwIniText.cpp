#include "utils/kwIniText.h"

#include "AnsiCodePage.h"
#include "Exception.h"
#include "FileGroup.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <utility>

namespace {

[[noreturn]] void RaiseFileError(const QString& verb, const QFileDevice& file)
{
    throw Exception(QStringLiteral("Cannot %1 file \"%2\". %3").arg(verb, file.fileName(), file.errorString()));
}

} // namespace

TIniTextKW::TIniTextKW(const QString& fileName, Comments comments)
    : FFileName(fileName), FKeepComments(comments == Comments::Keep)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError(QStringLiteral("open"), file);
    Parse(Decode(file.readAll()));
}

bool TIniTextKW::HasValue(const QString& section, const QString& ident) const
{
    const qsizetype si = IndexOfSection(section);
    return si >= 0 && IndexOfName(FSections[si], ident) >= 0;
}

QString TIniTextKW::Value(const QString& section, const QString& ident) const
{
    const qsizetype si = IndexOfSection(section);
    if (si < 0)
        return {};
    const Section& s = FSections[si];
    const qsizetype i = IndexOfName(s, ident);
    return i < 0 ? QString() : s.lines[i].mid(s.lines[i].indexOf(u'=') + 1);
}

void TIniTextKW::SetValue(const QString& section, const QString& ident, const QString& value)
{
    qsizetype si = IndexOfSection(section);
    if (si < 0) {
        AppendSection(section);
        si = FSections.size() - 1;
    }
    Section& s = FSections[si];
    const qsizetype i = IndexOfName(s, ident);
    const QString line = ident + u'=' + value;
    if (i >= 0)
        s.lines[i] = line;
    else
        s.lines.append(line);
}

void TIniTextKW::DeleteKey(const QString& section, const QString& ident)
{
    const qsizetype si = IndexOfSection(section);
    if (si < 0)
        return;
    const qsizetype i = IndexOfName(FSections[si], ident);
    if (i >= 0)
        FSections[si].lines.removeAt(i);
}

void TIniTextKW::KeepSections(const QStringList& names)
{
    QSet<QString> keep;
    for (const QString& n : names)
        keep.insert(Key(n));
    FSections.removeIf([&](const Section& s) { return !keep.contains(Key(s.name)); });
    Reindex();
}

QStringList TIniTextKW::SectionNames() const
{
    QStringList names;
    for (const Section& s : FSections)
        names << s.name;
    return names;
}

void TIniTextKW::EraseSection(const QString& section)
{
    const qsizetype si = IndexOfSection(section);
    if (si >= 0) {
        FSections.removeAt(si);
        Reindex();
    }
}

QString TIniTextKW::Compose(bool withComments) const
{
    QString text;
    auto put = [&](const QStringList& lines) {
        for (const QString& line : lines)
            if (withComments || !IsComment(line))
                text += line + QStringLiteral("\r\n");
    };
    if (withComments)
        put(FPreamble);
    for (const Section& s : FSections) {
        if (withComments)
            put(s.comments);
        text += u'[' + s.name + QStringLiteral("]\r\n");
        put(s.lines);
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString TIniTextKW::Canonical() const { return Compose(false); }

QString TIniTextKW::Text() const { return Compose(FKeepComments); }

void TIniTextKW::Save(Access AAccess) const
{
    const QFileInfo before(FFileName);
    const bool existed = before.exists();
    // The save puts a new file under the name: it copies the mode of the file it replaces, and is given its
    // group here (or the folder's, for a file of the folder's group).
    std::optional<uint> group;
    if (AAccess == Access::FolderGroupRead)
        group = QFileInfo(before.absolutePath()).groupId();
    else if (existed)
        group = before.groupId();
    // A file this save made for its mode but could not fill goes again: an empty file would stand for one.
    bool made = false;
    const auto fail = [&](const auto& raise) {
        if (made)
            QFile::remove(FFileName);
        raise();
    };
    if (AAccess != Access::Default) {
        // Narrowed before the new text is written, so the text is never readable by others, not even for a moment.
        constexpr auto ownerBits =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        const QFileDevice::Permissions groupBits =
            AAccess == Access::FolderGroupRead ? QFileDevice::ReadGroup : QFileDevice::Permissions();
        QFile existing(FFileName);
        if (existed) {
            // Only the owner may change the mode: a file another user shared on purpose stays as it is.
            existing.setPermissions((existing.permissions() & ownerBits) | groupBits);
        } else if (existing.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | groupBits)) {
            existing.close();
            made = true;
        }
    }
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        fail([&] { RaiseFileError(QStringLiteral("create"), file); });
    if (group && !SetFileGroup(file.handle(), *group) && AAccess == Access::FolderGroupRead) {
        file.cancelWriting();
        fail([&] {
            throw Exception(QStringLiteral("Cannot give file \"%1\" the group of its folder.").arg(FFileName));
        });
    }
    const QString text = Text();
    QByteArray body;
    if (FAnsi)
        body = AnsiFromString(text);
    // A file read as Windows-1252 is written back in it only when the bytes read back as the same text: a
    // character the code page lacks, or bytes that happen to be valid UTF-8 (which the reading takes for
    // UTF-8), would change a value; such a text is written as UTF-8 instead.
    if (!FAnsi || StringFromAnsi(body) != text || ReadsAsUtf8(body)) {
        QStringEncoder encoder(FAnsi ? QStringConverter::Utf8 : FEncoding, QStringConverter::Flag::Default);
        body = encoder(text);
    }
    const QByteArray bytes = FBom + body;
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail([&] { RaiseFileError(QStringLiteral("write"), file); });
}

bool TIniTextKW::ReadsAsUtf8(const QByteArray& bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return false; // the same text either way
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // the decoding is lazy until its result is taken
    return !utf8.hasError() && !decoded.isEmpty();
}

// Byte order mark first; without one the text is UTF-8 when it is valid UTF-8, else Windows-1252.
QString TIniTextKW::Decode(const QByteArray& bytes)
{
    static const struct
    {
        const char* bom;
        QStringConverter::Encoding encoding;
    } boms[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                {"\xFF\xFE", QStringConverter::Utf16LE},
                {"\xFE\xFF", QStringConverter::Utf16BE}};
    for (const auto& b : boms) {
        if (bytes.startsWith(b.bom)) {
            FBom = b.bom;
            FEncoding = b.encoding;
            QStringDecoder decoder(b.encoding);
            return decoder(bytes.mid(FBom.size()));
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    FAnsi = true;
    return StringFromAnsi(bytes);
}

void TIniTextKW::Parse(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    Section* current = nullptr;
    // Comment lines not yet placed: above the next key or header, or, when a blank line follows them, at
    // the end of the section before (which is how Text() writes a section's closing comments back).
    QStringList pending;
    for (QString line : text.split(breaks)) {
        line = line.trimmed();
        if (line.isEmpty()) {
            (current ? current->lines : FPreamble) << std::exchange(pending, {});
            continue;
        }
        if (IsComment(line)) {
            if (FKeepComments)
                pending << line;
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            if (!current)
                FPreamble = std::exchange(pending, {});
            AppendSection(line.mid(1, line.size() - 2).trimmed());
            current = &FSections.last();
            current->comments = std::exchange(pending, {});
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            line = line.left(eq).trimmed() + u'=' + line.mid(eq + 1).trimmed();
        current->lines << std::exchange(pending, {});
        current->lines.append(line);
    }
    (current ? current->lines : FPreamble) << pending;
}

void TIniTextKW::AppendSection(const QString& name)
{
    FSections.append({name, {}, {}});
    const QString key = Key(name);
    if (!FIndex.contains(key))
        FIndex.insert(key, FSections.size() - 1);
}

void TIniTextKW::Reindex()
{
    ++FSectionScans;
    FIndex.clear();
    for (qsizetype i = 0; i < FSections.size(); ++i) {
        const QString key = Key(FSections[i].name);
        if (!FIndex.contains(key))
            FIndex.insert(key, i);
    }
}

// The first section of that name, as the INI access of the platform finds it.
qsizetype TIniTextKW::IndexOfSection(const QString& name) const
{
    return FIndex.value(Key(name), -1);
}

QStringList TIniTextKW::Idents(const QString& section) const
{
    QStringList out;
    const qsizetype si = IndexOfSection(section);
    if (si < 0)
        return out;
    for (const QString& line : FSections[si].lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && !IsComment(line))
            out << line.left(eq);
    }
    return out;
}

qsizetype TIniTextKW::IndexOfName(const Section& s, const QString& ident)
{
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const qsizetype eq = s.lines[i].indexOf(u'=');
        if (eq >= 0 && !IsComment(s.lines[i]) && QStringView(s.lines[i]).left(eq).compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
