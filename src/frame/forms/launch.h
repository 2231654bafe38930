#pragma once
// The start-up form: measures the desktop, recommends 1024 x 768, opens the main menu. Never seen.
#include "platform/forms.h"

#include <QString>
#include <cstdint>

namespace kv::frame {

// The desktop size measured at start-up (pixels).
struct Dektop {
    static inline std::int32_t DesktopWidth = 0;
    static inline std::int32_t DesktopHeight = 0;
    static void GetDesktopSize();
};

// The recommendation shown when the desktop is not 1024 pixels wide.
QString displayMessage(std::int32_t width, std::int32_t height);

class FrmLaunch : public Form {
public:
    FrmLaunch();

protected:
    QWidget* createWindow() override;
    void onLoad() override;
};

} // namespace kv::frame
