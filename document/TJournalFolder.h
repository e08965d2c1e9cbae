// TJournalFolder: where the journals of in-place saves live (the user's private state folder),
// how a journal is found again for a file whichever name opens it, and where journals that are
// not applied are set aside until they expire. Qt-free.
#pragma once

#include "files/TFileStream.h"

#include <cstdint>
#include <functional>
#include <string>

// What a journal says it is for. A file is known by its file system's device number and its
// inode, which every name of it shares (links, hard links); a block device by the number of the
// disk it stands for, not by the inode of its node in /dev, which is made anew at each boot.
// A path goes along (a file's resolved path, a disk's name as it was opened), so a file whose
// device number changed (a disk that came up under another number) is found by that path and,
// for a file, its inode.
struct TJournalIdentity {
    enum : uint8_t { File = 'F', Device = 'B' };
    uint8_t Kind = File;
    uint64_t DeviceNumber = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    std::string Path;

    // The identity of the open file AFile, opened under the name AFileName.
    static TJournalIdentity Of(const TFileStream& AFile, const std::string& AFileName);
    // A journal for AOther may be applied to this file (the sizes are compared apart).
    bool SameFile(const TJournalIdentity& AOther) const;
};

class TJournalFolder
{
public:
    // Journals set aside are removed after this many days.
    static constexpr int SetAsideDays = 30;

    // The user's state folder, made when missing; Usable() is false (and Problem() says why)
    // when there is no private one.
    TJournalFolder();

    bool Usable() const { return FProblem.empty(); }
    const std::string& Problem() const { return FProblem; }
    const std::string& Path() const { return FPath; }

    // The journal's place for the file AIdentity.
    std::string PathFor(const TJournalIdentity& AIdentity) const;
    // The journal for AIdentity: at its place, else any journal of the folder for which
    // AIsFor(path) holds (the file's device number changed since). Empty when there is none.
    std::string Find(const TJournalIdentity& AIdentity, const std::function<bool(const std::string&)>& AIsFor) const;
    // Moves the journal at APath into the set-aside folder (0700), readable by the user alone,
    // and returns where it went; APath itself when it cannot be moved.
    std::string SetAside(const std::string& APath) const;
    // Removes set-aside journals older than SetAsideDays.
    void RemoveExpired() const;

    // Where an earlier version of the program kept the journal of AFileName: beside it.
    static std::string BesidePath(const std::string& AFileName);

private:
    std::string SetAsideFolder() const { return FPath + "/set-aside"; }

    std::string FPath;
    std::string FProblem;
};
