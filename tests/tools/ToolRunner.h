#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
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

// The lines of a text, without their line ends.
QStringList Lines(const std::string& text);

// The picture in PNG bytes, in a format that compares pixel by pixel.
QImage DecodePng(const std::string& bytes);
QImage ReadPicture(const QString& path);
QImage Comparable(const QImage& image);

} // namespace PhotoUtilTest
