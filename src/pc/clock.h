#pragma once

namespace orvanel::pc {

struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Time of day in seconds since midnight, 0 <= t < 86400.
  virtual double SecondsSinceMidnight() = 0;
  virtual Date Today() = 0;
  // Lets time pass without using the CPU.
  virtual void Sleep(double seconds) = 0;
};

}  // namespace orvanel::pc
