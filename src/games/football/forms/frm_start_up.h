#pragma once
// frmStartUp: the football start window. The keys of both games, a "Hra" button for two players
// and one for a game against the computer, and the KONIEC picture that closes the window.
#include "platform/forms.h"

class QPushButton;

namespace kv::football {

class FrmStartUp : public Form {
public:
    FrmStartUp();

    // Event handlers.
    void cmd1Player_Click();
    void cmd2Player_Click();
    void imgEnd_Click();

protected:
    QWidget* createWindow() override;
    void onLoad() override;
    void windowDestroyed() override;
    void closeRequested() override;

private:
    QPushButton* cmd1Player_ = nullptr;
};

} // namespace kv::football
