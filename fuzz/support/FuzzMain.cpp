// The libFuzzer entry points of every fuzz target: the process set up once, then
// each input through the target's check, whose failure ends the run with the
// reason it gives. The build names the check of each target in
// PHOTOUTIL_FUZZ_CHECK (fuzz/CMakeLists.txt).
#include "support/FuzzProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef PHOTOUTIL_FUZZ_CHECK
#error "PHOTOUTIL_FUZZ_CHECK must name the fuzz target's check"
#endif

namespace PhotoUtilFuzz {
// Empty when every check held on the input; otherwise what went wrong.
std::string PHOTOUTIL_FUZZ_CHECK(const uint8_t* data, std::size_t size);
} // namespace PhotoUtilFuzz

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    PhotoUtilFuzz::InitFuzzProcess((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure = PhotoUtilFuzz::PHOTOUTIL_FUZZ_CHECK(data, size);
    if (!failure.empty()) {
        fprintf(stderr, "check failed: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
