#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace PhotoUtilTest {

// The photoutil executable under test.
QString ToolPath();

// The environment of a child: this process's, without any Qt platform choice
// (the harness sets offscreen for itself) and with DISPLAY as given (unset when
// empty).
QProcessEnvironment ChildEnvironment(const QString& display);

struct Finished
{
    bool ended = false; // false: it had to be killed
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A program running beside the test, killed if the test leaves it running.
class Child
{
public:
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
          const QByteArray& input = {}, bool closeInput = true);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_started; }
    bool Running() const;
    // Waits until the standard output (or error) holds the text.
    bool WaitForOutput(const QByteArray& text, int milliseconds = 10000);
    bool WaitForError(const QByteArray& text, int milliseconds = 10000);
    // Waits for the end; kills the program when it does not end in time.
    Finished Finish(int milliseconds = 10000);
    void Kill();

    const QByteArray& Out();
    const QByteArray& Err();

private:
    void Drain();
    bool WaitFor(const QByteArray& text, bool error, int milliseconds);

    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
    QByteArray m_out;
    QByteArray m_err;
};

// Runs a program to its end.
Finished RunChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& input = {}, int milliseconds = 20000);

// The tool run as a user for whom a file's permissions are real: this one, or
// nobody (through setpriv) when the tests run as root, who reads every file.
// Nobody may be unable to reach the build folder (a build under a home folder
// of mode 700): the tool and the libraries it loads from outside the system's
// folders are then copied to a folder nobody may run them from.
class ToolAsAnotherUser
{
public:
    explicit ToolAsAnotherUser(const QProcessEnvironment& environment);
    ~ToolAsAnotherUser();
    ToolAsAnotherUser(const ToolAsAnotherUser&) = delete;
    ToolAsAnotherUser& operator=(const ToolAsAnotherUser&) = delete;

    // Why the tool cannot be run so (the test then skips with it); empty when it can.
    const QString& Problem() const { return m_problem; }
    Finished Run(const QStringList& arguments, const QByteArray& input = {}) const;

private:
    QProcessEnvironment m_environment;
    QString m_program;
    QStringList m_prefix; // before the tool's own arguments
    QString m_problem;
    std::unique_ptr<QTemporaryDir> m_copy;
};

// Takes every permission from the file and lets other users into its folder,
// so that what the tool meets as another user is the file's own denial. False
// when the permissions cannot be set.
bool DenyFileInOpenFolder(const QString& file, const QString& folder);

// The lines of a program's output, the empty ones left out.
QStringList NonEmptyLines(const QByteArray& text);

// The lines of standard error that are not glog records.
QStringList PlainLines(const QByteArray& text);

} // namespace PhotoUtilTest
