#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network access of every picture the screens load (logos, covers): kept in a disk cache in the user's
// cache folder and taken from there when present, so that a catalogue's pictures download once.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit ImageCacheFactory(QString directory = defaultDirectory()) : m_directory(std::move(directory)) {}

    QNetworkAccessManager *create(QObject *parent) override;
    static QString defaultDirectory();

private:
    QString m_directory;
};
