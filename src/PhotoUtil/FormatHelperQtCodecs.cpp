// Readable decoder and encoder names, given a codec or inferred from an extension.
#include "PhotoUtil/FormatHelperQt.h"

#include <framework/CodecNaming.h>
#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>
#include <framework/QtImageUtils.h>

#include <QObject>
#include <utility>

namespace Vexaro::PhotoUtil {

std::string FormatHelperQt::GetDecoderName(const std::string& codecId, const std::string& extension)
{
    return GetCodecName(codecId, extension, std::function<std::string(AVCodecID)>(&DecoderLongNameFromCodec));
}

std::string FormatHelperQt::GetEncoderName(const std::string& codecId, const std::string& extension)
{
    return GetCodecName(codecId, extension, std::function<std::string(AVCodecID)>(&EncoderLongNameFromCodec));
}

std::string FormatHelperQt::GetCodecName(const std::string& codecId, const std::string& extension,
                                         std::function<std::string(AVCodecID)> readableName)
{
    const std::string& noCodec = Conf::IFormatCodec::CODEC_ID_NONE;
    if (!codecId.empty() && codecId != noCodec) {
        return readableName(CodecIDFromTextID(codecId));
    }
    // A miss in the registry has no codec and an empty name: it gives an empty text.
    const FormatHelper::FormatPair& format = FormatHelper::GetFormatDescriptionForExtension(extension, false);
    if (format.second.codecId == noCodec) {
        return format.first;
    }
    const QString name = Util::Utf8ToQString(readableName(CodecIDFromTextID(format.second.codecId)));
    return QObject::tr("Probably %1").arg(name).toUtf8().toStdString();
}

} // namespace Vexaro::PhotoUtil
