/*
 * Drives the channels screen: it keeps the selected category and channel rows in step with the
 * content bloc's state and with the category and channel list models, tracks which channel plays
 * and which played before, and fills an excerpt model and a full guide model with the selected
 * channel's programmes. State publishes and model resets funnel into redraw, which resolves the
 * category, recomputes the selected row and, only on the first redraw after a catalogue arrives,
 * picks the initial channel. A selection clears the shown guide and either plays at once or waits
 * on a 400 ms settle timer; getPrograms discards answers a newer selection has overtaken. The full
 * view and catch-up view both clear m_screenActive, and closing them sets it again.
 */
#include "channels/channels_screen_controller.h"

#include "app/app_context.h"
#include "channels/saved_guide_programs.h"
#include "guide/guide_rows.h"
#include "repositories/content/content_repository.h"
#include "repositories/util/adult_rules.h"
#include "repositories/util/time_texts.h"
#include "repositories/util/word_table.h"
#include "shared/utils/language_strings.h"

#include <QDateTime>

ChannelsScreenController::ChannelsScreenController(QObject *parent)
    : QObject(parent), m_excerpt(new ProgramListModel(this)), m_guide(new ProgramListModel(this))
{
    // Moving quickly through the list only restarts this timer, so a preview opens once the
    // selection has rested for 400 ms.
    m_settle.setSingleShot(true);
    m_settle.setInterval(400);
    connect(&m_settle, &QTimer::timeout, this, &ChannelsScreenController::previewSettled);
    // An imported guide appearing or being replaced may require the selected M3U channel to read
    // its programmes again.
    connect(GuideRows::instance(), &GuideRows::changed, this, &ChannelsScreenController::savedGuideChanged);
}

void ChannelsScreenController::previewSettled()
{
    // Stopped as well because selectChannel also calls this while the timer runs. getPrograms
    // returns at once when the guide is already loaded.
    m_settle.stop();
    setPlaying(channelId());
    [[maybe_unused]] auto loading = getPrograms();
}

QString ChannelsScreenController::channelNumber() const
{
    if (!m_selected)
        return {};
    // The playlist's own number wins; otherwise the position counts from one, e.g. row 4 shows
    // "5". Empty when the channel is not in the current list.
    if (!m_selected->number().isEmpty())
        return m_selected->number();
    return m_channelRow >= 0 ? QString::number(m_channelRow + 1) : QString();
}

void ChannelsScreenController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    // Drops the three connections to the previous bloc before watching the new one.
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_contentBloc = bloc;
    if (bloc) {
        m_watches << connect(bloc, &ContentBloc::stateChanged, this, &ChannelsScreenController::redraw);
        m_watches << connect(bloc, &ContentBloc::listsReplaced, this, [this] {
            // Another playlist or a reload: the old selection means nothing in the new lists.
            m_firstRedraw = true;
            setSelected(nullptr);
            m_previousId.clear();
            redraw();
        });
        m_watches << connect(bloc, &ContentBloc::recordsChanged, this,
                             [this](ContentsType kind, const QStringList &ids) {
                                 // An empty id list stands for all channels, so the selection is
                                 // told to refresh as well.
                                 if (kind == ContentsType::channel && m_selected &&
                                     (ids.isEmpty() || ids.contains(m_selected->id())))
                                     emit selectionChanged();
                             });
    }
    emit contentBlocChanged();
    redraw();
}

void ChannelsScreenController::setCategories(CategoryListModel *model)
{
    if (m_categories == model)
        return;
    m_categories = model;
    if (model) {
        // The rows follow the state on their own; the selected row is worked out once they have.
        m_modelWatches << connect(model, &QAbstractItemModel::modelReset, this,
                                  &ChannelsScreenController::redraw);
        m_modelWatches << connect(model, &RecordListModel::countChanged, this,
                                  &ChannelsScreenController::redraw);
    }
    emit modelsChanged();
    redraw();
}

