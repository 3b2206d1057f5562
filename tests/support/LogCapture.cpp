/*
 * Registers itself with glog on construction and copies each record it is sent into a vector. A
 * mutex guards that vector, since records can arrive from other threads, and readers get a copy.
 */
#include "support/LogCapture.h"

namespace PhotoUtilTest {

std::ostream& operator<<(std::ostream& out, const LogRecord& record)
{
    return out << "{" << record.source << ":" << record.line << " severity " << record.severity << " \"" << record.text
               << "\"}";
}

LogCapture::LogCapture()
{
    google::AddLogSink(this);
}

LogCapture::~LogCapture()
{
    google::RemoveLogSink(this);
}

void LogCapture::send(google::LogSeverity severity, const char* fullFilename, const char* /*baseFilename*/, int line,
                      const google::LogMessageTime& /*time*/, const char* message, size_t messageLength)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The message is not promised to end in a zero byte, so its length decides how much is copied.
    m_records.push_back({fullFilename, line, severity, std::string(message, messageLength)});
}

std::vector<LogRecord> LogCapture::Records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

// Remembers the verbosity before a test can change it through SetVerbosity.
LogCaptureTest::LogCaptureTest() : m_savedVerbosity(FLAGS_v) {}

LogCaptureTest::~LogCaptureTest()
{
    FLAGS_v = m_savedVerbosity;
}

} // namespace PhotoUtilTest
