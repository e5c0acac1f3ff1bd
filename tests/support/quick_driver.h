/*
 * Tests reach items through find and findAll, which walk the tree from the window's content item
 * depth-first and match only visible items. Each step merges an item's visual children with its
 * QObject children. click waits until the item stops moving, then sends a left click at its centre
 * in scene coordinates. type focuses the field and sends one key click per character.
 */
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtTest/qtestkeyboard.h>

// Finds items by object name in a window, popups included, and clicks and types into them like a user.
class QuickDriver {
public:
    explicit QuickDriver(QQuickWindow *window) : m_window(window) {}

    QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr) const
    {
        // Returns the first visible match in depth-first order, or null when none is found;
        // passing `from` limits the search to that subtree.
        return search(from ? from : m_window->contentItem(), objectName);
    }

    QList<QQuickItem *> findAll(const QString &objectName) const
    {
        QList<QQuickItem *> found;
        collect(m_window->contentItem(), objectName, found);
        return found;
    }

    // Unlike click, type takes no null check, so its field must come from a successful find.
    void click(QQuickItem *item) const
    {
        // A find that came back empty after an earlier failed check: fail here rather than crash.
        if (!item) {
            QTest::qFail("click on an item that is not there", __FILE__, __LINE__);
            return;
        }
        settle(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void type(QQuickItem *field, const QString &text) const
    {
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, m_window, Qt::Key_unknown, c.toLatin1(), Qt::NoModifier);
    }

private:
    // A popup or list places its items after they appear: wait until the item stops moving.
    static void settle(QQuickItem *item)
    {
        QPointF last = item->mapToScene(QPointF());
        // Ends after three unchanged polls in a row, at least 60 ms, or after 100 polls, about two
        // seconds, even if the item is still moving.
        for (int stableTurns = 0, turns = 0; stableTurns < 3 && turns < 100; ++turns) {
            QTest::qWait(20);
            const QPointF now = item->mapToScene(QPointF());
            stableTurns = now == last ? stableTurns + 1 : 0;
            last = now;
        }
    }

    static QList<QQuickItem *> children(QQuickItem *item)
    {
        // childItems lists visual children, and object children add items, such as popup content,
        // whose visual parent is elsewhere; the contains check skips those already listed.
        QList<QQuickItem *> all = item->childItems();
        for (QObject *child : item->children())
            if (auto *quick = qobject_cast<QQuickItem *>(child); quick && !all.contains(quick))
                all.append(quick);
        return all;
    }

    static QQuickItem *search(QQuickItem *item, const QString &objectName)
    {
        if (item->objectName() == objectName && item->isVisible())
            return item;
        for (QQuickItem *child : children(item))
            if (QQuickItem *found = search(child, objectName))
                return found;
        return nullptr;
    }

    static void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
    {
        // An item can be reached through both kinds of parent, so the contains check keeps it in
        // the list once.
        if (item->objectName() == objectName && item->isVisible() && !found.contains(item))
            found.append(item);
        for (QQuickItem *child : children(item))
            collect(child, objectName, found);
    }

    QQuickWindow *m_window;
};
