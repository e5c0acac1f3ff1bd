/*
 * Carries out a language choice by checking it against the stored languages, saving the code,
 * setting it as the app's language, swapping the word table and publishing SELECTED.
 * selectLanguage starts add without waiting for it, and publish drops any state equal to the one
 * held.
 */
#include "blocs/localization/localization_bloc.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/language_step.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalization, "mirelo.localization")

LocalizationBloc::LocalizationBloc(StorageRepository &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
}

void LocalizationBloc::publish(const LocalizationState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

void LocalizationBloc::selectLanguage(const QString &code)
{
    [[maybe_unused]] auto handled = add(SelectLanguage{code});
}

QCoro::Task<> LocalizationBloc::add(SelectLanguage event)
{
    // The code already in use returns before any state changes.
    if (event.code == appValues().languageCode)
        co_return;
    publish(m_state.copyWith(LocalizationProcessStatus::SELECT));

    const auto languages = language_step::stored(m_storage);
    // After either refusal the published status stays SELECT.
    if (!languages) {
        qCWarning(lcLocalization) << "the stored languages are not a list; the language stays";
        co_return;
    }
    // A code that no stored language has would leave every text at its default and be saved for the next
    // start; refuse it like an unreadable list.
    const auto language = language_step::find(*languages, event.code, false);
    if (!language) {
        qCWarning(lcLocalization) << "no stored language has the chosen code; the language stays";
        co_return;
    }
    // The words are replaced before SELECTED is published, so listeners of that state read the new
    // table.
    m_storage.saveCoreData(store_keys::languageCode, event.code);
    appValues().languageCode = event.code;
    LanguageStrings::data() = LanguageStrings::fromWords(language->value(QLatin1String("words")));
    publish(m_state.copyWith(LocalizationProcessStatus::SELECTED, event.code));
}
