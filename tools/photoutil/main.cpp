// photoutil: the PhotoUtil library's host on the command line.
#include "Background.h"
#include "CommandLine.h"
#include "Console.h"
#include "Platform.h"
#include "ToolName.h"
#include "Wayland/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <glog/logging.h>
#include <iostream>

namespace {

// The library's texts in the user's language: from the installed package's
// translations beside the program, else from the build tree's.
void InstallTranslation(QTranslator& translator)
{
    const QStringList folders{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PHOTOUTIL_TOOL_INSTALLED_QM_DIR)),
        QStringLiteral(PHOTOUTIL_TOOL_BUILD_QM_DIR)};
    for (const QString& folder : folders) {
        if (translator.load(QLocale::system(), QStringLiteral("photoutil"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&translator);
            return;
        }
    }
}

// glog's records show on standard error only when verbose: the tool tells a
// failure in one line of its own, with the record's words in it.
void InitLogging(const char* program, bool verbose)
{
    FLAGS_logtostderr = verbose;
    if (!verbose) {
        FLAGS_stderrthreshold = google::NUM_SEVERITIES;
        // An empty name writes no log files either; the sinks still get every record.
        for (int severity = 0; severity < google::NUM_SEVERITIES; ++severity) {
            google::SetLogDestination(severity, "");
        }
    }
    google::InitGoogleLogging(program);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace PhotoUtilTool;

    PrepareStandardStreams();
    const QStringList arguments = ProgramArguments(argc, argv);
    const Console console{std::cin, std::cout, std::cerr};

    const ParseResult parsed = ParseCommandLine(arguments);
    if (parsed.kind == ParseResult::Kind::Help) {
        std::cout << parsed.text.toStdString();
        return ExitSuccess;
    }
    if (parsed.kind == ParseResult::Kind::Error) {
        Say(console.err, QStringLiteral("%1: %2 (see %1 --help)").arg(ToolName(), parsed.text));
        return ExitUsage;
    }
    const Invocation& invocation = parsed.invocation;
    // On the platform the user asked for, before anything is started for it.
    if (const QString problem = UserPlatformProblem(*invocation.command, qEnvironmentVariable("QT_QPA_PLATFORM"));
        !problem.isEmpty()) {
        return Fail(console, invocation.command->name, problem);
    }

    PlatformChoice platform =
        ChoosePlatform(invocation.command->usesClipboard, [](const char* name) { return qEnvironmentVariable(name); });
    if (!platform.error.isEmpty()) {
        return Fail(console, invocation.command->name, platform.error);
    }
#ifdef PHOTOUTIL_TOOL_WAYLAND
    // On Wayland the tool speaks to the compositor's clipboard itself; Qt,
    // offscreen, holds only this process's side of it.
    if (platform.platform == QLatin1String("wayland")) {
        platform.platform = QStringLiteral("offscreen");
        Wayland::Session::Use();
    }
#endif
    // Split before Qt starts any thread; the parent returns once the child
    // has taken the clipboard, or with the child's error.
    if (ServesInBackground(invocation)) {
        if (const std::optional<int> code = SplitForBackground()) {
            return *code;
        }
    }
    if (!platform.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform.platform.toUtf8());
    }

    const bool verbose = invocation.globals.verbosity > 0;
    InstallQtMessageHandler(verbose, qEnvironmentVariable("QT_QPA_PLATFORM"), invocation.command->name);
    InitLogging(argv[0], verbose);

    // Qt reads its own options (-display, -name ...) from the arguments it is
    // given; it gets only the program name so that none of ours is taken.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    MarkApplicationCreated();
    QTranslator translator;
    InstallTranslation(translator);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 refuses pictures over 128 MiB by default; this tool is for big
    // pictures, and the clipboard's own bound is the decode budget.
    QImageReader::setAllocationLimit(0);
#endif

    const int code = Run(invocation, console);
    if (!ServesTheClipboard(*invocation.command)) {
        // Nothing of this process is needed once its answer is out; Qt's Wayland
        // teardown was seen to hang past a caller's 30 s wait (twice in CI
        // runs, under load), so a command that serves nothing ends here.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        google::FlushLogFiles(google::GLOG_INFO);
        std::_Exit(code);
    }
    return code;
}
