#pragma once
// The sound device through SDL's audio subsystem alone (no SDL video): PipeWire, PulseAudio or
// ALSA, whichever answers. Each open connects anew and each close lets the server go, so an idle
// program holds no stream and no connection, and a restarted server is found again.
#include "platform/audio/audio_output.h"

namespace kv {

class SdlOutput : public AudioOutput {
public:
    SdlOutput();
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    bool open(int rate, int bufferFrames, Pull pull) override;
    void close() override;
    bool lost() override;

private:
    static void callback(void* self, unsigned char* stream, int bytes);
    bool openOnce(int rate, int bufferFrames);

    Pull pull_;
    unsigned device_ = 0;
    bool initialised_ = false;
};

} // namespace kv
