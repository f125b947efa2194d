/*
 * Gives the two exchange set-ups their shared steps: drawing the box, preparing the entry loop,
 * judging answers, then sorting and showing the error at the end. It keeps no state; all changes
 * go to the caller's objects.
 */
#include "files/exchange_setup.h"

#include "core/text.h"
#include "namefile/name_file.h"

namespace orvanel {

void ShowExchangeSetup(Console& console, int box, std::span<const SetupField> fields,
                       std::span<const std::string> values, NameRecord& record) {
  console.ShowInMultiUseArea(box);
  ShowEntryValues(console, fields, values);
  console.ShowLineNumbers(record);
}

// Both spans are views of arrays the caller owns, which must outlive the screen's use of them.
SetupScreen ExchangeSetupScreen(std::span<const SetupField> fields, std::span<std::string> values,
                                int accepted_checkpoint) {
  SetupScreen screen;
  screen.fields = fields;
  screen.values = values;
  screen.refusal = SetupScreen::Refusal::kTypedWithErrorSound;
  screen.beep_at_ends = true;
  screen.accepted_checkpoint = accepted_checkpoint;
  return screen;
}

bool RefusedAsTooShort(Console& console, const std::string& answer) {
  if (answer.size() >= FileNameAnswer::kShortest) return false;
  console.ErrorBeep();
  console.ShowInMessageArea(screen::kFileNameInvalid);
  return true;
}

// On false, *lines is left as it was. Padding to the field's width wipes what a longer earlier
// value left on the screen.
bool PassedOverLines(Console& console, const ExchangeType* type, const SetupField& field,
                     std::string* lines) {
  if (type == nullptr || type->lines_chosen) return false;
  *lines = std::string(kAllLines);
  console.PrintAt(PadTo(kAllLines, static_cast<size_t>(field.width)), field.pos);
  return true;
}

// With the order set to none first, an index that was alphabetical before the exchange no longer
// counts as sorted.
void SortAfterExchange(Console& console, NameIndex& index) {
  console.ClearLineNumbers();
  index.IndexOrder = IndexOrder::kNone;
  index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(console));
}

// error picks the box only when reported is true; ReportError is called without it.
void ShowEndingError(Console& console, int error, bool reported) {
  if (reported) {
    console.ShowInMessageArea(ErrorBoxFor(error));
  } else {
    console.ReportError();
  }
}

}  // namespace orvanel
