#include "PhotoUtil/Clipboard/ClipboardSources_p.h"

#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"
#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QVariant>

namespace Vexaro::PhotoUtil {

ClipboardReader& SourceReads::Reader()
{
    if (!m_reader) {
        m_reader.emplace();
    }
    return *m_reader;
}

const std::pair<std::string, int32_t>& SourceReads::Identity()
{
    if (!m_identity) {
        std::string name = m_client.GetApplicationName();
        const int32_t number = m_client.GetApplicationNumber();
        m_identity.emplace(std::move(name), number);
    }
    return *m_identity;
}

const QString& SourceReads::PrivateType()
{
    if (!m_privateType) {
        m_privateType = PrivatePixmapTypeFor(Identity().first, Identity().second);
    }
    return *m_privateType;
}

namespace {

using Yield = SourceYield;

// This process's own image copy, which Qt hands back as the very object the
// copy made: the kept pixmap, with no look at the list, no encoding and no
// decoding. It holds no scene items, so its identity is what decides.
Yield ReadOwnCopy(SourceReads& reads)
{
    const auto* own = dynamic_cast<const ImageCopyMimeData*>(CurrentClipboardContent());
    if (own == nullptr || !own->HasPrivatePixmap()) {
        return Yield::Nothing;
    }
    const auto& [name, number] = reads.Identity();
    // Another identity may still spell the same type ("a-1-" with 2, "a-1" with -2).
    if (!own->IsFor(name, number) && !KeptPrivatePixmap(own, reads.PrivateType())) {
        return Yield::Nothing;
    }
    reads.Client().OnClipboardPixmap(own->PrivatePixmap());
    return Yield::Taken;
}

bool HasSceneItems(SourceReads& reads)
{
    return reads.Reader().HasFormat(SceneItemsMimeType);
}

Yield ReadSceneItems(SourceReads& reads)
{
    if (!HasSceneItems(reads)) {
        return Yield::Nothing;
    }
    const QVariant items = reads.Reader().ReadData(SceneItemsMimeType);
    if (!items.isValid()) {
        return Yield::Vanished;
    }
    const QByteArray bytes = items.toByteArray();
    reads.Client().OnClipboardSceneItems(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    return Yield::Taken;
}

bool HasPrivatePixmap(SourceReads& reads)
{
    ClipboardReader& reader = reads.Reader();
    return reader.HasFormat(reads.PrivateType());
}

Yield ReadPrivatePixmap(SourceReads& reads)
{
    if (!HasPrivatePixmap(reads)) {
        return Yield::Nothing;
    }
    const QVariant png = reads.Reader().ReadData(reads.PrivateType());
    QPixmap pixmap;
    if (!png.isValid() || !DecodePrivatePng(png.toByteArray(), pixmap)) {
        return Yield::Nothing;
    }
    reads.Client().OnClipboardPixmap(pixmap);
    return Yield::Taken;
}

// Each file is looked up, never opened.
bool HasLocalFile(SourceReads& reads)
{
    const QList<QUrl> urls = reads.Reader().ReadUrls();
    for (const QUrl& url : urls) {
        if (IsOpenableLocalFile(url)) {
            return true;
        }
    }
    return false;
}

// The first file that loads; a file that fails is passed over.
Yield ReadLocalFile(SourceReads& reads)
{
    const QList<QUrl> urls = reads.Reader().ReadUrls();
    for (const QUrl& url : urls) {
        reads.frame = LoadFrameFromUrl(url);
        if (reads.frame) {
            return Yield::Taken;
        }
    }
    return Yield::Nothing;
}

Yield ReadImageData(SourceReads& reads)
{
    QVariant image = reads.Reader().ReadImage();
    if (!image.isValid()) {
        return Yield::Nothing;
    }
    reads.Client().OnClipboardPixmap(ImageValueToPixmap(std::move(image)));
    return Yield::Taken;
}

// A program that offers its own PNG beside a bitmap and a file keeps the
// picture's transparency there: Qt's image data wins over the file.
Yield ReadPreferredNativeFormat(SourceReads& reads)
{
    for (const QString& fragment : PreferredNativeFormats) {
        if (!reads.Reader().HasFormatContaining(fragment)) {
            continue;
        }
        // The program's own PNG, under the name it registered (on Windows Qt
        // lists it, but its image data asked for by image types is not
        // there): its bytes, measured, are the picture with its transparency.
        const QStringList formats = reads.Reader().Formats();
        for (const QString& format : formats) {
            if (!format.contains(fragment, Qt::CaseSensitive)) {
                continue;
            }
            const QByteArray bytes = reads.Reader().ReadData(format).toByteArray();
            QVariant picture = bytes.isEmpty() ? QVariant() : DecodeForeignImage(bytes);
            if (picture.isValid() && !picture.value<QImage>().isNull()) {
                reads.Client().OnClipboardPixmap(ImageValueToPixmap(std::move(picture)));
                return Yield::Taken;
            }
        }
        // Otherwise Qt's image data beside it, as Qt gives it.
        return ReadImageData(reads);
    }
    return Yield::Nothing;
}

bool HasNativeBitmapSource(SourceReads&)
{
    return Native::HasNativeBitmap();
}

Yield ReadNativeBitmapSource(SourceReads& reads)
{
    reads.frame = Native::ReadNativeBitmap();
    return reads.frame ? Yield::Taken : Yield::Nothing;
}

// The probe asks as the read would, which logs when there is no image data.
bool HasImageData(SourceReads& reads)
{
    if (reads.Reader().HasImage()) {
        return true;
    }
    LogNoImageData();
    return false;
}

} // namespace

const std::vector<ClipboardSource>& ClipboardSources()
{
    using Kind = ClipboardDataKind;
    namespace Rule = SourceRule;
    // The order of the rows is the one the clipboard's design fixes: what a
    // host's users see pasted depends on it, so a row is never moved to suit
    // the code. Each row: name, what the probe answers, the rules beside the
    // order, the probe's test, the paste's read.
    static const std::vector<ClipboardSource> sources{
        {"own copy", Kind::NoData, Rule::SuiteFormat, nullptr, ReadOwnCopy},
        {"scene items", Kind::SceneItems, Rule::SuiteFormat, HasSceneItems, ReadSceneItems},
        {"private pixmap", Kind::Image, Rule::SuiteFormat | Rule::ProbedFirst, HasPrivatePixmap, ReadPrivatePixmap},
        {"local file", Kind::Image, Rule::GivesFrame, HasLocalFile, ReadLocalFile},
        {"preferred native format", Kind::NoData, Rule::None, nullptr, ReadPreferredNativeFormat},
        {"native bitmap", Kind::Image, Rule::GivesFrame | Rule::OnlyWithoutFrame, HasNativeBitmapSource,
         ReadNativeBitmapSource},
        {"image data", Kind::Image, Rule::OnlyWithoutFrame, HasImageData, ReadImageData},
    };
    return sources;
}

const ClipboardSource* WalkProbe(const SourceQuestion& ask)
{
    for (const bool first : {true, false}) {
        for (const ClipboardSource& source : ClipboardSources()) {
            if (source.probeAnswer == ClipboardDataKind::NoData || source.Has(SourceRule::ProbedFirst) != first) {
                continue;
            }
            if (ask(source) == SourceYield::Taken) {
                return &source;
            }
        }
    }
    return nullptr;
}

const ClipboardSource* WalkPaste(const SourceQuestion& ask)
{
    const ClipboardSource* framed = nullptr; // the source whose frame is kept
    bool suiteFormatsGone = false;
    for (const ClipboardSource& source : ClipboardSources()) {
        if ((source.Has(SourceRule::OnlyWithoutFrame) && framed != nullptr) ||
            (source.Has(SourceRule::SuiteFormat) && suiteFormatsGone)) {
            continue;
        }
        switch (ask(source)) {
        case SourceYield::Nothing:
            break;
        case SourceYield::Vanished:
            suiteFormatsGone = suiteFormatsGone || source.Has(SourceRule::SuiteFormat);
            break;
        case SourceYield::Taken:
            if (!source.Has(SourceRule::GivesFrame)) {
                return &source;
            }
            if (framed == nullptr) {
                framed = &source;
            }
            break;
        }
    }
    return framed;
}

} // namespace Vexaro::PhotoUtil
