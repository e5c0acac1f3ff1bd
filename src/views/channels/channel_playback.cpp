/*
 * Decides which stream a channel's player holds and keeps that choice in step with its inputs.
 * Each setter, componentComplete and the player's coreChanged lead to refresh, which first updates
 * the info map. Then, once the QML component is complete, the player has its engine and playback
 * is not suspended, refresh looks the channel up in the content state, derives the address through
 * addressFor, and publishes address, title and licence flag together. The player is opened only
 * when the head of its queue differs from that address or a suspension stopped it; otherwise it is
 * just told to play. Content state publishes reach refresh only through onStateChanged's narrow
 * conditions.
 */
#include "channels/channel_playback.h"

#include "app/app_context.h"
#include "channels/channel_info.h"
#include "guide/guide_rows.h"
#include "models/play_address.h"
#include "repositories/guide/guide_recording.h"
#include "repositories/player/player_repository.h"
#include "shared/utils/language_strings.h"

#include <QDateTime>

ChannelPlayback::ChannelPlayback(QObject *parent) : QObject(parent) {}

void ChannelPlayback::setPlayer(MpvPlayer *player)
{
    if (m_player == player)
        return;
    // Drops every connection from the old player to this object, so at most one coreChanged
    // connection is live at a time.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    // A player declared in QML starts its engine only once complete: what was opened before is opened now.
    if (player)
        connect(player, &MpvPlayer::coreChanged, this, &ChannelPlayback::refresh);
    emit playerChanged();
    refresh();
}

void ChannelPlayback::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    // On the first call m_stateWatch holds no connection, and disconnecting it then does nothing.
    disconnect(m_stateWatch);
    m_contentBloc = bloc;
    if (bloc)
        m_stateWatch = connect(bloc, &ContentBloc::stateChanged, this, &ChannelPlayback::onStateChanged);
    emit contentBlocChanged();
    refresh();
}

void ChannelPlayback::setChannelId(const QString &id)
{
    if (m_channelId == id)
        return;
    m_channelId = id;
    emit channelIdChanged();
    refresh();
}

void ChannelPlayback::setMode(const QString &mode)
{
    // Any other string, the empty one included, means live mode.
    const bool program = mode == QLatin1String("program");
    if (m_program == program)
        return;
    m_program = program;
    emit modeChanged();
    refresh();
}

void ChannelPlayback::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    emit suspendedChanged();
    // Only a stream that was opened is stopped; with an empty address there is nothing to let go.
    if (suspended && m_player && !m_address.isEmpty()) {
        m_player->stop();
        // The player's queue can still name the stopped stream when the view resumes (the engine tells of
        // the stop later): resuming must open the stream again, not play on.
        m_stopped = true;
    }
    refresh();
}

void ChannelPlayback::componentComplete()
{
    m_complete = true;
    refresh();
}

ChannelRef ChannelPlayback::findChannel() const
{
    // Linear scan of the content state's channels by id; null when there is no bloc, no id or no
    // match.
    if (!m_contentBloc || m_channelId.isEmpty())
        return nullptr;
    for (const ChannelRef &channel : m_contentBloc->state().channels)
        if (channel->id() == m_channelId)
            return channel;
    return nullptr;
}

QString ChannelPlayback::addressFor(const ProviderAccount &account, const QString &liveFormatChoice,
                                    const ChannelRef &channel, bool program,
                                    const QList<ProgramPtr> &programs, int programIndex)
{
    if (account.isM3u()) {
        // An entry with catch-up attributes plays the recording; any other its live address in either mode.
        if (program && programIndex >= 0 && programIndex < programs.size()) {
            const ProgramModel &chosen = *programs[programIndex];
            if (const auto recording = guide_recording::address(
                    account, channel, chosen.startTime.toLongLong(), chosen.stopTime.toLongLong(),
                    QDateTime::currentSecsSinceEpoch(), GuideRows::instance()->shiftHours()))
                return *recording;
        }
        return channel.m3uUrl();
    }
    if (program) {
        // Outside the list yields an empty address, which refresh then leaves unopened; e.g.
        // programIndex -1 with three programmes gives "".
        if (programIndex < 0 || programIndex >= programs.size())
            return {};
        return play_address::catchUp(account, channel, *programs[programIndex]);
    }
    return play_address::live(account, channel, liveFormatChoice);
}

