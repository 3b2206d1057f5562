#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace PhotoUtilTool {

// What a long step is doing, on standard error while it runs: a step that
// takes more than a second (a 40 MP paste takes ten) shows its name and the
// seconds so far on one line that it rewrites, and wipes when done. Only
// where standard error is a terminal: a script's log or pipe gets nothing.
// The step itself blocks (Qt waits for the clipboard's owner inside one
// call), so the line is written by a thread of its own.
class Progress
{
public:
    // shown: whether to show anything at all (not with --quiet); the
    // terminal is tested besides, on descriptor (standard error's by default).
    Progress(bool shown, const QString& step, int descriptor = 2);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The first line is shown this long after the start.
    static constexpr int DelayMilliseconds = 1000;

private:
    void Show();

    int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    const QString m_step;
    std::thread m_thread;
};

// Runs one step with its progress shown, and wiped before the step's answer
// or error is written.
template <typename Work> auto WithProgress(bool shown, const QString& step, Work&& work)
{
    const Progress progress(shown, step);
    return work();
}

} // namespace PhotoUtilTool
