// TRecentFiles: the files opened last, most recent first, kept in the settings between runs.
#pragma once

#include <QStringList>

class QSettings;

class TRecentFiles
{
public:
    static constexpr int MaxCount = 10;

    // Reads the list from ASettings; a damaged entry (not a list, empty names, repeats, too many)
    // leaves out what cannot be used.
    void Load(const QSettings& ASettings);
    void Save(QSettings& ASettings) const;

    // Puts APath (made absolute) first, dropping an earlier mention and the oldest past MaxCount.
    void Add(const QString& APath);
    void Clear() { FFiles.clear(); }
    const QStringList& Files() const { return FFiles; }

private:
    QStringList FFiles;
};
