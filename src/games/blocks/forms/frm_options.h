#pragma once
// The falling-blocks options dialog "frmOptions": starting level, filled rows and sound. Modal over
// the game window; it closes only through its two buttons and is hidden, not unloaded, by them.
#include "platform/forms.h"

#include <QPointer>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace kv::blocks {

class FrmOptions : public Form {
public:
    FrmOptions();

    // Fills the dialog from the options and shows it modally over `game`.
    void showFor(QWidget* game);

    void txtStartingLevel_LostFocus();
    void cmdOk_Click();
    void Command1_Click(); // "Zrušiť"

    QLineEdit* txtStartingLevel() const { return txtStartingLevel_; }
    QCheckBox* chkFillLines() const { return chkFillLines_; }
    QCheckBox* chkPlaySounds() const { return chkPlaySounds_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* command1() const { return command1_; }

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;
    // No close box: a close request of the window system does nothing.
    void closeRequested() override {}

private:
    void fill();
    void close();

    QPointer<QDialog> window_;
    QPointer<QWidget> game_;
    QLineEdit* txtStartingLevel_ = nullptr;
    QCheckBox* chkFillLines_ = nullptr;
    QCheckBox* chkPlaySounds_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* command1_ = nullptr;
    bool checking_ = false;
    bool swallowPress_ = false;
};

} // namespace kv::blocks
