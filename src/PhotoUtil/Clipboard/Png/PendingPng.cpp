/*
 * Ties a picture's encode on a worker to the threads that want its bytes. Start queues the encode,
 * and Finish stores the result under the mutex, wakes those in Wait and calls the callback if one
 * is set. Result, done flag and callback share that mutex, so a callback set around the finish is
 * neither missed nor called twice for one finish.
 */
#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"

#include "PhotoUtil/Clipboard/Png/EncodeWorkers_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"

#include <utility>

namespace Vexaro::PhotoUtil::Png {

namespace {

Settings g_copySettings;

} // namespace

const Settings& CopySettings()
{
    return g_copySettings;
}

ScopedCopySettings::ScopedCopySettings(const Settings& settings) : m_previous(g_copySettings)
{
    g_copySettings = settings;
}

ScopedCopySettings::~ScopedCopySettings()
{
    g_copySettings = m_previous;
}

std::shared_ptr<PendingPng> PendingPng::Start(const QImage& image)
{
    // Counted when queued, so an encode that is later cancelled counts as well.
    CountEncode();
    std::shared_ptr<PendingPng> pending(new PendingPng);
    // The worker holds the picture (implicitly shared, never written) and the
    // state; the copy may be gone before the encode ends.
    RunOnWorker(
        [pending, image, settings = CopySettings()] { pending->Finish(Encode(image, settings, &pending->m_cancel)); });
    return pending;
}

void PendingPng::Finish(QByteArray bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes = std::move(bytes);
    m_done = true;
    m_finished.notify_all();
    // Called with the mutex held, which makes ClearOnDone wait out a running callback. A callback
    // that called back into this object would deadlock.
    if (m_onDone) {
        m_onDone();
    }
}

bool PendingPng::Done() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

QByteArray PendingPng::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_done; });
    return m_bytes;
}

void PendingPng::Cancel()
{
    // Needs no lock, as the encode polls the flag between bands; Finish still runs, so waiters are
    // released.
    m_cancel.store(true);
}

void PendingPng::SetOnDone(std::function<void()> onDone)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_onDone = std::move(onDone);
    if (m_done && m_onDone) {
        m_onDone();
    }
}

void PendingPng::ClearOnDone()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_onDone = nullptr;
}

} // namespace Vexaro::PhotoUtil::Png
