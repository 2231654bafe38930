#pragma once
// An audio engine on a hand-driven output (manual_output.h), with short delays so that a test
// sees the output close for silence or try again after a failure within a few tenths of a second.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/audio/audio_engine.h"
#include "support/manual_output.h"

namespace kv::test {

inline AudioEngine::Options quickEngineOptions()
{
    AudioEngine::Options options;
    options.rate = 22050;
    options.idleClose = std::chrono::milliseconds(150);
    options.failedRetry = std::chrono::hours(1);         // only retry() tries again, unless a test says
    options.probeWait = std::chrono::milliseconds(2000); // a refused open answers in time on a busy machine
    options.freshFor = std::chrono::hours(1);            // a busy machine may take seconds to read a file
    options.watch = std::chrono::milliseconds(10);
    // These outputs render only when a test pulls.
    options.stalled = std::chrono::hours(1);
    options.firstPull = std::chrono::hours(1);
    return options;
}

struct ManualEngine {
    explicit ManualEngine(AudioEngine::Options options = quickEngineOptions())
        : output(std::make_shared<ManualOutputState>()),
          engine(std::make_shared<AudioEngine>(std::make_unique<ManualOutput>(output), std::move(options)))
    {}
    std::shared_ptr<ManualOutputState> output;
    std::shared_ptr<AudioEngine> engine;
};

// Polls `done` until it holds or `timeout` passes (the engine's worker runs on its own thread).
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace kv::test
