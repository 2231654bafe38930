/*
 * Builds and runs the exercise window. createWindow lays out the page from the configuration's row
 * and foot layouts, and onLoad positions and shapes it, loads the rules, fills the problems and
 * starts the animation timer. From then on the controls route everything through ExerciseRules:
 * Enter in an answer box asks the rules for a verdict, locks the box and shows a tick or cross
 * with the counts. A key release in the last box regrades, and once that box is locked it starts
 * Timer1, which clears the page for a new round. HandlerScope and roundDue_ hold that round back
 * while a handler, its message box or a held button is active. Control pointers live in arrays
 * indexed by the template's numbering and are nulled in windowDestroyed, so handlers check window_
 * again after any message box.
 */
#include "exercises/forms/exercise_form.h"

#include "platform/dialogs.h"
#include "platform/form_names.h"
#include "platform/numtext.h"
#include "platform/shaped.h"
#include "platform/ui.h"

#include "frame/core/outlines.h"
#include "platform/ani/ani.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <filesystem>

namespace kv::exercises {

namespace {

// What the child reads.
const QString kCaption = QStringLiteral("Malá Kvadrik");
const QString kEmptyPrompt =
    QStringLiteral("Okienko nesmie byť prázdne, alebo obsahovať TEXT!\r\n Vždy zadajte číslo - prosím");
const QString kEmptyTitle = QStringLiteral("Chyba - nebolo zadané číslo");
const QString kNoRightPrompt = QStringLiteral("Miláčik, doposiaľ si nevypočítal jediný príklad správne. \r\n"
                                              "Je to náhoda, však?\r\n"
                                              "Sústreď sa - ideme znova...");
const QString kNoRightTitle = QStringLiteral("Kvadrik pre najmenších");
// Tooltips of the new-problems and back buttons, padded with spaces like the reward and grade
// tips.
const QString kNewProblemsTip = QStringLiteral(" Nové príklady ");
const QString kBackTip = QStringLiteral(" Návrat do MENU ");

// Style flags of the two message boxes; the no-right-answer box also asks to come to the
// foreground.
constexpr int kEmptyStyle = vbInformation;
constexpr int kNoRightStyle = vbInformation | vbMsgBoxSetForeground;

// Window: client area and background picture.
constexpr int kWindowWidth = 8040;
// Both window sizes are in twips; createWindow passes them through twips() before fixing the pixel
// size.
constexpr int kWindowHeight = 7515;
// Back colour of the new-problems and back buttons.
const QColor kButtonGrey(224, 224, 224);

// Turns a layout Place, kept in twips, into the rectangle a widget's geometry takes.
QRect rectOf(const Place& p) { return twipsRect(p.left, p.top, p.width, p.height); }

// Line helpers: every coordinate is given in twips and converted on its own, so the layout numbers
// can be used as they stand.
QLine hLine(int x1, int x2, int y) { return QLine(twips(x1), twips(y), twips(x2), twips(y)); }
QLine vLine(int x, int y1, int y2) { return QLine(twips(x), twips(y1), twips(x), twips(y2)); }

// An answer box. A key release counts only when its press arrived here too: the Enter that closes
// a message box must not answer the box that has the focus afterwards.
class AnswerBox : public QLineEdit {
public:
    // keyUp_ gets true for Return/Enter and false for any other key; the form binds it to
    // TextKeyUp with the box's row.
    AnswerBox(QWidget* parent, std::function<void(bool enter)> keyUp) : QLineEdit(parent), keyUp_(std::move(keyUp)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Auto-repeated presses are skipped, so a held key is recorded once.
        if (!e->isAutoRepeat())
            pressed_.insert(e->key());
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QLineEdit::keyReleaseEvent(e);
        // QSet::remove returns false for a key whose press was not recorded here, for example an
        // Enter pressed in a message box and released after the focus came back, so that release
        // is dropped.
        if (e->isAutoRepeat() || !pressed_.remove(e->key()))
            return;
        keyUp_(e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        // Presses seen before the focus left cannot be paired any more: their releases arrive
        // elsewhere, and a later release here must not match a stale press.
        pressed_.clear();
        QLineEdit::focusOutEvent(e);
    }

private:
    std::function<void(bool)> keyUp_;
    QSet<int> pressed_;
};

} // namespace

// The page: background picture plus the lines drawn on it (equals signs, frames), so that a press
// on any of them moves the window like the rest of the page.
class ExerciseForm::Window : public QWidget {
public:
    // The background picture is loaded once; when it is missing, paintEvent shows only white and
    // the lines.
    explicit Window(std::vector<QLine> lines)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), lines_(std::move(lines)),
          background_(kv::picture(QStringLiteral("kniha_background")))
    {
        // paintEvent fills every pixel itself, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        // Clipping to the damaged region keeps small repaints from redrawing the whole page.
        p.setClipRegion(e->region());
        p.fillRect(rect(), Qt::white);
        if (!background_.isNull())
            p.drawPixmap(0, 0, background_);
        p.setPen(QPen(Qt::black, 1));
        p.drawLines(lines_.data(), int(lines_.size()));
    }

private:
    std::vector<QLine> lines_;
    QPixmap background_;
};

// Keeps Timer1 from starting a round while a handler (or its message box) is still running; the
// round it asked for follows as soon as the handler is done (or, with a button held down by then,
// at the timer's next turn after the release).
struct ExerciseForm::HandlerScope {
    // Scopes nest: only the outermost one, when the depth comes back to zero, may run the deferred
    // round.
    explicit HandlerScope(ExerciseForm& f) : form(f) { ++form.handlerDepth_; }
    ~HandlerScope()
    {
        // A deferred round runs here only while Timer1 is still active; if the handler stopped it
        // (ShowOpakuj already ran) the request is dropped. With a button held, roundDue_ stays set
        // and Timer1_Timer takes it up on a later tick.
        if (--form.handlerDepth_ == 0 && form.roundDue_ && !form.buttonHeld()) {
            form.roundDue_ = false;
            if (form.timer1_ && form.timer1_->isActive())
                form.ShowOpakuj();
        }
    }
    ExerciseForm& form;
};

// Row k stands at Tk = 360 + 600 (k - 1), so row 1 is at 360 and row 9 at 5160. Its labels are
// Label(4k-3), Label(4k-2) and Label(4k-1), so row 2 has Label5, Label6 and Label7, and Label(4k)
// stays free for the correction.
std::array<RowLayout, kRows> templateRows()
{
    std::array<RowLayout, kRows> rows;
    for (int k = 1; k <= kRows; ++k) {
        const int t = 360 + 600 * (k - 1);
        RowLayout& r = rows[k - 1];
        // Row 1's first operand is narrower (375) than the other rows' (495).
        r.first = {{1080, t, k == 1 ? 375 : 495, 375}, QStringLiteral("Label%1").arg(4 * k - 3)};
        r.op = {{1800, t, 375, 375}, QStringLiteral("Label%1").arg(4 * k - 2)};
        r.second = {{2640, t, 615, 375}, QStringLiteral("Label%1").arg(4 * k - 1)};
        r.equalsLeft = 3480;
        // Rows 1 and 2 have a taller answer box (390) than the rows below (360).
        r.box = {4560, t, 735, k <= 2 ? 390 : 360};
        // The marks are 32 pixels high; they stand a little above the row so that they centre on it.
        r.tick = {5280, t - 60, 480, 480};
        // The cross starts 120 twips left of the tick, so the two share most of their area;
        // showVerdict shows only one of them per answer.
        r.cross = {5160, t - 60, 480, 480};
        r.correction = {6000, t, 855, 375};
        r.correctionTick = {6720, t - 60, 480, 480};
    }
    return rows;
}

// Starts from the template and replaces only the problem labels; marks, boxes and corrections keep
// the template's places. Clearing op and second gives them zero width, so buildProblemLabels makes
// no label for them and applyProblems skips them.
std::array<RowLayout, kRows> wholeProblemRows(int left, int firstWidth, int width)
{
    std::array<RowLayout, kRows> rows = templateRows();
    for (int k = 1; k <= kRows; ++k) {
        RowLayout& r = rows[k - 1];
        r.first.place = {left, 360 + 600 * (k - 1), k == 1 ? firstWidth : width, 375};
        r.op = {};
        r.second = {};
    }
    return rows;
}

std::array<QColor, 5> templateGradeColours()
{
    return {rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 128), rgb(255, 128, 255), rgb(255, 0, 0)};
}

