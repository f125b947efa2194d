/*
 * Feeds scripted keys to EditSetupEntries on a headless machine and checks which entries are
 * examined, in what order, and what the values, the field, the message area and the speaker hold
 * afterwards. The fixture ties one screen description to its own values array, and tests swap the
 * callbacks or flags of that description before feeding keys. Entry numbers start at 1, so entry 2
 * is values[1]. A script that stops in the middle of an edit ends in pc::ScriptEnded, which lets a
 * test look at an unfinished edit.
 */
#include "console/setup_entries.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/headless/headless_machine.h"
#include "support/keys.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// A three-entry screen: a file name, a Y/N entry and a digits entry, whose
// rule the tests choose.
class SetupEntriesTest : public ::testing::Test {
 protected:
  static constexpr std::array<SetupField, 3> kFields = {{
      {14, 10, 66, screen::kNone, true},
      {1, 11, 66, screen::kNone, false},
      {9, 12, 66, screen::kLinesHelp, false},
  }};

  SetupEntriesTest() {
    screen.fields = kFields;
    screen.values = values;
    // The rule gets the answer already upper-cased, so a typed "n" passes as "N". Logging each
    // call in asked shows the path taken through the entries.
    screen.examine = [this](int entry, const std::string& answer, const std::string&) {
      asked.push_back(entry);
      if (entry == 2) return answer == "Y" || answer == "N" ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
      return EntryVerdict::Accepted();
    };
  }

  size_t Tones() const { return m.speaker.tones.size(); }

  // Returns true when the entries were finished and false when Esc left them.
  bool Edit(const KeyScript& keys) {
    Feed(m, keys);
    return EditSetupEntries(console, errors, screen);
  }

  // The order of these members matters: errors is built on m.video, and console on both m and
  // errors, so m has to come first.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  std::array<std::string, 3> values = {"A:", "Y", "123"};
  std::vector<int> asked;
  SetupScreen screen;
};

TEST_F(SetupEntriesTest, EnterAndTheCursorKeysMoveBetweenEntries) {
  // Each key that leaves an entry has it examined, upward moves included: Enter 1, Up 2, Down 1,
  // Down 2, Up 3, Down 2, Enter 3.
  EXPECT_TRUE(Edit(Text("NAMES") + Enter() + Keys("n") + Up() + Down() + Down() + Up() + Down() + Enter()));
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 1, 2, 3, 2, 3}));
  EXPECT_EQ(values[0], "A:NAMES");
  EXPECT_EQ(values[1], "N");
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(SetupEntriesTest, EscLeavesAtOnce) {
  // Enter accepts entry 1; Esc then leaves entry 2 without examining it, so 2 is missing from
  // asked.
  EXPECT_FALSE(Edit(Enter() + Esc()));
  EXPECT_EQ(asked, (std::vector<int>{1}));
}

TEST_F(SetupEntriesTest, RefusalsAsTheScreenRefuses) {
  struct Case {
    const char* what;
    SetupScreen::Refusal refusal;
    KeyScript keys;
    std::string value;   // entry 2 afterwards
    std::string edited;  // what entry 2 is edited with next
    size_t tones;
  };
  const Case cases[] = {
      {"loud rejection keeps the typed text", SetupScreen::Refusal::kTypedWithErrorSound,
       Enter() + Keys("x") + Enter() + Then([] {}), "x", "x", 3},
      {"silent rejection keeps the value", SetupScreen::Refusal::kSilent, Enter() + Keys("x") + Enter() + Then([] {}),
       "Y", "x", 0},
      {"loud: another ending key keeps the typed text", SetupScreen::Refusal::kTypedWithErrorSound,
       Enter() + Keys("n") + F(1) + Then([] {}), "n", "n", 3},
      {"silent: another ending key edits the accepted value again", SetupScreen::Refusal::kSilent,
       Enter() + Keys("n") + F(1) + Then([] {}), "N", "N", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so what the last case stored and sounded is cleared first.
    values = {"A:", "Y", "123"};
    m.speaker.tones.clear();
    screen.refusal = c.refusal;
    std::string edited;
    Feed(m, c.keys + Then([&] { edited = console.Field().text; }));
    // A refused entry is edited again and the script has no more keys, so the edit can end only by
    // this exception.
    EXPECT_THROW(EditSetupEntries(console, errors, screen), pc::ScriptEnded);
    EXPECT_EQ(values[1], c.value);
    EXPECT_EQ(m.speaker.tones.size(), c.tones);
    EXPECT_EQ(edited, c.edited);
  }
}

// Whatever an entry is edited with next is what its field shows: the value
// a rule keeps after a refusal, the accepted value upper-cased, or the text
// as typed.
TEST_F(SetupEntriesTest, TheFieldShowsTheTextItEdits) {
  struct Case {
    const char* what;
    SetupScreen::Refusal refusal;
    KeyScript keys;  // ending where entry 2 is edited again
    std::string shown;
  };
  const Case cases[] = {
      {"a rule keeps the value", SetupScreen::Refusal::kSilent, Enter() + Keys("k") + Enter(), "Y"},
      {"a rule keeps the text typed", SetupScreen::Refusal::kSilent, Enter() + Keys("t") + Enter(), "t"},
      {"silent rejection", SetupScreen::Refusal::kSilent, Enter() + Keys("x") + Enter(), "x"},
      {"loud rejection", SetupScreen::Refusal::kTypedWithErrorSound, Enter() + Keys("x") + Enter(), "x"},
      {"silent: the accepted value after another ending key", SetupScreen::Refusal::kSilent,
       Enter() + Keys("n") + F(1), "N"},
      {"back up to an accepted value", SetupScreen::Refusal::kSilent, Enter() + Keys("n") + Enter() + Up(),
       "N"},
  };
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    if (entry == 2 && answer == "K") return EntryVerdict::AskAgain();
    // A verdict naming entry 0 stays on the same entry; true keeps the text as typed, here a
    // lower-case "t", where the plain AskAgain above goes back to the stored "Y".
    if (entry == 2 && answer == "T") return EntryVerdict::AskAgain(0, true);
    if (entry == 2)
      return answer == "Y" || answer == "N" ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    return EntryVerdict::Accepted();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    values = {"A:", "Y", "123"};
    screen.refusal = c.refusal;
    std::string edited;
    Feed(m, c.keys + Then([&] { edited = console.Field().text; }));
    EXPECT_THROW(EditSetupEntries(console, errors, screen), pc::ScriptEnded);
    EXPECT_EQ(edited, c.shown);
    // Entry 2 is the single cell at row 11, column 66, so the screen is compared with the same
    // text as the edit buffer.
    EXPECT_EQ(m.TextAt(11, 66, 1), c.shown);
  }
}

