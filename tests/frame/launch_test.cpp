/*
 * Checks the start-up form: the screen-size text that displayMessage builds, that showing
 * frmLaunch raises a message only when the width is not 1024, whatever the height, and that the
 * menu form Uvod is loaded only after that message closes. The fixture registers the forms first.
 * Afterwards it resets the shared form set and the screen-size override, so nothing leaks into the
 * next test.
 */
#include "support/recording_form.h"
#include "frame/forms/launch.h"
#include "frame/forms/register.h"
#include "platform/form_names.h"
#include "platform/dialogs.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::frame;
using namespace kv::test;

namespace {

class Launch : public ::testing::Test {
protected:
    void SetUp() override { frame::registerForms(); }
    void TearDown() override
    {
        forms().reset();
        setScreenSizeOverride({});
    }
};

} // namespace

TEST(LaunchText, MessageHasLeadingBlanksAndCrLf)
{
    // A number that is not negative gets a leading blank, so 800 becomes " 800" and two spaces
    // follow "hodnotu" and "*". -5 keeps its sign in that place, which leaves a single space. CR
    // LF joins the two lines.
    EXPECT_EQ(displayMessage(800, 600),
              QString::fromUtf8("Váš monitor je teraz nastavený v grafickom zobrazení na hodnotu  800 *  600\r\n"
                                "Pre tento program odporúčam nastavenie na 1024 * 768"));
    EXPECT_TRUE(displayMessage(1280, 1024).contains(QString::fromUtf8("hodnotu  1280 *  1024\r\n")));
    EXPECT_TRUE(displayMessage(-5, 0).contains(QString::fromUtf8("hodnotu -5 *  0\r\n")));
}

TEST_F(Launch, OnlyTheWidthDecidesTheMessage)
{
    const struct { QSize screen; bool message; } cases[] = {
        {{1024, 768}, false}, {{1024, 600}, false}, {{800, 600}, true}, {{1280, 1024}, true},
        {{1, 1}, true}, {{7680, 4320}, true},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, so calls holds only this case's message.
        ScriptedDialogs script;
        setScreenSizeOverride(c.screen);
        forms().show(kv::form::frmLaunch);
        ASSERT_EQ(script.calls.size(), c.message ? 1u : 0u) << c.screen.width();
        if (c.message) {
            EXPECT_EQ(script.calls[0].style, 64);
            EXPECT_EQ(script.calls[0].title, QString::fromUtf8("Grafické nastavenie"));
            EXPECT_EQ(Dektop::DesktopWidth, c.screen.width());
            EXPECT_EQ(Dektop::DesktopHeight, c.screen.height());
        }
        // The menu is up and the start-up form is gone without ever being shown.
        EXPECT_TRUE(forms().isLoaded(kv::form::Uvod));
        // The launch form is released, not merely unloaded: find no longer knows it.
        EXPECT_EQ(forms().find(kv::form::frmLaunch), nullptr);
        forms().discardAll();
    }
}

TEST_F(Launch, MenuComesOnlyAfterTheMessageIsClosed)
{
    ScriptedDialogs script;
    // Starts true, so the test also fails if no message comes and onCall never runs.
    bool menuUpDuringMessage = true;
    script.onCall = [&](const ScriptedDialogs::Call&) { menuUpDuringMessage = forms().isLoaded(kv::form::Uvod); };
    setScreenSizeOverride({800, 600});
    forms().show(kv::form::frmLaunch);
    EXPECT_FALSE(menuUpDuringMessage);
    EXPECT_TRUE(forms().isLoaded(kv::form::Uvod));
}