// rules_ is built from config_.rules after config_ has been moved in; this depends on config_
// being declared before rules_ in the class.
ExerciseForm::ExerciseForm(ExerciseConfig config)
    : Form(config.formName), config_(std::move(config)), rules_(config_.rules)
{}

ExerciseForm::~ExerciseForm() = default;

// All four accessors take the template's 1-based numbers and return null outside the range;
// labels_ and images_ leave index 0 unused, so label(0) and image(0) are null as well.
QLineEdit* ExerciseForm::answerBox(int row) const { return row >= 1 && row <= kRows ? boxes_[row - 1] : nullptr; }
QLabel* ExerciseForm::label(int n) const { return n >= 1 && n < int(labels_.size()) ? labels_[n] : nullptr; }
QLabel* ExerciseForm::image(int n) const { return n >= 1 && n < int(images_.size()) ? images_[n] : nullptr; }
QLabel* ExerciseForm::sumLabel(int row) const { return row >= 1 && row <= kRows ? sums_[row - 1] : nullptr; }

namespace {

// The lines drawn on the page: each row's equals sign, the frames round the two counts and the open
// frame round the new-problems and back buttons.
std::vector<QLine> pageLines(const std::array<RowLayout, kRows>& rows)
{
    std::vector<QLine> lines;
    for (const RowLayout& r : rows) {
        // The equals sign: two lines 240 long, 120 and 240 below the row's top.
        const int t = r.box.top;
        lines.push_back(hLine(r.equalsLeft, r.equalsLeft + 240, t + 120));
        lines.push_back(hLine(r.equalsLeft, r.equalsLeft + 240, t + 240));
    }
    // The frames round the right and wrong counts: 600 by 480 boxes at x 1200 and 2760, from y
    // 6840 to 7320, enclosing the count labels at 1320 and 2880.
    for (int left : {1200, 2760}) {
        lines.push_back(hLine(left, left + 600, 6840));
        lines.push_back(hLine(left, left + 600, 7320));
        lines.push_back(vLine(left, 6840, 7320));
        lines.push_back(vLine(left + 600, 6840, 7320));
    }
    // The open frame round the buttons: two sides from 6720 to 7320 and a bottom in two pieces,
    // 5880 to 6600 and 6840 to 7560, with a gap between them.
    lines.push_back(vLine(5880, 6720, 7320));
    lines.push_back(vLine(7560, 6720, 7320));
    lines.push_back(hLine(5880, 6600, 7320));
    lines.push_back(hLine(6840, 7560, 7320));
    return lines;
}

// Every label starts with a white back; buildFoot sets the colours of the counts and grade, and
// buildMarks turns the fill off for the corrections.
QLabel* makeLabel(QWidget* page, const Place& place, const QString& name, const QFont& f, Qt::Alignment align)
{
    auto* l = new QLabel(page);
    l->setObjectName(name);
    l->setGeometry(rectOf(place));
    l->setFont(f);
    l->setAlignment(align);
    setBackColor(l, Qt::white);
    return l;
}

// side is the icon's edge in pixels: 32 for the reward and new-problems buttons, 48 for back.
QPushButton* makeButton(QWidget* page, const Place& place, const QString& name, const QString& pictureName, int side,
                        const QColor& back, const QString& tip)
{
    auto* b = new QPushButton(page);
    b->setObjectName(name);
    b->setGeometry(rectOf(place));
    b->setIcon(QIcon(kv::picture(pictureName)));
    b->setIconSize(QSize(side, side));
    setBackColor(b, back);
    b->setToolTip(tip);
    return b;
}

} // namespace

