#include "piano/forms/klavir.h"

#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/keys.h"
#include "platform/numtext.h"
#include "platform/ui.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace kv::piano {
namespace {

// Texts shown to the child.
const QString kCaption = QStringLiteral("Mini klavír - Kvadrik");
const QString kDevicesMenu = QStringLiteral("Zvuk Midi");
const QString kSynthEntry = QStringLiteral("MIDI Mapper");
const QString kChannelMenu = QStringLiteral("Kanál");
const QString kBaseItem = QStringLiteral("Výška tónu");
const QString kVolumeLabel = QStringLiteral("H l a s i t o s ť ");
const QString kSoundError = QStringLiteral("Nastala chyba v zvuku. Tóny klavíra nebude počuť");
const QString kBasePrompt = QStringLiteral("Vložte prosím novú hodnotu výšky tónu (0 - 111)");
const QString kBaseTitle = QStringLiteral("Výška tónu");

// Layout in twips, inside the window below its menu bar.
constexpr int kClientWidth = 5565;
constexpr int kClientHeight = 3285;
constexpr int kKeyTop = 120;
constexpr int kWhiteWidth = 495;
constexpr int kWhiteHeight = 2175;
constexpr int kBlackWidth = 255;
constexpr int kBlackHeight = 1335;
constexpr std::array<int, kKeyCount> kKeyLefts{360,  720,  840,  1200, 1320, 1800, 2160, 2280, 2640,
                                               2760, 3120, 3240, 3720, 4080, 4200, 4560, 4680};
// The frame around the keyboard: corners (240, 0) and (5280, 3000).
constexpr QRect kFrame(QPoint(240, 0), QPoint(5280, 3000));

// A white key reads like paper, a black one like ebony; a pressed key is sunk and tinted.
const QColor kWhiteKey = rgb(255, 255, 255);
const QColor kWhiteKeyFoot = rgb(242, 242, 238);
const QColor kWhiteKeyDown = rgb(188, 200, 228);
const QColor kWhiteKeyDownFoot = rgb(214, 222, 242);
const QColor kBlackKey = rgb(18, 18, 22);
const QColor kBlackKeyFoot = rgb(62, 62, 70);
const QColor kBlackKeyDown = rgb(92, 92, 112);
const QColor kBlackKeyDownFoot = rgb(62, 62, 78);
const QColor kKeyEdge = rgb(80, 80, 80);
const QColor kBlackCaption = rgb(255, 255, 255);
const QColor kWhiteCaption = rgb(0, 0, 0);
const QColor kFrameColor = rgb(0, 0, 0);

bool boldCaption(int k) { return kKeys[static_cast<std::size_t>(k)].black || k == 12 || k == 14 || k == 16; }

// A port name as a menu item text: an '&' is a letter, not a shortcut mark.
QString menuText(const std::string& name)
{
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The area below the menu bar: the window's own background and the frame around the keyboard.
class KeyboardArea : public QWidget {
public:
    explicit KeyboardArea(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(twips(kClientWidth), twips(kClientHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(kFrameColor);
        p.drawRect(QRect(QPoint(twips(kFrame.left()), twips(kFrame.top())),
                         QPoint(twips(kFrame.right()), twips(kFrame.bottom()))));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

PianoKey::PianoKey(const Key& key, QWidget* parent)
    : QCheckBox(QString(QChar(key.computerKey)), parent), black_(key.black)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PianoKey::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void PianoKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool down = isChecked();
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    QLinearGradient fill(0, 0, 0, height());
    if (black_) {
        fill.setColorAt(0, down ? kBlackKeyDown : kBlackKey);
        fill.setColorAt(1, down ? kBlackKeyDownFoot : kBlackKeyFoot);
    } else {
        fill.setColorAt(0, down ? kWhiteKeyDown : kWhiteKey);
        fill.setColorAt(1, down ? kWhiteKeyDownFoot : kWhiteKeyFoot);
    }
    p.fillRect(rect(), fill);
    if (down) // the shadow of the case over a key pushed into it
        p.fillRect(QRect(1, 1, width() - 2, 3), QColor(0, 0, 0, 70));
    p.setPen(black_ ? QColor(Qt::black) : kKeyEdge);
    p.drawRect(edge);

    p.setFont(font());
    p.setPen(black_ ? kBlackCaption : kWhiteCaption);
    QRect caption = rect().adjusted(1, 0, -1, -twips(90));
    if (down)
        caption.translate(1, 1);
    p.drawText(caption, Qt::AlignHCenter | Qt::AlignBottom, text());

    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect().adjusted(3, 3, -3, -3);
        o.backgroundColor = black_ ? kBlackKey : kWhiteKey;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void PianoKey::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    if (onMouseDown)
        onMouseDown();
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (onMouseUp)
        onMouseUp();
}

// A second click in quick succession is a press like the first.
void PianoKey::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PianoKey::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void PianoKey::keyPressEvent(QKeyEvent* event)
{
    // The space bar would toggle a check box; here only the program moves a key.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        event->ignore();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void PianoKey::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        event->ignore();
        return;
    }
    QCheckBox::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------

KlavirWindow::KlavirWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(picture(QStringLiteral("piano_icon"))));
}

bool KlavirWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && onDeactivated)
        onDeactivated();
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

Klavir::Klavir() : Form(form::Klavir) {}

Klavir::~Klavir()
{
    // A form discarded while loaded (program end) loses its window only after this destructor;
    // the window's last events (its hiding) must not reach the piano any more.
    delete keyAdapter_;
    if (window_)
        window_->onDeactivated = nullptr;
    for (PianoKey* key : keys_)
        if (key)
            key->onMouseDown = key->onMouseUp = nullptr;
}

QWidget* Klavir::createWindow()
{
    auto* w = new KlavirWindow;
    window_ = w;
    w->onDeactivated = [this] { releaseHeld(); };

    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* bar = new QMenuBar(w);
    bar->setObjectName(QStringLiteral("menu"));
    layout->setMenuBar(bar);

    QMenu* devices = bar->addMenu(kDevicesMenu);
    devices->setObjectName(QStringLiteral("midi_devices"));
    for (int i = 0; i <= kMaxDevices; ++i) {
        QAction* a = devices->addAction(QString());
        a->setObjectName(QStringLiteral("device%1").arg(i));
        a->setCheckable(true);
        a->setVisible(i == 0);
        a->setEnabled(i == 0);
        QObject::connect(a, &QAction::triggered, w, [this, i] { device_Click(i); });
        device_[static_cast<std::size_t>(i)] = a;
    }

    QMenu* channels = bar->addMenu(kChannelMenu);
    channels->setObjectName(QStringLiteral("ChannelOption"));
    for (int i = 0; i < kChannelCount; ++i) {
        QAction* a = channels->addAction(QString::number(i + 1));
        a->setObjectName(QStringLiteral("chan%1").arg(i));
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, w, [this, i] { chan_Click(i); });
        chan_[static_cast<std::size_t>(i)] = a;
    }
    // A menu takes the keyboard while it is open: a key let go then would never reach the piano.
    for (QMenu* m : {devices, channels})
        QObject::connect(m, &QMenu::aboutToShow, w, [this] { releaseHeld(); });

    base_ = bar->addAction(kBaseItem);
    base_->setObjectName(QStringLiteral("base"));
    QObject::connect(base_, &QAction::triggered, w, [this] { base_Click(); });

    auto* area = new KeyboardArea(w);
    layout->addWidget(area);

    // White keys first, so that the black ones lie in front of them.
    std::array<int, kKeyCount> order{};
    int n = 0;
    for (bool black : {false, true})
        for (int k = 0; k < kKeyCount; ++k)
            if (kKeys[static_cast<std::size_t>(k)].black == black)
                order[static_cast<std::size_t>(n++)] = k;
    for (int k : order) {
        const Key& key = kKeys[static_cast<std::size_t>(k)];
        auto* b = new PianoKey(key, area);
        b->setObjectName(QStringLiteral("key%1").arg(k));
        b->setGeometry(twipsRect(kKeyLefts[static_cast<std::size_t>(k)], kKeyTop, key.black ? kBlackWidth : kWhiteWidth,
                                 key.black ? kBlackHeight : kWhiteHeight));
        b->setFont(font(Face::SansSerif, 8.25, boldCaption(k)));
        b->onMouseDown = [this, k] { key_MouseDown(k); };
        b->onMouseUp = [this, k] { key_MouseUp(k); };
        keys_[static_cast<std::size_t>(k)] = b;
    }

    vol_ = new QScrollBar(Qt::Horizontal, area);
    vol_->setObjectName(QStringLiteral("vol"));
    vol_->setGeometry(twipsRect(720, 2520, 1695, 255));
    // The left end is the loudest: 127 on the left down to 0 on the right. The bar's value is the
    // thumb's place from the left (loudness 127 - value), so that its arrows, its track and the
    // wheel move the thumb towards where the child clicked, as the keys and a drag do.
    vol_->setRange(0, kMaxVolume);
    vol_->setSingleStep(1);
    vol_->setPageStep(8);
    vol_->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(vol_, &QScrollBar::valueChanged, w, [this] { vol_Change(); });

    auto* speaker = new QLabel(area);
    speaker->setObjectName(QStringLiteral("Image1"));
    speaker->setPixmap(picture(QStringLiteral("piano_speaker")));
    speaker->setGeometry(twips(2640), twips(2400), 32, 32);

    auto* label = new QLabel(kVolumeLabel, area);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(font(Face::SansSerif, 8.25, true));
    label->setGeometry(twipsRect(3360, 2520, 1575, 255));

    // Tab order: the white keys from the left, then the black ones, then the loudness.
    QWidget* previous = nullptr;
    for (int k : order) {
        QWidget* next = keys_[static_cast<std::size_t>(k)];
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
    QWidget::setTabOrder(previous, vol_);

    // The form sees every key before the focused control does.
    KeyAdapter::Handlers handlers;
    handlers.press = [this](int key, Qt::KeyboardModifiers) {
        const bool used = piano_.keyDown(key);
        if (used)
            showKeys();
        return used;
    };
    handlers.release = [this](int key) {
        if (piano_.keyUp(key))
            showKeys();
    };
    keyAdapter_ = new KeyAdapter(w, std::move(handlers));
    return w;
}

void Klavir::onLoad()
{
    const bool opened = piano_.load();
    const auto& ports = piano_.ports();
    device(0)->setText(kSynthEntry);
    device(0)->setVisible(true);
    device(0)->setEnabled(true);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        QAction* a = device(static_cast<int>(i) + 1);
        a->setText(menuText(ports[i]));
        a->setVisible(true);
        a->setEnabled(true);
    }
    {
        const QSignalBlocker quiet(vol_);
        vol_->setValue(kMaxVolume - piano_.Volume);
    }
    showChecks();
    showKeys();
    keys_[0]->setFocus();
    if (!opened)
        reportSoundError();
}

void Klavir::onUnload()
{
    if (keyAdapter_)
        keyAdapter_->releaseAll();
    piano_.unload();
    showKeys();
}

void Klavir::windowDestroyed()
{
    if (window_)
        window_->onDeactivated = nullptr; // the old window may still see events before it goes
    window_ = nullptr;
    keys_.fill(nullptr);
    device_.fill(nullptr);
    chan_.fill(nullptr);
    base_ = nullptr;
    vol_ = nullptr;
    keyAdapter_ = nullptr;
}

void Klavir::device_Click(int Index)
{
    const bool opened = piano_.device_Click(Index);
    showChecks();
    showKeys();
    if (!opened)
        reportSoundError();
}

void Klavir::chan_Click(int Index)
{
    piano_.chan_Click(Index);
    showChecks();
}

void Klavir::base_Click()
{
    releaseHeld();
    const std::optional<QString> answer =
        dialogs().inputBox(kBasePrompt, kBaseTitle, QString::fromStdString(plain(piano_.BaseNote)));
    if (answer)
        piano_.base_Click(answer->toStdString());
}

void Klavir::vol_Change()
{
    if (vol_)
        piano_.vol_Change(kMaxVolume - vol_->value());
}

void Klavir::key_MouseDown(int Index)
{
    piano_.NoteOn(Index);
    showKeys();
}

void Klavir::key_MouseUp(int Index)
{
    piano_.NoteOff(Index);
    showKeys();
}

void Klavir::releaseHeld()
{
    if (keyAdapter_)
        keyAdapter_->releaseAll();
    piano_.releaseAll();
    showKeys();
}

void Klavir::showKeys()
{
    for (int k = 0; k < kKeyCount; ++k)
        if (PianoKey* b = keys_[static_cast<std::size_t>(k)])
            b->setChecked(piano_.pressed(k));
}

void Klavir::showChecks()
{
    for (int i = 0; i <= kMaxDevices; ++i)
        if (QAction* a = device_[static_cast<std::size_t>(i)])
            a->setChecked(i == piano_.checkedDevice());
    for (int i = 0; i < kChannelCount; ++i)
        if (QAction* a = chan_[static_cast<std::size_t>(i)])
            a->setChecked(i == piano_.Channel);
}

void Klavir::reportSoundError() { dialogs().msgBox(kSoundError, vbOKOnly, QString()); }

} // namespace kv::piano
