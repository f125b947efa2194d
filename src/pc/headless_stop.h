#pragma once

namespace orvanel::pc {

// Thrown by the headless machine to stop a scripted run: the program lets it
// pass through every handler so that the test regains control.
struct HeadlessStop {};
// The key script is used up and the program waits for another key.
struct ScriptEnded : HeadlessStop {};
// The disk was told to stop after a number of writes, as a crash would.
struct SimulatedCrash : HeadlessStop {};

}  // namespace orvanel::pc
