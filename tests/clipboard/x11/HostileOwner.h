#pragma once

// A misbehaving CLIPBOARD owner in a process of its own (hostile_owner.py):
// one that never answers, answers only TARGETS, dies, stalls or inflates an
// INCR transfer, sends the wrong type, or serves bytes under any type name. It
// counts every request it gets, per target, so a test can tell how often the
// library asked.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace PhotoUtilTest {

// A type the owner offers and the file whose bytes it gives for it.
struct OfferedFile
{
    QString type;
    QString file;
};

struct OwnerSetup
{
    // silent, targets-only, die-on-request, stall-incr, die-incr, huge-incr, wrong-type or serve.
    QString mode;
    // The answer to TARGETS; unset: the offered types and TARGETS.
    std::optional<QStringList> targets;
    QList<OfferedFile> offers;
    // The targets huge-incr and wrong-type apply to; unset: all but TARGETS.
    std::optional<QStringList> hostile;
    // The size a huge-incr header claims; 0: the owner's default (0x7FFFFFF0).
    qint64 claim = 0;
};

class HostileOwner
{
public:
    HostileOwner() = default;
    ~HostileOwner();
    HostileOwner(const HostileOwner&) = delete;
    HostileOwner& operator=(const HostileOwner&) = delete;

    // Starts the owner, its files in folder, and returns once it owns the
    // clipboard and this process has seen the change; an empty string then,
    // otherwise what went wrong. This process must own the clipboard before,
    // so that the change is told apart from any earlier one.
    QString Start(const OwnerSetup& setup, const QString& folder);

    // The requests received so far, per target name and in all.
    std::map<QString, int> Counts() const;
    int Count(const QString& target) const;
    int Total() const;
    QString DescribeCounts() const;

    // Ends it with SIGTERM (it may have ended by itself).
    void Stop();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_countsPath;
};

} // namespace PhotoUtilTest
