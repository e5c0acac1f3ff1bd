/*
 * Shows the store-file warnings, at most once per call to start().
 */
#include "app/store_notices.h"

#include "repositories/storage/key_value_stores.h"
#include "shared/utils/language_strings.h"

#include <QPointer>

void StoreNotices::start()
{
    // A second call returns here, so the callbacks below are registered only once.
    if (m_started)
        return;
    m_started = true;
    const QString message = LanguageStrings::data().value(
        QStringLiteral("store_repaired"), QStringLiteral("Damaged saved data was repaired; some settings or lists may be lost"));
    if (!m_stores.recovered().isEmpty())
        emit toast(message);
    // The stores keep the callbacks and can outlive this object; the QPointer turns a call after
    // destruction into nothing.
    QPointer<StoreNotices> self(this);
    m_stores.onRecovered([self, message](const KeyValueStores::Recovered &) {
        if (self)
            emit self->toast(message);
    });
    // Told once a run: a full data folder fails every later write as well.
    const QString unsaved = LanguageStrings::data().value(
        QStringLiteral("store_unsaved"), QStringLiteral("Changes cannot be saved: the data folder is full or not writable"));
    if (m_stores.writeFailed())
        emit toast(unsaved);
    m_stores.onWriteFailed([self, unsaved] {
        if (self)
            emit self->toast(unsaved);
    });
}
