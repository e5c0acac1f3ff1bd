#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqml.h>

// The one way screens move between pages. Each route is a typed call; the window owns the page components
// and performs the push or pop that a request names, on its one StackView. The bottom page (the splash
// screen, then the home page) is never popped, so the window is never left empty.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Pages on the stack: 1 on the splash screen or the home page alone.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    // The window's StackView, set once by the window.
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)

public:
    explicit Navigator(QObject *parent = nullptr) : QObject(parent) {}

    int depth() const;
    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

    // The home page replaces every page (the splash screen on the first call); when it is already at the
    // bottom, the pages above it go and the same home page stays.
    Q_INVOKABLE void openHome();
    // The home page as openHome leaves it, then its section named `section` (a section key such as
    // "playlist"); "" leaves the section as it is.
    Q_INVOKABLE void openHomeSection(const QString &section);
    // `kind` "movie" or "series"; the item's id in the content state.
    Q_INVOKABLE void openContentDetail(const QString &kind, const QString &contentId);
    // `kind` "movie" or "episod"; the item's id in the content or episodes state.
    Q_INVOKABLE void openPlayer(const QString &kind, const QString &itemId);
    // A recorded programme of a live channel.
    Q_INVOKABLE void openCatchUpPlayer(const QString &channelId, const QString &programId);
    Q_INVOKABLE void openUserAccount();
    // Pops the top page. False (and nothing happens) when only the bottom page is left.
    Q_INVOKABLE bool goBack();

signals:
    void depthChanged();
    void stackChanged();

    // For the window: what to push or pop.
    void homeRequested();
    void homeSectionRequested(const QString &section);
    void contentDetailRequested(const QString &kind, const QString &contentId);
    void playerRequested(const QString &kind, const QString &itemId);
    void catchUpPlayerRequested(const QString &channelId, const QString &programId);
    void userAccountRequested();
    void popRequested();

private:
    QPointer<QQuickItem> m_stack;
    QMetaObject::Connection m_depthWatch;
};
