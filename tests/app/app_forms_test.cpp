// Every form a button of the program opens is one the program registers, so no button is left
// leading nowhere; the forms of games still being written are listed here until they land.
#include "app_forms.h"
#include "exercises/forms/register.h"
#include "frame/forms/uvod.h"
#include "platform/form_names.h"
#include "platform/forms.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Forms that a button names but that no subsystem registers yet: none, every game has landed. A
// game being written goes here until its form is registered.
const std::set<std::string> kNotBuiltYet = {};

struct Named {
    std::string button; // the form and button that name it
    std::string form;
};

// What the menu's buttons and each exercise window's reward button open.
std::vector<Named> formsNamedByButtons()
{
    std::vector<Named> named;
    for (const kv::frame::Uvod::ExerciseButton& b : kv::frame::Uvod::kButtons)
        named.push_back({std::string(kv::form::Uvod) + "." + b.control, b.opens});
    named.push_back({std::string(kv::form::Uvod) + ".Command6", kv::form::Vysvedcenie});
    for (const kv::exercises::ExerciseEntry& e : kv::exercises::exerciseEntries()) {
        const kv::exercises::ExerciseConfig c = e.config();
        named.push_back({std::string(e.formName) + "." + c.names.reward.toStdString(), c.rewardForm});
    }
    return named;
}

class AppForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::forms().reset();
        kv::registerAppForms();
    }
    void TearDown() override { kv::forms().reset(); }
};

} // namespace

TEST_F(AppForms, EveryFormAButtonOpensIsRegisteredOrListedAsNotBuiltYet)
{
    const std::vector<Named> named = formsNamedByButtons();
    ASSERT_EQ(named.size(), 15u); // seven exercises and the report card, seven rewards
    for (const Named& n : named) {
        EXPECT_FALSE(n.form.empty()) << n.button;
        EXPECT_TRUE(kv::forms().isRegistered(n.form) || kNotBuiltYet.count(n.form))
            << n.button << " opens \"" << n.form << "\", which nothing registers";
    }
}

TEST_F(AppForms, EachExerciseIsRegisteredUnderTheNameItsConfigurationGives)
{
    for (const kv::exercises::ExerciseEntry& e : kv::exercises::exerciseEntries()) {
        EXPECT_EQ(e.config().formName, e.formName);
        EXPECT_TRUE(kv::forms().isRegistered(e.formName)) << e.formName;
    }
}

TEST_F(AppForms, TheFrameAndTheNoughtsWindowAreRegistered)
{
    for (const char* name : {kv::form::frmLaunch, kv::form::Uvod, kv::form::Vysvedcenie, kv::form::Hodiny,
                             kv::form::Piskorky})
        EXPECT_TRUE(kv::forms().isRegistered(name)) << name;
}

TEST_F(AppForms, TheNotBuiltYetListNamesOnlyFormsOfTheGames)
{
    // Nothing of the frame, the exercises or the noughts may hide on the list.
    for (const char* name : {kv::form::frmLaunch, kv::form::Uvod, kv::form::Vysvedcenie, kv::form::Hodiny,
                             kv::form::Piskorky, kv::form::Delenie, kv::form::Hadanka, kv::form::Nasobilka,
                             kv::form::Mala, kv::form::Velka, kv::form::Velkecisla, kv::form::Zatvorky})
        EXPECT_EQ(kNotBuiltYet.count(name), 0u) << name;
}
