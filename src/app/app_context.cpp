/*
 * Gathers references to the run's services from the registry once, then stores itself as a dynamic
 * property of a QQmlEngine. Objects made by that engine find it through of(object), which goes
 * from the object to its engine to the property.
 */
#include "app/app_context.h"

#include "app/service_registry.h"
#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/player/saved_volume.h"
#include "repositories/player/subtitle_size.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/device_identity.h"
#include "repositories/util/parental_lock.h"
#include "repositories/util/portal_pin_change.h"
#include "repositories/util/time_texts.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_config.h"

#include <QQmlEngine>

namespace {
// attachTo and both of() overloads must use this same property name.
constexpr const char *kEngineProperty = "mireloAppContext";
}

// Each service is held by reference, so the registry must outlive the context. The settings are
// copied.
AppContext::AppContext(ServiceRegistry &registry, QObject *parent)
    : QObject(parent), m_storage(registry.get<StorageRepository>()), m_content(registry.get<ContentRepository>()),
      m_deviceIdentity(registry.get<DeviceIdentity>()),
      m_player(registry.get<PlayerRepository>()), m_savedVolume(registry.get<SavedVolume>()),
      m_subtitleSize(registry.get<SubtitleSize>()), m_words(registry.get<WordTable>()),
      m_timeTexts(registry.get<TimeTexts>()), m_parentalLock(registry.get<ParentalLock>()),
      m_portalPinChange(registry.get<PortalPinChange>()), m_settings(registry.get<AppConfig>().settings())
{
}

void AppContext::attachTo(QQmlEngine &engine)
{
    // The engine keeps only the pointer; it does not own the context.
    engine.setProperty(kEngineProperty, QVariant::fromValue(this));
}

AppContext *AppContext::of(const QObject *object)
{
    // qmlEngine gives null for an object no engine created.
    const QQmlEngine *engine = object ? qmlEngine(object) : nullptr;
    return engine ? of(*engine) : nullptr;
}

AppContext *AppContext::of(const QQmlEngine &engine)
{
    // With no property set, the QVariant is invalid and the cast gives null.
    return engine.property(kEngineProperty).value<AppContext *>();
}
