// The German translation that the build compiles: installed by a host, it
// changes the catalogue's words on the next call; the patterns stay.
#include "CatalogueNames.h"

#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>
#include <gtest/gtest.h>

#ifndef PHOTOUTIL_QM_DIR
#error "the folder of the compiled translations must be given"
#endif

namespace PhotoUtilTest {
namespace {

TEST(GermanTranslation, ChangesTheWordsOnTheNextCall)
{
    const QString file = QStringLiteral(PHOTOUTIL_QM_DIR "/photoutil_de.qm");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // Taken before the translator is installed, these texts serve twice: as the base of the German
    // expectations and as what must come back after its removal.
    const QString entry = FormatHelperQt::GetExtFilterForExtension("tif", false);
    const QString open = FormatHelperQt::GetExtFilterForOpenImagesDialog();
    const std::string probably = FormatHelperQt::GetDecoderName("", "png");
    // These checks stop the test early, because the replacements and the cut at a fixed length
    // below assume exactly this wording.
    ASSERT_EQ(entry, "Image TIFF (*.tif *.tiff)");
    ASSERT_TRUE(open.endsWith(";;All Files (*.*)"));
    ASSERT_EQ(probably.rfind("Probably ", 0), 0u);
    {
        // The translator lives only in this block and is taken out before it is destroyed.
        QTranslator german;
        ASSERT_TRUE(german.load(file));
        ASSERT_TRUE(QCoreApplication::installTranslator(&german));
        EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("tif", false), "Bild TIFF (*.tif *.tiff)");
        // Only the words are swapped in a copy of the English text, so equality also proves that
        // patterns and order are unchanged.
        QString germanOpen = open;
        germanOpen.replace("All Files", "Alle Dateien");
        // The German file titles the all-images group too.
        germanOpen.replace("All Images", "Alle Bilder");
        EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), germanOpen);
        // "Probably " has 9 characters; the rest is the decoder's name, which stays untranslated.
        EXPECT_EQ(FormatHelperQt::GetDecoderName("", "png"), "Vermutlich " + probably.substr(9));
        EXPECT_EQ(FormatHelperQt::GetSupportedFormatExtensionsForGroup("TIFF", " "), "*.tif *.tiff");
        QCoreApplication::removeTranslator(&german);
    }
    // Equality here shows that no German text is kept after the removal.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("tif", false), entry);
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), open);
    EXPECT_EQ(FormatHelperQt::GetDecoderName("", "png"), probably);
}

} // namespace
} // namespace PhotoUtilTest
