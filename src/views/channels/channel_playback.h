#pragma once

#include "blocs/content/content_bloc.h"
#include "models/channel_model.h"
#include "player/mpv_player.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

// What a channel's player plays: the live address of a channel, or in catch-up mode the recording of the
// programme the content state has selected. Opens only an address the player does not already hold, so
// the preview can grow into the full view without the stream restarting, and a paused recording stays
// where it is. Works again whenever the channel, the mode, the selected programme or `suspended` changes,
// not on every publish of the content state.
class ChannelPlayback : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    // "channel" (live) or "program" (catch-up).
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // While set the stream is let go (the connection closes); cleared, it opens again.
    Q_PROPERTY(bool suspended READ suspended WRITE setSuspended NOTIFY suspendedChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString title READ title NOTIFY addressChanged)
    // The info panel's channel and programmes (see channel_info).
    Q_PROPERTY(QVariantMap info READ info NOTIFY infoChanged)
    // The channel is encrypted with a licence the player cannot use: nothing is opened, the screen says why.
    Q_PROPERTY(bool needsLicence READ needsLicence NOTIFY addressChanged)

public:
    explicit ChannelPlayback(QObject *parent = nullptr);

    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &id);
    QString mode() const { return m_program ? QStringLiteral("program") : QStringLiteral("channel"); }
    void setMode(const QString &mode);
    bool suspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    QString address() const { return m_address; }
    QString title() const { return m_title; }
    QVariantMap info() const { return m_info; }
    // Works the info panel out again (the channel's guide arrived, or time went on).
    Q_INVOKABLE void refreshInfo();
    bool needsLicence() const { return m_needsLicence; }

    // The address for `channel` of `account`: in catch-up mode the recording of `programs[programIndex]`
    // (none when the index is outside), live otherwise (in the user's container `liveFormatChoice`); an M3U
    // playlist's channel always plays its own address.
    static QString addressFor(const ProviderAccount &account, const QString &liveFormatChoice,
                              const ChannelRef &channel, bool program, const QList<ProgramPtr> &programs,
                              int programIndex);

    // Opens the address unless the player already holds it, with subtitles off.
    Q_INVOKABLE void refresh();
    // Catch-up mode: the next or previous programme of the content state's list. No wrap-around; a
    // programme without recording is refused with the toast and not skipped over. False when nothing moved.
    Q_INVOKABLE bool onProgramSkip(bool next);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void playerChanged();
    void contentBlocChanged();
    void channelIdChanged();
    void modeChanged();
    void suspendedChanged();
    void addressChanged();
    void infoChanged();
    void toastRequested(const QString &text);

private:
    void onStateChanged();
    ChannelRef findChannel() const;

    QPointer<MpvPlayer> m_player;
    QPointer<ContentBloc> m_contentBloc;
    QMetaObject::Connection m_stateWatch;
    QString m_channelId;
    bool m_program = false;
    bool m_suspended = false;
    bool m_stopped = false; // the stream was let go for a suspension and is opened anew
    bool m_complete = false;
    QString m_address;
    QString m_title;
    QVariantMap m_info;
    bool m_needsLicence = false;
    int m_programIndex = -1;
};
