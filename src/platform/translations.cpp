#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace kv {
namespace {

// Qt 6 asks for the standard button texts under "QPlatformTheme"; the Slovak catalogue still has
// them under "QDialogButtonBox", where Qt 5 asked. This answers the first from the second.
class ButtonTextTranslator : public QTranslator {
public:
    ButtonTextTranslator(const QTranslator* catalogue, QObject* parent)
        : QTranslator(parent), catalogue_(catalogue)
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (!context || std::strcmp(context, "QPlatformTheme") != 0)
            return {};
        return catalogue_->translate("QDialogButtonBox", sourceText, disambiguation, n);
    }

private:
    const QTranslator* catalogue_;
};

} // namespace

bool installSlovakTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* catalogue = new QTranslator(app);
    if (!catalogue->load(QLocale(QLocale::Slovak), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    QCoreApplication::installTranslator(new ButtonTextTranslator(catalogue, app));
    return true;
}

} // namespace kv
