#pragma once
// The framework's one exception class and the routines through which it is raised.
#include "Exception.h"

#include <QString>
#include <QVariantList>

// Raised by the framework for its own errors. Handlers never test for it specifically: they catch
// exceptions in general and show or log the message.
class ESchemabankError : public Exception
{
public:
    using Exception::Exception;
};

// Raises ESchemabankError with Msg unchanged: no prefix, class name or line break is added.
[[noreturn]] void SchemabankError(const QString& Msg);

// Raises ESchemabankError with S_SafeFormat(Fmt, Args) as its message.
[[noreturn]] void SchemabankErrorFmt(const QString& Fmt, const QVariantList& Args);

// Formats Fmt with Args ('%s', '%d', '%x', '%f', ... with index, width and precision); never raises.
// When formatting fails (arguments that do not fit the placeholders) or yields an empty text, the
// result is Fmt itself, so an error message is never lost to a bad argument list.
QString S_SafeFormat(const QString& Fmt, const QVariantList& Args);
