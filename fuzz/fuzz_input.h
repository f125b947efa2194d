#pragma once

// What every fuzz target shares: an input taken apart into the choices and
// texts a reader is given, and a check that stops the run, loudly, in every
// build (assert would vanish from a release build).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

// A check that names what went wrong: `problem` is empty when all is well.
#define FUZZ_CHECK_NO_PROBLEM(problem)                                                             \
  do {                                                                                             \
    const std::string fuzz_problem = (problem);                                                    \
    if (!fuzz_problem.empty()) {                                                                   \
      std::fprintf(stderr, "%s:%d: %s: %s\n", __FILE__, __LINE__, #problem, fuzz_problem.c_str()); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

namespace orvanel::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data), size) {}

  // The next byte, 0 once the input is used up.
  uint8_t Byte() {
    if (at_ >= data_.size()) return 0;
    return static_cast<uint8_t>(data_[at_++]);
  }
  // The bytes up to the separator (which is consumed), or to the end.
  std::string UpTo(char separator) {
    size_t end = data_.find(separator, at_);
    if (end == std::string_view::npos) end = data_.size();
    std::string part(data_.substr(at_, end - at_));
    at_ = end < data_.size() ? end + 1 : end;
    return part;
  }
  // Everything not taken yet.
  std::string Rest() {
    std::string rest(data_.substr(at_));
    at_ = data_.size();
    return rest;
  }

 private:
  std::string_view data_;
  size_t at_ = 0;
};

}  // namespace orvanel::fuzz
