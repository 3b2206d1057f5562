#pragma once

// PNG's framing, for the writer and for the banded reader's look at Qt's
// reading of a header: the signature, and a chunk with its length and CRC.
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

} // namespace Vexaro::PhotoUtil::Png
