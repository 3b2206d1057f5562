/*
 * Simulates the Windows clipboard in memory, so that tests can script its contents and failures
 * and then check what was called. Setters shape the entries in m_entries, and the methods named
 * after Windows functions read them while logging to m_calls. A handle is the address of an entry,
 * which is how lock, unlock and size calls find their block. Broken usage rules are collected in
 * m_misuses instead of stopping the call at once.
 */
#include "fake/FakeNativeClipboard.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace PhotoUtilTest {

using Vexaro::PhotoUtil::Native::Handle;
using Vexaro::PhotoUtil::Native::WindowHandle;

std::ostream& operator<<(std::ostream& out, const NativeCall& call)
{
    return out << call.name << '(' << call.argument << ')';
}

FakeNativeClipboard::FakeNativeClipboard() = default;
FakeNativeClipboard::~FakeNativeClipboard() = default;

// Creates the entry on first use, so even FailLock or ReportSize on a new format makes
// IsClipboardFormatAvailable answer true for it.
FakeNativeClipboard::Entry& FakeNativeClipboard::EntryFor(uint32_t format)
{
    Entry& entry = m_entries[format];
    entry.format = format;
    return entry;
}

// Clears an earlier FailLock or ReportSize, so call those after this. The lock count is kept, but
// a pointer from an earlier GlobalLock dangles once the bytes are replaced.
void FakeNativeClipboard::SetBlock(uint32_t format, const std::vector<uint8_t>& bytes)
{
    Entry& entry = EntryFor(format);
    entry.hasData = true;
    // Exactly the block's size, so that a read past it is a heap overflow.
    entry.bytes.reset(new uint8_t[bytes.size()]);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(entry.bytes.get(), bytes.data(), bytes.size());
    }
    entry.size = bytes.size();
    entry.reportedSize.reset();
    entry.lockFails = false;
}

// The format stays available, yet GetClipboardData returns null for it.
void FakeNativeClipboard::AnnounceWithoutData(uint32_t format)
{
    Entry& entry = EntryFor(format);
    entry.hasData = false;
    entry.bytes.reset();
    entry.size = 0;
    entry.reportedSize.reset();
}

void FakeNativeClipboard::FailLock(uint32_t format)
{
    EntryFor(format).lockFails = true;
}

// Changes only what GlobalSize answers: after a 4-byte SetBlock and a ReportSize of 100,
// GlobalSize gives 100 while 4 bytes are allocated.
void FakeNativeClipboard::ReportSize(uint32_t format, std::size_t size)
{
    EntryFor(format).reportedSize = size;
}

// The lock count goes with the entry, so OutstandingLocks no longer sees a lock held on it.
void FakeNativeClipboard::RemoveFormat(uint32_t format)
{
    m_entries.erase(format);
}

void FakeNativeClipboard::RemoveAllFormats()
{
    m_entries.clear();
}

// With 2, the next two opens fail and the third succeeds.
void FakeNativeClipboard::SetBusyFor(int attempts)
{
    m_busyAttempts = attempts;
    m_busyForever = false;
}

void FakeNativeClipboard::SetBusyForever()
{
    m_busyForever = true;
}

void FakeNativeClipboard::SetFree()
{
    m_busyAttempts = 0;
    m_busyForever = false;
}

// Fires once, and arming the same name again first replaces the error. CloseClipboard and
// GlobalUnlock bypass Record, so an error armed for them is never thrown.
void FakeNativeClipboard::ThrowOnNext(std::string_view callName, std::exception_ptr error)
{
    m_throws[std::string(callName)] = std::move(error);
}

std::vector<std::string> FakeNativeClipboard::CallNames() const
{
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const NativeCall& call : m_calls) {
        names.push_back(call.name);
    }
    return names;
}

std::size_t FakeNativeClipboard::CountCalls(std::string_view name) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const NativeCall& call) { return call.name == name; }));
}

bool FakeNativeClipboard::WasAsked(std::string_view name, uint32_t format) const
{
    const std::string argument = std::to_string(format);
    return std::any_of(m_calls.begin(), m_calls.end(),
                       [&](const NativeCall& call) { return call.name == name && call.argument == argument; });
}

// Misuses, open and close counts, locks and armed errors survive this.
void FakeNativeClipboard::ClearCalls()
{
    m_calls.clear();
    m_sleeps.clear();
}

uint64_t FakeNativeClipboard::SleptMilliseconds() const
{
    return std::accumulate(m_sleeps.begin(), m_sleeps.end(), uint64_t{0});
}

