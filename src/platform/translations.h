#pragma once
// Qt's own Slovak translation for the standard dialogs (Áno, Nie, Zrušiť).

namespace kv {

// Loads Qt's Slovak catalogue into the application; false when it is not installed.
bool installSlovakTranslations();

} // namespace kv
