#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "pc/headless/headless_machine.h"
#include "pc/keyboard.h"

namespace orvanel::testing {

// A key script: Keys("R") + Text("A:NAMES") + Enter() + F(4) + Esc(). A step
// may also be an action, run inside the program when it reads the keyboard
// at that point of the script.
struct KeyScript {
  struct Step {
    pc::Key key;
    std::function<void()> action;
  };
  std::vector<Step> steps;

  friend KeyScript operator+(KeyScript a, const KeyScript& b) {
    a.steps.insert(a.steps.end(), b.steps.begin(), b.steps.end());
    return a;
  }
};

inline KeyScript Key(pc::Key key) { return KeyScript{{{key, nullptr}}}; }
inline KeyScript Keys(std::string_view text) {
  KeyScript script;
  for (char c : text) script.steps.push_back({pc::CharKey(static_cast<uint8_t>(c)), nullptr});
  return script;
}
inline KeyScript Text(std::string_view text) { return Keys(text); }
inline KeyScript Then(std::function<void()> action) { return KeyScript{{{pc::Key{}, std::move(action)}}}; }
inline KeyScript Ext(uint8_t scan) { return Key(pc::ExtKey(scan)); }
inline KeyScript Enter() { return Key(pc::CharKey(13)); }
inline KeyScript Esc() { return Key(pc::CharKey(27)); }
inline KeyScript Backspace() { return Key(pc::CharKey(8)); }
inline KeyScript Tab() { return Key(pc::CharKey(9)); }
inline KeyScript F(int n) { return Key(pc::FKey(n)); }
inline KeyScript Left() { return Ext(pc::scan::kLeft); }
inline KeyScript Right() { return Ext(pc::scan::kRight); }
inline KeyScript Up() { return Ext(pc::scan::kUp); }
inline KeyScript Down() { return Ext(pc::scan::kDown); }
inline KeyScript Home() { return Ext(pc::scan::kHome); }
inline KeyScript End() { return Ext(pc::scan::kEnd); }
inline KeyScript PgUp() { return Ext(pc::scan::kPgUp); }
inline KeyScript PgDn() { return Ext(pc::scan::kPgDn); }
inline KeyScript Ins() { return Ext(pc::scan::kIns); }
inline KeyScript Del() { return Ext(pc::scan::kDel); }

inline void Feed(pc::HeadlessMachine& machine, const KeyScript& script) {
  for (const KeyScript::Step& step : script.steps) {
    if (step.action) {
      machine.keyboard.PushAction(step.action);
    } else {
      machine.keyboard.Push(step.key);
    }
  }
}

}  // namespace orvanel::testing
