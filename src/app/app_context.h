#pragma once

#include "shared/config/installation_settings.h"

#include <QObject>

class ContentRepository;
class DeviceIdentity;
class ParentalLock;
class PlayerRepository;
class PortalPinChange;
class QQmlEngine;
class SavedVolume;
class ServiceRegistry;
class StorageRepository;
class SubtitleSize;
class TimeTexts;
class WordTable;

// What the screens' controllers use, gathered once in C++ from the services of the run. The QML engine
// that builds the screens carries it: QML constructs the controllers, so each takes its context from the
// engine that made it (AppContext::of) rather than from a process-wide registry, and a window made for a
// test gets the services that window was built with.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(ServiceRegistry &registry, QObject *parent = nullptr);

    StorageRepository &storage() const { return m_storage; }
    ContentRepository &content() const { return m_content; }
    DeviceIdentity &deviceIdentity() const { return m_deviceIdentity; }
    PlayerRepository &player() const { return m_player; }
    SavedVolume &savedVolume() const { return m_savedVolume; }
    SubtitleSize &subtitleSize() const { return m_subtitleSize; }
    WordTable &words() const { return m_words; }
    TimeTexts &timeTexts() const { return m_timeTexts; }
    ParentalLock &parentalLock() const { return m_parentalLock; }
    PortalPinChange &portalPinChange() const { return m_portalPinChange; }
    // Read once, when the run's configuration was loaded.
    const InstallationSettings &settings() const { return m_settings; }

    // Makes this the context of every object `engine` creates from now on.
    void attachTo(QQmlEngine &engine);
    // The context of the engine that created `object`; null for an object no engine made (or made by an
    // engine without one, as in the QML component tests).
    static AppContext *of(const QObject *object);
    static AppContext *of(const QQmlEngine &engine);

private:
    StorageRepository &m_storage;
    ContentRepository &m_content;
    DeviceIdentity &m_deviceIdentity;
    PlayerRepository &m_player;
    SavedVolume &m_savedVolume;
    SubtitleSize &m_subtitleSize;
    WordTable &m_words;
    TimeTexts &m_timeTexts;
    ParentalLock &m_parentalLock;
    PortalPinChange &m_portalPinChange;
    InstallationSettings m_settings;
};
