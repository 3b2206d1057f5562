// Qt's PNG writer creates one libpng write structure per picture. The program
// exports a function of that name (see bench/CMakeLists.txt), which the dynamic
// linker then binds Qt's call to; it counts and hands over to libpng's own.
#include "QtPngWrites.h"

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<uint64_t> g_writes{0};

using CreateWriteStruct = void* (*)(const char*, void*, void*, void*);

} // namespace

extern "C" __attribute__((visibility("default"))) void* png_create_write_struct(const char* version, void* errorData,
                                                                                void* onError, void* onWarning)
{
    static const auto libpng = reinterpret_cast<CreateWriteStruct>(dlsym(RTLD_NEXT, "png_create_write_struct"));
    if (libpng == nullptr) {
        return nullptr; // Qt's writer then reports a failed write
    }
    g_writes.fetch_add(1, std::memory_order_relaxed);
    return libpng(version, errorData, onError, onWarning);
}

namespace PhotoUtilBench {

uint64_t QtPngWriteCount()
{
    return g_writes.load(std::memory_order_relaxed);
}

} // namespace PhotoUtilBench
