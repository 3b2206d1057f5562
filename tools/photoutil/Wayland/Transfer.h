#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace PhotoUtilTool::Wayland {

// One transfer of the clipboard's bytes to a reader, on a pipe the reader
// gave: written as far as the pipe takes at a time, so that a reader that is
// slow (or reads nothing) never stops the tool.
class OutgoingTransfer
{
public:
    // Takes fd (and makes it non-blocking); closes it when done or gone.
    OutgoingTransfer(int fd, QByteArray bytes);
    ~OutgoingTransfer();
    OutgoingTransfer(const OutgoingTransfer&) = delete;
    OutgoingTransfer& operator=(const OutgoingTransfer&) = delete;

    int Fd() const { return m_fd; }
    // Writes what the pipe takes now. True while bytes are left and the
    // reader is still there.
    bool WriteSome();
    bool Finished() const { return m_fd < 0; }
    qint64 Written() const { return m_written; }

private:
    void Close();

    int m_fd;
    QByteArray m_bytes;
    qint64 m_written = 0;
};

// How a read of another program's bytes ended.
enum class ReadEnd
{
    Complete, // the writer closed its end: every byte is there
    Silent,   // nothing came for the idle time, or the whole time ran out
    TooBig,   // more than the limit came
    Failed,   // the pipe broke
};

struct ReadResult
{
    QByteArray bytes; // empty unless Complete
    ReadEnd end = ReadEnd::Failed;
};

// Reads a pipe to its end, waiting with poll: at most idleMs for any byte,
// at most totalMs for all of them, and never more than limit bytes. Closes fd.
ReadResult ReadAll(int fd, qint64 limit, int idleMs, int totalMs);

} // namespace PhotoUtilTool::Wayland
