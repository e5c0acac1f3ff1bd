/*
 * Feeds one provider answer body to the catalogue's readers and checks properties that must hold
 * for any body. The first byte picks the reader; list answers go through readList, which builds
 * categories, contents or channels with fixed marks, turns every record back into JSON and, when
 * the builder took the text as a list, compares its record count with the array length
 * QJsonDocument sees. Series details are read against a fixed series with their sizes bounded, and
 * a guide's current programme must be one of its programmes.
 */
#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "repositories/content/provider_details.h"
#include "repositories/content/provider_lists.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Count is not an answer but the number of kinds before it, used as the modulus that maps any
// first byte to a kind.
enum class Answer { Categories, Movies, Series, Channels, SeriesDetails, Guide, Count };

// A list answer read the way the catalogue reads it. A list that gave records gave one per element, as
// QJsonDocument counts them.
void readList(const QByteArray &text, Answer kind)
{
    // Id "1" is both liked and half watched, so the code that marks records runs whenever a record
    // has that id.
    provider_lists::Marks marks;
    marks.liked.insert(QStringLiteral("1"));
    marks.progress.insert(QStringLiteral("1"), 0.5);
    provider_lists::BuiltList built;
    qsizetype records = 0;
    switch (kind) {
    case Answer::Categories:
        built = provider_lists::buildCategories(text);
        records = built.categories.size();
        for (const CategoryPtr &c : built.categories)
            FUZZ_CHECK(CategoryModel::fromJson(c->toJson()));
        break;
    case Answer::Movies:
    case Answer::Series:
        built = provider_lists::buildContents(text, kind == Answer::Movies, marks);
        records = built.contents.size();
        for (const ContentRef &c : built.contents)
            (void)c->toJson();
        break;
    // Channels falls here; Guide and SeriesDetails never reach readList.
    default:
        built = provider_lists::buildChannels(text, marks);
        records = built.channels.size();
        for (const ChannelRef &c : built.channels)
            (void)c->toJson();
        break;
    }
    // A text taken as a list must parse as a JSON array; the count is compared only when building
    // did not fail, since a failed build may keep fewer records.
    if (built.isList) {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        FUZZ_CHECK(document.isArray());
        if (!built.failed)
            FUZZ_CHECK(document.array().size() == records);
    }
}

void readSeriesDetails(const QByteArray &text)
{
    ContentModel series;
    series.id = QStringLiteral("7");
    series.title = QStringLiteral("Harbour");
    const SeriesDetails details = provider_details::readSeries(text, ContentRef::make(series), QStringLiteral("Season"));
    FUZZ_CHECK(details.info.fieldsRead <= DetailsInfo::kFieldCount);
    FUZZ_CHECK(details.info.plot.size() <= provider_details::kMaxPlot);
    // When the episodes could not be read, no seasons or episodes may be kept either.
    if (details.episodsError.isEmpty()) {
        for (const EpisodPtr &episod : details.episods) {
            FUZZ_CHECK(episod->title.size() <= provider_details::kMaxName);
            (void)episod->toJson();
        }
    } else {
        FUZZ_CHECK(details.seasons.isEmpty() && details.episods.isEmpty());
    }
    (void)provider_details::readMovie(text);
}

} // namespace

// A provider's answers. The first byte picks the answer ('0' categories, '1' movies, '2' series,
// '3' channels, '4' series details, '5' guide); the rest is its body.
int fuzzProviderRecords(const uint8_t *data, size_t size)
{
    // An empty input has no byte to pick the kind.
    if (size == 0)
        return 0;
    // '0' is byte 48 and 48 % 6 = 0, Categories; '5' is 53, giving 5, Guide; a byte such as 6 also
    // gives Categories, so every byte picks some kind.
    const auto kind = Answer(data[0] % int(Answer::Count));
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (kind) {
    case Answer::SeriesDetails:
        readSeriesDetails(text);
        break;
    case Answer::Guide: {
        // Fixed arguments, so the same body always gives the same guide.
        const provider_lists::Guide guide = provider_lists::readGuide(text, 1700000000, 3600);
        if (guide.currentProgram)
            FUZZ_CHECK(guide.programs && guide.programs->contains(guide.currentProgram));
        break;
    }
    default:
        readList(text, kind);
    }
    return 0;
}
