#pragma once
// An exception that leaves a slot or an event handler is caught by the application object and goes to the
// process's handler: in a test that is a failure (TestMain.cpp installs the handler), unless the test says it
// expects such exceptions with an ExpectedSlotExceptions, which collects them for the test to check instead.
#include "GuardedApplication.h"

#include <QString>
#include <QStringList>

namespace talvex::test {

class ExpectedSlotExceptions
{
public:
    ExpectedSlotExceptions()
        : FPrevious(GuardedApplication::SetExceptionHandler(
              [this](const std::exception& AError) { FMessages << QString::fromUtf8(AError.what()); }))
    {
    }
    ~ExpectedSlotExceptions() { GuardedApplication::SetExceptionHandler(std::move(FPrevious)); }
    ExpectedSlotExceptions(const ExpectedSlotExceptions&) = delete;
    ExpectedSlotExceptions& operator=(const ExpectedSlotExceptions&) = delete;

    // The messages of the exceptions caught so far, in order.
    const QStringList& Messages() const { return FMessages; }

private:
    GuardedApplication::ExceptionHandler FPrevious;
    QStringList FMessages;
};

} // namespace talvex::test
