#pragma once
// A QCoreApplication for the length of one test (the script engine needs
// one), unless the test already made its own.

#include <QCoreApplication>

#include <memory>

class ScopedCoreApplication {
 public:
  ScopedCoreApplication() {
    if (QCoreApplication::instance() == nullptr)
      application_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }

 private:
  int argc_ = 1;
  char program_[10] = "solver";
  char* argv_[2] = {program_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};
