#pragma once
// Per-application settings store: application, section, key, text value, kept in
// $XDG_CONFIG_HOME/Kvadrik/<application>.conf in the ini format QSettings reads and writes (files
// of earlier versions read the same values).
//
// The store never holds the window thread up. SaveSetting() changes the value in memory at once
// (GetSetting() sees it) and the changes made while one event is handled go to disk together, in
// one atomic replacement of the file, right after that event, on a thread of the store's own: the
// write, the wait until the disk has the file (1 to 2 ms at rest; 30 ms on average and over 100 ms
// at worst while another program writes a large file to the same disk) and the lock stay off the
// window thread, which spends a few hundredths of a millisecond on a save
// (BM_SaveHoldsTheWindow in bench/big_files_bench.cpp). Saves reach the file in the order they
// were made; one made while its file is being written goes to it right after. Outside a running
// event loop (before the program's loop starts, in tests) a save is written at once and waited for.
//
// The file's lock (shared with other copies of the program) is held only to check that the file
// still holds what the save was merged into and to rename the new file, flushed to disk before,
// over it; a file another copy replaced meanwhile is merged into again, so that two copies saving
// different keys keep each other's values. Within the program's run the lock is waited for a few
// hundred milliseconds at most, without blocking the event loop. A save that cannot be written (the
// lock stays taken, a read-only folder, a full disk, a directory in the lock's place) leaves the
// values in memory, where GetSetting() sees them, until the next save tries again; it is said once
// on the terminal (stderr), with the file's name and the reason, until the file is written.
//
// Only a regular file is read or replaced: a FIFO, device or directory in the file's place is left
// alone and reads as an empty store, and so does a file longer than settingsFileMaxBytes(). A save
// that would make the file longer than that is not written either: the file keeps what it held and
// the new values stay in memory. GetSetting() reads the file on the thread that asks, once per
// change of the file (its size and time).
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
// until the disk has them, waiting for a taken lock and a busy disk settingsEndWaitMs() in all at
// most. Returns true when nothing is left in memory; says nothing itself. main() calls it at the
// program's end, and reportUnsavedSettings() when it fails; both also run when the process ends
// through exit() (the wait only if something was saved since main()'s call).
bool flushSettings();

// Says on the terminal, for each file whose values are still in memory, that they are lost and
// why; a file already said to be unsaved is not said again.
void reportUnsavedSettings();

// The longest wait for another process's lock within the program's run, in milliseconds.
int settingsLockWaitMs();

// The longest wait of flushSettings(), in milliseconds.
int settingsEndWaitMs();

// The longest settings file that is read.
std::size_t settingsFileMaxBytes();

// The file format alone, for tests and fuzzing. The bytes a save writes when `values` ("section/key"
// and text, in the order saved) go into a file that held `file`; and every "section/key" whose
// value a look-up in `file` finds as text, with that text.
QByteArray settingsFileAfterSaving(const QByteArray& file, const std::vector<std::pair<QString, QString>>& values);
std::map<QString, QString> settingsFileValues(const QByteArray& file);

} // namespace kv
