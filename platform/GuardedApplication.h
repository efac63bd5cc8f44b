#pragma once
// The program's Qt application object. An exception that leaves an event handler or a slot reaches the
// message loop here instead of ending the program: it goes to the exception handler (the application
// component shows it in the error box), the silent EAbort goes to none, and the program goes on. Without a
// handler the message is written to the log.
#include <QApplication>

#include <exception>
#include <functional>

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);

    using ExceptionHandler = std::function<void(const std::exception&)>;
    // Installs the handler of the process and hands back the one it replaces.
    static ExceptionHandler SetExceptionHandler(ExceptionHandler AHandler);
    // Passes AError to the handler as if it had reached the message loop; never raises.
    static void HandleException(const std::exception& AError) noexcept;

    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
