// A Wayland clipboard owner that never answers: it takes the clipboard
// through the tool's own Wayland session with a picture and a text, and
// whatever is asked of it, it stops there (its content's bytes never come)
// without closing the reader's pipe. It says "serving" on standard error once
// the compositor took its copy. For a compositor with data-control (weston's
// clipboard manager would ask at once, before the copy is confirmed).
#include "Wayland/Session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class SilentContent final : public QMimeData
{
public:
    QStringList formats() const override { return {QStringLiteral("image/png"), QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVariant retrieveData(const QString&, QMetaType) const override
#else
    QVariant retrieveData(const QString&, QVariant::Type) const override
#endif
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    using PhotoUtilTool::Wayland::Session;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Session::Use();
    Session& session = Session::Instance();
    if (const QString problem = session.Start(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return 1;
    }
    auto* content = new SilentContent;
    QGuiApplication::clipboard()->setMimeData(content);
    if (!session.Offer(content) || !session.OfferTaken()) {
        std::fprintf(stderr, "the compositor refused the copy\n");
        return 1;
    }
    std::fprintf(stderr, "serving\n");
    session.Serve(std::nullopt);
    return 0;
}
