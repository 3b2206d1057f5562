#pragma once

// What a framework exception says, for the suites that check it.

#include <framework/Exception.h>

#include <functional>
#include <string>

namespace PhotoUtilTest {

// The description the exception carries, "<none>" when it has none.
std::string DescriptionOf(const Vexaro::Exception& error);

// Runs the call: the description of the framework exception it throws, or
// "<nothing thrown>".
std::string DescriptionOf(const std::function<void()>& call);

} // namespace PhotoUtilTest
