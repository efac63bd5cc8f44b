/*
 * Catches standard exceptions that escape the delivery of an event and passes them to one handler
 * shared by the process, or to the log.
 */
#include "GuardedApplication.h"

#include "Abort.h"

#include <utility>

namespace {

GuardedApplication::ExceptionHandler& Handler()
{
    // Built at first use, so a handler can be installed before the application object exists.
    static GuardedApplication::ExceptionHandler handler;
    return handler;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication::ExceptionHandler GuardedApplication::SetExceptionHandler(ExceptionHandler AHandler)
{
    return std::exchange(Handler(), std::move(AHandler));
}

void GuardedApplication::HandleException(const std::exception& AError) noexcept
{
    if (dynamic_cast<const EAbort*>(&AError))
        return;
    try {
        if (Handler()) {
            Handler()(AError);
            return;
        }
    } catch (const std::exception& e) {
        qCritical("%s", e.what()); // the handler's own failure: the log is all that is left
    }
    // Reached without a handler and also after one that threw, so the original error is logged in
    // both cases.
    qCritical("%s", AError.what());
}

bool GuardedApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& e) {
        HandleException(e);
    }
    // An event whose handler threw counts as not handled.
    return false;
}