void ChannelsScreenController::setChannels(ChannelListModel *model)
{
    if (m_channels == model)
        return;
    m_channels = model;
    if (model) {
        // Rows inserted or removed, e.g. a like in "favorites", shift the selected channel's
        // position, so its row is worked out again.
        m_modelWatches << connect(model, &QAbstractItemModel::modelReset, this,
                                  &ChannelsScreenController::updateChannelRow);
        m_modelWatches << connect(model, &QAbstractItemModel::rowsInserted, this,
                                  &ChannelsScreenController::updateChannelRow);
        m_modelWatches << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                  &ChannelsScreenController::updateChannelRow);
    }
    emit modelsChanged();
    redraw();
}

void ChannelsScreenController::resolveCategory()
{
    const int count = m_categories ? m_categories->count() : 0;
    int row = m_contentBloc ? m_contentBloc->state().selectedChannelCategoryIndex : -1;
    // A stored index of -1, or no categories, gives the default position; a stored 7 with five
    // categories falls back to the first row.
    if (row < 0 || count == 0)
        row = content_filter::defaultCategoryPosition(count);
    else if (row >= count)
        row = 0;
    if (m_channels)
        m_channels->setCategoryId(row >= 0 ? m_categories->idAt(row) : QString());
    if (row != m_categoryRow) {
        m_categoryRow = row;
        emit categoryRowChanged();
    }
}

void ChannelsScreenController::redraw()
{
    if (!m_contentBloc || !m_categories || !m_channels)
        return;
    const ContentState &state = m_contentBloc->state();
    const bool loading = state.status == ContentProcessStatus::LOADING;
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
    // While the catalogue loads only the loading flag moves; rows and selection wait for the
    // finished state.
    if (loading)
        return;
    resolveCategory();
    updateChannelRow();
    // The list models follow a new catalogue only after its publish: the first selection waits until the
    // channel rows are there (or the loaded catalogue has none).
    const bool loaded = state.status != ContentProcessStatus::INIT && m_categories->count() > 0;
    const bool noChannels = loaded && state.channels.isEmpty();
    if (!m_firstRedraw || (m_channels->count() == 0 && !noChannels))
        return;
    m_firstRedraw = false;
    if (m_channels->count() == 0)
        return;
    int row = state.selectedChannelIndex;
    // A stored channel index outside the current rows falls back to the first row.
    if (row < 0 || row >= m_channels->count())
        row = 0;
    setSelected(m_channels->recordAt(row));
    [[maybe_unused]] auto loading_ = getPrograms();
}

void ChannelsScreenController::updateChannelRow()
{
    // -1 when nothing is selected or the selected channel is not in the current list.
    const int row = m_selected && m_channels ? m_channels->indexOfId(m_selected->id()) : -1;
    if (row != m_channelRow) {
        m_channelRow = row;
        emit channelRowChanged();
    }
}

void ChannelsScreenController::setSelected(const ChannelRef &channel, bool playNow)
{
    if (m_selected != channel) {
        m_selected = channel;
        // Bumping the counter makes an in-flight getPrograms for the previous channel drop its
        // answer.
        ++m_guideRequest;
        emit selectionChanged();
    }
    // A new selection asks for its guide afresh.
    m_programsLoaded = false;
    m_excerpt->clear();
    m_guide->clear();
    emit programsChanged();
    updateChannelRow();
    if (playNow) {
        m_settle.stop();
        setPlaying(channelId());
    } else {
        m_settle.start();
    }
}

void ChannelsScreenController::setPlaying(const QString &id)
{
    if (id == m_playingId)
        return;
    // Only a channel that actually played becomes the previous one; selecting the playing channel
    // again changes nothing, so previousRow keeps its target.
    if (!m_playingId.isEmpty())
        m_previousId = m_playingId;
    m_playingId = id;
    emit playingChanged();
}

void ChannelsScreenController::selectRow(int row)
{
    // Records the choice in the bloc, selects and plays the row, loads its guide and reports it as
    // watched.
    [[maybe_unused]] auto handled = m_contentBloc->selectChannel(false, row);
    setSelected(m_channels->recordAt(row));
    [[maybe_unused]] auto loading = getPrograms();
    reportWatched();
}

