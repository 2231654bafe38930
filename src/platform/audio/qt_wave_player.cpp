#include "platform/audio/qt_wave_player.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace kv {

struct QtWavePlayer::Effect {
    QSoundEffect sound;
    // The fallback of the latest request, used when the file turns out not to decode.
    WaveFallback pending = WaveFallback::Silent;
    bool awaitingLoad = false;
};

QtWavePlayer::QtWavePlayer(std::function<void()> defaultSound) : defaultSound_(std::move(defaultSound))
{
    if (!defaultSound_) {
        defaultSound_ = [] {
            if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
        };
    }
}

QtWavePlayer::~QtWavePlayer() = default;

void QtWavePlayer::fallBack(WaveFallback fallback)
{
    if (fallback == WaveFallback::Beep) defaultSound_();
}

QtWavePlayer::Effect& QtWavePlayer::effectFor(const std::string& path)
{
    auto& slot = effects_[path];
    if (!slot) {
        slot = std::make_unique<Effect>();
        Effect* e = slot.get();
        QObject::connect(&e->sound, &QSoundEffect::statusChanged, &e->sound, [this, e] {
            if (e->sound.status() == QSoundEffect::Error && e->awaitingLoad) {
                e->awaitingLoad = false;
                fallBack(e->pending);
            } else if (e->sound.status() == QSoundEffect::Ready) {
                e->awaitingLoad = false;
            }
        });
        e->sound.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    return *slot;
}

void QtWavePlayer::play(const std::string& path, WaveFallback fallback)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isReadable()) {
        fallBack(fallback);
        return;
    }
    Effect& e = effectFor(info.absoluteFilePath().toStdString());
    if (e.sound.status() == QSoundEffect::Error) {
        fallBack(fallback);
        return;
    }
    // One wave at a time, as the system's own sound call does: a new one cuts the last.
    if (current_ && current_ != &e) current_->sound.stop();
    current_ = &e;
    e.pending = fallback;
    e.awaitingLoad = e.sound.status() != QSoundEffect::Ready;
    if (e.sound.isPlaying()) e.sound.stop();
    e.sound.play(); // while still loading, it starts as soon as the file is decoded
}

} // namespace kv
