/*
 * Runs the tool's command line inside the test process, with string streams in place of the
 * standard ones, and turns text and pictures into forms that tests can compare.
 */
#include "ToolRunner.h"

#include "CommandLine.h"
#include "Console.h"

#include <QImage>
#include <sstream>

namespace PhotoUtilTest {

ToolRun RunTool(const QStringList& arguments, const std::string& input)
{
    std::istringstream in(input);
    return RunTool(arguments, in);
}

ToolRun RunTool(const QStringList& arguments, std::istream& in)
{
    using namespace PhotoUtilTool;
    std::ostringstream out;
    std::ostringstream err;
    const Console console{in, out, err};

    ToolRun run;
    const ParseResult parsed = ParseCommandLine(arguments);
    // Only Run reads the input; help and usage errors are answered from the parse alone.
    switch (parsed.kind) {
    case ParseResult::Kind::Help:
        Say(out, parsed.text);
        run.code = ExitSuccess;
        break;
    case ParseResult::Kind::Error:
        Say(err, parsed.text);
        run.code = ExitUsage;
        break;
    case ParseResult::Kind::Run:
        run.code = Run(parsed.invocation, console);
        break;
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

QStringList Lines(const std::string& text)
{
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped; "a\n\n" keeps its one
    // blank line, and empty text gives no lines.
    QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QImage Comparable(const QImage& image)
{
    // QImage's equality also looks at the format, so both sides need the same one. A failed load
    // stays null.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QImage DecodePng(const std::string& bytes)
{
    return Comparable(
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"));
}

QImage ReadPicture(const QString& path)
{
    return Comparable(QImage(path));
}

} // namespace PhotoUtilTest
