/*
 * Runs the processes behind the cross-process clipboard cases: a private X server, peers started
 * from this same program, and a GTK peer run by Python. The session is one shared object. Ensure
 * brings everything up, UsePicture gives the copier its picture, and Copy makes a new clipboard
 * content and counts it, so that readers can be told how many changes to wait for. Commands and
 * answers are single lines over each peer's standard input and output, and every wait blocks the
 * caller up to a limit. Stop returns the session to its initial state, after which Ensure can
 * start afresh.
 */
#include "X11Session.h"

#include "X11Peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <vector>

namespace PhotoUtilBench {
namespace {

// Generous: waits for other processes, never measurements.
constexpr int PeerWaitMs = 60000;

} // namespace

bool PeerProcess::Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                        std::string& failure)
{
    // A peer left from an earlier start is ended first, and its queued lines go with it.
    Stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // The peers' messages go to this program's standard error, as they come.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(PeerWaitMs)) {
        failure = "the " + m_name + " peer did not start: " + m_process->errorString().toStdString();
        return false;
    }
    // The peer says "ready" once it can hear of clipboard changes, so no copy made after this
    // escapes its count.
    return !Await("ready", failure).isEmpty();
}

void PeerProcess::Send(const QByteArray& command)
{
    m_process->write(command + '\n');
    // QProcess only buffers a write. No event loop runs between here and the wait for the answer,
    // so this call pushes the command into the pipe.
    m_process->waitForBytesWritten(PeerWaitMs);
}

// Returns the first line that starts with the given word, or an empty array with the failure set.
// Lines with other first words, such as an "event", stay queued in order for a later call.
QByteArray PeerProcess::Await(const QByteArray& word, std::string& failure)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (m_process->canReadLine()) {
            m_lines.push_back(m_process->readLine().trimmed());
        }
        for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
            const QByteArray first = line->split(' ').value(0);
            if (first == word || first == "error") {
                const QByteArray found = *line;
                m_lines.erase(line);
                if (first == word) {
                    return found;
                }
                // Skips "error " (six characters): "error no picture to copy" is reported as "no
                // picture to copy".
                failure = "the " + m_name + " peer: " + found.mid(6).toStdString();
                return {};
            }
        }
        // Checked only after the complete lines were searched, so an answer already read still
        // counts if the peer has ended since.
        if (m_process->state() != QProcess::Running) {
            failure = "the " + m_name + " peer ended (its messages are above)";
            return {};
        }
        if (timer.elapsed() > PeerWaitMs) {
            failure = "no '" + word.toStdString() + "' from the " + m_name + " peer within a minute";
            return {};
        }
        // Waits in slices of a second, so that the end of the peer and the time limit are looked
        // at again even when nothing arrives.
        m_process->waitForReadyRead(1000);
    }
}

void PeerProcess::DropQueued()
{
    while (m_process->canReadLine()) {
        m_process->readLine();
    }
    m_lines.clear();
}

void PeerProcess::Stop()
{
    if (!m_process) {
        return;
    }
    // Standard input closed: the peer's event loop ends.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
    m_process.reset();
    m_lines.clear();
}

X11Session& X11Session::Instance()
{
    static X11Session session;
    return session;
}

const std::string& X11Session::Ensure()
{
    if (m_running) {
        return m_failure;
    }
    Stop();
    // Set before anything is started: a failed start is remembered, and later calls return the
    // same failure at once instead of trying again, until Stop clears it.
    m_running = true;
    if (!m_server.Start()) {
        m_failure = "no X server: " + m_server.Problem().toStdString();
        return m_failure;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_server.Display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    const QString self = QCoreApplication::applicationFilePath();
    m_copier = std::make_unique<PeerProcess>("copying");
    m_paster = std::make_unique<PeerProcess>("pasting");
    m_second = std::make_unique<PeerProcess>("second reading");
    for (PeerProcess* peer : {m_copier.get(), m_paster.get(), m_second.get()}) {
        if (!peer->Start(self, {QString::fromLatin1(X11PeerArgument)}, environment, m_failure)) {
            return m_failure;
        }
    }
    m_gtk = std::make_unique<PeerProcess>("GTK 3");
    const QString script = QStringLiteral(PHOTOUTIL_BENCH_GTK_PEER);
    if (!QFileInfo::exists(QStringLiteral(PHOTOUTIL_BENCH_PYTHON))) {
        // Kept apart from the session's failure: without the GTK peer the other cases still run.
        m_gtkFailure = "no " PHOTOUTIL_BENCH_PYTHON " (install python3-gi and gir1.2-gtk-3.0)";
    } else if (!m_gtk->Start(QStringLiteral(PHOTOUTIL_BENCH_PYTHON), {script}, environment, m_gtkFailure)) {
        m_gtkFailure += " (python3-gi and gir1.2-gtk-3.0 installed?)";
    }
    return m_failure;
}

bool X11Session::UsePicture(const QByteArray& key, QSize& size, std::string& failure)
{
    if (key != m_picture) {
        // Forgotten before asking, so that after a failure the same key is sent again rather than
        // taken as held.
        m_picture.clear();
        m_copier->Send("picture " + key);
        std::vector<int64_t> numbers;
        if (!AnswerNumbers(m_copier->Await("picture", failure), 2, numbers)) {
            failure = failure.empty() ? "the copier answered no picture size" : failure;
            return false;
        }
        m_picture = key;
        m_pictureSize = QSize(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
    }
    size = m_pictureSize;
    return true;
}

bool X11Session::Copy(const QByteArray& mode, int64_t& startNs, std::string& failure, const QByteArray& options)
{
    // Lines left from an earlier copy, such as a late "event request", would otherwise be taken
    // for this copy's.
    m_copier->DropQueued();
    m_copier->Send("copy " + mode + (options.isEmpty() ? QByteArray() : ' ' + options));
    std::vector<int64_t> numbers;
    if (!AnswerNumbers(m_copier->Await("copied", failure), 1, numbers)) {
        failure = failure.empty() ? "the copier answered no time" : failure;
        return false;
    }
    ++m_copies;
    startNs = numbers[0];
    return true;
}

void X11Session::Stop()
{
    for (std::unique_ptr<PeerProcess>* peer : {&m_copier, &m_paster, &m_second, &m_gtk}) {
        peer->reset();
    }
    m_server.Stop();
    m_running = false;
    m_failure.clear();
    m_gtkFailure.clear();
    m_picture.clear();
    // New peers count clipboard changes from zero, so the number of copies must too.
    m_copies = 0;
}

// Reads the numbers after the first word: "pasted 100 350 4000 3000" with a count of 4 gives 100,
// 350, 4000, 3000. The empty line of a failed Await has too few words and gives false.
bool AnswerNumbers(const QByteArray& line, int count, std::vector<int64_t>& numbers)
{
    const QList<QByteArray> words = line.split(' ');
    numbers.clear();
    if (words.size() != count + 1) {
        return false;
    }
    for (int i = 1; i < words.size(); ++i) {
        bool ok = false;
        numbers.push_back(words[i].toLongLong(&ok));
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace PhotoUtilBench
