#pragma once

// Waiting without blocking the event loop: the clipboard this process owns is
// served from that loop, so every wait here keeps processing events.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace PhotoUtilTest {

// Generous: these waits are for other processes, not measurements.
inline constexpr int WaitMs = 30000;

// Processes events until done() holds or the time is up; returns done().
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = WaitMs);

struct ProcessOutcome
{
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString Describe() const;
};

// Runs a program to its end, feeding it the input, while this process serves.
ProcessOutcome RunWhileServing(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                               int timeoutMs = 2 * WaitMs);

// What `xclip -o` reads from the clipboard under a target, while this process
// serves it.
ProcessOutcome XclipOutput(const QString& target);

// Makes this process the clipboard's owner, with a content of one marker type,
// and tells whether it took. Qt claims the selection with the last server time
// it has seen, so after another client's later claim (xclip's) ours is refused
// until Qt sees a newer time: a host gets one from the user's key press or
// click, here a property change on a window of ours brings one. Whether the
// claim took is asked of xclip.
bool TakeClipboard(const QString& marker);

// A program left running until Stop() or destruction (an xclip that owns the
// clipboard, for instance).
class BackgroundProcess
{
public:
    BackgroundProcess() = default;
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Start(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    bool IsRunning() const;
    void Stop();
    QString Describe() const;

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace PhotoUtilTest
