#pragma once

// A simulated Windows clipboard behind the native clipboard seam, for tests on
// machines without one. It holds one memory block per format, allocated to the
// exact size so that AddressSanitizer sees any read past it, and records every
// call the layer makes, in order.
//
// Install it with ScopedFakeNativeClipboard (or Native::ScopedNativeClipboardApi
// on a fake of your own). Link the target PhotoUtilNativeFake, and
// PhotoUtilObjects for the seam itself.

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace PhotoUtilTest {

// One call of the seam as the fake saw it. The argument is the format number
// for the format and handle calls (the handle's format), the pause for Sleep,
// "null" or "window" for OpenClipboard, and empty for CloseClipboard.
struct NativeCall
{
    std::string name;
    std::string argument;

    bool operator==(const NativeCall& other) const { return name == other.name && argument == other.argument; }
};

std::ostream& operator<<(std::ostream& out, const NativeCall& call);

class FakeNativeClipboard : public Vexaro::PhotoUtil::Native::NativeClipboardApi
{
public:
    FakeNativeClipboard();
    ~FakeNativeClipboard() override;
    FakeNativeClipboard(const FakeNativeClipboard&) = delete;
    FakeNativeClipboard& operator=(const FakeNativeClipboard&) = delete;

    // --- Contents. Each replaces what the format held before.

    // The format is offered with a block of exactly these bytes.
    void SetBlock(uint32_t format, const std::vector<uint8_t>& bytes);
    // The format is announced, but GetClipboardData yields a null handle.
    void AnnounceWithoutData(uint32_t format);
    // GlobalLock of the format's handle yields null (the format keeps its block).
    void FailLock(uint32_t format);
    // GlobalSize of the format's handle reports this instead of the block's size:
    // a block that lies about itself.
    void ReportSize(uint32_t format, std::size_t size);
    void RemoveFormat(uint32_t format);
    void RemoveAllFormats();

    // --- The other owner.

    // The next `attempts` calls of OpenClipboard fail, as if another program held
    // the clipboard; then it is free.
    void SetBusyFor(int attempts);
    void SetBusyForever();
    void SetFree();

    // --- Failures of the platform itself.

    // The next call of that name (OpenClipboard, IsClipboardFormatAvailable,
    // GetClipboardData, GlobalLock, GlobalSize, Sleep) throws this exception
    // after it has been recorded. CloseClipboard and GlobalUnlock never throw:
    // the layer calls them from destructors.
    void ThrowOnNext(std::string_view callName, std::exception_ptr error);

    // --- What happened.

    const std::vector<NativeCall>& Calls() const { return m_calls; }
    std::vector<std::string> CallNames() const;
    std::size_t CountCalls(std::string_view name) const;
    // Whether a call of that name was made with that format number.
    bool WasAsked(std::string_view name, uint32_t format) const;
    // Forgets the recorded calls and pauses.
    void ClearCalls();

    // The pauses asked for through Sleep; the fake does not really sleep.
    std::size_t SleepCount() const { return m_sleeps.size(); }
    const std::vector<uint32_t>& SleepDurations() const { return m_sleeps; }
    uint64_t SleptMilliseconds() const;

    bool IsOpen() const { return m_open; }
    int SuccessfulOpens() const { return m_opens; }
    int Closes() const { return m_closes; }
    // Blocks locked and not yet unlocked.
    int OutstandingLocks() const;
    // Calls a real clipboard would refuse or that show a fault of the caller:
    // GetClipboardData while closed, closing a closed clipboard, opening an open
    // one, unlocking an unlocked block, unknown handles.
    const std::vector<std::string>& Misuses() const { return m_misuses; }

    // The address of a format's block, as GlobalLock hands it out.
    const uint8_t* BlockData(uint32_t format) const;

    // --- The seam.

    bool OpenClipboard(Vexaro::PhotoUtil::Native::WindowHandle owner) override;
    void CloseClipboard() override;
    bool IsClipboardFormatAvailable(uint32_t format) override;
    Vexaro::PhotoUtil::Native::Handle GetClipboardData(uint32_t format) override;
    const void* GlobalLock(Vexaro::PhotoUtil::Native::Handle handle) override;
    void GlobalUnlock(Vexaro::PhotoUtil::Native::Handle handle) override;
    std::size_t GlobalSize(Vexaro::PhotoUtil::Native::Handle handle) override;
    void Sleep(uint32_t milliseconds) override;

private:
    struct Entry
    {
        uint32_t format = 0;
        bool hasData = false;
        std::unique_ptr<uint8_t[]> bytes;
        std::size_t size = 0;
        std::optional<std::size_t> reportedSize;
        bool lockFails = false;
        int locks = 0;
    };

    Entry& EntryFor(uint32_t format);
    Entry* FindHandle(Vexaro::PhotoUtil::Native::Handle handle, const char* call);
    void Record(std::string_view name, std::string argument);

    std::map<uint32_t, Entry> m_entries;
    std::vector<NativeCall> m_calls;
    std::vector<uint32_t> m_sleeps;
    std::vector<std::string> m_misuses;
    std::map<std::string, std::exception_ptr, std::less<>> m_throws;
    int m_busyAttempts = 0;
    bool m_busyForever = false;
    bool m_open = false;
    int m_opens = 0;
    int m_closes = 0;
};

// A fake that is the current native clipboard for as long as it lives.
class ScopedFakeNativeClipboard : public FakeNativeClipboard
{
public:
    ScopedFakeNativeClipboard() : m_scope(*this) {}

private:
    Vexaro::PhotoUtil::Native::ScopedNativeClipboardApi m_scope;
};

} // namespace PhotoUtilTest
