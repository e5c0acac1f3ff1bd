#pragma once

#include "models/content_catalogue.h"
#include "models/row_list.h"

// A list of movies or series: rows of one catalogue.
using ContentList = RowList<ContentCatalogue, ContentRef>;

// A new catalogue holding `records` in order, and the list of all its rows: for lists made by hand.
inline ContentList contentListOf(const QList<ContentModel> &records)
{
    auto catalogue = std::make_shared<ContentCatalogue>();
    catalogue->reserve(records.size());
    for (const ContentModel &record : records)
        catalogue->append(record);
    catalogue->finishAppending();
    return ContentList(std::move(catalogue));
}
