#include "Pictures.h"

#include "Console.h"

#include <PhotoUtil/ImageUtils.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <glog/logging.h>

namespace PhotoUtilTool {

LastProblem::LastProblem()
{
    google::AddLogSink(this);
}

LastProblem::~LastProblem()
{
    google::RemoveLogSink(this);
}

void LastProblem::send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
                       const char* message, size_t length)
{
    if (severity >= google::GLOG_WARNING) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text.assign(message, length);
    }
}

QString LastProblem::Text() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromStdString(m_text);
}

QPixmap LoadPicture(const Console& console, const QString& path, QString& reason)
{
    const LastProblem problem;
    QPixmap pixmap;
    if (IsStandardStream(path)) {
        QByteArray bytes;
        reason = ReadInput(console, path, bytes);
        if (!reason.isEmpty()) {
            return {};
        }
        pixmap = Vexaro::PhotoUtil::ImageUtils::LoadPixmap(bytes);
    } else {
        // The loader would tell a file it cannot open as missing; say what it is.
        reason = ReadableFileProblem(path);
        if (!reason.isEmpty()) {
            return {};
        }
        pixmap = Vexaro::PhotoUtil::ImageUtils::LoadPixmap(path);
    }
    if (pixmap.isNull()) {
        const QString why = problem.Text();
        reason = IsStandardStream(path) ? QStringLiteral("cannot read an image from standard input")
                                        : QStringLiteral("cannot read an image from %1").arg(Quoted(path));
        if (!why.isEmpty()) {
            reason += QStringLiteral(": ") + why;
        }
    }
    return pixmap;
}

QByteArray OutputFormat(const QString& out, const QString& type, QString& reason)
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    if (!type.isEmpty()) {
        if (type.contains(QLatin1Char('/'))) {
            const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.toLatin1());
            if (!formats.isEmpty()) {
                return formats.first();
            }
        } else if (writable.contains(type.toLower().toLatin1())) {
            return type.toLower().toLatin1();
        }
        QStringList types;
        for (const QByteArray& mime : QImageWriter::supportedMimeTypes()) {
            types << QString::fromLatin1(mime);
        }
        reason = QStringLiteral("Qt has no writer for the type %1 (it writes %2)")
                     .arg(Quoted(type), types.join(QStringLiteral(", ")));
        return {};
    }
    const QString suffix = IsStandardStream(out) ? QString() : QFileInfo(out).suffix().toLower();
    if (suffix.isEmpty()) {
        return QByteArrayLiteral("png");
    }
    if (writable.contains(suffix.toLatin1())) {
        return suffix.toLatin1();
    }
    QStringList names;
    for (const QByteArray& format : writable) {
        names << QString::fromLatin1(format);
    }
    reason = QStringLiteral("Qt has no writer for the extension '.%1' of %2 (it writes %3; or give -t TYPE)")
                 .arg(suffix, Quoted(out), names.join(QStringLiteral(", ")));
    return {};
}

QByteArray EncodePicture(const QPixmap& pixmap, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, format.constData())) {
        return {};
    }
    return bytes;
}

QByteArray EncodePng(const QPixmap& pixmap)
{
    return EncodePicture(pixmap, QByteArrayLiteral("png"));
}

QString SizeText(const QPixmap& pixmap)
{
    return QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height());
}

} // namespace PhotoUtilTool
