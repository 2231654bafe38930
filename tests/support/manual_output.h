#pragma once
// An audio output for the engine's tests: it opens or refuses as the test says, reports a lost
// device when told, can hang in its open as a frozen sound server does, and renders only when the
// test pulls samples, so a test hears exactly what the engine would have played. The engine owns
// the output; the test keeps the shared state.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_output.h"

namespace kv::test {

struct ManualOutputState {
    std::mutex mutex;
    bool refuse = false; // open() fails
    bool lost = false;   // lost() says so
    bool hang = false;   // open() waits until this is false again
    bool isOpen = false;
    bool hanging = false; // an open() is waiting
    bool gone = false;    // the engine has destroyed the output
    int opens = 0;        // calls of open(), refused ones included
    int closes = 0;       // closes of an open output
    AudioOutput::Pull pull;
    std::condition_variable changed;

    void setHang(bool on)
    {
        std::lock_guard lock(mutex);
        hang = on;
        changed.notify_all();
    }

    // Pulls `frames` stereo frames while open, as the device's thread would; mono mix of both
    // channels. Empty when the output is not open.
    std::vector<float> render(int frames)
    {
        std::lock_guard lock(mutex);
        if (!isOpen)
            return {};
        std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
        pull(stereo.data(), frames);
        std::vector<float> mono(static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        return mono;
    }
    bool openNow()
    {
        std::lock_guard lock(mutex);
        return isOpen;
    }
    int openCount()
    {
        std::lock_guard lock(mutex);
        return opens;
    }
};

class ManualOutput : public AudioOutput {
public:
    explicit ManualOutput(std::shared_ptr<ManualOutputState> state) : state_(std::move(state)) {}
    ~ManualOutput() override
    {
        close();
        std::lock_guard lock(state_->mutex);
        state_->gone = true;
        state_->changed.notify_all();
    }

    bool open(int, int, Pull pull) override
    {
        std::unique_lock lock(state_->mutex);
        ++state_->opens;
        state_->hanging = state_->hang;
        state_->changed.notify_all();
        state_->changed.wait(lock, [this] { return !state_->hang; });
        state_->hanging = false;
        if (state_->refuse)
            return false;
        state_->pull = std::move(pull);
        state_->isOpen = true;
        state_->lost = false;
        return true;
    }
    void close() override
    {
        std::lock_guard lock(state_->mutex);
        if (state_->isOpen)
            ++state_->closes;
        state_->isOpen = false;
        state_->pull = nullptr;
    }
    bool lost() override
    {
        std::lock_guard lock(state_->mutex);
        return state_->isOpen && state_->lost;
    }

private:
    std::shared_ptr<ManualOutputState> state_;
};

} // namespace kv::test
