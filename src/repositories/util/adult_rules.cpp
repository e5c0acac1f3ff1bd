/*
 * A plain substring test ignoring case, so "Adulthood" or "Sexxxy" count too.
 */
#include "repositories/util/adult_rules.h"

bool adult_rules::isAdult(const QString &title)
{
    for (const QLatin1String word : {QLatin1String("adult"), QLatin1String("xxx"), QLatin1String("porn")})
        if (title.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}
