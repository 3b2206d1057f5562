#pragma once

#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace PhotoUtilTest {

// A fixture whose suite shares one private X server, started before the
// suite's first test and stopped after its last. s_server->Display() is empty
// when it did not start, and s_server->Problem() says why.
class SuiteXServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<XvfbServer>();
        s_server->Start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static inline std::unique_ptr<XvfbServer> s_server;
};

} // namespace PhotoUtilTest
