#pragma once

#include "account_window.h"
#include "demo_provider_process.h"
#include "portal_process.h"
#include "program_window.h"
#include "quick_driver.h"
#include "test_folders.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/window_setup.h"
#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"
#include "blocs/parental/locked_categories.h"

#include <QDebug>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The base of a test that drives the program's own window. It owns what the window needs, in the order
// they must go: the window and its app first, then the simulator and the portal, then the folders. A test
// starts the processes it needs in initTestCase(), loads the window one of two ways and shows it, then
// finds its way around with the helpers below.
class WindowTest : public QObject {
protected:
    TestFolders m_folders;
    PortalProcess m_portal;
    DemoProviderProcess m_provider;
    std::unique_ptr<MyApp> m_app;
    QQuickWindow *m_window = nullptr;

    // Signed in to the simulator's account with no portal answering (see loadSignedInWindow), so that only
    // the test moves pages. Empty on success, else what failed.
    [[nodiscard]] QString loadSignedIn(const QString &extraSettings = {})
    {
        return loadSignedInWindow(m_folders, m_app, m_window, extraSettings);
    }

    // As main() brings it up against the test's portal. Empty on success, else what failed.
    [[nodiscard]] QString loadProgram(const QByteArray &version)
    {
        ProgramWindow program;
        const QString failure = program.start(m_folders, m_portal, version);
        m_app = std::move(program.app);
        m_window = program.window;
        return failure;
    }

    // Shows the window at the program's fixed size and waits until it is exposed and, when `activate`, active
    // so that keys and clicks reach it.
    [[nodiscard]] bool showWindow(const QString &version = QStringLiteral("test"), bool activate = true)
    {
        window_setup::setUpWindow(*m_window, version);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window))
            return false;
        if (!activate)
            return true;
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window);
    }

    // QML faults of the screens show in the test's output.
    void showQmlWarnings()
    {
        connect(qmlEngine(m_window), &QQmlEngine::warnings, this, [](const QList<QQmlError> &errors) {
            for (const QQmlError &e : errors)
                qWarning().noquote() << e.toString();
        });
    }

    QuickDriver ui() const { return QuickDriver(m_window); }
    QQuickItem *find(const QString &name) const { return ui().find(name); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, k, modifiers);
    }

    Navigator *navigator() const
    {
        return qmlEngine(m_window)->singletonInstance<Navigator *>(qmlTypeId("Mirelo", 1, 0, "Navigator"));
    }
    ContentBloc &contentBloc() const { return *m_window->property("contentBloc").value<ContentBloc *>(); }
    EpisodsBloc &episodsBloc() const { return *m_window->property("episodsBloc").value<EpisodsBloc *>(); }
    LockedCategories &lockedCategories() const
    {
        return *m_window->property("lockedCategories").value<LockedCategories *>();
    }

    // The page on top of the window's stack.
    QQuickItem *topPage() const
    {
        QQuickItem *stack = find(QStringLiteral("stack"));
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QString topName() const { return topPage() ? topPage()->objectName() : QString(); }
    // The home page alone on the stack.
    bool atHome() const { return navigator()->depth() == 1 && topName() == QLatin1String("homeScreen"); }
};
