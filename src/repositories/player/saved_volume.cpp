/*
 * Reads the stored player volume and mirrors a player's volume changes back to the core store.
 * saved() supplies the start value for keep().
 */
#include "repositories/player/saved_volume.h"

#include "player/mpv_player.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <algorithm>
#include <cmath>

double SavedVolume::saved() const
{
    bool ok = false;
    const double volume = m_storage.getCoreData(store_keys::playerVolume).toDouble(&ok);
    return ok && std::isfinite(volume) ? std::clamp(volume, 0.0, 200.0) : 100.0;
}

void SavedVolume::keep(MpvPlayer &player)
{
    player.setVolume(saved());
    QObject::connect(&player, &MpvPlayer::volumeChanged, &player, [this](double volume) {
        const QString text = QString::number(qRound(volume));
        // The volume is stored rounded to a whole number and written only when that text changes,
        // so 49.6 after 50.4 writes nothing.
        if (m_storage.getCoreData(store_keys::playerVolume) != text)
            m_storage.saveCoreData(store_keys::playerVolume, text);
    });
}
