/*
 * Runs the tool and other programs as child processes and collects what they write. Child starts a
 * QProcess and gathers its output as the waiting calls go along; RunChild wraps one such run from
 * start to end. ToolAsAnotherUser builds on RunChild: its constructor settles on a program and a
 * prefix of arguments by trial runs, and Run then uses them. The line helpers at the end split
 * captured output for comparison.
 */
#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>

namespace PhotoUtilTest {

QString ToolPath()
{
    return QStringLiteral(PHOTOUTIL_TOOL_PATH);
}

QProcessEnvironment ChildEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With this left in, a Qt child could reach the compositor of the session the tests run in,
    // even when no display was asked for.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty()) {
        environment.remove(QStringLiteral("DISPLAY"));
    } else {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}

// Blocks up to 10 s for the start. When that fails, m_started stays false, nothing is written, and
// Finish returns its defaults: not ended, code -1.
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
            // Gives the child end of file on its standard input; one that reads to the end would
            // otherwise wait until it is killed.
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

// Moves what QProcess has buffered into m_out and m_err, which only grow. WaitFor searches these,
// so a text that arrives in two pieces is still found.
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
            // The child may have written between the last Drain and its end, so the output is read
            // once more before the answer is given.
            Drain();
            return (error ? m_err : m_out).contains(text);
        }
        // waitForReadyRead reports only the current read channel, standard output by default. The
        // cap of 100 ms makes the loop look at standard error regularly too.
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
    // waitForFinished also returns false when the process had already ended, for instance during
    // WaitFor, so the state is asked as well.
    finished.ended = m_process->waitForFinished(milliseconds) || !Running();
    if (!finished.ended) {
        Kill();
    }
    Drain();
    // An exit code means something only after a normal exit; a child that crashed or was killed
    // gives -1.
    finished.code = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    finished.out = m_out;
    finished.err = m_err;
    return finished;
}

void Child::Kill()
{
    if (Running()) {
        m_process->kill();
        // Waits for the end so that the last output can be drained and the QProcess is not
        // destroyed while its program runs.
        m_process->waitForFinished(5000);
    }
}

Finished RunChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& input, int milliseconds)
{
    Child child(program, arguments, environment, input);
    return child.Finish(milliseconds);
}

namespace {

const QString SetPriv = QStringLiteral("setpriv");
// Clearing the groups matters: root's supplementary groups would otherwise stay and could still
// open a file.
const QStringList AsNobody{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups")};

// The libraries the program loads from outside the system's folders, as the
// dynamic loader finds them.
QStringList OwnLibraries(const QString& program)
{
    const Finished ldd = RunChild(QStringLiteral("ldd"), {program}, QProcessEnvironment::systemEnvironment());
    // Takes the path out of a line such as "libx.so.1 => /opt/x/libx.so.1 (0x7f00)". Lines without
    // an arrow and those ending in "not found" do not match.
    static const QRegularExpression line(QStringLiteral("=>\\s+(/\\S+)\\s+\\("));
    QStringList libraries;
    for (const QString& text : NonEmptyLines(ldd.out)) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        const QString path = match.captured(1);
        // The second prefix has no closing slash, so /lib64 counts as a system folder too.
        if (!path.startsWith(QLatin1String("/usr/")) && !path.startsWith(QLatin1String("/lib"))) {
            libraries << path;
        }
    }
    return libraries;
}

} // namespace

ToolAsAnotherUser::ToolAsAnotherUser(const QProcessEnvironment& environment) : m_environment(environment)
{
    // Any user but root already meets real permissions, so the tool runs directly and m_prefix
    // stays empty.
    if (::geteuid() != 0) {
        m_program = ToolPath();
        return;
    }
    if (QStandardPaths::findExecutable(SetPriv).isEmpty()) {
        m_problem = QStringLiteral("running as root, and setpriv is missing to run the tool as another user");
        return;
    }
    m_program = SetPriv;
    m_prefix = AsNobody + QStringList{ToolPath()};
    // Run reads m_program and m_prefix, so both are set before this trial.
    if (Run({QStringLiteral("--version")}).code == 0) {
        return;
    }
    // Nobody cannot run it where it was built: a copy where nobody can.
    m_copy = std::make_unique<QTemporaryDir>();
    const QString folder = m_copy->path();
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther;
    // A QTemporaryDir is open to its owner only; other users need read and execute rights to enter
    // it and load from it. It lasts as long as this object, because m_copy owns it.
    bool copied = m_copy->isValid() && QFile::setPermissions(folder, open);
    const QString tool = QDir(folder).filePath(QFileInfo(ToolPath()).fileName());
    // Once a step fails, copied stays false and the later copies are skipped.
    copied = copied && QFile::copy(ToolPath(), tool) && QFile::setPermissions(tool, open);
    for (const QString& library : OwnLibraries(ToolPath())) {
        const QString copy = QDir(folder).filePath(QFileInfo(library).fileName());
        copied = copied && QFile::copy(library, copy) && QFile::setPermissions(copy, open);
    }
    // Points the loader at the copied libraries, as their first folders may be closed to nobody.
    // Every later Run gets this environment.
    m_environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder);
    m_prefix = AsNobody + QStringList{tool};
    const Finished version = Run({QStringLiteral("--version")});
    if (!copied || version.code != 0) {
        m_problem = QStringLiteral("running as root, and nobody cannot run the tool, nor a copy of it in %1 "
                                   "(exit %2: %3)")
                        .arg(folder)
                        .arg(version.code)
                        .arg(QString::fromUtf8(version.err).trimmed());
    }
}

ToolAsAnotherUser::~ToolAsAnotherUser() = default;

Finished ToolAsAnotherUser::Run(const QStringList& arguments, const QByteArray& input) const
{
    return RunChild(m_program, m_prefix + arguments, m_environment, input);
}

bool DenyFileInOpenFolder(const QString& file, const QString& folder)
{
    // The empty set leaves the file with mode 000. The folder is opened only if that worked.
    return QFile::setPermissions(file, QFileDevice::Permissions()) &&
           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
}

QStringList NonEmptyLines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList PlainLines(const QByteArray& text)
{
    // A record starts with a severity letter, eight digits and a space. A plain line like "Image
    // 4x3" stays, since a letter follows its I.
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
