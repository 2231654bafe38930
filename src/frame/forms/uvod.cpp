/*
 * Builds the main menu from static tables: seven coloured exercise buttons, the report-card button
 * and sample labels, with positions given in twips. On load, the window is centred, given its
 * outline shape and made draggable by its background. An exercise button shows its form and then
 * unloads and releases the menu. The report-card button shows the report card and unloads a fixed
 * list of forms, the menu among them.
 */
#include "frame/forms/uvod.h"

#include "frame/core/outlines.h"
#include "platform/form_names.h"
#include "platform/shaped.h"
#include "platform/ui.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kv::frame {

// Columns are the object name, caption, tooltip, back colour (R, G, B), top in twips and the form
// to open. The tops step by 480 twips, from 240 to 3120. Left, width and height are the same for
// all seven buttons and are set in createWindow.
const std::array<Uvod::ExerciseButton, 7> Uvod::kButtons = {{
    {"Command1", "1.....20", " Malé počty ", 255, 255, 192, 240, form::Mala},
    {"Command2", "1.....200", " Veľké počty ", 128, 255, 255, 720, form::Velka},
    {"Command3", "A x B", " Násobenie ", 0, 255, 0, 1200, form::Nasobilka},
    {"Command4", "A : B", " Delenie ", 255, 0, 255, 1680, form::Delenie},
    {"Command5", "1......X", " Malá kvadrik ", 255, 255, 255, 2160, form::Velkecisla},
    {"Command8", "1.........X", " Veľká kvadrik ", 255, 0, 0, 2640, form::Zatvorky},
    {"Command9", "1..........?", " Logická kvadrik ", 255, 192, 192, 3120, form::Hadanka},
}};

// Vysvedcenie is not in the list, so the report card shown just before survives this unloading.
// The menu itself and the clock are both in the list.
const std::array<const char*, 9> Uvod::kReportUnloadOrder = {
    form::Velka, form::Nasobilka, form::Delenie, form::Mala,   form::Uvod,
    form::Velkecisla, form::Zatvorky, form::Hodiny, form::Hadanka};

namespace {

// A sample caption beside an exercise button, in twips. The height is fixed at 255 in
// createWindow.
struct SampleLabel {
    const char* control;
    const char* caption;
    int left, top, width;
};

// Each sample sits 120 twips below the top of its button, for example button 240 and label 360.
// The last three rows are wider, and Label7 starts 120 twips further left.
const SampleLabel kSamples[] = {
    {"Label2", "1+1 = ?  6 - 2 = ?...", 1440, 360, 1695},
    {"Label3", "10+25 = ?   37-15 = ?...", 1440, 840, 1695},
    {"Label4", "2 x 4 = ?   6 x 5 = ? ...", 1440, 1320, 1695},
    {"Label5", "4 : 2 = ?   8 : 4 = ?...", 1440, 1800, 1695},
    {"Label6", "1+1-2+8 - 11 = ?...", 1440, 2280, 1815},
    {"Label7", "(1+25) - (11-2) + 9 = ?...", 1320, 2760, 1935},
    {"Label8", "1 + ? = 5     12 - ? = 2...", 1440, 3240, 1695},
};

const char* const kReportCaption = "V Y S V E D Č E N I E";
const char* const kReportTooltip = " Zobrazí vysvedčenie ";
const char* const kCaption = "Kvadrik Menu";

// Default face of forms and controls.
QFont defaultFont() { return font(Face::SansSerif, 8.25); }

} // namespace

// A frameless top-level window. The background picture is loaded once, here, and may come back
// null.
UvodWindow::UvodWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    background_ = picture(QStringLiteral("uvod_background"));
}

// The white fill comes first, so a missing picture or one smaller than the window leaves white
// rather than stale pixels.
void UvodWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!background_.isNull())
        p.drawPixmap(0, 0, background_);
}

Uvod::Uvod() : Form(form::Uvod) {}

// Creates every child control. The window is fixed at 3720 x 4275 twips.
QWidget* Uvod::createWindow()
{
    auto* w = new UvodWindow;
    w->setObjectName(QStringLiteral("Uvod"));
    w->setWindowTitle(QString::fromUtf8(kCaption));
    w->setFixedSize(twips(3720), twips(4275));
    w->setFont(defaultFont());

    // Holds the last widget linked in the tab-order chain built below.
    QWidget* previous = nullptr;
    std::array<QPushButton*, 7> buttons{};
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const ExerciseButton& b = kButtons[i];
        auto* button = new QPushButton(QString::fromUtf8(b.caption), w);
        button->setObjectName(QString::fromUtf8(b.control));
        button->setToolTip(QString::fromUtf8(b.tooltip));
        button->setGeometry(twipsRect(360, b.top, 855, 375));
        setBackColor(button, rgb(b.r, b.g, b.b));
        // The target is a pointer into the static table, so it stays valid for as long as the
        // lambda lives.
        const char* target = b.opens;
        // Using the window as the connection's context ends the connection when the window is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, w, [this, target] { openExercise(target); });
        buttons[i] = button;
    }

    auto* report = new QPushButton(QString::fromUtf8(kReportCaption), w);
    report->setObjectName(QStringLiteral("Command6"));
    report->setToolTip(QString::fromUtf8(kReportTooltip));
    report->setGeometry(twipsRect(240, 3600, 3135, 375));
    QObject::connect(report, &QPushButton::clicked, w, [this] { Command6_Click(); });

    for (const SampleLabel& s : kSamples) {
        auto* label = new QLabel(QString::fromUtf8(s.caption), w);
        label->setObjectName(QString::fromUtf8(s.control));
        label->setGeometry(twipsRect(s.left, s.top, s.width, 255));
        // Label8 is centred and keeps its default background. Every other sample gets a white back
        // colour.
        if (QLatin1String(s.control) == QLatin1String("Label8")) {
            label->setAlignment(Qt::AlignCenter);
        } else {
            setBackColor(label, Qt::white);
        }
    }

    // Tab order: the four arithmetic buttons, the report card, then the three kvadrik buttons.
    QWidget* const order[] = {buttons[0], buttons[1], buttons[2], buttons[3], report, buttons[4], buttons[5],
                              buttons[6]};
    // Links each pair in order. The first pass only records the first widget, because there is
    // nothing to link it to yet.
    for (QWidget* next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
    // Buttons take presses themselves; labels must not pass theirs on to the drag.
    for (QLabel* label : w->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_NoMousePropagation);
    // The first exercise button starts with the keyboard focus.
    buttons[0]->setFocus();
    return w;
}

// Runs after the window exists. It centres the window using its fixed size, then applies the menu
// outline, then turns on dragging by the background.
void Uvod::onLoad()
{
    QWidget* w = window();
    w->move(centredPosition(w->size()));
    applyShape(w, uvodOutline());
    enableBackgroundDrag(w);
}

// Does nothing when the name has no factory. Otherwise the target is shown before the menu is
// unloaded and released, so there is never a moment with no window.
void Uvod::openExercise(const char* formName)
{
    // A form nobody registered would leave the child with no window at all: stay on the menu.
    if (!forms().isRegistered(formName))
        return;
    forms().show(formName);
    forms().unload(name());
    forms().release(name());
}

// The report card is shown first, and only then are the listed forms unloaded, including this
// menu.
void Uvod::Command6_Click()
{
    forms().show(form::Vysvedcenie);
    for (const char* formName : kReportUnloadOrder)
        forms().unload(formName);
}

} // namespace kv::frame
