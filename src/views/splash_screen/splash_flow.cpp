/*
 * Runs the start-up sequence as one coroutine that start() leaves running. The steps are the
 * device id, then the theme, then the session's start. The sequence stops early when the id fails,
 * when there is no session, or when the object is destroyed.
 */
#include "splash_flow.h"

#include "app/app_context.h"
#include "app/playlist_session.h"
#include "blocs/theme/theme_bloc.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/device_identity.h"

#include <QtDebug>

void SplashFlow::start() { [[maybe_unused]] auto running = run(); }

QCoro::Task<> SplashFlow::run()
{
    AppContext *context = AppContext::of(this);
    if (!context) {
        qWarning("SplashFlow: made by an engine without an application context; nothing started");
        co_return;
    }
    QPointer<SplashFlow> self(this);
    // If the device id fails, nothing later runs, not even the theme.
    if (!co_await context->deviceIdentity().getDeviceId() || !self)
        co_return;
    if (m_themeBloc)
        m_themeBloc->selectTheme(context->storage().getCoreData(store_keys::theme));
    if (!m_session)
        co_return;
    const StartOutcome outcome = co_await m_session->start();
    // When the outcome has no home section, no navigation signal is sent.
    if (self && outcome.homeSection)
        emit homeRequested(*outcome.homeSection);
}
