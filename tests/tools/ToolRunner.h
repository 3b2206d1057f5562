#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <istream>
#include <iterator>
#include <streambuf>
#include <string>

namespace PhotoUtilTest {

// What one in-process run of a photoutil command line gave.
struct ToolRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Parses and runs a command line (without the program name) in this process,
// as the tool's main does, with the given standard input.
ToolRun RunTool(const QStringList& arguments, const std::string& input = {});
ToolRun RunTool(const QStringList& arguments, std::istream& input);

// The zero bytes of an EndlessInput, counted as they are given.
struct ZeroBytes : std::streambuf
{
    int_type underflow() override
    {
        std::fill(std::begin(block), std::end(block), '\0');
        given += sizeof block;
        setg(block, block, block + sizeof block);
        return traits_type::to_int_type(block[0]);
    }
    char block[4096];
    long long given = 0;
};

// A standard input that never ends, of zero bytes, as /dev/zero gives it. The
// bytes come first, so that they exist before the stream that reads them.
class EndlessInput : private ZeroBytes, public std::istream
{
public:
    EndlessInput() : std::istream(static_cast<ZeroBytes*>(this)) {}
    long long Given() const { return given; }
};

// The lines of a text, without their line ends.
QStringList Lines(const std::string& text);

// The picture in PNG bytes, in a format that compares pixel by pixel.
QImage DecodePng(const std::string& bytes);
QImage ReadPicture(const QString& path);
QImage Comparable(const QImage& image);

} // namespace PhotoUtilTest
