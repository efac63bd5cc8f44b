#pragma once
// The silent exception. Code that wants to stop an operation without an error message (a Before event
// of a dataset that refuses the post, a user who pressed Stop) calls Abort(); the boundary of a user
// action catches EAbort and shows nothing, and every operation it passes through leaves its state as
// it was before the operation began.
#include "Exception.h"

class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
