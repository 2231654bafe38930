#pragma once
// The exercise window: an open book with nine rows of problems, counts, a running grade, a book
// animation and three buttons. Every exercise form is this one class with its own configuration;
// the rules live in ExerciseRules, the window shows them.
#include "exercises/core/exercise_rules.h"
#include "platform/forms.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv::exercises {

class ExerciseForm;

// A rectangle in twips; a zero width means the control is not there.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool present() const { return width > 0; }
};

// One problem label: where it stands and what it is called.
struct LabelPlace {
    Place place;
    QString name;
};

// One row of the page. The marks keep their numbering (tick Image(3k-2), cross Image(3k-1), tick
// beside the correction Image(3k)) whatever the layout.
struct RowLayout {
    LabelPlace first;  // first operand (or the whole problem)
    LabelPlace op;     // operator
    LabelPlace second; // second operand
    LabelPlace sum;    // right-hand side after the equals sign (riddles)
    int equalsLeft = 3480;
    Place box; // answer box Textk
    Place tick;
    Place cross;
    Place correction; // Label(4k)
    Place correctionTick;
};

// The foot of the page.
struct FootLayout {
    Place rightCount{1320, 6960, 375, 255};
    Place wrongCount{2880, 6960, 375, 255};
    Place grade{1920, 6720, 735, 615};
    Place animation{3840, 6840, 735, 495};
    Place reward{4800, 6720, 615, 615};
    Place newProblems{6000, 6600, 615, 615};
    Place back{6840, 6600, 615, 615};
};

// Names of the controls that differ between forms.
struct ControlNames {
    QString reward = QStringLiteral("Command1");
    QString newProblems = QStringLiteral("Command2");
    QString back = QStringLiteral("Command3");
    QString nextRoundTimer = QStringLiteral("Timer1");
    QString animationTimer = QStringLiteral("Timer3");
};

// The template layout: operands, operator, equals sign, answer box and marks of row k at
// Tk = 360 + 600 (k - 1), the foot below.
std::array<RowLayout, kRows> templateRows();

// The template layout for problems that stand whole in one label from `left` (twips), as wide as
// `firstWidth` in row 1 and `width` below, with no operator or second operand.
std::array<RowLayout, kRows> wholeProblemRows(int left, int firstWidth, int width);

// The template's grade colours ("1" green ... "5" red).
std::array<QColor, 5> templateGradeColours();

struct ExerciseConfig {
    std::string formName; // the name in the form registry, e.g. "Delenie"
    RulesConfig rules;    // problems, percentage, result-store writer

    // Reward game.
    std::string rewardForm; // shown by the reward button
    QString rewardTip;
    QColor rewardBack = Qt::white;

    ControlNames names;

    // Back colours of the grade label for grades 1 .. 5.
    std::array<QColor, 5> gradeColours = templateGradeColours();
    QColor gradeText = Qt::black;
    QString gradeTip;
    QColor rightText{0, 128, 0};
    QColor wrongText{255, 0, 0};
    QString rightTip;
    QString wrongTip;

    double operatorPoints = 13.5; // the operator labels' font (bold)

    std::array<RowLayout, kRows> rows = templateRows();
    FootLayout foot;

    // The book animation's file; a bare name lies beside the program.
    QString animationFile = QStringLiteral("kniha.ANI");

    // Which of the unload handler and the back button discard the form's instance.
    bool unloadReleases = false;
    bool backReleases = true;

    // Form-specific additions: extra controls after the template's are built; extra steps at the end
    // of the unload handler; extra steps of the back button after the menu is shown.
    std::function<void(ExerciseForm&, QWidget* window)> addControls;
    std::function<void(ExerciseForm&)> afterUnload;
    std::function<void(ExerciseForm&)> beforeBackUnload;
};

class BookAnimation;

class ExerciseForm : public kv::Form {
public:
    explicit ExerciseForm(ExerciseConfig config);
    ~ExerciseForm() override;

    ExerciseRules& rules() { return rules_; }
    const ExerciseConfig& config() const { return config_; }

    // The form's public procedures.
    void ShowOpakuj();
    void ShowPrever();
    void ShowVysvedcenie();

    // Handlers, public so that tests can fire them without waiting for real time.
    void Timer1_Timer();
    void Timer3_Timer();
    // A key released in answer box `row` (1 .. 9) after being pressed there; `enter` for Return/Enter.
    void TextKeyUp(int row, bool enter);

    // Controls (null while the form is not loaded).
    QLineEdit* answerBox(int row) const;
    QLabel* label(int n) const;      // Label1 .. Label39 of the template numbering
    QLabel* image(int n) const;      // Image1 .. Image31
    QLabel* sumLabel(int row) const; // the right-hand side, where the form has one
    QPushButton* rewardButton() const { return reward_; }
    QPushButton* newProblemsButton() const { return newProblems_; }
    QPushButton* backButton() const { return back_; }
    QTimer* nextRoundTimer() const { return timer1_; }
    QTimer* animationTimer() const { return timer3_; }
    BookAnimation* animation() const { return animation_; }

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void onUnload() override;
    void windowDestroyed() override;
    // The book is left through its back button only: a close request changes nothing.
    void closeRequested() override {}

private:
    class Window;
    struct HandlerScope;

    // The window's controls, built in this order so that each lies over the ones before.
    void buildProblemLabels(QWidget* page);
    void buildMarks(QWidget* page);
    void buildFoot(QWidget* page);
    void buildAnswerBoxes(QWidget* page);
    void buildButtons(QWidget* page);
    void buildTimers(QWidget* page);
    QLabel* makeImage(QWidget* page, int n, const Place& place, const QPixmap& pix, bool visible);

    void applyProblems();
    void showVerdict(int row, const Verdict& v);
    // Whether a button of the window is held down (by the mouse or the Space key).
    bool buttonHeld() const;
    void rewardClicked();
    void backClicked();

    ExerciseConfig config_;
    ExerciseRules rules_;
    std::vector<QImage> aniFrames_; // steps of the animation, decoded at load

    QPointer<QWidget> window_;
    std::array<QLineEdit*, kRows> boxes_{};
    std::array<QLabel*, 40> labels_{}; // index = template label number
    std::array<QLabel*, 32> images_{}; // index = template image number
    std::array<QLabel*, kRows> sums_{};
    QPushButton* reward_ = nullptr;
    QPushButton* newProblems_ = nullptr;
    QPushButton* back_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer3_ = nullptr;
    BookAnimation* animation_ = nullptr;

    // Timer1 waits while a handler (and its message box) runs or a button is held down, then
    // catches up.
    int handlerDepth_ = 0;
    bool roundDue_ = false;
};

// The book animation's picture box: a white canvas that frames are drawn onto through their mask,
// never cleared between frames.
class BookAnimation : public QWidget {
public:
    explicit BookAnimation(QWidget* parent);
    void drawFrame(const QImage& frame);
    const QImage& canvas() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Made at the box's size when first needed; white until a frame is drawn.
    mutable QImage canvas_;
};

// Loads an animated-cursor file into the pictures of its steps (empty when the file is missing or
// malformed).
std::vector<QImage> loadAnimation(const QString& path);

} // namespace kv::exercises
