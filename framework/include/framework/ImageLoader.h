#pragma once

#include <framework/CoreManager.h>
#include <framework/DataVideo.h>
#include <framework/FrameworkExport.h>
#include <framework/PixFmt.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Vexaro {

// A file path, held as UTF-8.
class VEXARO_FRAMEWORK_EXPORT ioPath
{
public:
    ioPath() = default;
    ioPath& operator=(const char* utf8)
    {
        m_utf8 = utf8 ? utf8 : "";
        return *this;
    }
    const std::string& Utf8() const { return m_utf8; }

private:
    std::string m_utf8;
};

namespace Conf {
// The codec a file was decoded with.
class VEXARO_FRAMEWORK_EXPORT IFormatCodecVideo : public virtual IRefCountable
{
public:
    virtual const std::string& GetCodecTextId() const = 0;
};
} // namespace Conf

namespace Proc {
// Metadata read beside a picture.
class VEXARO_FRAMEWORK_EXPORT IImageMetadata : public virtual IRefCountable
{
};

// Which pixel formats a decoded picture is converted to: the first that fits it.
class VEXARO_FRAMEWORK_EXPORT SettingsColorspaceConverter
{
public:
    SettingsColorspaceConverter(std::vector<PixFmt> outputFormats, bool keepAlpha);
    const std::vector<PixFmt>& GetOutputFormats() const { return m_outputFormats; }
    bool KeepAlpha() const { return m_keepAlpha; }

private:
    std::vector<PixFmt> m_outputFormats;
    bool m_keepAlpha;
};
} // namespace Proc

namespace PhotoUtil {

// Decodes image files into frames. Keeps its own copy of the settings.
class VEXARO_FRAMEWORK_EXPORT ImageLoader
{
public:
    ImageLoader(Core::PerformanceTimer& timer, const Proc::SettingsColorspaceConverter& settings);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Decodes the file. frame may offer a frame to reuse; codec receives the codec used.
    // Throws Vexaro::Exception, with Qt's reason as its description, when the file cannot be read.
    boost::intrusive_ptr<Proc::IDataVideo> LoadFrame(const boost::intrusive_ptr<Proc::IDataVideo>& frame,
                                                     const ioPath& path,
                                                     boost::intrusive_ptr<const Conf::IFormatCodecVideo>& codec,
                                                     const boost::intrusive_ptr<Proc::IImageMetadata>& metadata);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace PhotoUtil
} // namespace Vexaro
