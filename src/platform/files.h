#pragma once
// The program's own files outside its folder (settings, a game's option file, best times): where
// they live and how they are replaced, so that a kill or a power loss mid-save never leaves a
// half-written file and a hostile entry in their place (a FIFO, a device, a directory) is never
// opened.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace kv {

// What tells one version of a file from the next: the file itself (device and inode: an atomic
// replacement makes a new one), its size and its modification time to the nanosecond.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at `path`; false for anything else or nothing.
bool fileStamp(const std::string& path, FileStamp& stamp);

// $XDG_CONFIG_HOME/Kvadrik (or ~/.config/Kvadrik), made when missing; no trailing slash.
std::string configFolder();

// Replaces the file at `path` with `bytes` in one step: written to a temporary file of our own in
// the same folder, flushed to disk, renamed over the old one. Refuses (false, nothing written) when
// something other than a regular file stands at `path`, or the folder cannot be written. Stale
// temporary files of ours beside `path`, left by a save that was killed, are removed. `written`, when
// given, receives the stamp of the file as written.
bool writeFileAtomically(const std::string& path, const std::string& bytes, FileStamp* written = nullptr);

// The same replacement in steps, for a caller that must check, under a lock of its own, that the
// file is still the one it read before the new one takes its place: prepare() writes the temporary
// file and waits until the disk has it, which takes long on a busy disk and needs no lock; commit()
// renames it over the file, which is quick; syncFolder() then waits until the disk has the rename.
// A replacement not committed removes its temporary file. error() is the errno of the step that
// failed (EISDIR for something other than a regular file at the path).
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement() { discard(); }

    bool prepare(const std::string& path, const std::string& bytes);
    bool commit();
    void syncFolder() const;
    void discard();

    int error() const { return error_; }
    // The stamp the file has once committed.
    const FileStamp& stamp() const { return stamp_; }

private:
    std::string target_, folder_, temp_;
    FileStamp stamp_;
    int error_ = 0;
};

// Reads a regular file whole; nothing is read from a FIFO, device or directory (empty, false), nor
// from a file longer than `maxBytes`. `stamp`, when given, receives the stamp of what was read.
bool readRegularFile(const std::string& path, std::string& bytes,
                     std::size_t maxBytes = std::numeric_limits<std::size_t>::max(), FileStamp* stamp = nullptr);

} // namespace kv
