#pragma once
// Modal message box and input box. The program uses the real Qt dialogs; tests install a scripted
// service that records every call and answers from a queue.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kv {

// Style numbers: buttons + icon + flags, added together.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbMsgBoxSetForeground = 65536,
};

// Answers.
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the prompt with the buttons and icon of the style; blocks until answered.
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // Asks for a line of text; nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
};

// The service in use (the Qt one unless a test installed another).
Dialogs& dialogs();
// Installs a service (null: back to the Qt one); returns the previous one.
Dialogs* setDialogs(Dialogs* d);

// The real dialogs: QMessageBox / QInputDialog. An empty title shows the program's name.
class QtDialogs : public Dialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
};

// Records calls; answers from queues, or with the first button (OK / Yes) and the default text.
// Installs itself while alive.
class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        bool input = false;
        QString prompt;
        QString title;
        int style = 0;
        QString defaultText;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;

    void answer(int a) { answers_.push_back(a); }
    void answerInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }

    std::vector<Call> calls;
    // Optional hook run on each message box (e.g. to record what the windows show at that moment).
    std::function<void(const Call&)> onCall;

private:
    std::deque<int> answers_;
    std::deque<std::optional<QString>> inputs_;
    Dialogs* previous_ = nullptr;
};

} // namespace kv
