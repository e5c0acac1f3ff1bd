/*
 * Holds one channel's guide for the screens and turns each programme into its display values.
 * setPrograms replaces the whole list in a model reset and finds the programme on air by its id.
 * data then builds each value on request from the stored programme and time format: the title
 * through displayTitle, the time span through timeText, and the local start date for the day
 * headings. Nothing is cached between calls.
 */
#include "channels/program_list_model.h"

#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>

void ProgramListModel::setPrograms(QList<ProgramPtr> programs, const ProgramPtr &current,
                                   const QString &timeFormat)
{
    // One reset covers both the new rows and the new current row. The single countChanged
    // afterwards also notifies currentRow, which shares that signal.
    beginResetModel();
    m_programs = std::move(programs);
    m_currentId = current ? current->id : QString();
    m_timeFormat = timeFormat;
    // The current row stays -1 when `current` is null or its id is not in the list. Otherwise it
    // is the first row with that id.
    m_currentRow = -1;
    if (current) {
        for (qsizetype i = 0; i < m_programs.size(); ++i) {
            if (m_programs[i]->id == m_currentId) {
                m_currentRow = int(i);
                break;
            }
        }
    }
    endResetModel();
    emit countChanged();
}

QString ProgramListModel::displayTitle(const QString &title)
{
    // The Latin-1 bytes are decoded as Base64, and any invalid character aborts the decoding
    // instead of being skipped.
    const auto bytes =
        QByteArray::fromBase64Encoding(title.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The title is kept as it came when decoding fails, when it is empty, or when its length is
    // not a multiple of four. For example, a five-letter title is never decoded.
    if (!bytes || title.isEmpty() || title.size() % 4 != 0)
        return title;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(*bytes);
    // Decoded bytes that are not valid UTF-8 fall back to the original title.
    return utf8.hasError() ? title : text;
}

QString ProgramListModel::timeText(const ProgramModel &program, const QString &timeFormat)
{
    // The stored formats mark the half of the day with "a"; it is written "AM"/"PM" in capitals (Qt's "a"
    // writes lower case), in English whatever the system language.
    QString format = timeFormat;
    // Every 'a' in the format is replaced. For example, "hh:mm a" becomes "hh:mm AP", which gives
    // "09:30 PM".
    format.replace(QLatin1Char('a'), QLatin1String("AP"));
    const QLocale c = QLocale::c();
    // Times are stored as seconds since the epoch in text form. Text that is not a number reads as
    // 0.
    auto at = [&](const QString &secs) {
        return c.toString(QDateTime::fromSecsSinceEpoch(secs.toLongLong()).toLocalTime(), format);
    };
    return at(program.startTime) + QStringLiteral("  -  ") + at(program.stopTime) + QStringLiteral("   ");
}

int ProgramListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_programs.size());
}

QVariant ProgramListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProgramModel &program = *m_programs[index.row()];
    switch (role) {
    case ProgramIdRole:
        return program.id;
    case Qt::DisplayRole:
    case TitleRole:
        return displayTitle(program.title);
    case TimeRole:
        return timeText(program, m_timeFormat);
    case DayRole:
        return QDateTime::fromSecsSinceEpoch(program.startTime.toLongLong())
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd"));
    case HighlightedRole:
        // Every row with the current id is highlighted, while currentRow names only the first of
        // them.
        return !m_currentId.isEmpty() && program.id == m_currentId;
    case ArchiveRole:
        return program.hasArchive;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProgramListModel::roleNames() const
{
    return {
        {ProgramIdRole, "programId"},     {TitleRole, "title"},       {TimeRole, "time"}, {DayRole, "day"},
        {HighlightedRole, "highlighted"}, {ArchiveRole, "hasArchive"}};
}
