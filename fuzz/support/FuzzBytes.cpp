/*
 * Implements the reader and writer as mirror images, with wider numbers built from narrower ones,
 * so byte order is settled in the U16 functions. The reader's only state is its position, which
 * never passes the end.
 */
#include "FuzzBytes.h"

#include <algorithm>

namespace PhotoUtilFuzz {

uint8_t ByteReader::Byte()
{
    return AtEnd() ? 0 : m_data[m_position++];
}

uint16_t ByteReader::U16()
{
    // Read in its own statement because C++ leaves the order of the operands of | open. Bytes 34
    // 12 give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t ByteReader::U32()
{
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

QByteArray ByteReader::Bytes(std::size_t maxLength)
{
    const std::size_t wanted = std::min<std::size_t>(U16(), maxLength);
    // Cuts the length to what is left. Bytes beyond maxLength are not skipped: they are read as
    // the next field.
    const std::size_t length = std::min(wanted, AtEnd() ? 0 : m_size - m_position);
    QByteArray bytes(reinterpret_cast<const char*>(m_data + m_position), static_cast<int>(length));
    m_position += length;
    return bytes;
}

QByteArray ByteReader::Rest()
{
    if (AtEnd()) {
        return QByteArray();
    }
    QByteArray bytes(reinterpret_cast<const char*>(m_data + m_position), static_cast<int>(m_size - m_position));
    m_position = m_size;
    return bytes;
}

ByteWriter& ByteWriter::Byte(uint8_t value)
{
    m_data.append(static_cast<char>(value));
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t value)
{
    return Byte(static_cast<uint8_t>(value)).Byte(static_cast<uint8_t>(value >> 8));
}

ByteWriter& ByteWriter::U32(uint32_t value)
{
    return U16(static_cast<uint16_t>(value)).U16(static_cast<uint16_t>(value >> 16));
}

ByteWriter& ByteWriter::Bytes(const QByteArray& bytes)
{
    // Prefix and data are cut at the same 65535 bytes, so they agree.
    U16(static_cast<uint16_t>(std::min<qsizetype>(bytes.size(), 0xFFFF)));
    m_data.append(bytes.left(0xFFFF));
    return *this;
}

ByteWriter& ByteWriter::Raw(const QByteArray& bytes)
{
    m_data.append(bytes);
    return *this;
}

} // namespace PhotoUtilFuzz
