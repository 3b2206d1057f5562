// A peer of the cross-process cases: a Qt application on the session's X
// server, with a real event loop, that takes one command a line on standard
// input and answers each with one line ("error ..." when it cannot):
//
//   picture KEY            holds a picture to copy: "synthetic:WxH" (the
//                          benchmarks' pattern), "photo:PATH" or
//                          "photo:PATH@WxH" (scaled)       -> picture W H
//   copy MODE [watch] [announce]
//                          copies the picture: "library" (CopyToClipboard with
//                          the pixmap as the private pixmap too), "qt"
//                          (setImage of the pixmap's image), "qt-source"
//                          (setImage of the picture), "raw" (the pixel bytes as
//                          an opaque type). "watch" starts the stall watch and
//                          the encode count, "announce" has the peer write
//                          "event request image/png T" when the first such
//                          request reaches it                -> copied T
//   unwatch                -> watched LONGEST_GAP_NS TICKS LIBRARY_ENCODES QT_PNG_WRITES GAP_START_NS
//                          (Qt's writes beside the library's encodes: those the
//                          library handed to Qt's writer are counted once)
//   paste library|qt N     GetClipboardData (the same identity as the copier)
//                          or QClipboard::image()            -> pasted T0 T1 W H
//   bytes TYPE N           the bytes of one type             -> bytes T0 T1 SIZE PNG_W PNG_H
//   targets N              the clipboard's format list       -> targets T0 T1 COUNT
//
// Times are MonotonicNs(). A reader first waits until it has been told of N
// changes of the clipboard since it said "ready": then Qt has forgotten what
// it knew of the content before.
#include "BenchInputs.h"
#include "QtPngWrites.h"
#include "X11Peer.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/Png/PngEncoder_p.h>
#include <framework/QtImageUtils.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace PhotoUtilBench {

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

namespace PU = Vexaro::PhotoUtil;

// Every peer answers the same identity, so a paster finds the copier's private pixmap.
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

QByteArray Number(int64_t value)
{
    return QByteArray::number(static_cast<qlonglong>(value));
}

// The size a PNG's header gives, or 0 x 0 for bytes that are no PNG.
QSize PngSize(const QByteArray& bytes)
{
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR") {
        return {0, 0};
    }
    const auto word = [&](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        return static_cast<int>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
    };
    return {word(16), word(20)};
}

// The longest time the event loop went without running a 1 ms timer, from the
// start of the watch to its end: what a user of the copying program waits at
// worst for a repaint or a click.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }

    void Start()
    {
        m_longest = 0;
        m_ticks = 0;
        m_last = MonotonicNs();
        m_timer.start();
    }

    void Stop()
    {
        Tick();
        m_timer.stop();
    }

    int64_t Longest() const { return m_longest; }
    // When the longest gap began (MonotonicNs()).
    int64_t LongestFrom() const { return m_longestFrom; }
    int64_t Ticks() const { return m_ticks; }

private:
    void Tick()
    {
        const int64_t now = MonotonicNs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestFrom = m_last;
        }
        m_last = now;
        ++m_ticks;
    }

    QTimer m_timer;
    int64_t m_last = 0;
    int64_t m_longest = 0;
    int64_t m_longestFrom = 0;
    int64_t m_ticks = 0;
};

// Writes a line when the first X selection request for "image/png" reaches the
// copier, before Qt serves it, so that the parent can send another request
// while that one is being served.
class RequestAnnouncer : public QAbstractNativeEventFilter
{
public:
    RequestAnnouncer()
    {
        // Atoms are the server's: one asked on a connection of its own is the
        // one Qt's connection sees.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            const char name[] = "image/png";
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
            if (reply != nullptr) {
                m_png = reply->atom;
                std::free(reply);
            }
        }
        xcb_disconnect(connection);
    }

    bool Armed() const { return m_png != XCB_ATOM_NONE; }
    void Arm(bool on) { m_armed = on; }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
