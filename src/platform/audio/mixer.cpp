#include "platform/audio/mixer.h"

#include <algorithm>

#include "platform/audio/synth.h"

namespace kv {

Mixer::Mixer() { voices_.reserve(kMaxVoices); }

void Mixer::play(const std::string& name, std::shared_ptr<const Pcm> sound)
{
    if (!sound || sound->frames() == 0)
        return;
    auto same = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.name == name; });
    if (same != voices_.end()) {
        same->sound = std::move(sound);
        same->at = 0;
        return;
    }
    if (voices_.size() >= kMaxVoices)
        voices_.erase(voices_.begin());
    voices_.push_back({name, std::move(sound), 0});
}

void Mixer::stopWaves() { voices_.clear(); }

void Mixer::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    const auto n = static_cast<std::size_t>(frames);
    if (left_.size() < n) {
        left_.resize(n);
        right_.resize(n);
    }
    if (synth_) {
        synth_->write(left_.data(), right_.data(), frames);
    } else {
        std::fill_n(left_.begin(), n, 0.0f);
        std::fill_n(right_.begin(), n, 0.0f);
    }
    for (Voice& v : voices_) {
        const std::size_t count = std::min(n, v.sound->frames() - v.at);
        const float* from = v.sound->samples.data() + 2 * v.at;
        for (std::size_t i = 0; i < count; ++i) {
            left_[i] += from[2 * i];
            right_[i] += from[2 * i + 1];
        }
        v.at += count;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.sound->frames(); });
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = std::clamp(left_[i], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right_[i], -1.0f, 1.0f);
    }
}

bool Mixer::active() const { return !voices_.empty() || (synth_ && synth_->active()); }

} // namespace kv
