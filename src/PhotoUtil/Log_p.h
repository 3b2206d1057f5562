#pragma once

#include "PhotoUtil/ForeignText_p.h"
#include "PhotoUtil/LogSites_p.h"

#include <cstdint>
#include <glog/logging.h>
#include <string>
#include <string_view>

namespace Vexaro::PhotoUtil::Log {

// Writes one record with the site's source and line.
inline void Write(const Site& site, google::LogSeverity severity, std::string_view text)
{
    google::LogMessage(site.source, site.line, severity).stream() << text;
}

inline void Error(const Site& site, std::string_view text)
{
    Write(site, google::GLOG_ERROR, text);
}

inline void Warning(const Site& site, std::string_view text)
{
    Write(site, google::GLOG_WARNING, text);
}

// A verbose record: INFO, written only when glog's verbosity reaches the level.
inline void Verbose(const Site& site, int level, std::string_view text)
{
    if (FLAGS_v >= level) {
        Write(site, google::GLOG_INFO, text);
    }
}

// Text another program chose, made safe for a record (ForeignText_p.h).
using Vexaro::PhotoUtil::EscapeForeignText;

// The WARNING written when a clipboard picture declares more pixels than the
// decode budget allows; it is then not decoded.
void WarnPictureTooLarge(int64_t width, int64_t height, uint64_t budget);

} // namespace Vexaro::PhotoUtil::Log
