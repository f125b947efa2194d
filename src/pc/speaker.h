#pragma once

namespace orvanel::pc {

// The PC speaker and the console bell. Durations are in ticks of the
// 18.2 Hz system clock.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(int hertz, double ticks) = 0;
  virtual void Bell() = 0;
};

}  // namespace orvanel::pc
