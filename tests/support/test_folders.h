#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points the user's data, configuration and cache folders into a fresh temporary folder, so that a test
// never reads or writes the real ones.
class TestFolders {
public:
    TestFolders()
    {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    }
    QString path(const QString &sub = {}) const { return sub.isEmpty() ? m_dir.path() : m_dir.filePath(sub); }

private:
    QTemporaryDir m_dir;
};

inline QString binPath(const QString &program) { return qEnvironmentVariable("MIRELO_BIN_DIR") + QLatin1Char('/') + program; }
inline QString testDataPath(const QString &file) { return qEnvironmentVariable("MIRELO_TEST_DATA") + QLatin1Char('/') + file; }