void ChannelPlayback::refreshInfo()
{
    const ChannelRef channel = findChannel();
    QVariantMap info;
    // Catch-up mode describes the selected programme; live mode describes what is on now. No
    // channel leaves the map empty, and infoChanged fires only when the map really differs.
    if (channel && m_program)
        info = channel_info::recording(*channel, m_contentBloc->state().programs.value_or(QList<ProgramPtr>()),
                                       m_contentBloc->state().selectedProgramIndex);
    else if (channel)
        info = channel_info::live(*channel, QDateTime::currentSecsSinceEpoch());
    if (info != m_info) {
        m_info = info;
        emit infoChanged();
    }
}

void ChannelPlayback::refresh()
{
    refreshInfo();
    // A player without its engine yet opens nothing; its coreChanged brings us back.
    if (!m_complete || !m_player || !m_player->core() || m_suspended)
        return;
    const ChannelRef channel = findChannel();
    const AppContext *context = AppContext::of(this);
    if (!channel || !context)
        return;
    const ContentState &state = m_contentBloc->state();
    m_programIndex = state.selectedProgramIndex;
    // The container choice is only used for provider accounts; an M3U address is taken as the
    // playlist gives it.
    const QString formatChoice = state.account.isM3u() ? QString() : context->player().liveFormatChoice();
    const QString address = addressFor(state.account, formatChoice, *channel, m_program,
                                       state.programs.value_or(QList<ProgramPtr>()), m_programIndex);
    const bool needsLicence = channel->needsLicence();
    // Title and licence flag share the addressChanged notification, so a change in any of the
    // three publishes all three.
    if (address != m_address || channel->title() != m_title || needsLicence != m_needsLicence) {
        m_address = address;
        m_title = channel->title();
        m_needsLicence = needsLicence;
        emit addressChanged();
    }
    if (needsLicence) {
        // Opened, it would show a still picture or nothing at all, with no word why.
        if (!m_player->queue().isEmpty())
            m_player->stop();
        return;
    }
    if (address.isEmpty())
        return;
    // Same address at the head of the queue and no suspension stop in between: playback just
    // resumes, which keeps the stream running when the preview grows into the full view.
    if (!m_stopped && m_player->queue().value(0) == address) {
        m_player->play();
        return;
    }
    // Cleared before opening so that a later refresh with the same address plays on instead of
    // reopening.
    m_stopped = false;
    const StreamHeaders &headers = channel->headers();
    // The channel's user agent, referrer and origin go with the request, since some streams need
    // them.
    m_player->open(address, PlayerLoadOptions{headers.userAgent(), headers.referrer(), headers.origin()});
    m_player->setSubtitleTrack(QStringLiteral("no"));
    m_player->play();
}

void ChannelPlayback::onStateChanged()
{
    // Only a new programme choice concerns the player; a like or a guide answer must not undo a pause.
    if (m_program && m_contentBloc && m_contentBloc->state().selectedProgramIndex != m_programIndex)
        refresh();
    else if (m_address.isEmpty())
        refresh(); // the channel was not in the lists yet
}

bool ChannelPlayback::onProgramSkip(bool next)
{
    if (!m_contentBloc)
        return false;
    const ContentState &state = m_contentBloc->state();
    const QList<ProgramPtr> programs = state.programs.value_or(QList<ProgramPtr>());
    const int index = state.selectedProgramIndex;
    int target;
    if (next) {
        // With five programmes, index 4 and next is refused; index 0 or -1 and previous is
        // refused. With no programmes, index -1 >= -1 refuses next too.
        if (index >= programs.size() - 1)
            return false;
        target = index + 1;
    } else {
        if (index < 1)
            return false;
        target = index - 1;
    }
    // A target without a recording is refused with a toast and the selection stays where it was.
    if (target >= programs.size() || !programs[target]->hasArchive) {
        emit toastRequested(LanguageStrings::data().value(QStringLiteral("program_unavailable"),
                                                          QStringLiteral("Unavailable to play the program")));
        return false;
    }
    [[maybe_unused]] auto handled = m_contentBloc->selectProgram(target);
    // Called directly so the new recording opens right after the selection, without relying on
    // onStateChanged.
    refresh();
    return true;
}
