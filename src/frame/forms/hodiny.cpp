#include "frame/forms/hodiny.h"

#include "platform/form_names.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "platform/shaped.h"
#include "platform/ui.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "hodiny_outline.h"

namespace kv::frame {

namespace {

const char* const kCaption = "Hodiny";
const char* const kHideQuestion = "Schovať hodiny?";
const char* const kHideTitle = "Hodiny";
constexpr int kHideStyle = vbYesNo | vbInformation; // shown with the question icon

// Where the hand colours are kept between runs.
const char* const kSettingsApp = "Tikar";
const char* const kSettingsSection = "Hands";
const char* const kHourKey = "mlHcolor";
const char* const kMinuteKey = "mlMcolor";
const char* const kSecondKey = "mlScolor";

// The face picture and its frame: 239 x 190 inside a 2-pixel sunken border.
constexpr int kFaceWidth = 239;
constexpr int kFaceHeight = 190;
constexpr int kBorder = 2;
constexpr int kHandWidth = 5;
// Design position of the picture box, before loading moves it to the corner.
constexpr int kDesignLeft = 120;
constexpr int kDesignTop = 120;
// The counter's tick, and how far past the change of the second the wake comes: the hands change
// well within the 100 ms the poll of the design allowed.
constexpr std::int64_t kTickMs = 1000;
constexpr int kAfterSecondMs = 15;

struct CounterLabel {
    const char* control;
    int left, top; // twips, inside the face
    bool white;
};
const CounterLabel kCounterLabels[] = {
    {"Label1", 1200, 1920, false}, // hours
    {"Label2", 1560, 1920, true},  // minutes
    {"Label3", 2040, 1920, true},  // seconds
};

QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

HandColor readColor(const char* key)
{
    const QString text = GetSetting(QString::fromUtf8(kSettingsApp), QString::fromUtf8(kSettingsSection),
                                    QString::fromUtf8(key), QString());
    return HandColor::fromText(text.toStdString());
}

void writeColor(const char* key, const HandColor& color)
{
    SaveSetting(QString::fromUtf8(kSettingsApp), QString::fromUtf8(kSettingsSection), QString::fromUtf8(key),
                QString::fromStdString(color.text()));
}

} // namespace

// ---- ClockFace ----------------------------------------------------------------------------------

ClockFace::ClockFace(QWidget* parent, QPixmap face) : QFrame(parent), face_(std::move(face))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    setFixedSize(kFaceWidth + 2 * kBorder, kFaceHeight + 2 * kBorder);
    // Only the hands change; the face is opaque, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The face goes on the black box once, here: an opaque picture is copied, not blended, at
    // every redraw (blending one this size would wake Qt's painting threads every second).
    if (face_.hasAlphaChannel()) {
        QPixmap opaque(face_.size());
        opaque.fill(Qt::black);
        QPainter p(&opaque);
        p.drawPixmap(0, 0, face_);
        p.end();
        face_ = std::move(opaque);
    }
}

void ClockFace::setHands(const HandTips& tips, const std::array<QColor, 3>& colors)
{
    // Only where the old hands were and where the new ones go is drawn again.
    QRegion changed = hands_ ? QRegion(handsRect()) : QRegion(contentsRect());
    tips_ = tips;
    colors_ = colors;
    hands_ = true;
    changed += handsRect();
    update(changed);
}

QRect ClockFace::handsRect() const
{
    const QPointF centre = toPixels({0, 0});
    double left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
    for (const HandTip& tip : {tips_.hour, tips_.minute, tips_.second}) {
        const QPointF p = toPixels(tip);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Half the pen with its round caps, and a pixel of smoothing on each side.
    const double margin = kHandWidth / 2.0 + 2.0;
    return QRectF(QPointF(left - margin, top - margin), QPointF(right + margin, bottom + margin))
        .toAlignedRect()
        .intersected(contentsRect());
}

QPointF ClockFace::toPixels(HandTip tip) const
{
    const QRect inner = contentsRect();
    return {inner.left() + (double(tip.x) + 2.0) * inner.width() / 4.0,
            inner.top() + (double(tip.y) + 2.0) * inner.height() / 4.0};
}

void ClockFace::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect inner = contentsRect();
    if (face_.isNull())
        p.fillRect(inner, Qt::black);
    // Only the parts asked for: small copies stay on this thread.
    for (const QRect& r : e->region()) {
        const QRect part = r.intersected(inner);
        if (!part.isEmpty() && !face_.isNull())
            p.drawPixmap(part.topLeft(), face_, part.translated(-inner.topLeft()));
    }
    drawFrame(&p);
    if (!hands_)
        return;
    p.setClipRect(inner);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = toPixels({0, 0});
    // Minute, hour, then second on top.
    const std::pair<HandTip, QColor> order[] = {
        {tips_.minute, colors_[1]}, {tips_.hour, colors_[0]}, {tips_.second, colors_[2]}};
    for (const auto& [tip, color] : order) {
        p.setPen(QPen(color, kHandWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, toPixels(tip));
    }
}

void ClockFace::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton;
}

