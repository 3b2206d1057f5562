/*
 * Forwards each clipboard call to the wrapped implementation and appends one text entry per call,
 * with its outcome where the entry has one, to a list that Trace and Count read back. Results go
 * back to the caller unchanged. Sleep also numbers the pauses, so an action set through
 * BeforePause can change the clipboard between two attempts of the caller. The list and the
 * counters have no lock, so the calls have to come from one thread.
 */
#include "RecordingClipboardApi.h"

#include <algorithm>

namespace PhotoUtilTest {

bool RecordingClipboardApi::OpenClipboard(WindowHandle owner)
{
    const bool opened = m_target.OpenClipboard(owner);
    m_calls.push_back(std::string("OpenClipboard=") + (opened ? "1" : "0"));
    return opened;
}

void RecordingClipboardApi::CloseClipboard()
{
    m_target.CloseClipboard();
    m_calls.push_back("CloseClipboard");
}

bool RecordingClipboardApi::IsClipboardFormatAvailable(uint32_t format)
{
    const bool available = m_target.IsClipboardFormatAvailable(format);
    m_calls.push_back("IsClipboardFormatAvailable(" + std::to_string(format) + ")=" + (available ? "1" : "0"));
    return available;
}

RecordingClipboardApi::Handle RecordingClipboardApi::GetClipboardData(uint32_t format)
{
    Handle handle = m_target.GetClipboardData(format);
    m_calls.push_back("GetClipboardData(" + std::to_string(format) + ")=" + (handle ? "handle" : "null"));
    return handle;
}

const void* RecordingClipboardApi::GlobalLock(Handle handle)
{
    const void* address = m_target.GlobalLock(handle);
    m_calls.push_back(std::string("GlobalLock=") + (address ? "address" : "null"));
    return address;
}

void RecordingClipboardApi::GlobalUnlock(Handle handle)
{
    m_target.GlobalUnlock(handle);
    m_calls.push_back("GlobalUnlock");
}

std::size_t RecordingClipboardApi::GlobalSize(Handle handle)
{
    const std::size_t size = m_target.GlobalSize(handle);
    m_calls.push_back("GlobalSize");
    return size;
}

void RecordingClipboardApi::Sleep(uint32_t milliseconds)
{
    // Recorded before the action and the wait, so an action that reads the trace already finds
    // this pause in it.
    m_calls.push_back("Sleep(" + std::to_string(milliseconds) + ")");
    // The number goes up before the comparison: with BeforePause(2, action) the first Sleep makes
    // it 1 and the second makes it 2 and runs the action. The initial m_actionPause of 0 matches
    // no pause.
    if (++m_pauses == m_actionPause && m_action) {
        m_action();
    }
    // The clock starts after the action, so the time the action takes is not counted as slept.
    const auto start = std::chrono::steady_clock::now();
    m_target.Sleep(milliseconds);
    m_slept += std::chrono::steady_clock::now() - start;
}

std::string RecordingClipboardApi::Trace() const
{
    std::string trace;
    for (const std::string& call : m_calls) {
        trace += (trace.empty() ? "" : " ") + call;
    }
    return trace;
}

int RecordingClipboardApi::Count(const std::string& call) const
{
    // Compares whole entries: "OpenClipboard=0" counts the failed attempts, while a bare
    // "OpenClipboard" matches nothing.
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
}

void RecordingClipboardApi::BeforePause(int pause, std::function<void()> action)
{
    // Pauses are counted from the recorder's construction, not from this call, so a number already
    // passed does not run the action. A second call replaces the first.
    m_actionPause = pause;
    m_action = std::move(action);
}

} // namespace PhotoUtilTest
