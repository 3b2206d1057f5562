// Copy in one process and paste in another, on a private X server: the wall
// time of the paste, which on X11 includes the copying process producing the
// bytes (Qt's image data as PNG, or the private PNG) when the paste asks.
//
// The case starts Xvfb (as the X11 test suite does) and two peers: this program
// again, as the copier and as the paster. Each iteration has the copier copy
// anew, so every paste is a first request; the paster times its paste alone.
#include "BenchInputs.h"
#include "RatioTable.h"
#include "X11Peer.h"
#include "support/XvfbServer.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <framework/QtImageUtils.h>

#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace PhotoUtilBench {
namespace {

namespace PU = Vexaro::PhotoUtil;

// Both peers answer the same identity, so the paster finds the copier's private pixmap.
class PeerClient : public PU::IClipboardUser
{
public:
    void OnClipboardHasData(PU::ClipboardDataKind) override {}
    void OnClipboardPixmap(const QPixmap& pixmap) override { lastPixmap = pixmap; }
    void OnClipboardSceneItems(const std::string&) override { lastPixmap = QPixmap(); }
    int32_t GetApplicationNumber() override { return 1; }
    std::string GetApplicationName() override { return "PhotoUtilBench"; }

    QPixmap lastPixmap;
};

// Generous: waits for other processes, never measurements.
constexpr int PeerWaitMs = 60000;

void Answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Peer
{
public:
    explicit Peer(bool copier) : m_copier(copier)
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { ++m_changes; });
        if (m_copier) {
            m_picture = MakePicture(MediumWidth, MediumHeight);
            m_pixmap = QPixmap::fromImage(m_picture);
        }
    }

    void Handle(const QByteArray& command)
    {
        const QList<QByteArray> words = command.split(' ');
        if (words.size() != 2 || (words[1] != "library" && words[1] != "qt" && words[1] != "qt-source")) {
            Answer("error unknown command " + command);
            return;
        }
        if (m_copier && words[0] == "copy") {
            Copy(words[1]);
        } else if (!m_copier && words[0] == "paste") {
            Paste(words[1] == "library");
        } else {
            Answer("error unknown command " + command);
        }
    }

private:
    // "library": the copy with the private pixmap. "qt": Qt given the same pixels,
    // the pixmap's (premultiplied) image. "qt-source": Qt given the picture the
    // pixmap was made from.
    void Copy(const QByteArray& mode)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (mode == "library") {
            PU::CopyToClipboard(m_client, m_pixmap, m_pixmap);
        } else if (mode == "qt") {
            clipboard->setImage(m_pixmap.toImage(), QClipboard::Clipboard);
        } else {
            clipboard->setImage(m_picture, QClipboard::Clipboard);
        }
        Answer(clipboard->ownsClipboard() ? "copied" : "error the copier does not own the clipboard");
    }

    void Paste(bool library)
    {
        // A paste follows the change notification, as in a host: only then has
        // Qt let go of what it knew about the previous content.
        QElapsedTimer waited;
        waited.start();
        while (m_changes == m_seen && waited.elapsed() < PeerWaitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        if (m_changes == m_seen) {
            Answer("error no clipboard change seen");
            return;
        }
        QCoreApplication::processEvents();
        m_seen = m_changes;

        QSize size;
        QElapsedTimer timer;
        timer.start();
        if (library) {
            const Vexaro::Util::ImageUtils converter;
            PU::GetClipboardData(m_client, converter);
            size = m_client.lastPixmap.size();
        } else {
            size = QGuiApplication::clipboard()->image(QClipboard::Clipboard).size();
        }
        const qint64 nanoseconds = timer.nsecsElapsed();
        m_client.lastPixmap = QPixmap();
        Answer("pasted " + QByteArray::number(nanoseconds) + ' ' + QByteArray::number(size.width()) + ' ' +
               QByteArray::number(size.height()));
    }

    bool m_copier;
    PeerClient m_client;
    QImage m_picture;
    QPixmap m_pixmap;
    int m_changes = 0;
    int m_seen = 0;
};

// The parent's side: the X server and the two peers, started on first use.
class Exchange
{
public:
    static Exchange& Instance()
    {
        static Exchange exchange;
        return exchange;
    }

    // Empty when both peers run; otherwise why not.
    const std::string& Failure()
    {
        if (!m_started) {
            m_started = true;
            Start();
        }
        return m_failure;
    }

    // One command and its answer; empty on failure (with the reason kept).
    QByteArray Ask(QProcess& peer, const QByteArray& command)
    {
        peer.write(command + '\n');
        QElapsedTimer timer;
        timer.start();
        while (!peer.canReadLine()) {
            if (peer.state() != QProcess::Running || timer.elapsed() > PeerWaitMs) {
                m_failure = "no answer to " + command.toStdString() + " (the peer's messages are above)";
                return {};
            }
            peer.waitForReadyRead(1000);
        }
        return peer.readLine().trimmed();
    }

