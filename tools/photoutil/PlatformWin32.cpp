// The process's own streams on Windows: the C runtime's descriptors over
// Win32 handles.
#include "Platform.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace PhotoUtilTool {

void WriteErrorLine(const QByteArray& line)
{
    // Unbuffered, so nothing is lost when the process ends at once.
    (void)!::_write(2, line.constData(), static_cast<unsigned>(line.size()));
}

void EndAtOnce(int code)
{
    std::_Exit(code);
}

QString NativeClipboardPlatform()
{
    // Every Windows session has its desktop and clipboard.
    return QStringLiteral("windows");
}

DecoderChatterHidden::DecoderChatterHidden(bool verbose)
{
    if (verbose) {
        return;
    }
    const int nothing = ::_open("NUL", _O_WRONLY | _O_NOINHERIT);
    if (nothing < 0) {
        return;
    }
    m_saved = ::_dup(2);
    if (m_saved >= 0) {
        ::_dup2(nothing, 2);
    }
    ::_close(nothing);
}

DecoderChatterHidden::~DecoderChatterHidden()
{
    if (m_saved >= 0) {
        ::_dup2(m_saved, 2);
        ::_close(m_saved);
    }
}

} // namespace PhotoUtilTool
