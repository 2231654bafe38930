#pragma once
// The report card: the grade of each exercise set in this run, and the only way out of the program.
#include "platform/forms.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace kv::frame {

// How the program ends from the report card's OK. By default the event loop is left with status 0
// and main() then drops every form without its unload handler. Tests install their own; null
// restores the default.
void setEndProgram(std::function<void()> end);
void endProgram();

// The report card's window: draws the background picture and the rules; labels and the button are
// child controls.
class VysvedcenieWindow : public QWidget {
public:
    VysvedcenieWindow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap background_;
};

class Vysvedcenie : public Form {
public:
    Vysvedcenie();

    // Sets the seven grade labels from the result store.
    void ShowVysledok1();
    // OK: closes the report card and ends the program.
    void Command1_Click();

    // The grade label of each store entry, in the order the grades are set
    // (Delenie, Mala, Nasobilka, Velka, Velkecisla, Zatvorky, Hadanka).
    static const std::array<const char*, 7> kGradeLabels;

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;
    // Closing the report card is what OK does: the program ends.
    void closeRequested() override { Command1_Click(); }

private:
    std::array<QLabel*, 7> grades_{};
};

} // namespace kv::frame
