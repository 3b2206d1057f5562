/*
 * Gives a framework exception's text from its attached TagDescription, or a fixed text when none
 * is attached.
 */
#include <framework/Exception.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>

namespace Vexaro {

const char* Exception::what() const noexcept
{
    if (const std::string* description = boost::get_error_info<TagDescription>(*this)) {
        return description->c_str();
    }
    return "Unknown framework error";
}

} // namespace Vexaro
