// The recent files list: adding, trimming and its place in the settings.
#include "app/TRecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

const QString RecentFilesKey = QStringLiteral("RecentFiles/Files");

} // namespace

void TRecentFiles::Load(const QSettings& ASettings)
{
    FFiles.clear();
    const QVariant value = ASettings.value(RecentFilesKey);
    if (!value.canConvert<QStringList>())
        return;
    for (const QString& path : value.toStringList())
        if (!path.isEmpty() && !FFiles.contains(path) && FFiles.size() < MaxCount)
            FFiles << path;
}

void TRecentFiles::Save(QSettings& ASettings) const
{
    ASettings.setValue(RecentFilesKey, FFiles);
}

void TRecentFiles::Add(const QString& APath)
{
    if (APath.isEmpty())
        return;
    // The same file reached by another relative name is one entry, and the menu works from
    // any current folder.
    const QString path = QFileInfo(APath).absoluteFilePath();
    FFiles.removeAll(path);
    FFiles.prepend(path);
    while (FFiles.size() > MaxCount)
        FFiles.removeLast();
}
