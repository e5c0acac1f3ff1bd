#pragma once

#include "app/store_notices.h"
#include "models/playlist_model.h"
#include "models/provider_account.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ContentBloc;
class ContentRepository;
class PlayListBloc;
class PlaylistRepository;
class ProviderClient;
class StorageRepository;
class UserBloc;

// Where start-up leads. The splash screen turns it into navigation.
struct StartOutcome {
    // The home page, opened at the section of this name ("" for the page as it opens, with live TV); none
    // when the splash screen stays (no portal and nothing stored, or data that cannot be used).
    std::optional<QString> homeSection;
};

// The one coordinator of start-up and playlist selection. It awaits the portal client and the provider
// client, makes the selected playlist's ProviderAccount and publishes into the state holders; the services
// it uses never reach a state holder or a screen. It tells the user what failed with `toast`.
class PlaylistSession : public QObject {
    Q_OBJECT
public:
    PlaylistSession(PlaylistRepository &portal, ProviderClient &provider, StorageRepository &storage,
                    ContentRepository &content, PlayListBloc &playlists, ContentBloc &contents, UserBloc &user,
                    QObject *parent = nullptr);
    ~PlaylistSession() override;

    // The splash screen's portal request and what follows: the word tables, the playlists in the playlist
    // state, the playlist used last selected and its catalogue loading, then (after a head start for the
    // catalogue) the home page; the home page's Playlists section at once for a device without playlists.
    QCoro::Task<StartOutcome> start();
    // Selects playlist `id` from the playlists the state holds ("" for the one used last, or the first),
    // without leaving the screen, then shows it as selected. False when nothing could be selected.
    QCoro::Task<bool> select(QString id);
    // A switch from the Playlists section: `select`, then the wait for the chosen playlist's catalogue load
    // to end, so that whoever shows the switch as busy can stop when the work has. True when the catalogue
    // load ran to its end (its failures are told as toasts) or a later selection took over; false when
    // nothing could be selected.
    QCoro::Task<bool> switchTo(QString id);
    // `type` is "xc" (provider account) or "general" (a playlist address). The state then holds the
    // device's whole list as the portal answered it.
    QCoro::Task<bool> addPlaylist(QString name, QString username, QString password, QString url, QString type);
    // Deletes playlist `id`; the selection moves to a neighbour, or the catalogue empties when it was the
    // last one.
    QCoro::Task<bool> deletePlaylist(QString id);

    // Tells the user once about every store found damaged (and repaired) so far, and from now on about each
    // one as it is opened; and once about the first failed store write of the run, be it before or after:
    // the window calls it once it is shown.
    Q_INVOKABLE void reportRecoveredStores();

signals:
    void toast(const QString &message);
    // A playlist store open of a selection has ended (selections open their stores one at a time).
    void storeOpenEnded();
    // The portal's (or the stored) data has been handed over: true when start-up went through.
    void dataLoaded(bool ok);
    // The portal (or the stored copy) has given this device's MAC address and device key.
    void deviceIdentified(const QString &macAddress, const QString &deviceKey);
    // The catalogue load started by a selection has ended (loaded, failed or overtaken).
    void catalogueLoadEnded();

private:
    enum class Choice {
        Selected,   // the catalogue load has started with the chosen playlist's account
        Stopped,    // nothing to select, or the chosen playlist's store cannot be opened
        Superseded, // a later selection started meanwhile: this one published nothing
    };
    // The selection: opens the chosen playlist's store, logs in, makes its account and starts the
    // catalogue load with it. `fromSplash`: the state shows the selection as soon as the store is open.
    QCoro::Task<Choice> choose(QList<PlayListModel> playlists, QString id, bool fromSplash);
    // `select` with its outcome.
    QCoro::Task<Choice> chooseAndShow(QString id);
    // Runs the catalogue load of selection number `selection` and records its end.
    QCoro::Task<> loadCatalogue(ProviderAccount account, quint64 selection);
    // A catalogue list the provider failed to send: the first such message of each selection is told (a
    // provider that is down fails every list of a load).
    void reportProviderFailure(const QString &message);
    QList<PlayListModel> heldPlaylists() const;

    PlaylistRepository &m_portal;
    ProviderClient &m_provider;
    StorageRepository &m_storage;
    ContentRepository &m_content;
    PlayListBloc &m_playlists;
    ContentBloc &m_contents;
    UserBloc &m_user;
    StoreNotices m_storeNotices;
    quint64 m_selections = 0; // counts selections, so that a later one supersedes an earlier one
    bool m_storeOpening = false;
    quint64 m_lastCatalogueEnded = 0; // the latest selection whose catalogue load has ended
    std::optional<quint64> m_providerFailureTold; // the selection whose provider failure was told
};
