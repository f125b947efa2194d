#pragma once

#include <span>
#include <string>

#include "console/console.h"
#include "console/setup_entries.h"
#include "core/name_record.h"
#include "files/exchange_types.h"
#include "namefile/name_index.h"

namespace orvanel {

// What the set-ups of reading in and writing out have in common.

// Draws the set-up box in the multi-use area with its entries' values, and
// an empty name editing area with the line numbers to pick the lines by.
void ShowExchangeSetup(Console& console, int box, std::span<const SetupField> fields,
                       std::span<const std::string> values, NameRecord& record);

// The entry loop's screen: a refused answer kept as typed with the error
// sound, the error sound at either end too.
SetupScreen ExchangeSetupScreen(std::span<const SetupField> fields, std::span<std::string> values,
                                int accepted_checkpoint);

// A file name too short to be one: the error sound and its box, which stays
// while the entry is edited again. False for any other name.
bool RefusedAsTooShort(Console& console, const std::string& answer);

// The lines entry of a type that gives every line: set to all nine, shown
// at its field, and passed over (true). False for a type whose lines are
// chosen, and for an answer that is no type.
bool PassedOverLines(Console& console, const ExchangeType* type, const SetupField& field, std::string* lines);

// The end of either operation: the line numbers removed and the index
// sorted alphabetically afresh.
void SortAfterExchange(Console& console, NameIndex& index);

// The box of the error that ended it: shown again, as the last word, where
// it was shown when it happened (reported), else shown now.
void ShowEndingError(Console& console, int error, bool reported);

}  // namespace orvanel
