/*
 * Gives platform calls a writable pointer into a QString's own storage.
 */
#include "objects/kwStdObjStringBuilder.h"

QChar* S_StringBuilderBuffer(TStringBuilderKW& ABuilder) { return ABuilder.data(); }
