#include "ui_util.h"

#include "repositories/util/util_repository.h"
#include "shared/config/service_registry.h"
#include "shared/utils/language_strings.h"

UiUtil &UiUtil::instance()
{
    static UiUtil util;
    return util;
}

QVariantMap UiUtil::words() const
{
    QVariantMap map;
    const auto &table = LanguageStrings::data();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString UiUtil::getTimeFormat() const { return ServiceRegistry::instance().get<UtilRepository>().getTimeFormat(); }

QString UiUtil::getTimeStrFromSeconds(qint64 seconds) const { return UtilRepository::getTimeStrFromSeconds(seconds); }

QString UiUtil::decodeBase64(const QString &text) const { return UtilRepository::decodeBase64(text); }

bool UiUtil::isAdult(const QString &title) const { return UtilRepository::isAdult(title); }

bool UiUtil::openingAsksPin(bool selectedCategoryAdult, bool itemAdult, bool itemCategoryAdult) const
{
    return UtilRepository::openingAsksPin(selectedCategoryAdult, itemAdult, itemCategoryAdult);
}