void ChannelsScreenController::moveSelectionTo(int row)
{
    // Focus moved in the list: the selection follows without playing, the settle timer plays it
    // later, and it is not reported as watched.
    if (!m_contentBloc || !m_channels || row < 0 || row >= m_channels->count())
        return;
    const ChannelRef channel = m_channels->recordAt(row);
    if (m_selected == channel)
        return;
    [[maybe_unused]] auto handled = m_contentBloc->selectChannel(false, row);
    setSelected(channel, false);
}

bool ChannelsScreenController::rowAsksPin(int row) const
{
    if (!m_channels || !m_categories || row < 0 || row >= m_channels->count())
        return false;
    const QModelIndex channel = m_channels->index(row);
    const bool categoryAdult = m_categoryRow >= 0 && m_categoryRow < m_categories->count() &&
                               m_categories->index(m_categoryRow).data(CategoryListModel::AdultRole).toBool();
    // Combines the selected category's adult flag with the channel's own and its category's;
    // adult_rules decides whether opening asks for the PIN.
    return adult_rules::openingAsksPin(categoryAdult, channel.data(ChannelListModel::AdultRole).toBool(),
                                       channel.data(ChannelListModel::CategoryAdultRole).toBool());
}

int ChannelsScreenController::rowOfNumber(const QString &number)
{
    const int row = m_channels ? m_channels->rowOfNumber(number) : -1;
    const AppContext *context = AppContext::of(this);
    // No row has that number: a toast says so, with the number filled into the text.
    if (row < 0 && context)
        emit toastRequested(context->words()
                                .getText(QStringLiteral("no_channel_number"), QStringLiteral("No channel %1"))
                                .arg(number));
    return row;
}

int ChannelsScreenController::previousRow() const
{
    // -1 when nothing played before or that channel is no longer in the current list.
    return m_channels && !m_previousId.isEmpty() ? m_channels->indexOfId(m_previousId) : -1;
}

void ChannelsScreenController::tuneRow(int row)
{
    if (!m_contentBloc || !m_channels || row < 0 || row >= m_channels->count())
        return;
    // The selected channel already playing is left alone; otherwise the row is selected, played
    // and reported as watched.
    if (m_channels->recordAt(row) == m_selected && m_playingId == channelId())
        return;
    selectRow(row);
}

void ChannelsScreenController::selectCategory(int row)
{
    if (!m_contentBloc)
        return;
    // The rows follow the category through the state publish; channelListReset only tells the
    // view.
    [[maybe_unused]] auto handled = m_contentBloc->selectChannel(true, row);
    emit channelListReset();
}

void ChannelsScreenController::selectChannel(int row)
{
    if (!m_contentBloc || !m_channels || row < 0 || row >= m_channels->count())
        return;
    const ChannelRef channel = m_channels->recordAt(row);
    // The same channel chosen again opens the full view instead of selecting it once more.
    if (m_selected && channel->id() == m_selected->id()) {
        // Chosen again before its preview opened: it opens now, with the full view.
        if (m_settle.isActive())
            previewSettled();
        openFullView();
        return;
    }
    [[maybe_unused]] auto handled = m_contentBloc->selectChannel(false, row);
    setSelected(channel);
    [[maybe_unused]] auto loading = getPrograms();
}

void ChannelsScreenController::onSkip(bool next)
{
    if (!m_contentBloc || !m_channels || !m_selected)
        return;
    // A selected channel missing from the list gives -1: next then goes to row 0, previous does
    // nothing.
    const int position = m_channels->indexOfId(m_selected->id());
    int target;
    if (next) {
        if (position + 1 >= m_channels->count())
            return;
        target = position + 1;
    } else {
        if (position <= 0)
            return;
        target = position - 1;
    }
    selectRow(target);
}

