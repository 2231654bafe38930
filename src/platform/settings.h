#pragma once
// Per-application settings store: application, section, key, text value, kept in
// $XDG_CONFIG_HOME/Kvadrik/<application>.conf in the ini format QSettings reads and writes (files
// of earlier versions read the same values).
//
// The store never holds the window thread up. SaveSetting() changes the value in memory at once
// (GetSetting() sees it) and the changes made while one event is handled go to disk together, in
// one atomic replacement of the file, right after that event, on a thread of the store's own: the
// lock, the write and the wait until the disk has the file (1 to 2 ms at rest; 30 ms on average
// and over 100 ms at worst while another program writes a large file to the same disk) stay off
// the window thread, which spends a few hundredths of a millisecond on a save
// (BM_SaveHoldsTheWindow in bench/big_files_bench.cpp). Saves reach the file in the order they
// were made; one made while its file is being written goes to it right after. Outside a running
// event loop (before the program's loop starts, in tests) a save is written at once and waited for.
//
// The file's lock is waited for a few hundred milliseconds at most, without blocking the event
// loop; a lock that stays taken or cannot be made (a read-only folder, a directory in its place)
// leaves the values in memory until the next save, silently. Only a regular file is read or
// replaced: a FIFO, device or directory in the file's place is left alone and reads as an empty
// store, and so does a file longer than settingsFileMaxBytes(). A save that would make the file
// longer than that is not written either: the file keeps what it held and the new values stay in
// memory. GetSetting() reads the file on the thread that asks, once per change of the file (its
// size and time).
//
// A save writes the file so that a reader sees what was saved, whatever the file held before: a
// last line left open (a quote never closed, a backslash at the very end) would swallow what
// follows it, so it is written anew from what was read of it.
//
// Sections and keys are single names (no '/').
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace kv {

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

// Writes the values still held in memory now, after what the store's thread is writing, and waits
// until the disk has them, waiting for a taken lock at most settingsLockWaitMs(). main() calls it
// at the program's end; it also runs when the process ends through exit(). Returns true when
// nothing is left in memory.
bool flushSettings();

// The longest wait for another process's lock, in milliseconds.
int settingsLockWaitMs();

// The longest settings file that is read.
std::size_t settingsFileMaxBytes();

// The file format alone, for tests and fuzzing. The bytes a save writes when `values` ("section/key"
// and text, in the order saved) go into a file that held `file`; and every "section/key" whose
// value a look-up in `file` finds as text, with that text.
QByteArray settingsFileAfterSaving(const QByteArray& file, const std::vector<std::pair<QString, QString>>& values);
std::map<QString, QString> settingsFileValues(const QByteArray& file);

} // namespace kv