TEST_F(SetupEntriesTest, ABoxShownByARuleStaysForTheNextAttempt) {
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    asked.push_back(entry);
    if (entry == 3 && answer[0] == '9') {
      console.ShowInMessageArea(screen::kMoreLinesThanBlanks);
      return EntryVerdict::AskAgain(1);
    }
    return EntryVerdict::Accepted();
  };
  // The "9" in entry 3 puts up the box and sends the user to entry 1. The box is still there while
  // entry 1 is edited and goes once Enter moves on from it.
  Feed(m, Enter() + Enter() + Keys("9") + Enter() + Then([&] {
            EXPECT_EQ(console.MessageAreaScreen, screen::kMoreLinesThanBlanks);
            EXPECT_EQ(m.video.CursorRow(), 10);  // back on entry 1
          }) +
              Enter() + Then([&] { EXPECT_EQ(console.MessageAreaScreen, screen::kNone); }) + Esc());
  EXPECT_FALSE(EditSetupEntries(console, errors, screen));
}

TEST_F(SetupEntriesTest, FinishCanSendTheUserBackAndSkippedEntriesArePassedOver) {
  int finishes = 0;
  screen.finish = [&] {
    return ++finishes == 1 ? EntryVerdict::AskAgain(3) : EntryVerdict::Accepted();
  };
  screen.skip = [](int entry) { return entry == 2; };
  // Enter goes from 1 to 3, and Enter there runs the first finish, which sends the user back to 3.
  // Up and Down pass over 2 both ways, and the last Enter finishes for good.
  EXPECT_TRUE(Edit(Enter() + Enter() + Up() + Down() + Enter()));
  EXPECT_EQ(asked, (std::vector<int>{1, 3, 3, 1, 3}));
  EXPECT_EQ(finishes, 2);
}

TEST_F(SetupEntriesTest, PassingOverTheLastEntryFinishes) {
  // The last entry is not edited now: arriving at it ends the entries.
  screen.skip = [this](int entry) { return entry == 3 && values[1] == "N"; };
  EXPECT_TRUE(Edit(Enter() + Keys("n") + Down()));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(values[1], "N");

  // A finish that asks again without naming an entry goes back one.
  asked.clear();
  int finishes = 0;
  screen.finish = [&] { return ++finishes == 1 ? EntryVerdict::AskAgain() : EntryVerdict::Accepted(); };
  // The "N" stored by the first run still hides entry 3. The first finish comes after entry 2 and
  // going back one lands on 2 again, hence 1, 2, 2.
  EXPECT_TRUE(Edit(Enter() + Enter() + Enter()));
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(finishes, 2);
}

TEST_F(SetupEntriesTest, CursorKeysPastTheEndsSoundWhenAsked) {
  for (bool beep : {false, true}) {
    SCOPED_TRACE(beep);
    screen.beep_at_ends = beep;
    m.speaker.tones.clear();
    asked.clear();
    // The first Up and the two Downs on entry 3 have nowhere to go: the entry is examined, stays
    // current and sounds if asked. Unlike a last entry that is passed over, one being edited is
    // finished by Enter, not by Down.
    EXPECT_TRUE(Edit(Up() + Enter() + Down() + Down() + Up() + Down() + Down() + Enter()));
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 2, 3, 3, 2, 3, 3}));
    EXPECT_EQ(Tones(), beep ? 9u : 0u);  // three error sounds of three tones
  }
}

}  // namespace
}  // namespace orvanel
