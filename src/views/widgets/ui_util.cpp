/*
 * Backs the QML Util singleton: one static instance serves every engine, most calls forward to the
 * time, base64 and adult-rule helpers, and words() rebuilds the word map from the language table
 * on each read.
 */
#include "ui_util.h"

#include "app/app_context.h"
#include "repositories/util/adult_rules.h"
#include "repositories/util/base64_text.h"
#include "repositories/util/time_texts.h"
#include "shared/utils/language_strings.h"

UiUtil &UiUtil::instance()
{
    static UiUtil util;
    return util;
}

UiUtil *UiUtil::create(QQmlEngine *engine, QJSEngine *)
{
    UiUtil &util = instance();
    // Each engine that asks overwrites the context, so the clock format follows the engine that
    // called create() last.
    util.m_context = AppContext::of(*engine);
    // The instance is a function-local static, so the JS engine must never try to delete it.
    QJSEngine::setObjectOwnership(&util, QJSEngine::CppOwnership);
    return &util;
}

QVariantMap UiUtil::words() const
{
    // A fresh map on every read, so bindings reading words pick up the new table once wordsChanged
    // is emitted.
    QVariantMap map;
    const auto &table = LanguageStrings::data();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString UiUtil::getTimeFormat() const
{
    // Falls back to a 12-hour format when there is no context or it was destroyed, since QPointer
    // then reads null.
    return m_context ? m_context->timeTexts().getTimeFormat() : QStringLiteral("hh:mm a");
}

QString UiUtil::getTimeStrFromSeconds(qint64 seconds) const { return TimeTexts::getTimeStrFromSeconds(seconds); }

QString UiUtil::decodeBase64(const QString &text) const { return base64_text::decode(text); }

bool UiUtil::isAdult(const QString &title) const { return adult_rules::isAdult(title); }

bool UiUtil::openingAsksPin(bool selectedCategoryAdult, bool itemAdult, bool itemCategoryAdult) const
{
    return adult_rules::openingAsksPin(selectedCategoryAdult, itemAdult, itemCategoryAdult);
}
