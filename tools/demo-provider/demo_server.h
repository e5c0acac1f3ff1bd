#pragma once

#include "demo_catalogue.h"
#include "demo_faults.h"
#include "demo_guide.h"
#include "demo_options.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class LiveClip;

namespace httplib {
class Server;
struct Request;
}

// The provider's HTTP face: player API, M3U export, a plain M3U file, guide, media with Range requests, request counts.
class DemoServer {
public:
    explicit DemoServer(DemoOptions options);
    ~DemoServer();

    // Binds the address; gives the bound port, or -1.
    int bind();
    void run(); // blocks until stop()
    void stop();

private:
    void routes();
    void count(const QString &what);
    QByteArray statsJson(bool reset);
    bool credentialsOk(const std::string &user, const std::string &password) const;
    std::shared_ptr<const QByteArray> mediaFile(const QString &relative);
    QByteArray cachedAnswer(const QString &action);
    std::shared_ptr<const LiveClip> liveClip(const QString &relative);
    // "http://host:port" as the request reached this server.
    QString baseOf(const httplib::Request &req) const;

    DemoOptions m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<DemoCatalogue> m_catalogue;
    std::atomic<bool> m_stopping{false};
    QElapsedTimer m_clock; // since start: where the live HLS window stands
    GuideSwitches m_guideSwitches;
    DemoFaults m_faults;
    std::mutex m_mutex; // guards everything below
    QHash<QString, qint64> m_counts;
    QHash<QString, QByteArray> m_answers;
    QHash<QString, std::shared_ptr<const QByteArray>> m_media;
    QHash<QString, std::shared_ptr<const LiveClip>> m_clips;
};
