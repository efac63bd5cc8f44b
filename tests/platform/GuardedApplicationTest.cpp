// The program's application object: an exception that leaves a slot or an event handler reaches the handler
// of the process, the silent EAbort reaches none, and the events after it are still delivered.
#include "Abort.h"
#include "GuardedApplication.h"

#include <QCoreApplication>
#include <QStringList>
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
