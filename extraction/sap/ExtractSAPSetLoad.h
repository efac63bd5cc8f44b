#pragma once
// What the SAP steps' loads in one statement share between ExtractSAPSetLoad.cpp (the load itself and the
// foreign-key items) and ExtractSAPSetLoadFields.cpp (fields, data elements and texts): the SQL tests of
// plain source values and the helpers of the functions that compute values in the program.
#include "ExtractSAPBase.h"
#include "dac/DacSQLiteFunction.h"

#include <QString>

#include <optional>
#include <string_view>

class TEntityObjKW;

namespace SAPSetLoadSQL {

// The length of the domain of the attribute AName of AObj (0 without one).
int DomLen(TEntityObjKW& AObj, const char* AName);
// Printable ASCII only: trimming in SQL and in the row way then agree.
QString PlainAscii(const QString& ACol);
// A numeric-character column whose value the row way reads as a plain number (blank and null are 0).
QString PlainNumc(const QString& ACol);
// The text as the row way reads it, trimmed: plain when SQL trims it the same way (no white space other
// than blanks) and it is text or null.
QString PlainText(const QString& ACol);
// The value of a numeric-character column as the row way reads it (null and blank are 0).
QString NumcValue(const QString& ACol);
// The data elements the fields use, once for every statement of a load (the SELECT over the fields is
// the costly part of each of them).
extern const QString UsedDataElements;

// A text without its trailing blanks, and without its leading ones too when ALeftToo.
std::string_view TrimBlanks(std::string_view AText, bool ALeftToo);
// A function's result as a copy of AText.
void ResultText(DacSQLiteResult& AResult, std::string_view AText);
// What SQL's trim (ABoth) or rtrim makes of a value the plain tests let through: null is empty, text
// loses its blanks; any other value gives nothing (the caller fails the statement, and the row way
// loads the step).
std::optional<std::string_view> PlainTrimmed(const DacSQLiteArgs& AArgs, int AIndex, bool ABoth);
// Fails the statement: a value the plain tests should have kept out.
void NotPlain(DacSQLiteResult& AResult);

} // namespace SAPSetLoadSQL
