#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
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

// The lines of a program's output, the empty ones left out.
QStringList NonEmptyLines(const QByteArray& text);

// The lines of standard error that are not glog records.
QStringList PlainLines(const QByteArray& text);

} // namespace PhotoUtilTest
