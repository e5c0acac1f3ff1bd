/*
 * Turns the screens' navigation requests into signals for a stack view and mirrors the stack's
 * depth. Requests naming a page kind with no page are logged and dropped. goBack asks for a pop
 * only when more than one page is stacked.
 */
#include "app/navigator.h"

#include <QLoggingCategory>
#include <QMetaProperty>

Q_LOGGING_CATEGORY(lcNavigator, "mirelo.navigator")

namespace {

bool isOneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    for (const char *a : allowed)
        if (value == QLatin1String(a))
            return true;
    return false;
}

} // namespace

int Navigator::depth() const
{
    // Without a stack the depth is 0, so goBack refuses.
    return m_stack ? m_stack->property("depth").toInt() : 0;
}

void Navigator::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    // The old stack's depth notifications stop before the new stack is watched.
    disconnect(m_depthWatch);
    m_stack = stack;
    if (stack) {
        const QMetaObject *meta = stack->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty("depth"));
        if (property.hasNotifySignal()) {
            const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSignal("depthChanged()"));
            // Forwards the stack's own depth notify signal to this object's depthChanged, found by
            // signature through the meta-object.
            m_depthWatch = connect(stack, property.notifySignal(), this, changed);
        } else {
            qCWarning(lcNavigator) << "the stack given to the navigator has no depth to follow";
        }
    }
    emit stackChanged();
    // Both signals fire on any real change of stack, since the depth read may now differ.
    emit depthChanged();
}

void Navigator::openHome()
{
    emit homeRequested();
}

void Navigator::openHomeSection(const QString &section)
{
    emit homeRequested();
    // Home is always requested; the section request follows only when a section is named.
    if (!section.isEmpty())
        emit homeSectionRequested(section);
}

void Navigator::openContentDetail(const QString &kind, const QString &contentId)
{
    // Only movie and series have a detail page; any other kind is logged and dropped.
    if (!isOneOf(kind, {"movie", "series"})) {
        qCWarning(lcNavigator) << "no detail page for kind" << kind;
        return;
    }
    emit contentDetailRequested(kind, contentId);
}

void Navigator::openPlayer(const QString &kind, const QString &itemId)
{
    // Kinds other than movie and episod are logged and dropped.
    if (!isOneOf(kind, {"movie", "episod"})) {
        qCWarning(lcNavigator) << "the player plays movies and episodes, not" << kind;
        return;
    }
    emit playerRequested(kind, itemId);
}

void Navigator::openCatchUpPlayer(const QString &channelId, const QString &programId)
{
    emit catchUpPlayerRequested(channelId, programId);
}

void Navigator::openUserAccount()
{
    emit userAccountRequested();
}

bool Navigator::goBack()
{
    // The bottom page is never popped: a depth of 1 or 0 returns false and emits nothing.
    if (depth() <= 1)
        return false;
    emit popRequested();
    return true;
}
