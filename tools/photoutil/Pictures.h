#pragma once

#include "Console.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <glog/logging.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace PhotoUtilTool {

// Keeps the text of the last WARNING or ERROR record written while it exists,
// so that a failure can be told in one line with the library's own reason
// (glog writes its records to standard error only when verbose), and the
// sites of them all, for the failures that a site alone tells apart.
class LastProblem : public google::LogSink
{
public:
    LastProblem();
    ~LastProblem() override;
    LastProblem(const LastProblem&) = delete;
    LastProblem& operator=(const LastProblem&) = delete;

    void send(google::LogSeverity severity, const char* fullName, const char* baseName, int line,
              const google::LogMessageTime& time, const char* message, size_t length) override;
    QString Text() const;
    // Whether a WARNING or ERROR record came from this source and line.
    bool Saw(const char* source, int line) const;

private:
    mutable std::mutex m_mutex;
    std::string m_text;
    std::vector<std::pair<std::string, int>> m_sites;
};

// Loads an image file, or the encoded image on standard input for "-", through
// the library's loader. On failure the pixmap is null and reason says why: the
// file's own trouble (missing, unreadable, not a file), or the loader's record.
QPixmap LoadPicture(const Console& console, const QString& path, QString& reason);

// The Qt image format to write to OUT: the one TYPE names (a MIME type or a
// format name), else the one OUT's extension names, else PNG (also for "-").
// Empty, with the reason, when Qt has no writer for it.
QByteArray OutputFormat(const QString& out, const QString& type, QString& reason);

// The pixmap encoded in a Qt image format, PNG by the library's fast writer;
// empty when it cannot be encoded.
QByteArray EncodePicture(const QPixmap& pixmap, const QByteArray& format);

// "WxH".
QString SizeText(const QPixmap& pixmap);

} // namespace PhotoUtilTool
