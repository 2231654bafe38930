#pragma once
// The sound device the engine plays through: opened for interleaved stereo float samples that it
// pulls from a callback on a thread of its own.
#include <functional>

namespace kv {

class AudioOutput {
public:
    // Fills `frames` interleaved stereo frames; called on the output's own thread.
    using Pull = std::function<void(float* samples, int frames)>;

    virtual ~AudioOutput() = default;
    // Opens the device at `rate` frames a second with a buffer of `bufferFrames` and starts pulling;
    // false when no device could be opened. Blocks while it talks to the sound server.
    virtual bool open(int rate, int bufferFrames, Pull pull) = 0;
    // Stops pulling (no call of `pull` runs after it returns) and lets the device go.
    virtual void close() = 0;
    // True once the open device was lost: the sound server went away, the card was unplugged.
    virtual bool lost() = 0;
};

} // namespace kv
