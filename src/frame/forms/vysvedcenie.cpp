/*
 * Builds the report card from three twips tables: subject captions, grade labels and the
 * horizontal rules painted on the background. On load, the window is centred, shaped and made
 * draggable, and the grades are filled in from the result store. grades_ holds the seven grade
 * labels. createWindow fills it, ShowVysledok1 writes to it, and windowDestroyed clears it. OK, or
 * a close request, unloads and releases the form and then ends the program through a hook that
 * tests can replace.
 */
#include "frame/forms/vysvedcenie.h"

#include "frame/core/grades.h"
#include "frame/core/outlines.h"
#include "frame/core/result_store.h"
#include "platform/form_names.h"
#include "platform/shaped.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kv::frame {

namespace {

const char* const kCaption = "Vysvedčenie";
const char* const kOk = "OK";

// Geometry in twips. rightAligned is true only for Label2.
struct SubjectLabel {
    const char* control;
    const char* caption;
    int left, top, width, height;
    bool rightAligned;
};

// In twips.
const SubjectLabel kSubjects[] = {
    {"Label1", "Delenie  malých čísel", 240, 1080, 3495, 375, false},
    {"Label2", "Malé počty", 240, 1680, 3255, 615, true},
    {"Label4", "Veľké počty", 1560, 2160, 2175, 375, false},
    {"Label3", "Násobenie malých čísel", 240, 2760, 4215, 375, false},
    {"Label5", "Malá kvadrik", 240, 3360, 3255, 375, false},
    {"Label6", "Veľká kvadrik", 240, 4800, 3135, 495, false},
    {"Label13", "Logická kvadrik", 240, 5280, 3495, 495, false},
};

// Geometry in twips. The caption starts as "0" until the grades are set.
struct GradeLabel {
    const char* control;
    int left, top, width, height;
};

// In the order of Vysvedcenie::kGradeLabels.
const GradeLabel kGrades[] = {
    {"Label7", 3600, 1080, 855, 375},  // Delenie
    {"Label8", 3600, 1680, 855, 375},  // Mala
    {"Label9", 3600, 2760, 855, 375},  // Nasobilka
    {"Label10", 3600, 2160, 855, 495}, // Velka
    {"Label11", 3600, 3360, 855, 375}, // Velkecisla
    {"Label12", 3600, 4680, 855, 375}, // Zatvorky
    {"Label14", 3720, 5280, 615, 495}, // Hadanka
};

// A horizontal rule at height y, running from x1 to x2, in twips.
struct Rule {
    int y, x1, x2;
};

// Converted to pixels through twips() at each paint, not once.
const Rule kRules[] = {
    {1440, 240, 4560}, // Line1
    {2040, 1680, 4560}, // Line2
    {2520, 240, 4560}, // Line4
    {3120, 240, 4440}, // Line3
    {3720, 360, 4680}, // Line5
    {5160, 240, 4560}, // Line6
    {5640, 240, 4560}, // Line7
};

// A function-local static, built on first call and shared by setEndProgram and endProgram.
std::function<void()>& endHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// Passing an empty function restores the default, because endProgram tests the hook for emptiness.
void setEndProgram(std::function<void()> end) { endHook() = std::move(end); }

// With no hook installed, QCoreApplication::exit(0) makes the running event loop return status 0.
void endProgram()
{
    if (endHook())
        endHook()();
    else
        QCoreApplication::exit(0);
}

// Index i here, kGrades[i], grades_[i] and captions[i] in ShowVysledok1 all refer to the same
// store entry.
const std::array<const char*, 7> Vysvedcenie::kGradeLabels = {
    "Label7", "Label8", "Label9", "Label10", "Label11", "Label12", "Label14"};

VysvedcenieWindow::VysvedcenieWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    background_ = picture(QStringLiteral("vysvedcenie_background"));
}

