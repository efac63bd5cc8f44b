#pragma once
// The registry of the desktop platform, kept as INI files through QSettings.
//
// A key path "Software\<Organisation>\<Application>\<Group>..." names the INI file of that organisation
// and application under the user's (or, for the machine root, the system's) configuration folder; the
// remaining parts of the path become nested groups. A section below the opened key is one group deeper,
// an ident is a value in it. Values are text; integers and Booleans are written as decimal text and "0"/"1".
// A key that cannot be opened still gives an object whose reads answer their defaults.
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

enum class TRegRootKey { CurrentUser, LocalMachine };

class TRegistryIniFile
{
public:
    // KeyPath uses "\" (or "/") between its parts. With AReadOnly nothing is ever written.
    TRegistryIniFile(TRegRootKey Root, const QString& KeyPath, bool AReadOnly = false);
    ~TRegistryIniFile();
    TRegistryIniFile(const TRegistryIniFile&) = delete;
    TRegistryIniFile& operator=(const TRegistryIniFile&) = delete;

    // The INI file behind the key and the group of the key inside it ("" for the application's top).
    QString FileName() const;
    QString KeyGroup() const { return FGroup; }
    bool ReadOnly() const { return FReadOnly; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Text that is not a decimal number gives Default.
    qint32 ReadInteger(const QString& Section, const QString& Ident, qint32 Default) const;
    // "0" is false, any other number true; text that is not a number gives Default.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Ident, qint32 Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);

    bool ValueExists(const QString& Section, const QString& Ident) const;
    bool SectionExists(const QString& Section) const;
    // The value names of a section, sorted by name.
    QStringList ReadSection(const QString& Section) const;
    void DeleteKey(const QString& Section, const QString& Ident);
    void EraseSection(const QString& Section);

private:
    QString Path(const QString& Section, const QString& Ident = {}) const;

    std::unique_ptr<QSettings> FSettings;
    QString FGroup;
    bool FReadOnly;
};
