/*
 * Runs other programs while this process goes on answering clipboard requests. SpinUntil is the
 * base: it pumps Qt events until a condition holds, and the process helpers wait through it
 * instead of blocking. RunWhileServing sees one program through to its end, while
 * BackgroundProcess leaves one running until Stop or destruction. TakeClipboard uses xclip as an
 * outside witness that the clipboard is really held.
 */
#include "ServeWhile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QWindow>

namespace PhotoUtilTest {

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            // Asked once more, as it may have come true since the loop's test.
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString ProcessOutcome::Describe() const
{
    return QStringLiteral("started %1, finished %2, exit code %3, stderr: %4")
        .arg(started)
        .arg(finished)
        .arg(exitCode)
        .arg(QString::fromLocal8Bit(err));
}

// The timeout applies to the start and to the run separately, so a call can last about twice
// timeoutMs, plus the wait after a kill. A program that never starts returns with finished false
// and Qt's error string in err.
ProcessOutcome RunWhileServing(const QString& program, const QStringList& arguments, const QByteArray& input,
                               int timeoutMs)
{
    ProcessOutcome outcome;
    QProcess process;
    // Signals rather than states: a quick program may have started and ended
    // before its state is looked at.
    bool failedToStart = false;
    bool finished = false;
    QObject::connect(&process, &QProcess::started, [&] { outcome.started = true; });
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        failedToStart = failedToStart || error == QProcess::FailedToStart;
    });
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [&] { finished = true; });
    process.start(program, arguments);
    if (!SpinUntil([&] { return outcome.started || failedToStart; }, timeoutMs) || !outcome.started) {
        outcome.err = process.errorString().toLocal8Bit();
        return outcome;
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // Ends the program's stdin, so one that reads to end of file can finish, even with no input.
    process.closeWriteChannel();
    outcome.finished = SpinUntil([&] { return finished; }, timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(WaitMs);
    }
    // A crashed or killed program has no exit code of its own, so -1 stands for it.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err += process.readAllStandardError();
    return outcome;
}

BackgroundProcess::~BackgroundProcess()
{
    Stop();
}

// Ends any earlier process first, so an object holds one at a time. After a failed start the
// QProcess is kept, which lets Describe give its error.
bool BackgroundProcess::Start(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    Stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    bool started = false;
    bool failedToStart = false;
    const QMetaObject::Connection onStarted =
        QObject::connect(m_process.get(), &QProcess::started, [&] { started = true; });
    const QMetaObject::Connection onError =
        QObject::connect(m_process.get(), &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
            failedToStart = failedToStart || error == QProcess::FailedToStart;
        });
    m_process->start(program, arguments);
    const bool ok = SpinUntil([&] { return started || failedToStart; }) && started;
    // The flags live on this stack frame only.
    QObject::disconnect(onStarted);
    // The kill in Stop makes QProcess report an error too, which would otherwise write to a flag
    // that is gone.
    QObject::disconnect(onError);
    if (!ok) {
        return false;
    }
    if (!input.isEmpty()) {
        m_process->write(input);
    }
    m_process->closeWriteChannel();
    return true;
}

bool BackgroundProcess::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void BackgroundProcess::Stop()
{
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(WaitMs);
    }
    m_process.reset();
}

// Reading takes the output out of the process, so a second call shows only what came since.
QString BackgroundProcess::Describe() const
{
    if (!m_process) {
        return QStringLiteral("not started");
    }
    return QStringLiteral("state %1, error %2, output: %3")
        .arg(m_process->state())
        .arg(m_process->errorString())
        .arg(QString::fromLocal8Bit(m_process->readAll()));
}

ProcessOutcome XclipOutput(const QString& target)
{
    return RunWhileServing(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                     QStringLiteral("-o"), QStringLiteral("-t"), target});
}

// Tries up to 20 times and leaves the marker as the clipboard's content on success. Seeing the
// marker from xclip, another process, shows that the X server knows this one as the owner; reading
// it back here would not.
bool TakeClipboard(const QString& marker)
{
    QWindow window;
    window.create();
    for (int attempt = 0; attempt < 20; ++attempt) {
        window.setTitle(QStringLiteral("clipboard test %1").arg(attempt));
        QElapsedTimer timer;
        timer.start();
        // The pause grows with each attempt, from just over 20 ms on the first to just over 400 ms
        // on the last.
        SpinUntil([&] { return timer.elapsed() > 20 * (attempt + 1); });
        // The clipboard takes ownership of the data, so each attempt needs a new object.
        auto* content = new QMimeData;
        content->setData(marker, "marker");
        QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
        const ProcessOutcome targets = XclipOutput(QStringLiteral("TARGETS"));
        if (targets.finished && targets.exitCode == 0 && targets.out.split('\n').contains(marker.toUtf8())) {
            return true;
        }
    }
    return false;
}

} // namespace PhotoUtilTest
