/*
 * Keeps one process-wide journal of "load <name>" and "unload <name>" lines. addRecordingForm
 * registers a factory under a name, so every form made from it appends to that journal when it is
 * loaded or unloaded.
 */
#pragma once
// Stand-in forms that only record when they are loaded and unloaded.
#include "platform/forms.h"

#include <QWidget>
#include <string>
#include <vector>

inline std::vector<std::string>& formJournal()
{
    // A function-local static shared by every test, so tests clear it themselves.
    static std::vector<std::string> journal;
    return journal;
}

class RecordingForm : public kv::Form {
public:
    using Form::Form;

protected:
    QWidget* createWindow() override { return new QWidget; }
    void onLoad() override { formJournal().push_back("load " + name()); }
    void onUnload() override { formJournal().push_back("unload " + name()); }
};

inline void addRecordingForm(const std::string& name)
{
    kv::forms().add(name, [name] { return std::make_unique<RecordingForm>(name); });
}
