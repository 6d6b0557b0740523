#pragma once

#include <QString>

// The program's own files (settings, logs, the player list and history) hold
// addresses, GUIDs and what was typed: they are made readable by their owner
// alone, and never written through a symbolic link, which anyone who can
// write to a shared working folder could plant at one of their names to make
// the program append to or replace a file of the user's elsewhere.
namespace PrivateFiles {

// True when `path` itself is a symbolic link (dangling or not).
bool isLink(const QString& path);

// Opens `path` for appending, creating it 0600 when missing. A symbolic link
// at the name is not followed: the open fails with ELOOP. Returns the
// descriptor, or -1 with errno set.
int openForAppend(const QString& path);

// Creates `path` empty and 0600 when nothing is at its name; true when it was
// made or something was there already.
bool createEmpty(const QString& path);

// Makes an existing plain file of the user's own 0600 without following a
// link at its name. True when the file is missing or now private.
bool restrict(const QString& path);
// The same for an open file: true when it is a plain file of the user's, now 0600.
bool restrict(int fd);

// Makes the missing folders of `path` 0700 (folders there already keep their
// mode). True when the folder is there afterwards.
bool makeFolder(const QString& path);

// "The file <path> is a symbolic link, so it is not written."
QString linkRefusal(const QString& path);

} // namespace PrivateFiles
