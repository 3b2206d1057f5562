// Copy in one process and paste in another, on a private X server: the wall
// time of the paste, which on X11 includes the copying process producing the
// bytes (Qt's image data as PNG, or the private PNG) when the paste asks.
//
// The peers are the session's (X11Session.h): this program again, as the
// copier and as the paster. Each iteration has the copier copy anew, so every
// paste is a first request; the paster times its paste alone.
#include "BenchInputs.h"
#include "RatioTable.h"
#include "X11Peer.h"
#include "X11Session.h"

#include <QByteArray>
#include <QSize>

#include <string>
#include <vector>

namespace PhotoUtilBench {
namespace {

void RunExchange(benchmark::State& state, const QByteArray& mode)
{
    X11Session& session = X11Session::Instance();
    std::string failure = session.Ensure();
    QSize size;
    if (failure.empty() &&
        !session.UsePicture("synthetic:" + QByteArray::number(MediumWidth) + 'x' + QByteArray::number(MediumHeight),
                            size, failure)) {
        session.Stop();
    }
    for (auto _ : state) {
        if (!failure.empty()) {
            break;
        }
        int64_t copied = 0;
        if (!session.Copy(mode, copied, failure)) {
            break;
        }
        session.Paster().Send(QByteArray("paste ") + (mode == "library" ? "library " : "qt ") + session.Copies());
        const QByteArray pasted = session.Paster().Await("pasted", failure);
        std::vector<int64_t> numbers;
        if (!AnswerNumbers(pasted, 4, numbers)) {
            failure = failure.empty() ? "the paster answered " + pasted.toStdString() : failure;
            break;
        }
        state.SetIterationTime(static_cast<double>(numbers[1] - numbers[0]) / 1e9);
        if (numbers[2] != MediumWidth || numbers[3] != MediumHeight) {
            failure = "the paste did not give the " + std::to_string(MediumWidth) + "x" + std::to_string(MediumHeight) +
                      " picture: " + pasted.toStdString();
        }
    }
    if (!failure.empty()) {
        session.Stop();
        state.SkipWithError(failure.c_str());
    }
}

void ExchangeLibrary(benchmark::State& state)
{
    RunExchange(state, "library");
}

void ExchangeBaseline(benchmark::State& state)
{
    RunExchange(state, "qt");
}

void ExchangeSourceBaseline(benchmark::State& state)
{
    RunExchange(state, "qt-source");
}

const bool registered = [] {
    RegisterPair({88, "X11Exchange/private",
                  "CopyToClipboard with a private pixmap in one process, GetClipboardData in another, 4000x3000, "
                  "Xvfb (wall time of the paste)",
                  "the same pair with plain Qt: setImage of the pixmap's image, then image() in the other process",
                  Goal::AtMost(1.2)},
                 ExchangeLibrary, ExchangeBaseline, benchmark::kMillisecond, Timing::Manual);
    // Context: Qt given the straight ARGB32 picture the pixmap came from. A
    // pixmap with alpha is premultiplied, and its PNG (Qt's and the library's
    // alike) carries the rounding of that, which compresses worse.
    RegisterPair({89, "X11Exchange/source", "the same library pair",
                  "plain Qt given the ARGB32 picture the pixmap was made from", Goal::ReportOnly()},
                 ExchangeLibrary, ExchangeSourceBaseline, benchmark::kMillisecond, Timing::Manual);
    return true;
}();

} // namespace

void StopX11Exchange()
{
    X11Session::Instance().Stop();
}

} // namespace PhotoUtilBench
