#include "forms.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace kv {

// Every close request of the window system goes to the form instead of hiding the window
// behind the registry's back.
class CloseGuard : public QObject {
public:
    CloseGuard(Form* form, QWidget* window) : QObject(window), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        form_->closeRequested();
        return true;
    }

private:
    Form* form_;
};

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form()
{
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
    window_->installEventFilter(new CloseGuard(this, window_));
    onLoad();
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
    QWidget* w = window_;
    window_ = nullptr;
    // Nothing of the old window may fire once it is unloaded: stop its timers before it goes.
    for (QTimer* t : w->findChildren<QTimer*>())
        t->stop();
    w->hide();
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
    static FormRegistry registry;
    return registry;
}

} // namespace kv