void ChannelsScreenController::openFullView()
{
    // Requires a selection; the screen becomes inactive so goBack does nothing while the full view
    // is shown.
    if (m_fullView || !m_selected)
        return;
    m_screenActive = false;
    m_fullView = true;
    emit viewChanged();
    reportWatched();
}

void ChannelsScreenController::closeFullView()
{
    if (!m_fullView)
        return;
    m_screenActive = true;
    m_fullView = false;
    emit viewChanged();
    reportWatched();
}

void ChannelsScreenController::goBack()
{
    if (!m_screenActive || !m_contentBloc)
        return;
    // The section stays on screen (it is the home page's body), so it stays active too.
    [[maybe_unused]] auto category = m_contentBloc->selectChannel(true, -1);
    [[maybe_unused]] auto search = m_contentBloc->clearSearch();
}

void ChannelsScreenController::toggleLike()
{
    // Flips the liked flag in the bloc; the change comes back through recordsChanged as
    // selectionChanged.
    if (m_contentBloc && m_selected) [[maybe_unused]]
        auto handled = m_contentBloc->liked(ContentsType::channel, m_selected->id(), !m_selected->liked());
}

void ChannelsScreenController::reportWatched()
{
    if (m_contentBloc && m_selected) [[maybe_unused]]
        auto handled = m_contentBloc->watched(ContentsType::channel, m_selected->id());
}

QCoro::Task<> ChannelsScreenController::getPrograms()
{
    const AppContext *context = AppContext::of(this);
    // Nothing to do when the guide is already loaded; a failed answer leaves the flag clear so the
    // next call asks again.
    if (m_programsLoaded || !m_selected || !context)
        co_return;
    const quint64 request = ++m_guideRequest;
    const ChannelRef channel = m_selected;
    const ProviderAccount account = m_contentBloc ? m_contentBloc->state().account : ProviderAccount();
    if (account.isM3u()) {
        // A playlist file has no player API to ask: its channels' programmes are the imported guide's.
        m_guideReadFrom = GuideRows::instance()->databasePath();
        showGuide(channel, savedGuidePrograms(m_guideReadFrom, account, *channel, QDateTime::currentSecsSinceEpoch(),
                                              GuideRows::instance()->shiftHours()));
        co_return;
    }
    // Guards against the controller being destroyed while the request is awaited.
    QPointer<ChannelsScreenController> self(this);
    const ContentRepository::ProgramGuide guide =
        co_await context->content().getPrograms(account, channel->id());
    // Gone, or another channel (or this one again) selected since: the answer is not ours any more.
    if (!self || request != m_guideRequest || m_selected != channel)
        co_return;
    if (guide.failed)
        co_return; // programsLoaded stays clear: the next selection asks again
    showGuide(channel, guide);
}

void ChannelsScreenController::showGuide(const ChannelRef &channel,
                                         const ContentRepository::ProgramGuide &guide)
{
    // The guide is stored on the channel itself, where showExcerpt reads it; an answer without
    // programmes still counts as loaded.
    if (guide.programs) {
        channel->setGuide({guide.programs, guide.currentProgram});
        showExcerpt();
    }
    m_programsLoaded = true;
    emit programsChanged();
}

void ChannelsScreenController::savedGuideChanged()
{
    // An M3U channel selected before its playlist's guide was imported, or while it was replaced, reads it
    // again; a provider channel's guide is the provider's answer and stays. The path goes empty for a moment
    // while a new import takes over: what is shown stays until the new guide is there.
    const QString path = GuideRows::instance()->databasePath();
    // Forgetting the path makes the next non-empty path count as new, even if it is the same one,
    // so the guide is read again.
    if (path.isEmpty()) {
        m_guideReadFrom.clear();
        return;
    }
    if (!m_programsLoaded || !m_selected || !m_contentBloc || !m_contentBloc->state().account.isM3u() ||
        path == m_guideReadFrom)
        return;
    m_programsLoaded = false;
    [[maybe_unused]] auto loading = getPrograms();
}