// Draws the white fill, then the picture, then the seven rules in 1-pixel black on top of both.
void VysvedcenieWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!background_.isNull())
        p.drawPixmap(0, 0, background_);
    // The rules are part of the background: a press on them drags the window like the paper does.
    p.setPen(QPen(Qt::black, 1));
    for (const Rule& r : kRules)
        p.drawLine(twips(r.x1), twips(r.y), twips(r.x2), twips(r.y));
}

Vysvedcenie::Vysvedcenie() : Form(form::Vysvedcenie) {}

// The window is fixed at 5355 x 6870 twips. All children are created here, and the seven grade
// labels are kept in grades_.
QWidget* Vysvedcenie::createWindow()
{
    auto* w = new VysvedcenieWindow;
    w->setObjectName(QStringLiteral("Vysvedcenie"));
    w->setWindowTitle(QString::fromUtf8(kCaption));
    w->setFixedSize(twips(5355), twips(6870));
    w->setFont(font(Face::SansSerif, 8.25));

    const QColor blue = rgb(0, 0, 255);
    for (const SubjectLabel& s : kSubjects) {
        auto* label = new QLabel(QString::fromUtf8(s.caption), w);
        label->setObjectName(QString::fromUtf8(s.control));
        label->setGeometry(twipsRect(s.left, s.top, s.width, s.height));
        label->setFont(font(Face::SansSerif, 13.5, true, true));
        setForeColor(label, blue);
        label->setWordWrap(true);
        // Every subject label is top-aligned and wraps its words. Only Label2 is right-aligned.
        label->setAlignment((s.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }

    // Labels are stored in table order, so grades_[0] is the Delenie grade and grades_[6] is the
    // Hadanka grade.
    for (std::size_t i = 0; i < std::size(kGrades); ++i) {
        const GradeLabel& g = kGrades[i];
        auto* label = new QLabel(QStringLiteral("0"), w);
        label->setObjectName(QString::fromUtf8(g.control));
        label->setGeometry(twipsRect(g.left, g.top, g.width, g.height));
        label->setFont(font(Face::SansSerif, 17.25, true));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        grades_[i] = label;
    }
    // Labels take their own presses: a press on one starts no drag.
    for (QLabel* label : w->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_NoMousePropagation);

    auto* ok = new QPushButton(QString::fromUtf8(kOk), w);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(twipsRect(2400, 5880, 1455, 375));
    setBackColor(ok, Qt::white);
    QObject::connect(ok, &QPushButton::clicked, w, [this] { Command1_Click(); });
    ok->setFocus();
    return w;
}

// ShowVysledok1 runs last, once grades_ has been filled by createWindow.
void Vysvedcenie::onLoad()
{
    QWidget* w = window();
    w->move(centredPosition(w->size()));
    applyShape(w, vysvedcenieOutline());
    enableBackgroundDrag(w);
    ShowVysledok1();
}

// Clears the pointers so that a later ShowVysledok1 finds no window and returns early.
void Vysvedcenie::windowDestroyed() { grades_.fill(nullptr); }

void Vysvedcenie::ShowVysledok1()
{
    // All seven labels are created and cleared together, so checking the first one covers the
    // others.
    if (!grades_[0])
        return;
    const ResultStore& r = results();
    // Listed in the same order as kGrades.
    const std::string captions[7] = {
        reportCardGrade(r.VysledokDelenie),   reportCardGrade(r.VysledokMala),
        reportCardGrade(r.VysledokNasobilka), reportCardGrade(r.VysledokVelka),
        reportCardGrade(r.VysledokVelkecisla), reportCardGrade(r.VysledokZatvorky),
        reportCardGrade(r.VysledokHadanka),
    };
    for (std::size_t i = 0; i < grades_.size(); ++i)
        grades_[i]->setText(QString::fromStdString(captions[i]));
}

// Unloads the form, then releases it, then ends the program.
void Vysvedcenie::Command1_Click()
{
    forms().unload(name());
    forms().release(name());
    // Every other window goes with the program, without its unload handler. Settings already
    // written are on disk: each write is synced.
    endProgram();
}

} // namespace kv::frame
