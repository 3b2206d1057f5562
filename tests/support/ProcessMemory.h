#pragma once

// This process's memory as Linux reports it, for the suites and the benchmarks
// that bound what a call holds at its height. Header only, standard library
// only: the benchmarks take it without the suites' harness.

#include <cstdint>
#include <fstream>
#include <string>

namespace PhotoUtilTest {

// A field of /proc/self/status in KiB ("VmRSS" what is resident now, "VmHWM"
// the peak since the last reset); -1 when it cannot be read.
inline int64_t ProcessStatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            try {
                return std::stoll(line.substr(field.size() + 1));
            } catch (const std::exception&) {
                return -1;
            }
        }
    }
    return -1;
}

// Sets the peak of resident memory back to what the process holds now
// (/proc/self/clear_refs); false when this kernel cannot.
inline bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace PhotoUtilTest
