#pragma once

#include <QString>

// Which titles count as adult and when opening an item asks for the parental PIN.
namespace adult_rules {

// Whether a title counts as adult: it contains "adult", "xxx" or "porn" in any letter case.
bool isAdult(const QString &title);

// Whether opening an item (a click on a card or channel, or a channel step) asks for the PIN first. Under
// an adult category the PIN was asked when the category was chosen; elsewhere (another category, a
// pseudo-category, a search) an adult title or an item of an adult category asks for it.
inline bool openingAsksPin(bool selectedCategoryAdult, bool itemAdult, bool itemCategoryAdult)
{
    return !selectedCategoryAdult && (itemAdult || itemCategoryAdult);
}

} // namespace adult_rules
