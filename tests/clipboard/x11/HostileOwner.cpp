/*
 * Runs a separate process that takes the clipboard, and reads back the request counts from a JSON
 * file named in its configuration. Start writes that configuration, launches the process, then
 * waits first for its "ready" line and next for Qt to see the ownership change. The count methods
 * all go through Counts, which reads the file afresh on each call. Stop ends the process but keeps
 * the path of the counts, so they can still be asked for afterwards.
 */
#include "HostileOwner.h"

#include "ServeWhile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace PhotoUtilTest {

namespace {

QJsonArray ToJson(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names) {
        array.append(name);
    }
    return array;
}

// Unset lists and a claim of 0 leave their keys out, so the owner's defaults apply. A list that is
// set but empty is still written, as [].
QJsonObject ConfigFor(const OwnerSetup& setup, const QString& countsPath)
{
    QJsonObject config;
    config.insert(QStringLiteral("mode"), setup.mode);
    config.insert(QStringLiteral("counts"), countsPath);
    if (setup.targets) {
        config.insert(QStringLiteral("targets"), ToJson(*setup.targets));
    }
    QJsonArray offers;
    for (const OfferedFile& offer : setup.offers) {
        offers.append(QJsonObject{{QStringLiteral("type"), offer.type}, {QStringLiteral("file"), offer.file}});
    }
    config.insert(QStringLiteral("offers"), offers);
    if (setup.hostile) {
        config.insert(QStringLiteral("hostile"), ToJson(*setup.hostile));
    }
    if (setup.claim > 0) {
        config.insert(QStringLiteral("claim"), setup.claim);
    }
    return config;
}

} // namespace

HostileOwner::~HostileOwner()
{
    Stop();
}

QString HostileOwner::Start(const OwnerSetup& setup, const QString& folder)
{
    Stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) {
        return QStringLiteral("this process does not own the clipboard before the owner starts");
    }
    // Shared by all instances in this process, so two owners in one folder get different files:
    // owner-1.json and owner-1-counts.json, then owner-2.json and so on.
    static int started = 0;
    const QString stem = QDir(folder).filePath(QStringLiteral("owner-%1").arg(++started));
    m_countsPath = stem + QStringLiteral("-counts.json");
    const QString configPath = stem + QStringLiteral(".json");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(ConfigFor(setup, m_countsPath)).toJson()) < 0) {
        return QStringLiteral("cannot write ") + configPath;
    }
    // Flushes the buffered text to the file before the process that reads it is started.
    config.close();

    // Qt tells of a new owner through XFixes; only a change after this point counts.
    int changes = 0;
    // Connected before the launch so that a quick owner's change is not missed.
    const QMetaObject::Connection watching =
        QObject::connect(clipboard, &QClipboard::changed,
                         [&changes](QClipboard::Mode mode) { changes += mode == QClipboard::Clipboard ? 1 : 0; });

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(PHOTOUTIL_TEST_PYTHON),
                     {QStringLiteral(PHOTOUTIL_HOSTILE_OWNER), QStringLiteral("--display"),
                      QProcessEnvironment::systemEnvironment().value(QStringLiteral("DISPLAY")), configPath});
    QByteArray said;
    // Output is gathered across turns because "ready" may arrive in pieces. An exit ends the wait
    // too, so the text is checked again below to tell the two apart.
    const bool ready = SpinUntil([&] {
        said += m_process->readAllStandardOutput();
        return said.contains("ready\n") || m_process->state() == QProcess::NotRunning;
    });
    // On either failure m_process stays set; the next Start, Stop or the destructor ends it.
    QString problem;
    if (!ready || !said.contains("ready\n")) {
        problem = QStringLiteral("the owner did not get ready: %1 %2").arg(m_process->errorString(), said);
    } else if (!SpinUntil([&] { return changes > 0 && !clipboard->ownsClipboard(); })) {
        problem = QStringLiteral("this process never saw the owner take the clipboard");
    } else {
        // The SelectionClear and the XFixes notice come together; handle what
        // is left of them so the next read starts from the new owner.
        QCoreApplication::processEvents();
    }
    // The lambda holds a reference to the local changes, so it must not outlive this call.
    QObject::disconnect(watching);
    return problem;
}

// A file that is missing or does not parse gives an empty map, which callers cannot tell from an
// owner that got no requests.
std::map<QString, int> HostileOwner::Counts() const
{
    std::map<QString, int> counts;
    QFile file(m_countsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return counts;
    }
    const QJsonObject targets = QJsonDocument::fromJson(file.readAll()).object().value("targets").toObject();
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        counts[it.key()] = it.value().toInt();
    }
    return counts;
}

int HostileOwner::Count(const QString& target) const
{
    const std::map<QString, int> counts = Counts();
    const auto it = counts.find(target);
    return it == counts.end() ? 0 : it->second;
}

int HostileOwner::Total() const
{
    int total = 0;
    for (const auto& [target, count] : Counts()) {
        total += count;
    }
    return total;
}

QString HostileOwner::DescribeCounts() const
{
    QStringList parts;
    for (const auto& [target, count] : Counts()) {
        parts << QStringLiteral("%1: %2").arg(target).arg(count);
    }
    return QStringLiteral("requests {") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// Asks with SIGTERM first and kills only if WaitMs passes without an exit, so the call can block
// for up to two such waits. Calling it again does nothing, as the pointer is then null.
void HostileOwner::Stop()
{
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(WaitMs)) {
            m_process->kill();
            m_process->waitForFinished(WaitMs);
        }
    }
    m_process.reset();
}

} // namespace PhotoUtilTest
