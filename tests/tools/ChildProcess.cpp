#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace PhotoUtilTest {

QString ToolPath()
{
    return QStringLiteral(PHOTOUTIL_TOOL_PATH);
}

QProcessEnvironment ChildEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty()) {
        environment.remove(QStringLiteral("DISPLAY"));
    } else {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}

Child::Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
             const QByteArray& input, bool closeInput)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessEnvironment(environment);
    m_process->start(program, arguments);
    m_started = m_process->waitForStarted(10000);
    if (m_started) {
        if (!input.isEmpty()) {
            m_process->write(input);
            m_process->waitForBytesWritten(10000);
        }
        if (closeInput) {
            m_process->closeWriteChannel();
        }
    }
}

Child::~Child()
{
    Kill();
}

bool Child::Running() const
{
    return m_process->state() != QProcess::NotRunning;
}

void Child::Drain()
{
    m_out += m_process->readAllStandardOutput();
    m_err += m_process->readAllStandardError();
}

const QByteArray& Child::Out()
{
    Drain();
    return m_out;
}

const QByteArray& Child::Err()
{
    Drain();
    return m_err;
}

bool Child::WaitFor(const QByteArray& text, bool error, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        Drain();
        if ((error ? m_err : m_out).contains(text)) {
            return true;
        }
        if (!Running() || deadline.hasExpired()) {
            Drain();
            return (error ? m_err : m_out).contains(text);
        }
        m_process->waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

bool Child::WaitForOutput(const QByteArray& text, int milliseconds)
{
    return WaitFor(text, false, milliseconds);
}

bool Child::WaitForError(const QByteArray& text, int milliseconds)
{
    return WaitFor(text, true, milliseconds);
}

Finished Child::Finish(int milliseconds)
{
    Finished finished;
    if (!m_started) {
        return finished;
    }
    finished.ended = m_process->waitForFinished(milliseconds) || !Running();
    if (!finished.ended) {
        Kill();
    }
    Drain();
    finished.code = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    finished.out = m_out;
    finished.err = m_err;
    return finished;
}

void Child::Kill()
{
    if (Running()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

Finished RunChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& input, int milliseconds)
{
    Child child(program, arguments, environment, input);
    return child.Finish(milliseconds);
}

QStringList NonEmptyLines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList PlainLines(const QByteArray& text)
{
    static const QRegularExpression record(QStringLiteral("^[IWEF]\\d{8} "));
    QStringList lines;
    for (const QString& line : NonEmptyLines(text)) {
        if (!record.match(line).hasMatch()) {
            lines << line;
        }
    }
    return lines;
}

} // namespace PhotoUtilTest
