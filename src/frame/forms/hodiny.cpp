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

#include "hodiny_outline.h"

namespace kv::frame {

namespace {

const char* const kCaption = "Hodiny";
const char* const kHideQuestion = "Schovať hodiny?";
const char* const kHideTitle = "Hodiny";
constexpr int kHideStyle = 68; // Yes and No, with the question icon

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
}

void ClockFace::setHands(const HandTips& tips, const std::array<QColor, 3>& colors)
{
    tips_ = tips;
    colors_ = colors;
    hands_ = true;
    update(contentsRect());
}

QPointF ClockFace::toPixels(HandTip tip) const
{
    const QRect inner = contentsRect();
    return {inner.left() + (double(tip.x) + 2.0) * inner.width() / 4.0,
            inner.top() + (double(tip.y) + 2.0) * inner.height() / 4.0};
}

void ClockFace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = contentsRect();
    p.fillRect(inner, Qt::black);
    if (!face_.isNull())
        p.drawPixmap(inner.topLeft(), face_);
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

    tmrClock_ = new QTimer(w);
    tmrClock_->setInterval(100);
    QObject::connect(tmrClock_, &QTimer::timeout, w, [this] { tmrClock_Timer(); });
    tmr_ = new QTimer(w);
    tmr_->setInterval(1000);
    QObject::connect(tmr_, &QTimer::timeout, w, [this] { tmr_Timer(); });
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
    tmrClock_->start();
    tmr_->start();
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
    tmrClock_ = nullptr;
    tmr_ = nullptr;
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
