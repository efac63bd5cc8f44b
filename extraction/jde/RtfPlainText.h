#pragma once
// Rich Text Format to plain text, as a rich-text control shows it: the text of the document body with
// paragraph and line breaks as CR LF and tabs kept; font, colour and style tables, pictures, fields'
// instructions and every other destination that holds no body text are left out. Characters come from
// "\'hh" (in the document's ANSI code page, Windows-1252 unless "\ansicpg" names a code page Qt knows)
// and "\uN" (with "\ucN" fallback characters skipped). Malformed input never fails: unbalanced groups end
// at the end of the text, and groups nested deeper than the bound are read as text of their parent.
#include <QString>

QString RTFToPlainText(const QString& ARtf);
