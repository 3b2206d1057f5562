// Prints what the installed library's catalogue says, as a host would use it.
#include <PhotoUtil/FormatHelperQt.h>
#include <framework/FormatConfig.h>

#include <cstdio>

int main()
{
    using Vexaro::PhotoUtil::FormatHelperQt;
    const QString all =
        FormatHelperQt::GetSupportedFormatExtensionsForGroup(Vexaro::Conf::IFormatFile::GROUP_ALL_IMAGES, " ");
    const QString save = FormatHelperQt::GetExtFilterForSaveDialog();
    std::printf("%s\n%s\n", all.toUtf8().constData(), save.toUtf8().constData());
    return all.isEmpty() || save.isEmpty() ? 1 : 0;
}
