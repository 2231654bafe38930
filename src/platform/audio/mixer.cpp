/*
 * Mixes wave voices over the synth's output and drives the synth's two channel groups, the piano
 * and the tune. Commands reach take() either at once through apply() or between chunks inside
 * render(). render() splits each request at the synth's block boundaries, so phase_ follows the
 * synth's own blocks. Each Cut counts frames from fadeOut() to cut(), and the tune's events go out
 * by a frame counter that runs only while a tune plays.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <utility>

#include "platform/audio/synth.h"
#include "platform/audio/tune.h"

namespace kv {
namespace {

// The scratch arrays left_ and right_ hold 64 frames, and render() never asks renderBlock() for
// more than kBlock - phase_ frames, so they always suffice.
constexpr int kBlock = Synth::kBlockFrames;
static_assert(kBlock == 64, "the mixer renders in the synth's blocks");

} // namespace

// A voice cut short fades out over 2 ms: too short to hear as anything but its end, long enough
// to be no click.
Mixer::Mixer(int rate) : fadeFrames_(std::max(1, rate / 500)) { voices_.reserve(2 * kMaxVoices); }

void Mixer::apply(const MixerCommand& command)
{
    take(command);
    // A cut begun by this command ends now; for StartTune that also starts the new tune at once.
    for (Cut* cut : {&pianoCut_, &tuneCut_})
        if (cut->left > 0)
            endCut(*cut);
    // Voices that are still fading are dropped instead of being heard to their end.
    std::erase_if(voices_, [](const Voice& v) { return v.fadeLeft > 0; });
}

void Mixer::start(int silentFrames) { silent_ = std::max(0, silentFrames); }

void Mixer::take(const MixerCommand& c)
{
    switch (c.kind) {
    case MixerCommand::Kind::PlayWave: playWave(c.sound, c.pcm); break;
    case MixerCommand::Kind::StopWaves:
        for (Voice& v : voices_)
            fadeVoice(v);
        break;
    case MixerCommand::Kind::Midi:
        if (synth_)
            synth_->shortMsg(c.msg);
        break;
    case MixerCommand::Kind::SilenceNotes: beginCut(pianoCut_); break;
    case MixerCommand::Kind::StartTune:
    case MixerCommand::Kind::StopTune:
        tune_ = nullptr;
        // nextTune_ waits for the tune channels' cut; a later StartTune during that fade replaces
        // it, so only the latest one starts.
        nextTune_ = c.kind == MixerCommand::Kind::StartTune ? c.tune : nullptr;
        beginCut(tuneCut_);
        break;
    case MixerCommand::Kind::SetSynth:
        synth_ = c.synth;
        phase_ = 0; // a synth that never rendered starts a block at its first frame
        // beginCut() did nothing while there was no synth, so the waiting tune starts here.
        if (nextTune_ && tuneCut_.left == 0)
            endCut(tuneCut_); // a tune asked for before the synth was there
        break;
    }
}

void Mixer::playWave(int sound, const Pcm* pcm)
{
    if (!pcm || pcm->frames() == 0)
        return;
    // Counts the voices that are not fading, after the same sound's old voice was set fading.
    // Example: with 16 sounding, a 17th sound fades the oldest (the first in the vector, since
    // voices are appended) and 16 remain sounding.
    std::size_t sounding = 0;
    for (Voice& v : voices_) {
        if (v.fadeLeft == 0 && v.sound == sound)
            fadeVoice(v); // the same sound again: the old one makes way
        sounding += v.fadeLeft == 0;
    }
    if (sounding >= kMaxVoices)
        fadeVoice(*std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fadeLeft == 0; }));
    // This cap keeps the size within the 2 * kMaxVoices reserved in the constructor, so push_back
    // does not allocate.
    if (voices_.size() >= 2 * kMaxVoices) // only fading voices fill it this far: the oldest goes
        voices_.erase(std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fadeLeft > 0; }));
    voices_.push_back({sound, pcm, 0, 0});
}

void Mixer::fadeVoice(Voice& v) const
{
    // A voice that is already fading keeps its fade; the fade is not restarted.
    if (v.fadeLeft == 0)
        v.fadeLeft = fadeFrames_;
}

void Mixer::beginCut(Cut& cut)
{
    if (!synth_ || cut.left > 0)
        return; // nothing sounds yet, or the fade is under way already
    synth_->fadeOut(cut.first, 16);
    // The rest of the block the synth is in was made before the fade; the next one carries it.
    cut.left = (kBlock - phase_) % kBlock + kBlock;
}

void Mixer::endCut(Cut& cut)
{
    cut.left = 0;
    if (!synth_)
        return;
    // Only the tune's channels get their controllers and first instrument back.
    synth_->cut(cut.first, 16, &cut == &tuneCut_);
    if (&cut == &tuneCut_ && nextTune_) {
        tune_ = std::exchange(nextTune_, nullptr);
        next_ = 0;
        tuneAt_ = 0;
    }
}

void Mixer::advanceCut(Cut& cut, int frames)
{
    if (cut.left > 0 && (cut.left -= frames) <= 0)
        endCut(cut);
}

void Mixer::playTune()
{
    const auto& events = tune_->events;
    // Every event whose frame has been reached is sent before this chunk renders.
    while (next_ < events.size() && events[next_].frame <= tuneAt_)
        synth_->shortMsg(events[next_++].msg, Synth::kTuneChannels);
    if (next_ == events.size() && tuneAt_ >= tune_->endFrame)
        tune_ = nullptr; // played to its end; its last notes ring out
}

void Mixer::render(float* out, int frames, MixerCommands* commands)
{
    int done = 0;
    // While silent_ lasts nothing else moves: commands stay queued, and cuts and the tune's clock
    // wait.
    if (silent_ > 0) {
        done = std::min(silent_, frames);
        std::fill(out, out + 2 * done, 0.0f);
        silent_ -= done;
    }
    while (done < frames) {
        MixerCommand c;
        // While the piano's cut is under way, no command is taken, so a note sent after
        // SilenceNotes is not faded along with the old ones.
        while (pianoCut_.left == 0 && commands && commands->next(c))
            take(c);
        if (tune_ && synth_)
            playTune();
        // The chunk never runs past the current synth block, which keeps phase_ and the cut
        // counters in step with the synth.
        const int n = std::min(frames - done, kBlock - phase_);
        renderBlock(out + 2 * done, n);
        done += n;
        phase_ = (phase_ + n) % kBlock;
        if (tune_)
            tuneAt_ += static_cast<std::uint64_t>(n);
        advanceCut(pianoCut_, n);
        advanceCut(tuneCut_, n);
    }
}

void Mixer::renderBlock(float* out, int frames)
{
    const auto n = static_cast<std::size_t>(frames);
    if (synth_) {
        synth_->write(left_.data(), right_.data(), frames);
    } else {
        std::fill_n(left_.begin(), n, 0.0f);
        std::fill_n(right_.begin(), n, 0.0f);
    }
    for (Voice& v : voices_) {
        std::size_t count = std::min(n, v.pcm->frames() - v.at);
        const float* from = v.pcm->samples.data() + 2 * v.at;
        if (v.fadeLeft > 0) {
            count = std::min(count, static_cast<std::size_t>(v.fadeLeft));
            const float step = 1.0f / static_cast<float>(fadeFrames_);
            // Linear ramp: at 48 kHz fadeFrames_ is 96, so a fade of 96 frames starts at gain 1
            // and drops by 1/96 each frame.
            float gain = static_cast<float>(v.fadeLeft) * step;
            for (std::size_t i = 0; i < count; ++i, gain -= step) {
                left_[i] += gain * from[2 * i];
                right_[i] += gain * from[2 * i + 1];
            }
            v.fadeLeft -= static_cast<int>(count);
            // If the sound ends before the fade does, count stops at its end and at reaches
            // frames().
            v.at = v.fadeLeft > 0 ? v.at + count : v.pcm->frames(); // faded out: done
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                left_[i] += from[2 * i];
                right_[i] += from[2 * i + 1];
            }
            v.at += count;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.pcm->frames(); });
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = std::clamp(left_[i], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right_[i], -1.0f, 1.0f);
    }
}

bool Mixer::active() const
{
    // Pending fades, a waiting tune and the start silence count as active.
    return !voices_.empty() || tune_ || nextTune_ || pianoCut_.left > 0 || tuneCut_.left > 0 || silent_ > 0 ||
           (synth_ && synth_->active());
}

} // namespace kv
