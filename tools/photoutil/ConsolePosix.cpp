// The standard streams and input files on POSIX systems.
#include "Console.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PhotoUtilTool {
namespace {

// Opens the file for reading after looking at what it is. The open does not
// block (a FIFO put in the file's place would hold it), and the descriptor
// itself is checked again, as the path may name something else by then.
int OpenRegularFile(const QString& path, QString& problem)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) != 0) {
        problem = DescribeReadError(path, errno);
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        problem = DescribeReadError(path, EISDIR);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("%1 is not a regular file").arg(Quoted(path));
        return -1;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        problem = DescribeReadError(path, errno);
        return -1;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        problem = QStringLiteral("%1 is not a regular file").arg(Quoted(path));
        return -1;
    }
    return descriptor;
}

} // namespace

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

void PrepareStandardStreams() {}

QString OpenInputFile(const QString& path, QFile& file)
{
    QString problem;
    const int descriptor = OpenRegularFile(path, problem);
    if (descriptor < 0) {
        return problem;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

} // namespace PhotoUtilTool
