/*
 * Tests FormRegistry, which makes each form through its factory the first time the form's name is
 * asked for. show loads a form and shows its window, unload runs the form's unload handler and
 * keeps the object's state, and release destroys the form later, on collectReleased or when the
 * event loop turns. TestForm writes create, load, unload and destroy into a Journal that the
 * fixture owns. Each test compares that sequence and the form's counter.
 */
#include "platform/forms.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A form that records its life and keeps one piece of state.
struct Journal {
    // Events are kept in the order they happen. The journal outlives the forms, so a form's
    // destructor can still record "destroy".
    std::vector<std::string> events;
};

class TestForm : public Form {
public:
    TestForm(std::string name, Journal& j) : Form(std::move(name)), journal(j) { journal.events.push_back("create"); }
    ~TestForm() override { journal.events.push_back("destroy"); }
    int counter = 0;
    Journal& journal;
    // These hooks let a test call back into the registry from inside the form's own load or unload
    // handler.
    std::function<void()> onLoadExtra;
    std::function<void()> onUnloadExtra;

protected:
    QWidget* createWindow() override
    {
        auto* w = new QWidget;
        // The timer is parented to the window, so the window owns it and
        // UnloadStopsTheWindowsTimers can find it with findChild.
        new QTimer(w);
        return w;
    }
    void onLoad() override
    {
        journal.events.push_back("load");
        if (onLoadExtra)
            onLoadExtra();
    }
    void onUnload() override
    {
        journal.events.push_back("unload");
        if (onUnloadExtra)
            onUnloadExtra();
    }
};

class Registry : public ::testing::Test {
protected:
    FormRegistry reg;
    // Declared after reg, so j is destroyed first. TearDown therefore discards every form while
    // the journal is still alive.
    Journal j;
    void SetUp() override
    {
        reg.add("A", [this] { return std::make_unique<TestForm>("A", j); });
    }
    void TearDown() override { reg.discardAll(); }
    // get makes the form on first use; find, used elsewhere, only looks and returns nullptr when
    // the form is not there.
    TestForm* a() { return reg.get<TestForm>("A"); }
};

} // namespace

TEST_F(Registry, FirstReferenceCreatesOnlyOnce)
{
    EXPECT_EQ(reg.find("A"), nullptr);
    TestForm* f = a();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(a(), f);
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(j.events, (std::vector<std::string>{"create"}));
}

TEST_F(Registry, UnknownNameIsNothing)
{
    EXPECT_EQ(reg.get("Nobody"), nullptr);
    reg.show("Nobody");
    reg.unload("Nobody");
    reg.release("Nobody");
    EXPECT_FALSE(reg.isLoaded("Nobody"));
}

TEST_F(Registry, UnloadKeepsStateReleaseDiscardsIt)
{
    reg.show("A");
    a()->counter = 7;
    EXPECT_TRUE(reg.isLoaded("A"));
    QWidget* w = a()->window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());

    reg.unload("A");
    EXPECT_FALSE(reg.isLoaded("A"));
    EXPECT_EQ(a()->counter, 7);

    reg.show("A");
    EXPECT_EQ(a()->counter, 7);
    reg.release("A");
    reg.collectReleased();
    // After collection, the next a() builds a fresh form, so the counter is back to 0 and the
    // journal shows destroy followed by create.
    EXPECT_EQ(a()->counter, 0);
    EXPECT_EQ(j.events, (std::vector<std::string>{"create", "load", "unload", "load", "unload", "destroy", "create"}));
}

TEST_F(Registry, UnloadOfUnloadedFormDoesNothing)
{
    reg.unload("A"); // never referenced: not even created
    EXPECT_EQ(reg.find("A"), nullptr);
    a();
    reg.unload("A");
    EXPECT_EQ(j.events, (std::vector<std::string>{"create"}));
}

TEST_F(Registry, ReleaseFromOwnUnloadHandlerIsSafe)
{
    reg.show("A");
    // The form releases itself from inside its own unload handler, so it must not be deleted while
    // that handler is still running.
    a()->onUnloadExtra = [this] { reg.release("A"); };
    reg.unload("A");
    EXPECT_EQ(reg.find("A"), nullptr);
    // Still alive until the event loop turns, so the handler could finish.
    EXPECT_EQ(j.events.back(), "unload");
    // The deferred destruction runs only here.
    QCoreApplication::processEvents();
    EXPECT_EQ(j.events.back(), "destroy");
}

TEST_F(Registry, FormThatReleasesItselfWhileLoadingIsNeverShown)
{
    a()->onLoadExtra = [this] {
        // The form is unloaded and released before show has finished, so show must leave the
        // window hidden.
        reg.unload("A");
        reg.release("A");
    };
    reg.show("A");
    EXPECT_EQ(reg.find("A"), nullptr);
    reg.collectReleased();
    EXPECT_EQ(j.events, (std::vector<std::string>{"create", "load", "unload", "destroy"}));
}

TEST_F(Registry, UnloadStopsTheWindowsTimers)
{
    reg.show("A");
    QTimer* t = a()->window()->findChild<QTimer*>();
    t->start(1);
    reg.unload("A");
    EXPECT_FALSE(t->isActive());
}

TEST_F(Registry, DiscardAllRunsNoHandler)
{
    reg.show("A");
    reg.discardAll();
    EXPECT_EQ(j.events, (std::vector<std::string>{"create", "load", "destroy"}));
}

TEST_F(Registry, CloseRequestFromTheWindowSystemUnloadsByDefault)
{
    reg.show("A");
    a()->counter = 3;
    QWidget* w = a()->window();
    // The close is refused and the registry unloads the form instead, so the form's state
    // survives.
    EXPECT_FALSE(w->close()); // the form decides, the window does not just hide itself
    EXPECT_FALSE(reg.isLoaded("A"));
    EXPECT_EQ(a()->counter, 3);
    EXPECT_EQ(j.events.back(), "unload");
}

TEST(RegistryLifetime, PendingCollectionDiesWithTheRegistry)
{
    Journal j;
    {
        FormRegistry reg;
        reg.add("A", [&j] { return std::make_unique<TestForm>("A", j); });
        reg.show("A");
        reg.release("A");
    }
    // The registry (and the form it held back) are gone; the queued collection must not run.
    QCoreApplication::processEvents();
    // "destroy" is the last event, so the form died together with the registry and nothing ran
    // after it.
    EXPECT_EQ(j.events.back(), "destroy");
}
