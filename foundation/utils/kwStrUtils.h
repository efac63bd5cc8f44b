#pragma once
// Text handling shared by the whole system. Positions are 1-based, comparisons case-sensitive and
// ordinal, and case changes touch only the letters A-Z and a-z. Errors raise the plain Exception.
#include "db/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Case changes of the letters A-Z / a-z only; every other character stays as it is.
QString S_UpperCaseAZ(const QString& AText);
QString S_LowerCaseAZ(const QString& AText);

// Bytes of a text stored as "ANSI": after a byte-order mark UTF-8 or UTF-16 as it says (the mark dropped),
// else UTF-8 when they are valid UTF-8, else Windows-1252.
QString S_AnsiBytesToString(const QByteArray& ABytes);

QString S_Trim(const QString& AText);
QString S_ReplaceAll(const QString& APattern, const QString& AText, const QString& AReplacement);
QString S_ReplaceFirst(const QString& APattern, const QString& AText, const QString& AReplacement);
QString S_TextBefore(const QString& ASep, const QString& AText, bool AWholeIfMissing);
QString S_TextAfter(QChar ASep, const QString& AText, bool AWholeIfMissing);
QString S_PadRight(const QString& AText, int ALen);
QString S_PadLeftChar(const QString& AText, int ALen, QChar ACh);
QString S_PadRightChar(const QString& AText, int ALen, QChar ACh);
QString S_ReplaceLineBreaks(const QString& AText, const QString& AReplacement);
QString S_RemoveBlanks(const QString& AText);
void S_DeleteSubStr(QString& AText, const QString& ASubStr);
int S_LastPos(const QString& ASubStr, const QString& AText);
QString S_ProperCase(const QString& AText);
bool S_MatchesWildcard(const QString& APattern, const QString& AText, QChar AWildChar, bool ACaseSensitive);
QString S_BufferToHex(const QByteArray& ABytes, bool AWithBlanks);
QByteArray S_HexToBuffer(const QString& AHex, bool AWithBlanks);
void S_SaveStringsAsUTF16File(const QString& AFileName, const QStringList& AStrings);
QString S_TruncateToUTF8Length(const QString& AText, int AMaxBytes);
// The text cut to at most AMaxChars UTF-16 units, never between the two halves of a surrogate pair.
QString S_TruncateToLength(const QString& AText, int AMaxChars);

// Text helpers for identifiers, file names and field values.
QString S_TextToIdentifier(const QString& AText, bool ABlankToUnderscore);
QString S_TextToFileName(const QString& AText);
QString S_TrimLineBreaks(const QString& AText);
// A text as lines: CR LF, CR and LF each end a line; a break at the very end starts no further line and
// an empty text has none.
QStringList S_SplitLines(const QString& AText);
// The lines, each followed by CR LF.
QString S_JoinLinesCrLf(const QStringList& ALines);
QString S_IntToStrZeroPadded(int AValue, int AWidth);

namespace db {
class Field;
}

// The text of a field value. Large-object bytes whose second byte is zero are UTF-16LE text,
// others "ANSI" text.
QString S_FieldAsText(const QVariant& AValue, TFieldType AType);
QString S_FieldAsText(const db::Field& AField);
QString S_BlobAsText(const QByteArray& ABytes);
