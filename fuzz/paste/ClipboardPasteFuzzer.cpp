// libFuzzer target: the clipboard probe and paste on clipboards whose formats,
// bytes and URLs come from the input.
#include "paste/ClipboardPasteCheck.h"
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
    const std::string failure = PhotoUtilFuzz::CheckClipboardPaste(data, size);
    if (!failure.empty()) {
        fprintf(stderr, "check failed: %s\n", failure.c_str());
        abort();
    }
    return 0;
}
