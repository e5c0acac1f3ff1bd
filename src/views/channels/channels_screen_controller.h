#pragma once

#include "blocs/content/content_bloc.h"
#include "channels/channel_list_model.h"
#include "channels/program_list_model.h"
#include "repositories/content/content_repository.h"
#include "widgets/category_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqml.h>

// The rules of the live TV section: which category and channel are selected, the guide of the selected
// channel, the full view, channel steps, favourites and the catch-up choice. The selected channel is kept by
// id; its row is looked up in the list as it is now shown (a search may have narrowed it).
class ChannelsScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(CategoryListModel *categories READ categories WRITE setCategories NOTIFY modelsChanged)
    Q_PROPERTY(ChannelListModel *channels READ channels WRITE setChannels NOTIFY modelsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The marked category row and the row of the selected channel in the shown list (-1: none or not shown).
    Q_PROPERTY(int categoryRow READ categoryRow NOTIFY categoryRowChanged)
    Q_PROPERTY(int channelRow READ channelRow NOTIFY channelRowChanged)
    // Empty while no channel is selected (the right panel stays empty).
    Q_PROPERTY(QString channelId READ channelId NOTIFY selectionChanged)
    // The channel whose stream the preview plays: the selected one, once the selection rested (keys skip
    // past channels without opening them).
    Q_PROPERTY(QString playingChannelId READ playingChannelId NOTIFY playingChanged)
    Q_PROPERTY(QString channelTitle READ channelTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString channelNumber READ channelNumber NOTIFY channelRowChanged)
    Q_PROPERTY(QString channelIcon READ channelIcon NOTIFY selectionChanged)
    Q_PROPERTY(bool channelLiked READ channelLiked NOTIFY selectionChanged)
    // The provider keeps recordings of the selected channel (the catch-up button shows only then).
    Q_PROPERTY(bool channelHasArchive READ channelHasArchive NOTIFY selectionChanged)
    Q_PROPERTY(bool programsLoaded READ programsLoaded NOTIFY programsChanged)
    // The current programme and up to three after it.
    Q_PROPERTY(ProgramListModel *excerpt READ excerpt CONSTANT)
    // The whole guide of the selected channel, for the catch-up dialog.
    Q_PROPERTY(ProgramListModel *guide READ guide CONSTANT)
    Q_PROPERTY(bool fullView READ fullView NOTIFY viewChanged)
    // The lists are in front: neither the full view nor the catch-up view is open.
    Q_PROPERTY(bool screenActive READ screenActive NOTIFY viewChanged)
    Q_PROPERTY(bool catchUpOpen READ catchUpOpen NOTIFY viewChanged)

public:
    explicit ChannelsScreenController(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    CategoryListModel *categories() const { return m_categories; }
    void setCategories(CategoryListModel *model);
    ChannelListModel *channels() const { return m_channels; }
    void setChannels(ChannelListModel *model);

    bool loading() const { return m_loading; }
    int categoryRow() const { return m_categoryRow; }
    int channelRow() const { return m_channelRow; }
    QString channelId() const { return m_selected ? m_selected->id() : QString(); }
    QString playingChannelId() const { return m_playingId; }
    QString channelTitle() const { return m_selected ? m_selected->title() : QString(); }
    QString channelNumber() const;
    QString channelIcon() const { return m_selected ? m_selected->icon() : QString(); }
    // How long a selection made by keys rests before its preview opens.
    void setPreviewPause(int ms) { m_settle.setInterval(ms); }
    bool channelLiked() const { return m_selected && m_selected->liked(); }
    bool channelHasArchive() const;
    ChannelRef selectedChannel() const { return m_selected; }
    bool programsLoaded() const { return m_programsLoaded; }
    ProgramListModel *excerpt() const { return m_excerpt; }
    ProgramListModel *guide() const { return m_guide; }
    bool fullView() const { return m_fullView; }
    bool screenActive() const { return m_screenActive; }
    bool catchUpOpen() const { return m_catchUpOpen; }

    // The category row `row` was chosen (after its PIN, when it asks for one).
    Q_INVOKABLE void selectCategory(int row);
    // The channel row `row` was chosen: previews it, or opens the full view when it is already selected.
    Q_INVOKABLE void selectChannel(int row);
    // The keys moved the selection to row `row`: it shows at once, the preview and guide follow once the
    // selection rests.
    Q_INVOKABLE void moveSelectionTo(int row);
    // Whether opening channel row `row` asks for the PIN first (an adult channel outside an adult category).
    Q_INVOKABLE bool rowAsksPin(int row) const;
    // The row of the channel shown with `number`; -1 (with a toast) when the list has none.
    Q_INVOKABLE int rowOfNumber(const QString &number);
    // The row of the channel played before the current one; -1 when it is not in the shown list.
    Q_INVOKABLE int previousRow() const;
    // Selects channel row `row` and plays it now (a typed number, the previous channel).
    Q_INVOKABLE void tuneRow(int row);
    // Channel down (true) or up within the shown list, no wrap-around.
    Q_INVOKABLE void onSkip(bool next);
    Q_INVOKABLE void openFullView();
    Q_INVOKABLE void closeFullView();
    // Escape on the lists: the category goes back to its default and the search is cleared.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void toggleLike();
    // Loads the guide of the selected channel unless it is loaded.
    QCoro::Task<> getPrograms();
    // Prepares the catch-up dialog; false (with the toast) when the channel has no guide.
    Q_INVOKABLE bool showCatchUp();
    // A programme of the dialog was chosen: "unavailable" (close the dialog; toast shown), "open" (open the
    // catch-up view for it), or "" (nothing to do: a second quick choice).
    Q_INVOKABLE QString chooseProgram(int index);
    // The catch-up view closed: the lists are in front again and the preview opens its stream again.
    Q_INVOKABLE void catchUpClosed();
    // A catch-up view opens over the screen (from the dialog or the guide): false, and nothing changes,
    // while one is open already.
    Q_INVOKABLE bool enterCatchUp();
    // Records the selected channel in the watched list (its preview was shown).
    Q_INVOKABLE void reportWatched();
    // The id of programme `index` of the selected channel's guide.
    Q_INVOKABLE QString programIdAt(int index) const;

signals:
    void contentBlocChanged();
    void modelsChanged();
    void loadingChanged();
    void categoryRowChanged();
    void channelRowChanged();
    void selectionChanged();
    void playingChanged();
    void programsChanged();
    void viewChanged();
    void toastRequested(const QString &text);
    // A new category was chosen: the channel list goes back to its top.
    void channelListReset();

private:
    void redraw();
    void resolveCategory();
    void updateChannelRow();
    void setSelected(const ChannelRef &channel, bool playNow = true);
    void setPlaying(const QString &id);
    void previewSettled();
    void selectRow(int row);
    void showExcerpt();
    void showGuide(const ChannelRef &channel, const ContentRepository::ProgramGuide &guide);
    void savedGuideChanged();

    QPointer<ContentBloc> m_contentBloc;
    QPointer<CategoryListModel> m_categories;
    QPointer<ChannelListModel> m_channels;
    QList<QMetaObject::Connection> m_watches;
    QList<QMetaObject::Connection> m_modelWatches;
    ProgramListModel *m_excerpt;
    ProgramListModel *m_guide;
    ChannelRef m_selected;
    QString m_playingId;
    QString m_previousId;
    QTimer m_settle;
    bool m_loading = false;
    bool m_firstRedraw = true;
    bool m_programsLoaded = false;
    bool m_fullView = false;
    bool m_screenActive = true;
    bool m_catchUpOpen = false;
    int m_categoryRow = -1;
    int m_channelRow = -1;
    // Counts the guide requests, so that an answer to an earlier one is dropped.
    quint64 m_guideRequest = 0;
    // The saved guide file an M3U channel's programmes were last read from.
    QString m_guideReadFrom;
};
