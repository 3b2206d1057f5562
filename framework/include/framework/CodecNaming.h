#pragma once

#include <framework/FrameworkExport.h>

// UINT64_C and friends before FFmpeg's headers, which insist on them in C++.
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <string>

namespace Vexaro {

// The codec of a text id (FFmpeg's codec name); AV_CODEC_ID_NONE when unknown.
VEXARO_FRAMEWORK_EXPORT AVCodecID CodecIDFromTextID(const std::string& textId);

// Readable decoder and encoder names; empty when there is none.
VEXARO_FRAMEWORK_EXPORT std::string DecoderLongNameFromCodec(AVCodecID id);
VEXARO_FRAMEWORK_EXPORT std::string EncoderLongNameFromCodec(AVCodecID id);

} // namespace Vexaro
