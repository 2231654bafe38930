#include "platform/audio/sdl_output.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <mutex>

namespace kv {
namespace {

// ALSA prints every failed card lookup to the terminal; without a sound card that is a page of
// text for nothing. The program says once, in its own words, that it found no output.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void prepareSdl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(quietAlsa);
        // The program handles its own termination signals; SDL is only the sound here.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kvadrik");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Kvadrik");
    });
}

} // namespace

SdlOutput::SdlOutput() { prepareSdl(); }

SdlOutput::~SdlOutput() { close(); }

void SdlOutput::callback(void* self, unsigned char* stream, int bytes)
{
    auto* out = static_cast<SdlOutput*>(self);
    out->pull_(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

bool SdlOutput::openOnce(int rate, int bufferFrames)
{
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        initialised_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes, and the callback always
    // gets the format above.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0)
        return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlOutput::open(int rate, int bufferFrames, Pull pull)
{
    close();
    pull_ = std::move(pull);
    if (openOnce(rate, bufferFrames))
        return true;
    close();
    return false;
}

void SdlOutput::close()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_); // joins the audio thread: no callback runs after this
    device_ = 0;
    if (initialised_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
}

bool SdlOutput::lost() { return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

} // namespace kv