void ChannelsScreenController::showExcerpt()
{
    // The excerpt starts at the programme on air and holds at most four: current at index 10 of 30
    // gives indexes 10 to 13, and near the end of the list mid returns fewer.
    const QList<ProgramPtr> programs = m_selected->programs().value_or(QList<ProgramPtr>());
    const ProgramPtr current = m_selected->currentProgram();
    const AppContext *context = AppContext::of(this);
    const QString format = context ? context->timeTexts().getTimeFormat() : QString();
    qsizetype from = -1;
    for (qsizetype i = 0; current && i < programs.size(); ++i) {
        if (programs[i]->id == current->id) {
            from = i;
            break;
        }
    }
    // Without a programme on air now there is no excerpt, though the recordings stay in the guide.
    if (from >= 0)
        m_excerpt->setPrograms(programs.mid(from, 4), current, format);
    else
        m_excerpt->clear();
    m_guide->setPrograms(programs, current, format);
}

bool ChannelsScreenController::channelHasArchive() const
{
    if (!m_selected)
        return false;
    // A provider's list says so with its archive flag; an M3U entry with any catch-up attribute.
    return m_selected->tvArchive() || m_selected->archiveDays() > 0 || !m_selected->catchup().isEmpty() ||
           !m_selected->catchupDays().isEmpty() || !m_selected->catchupSource().isEmpty();
}

bool ChannelsScreenController::showCatchUp()
{
    // A channel without any programmes refuses catch-up with a toast.
    if (!m_selected || !m_selected->programs() || m_selected->programs()->isEmpty()) {
        emit toastRequested(LanguageStrings::data().value(QStringLiteral("no_available_programs"),
                                                          QStringLiteral("No available programs")));
        return false;
    }
    // Start times are seconds since the epoch, compared by local date, so only programmes starting
    // today are handed to the bloc.
    const QDate today = QDate::currentDate();
    QList<ProgramPtr> todays;
    for (const ProgramPtr &program : *m_selected->programs())
        if (QDateTime::fromSecsSinceEpoch(program->startTime.toLongLong()).toLocalTime().date() == today)
            todays.append(program);
    if (m_contentBloc) [[maybe_unused]]
        auto handled = m_contentBloc->updatePrograms(todays);
    showExcerpt();
    return true;
}

QString ChannelsScreenController::chooseProgram(int index)
{
    if (!m_selected || !m_selected->programs() || index < 0 || index >= m_selected->programs()->size())
        return {};
    // Returns "" for an index outside the list or a catch-up view that cannot open, "unavailable"
    // for a programme without recording, and "open" otherwise.
    if (!m_selected->programs()->at(index)->hasArchive) {
        emit toastRequested(LanguageStrings::data().value(QStringLiteral("program_unavailable"),
                                                          QStringLiteral("Unavailable to play the program")));
        return QStringLiteral("unavailable");
    }
    if (!m_contentBloc || !enterCatchUp())
        return {};
    // The whole list, not just today's, goes to the bloc so that `index` names the same programme
    // there.
    [[maybe_unused]] auto update = m_contentBloc->updatePrograms(*m_selected->programs());
    [[maybe_unused]] auto select = m_contentBloc->selectProgram(index);
    return QStringLiteral("open");
}

bool ChannelsScreenController::enterCatchUp()
{
    // Refused while the full view or a catch-up view is already open, since either clears
    // m_screenActive.
    if (!m_screenActive)
        return false;
    m_screenActive = false;
    m_catchUpOpen = true;
    emit viewChanged();
    return true;
}

void ChannelsScreenController::catchUpClosed()
{
    if (!m_catchUpOpen)
        return;
    m_catchUpOpen = false;
    m_screenActive = true;
    emit viewChanged();
}

QString ChannelsScreenController::programIdAt(int index) const
{
    // Empty for an index outside the selected channel's programmes, or when there is no selection.
    if (!m_selected || !m_selected->programs() || index < 0 || index >= m_selected->programs()->size())
        return {};
    return m_selected->programs()->at(index)->id;
}
