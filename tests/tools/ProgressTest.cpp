// The progress line of a long step: written where standard error is a
// terminal (here the far side of a pty), only once the step has run past the
// delay, wiped when it ends; nothing on a pipe, for a short step, or when
// quiet.
#include "Progress.h"

#include <QByteArray>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace PhotoUtilTest {
namespace {

using PhotoUtilTool::Progress;

// A descriptor for the step to write to, and what reached its other end.
class Sink
{
public:
    explicit Sink(bool terminal)
    {
        if (terminal) {
            termios raw{};
            cfmakeraw(&raw);
            m_ok = ::openpty(&m_read, &m_write, nullptr, &raw, nullptr) == 0;
        } else {
            int ends[2];
            m_ok = ::pipe(ends) == 0;
            m_read = ends[0];
            m_write = ends[1];
        }
        if (m_ok) {
            ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Sink()
    {
        ::close(m_read);
        ::close(m_write);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool Ok() const { return m_ok; }
    int Descriptor() const { return m_write; }
    QByteArray Received() const
    {
        QByteArray all;
        char block[4096];
        ssize_t got = 0;
        while ((got = ::read(m_read, block, sizeof block)) > 0) {
            all.append(block, static_cast<int>(got));
        }
        return all;
    }

private:
    bool m_ok = false;
    int m_read = -1;
    int m_write = -1;
};

struct ProgressCase
{
    const char* label;
    bool terminal;
    bool shown;
    int stepMilliseconds;
    bool expectLine;
};

class ProgressLine : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(ProgressLine, ShowsOnlyALongStepOnATerminal)
{
    const ProgressCase& c = GetParam();
    const Sink sink(c.terminal);
    ASSERT_TRUE(sink.Ok());
    {
        const Progress progress(c.shown, QStringLiteral("pasting from the clipboard"), sink.Descriptor());
        std::this_thread::sleep_for(std::chrono::milliseconds(c.stepMilliseconds));
    }
    const QByteArray got = sink.Received();
    if (!c.expectLine) {
        EXPECT_TRUE(got.isEmpty()) << got.toStdString();
        return;
    }
    // Each line goes back to the start and wipes what stood there; the last
    // write wipes it for the step's answer.
    EXPECT_TRUE(got.startsWith("\r\x1b[K" PHOTOUTIL_TOOL_NAME ": pasting from the clipboard (1 s)"))
        << got.toStdString();
    EXPECT_TRUE(got.endsWith(")\r\x1b[K")) << got.toStdString();
    EXPECT_FALSE(got.contains('\n')) << got.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLine,
    ::testing::Values(ProgressCase{"LongStepOnATerminal", true, true, Progress::DelayMilliseconds + 700, true},
                      ProgressCase{"ShortStepOnATerminal", true, true, 100, false},
                      ProgressCase{"LongStepOnAPipe", false, true, Progress::DelayMilliseconds + 700, false},
                      ProgressCase{"QuietLongStepOnATerminal", true, false, Progress::DelayMilliseconds + 700, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace PhotoUtilTest
