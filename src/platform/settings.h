#pragma once
// Per-application settings store: application, section, key, text value. Kept by QSettings in
// $XDG_CONFIG_HOME/Kvadrik/<application>.conf; every write reaches the disk at once.
#include <QString>

namespace kv {

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

} // namespace kv
