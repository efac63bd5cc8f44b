#pragma once
// A string builder is a QString whose size the caller sets before a platform call writes into it
// and cuts to the written length afterwards.
#include <QString>

using TStringBuilderKW = QString;

// The builder's own character buffer (detached, so writing through it changes only this builder).
QChar* S_StringBuilderBuffer(TStringBuilderKW& ABuilder);
