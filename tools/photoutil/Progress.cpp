/*
 * Shows a running step's name and elapsed seconds on one terminal line, written by a second
 * thread. The constructor starts that thread, Show rewrites the line until m_done is set, and the
 * destructor sets it, wakes the thread and joins it. The line is therefore wiped before the
 * destructor returns.
 */
#include "Progress.h"

#include "ToolName.h"

#include <QByteArray>
#include <chrono>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace PhotoUtilTool {
namespace {

bool IsTerminal(int descriptor)
{
#ifdef _WIN32
    return _isatty(descriptor) != 0;
#else
    return ::isatty(descriptor) == 1;
#endif
}

void WriteAll(int descriptor, const QByteArray& bytes)
{
#ifdef _WIN32
    (void)!_write(descriptor, bytes.constData(), static_cast<unsigned>(bytes.size()));
#else
    (void)!::write(descriptor, bytes.constData(), static_cast<size_t>(bytes.size()));
#endif
}

// The line is rewritten this often once shown.
constexpr auto RewriteEvery = std::chrono::milliseconds(500);

} // namespace

Progress::Progress(bool shown, const QString& step, int descriptor) : m_descriptor(descriptor), m_step(step)
{
    if (shown && IsTerminal(descriptor)) {
        m_thread = std::thread([this] { Show(); });
    }
}

Progress::~Progress()
{
    // No thread was started when nothing is to be shown or the descriptor is no terminal.
    if (!m_thread.joinable()) {
        return;
    }
    {
        // Setting the flag under the mutex keeps the wake-up from falling between Show's test of
        // it and its sleep.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Progress::Show()
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    // True means the step ended within the delay, so a short step writes nothing at all.
    if (m_wake.wait_for(lock, std::chrono::milliseconds(DelayMilliseconds), [this] { return m_done; })) {
        return;
    }
    do {
        // Whole seconds, cut off: 2.7 s shows as 2.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        // Back to the line's start, the line wiped (ECMA-48 EL), then the step.
        WriteAll(m_descriptor, QStringLiteral("\r\x1b[K%1: %2 (%3 s)").arg(ToolName(), m_step).arg(seconds).toUtf8());
    } while (!m_wake.wait_for(lock, RewriteEvery, [this] { return m_done; }));
    WriteAll(m_descriptor, QByteArrayLiteral("\r\x1b[K"));
}

} // namespace PhotoUtilTool