QWidget* ExerciseForm::createWindow()
{
    // The lines are computed from the configured rows, so a form that moves its equals signs gets
    // them drawn where its rows put them.
    auto* w = new Window(pageLines(config_.rows));
    w->setObjectName(QString::fromStdString(config_.formName));
    w->setWindowTitle(kCaption);
    w->setFixedSize(twips(kWindowWidth), twips(kWindowHeight));

    // Labels first, marks over them, answer boxes on top: a mark that overlaps a box stays behind it.
    buildProblemLabels(w);
    buildMarks(w);
    buildFoot(w);
    buildAnswerBoxes(w);
    buildButtons(w);
    buildTimers(w);

    // window_ is set only after every template control exists, so addControls sees the whole page;
    // being a QPointer, it turns null when the window is deleted.
    window_ = w;
    // addControls is optional; an empty std::function is skipped.
    if (config_.addControls)
        config_.addControls(*this, w);
    return w;
}

void ExerciseForm::buildProblemLabels(QWidget* page)
{
    const QFont operandFont = kv::font(Face::SansSerif, 12);
    const QFont operatorFont = kv::font(Face::SansSerif, config_.operatorPoints, true);
    const QFont correctionFont = kv::font(Face::SansSerif, 12, true);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int k = 1; k <= kRows; ++k) {
        const RowLayout& r = config_.rows[k - 1];
        // An absent place (zero width) leaves its slot null, which applyProblems checks before
        // writing.
        if (r.first.place.present())
            labels_[4 * k - 3] = makeLabel(page, r.first.place, r.first.name, operandFont, left);
        if (r.op.place.present())
            labels_[4 * k - 2] = makeLabel(page, r.op.place, r.op.name, operatorFont, left);
        if (r.second.place.present())
            labels_[4 * k - 1] = makeLabel(page, r.second.place, r.second.name, operandFont, left);
        if (r.sum.place.present())
            sums_[k - 1] = makeLabel(page, r.sum.place, r.sum.name, operandFont, left);
        // Every row gets its correction label Label(4k), whatever its layout.
        labels_[4 * k] = makeLabel(page, r.correction, QStringLiteral("Label%1").arg(4 * k), correctionFont,
                                   Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Stores the picture in images_[n], so n is both the number in its name and its slot.
QLabel* ExerciseForm::makeImage(QWidget* page, int n, const Place& place, const QPixmap& pix, bool visible)
{
    auto* i = new QLabel(page);
    i->setObjectName(QStringLiteral("Image%1").arg(n));
    i->setGeometry(rectOf(place));
    i->setPixmap(pix);
    i->setVisible(visible);
    images_[n] = i;
    return i;
}

void ExerciseForm::buildMarks(QWidget* page)
{
    const QPixmap tick = kv::picture(QStringLiteral("tick"));
    const QPixmap cross = kv::picture(QStringLiteral("cross"));
    for (int k = 1; k <= kRows; ++k) {
        const RowLayout& r = config_.rows[k - 1];
        // Every row's marks start hidden; for nine rows that is Image1 to Image27, three per row.
        makeImage(page, 3 * k - 2, r.tick, tick, false);
        makeImage(page, 3 * k - 1, r.cross, cross, false);
        makeImage(page, 3 * k, r.correctionTick, tick, false);
        // The correction's last digit reaches under its tick: keep the digit readable on top.
        labels_[4 * k]->setAutoFillBackground(false);
        labels_[4 * k]->raise();
    }
}

void ExerciseForm::buildFoot(QWidget* page)
{
    const FootLayout& foot = config_.foot;
    // 8.25 and 27.75 are point sizes; the grade uses bold Courier and starts empty while the
    // counts start at 0.
    const QFont countFont = kv::font(Face::SansSerif, 8.25);
    QLabel* right = makeLabel(page, foot.rightCount, QStringLiteral("Label37"), countFont, Qt::AlignCenter);
    right->setText(QStringLiteral("0"));
    setForeColor(right, config_.rightText);
    right->setToolTip(config_.rightTip);
    labels_[37] = right;
    QLabel* wrong = makeLabel(page, foot.wrongCount, QStringLiteral("Label38"), countFont, Qt::AlignCenter);
    wrong->setText(QStringLiteral("0"));
    setForeColor(wrong, config_.wrongText);
    wrong->setToolTip(config_.wrongTip);
    labels_[38] = wrong;
    QLabel* grade =
        makeLabel(page, foot.grade, QStringLiteral("Label39"), kv::font(Face::Courier, 27.75, true), Qt::AlignCenter);
    setForeColor(grade, config_.gradeText);
    grade->setToolTip(config_.gradeTip);
    labels_[39] = grade;

    // Images 28 to 31 are the foot's fixed pictures beside the counts and stay visible; ShowOpakuj
    // hides only the row marks, so these are never touched.
    makeImage(page, 28, {1200, 6360, 480, 480}, kv::picture(QStringLiteral("face_smile")), true);
    makeImage(page, 29, {2760, 6360, 480, 480}, kv::picture(QStringLiteral("face_frown")), true);
    makeImage(page, 30, {720, 6840, 480, 480}, kv::picture(QStringLiteral("tick")), true);
    makeImage(page, 31, {3360, 6840, 480, 480}, kv::picture(QStringLiteral("cross")), true);

    // Timer3_Timer draws the frames into this widget.
    animation_ = new BookAnimation(page);
    animation_->setObjectName(QStringLiteral("Picture3"));
    animation_->setGeometry(rectOf(foot.animation));
}

void ExerciseForm::buildAnswerBoxes(QWidget* page)
{
    const QFont boxFont = kv::font(Face::SansSerif, 9.75, true);
    for (int k = 1; k <= kRows; ++k) {
        // Each callback captures its 1-based row, so box k reports TextKeyUp(k, enter).
        auto* box = new AnswerBox(page, [this, k](bool enter) { TextKeyUp(k, enter); });
        box->setObjectName(QStringLiteral("Text%1").arg(k));
        box->setGeometry(rectOf(config_.rows[k - 1].box));
        box->setFont(boxFont);
        box->setAlignment(Qt::AlignCenter);
        // At most seven characters can be typed.
        box->setMaxLength(7);
        // A locked box shows its answer in grey on the page, and lets the cross that overlaps its
        // right edge show through.
        QPalette pal = box->palette();
        pal.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        box->setPalette(pal);
        boxes_[k - 1] = box;
        // Tab moves through the boxes from top to bottom.
        if (k > 1)
            QWidget::setTabOrder(boxes_[k - 2], box);
    }
}

void ExerciseForm::buildButtons(QWidget* page)
{
    const FootLayout& foot = config_.foot;
    // Every form's reward button shows the template's one picture; its tooltip names the game.
    reward_ = makeButton(page, foot.reward, config_.names.reward, QStringLiteral("reward"), 32, config_.rewardBack,
                         config_.rewardTip);
    // Hidden until ShowVysvedcenie sets its visibility from the grading.
    reward_->setVisible(false);
    newProblems_ = makeButton(page, foot.newProblems, config_.names.newProblems, QStringLiteral("nove_priklady"), 32,
                              kButtonGrey, kNewProblemsTip);
    back_ = makeButton(page, foot.back, config_.names.back, QStringLiteral("navrat_menu"), 48, kButtonGrey, kBackTip);
    QObject::connect(reward_, &QPushButton::clicked, page, [this] { rewardClicked(); });
    QObject::connect(newProblems_, &QPushButton::clicked, page, [this] {
        // Run inside a HandlerScope like the other handlers, so the deferral logic counts this
        // click as a running handler.
        HandlerScope scope(*this);
        ShowOpakuj();
    });
    QObject::connect(back_, &QPushButton::clicked, page, [this] { backClicked(); });
}

void ExerciseForm::buildTimers(QWidget* page)
{
    timer1_ = new QTimer(page);
    timer1_->setObjectName(config_.names.nextRoundTimer);
    // Timer1 waits 3 s after the last box is locked before the next round; it keeps repeating
    // until ShowOpakuj stops it, while Timer3 ticks every 150 ms for the animation.
    timer1_->setInterval(3000);
    QObject::connect(timer1_, &QTimer::timeout, page, [this] { Timer1_Timer(); });
    timer3_ = new QTimer(page);
    timer3_->setObjectName(config_.names.animationTimer);
    timer3_->setInterval(150);
    QObject::connect(timer3_, &QTimer::timeout, page, [this] { Timer3_Timer(); });
}

void ExerciseForm::onLoad()
{
    QWidget* w = window_;
    w->move(centredPosition(w->size()));
    // Frames are decoded on each load and dropped again on unload.
    aniFrames_ = loadAnimation(config_.animationFile);
    // The window takes the book's outline as its shape, and a press on the background drags it,
    // which is why the painted lines belong to the background widget.
    applyShape(w, frame::knihaOutline());
    enableBackgroundDrag(w);
    // The rules must be loaded before applyProblems reads problem(k).
    rules_.load();
    applyProblems();
    boxes_[0]->setFocus();
    // Only Timer3 starts here; Timer1 waits until the last row has been answered.
    timer3_->start();
    // The Hodiny form is shown with this one and unloaded again in onUnload.
    kv::forms().show(form::Hodiny);
}

void ExerciseForm::onUnload()
{
    aniFrames_.clear();
    // Release on unload is optional per form; unloadReleases defaults to false.
    if (config_.unloadReleases)
        kv::forms().release(name());
    kv::forms().unload(form::Hodiny);
    if (config_.afterUnload)
        config_.afterUnload(*this);
}

// Runs when the window goes: each control pointer is nulled so handlers and accessors see the form
// as not loaded, and a deferred round is forgotten. handlerDepth_ is left alone, since scopes
// still on the stack will count it down.
void ExerciseForm::windowDestroyed()
{
    window_ = nullptr;
    boxes_.fill(nullptr);
    labels_.fill(nullptr);
    images_.fill(nullptr);
    sums_.fill(nullptr);
    reward_ = newProblems_ = back_ = nullptr;
    timer1_ = timer3_ = nullptr;
    animation_ = nullptr;
    roundDue_ = false;
}

// Copies the rules' current problems into whichever labels exist: whole-problem rows fill only the
// first label, and sums are written only where a form has them.
void ExerciseForm::applyProblems()
{
    for (int k = 1; k <= kRows; ++k) {
        const Problem& p = rules_.problem(k);
        if (QLabel* l = labels_[4 * k - 3])
            l->setText(QString::fromStdString(p.left));
        if (QLabel* l = labels_[4 * k - 2])
            l->setText(QString::fromStdString(p.op));
        if (QLabel* l = labels_[4 * k - 1])
            l->setText(QString::fromStdString(p.right));
        if (QLabel* l = sums_[k - 1])
            l->setText(QString::fromStdString(p.sum));
    }
}

// Does nothing once the first box is locked or the window is gone.
void ExerciseForm::ShowPrever()
{
    if (boxes_[0] && boxes_[0]->isEnabled())
        boxes_[0]->setFocus();
}

// Stops Timer1 and clears a deferred request first, so the round in progress cannot start another;
// then clears answers, marks and corrections, unlocks the boxes, and asks the rules for new
// problems before showing them.
void ExerciseForm::ShowOpakuj()
{
    if (!window_)
        return;
    timer1_->stop();
    roundDue_ = false;
    for (QLineEdit* box : boxes_)
        box->clear();
    // Only the row marks, Image1 to Image(3 kRows), are hidden.
    for (int n = 1; n <= 3 * kRows; ++n)
        images_[n]->hide();
    for (int k = 1; k <= kRows; ++k)
        labels_[4 * k]->clear();
    // setFrame(true) undoes the frameless look a locked box gets in TextKeyUp; the count and grade
    // labels are not cleared here.
    for (QLineEdit* box : boxes_) {
        box->setEnabled(true);
        box->setFrame(true);
    }
    rules_.newRound();
    applyProblems();
    boxes_[0]->setFocus();
}

// Runs on each paired key release in a box: Enter submits the row, and any key in the last row
// also regrades.
void ExerciseForm::TextKeyUp(int row, bool enter)
{
    if (!window_ || row < 1 || row > kRows)
        return;
    HandlerScope scope(*this);
    QLineEdit* box = boxes_[row - 1];
    if (enter) {
        // Taken before the lock: the text as typed, nothing trimmed.
        const std::string typed = box->text().toStdString();
        // When rules_.enter returns no verdict, the box is neither locked nor marked.
        if (std::optional<Verdict> v = rules_.enter(row, typed)) {
            // The focus goes to the box the rules name, or stays with the page: it is placed before
            // the lock, as Qt would otherwise hand it from the locked box to the next control (a
            // button that the next Space would press).
            if (v->focus)
                boxes_[*v->focus - 1]->setFocus();
            else if (window_->focusWidget() == box)
                window_->setFocus();
            box->setEnabled(false);
            box->setFrame(false);
            // An empty answer still locks the box, but the error box shows first; window_ is
            // checked after it because the window can be destroyed while the modal box runs.
            if (v->empty) {
                kv::dialogs().msgBox(kEmptyPrompt, kEmptyStyle, kEmptyTitle);
                if (!window_)
                    return;
            }
            showVerdict(row, *v);
        }
    }
    // Any key released in the last row, not only Enter, refreshes the grade.
    if (row == kRows) {
        ShowVysvedcenie();
        if (!window_)
            return;
        // Timer1 starts only once the last box is locked and only if it is not already running,
        // since starting a running QTimer would restart its 3 s wait.
        if (!boxes_[kRows - 1]->isEnabled() && !timer1_->isActive())
            timer1_->start();
    }
}

// A right answer shows the row's tick and updates the right count; a wrong one shows the cross,
// the rules' correction with its own tick, and the wrong count. Both counts are read back from the
// rules and formatted with kv::plain.
void ExerciseForm::showVerdict(int row, const Verdict& v)
{
    if (v.right) {
        labels_[37]->setText(QString::fromStdString(kv::plain(double(rules_.rightCount()))));
        images_[3 * row - 2]->show();
    } else {
        images_[3 * row - 1]->show();
        labels_[4 * row]->setText(QString::fromStdString(v.correction));
        images_[3 * row]->show();
        labels_[38]->setText(QString::fromStdString(kv::plain(double(rules_.wrongCount()))));
    }
}

void ExerciseForm::ShowVysvedcenie()
{
    if (!window_)
        return;
    // With encouragement set, only the message box shows; the grade label and the reward keep
    // their state.
    const Grading g = rules_.grade();
    if (g.encouragement) {
        kv::dialogs().msgBox(kNoRightPrompt, kNoRightStyle, kNoRightTitle);
        return;
    }
    // A grade outside 1 to 5 leaves the label as it was; grade 3, for example, gets
    // gradeColours[2], by default rgb(255, 255, 128).
    if (g.grade >= 1 && g.grade <= 5) {
        labels_[39]->setText(QString::number(g.grade));
        setBackColor(labels_[39], config_.gradeColours[g.grade - 1]);
    }
    reward_->setVisible(g.reward);
}

void ExerciseForm::Timer1_Timer()
{
    if (!window_)
        return;
    // A new round gives the first box the focus, and a button that loses the focus while it is held
    // down drops its click: the reward pressed just as the round came would open nothing. With a
    // button down the round waits for the timer's next turn after the release.
    if (handlerDepth_ > 0 || buttonHeld()) {
        roundDue_ = true;
        return;
    }
    // The round runs inside a scope, so nested handlers count as running while ShowOpakuj works.
    HandlerScope scope(*this);
    ShowOpakuj();
}

bool ExerciseForm::buttonHeld() const
{
    if (!window_)
        return false;
    // findChildren searches recursively, so buttons added through addControls count too.
    const QList<QAbstractButton*> buttons = window_->findChildren<QAbstractButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
}

void ExerciseForm::Timer3_Timer()
{
    if (!window_)
        return;
    // The rules choose the index; an index outside the loaded frames, or a frame that failed to
    // decode, is skipped and the canvas keeps its last picture.
    const int frame = rules_.nextAniFrame();
    if (frame >= 0 && frame < int(aniFrames_.size()) && !aniFrames_[frame].isNull())
        animation_->drawFrame(aniFrames_[frame]);
}

void ExerciseForm::rewardClicked()
{
    // An empty rewardForm makes the reward button do nothing.
    if (!config_.rewardForm.empty())
        kv::forms().show(config_.rewardForm);
}

// Order matters: the menu is shown before this form unloads, beforeBackUnload runs between the
// two, and release comes last, after unload().
void ExerciseForm::backClicked()
{
    kv::forms().show(form::Uvod);
    if (config_.beforeBackUnload)
        config_.beforeBackUnload(*this);
    unload();
    if (config_.backReleases)
        kv::forms().release(name());
}

BookAnimation::BookAnimation(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Makes the canvas at the widget's size when needed; on a resize the old picture is copied to the
// top-left of a new white image, so earlier frames survive. The cache is mutable because this
// accessor is const.
const QImage& BookAnimation::canvas() const
{
    if (canvas_.size() != size()) {
        QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        if (!canvas_.isNull()) {
            QPainter p(&canvas);
            p.drawImage(0, 0, canvas_);
        }
        canvas_ = std::move(canvas);
    }
    return canvas_;
}

void BookAnimation::drawFrame(const QImage& frame)
{
    // Through the frame's mask over what is there: transparent pixels leave the canvas alone.
    canvas();
    QPainter p(&canvas_);
    // Every frame is drawn scaled into the top-left 32 by 32 pixels, whatever the widget's size,
    // and only that area is repainted.
    const QRect target(0, 0, 32, 32);
    p.drawImage(target, frame);
    p.end();
    update(target);
}

void BookAnimation::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Copies just the exposed rectangle from the canvas.
    p.drawImage(e->rect(), canvas(), e->rect());
}

std::vector<QImage> loadAnimation(const QString& file)
{
    std::vector<QImage> frames;
    // A relative name is resolved through kv::dataFile; an absolute one is used as given.
    const QString path = QFileInfo(file).isAbsolute() ? file : kv::dataFile(file);
    const kv::AniResult result = kv::loadAni(std::filesystem::path(QFile::encodeName(path).toStdString()), 32);
    // A failed load returns an empty vector, so Timer3_Timer draws nothing.
    if (!result)
        return frames;
    // The window draws steps 0 .. 10.
    for (int n = 0; n < 11; ++n) {
        const kv::AniImage* img = result.cursor->step(n);
        if (!img || img->width <= 0 || img->height <= 0) {
            frames.emplace_back();
            continue;
        }
        QImage q(img->width, img->height, QImage::Format_ARGB32);
        // A failed copy also leaves a null image in its slot.
        if (!kv::copyToArgb32(*img, {q.bits(), std::size_t(q.sizeInBytes())}, std::size_t(q.bytesPerLine())))
            q = QImage();
        else
            q.convertTo(QImage::Format_ARGB32_Premultiplied); // the canvas's format: drawn as it is
        frames.push_back(std::move(q));
    }
    return frames;
}

} // namespace kv::exercises
