#pragma once

namespace kv::football {
// Adds the football windows to the form registry: frmStartUp, frmSelectPlayer, frmPlayer1 and
// frmPlayer2.
void registerForms();
} // namespace kv::football
