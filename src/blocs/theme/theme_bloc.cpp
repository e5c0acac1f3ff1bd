/*
 * Runs a background choice in order: publish SELECT, write the name to the core store, publish
 * SELECTED with it, skipping any state equal to the current one.
 */
#include "blocs/theme/theme_bloc.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

ThemeBloc::ThemeBloc(StorageRepository &storage, QObject *parent) : QObject(parent), m_storage(storage) {}

void ThemeBloc::publish(const ThemeState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

// Nothing awaits the task; its body holds no co_await, so it has finished when add returns.
void ThemeBloc::selectTheme(const QString &theme) { [[maybe_unused]] auto handled = add(SelectTheme{theme}); }

QCoro::Task<> ThemeBloc::add(SelectTheme event)
{
    publish(m_state.copyWith(ThemeProcessStatus::SELECT));
    m_storage.saveCoreData(store_keys::theme, event.theme);
    publish(m_state.copyWith(ThemeProcessStatus::SELECTED, event.theme));
    co_return;
}