    QProcess& Copier() { return *m_copier; }
    QProcess& Paster() { return *m_paster; }
    void SetFailure(std::string failure) { m_failure = std::move(failure); }

    void Stop()
    {
        for (std::unique_ptr<QProcess>* peer : {&m_copier, &m_paster}) {
            if (*peer) {
                (*peer)->closeWriteChannel();
                if (!(*peer)->waitForFinished(10000)) {
                    (*peer)->kill();
                    (*peer)->waitForFinished(10000);
                }
                peer->reset();
            }
        }
        m_server.Stop();
    }

private:
    void Start()
    {
        if (!m_server.Start()) {
            m_failure = "no X server: " + m_server.Problem().toStdString();
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_server.Display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (auto [peer, role] : {std::pair{&m_copier, "copy"}, std::pair{&m_paster, "paste"}}) {
            *peer = std::make_unique<QProcess>();
            (*peer)->setProcessEnvironment(environment);
            // The peers' messages go to this program's standard error, as they come.
            (*peer)->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            (*peer)->start(QCoreApplication::applicationFilePath(),
                           {QString::fromLatin1(X11PeerArgument), QString::fromLatin1(role)});
            if (!(*peer)->waitForStarted(PeerWaitMs)) {
                m_failure = std::string("the ") + role + " peer did not start";
                return;
            }
        }
    }

    PhotoUtilTest::XvfbServer m_server;
    std::unique_ptr<QProcess> m_copier;
    std::unique_ptr<QProcess> m_paster;
    bool m_started = false;
    std::string m_failure;
};

void RunExchange(benchmark::State& state, const QByteArray& mode)
{
    Exchange& exchange = Exchange::Instance();
    if (!exchange.Failure().empty()) {
        state.SkipWithError(exchange.Failure().c_str());
        return;
    }
    QByteArray last;
    for (auto _ : state) {
        const QByteArray copied = exchange.Ask(exchange.Copier(), "copy " + mode);
        if (copied != "copied") {
            if (!copied.isEmpty()) {
                exchange.SetFailure(copied.toStdString());
            }
            break;
        }
        last = exchange.Ask(exchange.Paster(), "paste " + mode);
        const QList<QByteArray> words = last.split(' ');
        if (words.size() != 4 || words[0] != "pasted") {
            if (!last.isEmpty()) {
                exchange.SetFailure(last.toStdString());
            }
            break;
        }
        state.SetIterationTime(words[1].toDouble() / 1e9);
        if (words[2].toInt() != MediumWidth || words[3].toInt() != MediumHeight) {
            exchange.SetFailure("the paste did not give the " + std::to_string(MediumWidth) + "x" +
                                std::to_string(MediumHeight) + " picture: " + last.toStdString());
            break;
        }
    }
    if (!exchange.Failure().empty()) {
        state.SkipWithError(exchange.Failure().c_str());
    }
}

void ExchangeLibrary(benchmark::State& state)
{
    RunExchange(state, "library");
}

void ExchangeBaseline(benchmark::State& state)
{
    RunExchange(state, "qt");
}

void ExchangeSourceBaseline(benchmark::State& state)
{
    RunExchange(state, "qt-source");
}

const bool registered = [] {
    RegisterPair({88, "X11Exchange/private",
                  "CopyToClipboard with a private pixmap in one process, GetClipboardData in another, 4000x3000, "
                  "Xvfb (wall time of the paste)",
                  "the same pair with plain Qt: setImage of the pixmap's image, then image() in the other process",
                  Goal::AtMost(1.2)},
                 ExchangeLibrary, ExchangeBaseline, benchmark::kMillisecond, Timing::Manual);
    // Context: Qt given the straight ARGB32 picture the pixmap came from. A
    // pixmap with alpha is premultiplied, and its PNG (Qt's and the library's
    // alike) carries the rounding of that, which compresses worse.
    RegisterPair({89, "X11Exchange/source", "the same library pair",
                  "plain Qt given the ARGB32 picture the pixmap was made from", Goal::ReportOnly()},
                 ExchangeLibrary, ExchangeSourceBaseline, benchmark::kMillisecond, Timing::Manual);
    return true;
}();

} // namespace

int RunX11Peer(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "copy") != 0 && std::strcmp(argv[2], "paste") != 0)) {
        std::fprintf(stderr, "usage: %s %s copy|paste\n", argv[0], X11PeerArgument);
        return 2;
    }
    QGuiApplication app(argc, argv);
    Peer peer(std::strcmp(argv[2], "copy") == 0);

    // Commands arrive on standard input while the event loop serves the clipboard.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<int>(got));
        int end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!command.isEmpty()) {
                peer.Handle(command);
            }
        }
    });
    return app.exec();
}

void StopX11Exchange()
{
    Exchange::Instance().Stop();
}

} // namespace PhotoUtilBench
