// The user's own folders and files for what holds a document's bytes (journals, undo data, the
// key that seals journals): folders 0700, files 0600, owner checked, never reached through a link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A folder of the user's own, or why there is none (Problem in words, Path then possibly empty).
struct TPrivateFolder {
    std::string Path;
    std::string Problem;
    bool Usable() const { return Problem.empty(); }
};

// $XDG_STATE_HOME/quillon, else $HOME/.local/state/quillon; made and checked. There is no
// shared fallback: without an absolute XDG_STATE_HOME or HOME the folder is unusable.
TPrivateFolder UserStateFolder();
// $XDG_CACHE_HOME/quillon, else $HOME/.cache/quillon; made and checked the same way.
TPrivateFolder UserCacheFolder();
// Where the folder of the variable AXdg (or $HOME/AHomeRelative) is, without making it; empty
// when neither variable names an absolute path.
std::string UserFolderPath(const char* AXdg, const char* AHomeRelative);
// Makes APath (with any missing parents) a folder that only the user can enter: a folder of
// ours with wider access is narrowed to 0700. Returns why it cannot be ours in words (a link,
// another owner, not a folder, the system's error), or an empty string.
std::string MakePrivateFolder(const std::string& APath);

// Why the file described by ASt may not be trusted with or trusted for a document's bytes: it is
// not a regular file, belongs to another user, or others may read or change it. Null when fine.
const char* UntrustedReason(const struct stat& ASt);

// ALen letters and digits from the system's random source: names nobody can guess in advance.
std::string RandomName(size_t ALen);
// Fills ABuffer with ALen random bytes from the system's random source; false when it fails.
bool RandomBytes(uint8_t* ABuffer, size_t ALen);

// The secret of ALen bytes kept as AName in the private folder AFolder, made when there is none.
// Anything else at that name (a link, another owner's file, one others may read, the wrong size)
// is replaced by a new secret. Returns why there is none in words, or an empty string.
std::string ReadOrMakeSecret(const std::string& AFolder, const std::string& AName, std::vector<uint8_t>& ASecret);

// The mode a new file gets from the process's umask (0666 without the umask's bits).
mode_t NewFileMode();

// Removes from AFolder the regular files of this user whose name AOwnerPid turns into the id of
// the process that made them (0 for a name not of ours) when that process has ended: what an
// editor that was killed left behind.
void RemoveLeftovers(const std::string& AFolder, const std::function<pid_t(const std::string& AName)>& AOwnerPid);
