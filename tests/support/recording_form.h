#pragma once
// The one stand-in form of the window tests: an empty window that records what it goes through,
// for the forms a window under test opens, unloads or releases (the clock, the menu, reward games).
#include "platform/forms.h"

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// What every stand-in went through, in order: "load Hodiny", "unload Hodiny", "destroy Hodiny".
inline std::vector<std::string>& formJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

class RecordingForm : public Form {
public:
    explicit RecordingForm(std::string formName) : Form(std::move(formName)) {}
    ~RecordingForm() override { formJournal().push_back("destroy " + name()); }

    // Loads of this instance.
    int loads = 0;

protected:
    QWidget* createWindow() override { return new QWidget; }
    void onLoad() override
    {
        ++loads;
        formJournal().push_back("load " + name());
    }
    void onUnload() override { formJournal().push_back("unload " + name()); }
};

// Registers a stand-in under the name.
inline void addRecordingForm(const std::string& formName)
{
    forms().add(formName, [formName] { return std::make_unique<RecordingForm>(formName); });
}

// The stand-in's instance if it exists.
inline RecordingForm* recordingForm(const std::string& formName)
{
    return dynamic_cast<RecordingForm*>(forms().find(formName));
}

} // namespace kv::test
