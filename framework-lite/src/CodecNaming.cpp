/*
 * Looks up codec ids by name and long names by id in libavcodec; an unknown name gives
 * AV_CODEC_ID_NONE.
 */
#include <framework/CodecNaming.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Vexaro {

namespace {

std::string LongName(const AVCodec* codec)
{
    return codec && codec->long_name ? std::string(codec->long_name) : std::string();
}

} // namespace

AVCodecID CodecIDFromTextID(const std::string& textId)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(textId.c_str());
    return descriptor ? descriptor->id : AV_CODEC_ID_NONE;
}

std::string DecoderLongNameFromCodec(AVCodecID id)
{
    // The lookup gives null when this libavcodec has no such decoder, and the name is then empty.
    return LongName(avcodec_find_decoder(id));
}

std::string EncoderLongNameFromCodec(AVCodecID id)
{
    return LongName(avcodec_find_encoder(id));
}

} // namespace Vexaro
