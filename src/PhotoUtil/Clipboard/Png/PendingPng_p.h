#pragma once

// One picture's PNG, encoded on a worker from the moment it is started. The
// copy starts it; every request for the copy's PNG bytes is served from it.
//
// Internal: not installed.

#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace Vexaro::PhotoUtil::Png {

class PendingPng
{
public:
    // Starts the encode on a worker, with the settings copies use; returns at once.
    static std::shared_ptr<PendingPng> Start(const QImage& image);

    PendingPng(const PendingPng&) = delete;
    PendingPng& operator=(const PendingPng&) = delete;

    bool Done() const;
    // The bytes, once the encode is done: the calling thread waits for it
    // until then. Empty when the encode failed or was cancelled.
    QByteArray Wait();
    // Asks a running encode to stop at its next band; nobody waits for it.
    void Cancel();

    // Called on the worker once the bytes are there (at once, on this thread,
    // when they already are); replaces an earlier one. The callback must only
    // post to another thread. Cleared, it is never called after ClearOnDone
    // returns.
    void SetOnDone(std::function<void()> onDone);
    void ClearOnDone();

private:
    PendingPng() = default;
    void Finish(QByteArray bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    QByteArray m_bytes;
    std::function<void()> m_onDone;
    std::atomic<bool> m_cancel{false};
};

// The settings copies encode with, EncodePng's unless a test or a benchmark
// puts others in place for its lifetime (on the GUI thread, between copies).
const Settings& CopySettings();
class ScopedCopySettings
{
public:
    explicit ScopedCopySettings(const Settings& settings);
    ~ScopedCopySettings();
    ScopedCopySettings(const ScopedCopySettings&) = delete;
    ScopedCopySettings& operator=(const ScopedCopySettings&) = delete;

private:
    Settings m_previous;
};

} // namespace Vexaro::PhotoUtil::Png
