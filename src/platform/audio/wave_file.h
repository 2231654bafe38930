#pragma once
// Reading a wave file into the mixer's format (interleaved stereo float at a given rate).
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace kv {

// The sound of the wave file at `path`, converted to stereo at `rate`; null when the file is
// missing, is no wave file, holds an encoding that cannot be read, is longer than `maxBytes` or
// its sound longer than `maxSeconds` (a small file at a low rate can make a large sound).
std::shared_ptr<const Pcm> decodeWave(const std::string& path, int rate, std::size_t maxBytes = 4u << 20,
                                      double maxSeconds = 30);

} // namespace kv
