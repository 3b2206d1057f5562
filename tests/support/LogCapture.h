#pragma once

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace PhotoUtilTest {

// One log record as a host's log sink sees it.
struct LogRecord
{
    std::string source;
    int line = 0;
    google::LogSeverity severity = google::GLOG_INFO;
    std::string text;

    bool operator==(const LogRecord& other) const
    {
        return source == other.source && line == other.line && severity == other.severity && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const LogRecord& record);

// Collects every record written while it exists.
class LogCapture : public google::LogSink
{
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename, int line,
              const google::LogMessageTime& time, const char* message, size_t messageLength) override;

    std::vector<LogRecord> Records() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};

// A fixture that captures the records of each test and restores glog's verbosity.
class LogCaptureTest : public ::testing::Test
{
protected:
    LogCaptureTest();
    ~LogCaptureTest() override;

    std::vector<LogRecord> Records() const { return m_capture.Records(); }
    void ClearRecords() { m_capture.Clear(); }
    void SetVerbosity(int level) { FLAGS_v = level; }

private:
    int m_savedVerbosity;
    LogCapture m_capture;
};

} // namespace PhotoUtilTest
