#pragma once
// A process numeric locale whose decimal point is a comma, for tests of number reading that
// must not depend on it. Test machines often have only the C locale installed, so when no
// such locale exists one is built with localedef into a temporary folder.

#include <string>

namespace orim_test {

// Switches LC_NUMERIC for its lifetime and puts the previous locale back afterwards.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // False when no comma locale is installed and none could be built.
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace orim_test
