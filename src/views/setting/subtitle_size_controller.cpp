/*
 * Keeps the subtitle size in a cache that is filled on first read, from the context's store, or
 * with 20 when there is no context. Each press after that works on the cache and writes the new
 * size through to the store.
 */
#include "subtitle_size_controller.h"

#include "app/app_context.h"
#include "repositories/player/subtitle_size.h"

#include <algorithm>
#include <cmath>

SubtitleSizeController::SubtitleSizeController(QObject *parent) : QObject(parent) {}

double SubtitleSizeController::size() const
{
    if (!m_size) {
        const AppContext *context = AppContext::of(this);
        m_size = context ? context->subtitleSize().get() : 20.0;
    }
    return *m_size;
}

QString SubtitleSizeController::sizeText() const
{
    // Truncated toward zero, so 20.9 shows as "20px".
    return QString::number(static_cast<long long>(std::trunc(size()))) + QStringLiteral("px");
}

bool SubtitleSizeController::canShrink() const
{
    return size() > SubtitleSize::min;
}

bool SubtitleSizeController::canGrow() const
{
    return size() < SubtitleSize::max;
}

void SubtitleSizeController::setSubtile(bool grow)
{
    const AppContext *context = AppContext::of(this);
    if (!context || (grow ? !canGrow() : !canShrink()))
        return;
    // Clamped because a size just under a bound would step past it. For example, 0.5 below the top
    // bound grows to the bound itself.
    m_size = std::clamp(size() + (grow ? 1.0 : -1.0), SubtitleSize::min, SubtitleSize::max);
    emit sizeChanged();
    // The change is signalled before the save.
    context->subtitleSize().save(*m_size);
}