#else
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
#endif
    {
        if (m_armed && eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST &&
                reinterpret_cast<const xcb_selection_request_event_t*>(event)->target == m_png) {
                m_armed = false;
                Answer("event request image/png " + Number(MonotonicNs()));
            }
        }
        return false; // Qt serves it as ever
    }

private:
    xcb_atom_t m_png = XCB_ATOM_NONE;
    bool m_armed = false;
};

class Peer
{
public:
    Peer()
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { ++m_changes; });
        QCoreApplication::instance()->installNativeEventFilter(&m_announcer);
    }

    void Handle(const QByteArray& command)
    {
        const QList<QByteArray> words = command.split(' ');
        const QByteArray& verb = words[0];
        if (verb == "picture" && words.size() == 2) {
            Picture(words[1]);
        } else if (verb == "copy" && words.size() >= 2) {
            Copy(words[1], words.mid(2));
        } else if (verb == "unwatch" && words.size() == 1) {
            m_watch.Stop();
            const auto encodes = static_cast<int64_t>(PU::PngEncodeCount() - m_encodes);
            const auto qtWrites = static_cast<int64_t>(QtPngWriteCount() - m_qtWrites);
            const int64_t qtOwn = std::max<int64_t>(0, qtWrites - (m_ownLayout ? 0 : encodes));
            Answer("watched " + Number(m_watch.Longest()) + ' ' + Number(m_watch.Ticks()) + ' ' + Number(encodes) +
                   ' ' + Number(qtOwn) + ' ' + Number(m_watch.LongestFrom()));
        } else if (verb == "paste" && words.size() == 3) {
            if (WaitForChanges(words[2])) {
                Paste(words[1]);
            }
        } else if (verb == "bytes" && words.size() == 3) {
            if (WaitForChanges(words[2])) {
                Bytes(words[1]);
            }
        } else if (verb == "targets" && words.size() == 2) {
            if (WaitForChanges(words[1])) {
                Targets();
            }
        } else {
            Answer("error unknown command " + command);
        }
    }

