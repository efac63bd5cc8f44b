// One main for every test executable: the program's application object exists for the whole run (widget
// tests need it, the rest do not mind), and GoogleTest owns the command line. An exception that leaves a slot
// or an event handler, which the application object only hands to the process's handler, fails the test it
// happens in; a test that expects one says so with ExpectedSlotExceptions (SlotExceptions.h).
#include "GuardedApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GuardedApplication::SetExceptionHandler([](const std::exception& AError) {
        ADD_FAILURE() << "An exception left a slot or an event handler: " << AError.what();
    });
    return RUN_ALL_TESTS();
}
