/*
 * Builds the catalogue's real services over store files in a temporary folder, and records what a
 * bloc publishes. The fixture's constructor opens the stores, then storage over them, then the
 * content and player repositories over storage, then both blocs over those, so each member is
 * built from ones declared before it. Members are destroyed in reverse order, so the blocs go
 * first. StateRecorder keeps a copy of the bloc's state on each stateChanged, for tests to compare
 * in order.
 */
#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"
#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/word_table.h"
#include "test_folders.h"

#include <QCoroTask>

#include <memory>
#include "wait.h"

// Real services over real store files in a temporary folder, with the playlist "p1" selected.
struct CatalogueFixture {
    TestFolders folders;
    KeyValueStores stores;
    std::unique_ptr<StorageRepository> storage;
    WordTable words;
    std::unique_ptr<ContentRepository> content;
    std::unique_ptr<PlayerRepository> player;
    std::unique_ptr<ContentBloc> contentBloc;
    std::unique_ptr<EpisodsBloc> episodsBloc;

    CatalogueFixture()
    {
        // The store folder must be initialised before storage is made from it and its core and
        // "p1" stores are opened.
        stores.init(folders.path("data"));
        storage = std::make_unique<StorageRepository>(stores,
                                                      std::make_unique<ValueProtector>(folders.path("key")));
        bounded::waitFor(storage->initCoreStorage());
        bounded::waitFor(storage->initDataStroage("p1"));
        content = std::make_unique<ContentRepository>(*storage, words);
        player = std::make_unique<PlayerRepository>(*storage);
        contentBloc = std::make_unique<ContentBloc>(*content, *player, *storage);
        episodsBloc = std::make_unique<EpisodsBloc>(*player, *storage);
        // The episodes bloc is linked to this fixture's content bloc, which both outlive it here.
        episodsBloc->setContentBloc(contentBloc.get());
    }
};

// Every state a bloc publishes, in order.
template <class Bloc, class State> class StateRecorder {
public:
    explicit StateRecorder(Bloc &bloc) : m_bloc(bloc)
    {
        // The connection ends with the bloc, but the lambda uses this recorder, so the recorder
        // must outlive every state change the bloc emits.
        QObject::connect(&bloc, &Bloc::stateChanged, &bloc, [this] { states.append(m_bloc.state()); });
    }
    // Status is given by the caller, and each recorded state's status field must convert to it.
    template <class Status> QList<Status> statuses() const
    {
        QList<Status> out;
        for (const auto &s : states)
            out.append(s.status);
        return out;
    }
    QList<State> states;

private:
    Bloc &m_bloc;
};
