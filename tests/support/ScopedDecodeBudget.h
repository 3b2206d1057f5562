#pragma once

// The clipboard decode budget set for one scope and put back after it, for the
// suites and the fuzz checks that try pictures against a budget of their own.

#include <PhotoUtil/Clipboard/Clipboard.h>

#include <cstdint>

namespace PhotoUtilTest {

class ScopedDecodeBudget
{
public:
    explicit ScopedDecodeBudget(uint64_t pixels) : m_previous(Vexaro::PhotoUtil::ClipboardDecodeBudget())
    {
        Vexaro::PhotoUtil::SetClipboardDecodeBudget(pixels);
    }
    ~ScopedDecodeBudget() { Vexaro::PhotoUtil::SetClipboardDecodeBudget(m_previous); }
    ScopedDecodeBudget(const ScopedDecodeBudget&) = delete;
    ScopedDecodeBudget& operator=(const ScopedDecodeBudget&) = delete;

private:
    uint64_t m_previous;
};

} // namespace PhotoUtilTest