void ClockFace::mouseReleaseEvent(QMouseEvent* e)
{
    // A click: pressed and released on the face with the left button.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onClick)
        onClick();
}

// ---- Hodiny -------------------------------------------------------------------------------------

Hodiny::Hodiny() : Form(form::Hodiny) {}

QWidget* Hodiny::createWindow()
{
    auto* w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("Hodiny"));
    w->setWindowTitle(QString::fromUtf8(kCaption));
    w->setWindowIcon(QIcon(picture(QStringLiteral("hodiny_icon"))));
    w->setFont(font(Face::SansSerif, 8.25));

    face_ = new ClockFace(w, picture(QStringLiteral("hodiny_face")));
    face_->setObjectName(QStringLiteral("picBackGround"));
    face_->move(twips(kDesignLeft), twips(kDesignTop));
    face_->onClick = [this] { picBackGround_Click(); };

    const QPoint inner = face_->contentsRect().topLeft();
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const CounterLabel& c = kCounterLabels[i];
        auto* label = new QLabel(QStringLiteral("0"), face_);
        label->setObjectName(QString::fromUtf8(c.control));
        label->setGeometry(twipsRect(c.left, c.top, 255, 255).translated(inner));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (c.white) {
            setBackColor(label, Qt::white);
        } else {
            const QPalette system = QApplication::palette();
            setBackColor(label, system.color(QPalette::Base));
            setForeColor(label, system.color(QPalette::Text));
        }
        // A click on a counter does nothing: it must not reach the face.
        label->setAttribute(Qt::WA_NoMousePropagation);
        labels_[i] = label;
    }

    secondTimer_ = new QTimer(w);
    secondTimer_->setSingleShot(true);
    secondTimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(secondTimer_, &QTimer::timeout, w, [this] { secondTimer_Timer(); });
    return w;
}

void Hodiny::onLoad()
{
    QWidget* w = window();
    applyShape(w, hodinyOutline());
    face_->move(0, 0);
    // No border: the window is exactly the picture box.
    w->resize(face_->size());
    HourHandColor = readColor(kHourKey);
    MinuteHandColor = readColor(kMinuteKey);
    SecondHandColor = readColor(kSecondKey);
    enableBackgroundDrag(w);
    loadedAtMs_ = clock().monotonicMs();
    lastTickMs_ = loadedAtMs_ - kTickMs;
    armSecondTimer();
}

void Hodiny::showWindow(QWidget* window)
{
    // Maximised, as designed; the region leaves only the clock in the top-left corner visible.
    window->showMaximized();
    window->raise();
    window->activateWindow();
}

void Hodiny::onUnload()
{
    writeColor(kHourKey, HourHandColor);
    writeColor(kMinuteKey, MinuteHandColor);
    writeColor(kSecondKey, SecondHandColor);
}

void Hodiny::windowDestroyed()
{
    face_ = nullptr;
    labels_.fill(nullptr);
    secondTimer_ = nullptr;
}

void Hodiny::armSecondTimer()
{
    const double now = clock().secondsSinceMidnight();
    const int toNextSecond = std::clamp(int(std::ceil((std::floor(now) + 1.0 - now) * 1000.0)), 1, 1000);
    secondDueMs_ = clock().monotonicMs() + toNextSecond;
    secondTimer_->start(toNextSecond + kAfterSecondMs);
}

void Hodiny::secondTimer_Timer()
{
    tmrClock_Timer();
    // The counter ticks once a second from one second after loading on; a wake that came before
    // the second changed (the time of day was set back, say) only waits for the change.
    const std::int64_t now = clock().monotonicMs();
    if (now >= secondDueMs_ && now - loadedAtMs_ >= kTickMs && now - lastTickMs_ >= kTickMs / 2) {
        lastTickMs_ = now;
        tmr_Timer();
    }
    if (secondTimer_)
        armSecondTimer();
}

void Hodiny::tmrClock_Timer()
{
    if (!hands.poll(clock()) || !face_)
        return;
    face_->setHands(hands.tips(), {toQColor(HourHandColor.rgb()), toQColor(MinuteHandColor.rgb()),
                                   toQColor(SecondHandColor.rgb())});
}

void Hodiny::tmr_Timer()
{
    const ElapsedLabels shown = counter.tick();
    if (!labels_[0])
        return;
    labels_[0]->setText(QString::fromStdString(shown.hours));
    labels_[1]->setText(QString::fromStdString(shown.minutes));
    labels_[2]->setText(QString::fromStdString(shown.seconds));
}

void Hodiny::picBackGround_Click()
{
    const int answer = dialogs().msgBox(QString::fromUtf8(kHideQuestion), kHideStyle, QString::fromUtf8(kHideTitle));
    if (answer != vbYes)
        return;
    forms().unload(name());
    forms().release(name());
}

} // namespace kv::frame
