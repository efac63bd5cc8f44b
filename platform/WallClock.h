#pragma once
// Date-times without a zone: clock readings as they are stored and shown (the UTC clock's in the user event
// log, the local clock's in extraction markers, whatever a user typed). As QDateTime they are kept in UTC,
// which has no daylight-saving gaps or folds: a QDateTime in the local zone cannot hold a reading that falls
// in a gap of that zone (Qt makes it invalid, and its text is empty), so a reading would be lost or read
// back otherwise on a machine whose zone has a gap or a change at midnight there. Every conversion to or
// from a stored value goes through these, never through QDateTime's local time.
#include <QDateTime>
#include <QLocale>
#include <QString>

// AFormat (a date-time format) without its zone (the letter t outside quotes) and the blanks before it.
QString FormatWithoutZone(const QString& AFormat);
// The reading of ADate at ATime.
QDateTime WallClock(const QDate& ADate, const QTime& ATime = QTime(0, 0));
// The reading AValue shows (its date and time in its own zone), also of a local time in a gap, which Qt
// calls invalid but keeps; invalid when AValue has no date.
QDateTime WallClockOf(const QDateTime& AValue);
// AText in AFormat (QDateTime::fromString's format language, without a zone), read as a reading without a
// zone lookup; invalid when it does not match.
QDateTime WallClockFromString(const QString& AText, const QString& AFormat);
// AText in ISO 8601; a text with an offset or "Z" gives the reading it shows.
QDateTime WallClockFromIsoString(const QString& AText);
// AText in ALocale's date-and-time format AFormat (a zone in the format is left out).
QDateTime WallClockFromLocale(const QLocale& ALocale, const QString& AText, const QString& AFormat);
QDateTime WallClockFromLocale(const QLocale& ALocale, const QString& AText, QLocale::FormatType AType);
