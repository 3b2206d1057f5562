#pragma once

namespace PhotoUtilFuzz {

// Once per fuzzing process, from LLVMFuzzerInitialize: a Qt GUI application on the
// offscreen platform (pixmaps and the clipboard work as in a host), Qt's and glog's
// messages dropped so that the fuzzer's own report stays readable, and the verbose
// records switched on so that their code runs too.
void InitFuzzProcess(const char* programName);

} // namespace PhotoUtilFuzz
