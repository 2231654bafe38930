#include "settings.h"

#include <QSettings>

namespace kv {
namespace {


QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    QSettings s(QStringLiteral("Kvadrik"), application);
    const QVariant v = s.value(path(section, key));
    // Anything stored that is not a plain text (a list, say) reads as the default.
    if (!v.isValid() || !v.canConvert<QString>() || v.typeId() == QMetaType::QStringList)
        return defaultValue;
    return v.toString();
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value)
{
    QSettings s(QStringLiteral("Kvadrik"), application);
    s.setValue(path(section, key), value);
    s.sync();
}

} // namespace kv
