/*
 * Maps registry-style key paths onto one INI file through QSettings. The constructor splits the
 * path once into organisation, application and a remaining group, and later calls join that group
 * with a section and an ident into a full key. The integer and Boolean methods go through the
 * string ones. Full keys are right only while no QSettings group is open, so the methods that open
 * one close it before they return.
 */
#include "Registry.h"

#include <QSettings>

namespace {

QStringList KeyParts(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

TRegistryIniFile::TRegistryIniFile(TRegRootKey Root, const QString& KeyPath, bool AReadOnly)
    : FReadOnly(AReadOnly)
{
    QStringList parts = KeyParts(KeyPath);
    // The leading part is optional: "Software\Org\App\G1\G2" and "Org/App/G1/G2" both give
    // organisation Org, application App and group "G1/G2".
    if (!parts.isEmpty() && parts.first().compare(u"Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString org = parts.isEmpty() ? QStringLiteral("Default") : parts.takeFirst();
    const QString app = parts.isEmpty() ? QString() : parts.takeFirst();
    FGroup = parts.join(u'/');
    const auto scope = Root == TRegRootKey::CurrentUser ? QSettings::UserScope : QSettings::SystemScope;
    FSettings = std::make_unique<QSettings>(QSettings::IniFormat, scope, org, app);
    // Reads go to the one file of the key only, never to the organisation-wide or system fallbacks.
    FSettings->setFallbacksEnabled(false);
}

TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::FileName() const { return FSettings->fileName(); }

QString TRegistryIniFile::Path(const QString& Section, const QString& Ident) const
{
    QStringList parts = KeyParts(FGroup) + KeyParts(Section);
    if (!Ident.isEmpty())
        parts << Ident;
    return parts.join(u'/');
}

QString TRegistryIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const QVariant v = FSettings->value(Path(Section, Ident));
    return v.isValid() ? v.toString() : Default;
}

qint32 TRegistryIniFile::ReadInteger(const QString& Section, const QString& Ident, qint32 Default) const
{
    bool ok = false;
    // A missing value reads as empty text, which toInt rejects, so it ends at Default just like
    // text that is no number.
    const qint32 v = ReadString(Section, Ident, QString()).trimmed().toInt(&ok);
    return ok ? v : Default;
}

bool TRegistryIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    bool ok = false;
    const qint32 v = ReadString(Section, Ident, QString()).trimmed().toInt(&ok);
    return ok ? v != 0 : Default;
}

void TRegistryIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // A read-only object drops the write silently; the integer and Boolean writers end here and
    // need no check of their own.
    if (FReadOnly)
        return;
    FSettings->setValue(Path(Section, Ident), Value);
    FSettings->sync();
}

void TRegistryIniFile::WriteInteger(const QString& Section, const QString& Ident, qint32 Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TRegistryIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TRegistryIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return FSettings->contains(Path(Section, Ident));
}

bool TRegistryIniFile::SectionExists(const QString& Section) const
{
    // allKeys descends into nested groups, so a section holding only subsections exists here,
    // although ReadSection, which asks for childKeys, lists nothing for it.
    FSettings->beginGroup(Path(Section));
    const bool exists = !FSettings->allKeys().isEmpty();
    FSettings->endGroup();
    return exists;
}

QStringList TRegistryIniFile::ReadSection(const QString& Section) const
{
    FSettings->beginGroup(Path(Section));
    const QStringList keys = FSettings->childKeys();
    FSettings->endGroup();
    return keys;
}

void TRegistryIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    if (FReadOnly)
        return;
    FSettings->remove(Path(Section, Ident));
    FSettings->sync();
}

void TRegistryIniFile::EraseSection(const QString& Section)
{
    // QSettings takes an empty key in remove as the whole current group, so an empty path here
    // would clear the entire file.
    if (FReadOnly || Path(Section).isEmpty())
        return;
    FSettings->remove(Path(Section));
    FSettings->sync();
}
