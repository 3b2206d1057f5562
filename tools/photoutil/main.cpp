// photoutil: the PhotoUtil library's host on the command line.
#include "CommandLine.h"
#include "Console.h"
#include "Platform.h"

#include <QGuiApplication>
#include <QImageReader>
#include <glog/logging.h>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace PhotoUtilTool;

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const Console console{std::cin, std::cout, std::cerr};

    const ParseResult parsed = ParseCommandLine(arguments);
    if (parsed.kind == ParseResult::Kind::Help) {
        std::cout << parsed.text.toStdString();
        return ExitSuccess;
    }
    if (parsed.kind == ParseResult::Kind::Error) {
        Say(console.err, QStringLiteral("photoutil: %1 (see photoutil --help)").arg(parsed.text));
        return ExitUsage;
    }
    const Invocation& invocation = parsed.invocation;

    const PlatformChoice platform =
        ChoosePlatform(invocation.command->usesClipboard, [](const char* name) { return qEnvironmentVariable(name); });
    if (!platform.error.isEmpty()) {
        return Fail(console, invocation.command->name, platform.error);
    }
    if (!platform.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform.platform.toUtf8());
    }

    InstallQtMessageHandler(invocation.globals.verbosity > 0);
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);

    // Qt reads its own options (-display, -name ...) from the arguments it is
    // given; it gets only the program name so that none of ours is taken.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    MarkApplicationCreated();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 refuses pictures over 128 MiB by default; this tool is for big
    // pictures, and the clipboard's own bound is the decode budget.
    QImageReader::setAllocationLimit(0);
#endif

    return Run(invocation, console);
}
