/*
 * Reads the description tag through Boost's error info, where a null pointer means the tag is
 * absent; the overload taking a call lets exceptions of other types go on to its caller.
 */
#include "ExceptionDescription.h"

#include <boost/exception/get_error_info.hpp>

namespace PhotoUtilTest {

std::string DescriptionOf(const Vexaro::Exception& error)
{
    const std::string* description = boost::get_error_info<Vexaro::TagDescription>(error);
    return description ? *description : std::string("<none>");
}

std::string DescriptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Vexaro::Exception& error) {
        return DescriptionOf(error);
    }
    return "<nothing thrown>";
}

} // namespace PhotoUtilTest
