/*
 * Loads a wave file with SDL and converts it to interleaved stereo float at the mixer's rate. It
 * refuses files too big on disk or too long in sound, and returns the samples as a shared,
 * read-only Pcm.
 */
#include "platform/audio/wave_file.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>

namespace kv {

std::shared_ptr<const Pcm> decodeWave(const std::string& path, int rate, std::size_t maxBytes, double maxSeconds)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > maxBytes || ec)
        return nullptr;
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length))
        return nullptr;
    std::shared_ptr<Pcm> pcm;
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    // Duration from the raw bytes: 16-bit stereo is 4 bytes a frame, so 176400 bytes at 44100 Hz
    // give one second.
    const double seconds = frameBytes > 0 && spec.freq > 0 ? double(length) / frameBytes / spec.freq : 0;
    SDL_AudioCVT cvt;
    if (seconds <= maxSeconds && length > 0 &&
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, rate) >= 0) {
        // SDL converts in place and may grow the data up to len_mult times, so the buffer is sized
        // for that before the copy.
        std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(work.data(), data, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            // When no conversion is needed the original length already holds the target format.
            const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
            pcm = std::make_shared<Pcm>();
            // Rounded down to whole stereo frames of two floats.
            pcm->samples.resize(bytes / sizeof(float) / 2 * 2);
            std::memcpy(pcm->samples.data(), work.data(), pcm->samples.size() * sizeof(float));
        }
    }
    SDL_FreeWAV(data);
    return pcm;
}

} // namespace kv
