// The framework's image loader, on Qt's image IO.

#include "ControlHooks.h"
#include "PictureToFrame.h"

#include <framework-lite/RefCounted.h>
#include <framework/Exception.h>
#include <framework/ImageLoader.h>

#include <QByteArray>
#include <QImageReader>
#include <QString>
#include <boost/exception/info.hpp>
#include <chrono>
#include <utility>

namespace Vexaro {
namespace Lite {
namespace {

// Decodes an image file into a frame. Qt's reader turns the file into a QImage, PictureToFrame
// converts that to one of the output formats given at construction, and the detected format goes
// back to the caller as a codec object with an FFmpeg-style text id. Failures leave as exceptions
// before the codec or the timer is touched.
class FormatCodecVideo final : public RefCounted<Conf::IFormatCodecVideo>
{
public:
    explicit FormatCodecVideo(std::string textId) : m_textId(std::move(textId)) {}
    const std::string& GetCodecTextId() const override { return m_textId; }

private:
    std::string m_textId;
};

// Codecs are named as FFmpeg names them; Qt's reader names a few formats otherwise.
std::string CodecTextId(const QByteArray& qtFormat)
{
    const QByteArray format = qtFormat.toLower();
    // Compared in lower case, so "JPG" and "jpeg" both give "mjpeg"; a name not listed here passes
    // through lowercased, as "PNG" does to "png".
    if (format == "jpeg" || format == "jpg") {
        return "mjpeg";
    }
    if (format == "tga") {
        return "targa";
    }
    if (format == "tif") {
        return "tiff";
    }
    return format.toStdString();
}

} // namespace
} // namespace Lite

namespace Proc {

SettingsColorspaceConverter::SettingsColorspaceConverter(std::vector<PixFmt> outputFormats, bool keepAlpha)
    : m_outputFormats(std::move(outputFormats)), m_keepAlpha(keepAlpha)
{
}

} // namespace Proc

namespace PhotoUtil {

struct ImageLoader::Impl
{
    // Held by reference, while the settings are copied: the timer must outlive the loader.
    Core::PerformanceTimer& timer;
    Proc::SettingsColorspaceConverter settings;
};

ImageLoader::ImageLoader(Core::PerformanceTimer& timer, const Proc::SettingsColorspaceConverter& settings)
    : m_impl(new Impl{timer, settings})
{
    Lite::Hooks::RaiseIfArmed(Lite::ThrowSite::LoaderSetup);
}

// Defaulted below the definition of Impl, because destroying one needs the complete type.
ImageLoader::~ImageLoader() = default;

boost::intrusive_ptr<Proc::IDataVideo>
ImageLoader::LoadFrame(const boost::intrusive_ptr<Proc::IDataVideo>& frame, const ioPath& path,
                       boost::intrusive_ptr<const Conf::IFormatCodecVideo>& codec,
                       const boost::intrusive_ptr<Proc::IImageMetadata>& /*metadata: not read by this loader*/)
{
    const auto start = std::chrono::steady_clock::now();
    Lite::Hooks::RaiseIfArmed(Lite::ThrowSite::Loader);

    const std::string& utf8 = path.Utf8();
    QImageReader reader(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
    // Asked before reading: once the picture is read the reader no longer knows its format.
    const QByteArray format = reader.format();
    QImage picture;
    if (!reader.read(&picture)) {
        throw Exception() << TagDescription(reader.errorString().toStdString());
    }
    // If the caller's frame already has the chosen format and size, its pixels are overwritten and
    // the result is that same frame.
    boost::intrusive_ptr<Proc::IDataVideo> result =
        Lite::PictureToFrame(picture, m_impl->settings.GetOutputFormats(), m_impl->settings.KeepAlpha(), frame);
    codec = new Lite::FormatCodecVideo(Lite::CodecTextId(format));
    // Reached only on success, so failed loads add no time.
    m_impl->timer.Add(std::chrono::steady_clock::now() - start);
    return result;
}

} // namespace PhotoUtil
} // namespace Vexaro
