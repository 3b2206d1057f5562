#pragma once

// The parent's side of the cross-process cases: a private Xvfb (the test
// kit's, on a display of its own) and the peers on it. The hand-over has no
// race: every peer says "ready" only once the X server knows it (after a round
// trip on its own connection), so that it sees every change of the clipboard
// that follows; the copier answers a copy only once the X server has made it
// the clipboard's owner; and a reader is told to read only after that, with
// the number of copies it must have been told about by then.

#include "support/XvfbServer.h"

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace PhotoUtilBench {

// One peer process and the lines it has written.
class PeerProcess
{
public:
    explicit PeerProcess(std::string name) : m_name(std::move(name)) {}
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the peer and waits for its "ready"; false, with the reason, when
    // it does not come.
    bool Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               std::string& failure);
    void Send(const QByteArray& command);
    // The next line whose first word is `word`; lines of other words stay
    // queued. Empty, with the reason, when the peer answers "error ...",
    // ends, or says nothing of the kind within the wait.
    QByteArray Await(const QByteArray& word, std::string& failure);
    // Forgets the lines not yet asked for (announcements of an earlier copy).
    void DropQueued();
    void Stop();

private:
    std::string m_name;
    std::unique_ptr<QProcess> m_process;
    std::deque<QByteArray> m_lines;
};

class X11Session
{
public:
    static X11Session& Instance();

    // Starts the X server and the peers unless they run; empty when they do,
    // otherwise why not.
    const std::string& Ensure();
    // Why the GTK 3 peer did not start (only its cases need it); empty when it runs.
    const std::string& GtkFailure() const { return m_gtkFailure; }

    PeerProcess& Copier() { return *m_copier; }
    PeerProcess& Paster() { return *m_paster; }
    PeerProcess& Second() { return *m_second; }
    PeerProcess& Gtk() { return *m_gtk; }

    // Has the copier hold the picture `key` (see X11PeerMain.cpp), kept until
    // another is asked for.
    bool UsePicture(const QByteArray& key, QSize& size, std::string& failure);
    // Has the copier copy (`mode` and options as X11PeerMain.cpp takes them);
    // `startNs` is the time just before the copy call.
    bool Copy(const QByteArray& mode, int64_t& startNs, std::string& failure, const QByteArray& options = {});
    // The copies made since the peers became ready: what a reader must have
    // been told of before it reads the latest.
    QByteArray Copies() const { return QByteArray::number(m_copies); }

    // Ends the peers and the X server; after a failure, so that the next case
    // starts afresh, and at the end of the program.
    void Stop();

private:
    PhotoUtilTest::XvfbServer m_server;
    std::unique_ptr<PeerProcess> m_copier;
    std::unique_ptr<PeerProcess> m_paster;
    std::unique_ptr<PeerProcess> m_second;
    std::unique_ptr<PeerProcess> m_gtk;
    bool m_running = false;
    std::string m_failure;
    std::string m_gtkFailure;
    QByteArray m_picture;
    QSize m_pictureSize;
    int m_copies = 0;
};

// The words of an answer after its first, as numbers; false unless there are `count`.
bool AnswerNumbers(const QByteArray& line, int count, std::vector<int64_t>& numbers);

} // namespace PhotoUtilBench
