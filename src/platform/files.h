#pragma once
// The program's own files outside its folder (settings, a game's option file, best times): where
// they live and how they are replaced, so that a kill or a power loss mid-save never leaves a
// half-written file and a hostile entry in their place (a FIFO, a device, a directory) is never
// opened.
#include <string>

namespace kv {

// $XDG_CONFIG_HOME/Kvadrik (or ~/.config/Kvadrik), made when missing; no trailing slash.
std::string configFolder();

// Replaces the file at `path` with `bytes` in one step: written to a temporary file of our own in
// the same folder, flushed to disk, renamed over the old one. Refuses (false, nothing written) when
// something other than a regular file stands at `path`, or the folder cannot be written. Stale
// temporary files of ours beside `path`, left by a save that was killed, are removed.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Reads a regular file whole; nothing is read from a FIFO, device or directory (empty, false).
bool readRegularFile(const std::string& path, std::string& bytes);

} // namespace kv
