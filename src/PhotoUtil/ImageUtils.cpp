// QImage to frame. The only pixel work is the framework's plane copy and Qt's own
// conversion: a picture is converted by Qt only when the framework has no format
// for its layout, and then band by band straight into the frame's rows.

#include "PhotoUtil/ImageUtils.h"

#include "PhotoUtil/Log_p.h"

#include <framework/FrameInfo.h>
#include <framework/Plane.h>
#include <framework/QtImageUtils.h>

#include <QVector>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace Vexaro::PhotoUtil {
namespace {

using Proc::Details::PlaneTemplate;

// The format every unmapped picture is converted to.
constexpr QImage::Format ConvertedFormat = QImage::Format_ARGB32;
constexpr int ConvertedBytesPerPixel = 4;

// Bytes of one band, the larger of its source and converted rows counted. Small
// enough that Qt converts a band on the thread that asks (Qt hands pictures from
// 128 KiB up to its thread pool) and that the converted band is still in the
// cache when it is copied into the frame; a row longer than this is a band alone.
constexpr int64_t BandBytes = 64 * 1024;

// Bytes of the frame a thread takes at a time, in whole bands: one page table's
// reach on x86-64, so that threads faulting in the new frame's pages seldom wait
// for each other's page-table lock. A picture of one part has no thread of its own.
constexpr int64_t PartBytes = 2 * 1024 * 1024;

// One band of the picture: Qt's conversion of its rows, copied into the same rows
// of the frame. The band is a view of the picture's own memory, not a copy.
void ConvertBand(const QImage& picture, const QVector<QRgb>& colours, int firstRow, int rows,
                 const PlaneTemplate<0>& destination, int32_t rowLength)
{
    // Qt only reads a picture it converts; a writable view keeps setColorTable
    // from copying the band first.
    QImage band(const_cast<uchar*>(picture.constScanLine(firstRow)), picture.width(), rows, picture.bytesPerLine(),
                picture.format());
    if (!colours.isEmpty()) {
        band.setColorTable(colours);
    }
    const QImage converted = band.convertToFormat(ConvertedFormat, Qt::ColorOnly);
    if (converted.isNull()) {
        // Qt gives a null picture when it cannot allocate the converted band.
        throw std::bad_alloc();
    }
    Proc::CopyPlane(PlaneTemplate<1>(converted.constBits(), static_cast<int64_t>(converted.bytesPerLine()), rowLength,
                                     rows, 0, false),
                    PlaneTemplate<0>(destination.GetOffsetPtr(0, firstRow), destination.GetStride(),
                                     destination.GetRowLength(), rows, destination.GetElementCount(), false));
}

// Joins every thread it holds when it goes, an exception's way out included.
class JoiningThreads
{
public:
    JoiningThreads() = default;
    JoiningThreads(const JoiningThreads&) = delete;
    JoiningThreads& operator=(const JoiningThreads&) = delete;
    ~JoiningThreads() { Join(); }

    std::vector<std::thread>& Threads() { return m_threads; }
    void Join()
    {
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

private:
    std::vector<std::thread> m_threads;
};

// Qt's conversion of the whole picture, written into the frame's plane band by
// band: no converted picture of the full size exists at any time. Large pictures
// are shared out among the calling thread and up to one more thread per core,
// which take parts of whole bands in turn; the first exception stops the others
// and is raised here once every thread has ended.
void ConvertIntoPlane(const QImage& picture, const PlaneTemplate<0>& destination, int32_t rowLength)
{
    const int height = picture.height();
    if (!destination.GetData() || destination.GetRows() < height || destination.GetRowLength() < rowLength) {
        throw std::invalid_argument("Destination plane is smaller than the source plane");
    }
    const int64_t rowBytes = std::max<int64_t>(picture.bytesPerLine(), rowLength);
    const int rowsPerBand = static_cast<int>(std::clamp<int64_t>(BandBytes / rowBytes, 1, height));
    const int64_t frameBandBytes = std::max<int64_t>(destination.GetStride(), rowLength) * rowsPerBand;
    const int rowsPerPart =
        static_cast<int>(std::clamp<int64_t>(PartBytes / frameBandBytes * rowsPerBand, rowsPerBand, height));
    const int parts = (height + rowsPerPart - 1) / rowsPerPart;
    const QVector<QRgb> colours = picture.colorTable();

    std::atomic<int> nextPart{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto convertParts = [&]() noexcept {
        for (int part = nextPart++; part < parts && !failed; part = nextPart++) {
            try {
                const int64_t endRow = std::min<int64_t>(height, int64_t{part + 1} * rowsPerPart);
                for (int64_t firstRow = int64_t{part} * rowsPerPart; firstRow < endRow; firstRow += rowsPerBand) {
                    ConvertBand(picture, colours, static_cast<int>(firstRow),
                                static_cast<int>(std::min<int64_t>(rowsPerBand, endRow - firstRow)), destination,
                                rowLength);
                }
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
            }
        }
    };

    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    const int helpers = std::min(parts, std::max(cores, 1)) - 1;
    {
        JoiningThreads threads;
        if (helpers > 0) {
            try {
                threads.Threads().reserve(static_cast<std::size_t>(helpers));
                for (int index = 0; index < helpers; ++index) {
                    threads.Threads().emplace_back(convertParts);
                }
            } catch (const std::system_error&) {
                // The system gives no more threads: those started and this one do the parts.
            } catch (const std::bad_alloc&) {
            }
        }
        convertParts();
        threads.Join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace

boost::intrusive_ptr<Proc::IDataVideo> ImageUtils::ImageToFrame(const QImage& image)
{
    try {
        // A shallow copy, read through a const reference so that taking its pixels never detaches.
        const QImage copy = image;
        PixFmt format = Util::FindPixelFormat(copy.format());
        const bool convert = format == PIX_FMT_NONE;
        if (convert) {
            // A null picture stays Format_Invalid through a conversion.
            format = Util::FindPixelFormat(copy.isNull() ? QImage::Format_Invalid : ConvertedFormat);
            if (format == PIX_FMT_NONE) {
                Log::Error(Log::Sites::ColorspaceNotSupported, "Colorspace not supported");
                return {};
            }
        }
        const Conf::FrameInfo info{copy.width(), copy.height(), 1, 1};
        boost::intrusive_ptr<Proc::IDataVideo> frame = Proc::DataVideoFF::Create(format, info);
        // Qt keeps a row's bytes within an int, so the 64-bit product always fits back.
        const int depth = convert ? ConvertedBytesPerPixel * 8 : copy.depth();
        const auto rowLength = static_cast<int32_t>(static_cast<int64_t>(depth) * copy.width() / 8);
        const uchar* bits = copy.bits();
        if (!bits) {
            return {};
        }
        const PlaneTemplate<0> destination = frame->GetPlane(0);
        if (convert) {
            ConvertIntoPlane(copy, destination, rowLength);
        } else {
            const PlaneTemplate<1> source(bits, static_cast<int64_t>(copy.bytesPerLine()), rowLength, copy.height(), 0,
                                          false);
            Proc::CopyPlane(source, destination);
        }
        return frame;
    } catch (const std::exception& error) {
        Log::Warning(Log::Sites::ImageToFrameStdException, error.what());
    } catch (...) {
        Log::Warning(Log::Sites::ImageToFrameUnknownError, "Unknown error on QImage to frame conversion");
    }
    return {};
}

} // namespace Vexaro::PhotoUtil
