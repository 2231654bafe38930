#pragma once
// Per-application settings store: application, section, key, text value, kept in
// $XDG_CONFIG_HOME/Kvadrik/<application>.conf in the ini format QSettings reads and writes (files
// of earlier versions read the same values).
//
// The store never holds the window thread up. SaveSetting() changes the value in memory at once
// (GetSetting() sees it) and the changes made while one event is handled go to disk together, in
// one atomic replacement of the file, right after that event. The file's lock is waited for a few
// hundred milliseconds at most, without blocking the event loop; a lock that stays taken or cannot
// be made (a read-only folder, a directory in its place) leaves the values in memory until the
// next save, silently. Only a regular file is read or replaced: a FIFO, device or directory in the
// file's place is left alone and reads as an empty store.
#include <QString>

namespace kv {

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// Writes the values still held in memory now, waiting for a taken lock at most
// settingsLockWaitMs(). main() calls it at the program's end; it also runs when the process ends
// through exit(). Returns true when nothing is left in memory.
bool flushSettings();

// The longest wait for another process's lock, in milliseconds.
int settingsLockWaitMs();

} // namespace kv
