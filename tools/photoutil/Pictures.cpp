#include "Pictures.h"

#include "Console.h"

#include <PhotoUtil/ImageUtils.h>

#include <QBuffer>
#include <QFileInfo>
#include <glog/logging.h>
#include <mutex>
#include <string>

namespace PhotoUtilTool {
namespace {

// Keeps the text of the last WARNING or ERROR record written while it exists,
// so that a failure can be told in one line with the library's own reason.
class LastProblem : public google::LogSink
{
public:
    LastProblem() { google::AddLogSink(this); }
    ~LastProblem() override { google::RemoveLogSink(this); }
    LastProblem(const LastProblem&) = delete;
    LastProblem& operator=(const LastProblem&) = delete;

    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override
    {
        if (severity >= google::GLOG_WARNING) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_text.assign(message, length);
        }
    }

    QString Text() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return QString::fromStdString(m_text);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

} // namespace

QPixmap LoadPicture(const QString& path, QString& reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        reason = QStringLiteral("%1 does not exist").arg(Quoted(path));
        return {};
    }
    if (info.isDir()) {
        reason = QStringLiteral("%1 is a directory").arg(Quoted(path));
        return {};
    }
    const LastProblem problem;
    QPixmap pixmap = Vexaro::PhotoUtil::ImageUtils::LoadPixmap(path);
    if (pixmap.isNull()) {
        const QString why = problem.Text();
        reason = QStringLiteral("cannot read an image from %1").arg(Quoted(path));
        if (!why.isEmpty()) {
            reason += QStringLiteral(": ") + why;
        }
    }
    return pixmap;
}

QByteArray EncodePng(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

QString SizeText(const QPixmap& pixmap)
{
    return QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height());
}

} // namespace PhotoUtilTool
