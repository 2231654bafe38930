// What the sound costs, rendered offline as the audio callback renders it (the output's buffer at a
// time, 48 kHz stereo): the synth and the mixer for a three-note chord, for the falling blocks' tune,
// and for two effects alone; the longest callback at a tune's start (the tune started again and
// again, each time a callback at once); and how long the SoundFont takes to load (the default one,
// and Debian's small and large ones where they are installed). "realtime_x" is seconds of sound per
// second of work: the share of one core the live output needs is 1 / realtime_x.
#include "platform/audio/audio_engine.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/audio/tune.h"
#include "platform/audio/wave_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
const int kBuffer = kv::AudioEngine::Options{}.bufferFrames;
const char* const kLargeFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

std::string binFile(const std::string& name) { return (std::filesystem::path(KVADRIK_BENCH_BIN_DIR) / name).string(); }

// One second of the output, pulled as the device pulls it.
void renderSecond(kv::Mixer& mixer, std::vector<float>& buffer)
{
    for (int done = 0; done < kRate; done += kBuffer)
        mixer.render(buffer.data(), kBuffer);
    benchmark::DoNotOptimize(buffer.data());
}

bool openSynth(benchmark::State& state, kv::Synth& synth)
{
    if (synth.open() == 0)
        return true;
    state.SkipWithError("the built-in synth did not open (no SoundFont?)");
    return false;
}

// A second of the synth through the mixer per iteration, `before` and `after` acting around it.
template <class Before, class After>
void synthSeconds(benchmark::State& state, kv::Mixer& mixer, Before before, After after)
{
    std::vector<float> buffer(2 * static_cast<std::size_t>(kBuffer));
    double rendered = 0;
    for (auto _ : state) {
        before();
        renderSecond(mixer, buffer);
        after();
        rendered += 1.0;
    }
    state.counters["realtime_x"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
}

void BM_MixerChordSecond(benchmark::State& state)
{
    kv::Synth synth(kRate);
    if (!openSynth(state, synth))
        return;
    kv::Mixer mixer(kRate);
    mixer.apply(kv::MixerCommand::setSynth(&synth));
    synthSeconds(
        state, mixer,
        [&] {
            for (int note : {60, 64, 67})
                mixer.apply(kv::MixerCommand::midi(kv::noteOnMsg(0, note, 127)));
        },
        [&] {
            for (int note : {60, 64, 67})
                mixer.apply(kv::MixerCommand::midi(kv::noteOffMsg(0, note)));
        });
}
BENCHMARK(BM_MixerChordSecond)->Unit(benchmark::kMillisecond);

void BM_MixerTuneSecond(benchmark::State& state)
{
    kv::Synth synth(kRate);
    if (!openSynth(state, synth))
        return;
    const auto tune = kv::loadTune(binFile("Stavix.mid"), kRate);
    if (!tune) {
        state.SkipWithError("the tune does not read (Stavix.mid not built?)");
        return;
    }
    kv::Mixer mixer(kRate);
    mixer.apply(kv::MixerCommand::setSynth(&synth));
    std::uint64_t played = tune->endFrame; // started again once played to its end
    synthSeconds(
        state, mixer,
        [&] {
            if (played >= tune->endFrame) {
                mixer.apply(kv::MixerCommand::startTune(&*tune));
                played = 0;
            }
            played += kRate;
        },
        [] {});
}
BENCHMARK(BM_MixerTuneSecond)->Unit(benchmark::kMillisecond);

// The callback right after a tune (re)starts, the heaviest moment of the tune: every channel's
// first notes at once. Each iteration starts the tune again and times the next four callbacks.
void BM_CallbackAtATuneStart(benchmark::State& state)
{
    kv::Synth synth(kRate);
    if (!openSynth(state, synth))
        return;
    const auto tune = kv::loadTune(binFile("Stavix.mid"), kRate);
    if (!tune) {
        state.SkipWithError("the tune does not read (Stavix.mid not built?)");
        return;
    }
    struct Once : kv::MixerCommands {
        std::optional<kv::MixerCommand> command;
        bool next(kv::MixerCommand& c) override
        {
            if (!command)
                return false;
            c = *std::exchange(command, std::nullopt);
            return true;
        }
    } commands;
    kv::Mixer mixer(kRate);
    mixer.apply(kv::MixerCommand::setSynth(&synth));
    std::vector<float> buffer(2 * static_cast<std::size_t>(kBuffer));
    std::vector<double> ms;
    for (auto _ : state) {
        commands.command = kv::MixerCommand::startTune(&*tune);
        for (int i = 0; i < 4; ++i) {
            const auto t = std::chrono::steady_clock::now();
            mixer.render(buffer.data(), kBuffer, &commands);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["longest_ms"] = ms.back();
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["buffer_ms"] = 1000.0 * kBuffer / kRate;
}
BENCHMARK(BM_CallbackAtATuneStart)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_MixerTwoEffectsSecond(benchmark::State& state)
{
    const auto tile = kv::decodeWave(binFile("Zavid1.wav"), kRate);
    const auto fanfare = kv::decodeWave(binFile("Zavid2.wav"), kRate);
    if (!tile || !fanfare) {
        state.SkipWithError("the wave files are not built");
        return;
    }
    kv::Mixer mixer(kRate); // no synth: the effects alone
    std::vector<float> buffer(2 * static_cast<std::size_t>(kBuffer));
    double rendered = 0;
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBuffer) {
            if (done % (kRate / 10) < kBuffer) // a tile every tenth of a second, over the fanfare
                mixer.apply(kv::MixerCommand::playWave(1, tile.get()));
            if (!mixer.active())
                mixer.apply(kv::MixerCommand::playWave(2, fanfare.get()));
            mixer.render(buffer.data(), kBuffer);
        }
        benchmark::DoNotOptimize(buffer.data());
        rendered += 1.0;
    }
    state.counters["realtime_x"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerTwoEffectsSecond)->Unit(benchmark::kMillisecond);

// Arg 0: the SoundFont the program loads by default; 1 and 2: Debian's small and large ones.
void BM_SoundFontLoad(benchmark::State& state)
{
    static const char* const kFonts[] = {nullptr, "/usr/share/sounds/sf2/TimGM6mb.sf2", kLargeFont};
    const char* font = kFonts[state.range(0)];
    if (font && !std::filesystem::exists(font)) {
        state.SkipWithError("this SoundFont is not installed");
        return;
    }
    if (font)
        setenv("KVADRIK_SOUNDFONT", font, 1);
    else
        unsetenv("KVADRIK_SOUNDFONT");
    std::error_code error;
    const auto file = std::filesystem::canonical(kv::soundFontPath(), error);
    state.SetLabel(error ? kv::soundFontPath() : file.string());
    for (auto _ : state) {
        auto synth = std::make_unique<kv::Synth>(kRate);
        if (synth->open() != 0) {
            state.SkipWithError("the SoundFont did not load");
            break;
        }
        state.PauseTiming(); // freeing it is not part of the load
        synth.reset();
        state.ResumeTiming();
    }
    unsetenv("KVADRIK_SOUNDFONT");
}
BENCHMARK(BM_SoundFontLoad)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
