// Real photos between programs on a private X server (the session of
// X11Session.h), timed from the copy call in the copying process to the last
// byte, or the pasted picture, in the reading one: both times are taken on the
// machine's one monotonic clock. The baseline moves the photo's raw pixel
// bytes between the same two processes under an opaque type: the channel's
// own speed. Beside them, what the copying process does meanwhile: its longest
// event-loop stall, how long another program waits for the format list, and
// how many PNG encodes one copy costs.
#include "RatioTable.h"
#include "X11Peer.h"
#include "X11Session.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSize>

#include <algorithm>
#include <string>
#include <vector>

namespace PhotoUtilBench {
namespace {

// Photos of Debian's plasma-workspace-wallpapers (scripts/install-deps.sh), 5120 x 2880.
struct Photo
{
    const char* name;
    const char* path;
};

constexpr Photo Photos[] = {
    {"Altai", "/usr/share/wallpapers/Altai/contents/images/5120x2880.png"},
    {"Kay", "/usr/share/wallpapers/Kay/contents/images/5120x2880.png"},
};

// The 40-megapixel picture: the first photo scaled to 8000 x 5000.
constexpr int LargeCopyWidth = 8000;
constexpr int LargeCopyHeight = 5000;

// One iteration takes from a tenth of a second to several seconds.
constexpr int PhotoRepetitions = 7;

QByteArray PhotoKey(const Photo& photo)
{
    return QByteArray("photo:") + photo.path;
}

QByteArray LargeKey()
{
    return PhotoKey(Photos[0]) + '@' + QByteArray::number(LargeCopyWidth) + 'x' + QByteArray::number(LargeCopyHeight);
}

// The session running and the copier holding the picture; otherwise why not.
std::string Prepare(const Photo& photo, const QByteArray& key, QSize& size)
{
    if (!QFileInfo::exists(QString::fromLatin1(photo.path))) {
        return std::string("no photo ") + photo.path + " (plasma-workspace-wallpapers, scripts/install-deps.sh)";
    }
    X11Session& session = X11Session::Instance();
    std::string failure = session.Ensure();
    if (failure.empty() && !session.UsePicture(key, size, failure)) {
        session.Stop();
    }
    return failure;
}

void Finish(benchmark::State& state, const std::string& failure)
{
    if (!failure.empty()) {
        X11Session::Instance().Stop();
        state.SkipWithError(failure.c_str());
    }
}

// A reader's answer: its words after the first as numbers, `count` of them.
bool ReadAnswer(PeerProcess& reader, const QByteArray& word, int count, std::vector<int64_t>& numbers,
                std::string& failure)
{
    const QByteArray line = reader.Await(word, failure);
    if (AnswerNumbers(line, count, numbers)) {
        return true;
    }
    if (failure.empty()) {
        failure = "unexpected answer: " + line.toStdString();
    }
    return false;
}

std::string SizeText(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The paste of the private type by a second PhotoUtil host: copy call to the
// pasted picture.
bool PastePrivate(PeerProcess& reader, const QSize& size, int64_t& end, std::string& failure)
{
    std::vector<int64_t> numbers;
    if (!ReadAnswer(reader, "pasted", 4, numbers, failure)) {
        return false;
    }
    end = numbers[1];
    if (QSize(static_cast<int>(numbers[2]), static_cast<int>(numbers[3])) != size) {
        failure = "the paste did not give the " + SizeText(size) + " photo";
        return false;
    }
    return true;
}

// The bytes of one type, checked: the PNG of the picture, or its raw pixels.
bool ReadBytes(PeerProcess& reader, const QByteArray& word, const QSize& size, bool png, int64_t& end,
               std::string& failure)
{
    std::vector<int64_t> numbers;
    if (!ReadAnswer(reader, word, 5, numbers, failure)) {
        return false;
    }
    end = numbers[1];
    const QSize pngSize(static_cast<int>(numbers[3]), static_cast<int>(numbers[4]));
    if (png && pngSize != size) {
        failure = "the image/png bytes are no PNG of the " + SizeText(size) + " picture";
        return false;
    }
    if (!png && numbers[2] != int64_t{4} * size.width() * size.height()) {
        failure = "the raw bytes are not the picture's " + std::to_string(int64_t{4} * size.width() * size.height());
        return false;
    }
    return true;
}

// One copy in `mode` and one read by `reader` (`command` with the copy count
// appended for the Qt peers); each iteration's time from the copy call to the
// reader's last byte.
enum class Read
{
    Private,
    Png,
    Raw,
};

void RunCopyAndRead(benchmark::State& state, const Photo& photo, const QByteArray& key, bool gtk, Read read)
{
    QSize size;
    std::string failure = Prepare(photo, key, size);
    X11Session& session = X11Session::Instance();
    if (failure.empty() && gtk && !session.GtkFailure().empty()) {
        failure = session.GtkFailure();
    }
    for (auto _ : state) {
        if (!failure.empty()) {
            break;
        }
        int64_t start = 0;
        if (!session.Copy(read == Read::Raw ? "raw" : "library", start, failure)) {
            break;
        }
        int64_t end = 0;
        const QByteArray type = read == Read::Raw ? QByteArray(RawPixelsType) : QByteArray("image/png");
        bool ok = false;
        if (gtk) {
            session.Gtk().Send("read " + type);
            ok = ReadBytes(session.Gtk(), "read", size, read == Read::Png, end, failure);
        } else if (read == Read::Private) {
            session.Paster().Send("paste library " + session.Copies());
            ok = PastePrivate(session.Paster(), size, end, failure);
        } else {
            // The raw baseline is read by the paster, as the private type is;
            // image/png by the other Qt peer, a program of no identity.
            PeerProcess& reader = read == Read::Raw ? session.Paster() : session.Second();
            reader.Send("bytes " + type + ' ' + session.Copies());
            ok = ReadBytes(reader, "bytes", size, read == Read::Png, end, failure);
        }
        if (!ok) {
            break;
        }
        state.SetIterationTime(static_cast<double>(end - start) / 1e9);
    }
    state.SetLabel(photo.name);
    Finish(state, failure);
}

template <int Index> void PhotoPrivate(benchmark::State& state)
{
    RunCopyAndRead(state, Photos[Index], PhotoKey(Photos[Index]), false, Read::Private);
}

template <int Index> void PhotoPng(benchmark::State& state)
{
    RunCopyAndRead(state, Photos[Index], PhotoKey(Photos[Index]), false, Read::Png);
}

template <int Index> void PhotoRaw(benchmark::State& state)
{
    RunCopyAndRead(state, Photos[Index], PhotoKey(Photos[Index]), false, Read::Raw);
}

void LargeGtkPng(benchmark::State& state)
{
    RunCopyAndRead(state, Photos[0], LargeKey(), true, Read::Png);
}

void LargeGtkRaw(benchmark::State& state)
{
    RunCopyAndRead(state, Photos[0], LargeKey(), true, Read::Raw);
}

// What the copier's watch saw: longest stall (ns), ticks, the library's
// encodes, Qt's own PNG writes, and when the longest stall began.
bool Unwatch(std::vector<int64_t>& watched, std::string& failure)
{
    PeerProcess& copier = X11Session::Instance().Copier();
    copier.Send("unwatch");
    return ReadAnswer(copier, "watched", 5, watched, failure);
}

// The copy served to a second host's paste of the private type and, at the
// same time, another program's image/png request; `again` adds a second
// image/png request after both. Sets the copier's watch.
bool CopyAndServe(const QSize& size, bool again, int64_t& start, int64_t& end, std::vector<int64_t>& watched,
                  std::string& failure)
{
    X11Session& session = X11Session::Instance();
    if (!session.Copy("library", start, failure, "watch")) {
        return false;
    }
    session.Paster().Send("paste library " + session.Copies());
    session.Second().Send("bytes image/png " + session.Copies());
    int64_t pasted = 0;
    int64_t read = 0;
    if (!PastePrivate(session.Paster(), size, pasted, failure) ||
        !ReadBytes(session.Second(), "bytes", size, true, read, failure)) {
        return false;
    }
    end = std::max(pasted, read);
    if (again) {
        session.Second().Send("bytes image/png " + session.Copies());
        if (!ReadBytes(session.Second(), "bytes", size, true, end, failure)) {
            return false;
        }
    }
    return Unwatch(watched, failure);
}

// Copies the first photo and serves it to another program each iteration
// (twice when `again`); `report` sets the counter and label from the copy's
// start, end and what the copier watched.
template <typename Report> void CopyAndServeEach(benchmark::State& state, bool again, Report report)
{
    QSize size;
    std::string failure = Prepare(Photos[0], PhotoKey(Photos[0]), size);
    for (auto _ : state) {
        int64_t start = 0;
        int64_t end = 0;
        std::vector<int64_t> watched;
        if (!failure.empty() || !CopyAndServe(size, again, start, end, watched, failure)) {
            break;
        }
        state.SetIterationTime(static_cast<double>(end - start) / 1e9);
        report(start, end, watched);
    }
    Finish(state, failure);
}

void LongestStall(benchmark::State& state)
{
    CopyAndServeEach(state, false, [&state](int64_t start, int64_t end, const std::vector<int64_t>& watched) {
        state.counters[ValueCounter] = static_cast<double>(watched[0]) / 1e6;
        state.SetLabel(std::string(Photos[0].name) + ", served in " + std::to_string((end - start) / 1000000) +
                       " ms; the longest stall began " + std::to_string((watched[4] - start) / 1000000) +
                       " ms after the copy call");
    });
}

void EncodesPerCopy(benchmark::State& state)
{
    CopyAndServeEach(state, true, [&state](int64_t, int64_t, const std::vector<int64_t>& watched) {
        state.counters[ValueCounter] = static_cast<double>(watched[2] + watched[3]);
        state.SetLabel(std::string(Photos[0].name) + ": the library " + std::to_string(watched[2]) + ", Qt's writer " +
                       std::to_string(watched[3]));
    });
}

// Another program's TARGETS request, sent once an image/png request of the
// same copy has reached the copier, timed in that program.
void TargetsWhileServing(benchmark::State& state)
{
    QSize size;
    std::string failure = Prepare(Photos[0], PhotoKey(Photos[0]), size);
    X11Session& session = X11Session::Instance();
    for (auto _ : state) {
        int64_t start = 0;
        if (!failure.empty() || !session.Copy("library", start, failure, "announce")) {
            break;
        }
        session.Second().Send("bytes image/png " + session.Copies());
        // "event request image/png T"
        const QByteArray announced = session.Copier().Await("event", failure);
        if (!announced.startsWith("event request image/png ")) {
            failure = failure.empty() ? "unexpected announcement: " + announced.toStdString() : failure;
            break;
        }
        session.Paster().Send("targets " + session.Copies());
        std::vector<int64_t> targets;
        int64_t served = 0;
        if (!ReadAnswer(session.Paster(), "targets", 3, targets, failure) ||
            !ReadBytes(session.Second(), "bytes", size, true, served, failure)) {
            break;
        }
        if (targets[2] == 0) {
            failure = "the format list was empty";
            break;
        }
        if (targets[0] >= served) {
            failure = "the TARGETS request was made after the image/png request was served";
            break;
        }
        state.SetIterationTime(static_cast<double>(targets[1] - targets[0]) / 1e9);
        state.counters[ValueCounter] = static_cast<double>(targets[1] - targets[0]) / 1e6;
        state.SetLabel(std::string(Photos[0].name) + ", image/png served " +
                       std::to_string((served - start) / 1000000) + " ms after the copy");
    }
    Finish(state, failure);
}

const bool registered = [] {
    const auto pairOf = [](int order, int index, BenchFunction privateRead, BenchFunction pngRead, BenchFunction raw) {
        const std::string name = Photos[index].name;
        const std::string rawKey = "X11Photo/private-" + name;
        RegisterPair({order, rawKey,
                      "CopyToClipboard of the 15 MP photo in one process, GetClipboardData (same identity) in "
                      "another, Xvfb, from the copy call to the pasted picture",
                      "the photo's raw pixel bytes moved between the same two processes under an opaque type",
                      Goal::AtMost(2.0)},
                     privateRead, raw, benchmark::kMillisecond, Timing::Manual, PhotoRepetitions);
        CasePair png{order + 1, "X11Photo/png-" + name,
                     "the same copy, another program asking image/png, from the copy call to the last byte",
                     "the same raw baseline", Goal::AtMost(1.0)};
        RegisterAgainst(png, rawKey, pngRead, benchmark::kMillisecond, Timing::Manual, PhotoRepetitions);
    };
    pairOf(100, 0, PhotoPrivate<0>, PhotoPng<0>, PhotoRaw<0>);
    pairOf(102, 1, PhotoPrivate<1>, PhotoPng<1>, PhotoRaw<1>);
    RegisterValue({104, "X11Photo/stall",
                   "the copying process's longest event-loop stall (1 ms timer) while it copies the photo and "
                   "serves it to two requests at once (private type, image/png)",
                   "ms", 50.0},
                  LongestStall, PhotoRepetitions);
    RegisterValue({105, "X11Photo/targets", "a TARGETS request while an image/png request of the photo is being served",
                   "ms", 50.0},
                  TargetsWhileServing, PhotoRepetitions);
    RegisterValue({106, "X11Photo/encodes",
                   "PNG encodes per copy of the photo served to three requests (private type and image/png at once, "
                   "then image/png)",
                   "", 1.0},
                  EncodesPerCopy, PhotoRepetitions);
    RegisterPair({107, "X11Photo/gtk-40MP",
                  "40 MP (8000x5000, the photo scaled) copy to a GTK 3 program reading image/png, from the copy "
                  "call to the last byte",
                  "the raw pixel bytes at 40 MP to the same GTK 3 program", Goal::AtMost(1.5)},
                 LargeGtkPng, LargeGtkRaw, benchmark::kMillisecond, Timing::Manual, PhotoRepetitions);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench
