// The main of every test program: glog to standard error, and a Qt GUI
// application on the platform the test's environment asks for, so that pixmaps
// and the clipboard work as in a host.
//
// The platform is QT_QPA_PLATFORM's, else the build's own: offscreen, or
// windows in the Windows build (its suites are there for Qt's Windows
// clipboard; Wine hands a Windows program no QT_* variable of the Unix
// environment, only WINEQT_* as QT_*). A program that does not get the
// platform asked for (a -platform argument saying otherwise) runs no test: a
// suite passing on another clipboard proves nothing.
#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <cstdio>
#include <glog/logging.h>
#include <gmock/gmock.h>

namespace {

QByteArray RequestedPlatform()
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        return named;
    }
#ifdef _WIN32
    return QByteArrayLiteral("windows");
#else
    return QByteArrayLiteral("offscreen");
#endif
}

// Whether Qt's platform is one the request names ("name", "name:options" or a
// list "a;b" to try in turn).
bool IsRequested(const QByteArray& requested, const QString& platform)
{
    for (const QByteArray& entry : requested.split(';')) {
        if (QString::fromLatin1(entry.split(':').first()) == platform) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray platform = RequestedPlatform();
    qputenv("QT_QPA_PLATFORM", platform);
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    if (!IsRequested(platform, QGuiApplication::platformName())) {
        std::fprintf(stderr, "The tests asked for Qt's platform '%s' and run on '%s': no test runs.\n",
                     platform.constData(), qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    return RUN_ALL_TESTS();
}
