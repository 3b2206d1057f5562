// Frames and pixmaps from files and from encoded bytes, through the framework's
// image loader and decoding effect. Every object is made for the call and
// released before it returns.

#include "PhotoUtil/ImageUtils.h"

#include "PhotoUtil/Log_p.h"

#include <framework/Blob.h>
#include <framework/CoreManager.h>
#include <framework/Effects.h>
#include <framework/Exception.h>
#include <framework/ImageLoader.h>
#include <framework/PixFmt.h>
#include <framework/QtImageUtils.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <boost/exception/get_error_info.hpp>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Vexaro::PhotoUtil {
namespace {

// The loader converts to BGR24, or BGRA for pictures with alpha. The settings die
// here: the loader keeps its own copy.
std::unique_ptr<ImageLoader> MakeLoader(Core::PerformanceTimer& timer)
{
    const std::vector<PixFmt> formats{PIX_FMT_BGR24, PIX_FMT_BGRA};
    const Proc::SettingsColorspaceConverter settings(formats, true);
    return std::make_unique<ImageLoader>(timer, settings);
}

// The decoding interface of a fresh decoding effect, or empty when the framework has none.
boost::intrusive_ptr<Proc::IEffectVideoIO> MakeDecoder()
{
    const boost::intrusive_ptr<Proc::IEffectFactory> factory = Core::CoreManager::Instance().GetEffectFactory();
    if (!factory) {
        return {};
    }
    const boost::intrusive_ptr<Proc::IOneInputEffectVideo> effect = factory->CreateEffect(
        Proc::SettingsEffectVideoIO::CLASS_ID, Proc::ImplPhotoNames::OPENCV, boost::intrusive_ptr<IRefCountable>());
    return dynamic_cast<Proc::IEffectVideoIO*>(effect.get());
}

// A pixmap needs Qt's platform, which only a QGuiApplication starts: without
// one the conversion would end the process. Qt allows the null pixmap once any
// application object exists.
bool PixmapsPossible()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        return true;
    }
    Log::Warning(Log::Sites::LoadPixmapWithoutGuiApplication, "LoadPixmap needs a QGuiApplication; no pixmap is made");
    return false;
}

} // namespace

boost::intrusive_ptr<Proc::IDataVideo> ImageUtils::LoadFrame(const QString& path)
{
    Core::PerformanceTimer timer;
    const std::unique_ptr<ImageLoader> loader = MakeLoader(timer);
    boost::intrusive_ptr<const Conf::IFormatCodecVideo> codec;
    try {
        const QByteArray utf8 = path.toUtf8();
        ioPath filePath;
        filePath = utf8.constData();
        return loader->LoadFrame(boost::intrusive_ptr<Proc::IDataVideo>(), filePath, codec,
                                 boost::intrusive_ptr<Proc::IImageMetadata>());
    } catch (const Exception& error) {
        const std::string* description = boost::get_error_info<TagDescription>(error);
        Log::Warning(Log::Sites::LoadFrameFrameworkException, description ? *description : "Unknown error");
    } catch (const std::exception& error) {
        Log::Warning(Log::Sites::LoadFrameStdException, error.what());
    } catch (...) {
        Log::Warning(Log::Sites::LoadFrameUnknownError, "Unknown error");
    }
    return {};
}

QPixmap ImageUtils::LoadPixmap(const QString& path)
{
    if (!PixmapsPossible()) {
        return QPixmap();
    }
    QPixmap result;
    const boost::intrusive_ptr<Proc::IDataVideo> frame = LoadFrame(path);
    if (frame) {
        const Util::ImageUtils converter;
        result = converter.FrameToPixmap(frame);
    }
    return result;
}

QPixmap ImageUtils::LoadPixmap(const QByteArray& bytes)
{
    if (!PixmapsPossible()) {
        return QPixmap();
    }
    const Proc::SettingsEffectVideoIO settings(Proc::SettingsEffectVideoIO::Decode, std::string());
    const boost::intrusive_ptr<Proc::IEffectVideoIO> effect = MakeDecoder();
    // A framework without a decoding effect decodes nothing.
    if (!effect) {
        return QPixmap();
    }
    const boost::intrusive_ptr<Proc::IBlob> blob =
        Proc::BlobFF::Create(bytes.data(), static_cast<int64_t>(bytes.size()));
    effect->SetSettings(settings);
    effect->SetInput(blob);
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    effect->GetOutput(frame);
    if (!frame) {
        return QPixmap();
    }
    const Util::ImageUtils converter;
    return converter.FrameToPixmap(frame);
}

} // namespace Vexaro::PhotoUtil
