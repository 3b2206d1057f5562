#pragma once

// Checks and makers shared by the imaging suites.

#include <framework/DataVideo.h>
#include <framework/PixFmt.h>

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace PhotoUtilTest {

// The QImage format with the frame format's memory layout, as the tests know it.
QImage::Format QtLayout(Vexaro::PixFmt format);

// The PixFmt the pixel-format lookup is expected to give for a QImage format.
Vexaro::PixFmt MappedPixFmt(QImage::Format format);

// Every row of the frame's pixel plane equals the picture's row bytes (depth x width / 8
// of them), and the frame's row padding holds nothing but zeros.
::testing::AssertionResult FrameHoldsPicture(const Vexaro::Proc::IDataVideo& frame, const QImage& picture);

// The pixmap shows the same pixels as the picture put into a pixmap by Qt itself.
::testing::AssertionResult PixmapShows(const QPixmap& pixmap, const QImage& picture);

// Files that Qt cannot write, built by hand.
QByteArray MakeGif(const QImage& picture); // uncompressed LZW, a 256-colour table
QByteArray MakeTga(const QImage& picture); // uncompressed 32-bit true colour, top-down
QByteArray MakeSvg(int width, int height); // two coloured rectangles
QByteArray Gzip(const QByteArray& bytes);  // stored, not compressed: for .svgz files

} // namespace PhotoUtilTest
