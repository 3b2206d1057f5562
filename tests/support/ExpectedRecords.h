#pragma once

// The library's log records as docs/logging.md spells them: source, line,
// severity and text, written out here by hand rather than taken from the
// library's own sites, so that a suite asserting one catches a record that
// moved or changed its words. One function per row that a suite asserts.

#include "support/LogCapture.h"

#include <cstdint>
#include <string>

namespace PhotoUtilTest::Expected {

// The Windows clipboard stayed locked, or the native layer failed otherwise.
inline LogRecord ClipboardAccess(const std::string& reason)
{
    return {"Clipboard/ClipWrapper", 12, google::GLOG_ERROR, "Unable to access clipboard, reason: " + reason};
}

// One format name of the clipboard, as escaped (verbose 30).
inline LogRecord FormatName(const std::string& escapedName)
{
    return {"Clipboard/Clipboard", 47, google::GLOG_INFO, escapedName};
}

// No image data where a probe or a paste asked for it (verbose 20).
inline LogRecord UnsupportedData()
{
    return {"Clipboard/Clipboard", 111, google::GLOG_INFO, "Unsupported clipboard data"};
}

// A probe answered NoData (verbose 20).
inline LogRecord DataNotValid()
{
    return {"Clipboard/Clipboard", 280, google::GLOG_INFO, "Clipboard data is not valid"};
}

// A picture of width x height refused by the decode budget.
inline LogRecord PictureTooLarge(int64_t width, int64_t height, uint64_t budget)
{
    return {"Clipboard/Clipboard", 150, google::GLOG_WARNING,
            "Clipboard picture of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels exceeds the decode budget of " + std::to_string(budget) + " pixels; not decoded"};
}

// A picture in the format (upper case, "SVG") whose size cannot be told before decoding.
inline LogRecord PictureSizeUnknown(const std::string& format)
{
    return {"Clipboard/Clipboard", 151, google::GLOG_WARNING,
            "Clipboard picture in " + format + " format of a size that cannot be told before decoding; not decoded"};
}

// Qt's clipboard reading threw; `what` is the exception's what().
inline LogRecord ReadFailed(const std::string& what)
{
    return {"Clipboard/Clipboard", 160, google::GLOG_WARNING, "Clipboard read failed: " + what};
}

// An image copy's PNG could not be encoded for a request.
inline LogRecord PngEncodeFailed()
{
    return {"Clipboard/Clipboard", 170, google::GLOG_WARNING,
            "Clipboard picture could not be encoded as PNG; nothing served"};
}

// A pasted file that could not be opened without blocking; `path` as escaped.
inline LogRecord FileNotOpened(const std::string& path)
{
    return {"Clipboard/Clipboard", 180, google::GLOG_WARNING, "Clipboard file not opened, passed over: " + path};
}

// LoadPixmap called without a QGuiApplication.
inline LogRecord LoadPixmapWithoutGuiApplication()
{
    return {"ImageUtils", 103, google::GLOG_WARNING, "LoadPixmap needs a QGuiApplication; no pixmap is made"};
}

} // namespace PhotoUtilTest::Expected
