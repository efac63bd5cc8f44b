#pragma once
// Shared helpers of the security tests: the cheapest password-hash cost for the whole run, a way to read
// the message of a raised error, and a time zone of the process's own (ZoneScope.h).
#include "ZoneScope.h"
#include "kwSecPassword.h"

#include <QByteArray>
#include <QString>
#include <ctime>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

namespace talvex::test {

class SecCheapHashes : public ::testing::Environment
{
public:
    void SetUp() override { SecSetPasswordCost(SecMinimalPasswordCost()); }
};

inline QString MessageOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace talvex::test
