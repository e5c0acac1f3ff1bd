#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "client_address.h"
#include "guarded_server.h"
#include "mylist_sessions.h"
#include "portal_api.h"
#include "portal_server.h"
#include "request_stream.h"
#include "sqlite_database.h"
#include "word_tables.h"

#include "repositories/data_encode/data_encode_repository.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The portal's server with its own routes, able to serve one connection given as a socket. Building the
// routes is the slow part, so one server serves every input; the database, the sign-in state and the
// device API (with its rate limiter) are made anew for each input, in the same place, so that every input
// meets the same portal.
class FuzzServer : public GuardedServer {
public:
    explicit FuzzServer(const WordTables &words) : GuardedServer(Limits{}), m_words(words)
    {
        reset();
        // Each reset makes the objects anew in the same place, so the routes' references stay good.
        registerPortalRoutes(*this, *m_api, *m_database, *m_sessions, m_clients);
    }

    void reset()
    {
        m_api.reset();
        m_sessions.reset();
        m_database.reset();
        m_database.emplace();
        QString error;
        FUZZ_CHECK(m_database->open(QStringLiteral(":memory:"), &error));
        m_sessions.emplace(*m_database);
        m_api.emplace(*m_database, m_words);
    }

    // Serves the requests in `socket` the way a worker does, until the input ends or the server closes.
    void serve(int socket)
    {
        RequestStream stream(socket, std::chrono::milliseconds(200), std::chrono::milliseconds(200));
        for (int left = 8; left > 0; --left) {
            if (!stream.waitForRequest(std::chrono::milliseconds(200), [] { return false; }))
                break;
            stream.beginRequest(RequestStream::Clock::now() + std::chrono::seconds(2), 64 * 1024,
                                std::chrono::seconds(2));
            bool closed = false;
            const bool ok = process_request(stream, left == 1, closed, nullptr);
            if (stream.closingAfterAnswer() || !ok || closed)
                break;
        }
    }

    PortalDatabase &database() { return *m_database; }
    MylistSessions &sessions() { return *m_sessions; }
    PortalApi &api() { return *m_api; }

private:
    const WordTables &m_words;
    const ClientAddress m_clients;
    std::optional<SqliteDatabase> m_database;
    std::optional<MylistSessions> m_sessions;
    std::optional<PortalApi> m_api;
};

QByteArray placeholder(const char *name, qsizetype length)
{
    QByteArray text = QByteArray("@") + name + '@';
    return text.leftJustified(length, '_', true);
}

void replaceAll(QByteArray &text, const QByteArray &from, const QByteArray &to)
{
    if (from.size() == to.size())
        text.replace(from, to);
}

QByteArray drain(int socket)
{
    QByteArray out;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        out.append(buffer, got);
    }
    return out;
}

} // namespace

// Requests to the portal as a client sends them: one or more HTTP requests on one connection, through
// the server's own reading, screening and routing, on a fresh in-memory database holding one device. So
// that the fuzzer can reach past the sign-in, fixed-length placeholders ("@MAC@____…") stand for the
// device's MAC address ("@MAC@"), device key ("@KEY@"), a valid sign-in token ("@SIGNIN@"), a signed-in
// session ("@SESSION@") and its form token ("@CSRF@"); they have the values' lengths, so a
// Content-Length stays right.
// An input that starts with "API<n>\n" instead sends the rest as the scrambled payload of device API
// call n (0 playlist_info, 1 update_playlist, 2 changeParentPin).
int fuzzPortalRequests(const uint8_t *data, size_t size)
{
    static const WordTables words = [] {
        WordTables tables;
        QString error;
        FUZZ_CHECK(tables.loadDirectory(QStringLiteral(MIRELO_PORTAL_LANGUAGES), &error));
        return tables;
    }();
    // Larger inputs only fill the socket; the body limits are tried by the seeds' headers.
    if (size > 48 * 1024)
        return 0;

    static FuzzServer server(words);
    server.reset();
    QString error;
    const auto device = server.database().deviceFor(QStringLiteral("fuzz-device"), &error);
    FUZZ_CHECK(device.has_value());
    MylistSessions &sessions = server.sessions();

    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.startsWith("API") && input.size() >= 5 && input.at(4) == '\n') {
        const DataEncodeRepository codec;
        const QByteArray body =
            "{\"data\":\"" + codec.customEncode(QString::fromUtf8(input.mid(5))).toUtf8() + "\"}";
        PortalApi::Answer answer;
        switch (input.at(3)) {
        case '0':
            answer = server.api().playlistInfo(body, QStringLiteral("127.0.0.1"));
            break;
        case '1':
            answer = server.api().updatePlaylist(body);
            break;
        default:
            answer = server.api().changeParentPin(body);
        }
        FUZZ_CHECK(answer.status >= 200 && answer.status < 600);
        FUZZ_CHECK(!answer.body.isEmpty());
        return 0;
    }

    const QString session = sessions.create(device->rowId);
    const QByteArray values[][2] = {
        {"MAC", device->macAddress.toUtf8()},
        {"KEY", device->deviceKey.toUtf8()},
        {"SIGNIN", sessions.newSignInToken().toUtf8()},
        {"SESSION", session.toUtf8()},
        {"CSRF", sessions.find(session)->csrfToken.toUtf8()},
    };
    for (const auto &[name, value] : values)
        replaceAll(input, placeholder(name.constData(), value.size()), value);

    int ends[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    const int room = 256 * 1024;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    FUZZ_CHECK(::send(ends[0], input.constData(), size_t(input.size()), MSG_NOSIGNAL) == input.size());
    ::shutdown(ends[0], SHUT_WR);
    server.serve(ends[1]);
    ::shutdown(ends[1], SHUT_RDWR);
    const QByteArray answers = drain(ends[0]);
    // MIRELO_FUZZ_SHOW=1 prints the answers, to see where an input gets to.
    static const bool show = qEnvironmentVariableIsSet("MIRELO_FUZZ_SHOW");
    if (show)
        std::fwrite(answers.constData(), 1, size_t(answers.size()), stderr);
    if (!answers.isEmpty())
        FUZZ_CHECK(answers.startsWith("HTTP/1.1 "));
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
