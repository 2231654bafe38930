#pragma once
// The main menu: seven exercise buttons with samples, and the report-card button.
#include "platform/forms.h"

#include <QPixmap>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace kv::frame {

// The menu's window: draws its background picture; everything else is child controls.
class UvodWindow : public QWidget {
public:
    UvodWindow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap background_;
};

class Uvod : public Form {
public:
    Uvod();

    // Exercise buttons and the form each one opens.
    struct ExerciseButton {
        const char* control;
        const char* caption;
        const char* tooltip;
        int r, g, b;
        int top;
        const char* opens;
    };
    static const std::array<ExerciseButton, 7> kButtons;
    // The forms the report-card button unloads, in this order.
    static const std::array<const char*, 9> kReportUnloadOrder;

    void openExercise(const char* formName);
    void Command6_Click();

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    // The menu has no way out but the report card: a close request changes nothing.
    void closeRequested() override {}
};

} // namespace kv::frame
