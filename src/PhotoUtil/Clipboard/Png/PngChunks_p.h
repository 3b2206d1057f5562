#pragma once

// PNG's framing, for the writer and for the looks at Qt's reading of a header
// (the banded reader's, the tool's): the signature, a chunk with its length
// and CRC, and a one-pixel PNG around given header chunks.
//
// Internal: not installed.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace Vexaro::PhotoUtil::Png {

// The eight bytes every PNG begins with.
QByteArray Signature();
void AppendBigEndian(QByteArray& out, uint32_t value);
// A chunk of the type (four letters) holding the bytes.
void AppendChunk(QByteArray& out, const char type[4], const char* data, size_t size);
// A one-pixel PNG, 8-bit RGB (RGBA with `alpha`), carrying `chunks` (framed by
// AppendChunk) between its header and its pixel: Qt's reading of it tells what
// Qt makes of those chunks (format, colour space, resolution) for a whole
// picture, without decoding one.
QByteArray OnePixelPng(bool alpha, const QByteArray& chunks);

} // namespace Vexaro::PhotoUtil::Png
