#pragma once
// A clean form registry with the exercise windows and recording stand-ins for the windows they open
// (clock, menu, reward games), and helpers that answer through real key events.
#include "exercises/forms/exercise_form.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "support/recording_form.h"

#include <QLabel>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace six {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registry with nothing but the exercise windows, the clock and the menu.
    static void freshRegistry();
    kv::exercises::ExerciseForm* open(const std::string& name);
    QLabel* labelNamed(const QString& name) const;
    template <class T> T* child(const QString& name) const
    {
        return form->window()->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    // Types the text into box k with key events, then presses Enter there.
    void answer(int k, const QString& typed);
    // The expected answer of row k worked out from what the row shows.
    long shownAnswer(int k) const;
    // Answers every row right, row 1 to row 9.
    void answerRoundRight();

    kv::ScriptedDialogs dialogs;
    kv::exercises::ExerciseForm* form = nullptr;
};

// Left-to-right sum of a problem text: numbers, "+", "-", brackets and blanks.
long evaluate(const std::string& text);

} // namespace six
