// TSaveTarget: what a name chosen for Save As holds before it is replaced — a file, a symbolic
// link and where it leads, a file the user may not write — and whether a link may be followed.
#pragma once

#include <string>

struct TSaveTarget {
    // Something is at the name: a file, or a link, even one that leads nowhere.
    bool Exists = false;
    // The name is a symbolic link. LinkTarget is where it leads: the file Save As writes,
    // resolved through every link on the way, or, when that file does not exist (Dangling),
    // what the last link names; Save As then puts the new file in place of the link itself.
    bool Link = false;
    bool Dangling = false;
    std::string LinkTarget;
    // The file to be replaced gives this user no write permission by its mode.
    bool WriteProtected = false;
    // Why the name must not be followed, in words; empty when it may be. Planted: because it is
    // a link another user owns in a shared folder (the other refusals are the system's errors).
    std::string Refusal;
    bool Planted = false;
};

// Looks at AFileName the way Save As will write it.
TSaveTarget InspectSaveTarget(const std::string& AFileName);
// Raises EFCreateError "Cannot create file "%s". %s" when AFileName leads through a link that
// must not be followed: one that another user owns in a sticky folder anyone can write to,
// unless that user also owns the folder (a link planted in /tmp to redirect our writes).
void CheckLinkFollowable(const std::string& AFileName);
