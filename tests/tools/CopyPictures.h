#pragma once

#include "support/TestFiles.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace PhotoUtilTest {

// What the clipboard commands' tests copy, as PNG files in a folder of the
// test's own: the picture every application pastes, and the private pixmap,
// of another size and mirrored, so that a paste shows which of them it gave.
class CopyPictures
{
protected:
    // A fatal failure when the folder or a file cannot be made.
    void SavePictures()
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_mainPath = m_folder.Save("main.png", m_main, "PNG");
        m_privatePath = m_folder.Save("private.png", m_private, "PNG");
        ASSERT_FALSE(m_mainPath.isEmpty());
        ASSERT_FALSE(m_privatePath.isEmpty());
    }

    TestFolder m_folder;
    const QImage m_main = MakePattern(12, 9, QImage::Format_RGB32);
    const QImage m_private = MakePattern(7, 5, QImage::Format_RGB32).mirrored(true, false);
    QString m_mainPath;
    QString m_privatePath;
};

// The application that pastes what another copied: the global options that
// name it, and whether it is the copier's own and so gets the private pixmap.
struct PasteSide
{
    const char* label;
    QStringList globals;
    bool pastesPrivate;
};

} // namespace PhotoUtilTest