int FakeNativeClipboard::OutstandingLocks() const
{
    int locks = 0;
    for (const auto& [format, entry] : m_entries) {
        locks += entry.locks;
    }
    return locks;
}

const uint8_t* FakeNativeClipboard::BlockData(uint32_t format) const
{
    const auto found = m_entries.find(format);
    return found == m_entries.end() ? nullptr : found->second.bytes.get();
}

// Logs before throwing, so a call that throws still shows up in CallNames and CountCalls.
void FakeNativeClipboard::Record(std::string_view name, std::string argument)
{
    m_calls.push_back(NativeCall{std::string(name), std::move(argument)});
    const auto armed = m_throws.find(name);
    if (armed != m_throws.end()) {
        // Copied out and disarmed first, because rethrowing leaves the function and the next call
        // must go through.
        const std::exception_ptr error = armed->second;
        m_throws.erase(armed);
        std::rethrow_exception(error);
    }
}

// Only compares addresses and never dereferences the handle, so a null or foreign one becomes a
// recorded misuse.
FakeNativeClipboard::Entry* FakeNativeClipboard::FindHandle(Handle handle, const char* call)
{
    for (auto& [format, entry] : m_entries) {
        if (static_cast<Handle>(&entry) == handle) {
            return &entry;
        }
    }
    m_misuses.push_back(std::string(call) + " of an unknown handle");
    return nullptr;
}

bool FakeNativeClipboard::OpenClipboard(WindowHandle owner)
{
    Record("OpenClipboard", owner == nullptr ? "null" : "window");
    // Noted without returning, so a nested open can still succeed and then needs its own close to
    // keep the counts equal.
    if (m_open) {
        m_misuses.push_back("OpenClipboard while open");
    }
    if (m_busyForever) {
        return false;
    }
    if (m_busyAttempts > 0) {
        --m_busyAttempts;
        return false;
    }
    m_open = true;
    ++m_opens;
    return true;
}

void FakeNativeClipboard::CloseClipboard()
{
    // Never throws: the layer closes from a destructor.
    m_calls.push_back(NativeCall{"CloseClipboard", ""});
    if (!m_open) {
        m_misuses.push_back("CloseClipboard while closed");
    }
    m_open = false;
    ++m_closes;
}

bool FakeNativeClipboard::IsClipboardFormatAvailable(uint32_t format)
{
    Record("IsClipboardFormatAvailable", std::to_string(format));
    return m_entries.count(format) != 0;
}

Handle FakeNativeClipboard::GetClipboardData(uint32_t format)
{
    Record("GetClipboardData", std::to_string(format));
    if (!m_open) {
        m_misuses.push_back("GetClipboardData while closed");
        return nullptr;
    }
    const auto found = m_entries.find(format);
    if (found == m_entries.end() || !found->second.hasData) {
        return nullptr;
    }
    return &found->second;
}

const void* FakeNativeClipboard::GlobalLock(Handle handle)
{
    // Looked up before recording so that the log can name the format.
    Entry* entry = FindHandle(handle, "GlobalLock");
    Record("GlobalLock", entry != nullptr ? std::to_string(entry->format) : "?");
    if (entry == nullptr || entry->lockFails) {
        return nullptr;
    }
    ++entry->locks;
    return entry->bytes.get();
}

void FakeNativeClipboard::GlobalUnlock(Handle handle)
{
    Entry* entry = FindHandle(handle, "GlobalUnlock");
    // Never throws: the layer unlocks from a destructor.
    m_calls.push_back(NativeCall{"GlobalUnlock", entry != nullptr ? std::to_string(entry->format) : "?"});
    if (entry == nullptr) {
        return;
    }
    // Returning here keeps the count from going negative and hiding another block's lock in the
    // OutstandingLocks sum.
    if (entry->locks == 0) {
        m_misuses.push_back("GlobalUnlock of an unlocked block");
        return;
    }
    --entry->locks;
}

std::size_t FakeNativeClipboard::GlobalSize(Handle handle)
{
    Entry* entry = FindHandle(handle, "GlobalSize");
    Record("GlobalSize", entry != nullptr ? std::to_string(entry->format) : "?");
    if (entry == nullptr) {
        return 0;
    }
    return entry->reportedSize.value_or(entry->size);
}

void FakeNativeClipboard::Sleep(uint32_t milliseconds)
{
    // Nothing really waits. The duration is stored first, so it counts even if an armed error
    // makes Record throw.
    m_sleeps.push_back(milliseconds);
    Record("Sleep", std::to_string(milliseconds));
}

} // namespace PhotoUtilTest
