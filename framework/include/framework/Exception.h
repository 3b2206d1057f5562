#pragma once

#include <boost/exception/error_info.hpp>
#include <boost/exception/exception.hpp>
#include <exception>
#include <framework/FrameworkExport.h>
#include <string>

namespace Vexaro {

// The description a framework exception may carry; read it with boost::get_error_info.
using TagDescription = boost::error_info<struct TagDescriptionTag, std::string>;

// The framework's own exception. The description is optional.
class VEXARO_FRAMEWORK_EXPORT Exception : public virtual std::exception, public virtual boost::exception
{
public:
    const char* what() const noexcept override;
};

} // namespace Vexaro
