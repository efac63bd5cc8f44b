// The program's application object: an exception that leaves a slot or an event handler reaches the handler
// of the process, the silent EAbort reaches none, and the events after it are still delivered.
#include "Abort.h"
#include "GuardedApplication.h"
#include "SlotExceptions.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(GuardedApplication, AnExceptionLeavingASlotGoesToTheHandlerAndTheLoopGoesOn)
{
    ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()));
    QStringList handled;
    GuardedApplication::ExceptionHandler previous = GuardedApplication::SetExceptionHandler(
        [&handled](const std::exception& AError) { handled << QString::fromUtf8(AError.what()); });
    QObject receiver;
    bool after = false;
    QMetaObject::invokeMethod(&receiver, [] { throw Exception(QStringLiteral("Parameter count mismatch")); },
                              Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [] { Abort(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [] { throw std::runtime_error("out of range"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [&after] { after = true; }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    GuardedApplication::SetExceptionHandler(std::move(previous));
    EXPECT_EQ(handled.join(u'|').toStdString(), "Parameter count mismatch|out of range");
    EXPECT_TRUE(after);
}

// Under the test programs' main an exception that leaves a slot fails the test it happens in, unless the test
// says it expects it; then the test gets its message, and the previous handler is back afterwards.
TEST(GuardedApplication, AnExceptionLeavingASlotFailsTheTestUnlessExpected)
{
    QObject receiver;
    EXPECT_NONFATAL_FAILURE(
        {
            QMetaObject::invokeMethod(
                &receiver, [] { throw std::runtime_error("hidden fault"); }, Qt::QueuedConnection);
            QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
        },
        "An exception left a slot or an event handler: hidden fault");
    {
        talvex::test::ExpectedSlotExceptions expected;
        QMetaObject::invokeMethod(
            &receiver, [] { throw std::runtime_error("expected fault"); }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
        EXPECT_EQ(expected.Messages(), QStringList{"expected fault"});
    }
    EXPECT_NONFATAL_FAILURE(GuardedApplication::HandleException(std::runtime_error("after the guard")),
                            "after the guard");
}
