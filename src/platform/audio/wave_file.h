#pragma once
// Reading a wave file into the mixer's format (interleaved stereo float at a given rate).
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace kv {

// The sound of the wave file at `path`, converted to stereo at `rate`; null when the file is
// missing, is no wave file or holds an encoding that cannot be read.
std::shared_ptr<const Pcm> decodeWave(const std::string& path, int rate);

} // namespace kv
