/*
 * Holds the settings screen's helpers. The PIN rule and the dialog height are static functions
 * that QML reaches through thin invokable wrappers. The language list is read from storage through
 * the application context. Clearing is handed to a free coroutine that holds only QPointers and
 * the kind name, so it runs on after the controller is gone and signals only if the controller
 * still exists.
 */
#include "setting_controller.h"

#include "app/app_context.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/language_step.h"
#include "shared/config/app_values.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSettings, "mirelo.settings")

namespace {

// Awaits the clearing so that the hidden categories, which the cache clearing removes from the store, leave
// the browsers' filters as well.
QCoro::Task<> runClearing(QPointer<ContentBloc> bloc, QPointer<LockedCategories> locked, ContentsType kind,
                          QPointer<SettingController> controller, QString kindName)
{
    co_await bloc->clearLocalContent(kind);
    // Only the full clearing (none) removes the stored hidden categories, so only then is the
    // locked list read back in.
    if (kind == ContentsType::none && locked)
        locked->reload();
    if (controller)
        emit controller->cleared(kindName);
}

} // namespace

SettingController::SettingController(QObject *parent) : QObject(parent) {}

void SettingController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    m_contentBloc = bloc;
    emit inputsChanged();
}

void SettingController::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit inputsChanged();
}

bool SettingController::tileAsksPin(int position)
{
    switch (position) {
    case HideLiveCategories:
    case HideVodCategories:
    case HideSeriesCategories:
    case ClearCache:
        return true;
    default:
        return false;
    }
}

int SettingController::languageDialogHeightFor(int count)
{
    // A negative count counts as zero. For example, 0 gives 50, 3 gives 200, and 9 or more gives
    // 500.
    return std::min(50 * std::max(count, 0) + 50, 500);
}

QVariantList SettingController::languages() const
{
    QVariantList out;
    const AppContext *context = AppContext::of(this);
    // Having no context and having nothing stored both give an empty list.
    const auto stored = context ? language_step::stored(context->storage()) : std::nullopt;
    if (!stored)
        return out;
    for (const QJsonValue &value : *stored) {
        const QJsonObject language = value.toObject();
        const QString code = language.value(QLatin1String("code")).toString();
        // Entries without a code are skipped; an entry with a missing name gets an empty name.
        if (code.isEmpty())
            continue;
        out.append(QVariantMap{{QStringLiteral("code"), code},
                               {QStringLiteral("name"), language.value(QLatin1String("name")).toString()}});
    }
    return out;
}

QString SettingController::languageCode() const
{
    return appValues().languageCode;
}

void SettingController::clearData(const QString &kind)
{
    const std::optional<ContentsType> type = contentsTypeFromName(kind);
    // The name must map to a type, and only movie, series or none go on. For example, "channel"
    // maps to a type but is refused here with a warning.
    if (!type ||
        (*type != ContentsType::movie && *type != ContentsType::series && *type != ContentsType::none)) {
        qCWarning(lcSettings).noquote() << "nothing to clear for the kind" << kind;
        return;
    }
    if (!m_contentBloc) {
        qCWarning(lcSettings) << "no content state to clear";
        return;
    }
    // The task handle is dropped; the clearing keeps running and ends with cleared(kind).
    [[maybe_unused]] auto clearing = runClearing(m_contentBloc, m_locked, *type, this, kind);
}
