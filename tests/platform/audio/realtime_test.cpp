// The audio callback is real-time code: once the mixer has rendered its first buffer, rendering
// allocates nothing, whatever it is told meanwhile (a tune started, stopped and started again, the
// piano's notes and their silence, effects over one another). Every allocation of this test
// program is counted here, those of FluidSynth included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/audio/audio_result.h"
#include "platform/audio/midi_message.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/audio/tune.h"
#include "platform/audio/wave_file.h"
#include "sound_table.h"
#include "test_files.h"

// The sanitizers bring allocators of their own; counting is for the plain build.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KV_COUNT_ALLOCATIONS 1
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

extern "C" void* malloc(std::size_t n)
{
    allocations += counting;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    allocations += counting;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    allocations += counting;
    return __libc_realloc(p, n);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t n)
{
    allocations += counting;
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : 12;
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t n)
{
    allocations += counting;
    return __libc_memalign(alignment, n);
}
#endif

namespace kv {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 1024;

struct Queue : MixerCommands {
    std::vector<MixerCommand> commands;
    std::size_t taken = 0;
    bool next(MixerCommand& c) override
    {
        if (taken == commands.size())
            return false;
        c = commands[taken++];
        return true;
    }
};

TEST(Realtime, RenderingAllocatesNothingAfterTheFirstBuffer)
{
#ifndef KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted in the plain build";
#else
    Synth synth(kRate);
    ASSERT_EQ(synth.open(), kAudioOk) << synth.lastError();
    const auto tune = loadTune(test::binFile(sounds::kTuneFile).string(), kRate);
    ASSERT_TRUE(tune);
    const auto pop = decodeWave(test::binFile("Zavid1.wav").string(), kRate);
    const auto bells = decodeWave(test::binFile("Stavix7.wav").string(), kRate);
    ASSERT_TRUE(pop && bells);

    Mixer mixer(kRate);
    Queue queue;
    queue.commands.reserve(4096);
    std::vector<float> buffer(2 * kBuffer);
    mixer.apply(MixerCommand::setSynth(&synth));
    mixer.start(480);
    mixer.render(buffer.data(), kBuffer, &queue);

    long seen = 0;
    for (int round = 0; round < 40; ++round) {
        queue.commands.push_back(MixerCommand::startTune(&*tune));
        queue.commands.push_back(MixerCommand::midi(noteOnMsg(0, 60 + round % 12, 100)));
        queue.commands.push_back(MixerCommand::playWave(1, pop.get()));
        queue.commands.push_back(MixerCommand::playWave(2, bells.get()));
        if (round % 3 == 0)
            queue.commands.push_back(MixerCommand::of(MixerCommand::Kind::SilenceNotes));
        if (round % 5 == 0)
            queue.commands.push_back(MixerCommand::of(MixerCommand::Kind::StopTune));
        counting = true;
        for (int b = 0; b < 20; ++b) // 0.4 s of sound a round: the tune's first bars, many notes
            mixer.render(buffer.data(), kBuffer, &queue);
        counting = false;
        seen += allocations;
        allocations = 0;
    }
    EXPECT_EQ(seen, 0) << "allocations while rendering";
#endif
}

} // namespace
} // namespace kv
