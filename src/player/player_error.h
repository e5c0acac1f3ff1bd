#pragma once

#include <QMetaType>
#include <QString>

// Why playback stopped against the caller's will. `code` is libmpv's error code when libmpv gave one
// (for example -13, loading failed, for an address that answers 404), else 0.
struct PlayerError {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(int code MEMBER code)
    Q_PROPERTY(QString message MEMBER message)

public:
    enum class Kind {
        None,
        Engine,  // libmpv ended the item with an error
        Stalled, // no progress even after reopening the address
        Ended,   // a stream ended before its time and reopening it did not bring it back
        Setup,   // libmpv could not be started at all
    };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    int code = 0;
    QString message;

    bool isError() const { return kind != Kind::None; }
    friend bool operator==(const PlayerError &, const PlayerError &) = default;
};
Q_DECLARE_METATYPE(PlayerError)
