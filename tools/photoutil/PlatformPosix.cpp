// The process's own streams on POSIX systems: file descriptors.
#include "Platform.h"

#include <fcntl.h>
#include <unistd.h>

namespace PhotoUtilTool {

void WriteErrorLine(const QByteArray& line)
{
    // Unbuffered, so nothing is lost when the process ends at once.
    (void)!::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
}

void EndAtOnce(int code)
{
    ::_exit(code);
}

QString NativeClipboardPlatform()
{
    return {};
}

DecoderChatterHidden::DecoderChatterHidden(bool verbose)
{
    if (verbose) {
        return;
    }
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing < 0) {
        return;
    }
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_saved >= 0) {
        ::dup2(nothing, STDERR_FILENO);
    }
    ::close(nothing);
}

DecoderChatterHidden::~DecoderChatterHidden()
{
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
}

} // namespace PhotoUtilTool
