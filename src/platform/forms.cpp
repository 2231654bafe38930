#include "forms.h"

#include "keys.h"
#include "tick_driver.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <vector>

namespace kv {

// Every close request of the window system goes to the form instead of hiding the window
// behind the registry's back.
class CloseGuard : public QObject {
public:
    CloseGuard(Form* form, QWidget* window) : QObject(window), form_(form) {}
    // The form let its window go (unload): the window may outlive the form until it is deleted.
    void detach() { form_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!form_) {
            if (event->type() == QEvent::Close)
                event->ignore();
            return event->type() == QEvent::Close;
        }
        if (event->type() == QEvent::WindowStateChange && watched == form_->window()) {
            const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
            const bool is = form_->window()->windowState() & Qt::WindowMinimized;
            if (was != is)
                form_->onMinimisedChanged(is);
            return false;
        }
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        form_->closeRequested();
        return true;
    }

private:
    Form* form_;
};

// Follows which window of the program has the focus, to tell a form when it is activated coming
// from another of the program's windows. A window's "root" is the window it belongs to: a message
// box or dialog owned by a form's window counts as that window.
class ActivationTracker : public QObject {
public:
    static ActivationTracker& instance()
    {
        static QPointer<ActivationTracker> tracker;
        if (!tracker)
            tracker = new ActivationTracker(qApp);
        return *tracker;
    }

    void add(Form* f)
    {
        if (std::find(forms_.begin(), forms_.end(), f) == forms_.end())
            forms_.push_back(f);
    }
    void remove(Form* f) { forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end()); }

private:
    explicit ActivationTracker(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationTracker::focusChanged);
        if (QWindow* w = QGuiApplication::focusWindow())
            lastRoot_ = rootOf(w);
    }

    static const void* rootOf(QWindow* w)
    {
        while (w && w->transientParent())
            w = w->transientParent();
        return w;
    }

    void focusChanged(QWindow* w)
    {
        if (!w)
            return; // another application, or nothing: the next activation tells where it came from
        const void* root = rootOf(w);
        const bool fromElsewhere = root != lastRoot_;
        lastRoot_ = root;
        if (!fromElsewhere)
            return;
        for (Form* f : forms_) {
            QWidget* fw = f->window();
            if (fw && fw->windowHandle() == w) {
                QPointer<QWidget> guard(fw);
                // After the event that activated the window, and only if the form is still there.
                QTimer::singleShot(0, fw, [this, f, guard] {
                    if (guard && std::find(forms_.begin(), forms_.end(), f) != forms_.end() && f->window() == guard)
                        f->onActivatedFromProgram();
                });
                return;
            }
        }
    }

    std::vector<Form*> forms_;
    const void* lastRoot_ = nullptr; // compared only, never followed
};

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form()
{
    if (QCoreApplication::instance())
        ActivationTracker::instance().remove(this);
    // A form discarded with its window loaded (program end): what in the window calls back into the
    // form lets go first, without calling it, since the parts of the form made by its subclass are
    // already gone.
    if (window_) {
        for (TickDriver* d : window_->findChildren<TickDriver*>())
            d->detach();
        for (KeyAdapter* k : window_->findChildren<KeyAdapter*>())
            k->detach(false);
        if (guard_)
            guard_->detach();
    }
    // A discarded form that is still loaded loses its window without its unload handler. Forms are
    // destroyed only from the event loop or at program end, never inside their own handlers.
    delete window_;
}

void Form::load()
{
    if (window_)
        return;
    window_ = createWindow();
    if (!window_)
        return;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    guard_ = new CloseGuard(this, window_);
    window_->installEventFilter(guard_);
    ActivationTracker::instance().add(this);
    onLoad();
}

void Form::showModal(QWidget* owner)
{
    load();
    if (!window_)
        return;
    // Owned for stacking and activation only: the owner's unload must not take this window along.
    if (owner && owner->window() != window_) {
        window_->winId();
        owner->window()->winId();
        window_->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    window_->setWindowModality(Qt::ApplicationModal);
    showWindow(window_);
}

void Form::hide()
{
    if (window_)
        window_->hide();
}

void Form::show()
{
    load();
    if (window_)
        showWindow(window_);
}

void Form::showWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void Form::unload()
{
    if (!window_ || unloading_)
        return;
    unloading_ = true;
    onUnload();
    ActivationTracker::instance().remove(this);
    QWidget* w = window_;
    window_ = nullptr;
    // Nothing of the old window may fire once it is unloaded: stop its timers before it goes.
    for (QTimer* t : w->findChildren<QTimer*>())
        t->stop();
    w->hide();
    // The window is deleted later, possibly after this form: whatever in it calls back into the
    // form (the close guard, a game's tick driver and key adapter) lets go of it now.
    for (TickDriver* d : w->findChildren<TickDriver*>())
        d->detach();
    for (KeyAdapter* k : w->findChildren<KeyAdapter*>())
        k->detach();
    guard_->detach();
    guard_ = nullptr;
    w->deleteLater();
    windowDestroyed();
    unloading_ = false;
}

FormRegistry::FormRegistry() : timerContext_(std::make_unique<QObject>()) {}
FormRegistry::~FormRegistry() = default;

void FormRegistry::add(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }

bool FormRegistry::isRegistered(const std::string& name) const { return factories_.count(name) != 0; }

Form* FormRegistry::get(const std::string& name)
{
    if (auto it = instances_.find(name); it != instances_.end())
        return it->second.get();
    auto factory = factories_.find(name);
    if (factory == factories_.end())
        return nullptr;
    std::unique_ptr<Form> form = factory->second();
    Form* raw = form.get();
    if (form)
        instances_[name] = std::move(form);
    return raw;
}

Form* FormRegistry::find(const std::string& name) const
{
    auto it = instances_.find(name);
    return it == instances_.end() ? nullptr : it->second.get();
}

bool FormRegistry::isLoaded(const std::string& name) const
{
    const Form* f = find(name);
    return f && f->isLoaded();
}

void FormRegistry::show(const std::string& name)
{
    if (Form* f = get(name))
        f->show();
}

void FormRegistry::unload(const std::string& name)
{
    if (Form* f = find(name))
        f->unload();
}

void FormRegistry::release(const std::string& name)
{
    auto it = instances_.find(name);
    if (it == instances_.end())
        return;
    std::unique_ptr<Form> form = std::move(it->second);
    instances_.erase(it);
    form->unload();
    // The caller may be one of this form's own handlers: destroy it after the current event.
    released_.push_back(std::move(form));
    if (!collectScheduled_ && QCoreApplication::instance()) {
        collectScheduled_ = true;
        QTimer::singleShot(0, timerContext_.get(), [this] { collectReleased(); });
    }
}

void FormRegistry::collectReleased()
{
    collectScheduled_ = false;
    released_.clear();
}

void FormRegistry::discardAll()
{
    instances_.clear();
    released_.clear();
}

void FormRegistry::reset()
{
    discardAll();
    factories_.clear();
}

FormRegistry& forms()
{
    // Never destroyed by the C++ runtime: when the process ends through exit() (Qt calls it on a
    // lost X connection) Qt is already gone by then, and deleting the windows would crash.
    // main() discards every form while the application still exists.
    static FormRegistry* registry = new FormRegistry;
    return *registry;
}

} // namespace kv
