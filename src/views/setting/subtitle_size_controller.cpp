#include "subtitle_size_controller.h"

#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/service_registry.h"

#include <algorithm>
#include <cmath>

SubtitleSizeController::SubtitleSizeController(QObject *parent)
    : QObject(parent), m_size(ServiceRegistry::instance().get<PlayerRepository>().getSubtitleSize())
{
}

QString SubtitleSizeController::sizeText() const
{
    return QString::number(static_cast<long long>(std::trunc(m_size))) + QStringLiteral("px");
}

bool SubtitleSizeController::canShrink() const
{
    return m_size > PlayerRepository::minSubtitleSize;
}

bool SubtitleSizeController::canGrow() const
{
    return m_size < PlayerRepository::maxSubtitleSize;
}

void SubtitleSizeController::setSubtile(bool grow)
{
    if (grow ? !canGrow() : !canShrink())
        return;
    m_size = std::clamp(m_size + (grow ? 1.0 : -1.0), PlayerRepository::minSubtitleSize,
                        PlayerRepository::maxSubtitleSize);
    emit sizeChanged();
    ServiceRegistry::instance().get<StorageRepository>().saveCoreData(store_keys::subtitleSize,
                                                                      storedText(m_size));
}

QString SubtitleSizeController::storedText(double size)
{
    QString text = QString::number(size, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
