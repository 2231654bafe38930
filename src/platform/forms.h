#pragma once
// Form-instance registry. A form's instance (its state) and its window live apart: the first
// reference creates the instance, show() loads it (builds the window, runs the load handler),
// unload() runs the unload handler and destroys the window but keeps the state, release()
// discards the state so the next reference starts afresh. Every form exists at most once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace kv {

class CloseGuard;

class Form {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return window_ != nullptr; }
    QWidget* window() const { return window_; }

    // Builds the window and runs onLoad(); nothing when already loaded.
    void load();
    // Loads if needed and shows the window without blocking.
    void show();
    // Loads if needed and shows the window modally: every other window of the program stays
    // blocked until this one is hidden or unloaded. Returns at once; what the caller would do after
    // the modal showing belongs in this form's handlers. `owner` (may be null) stays below it.
    void showModal(QWidget* owner);
    // Hides the window without unloading it; show() brings it back as it was.
    void hide();
    // Runs onUnload(), stops the window's timers and destroys the window; nothing when not loaded.
    void unload();

protected:
    // The window with its controls. The form keeps pointers to the controls it needs.
    virtual QWidget* createWindow() = 0;
    // The load handler, after the window exists (not yet shown).
    virtual void onLoad() {}
    // The unload handler, while the window still exists.
    virtual void onUnload() {}
    // How the window is shown (maximised, normal ...).
    virtual void showWindow(QWidget* window);
    // Called after the window is gone: drop pointers to controls here.
    virtual void windowDestroyed() {}
    // The window system asks to close the window (Alt+F4, a close box): unload by default.
    virtual void closeRequested() { unload(); }
    // The window became the active window coming from another window of this program (or at its
    // first activation). Not called when the focus comes back from this form's own message box or
    // dialog, nor on a return from another application. Runs after the event that caused it.
    virtual void onActivatedFromProgram() {}
    // The window went from normal to minimised (true) or back (false); other resizes do not count.
    virtual void onMinimisedChanged(bool /*minimised*/) {}

private:
    friend class CloseGuard;
    friend class ActivationTracker;
    std::string name_;
    QWidget* window_ = nullptr;
    CloseGuard* guard_ = nullptr;
    bool unloading_ = false;
};

class FormRegistry {
public:
    FormRegistry();
    ~FormRegistry();

    using Factory = std::function<std::unique_ptr<Form>()>;

    // Names a form; its instance is created on first reference.
    void add(const std::string& name, Factory factory);
    bool isRegistered(const std::string& name) const;

    // The instance, created on first reference; nullptr for a name nobody registered.
    Form* get(const std::string& name);
    template <class T> T* get(const std::string& name) { return dynamic_cast<T*>(get(name)); }

    // The instance if it exists, without creating it.
    Form* find(const std::string& name) const;
    bool isLoaded(const std::string& name) const;

    // Shows the form without blocking; an unregistered name does nothing.
    void show(const std::string& name);
    // Unloads the form if it exists and is loaded; otherwise nothing.
    void unload(const std::string& name);
    // Discards the instance (unloading it first if loaded). Safe from inside the form's own handlers:
    // the object is destroyed once the current event has been handled.
    void release(const std::string& name);

    // Drops every instance without running any handler (program end).
    void discardAll();
    // discardAll() and forgets every name as well (tests).
    void reset();
    // Destroys instances released earlier (also done by the event loop).
    void collectReleased();

private:
    std::unique_ptr<QObject> timerContext_; // cancels a pending collection with the registry
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Form>> instances_;
    std::vector<std::unique_ptr<Form>> released_;
    bool collectScheduled_ = false;
};

// The program's one registry.
FormRegistry& forms();

} // namespace kv