private:
    void Picture(const QByteArray& key)
    {
        m_pixmap = QPixmap();
        m_picture = QImage();
        if (key.startsWith("synthetic:")) {
            const QList<QByteArray> size = key.mid(10).split('x');
            if (size.size() == 2) {
                m_picture = MakePicture(size[0].toInt(), size[1].toInt());
            }
        } else if (key.startsWith("photo:")) {
            const QList<QByteArray> parts = key.mid(6).split('@');
            m_picture = QImage(QString::fromLocal8Bit(parts[0]));
            if (!m_picture.isNull() && parts.size() == 2) {
                const QList<QByteArray> size = parts[1].split('x');
                m_picture = size.size() != 2 ? QImage()
                                             : m_picture.scaled(size[0].toInt(), size[1].toInt(), Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
            }
        }
        if (m_picture.isNull()) {
            Answer("error no picture from " + key);
            return;
        }
        m_pixmap = QPixmap::fromImage(m_picture);
        // The library gives pictures of other layouts to Qt's writer, which
        // the write count then sees too.
        m_ownLayout = PU::Png::HasOwnLayout(m_pixmap.toImage().format());
        Answer("picture " + Number(m_picture.width()) + ' ' + Number(m_picture.height()));
    }

    void Copy(const QByteArray& mode, const QList<QByteArray>& options)
    {
        if (m_pixmap.isNull()) {
            Answer("error no picture to copy");
            return;
        }
        if (options.contains("announce")) {
            if (!m_announcer.Armed()) {
                Answer("error no atom for image/png");
                return;
            }
            m_announcer.Arm(true);
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (options.contains("watch")) {
            m_encodes = PU::PngEncodeCount();
            m_qtWrites = QtPngWriteCount();
            m_watch.Start();
        }
        const int64_t start = MonotonicNs();
        if (mode == "library") {
            PU::CopyToClipboard(m_client, m_pixmap, m_pixmap);
        } else if (mode == "qt") {
            clipboard->setImage(m_pixmap.toImage(), QClipboard::Clipboard);
        } else if (mode == "qt-source") {
            clipboard->setImage(m_picture, QClipboard::Clipboard);
        } else if (mode == "raw") {
            // The pixels as they are, not even copied: the least a copy can do.
            auto* content = new QMimeData();
            content->setData(QString::fromLatin1(RawPixelsType),
                             QByteArray::fromRawData(reinterpret_cast<const char*>(m_picture.constBits()),
                                                     static_cast<int>(m_picture.sizeInBytes())));
            clipboard->setMimeData(content, QClipboard::Clipboard);
        } else {
            Answer("error unknown copy " + mode);
            return;
        }
        if (options.contains("announce")) {
            // The filter installed last sees an event first: before the
            // library's own, which may hold a request back until its bytes are
            // there, the announcer must see the request arrive.
            QCoreApplication::instance()->removeNativeEventFilter(&m_announcer);
            QCoreApplication::instance()->installNativeEventFilter(&m_announcer);
        }
        // Qt has asked the X server who owns the clipboard now (a round
        // trip): any request from here on reaches this copy.
        Answer(clipboard->ownsClipboard() ? "copied " + Number(start)
                                          : QByteArray("error the copier does not own the clipboard"));
    }

    // True once this peer has been told of `expected` changes; answers the error otherwise.
    bool WaitForChanges(const QByteArray& expected)
    {
        bool isNumber = false;
        const int wanted = expected.toInt(&isNumber);
        if (!isNumber) {
            Answer("error not a number of changes: " + expected);
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (m_changes < wanted && waited.elapsed() < PeerWaitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        }
        if (m_changes < wanted) {
            Answer("error told of " + Number(m_changes) + " clipboard changes, not " + expected);
            return false;
        }
        return true;
    }

    void Paste(const QByteArray& how)
    {
        QSize size;
        const int64_t start = MonotonicNs();
        if (how == "library") {
            const Vexaro::Util::ImageUtils converter;
            PU::GetClipboardData(m_client, converter);
            size = m_client.lastPixmap.size();
        } else if (how == "qt") {
            size = QGuiApplication::clipboard()->image(QClipboard::Clipboard).size();
        } else {
            Answer("error unknown paste " + how);
            return;
        }
        const int64_t end = MonotonicNs();
        m_client.lastPixmap = QPixmap();
        Answer("pasted " + Number(start) + ' ' + Number(end) + ' ' + Number(size.width()) + ' ' +
               Number(size.height()));
    }

    void Bytes(const QByteArray& type)
    {
        const int64_t start = MonotonicNs();
        const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        const QByteArray bytes = content != nullptr ? content->data(QString::fromLatin1(type)) : QByteArray();
        const int64_t end = MonotonicNs();
        const QSize png = PngSize(bytes);
        Answer("bytes " + Number(start) + ' ' + Number(end) + ' ' + Number(bytes.size()) + ' ' + Number(png.width()) +
               ' ' + Number(png.height()));
    }

    void Targets()
    {
        const int64_t start = MonotonicNs();
        const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        const int count = content != nullptr ? static_cast<int>(content->formats().size()) : 0;
        const int64_t end = MonotonicNs();
        Answer("targets " + Number(start) + ' ' + Number(end) + ' ' + Number(count));
    }

    PeerClient m_client;
    QImage m_picture;
    QPixmap m_pixmap;
    StallWatch m_watch;
    RequestAnnouncer m_announcer;
    uint64_t m_encodes = 0;
    uint64_t m_qtWrites = 0;
    bool m_ownLayout = true;
    int m_changes = 0;
};

} // namespace

int RunX11Peer(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], X11PeerArgument);
        return 2;
    }
    QGuiApplication app(argc, argv);
    Peer peer;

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
    // Asking Qt for the clipboard's content asks the X server who owns it: a
    // round trip on Qt's connection, after which the server has the request
    // for change notices that Qt's clipboard made when it was set up. Only
    // then is this peer sure to hear of the next copy.
    QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    Answer("ready");
    return app.exec();
}

} // namespace PhotoUtilBench
