/*
 * Serves the owner's web pages under /mylist: signing in with a device's MAC address and device
 * key, listing, adding and deleting its playlists, and setting its parental PIN.
 * registerMylistPage routes each path to a single MylistHandlers object. Its methods read the
 * session cookie, check the form and change PortalDatabase. They then answer with either a page
 * built by sendPage or a 303 redirect to /mylist carrying a message code. Signing in needs a
 * short-lived token held both in a cookie and in the form; later forms need the session's CSRF
 * token. Text from users or the database goes through escape before it enters the HTML.
 */
#include "mylist_page.h"

#include "client_address.h"
#include "client_key.h"
#include "display_address.h"
#include "guarded_server.h"
#include "html_text.h"
#include "mylist_sessions.h"
#include "portal_database.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

using html_text::escape;

// The session cookie is set after sign-in for the whole site. The sign-in cookie holds the sign-in
// form's token and is sent only under /mylist.
const char *kCookie = "mylist_session";
const char *kSignInCookie = "mylist_signin";

QString form(const httplib::Request &request, const char *key)
{
    // application/x-www-form-urlencoded: "+" is a space.
    QString body = QString::fromUtf8(request.body.data(), qsizetype(request.body.size()));
    // A plus the user typed arrives as %2B and survives decoding, so "a+b%2Bc" reads as "a b+c". A
    // missing field gives an empty string.
    body.replace(QLatin1Char('+'), QLatin1String("%20"));
    return QUrlQuery(body).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

QString cookieValue(const httplib::Request &request, const char *name)
{
    const QString cookies = QString::fromStdString(request.get_header_value("Cookie"));
    // Returns the value of the first cookie whose name matches exactly, "=" included, so
    // "mylist_session" does not match "mylist_sessionx". A missing cookie gives an empty string.
    for (const QString &cookie : cookies.split(QLatin1Char(';'))) {
        const QString trimmed = cookie.trimmed();
        if (trimmed.startsWith(QLatin1String(name) + QLatin1Char('=')))
            return trimmed.mid(int(qstrlen(name)) + 1);
    }
    return {};
}

// Control characters in the Unicode sense, such as newline, tab or NUL; add() refuses any field
// that holds one.
bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString withoutControlCharacters(QString text)
{
    // refill uses this to show refused input again; dropping the characters is enough there, since
    // nothing is saved.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

// What the add form shows again after a refusal: the entry as typed, but never the password.
PlaylistRecord refill(const PlaylistRecord &record)
{
    // The kind is kept as typed. devicePage only compares it with "xc", so an unknown kind shows
    // General.
    return {0,
            withoutControlCharacters(record.name),
            withoutControlCharacters(record.url),
            withoutControlCharacters(record.username),
            {},
            record.type};
}

void setSecurityHeaders(httplib::Response &response)
{
    // Allows no scripts, images or outside sources, only the inline style block from sendPage, and
    // only forms that post back to this site. The page cannot be framed, and caches keep no
    // answer.
    response.set_header(
        "Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
}

// The page's look, kept in its own file beside the portal's sources.
const QString &styleSheet()
{
    // Read once, on first use. A missing resource leaves an empty style sheet, and the pages still
    // work unstyled.
    static const QString css = [] {
        QFile file(QStringLiteral(":/mylist/mylist.css"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return css;
}

void sendPage(httplib::Response &response, int status, const QString &body)
{
    // One pass of arg(): the style sheet's and the body's own "%" signs are left as they are.
    const QString page = QStringLiteral(R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Mirelo – My playlists</title>
<style>
%1</style></head><body>
%2
</body></html>
)")
                             .arg(styleSheet(), body);
    // body is inserted as HTML, so callers must escape every text they put into it.
    setSecurityHeaders(response);
    response.status = status;
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
}

void redirect(httplib::Response &response, const char *to)
{
    setSecurityHeaders(response);
    // 303 makes the browser follow with a GET, so reloading the next page does not post the form
    // again.
    response.status = 303;
    response.set_header("Location", to);
}

QString note(const QString &text, bool isError)
{
    // Read out by screen readers as soon as the page shows it.
    return isError ? QStringLiteral("<div role=\"alert\"><p class=\"error\">%1</p></div>").arg(escape(text))
                   : QStringLiteral("<div role=\"status\"><p class=\"note\">%1</p></div>").arg(escape(text));
}

QString header(const QString &actions = {})
{
    // actions is inserted as HTML without escaping; the only caller that passes anything passes
    // the sign-out form.
    return QStringLiteral("<header><h1>My playlists</h1>%1</header>\n").arg(actions);
}

QString signOutForm(const QString &csrf)
{
    return QStringLiteral(
               R"(<form class="inline" method="post" action="/mylist/signout"><input type="hidden" name="csrf" value="%1"><button type="submit">Sign out</button></form>)")
        .arg(escape(csrf));
}

// A page with only a failure, and the way back.
QString failurePage(const QString &text)
{
    return header() + note(text, true) +
           QStringLiteral("<p><a href=\"/mylist\">Back to my playlists</a></p>");
}

QString signInForm(const QString &message, const QString &token, const QString &macAddress)
{
    // message is HTML (callers pass a note()), while the MAC address and the token are escaped.
    // The token goes into a hidden field so that signIn can compare it with the cookie.
    // Placeholders are filled by number, so %3 appearing before %2 in the text is fine.
    return header() + QStringLiteral(
                          R"(%1<section><h2>Sign in</h2>
<p>Sign in with the MAC address and the device key that the program shows on its account screen (Settings, User Account).</p>
<form method="post" action="/mylist/signin"><input type="hidden" name="signin_token" value="%3">
<label>MAC address <input name="mac_address" required maxlength="17" value="%2" autocomplete="off" autocapitalize="off" spellcheck="false" placeholder="00:1a:2b:3c:4d:5e"></label>
<label>Device key <input name="device_key" required maxlength="16" inputmode="numeric" autocomplete="off" type="password"></label>
<button type="submit" class="primary">Sign in</button></form></section>)")
                          .arg(message, escape(macAddress), escape(token));
}

QString selected(bool isSelected)
{
    return isSelected ? QStringLiteral(" selected") : QString();
}

// `entered` refills the add form after a refused entry, all but the password.
QString devicePage(const DeviceRecord &device, const QList<PlaylistRecord> &playlists, const QString &csrf,
                   const QString &message, bool isError, const PlaylistRecord &entered = {})
{
    const QString csrfField =
        QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(escape(csrf));
    QString rows;
    for (const PlaylistRecord &playlist : playlists) {
        // In each row, %1 is the name and is used twice (in the cell and in the button's label),
        // %5 is the CSRF field and %6 the id. The address passes through displayAddress before
        // escape.
        rows +=
            QStringLiteral(
                R"(<tr><td data-label="Name">%1</td><td data-label="Kind">%2</td><td data-label="Address" class="address">%3</td><td data-label="User name">%4</td><td>
<form class="inline" method="post" action="/mylist/delete">%5<input type="hidden" name="id" value="%6"><button type="submit" class="danger" aria-label="Delete %1">Delete</button></form></td></tr>
)")
                .arg(escape(playlist.name),
                     playlist.type == QLatin1String("xc") ? QStringLiteral("Provider account")
                                                          : QStringLiteral("General"),
                     escape(displayAddress(playlist.url)), escape(playlist.username), csrfField,
                     QString::number(playlist.id));
    }
    // colspan 5 spans the table's five columns.
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=\"5\" class=\"empty\">No playlists yet.</td></tr>");

    const QString signOut = signOutForm(csrf);
    // A default entered has an empty kind, so a fresh form preselects General.
    const bool isAccount = entered.type == QLatin1String("xc");
    // The password field is never filled, and the PIN is shown only as set or not set. %1 is the
    // note, %2 the MAC address, %3 the PIN state, %4 the CSRF field (used in both forms), %5 the
    // rows, and %6 to %10 the refilled entry and its kind.
    return header(signOut) +
           QStringLiteral(
               R"(%1<p class="device">Device <span class="value">%2</span> · parental PIN <span class="value">%3</span></p>
<section><h2>Playlists</h2>
<table><tr class="head"><th>Name</th><th>Kind</th><th>Address</th><th>User name</th><th></th></tr>
%5</table></section>
<section><h2>Add a playlist</h2>
<form method="post" action="/mylist/add">%4
<label>Name <input name="name" required maxlength="200" value="%6"></label>
<label>Kind <select name="type"><option value="general"%8>General (playlist address)</option><option value="xc"%9>Provider account</option></select></label>
<label>Address <input name="url" required maxlength="4096" value="%7" placeholder="http://provider.example:8080/get.php" autocapitalize="off" spellcheck="false"></label>
<label>User name (provider account) <input name="username" maxlength="200" value="%10" autocomplete="off" autocapitalize="off"></label>
<label>Password (provider account) <input name="password" type="password" maxlength="200" autocomplete="new-password"></label>
<button type="submit" class="primary">Add</button></form></section>
<section><h2>Parental PIN</h2>
<form method="post" action="/mylist/pin">%4
<label>New PIN (four digits) <input name="pin" type="password" required pattern="[0-9]{4}" maxlength="4" inputmode="numeric" autocomplete="new-password"></label>
<button type="submit" class="primary">Set PIN</button></form></section>
)")
               .arg(message.isEmpty() ? QString() : note(message, isError), escape(device.macAddress),
                    device.parentPin.isEmpty() ? QStringLiteral("not set") : QStringLiteral("set"), csrfField,
                    rows, escape(entered.name), escape(entered.url), selected(!isAccount),
                    selected(isAccount), escape(entered.username));
}

// The question before a deletion: the same form again with its answer, or back to the list keeping it.
QString deleteQuestion(const PlaylistRecord &playlist, const QString &csrf)
{
    const QString csrfField =
        QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(escape(csrf));
    // Delete posts confirm=yes back to /mylist/delete. Keep it is a GET to /mylist?m=kept, which
    // shows "Nothing was deleted." and changes nothing.
    return header(signOutForm(csrf)) +
           QStringLiteral(
               R"(<section class="question" role="alertdialog" aria-labelledby="question-title"><h2 id="question-title">Delete this playlist?</h2>
<p>The playlist <span class="value">%1</span> will be removed from this device. The program drops it at its next start. This cannot be undone.</p>
<div class="answers"><form class="inline" method="post" action="/mylist/delete">%2<input type="hidden" name="id" value="%3"><input type="hidden" name="confirm" value="yes"><button type="submit" class="danger">Delete</button></form>
<form class="inline" method="get" action="/mylist"><input type="hidden" name="m" value="kept"><button type="submit" class="primary" autofocus>Keep it</button></form></div></section>)")
               .arg(escape(playlist.name), csrfField, QString::number(playlist.id));
}

// The visitor of one request: the cookie's token, its session (with the CSRF token and the device
// row) and the device as read for this request.
struct SignedIn {
    QString token;
    MylistSessions::Session session;
    DeviceRecord device;
};

class MylistHandlers {
public:
    // Holds references only, so the database, the sessions and the address resolver must outlive
    // the server's routes.
    MylistHandlers(PortalDatabase &database, MylistSessions &sessions, const ClientAddress &clients)
        : m_database(database), m_sessions(sessions), m_clients(clients)
    {
    }

    std::optional<SignedIn> signedIn(const httplib::Request &request)
    {
        // Gives nothing unless all three are present: a session cookie, a session MylistSessions
        // knows for it, and a device still stored under the session's row.
        const QString token = cookieValue(request, kCookie);
        if (token.isEmpty())
            return std::nullopt;
        const auto session = m_sessions.find(token);
        if (!session)
            return std::nullopt;
        const auto device = m_database.findDeviceByRow(session->device);
        if (!device)
            return std::nullopt;
        return SignedIn{token, *session, *device};
    }

    // A form from a signed-in visitor with the session's CSRF token; otherwise answers and gives nothing.
    std::optional<SignedIn> formSender(const httplib::Request &request, httplib::Response &response)
    {
        // A lost session is answered 401 with the sign-in form, and a CSRF field that differs from
        // the session's is answered 403. Either way the response is already written, so callers
        // just return.
        auto visitor = signedIn(request);
        if (!visitor) {
            sendSignIn(request, response, 401, note(QStringLiteral("Please sign in again."), true));
            return std::nullopt;
        }
        if (!MylistSessions::sameText(form(request, "csrf"), visitor->session.csrfToken)) {
            sendPage(response, 403,
                     failurePage(QStringLiteral("This form has expired. Please reload the page.")));
            return std::nullopt;
        }
        return visitor;
    }

    void showDevice(httplib::Response &response, const SignedIn &visitor, int status, const QString &message,
                    bool isError, const PlaylistRecord &entered = {})
    {
        // The playlists are read again for every page, so the page shows what the database holds
        // after a change; a failed read gives a 500 page instead.
        const auto playlists = m_database.playlists(visitor.device.rowId);
        if (!playlists) {
            sendPage(response, 500, failurePage(QStringLiteral("The playlists cannot be read.")));
            return;
        }
        sendPage(
            response, status,
            devicePage(visitor.device, *playlists, visitor.session.csrfToken, message, isError, entered));
    }

    void page(const httplib::Request &request, httplib::Response &response)
    {
        static const QHash<QString, QString> messages = {
            {QStringLiteral("added"), QStringLiteral("The playlist was added.")},
            {QStringLiteral("deleted"), QStringLiteral("The playlist was deleted.")},
            {QStringLiteral("kept"), QStringLiteral("Nothing was deleted.")},
            {QStringLiteral("pin"), QStringLiteral("The parental PIN was changed.")},
            {QStringLiteral("signedin"), QStringLiteral("You are signed in.")},
            {QStringLiteral("signedout"), QStringLiteral("You are signed out.")},
        };
        // m only selects from the table above, so an unknown code shows no message and no text
        // from the address reaches the page.
        const QString message = messages.value(QString::fromStdString(request.get_param_value("m")));
        if (const auto visitor = signedIn(request))
            showDevice(response, *visitor, 200, message, false);
        else
            sendSignIn(request, response, 200, message.isEmpty() ? QString() : note(message, false));
    }

    // The sign-in form with its token: the visitor's own while it is still good, else a new one.
    void sendSignIn(const httplib::Request &request, httplib::Response &response, int status,
                    const QString &message, const QString &macAddress = {})
    {
        // A token still valid in the cookie is reused. Otherwise a new token goes out in a cookie
        // whose Max-Age is its lifetime in seconds, and the form below carries the same token.
        QString token = cookieValue(request, kSignInCookie);
        if (!m_sessions.validSignInToken(token)) {
            token = m_sessions.newSignInToken();
            const auto lifetime =
                std::chrono::duration_cast<std::chrono::seconds>(MylistSessions::kSignInTokenLifetime);
            response.set_header("Set-Cookie",
                                QStringLiteral("%1=%2; Path=/mylist; HttpOnly; SameSite=Strict; Max-Age=%3")
                                    .arg(QLatin1String(kSignInCookie), token)
                                    .arg(lifetime.count())
                                    .toStdString());
        }
        sendPage(response, status, signInForm(message, token, macAddress));
    }

    void signIn(const httplib::Request &request, httplib::Response &response)
    {
        // The MAC address is looked up trimmed and in lower case, so a MAC address typed in
        // capitals is looked up the same way.
        const QString macAddress = form(request, "mac_address").trimmed().toLower();
        const QString deviceKey = form(request, "device_key").trimmed();
        const QString token = form(request, "signin_token");
        // The token must be non-empty, must equal the sign-in cookie and must still be valid. The
        // empty check stops a request with neither from matching empty with empty. The MAC address
        // is handed back to refill the form.
        if (token.isEmpty() || !MylistSessions::sameText(token, cookieValue(request, kSignInCookie)) ||
            !m_sessions.validSignInToken(token)) {
            sendSignIn(request, response, 403,
                       note(QStringLiteral("This form has expired. Please sign in again."), true),
                       macAddress);
            return;
        }
        // An unknown MAC address and a wrong key are answered alike and counted alike, so that the
        // answers do not tell which MAC addresses exist.
        const QString client = QString::fromStdString(clientKey(m_clients.of(request)));
        // This is checked before the database is asked, so once the limit for this client and MAC
        // address is reached, no key is tried.
        if (!m_sessions.signInAllowed(client, macAddress)) {
            sendSignIn(request, response, 429,
                       note(QStringLiteral("Too many wrong device keys. Please wait a few minutes."), true),
                       macAddress);
            return;
        }
        const auto device = m_database.findDeviceByMac(macAddress);
        // Without a device the key is still compared, against a placeholder, and !device then
        // refuses even a key typed to match it.
        const QString expected = device ? device->deviceKey : QStringLiteral("------");
        if (!MylistSessions::sameText(deviceKey, expected) || !device) {
            m_sessions.signInFailed(client, macAddress);
            sendSignIn(request, response, 401,
                       note(QStringLiteral("The MAC address or the device key is wrong."), true), macAddress);
            return;
        }
        m_sessions.signInSucceeded(client, macAddress);
        // An empty token means no session was created, which gives a 500 page rather than a cookie
        // without a value.
        const QString session = m_sessions.create(device->rowId);
        if (session.isEmpty()) {
            sendPage(response, 500, failurePage(QStringLiteral("You cannot be signed in just now.")));
            return;
        }
        // There is no Max-Age, so the cookie lasts until the browser ends its session; Path=/
        // sends it to every page of the site.
        response.set_header("Set-Cookie", QStringLiteral("%1=%2; Path=/; HttpOnly; SameSite=Strict")
                                              .arg(QLatin1String(kCookie), session)
                                              .toStdString());
        redirect(response, "/mylist?m=signedin");
    }

    void signOut(const httplib::Request &request, httplib::Response &response)
    {
        const auto visitor = formSender(request, response);
        if (!visitor)
            return;
        // The session is removed on the server, and the cookie is expired in the browser with
        // Max-Age=0.
        m_sessions.remove(visitor->token);
        response.set_header("Set-Cookie", QStringLiteral("%1=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0")
                                              .arg(QLatin1String(kCookie))
                                              .toStdString());
        redirect(response, "/mylist?m=signedout");
    }

    void add(const httplib::Request &request, httplib::Response &response)
    {
        const auto visitor = formSender(request, response);
        if (!visitor)
            return;
        // The name, address and user name are trimmed; the password is kept exactly as typed.
        PlaylistRecord record{0,
                              form(request, "name").trimmed(),
                              form(request, "url").trimmed(),
                              form(request, "username").trimmed(),
                              form(request, "password"),
                              form(request, "type")};
        QString problem;
        if (record.type != QLatin1String("xc") && record.type != QLatin1String("general"))
            problem = QStringLiteral("Choose the kind of playlist.");
        else if (hasControlCharacters(record.name) || hasControlCharacters(record.url) ||
                 hasControlCharacters(record.username) || hasControlCharacters(record.password))
            problem = QStringLiteral("The name, the address, the user name and the password may not hold "
                                     "control characters.");
        else if (record.name.isEmpty() || record.name.size() > 200)
            problem = QStringLiteral("The name must have between 1 and 200 characters.");
        else if (record.url.size() > 4096 ||
                 !QRegularExpression(QStringLiteral("^https?://[^\\s]+$")).match(record.url).hasMatch())
            problem = QStringLiteral("The address must begin with http:// or https:// and hold no spaces.");
        else if (record.type == QLatin1String("xc") &&
                 (record.username.isEmpty() || record.password.isEmpty()))
            problem = QStringLiteral("A provider account needs a user name and a password.");
        else if (record.username.size() > 200 || record.password.size() > 200)
            problem = QStringLiteral("The user name and the password may have at most 200 characters.");
        // A general playlist keeps no user name or password. They are cleared before the outcome
        // is known, so a refused entry is refilled without them too.
        if (record.type == QLatin1String("general")) {
            record.username.clear();
            record.password.clear();
        }
        if (!problem.isEmpty()) {
            showDevice(response, *visitor, 400, problem, true, refill(record));
            return;
        }
        QList<PlaylistRecord> records{record};
        // A failed save shows the form again, refilled, with status 500.
        if (!m_database.addPlaylists(visitor->device.rowId, records)) {
            showDevice(response, *visitor, 500, QStringLiteral("The playlist cannot be saved."), true,
                       refill(record));
            return;
        }
        redirect(response, "/mylist?m=added");
    }

    void remove(const httplib::Request &request, httplib::Response &response)
    {
        const auto visitor = formSender(request, response);
        if (!visitor)
            return;
        bool ok = false;
        // Deleting takes two posts. Without confirm=yes, the id must be one of this device's
        // playlists to reach the question page. An unknown id, an unreadable list or a non-number
        // falls through with ok false to the 400 page.
        const qint64 id = form(request, "id").toLongLong(&ok);
        if (ok && form(request, "confirm") != QLatin1String("yes")) {
            // Asked first: nothing is deleted until the question is answered.
            const auto playlists = m_database.playlists(visitor->device.rowId);
            for (const PlaylistRecord &playlist : playlists.value_or(QList<PlaylistRecord>())) {
                if (playlist.id == id) {
                    sendPage(response, 200, deleteQuestion(playlist, visitor->session.csrfToken));
                    return;
                }
            }
            ok = false;
        }
        // With confirm=yes, the id goes to removePlaylists together with the visitor's device row.
        if (!ok || !m_database.removePlaylists(visitor->device.rowId, {id})) {
            showDevice(response, *visitor, 400, QStringLiteral("The playlist cannot be deleted."), true);
            return;
        }
        redirect(response, "/mylist?m=deleted");
    }

    void setPin(const httplib::Request &request, httplib::Response &response)
    {
        const auto visitor = formSender(request, response);
        if (!visitor)
            return;
        const QString pin = form(request, "pin").trimmed();
        // Exactly four ASCII digits after trimming: "12345" and "12a4" fail.
        if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(pin).hasMatch()) {
            showDevice(response, *visitor, 400, QStringLiteral("The PIN must be four digits."), true);
            return;
        }
        if (!m_database.setParentPin(visitor->device.rowId, pin)) {
            showDevice(response, *visitor, 500, QStringLiteral("The PIN cannot be saved."), true);
            return;
        }
        redirect(response, "/mylist?m=pin");
    }

private:
    PortalDatabase &m_database;
    MylistSessions &m_sessions;
    const ClientAddress &m_clients;
};

} // namespace

void registerMylistPage(GuardedServer &server, PortalDatabase &database, MylistSessions &sessions,
                        const ClientAddress &clients)
{
    // A single handlers object is shared by every route's lambda and lives as long as the routes
    // hold it.
    auto handlers = std::make_shared<MylistHandlers>(database, sessions, clients);
    server.Get("/",
               [](const httplib::Request &, httplib::Response &response) { redirect(response, "/mylist"); });
    server.Get("/mylist",
               [handlers](const httplib::Request &q, httplib::Response &r) { handlers->page(q, r); });
    // POST routes go through GuardedServer::Post, so a body over the server's limit is answered
    // 413 before any handler reads the form.
    server.Post("/mylist/signin",
                [handlers](const httplib::Request &q, httplib::Response &r) { handlers->signIn(q, r); });
    server.Post("/mylist/signout",
                [handlers](const httplib::Request &q, httplib::Response &r) { handlers->signOut(q, r); });
    server.Post("/mylist/add",
                [handlers](const httplib::Request &q, httplib::Response &r) { handlers->add(q, r); });
    server.Post("/mylist/delete",
                [handlers](const httplib::Request &q, httplib::Response &r) { handlers->remove(q, r); });
    server.Post("/mylist/pin",
                [handlers](const httplib::Request &q, httplib::Response &r) { handlers->setPin(q, r); });
}
