// libFuzzer target: device-independent bitmaps offered through the simulated
// Windows clipboard and read into frames.
#include "dib/DibReadingCheck.h"
#include "support/FuzzProcess.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    PhotoUtilFuzz::InitFuzzProcess((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure = PhotoUtilFuzz::CheckDibReading(data, size);
    if (!failure.empty()) {
        fprintf(stderr, "check failed: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
