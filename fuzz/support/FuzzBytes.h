#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace PhotoUtilFuzz {

// Reads a fuzz input from the front: little-endian numbers and length-prefixed
// byte strings. Past the end every read yields zero or empty, so any input decodes.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_position >= m_size; }
    uint8_t Byte();
    uint16_t U16();
    uint32_t U32();
    // A string of at most maxLength bytes, preceded by its 16-bit length.
    QByteArray Bytes(std::size_t maxLength);
    // Everything not read yet.
    QByteArray Rest();

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Writes what ByteReader reads, for the seed corpus and the regression tests.
class ByteWriter
{
public:
    ByteWriter& Byte(uint8_t value);
    ByteWriter& U16(uint16_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& Bytes(const QByteArray& bytes);
    ByteWriter& Raw(const QByteArray& bytes);
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};

} // namespace PhotoUtilFuzz
