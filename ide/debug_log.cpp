/*
 * Appends whatever is written to the log stream to one locked string and copies it out on request.
 */
#include "ide/debug_log.h"

QByteArray DebugLog::text() const {
  return buffer_.text();
}

QByteArray DebugLog::Buffer::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return QByteArray(text_.data(), static_cast<int>(text_.size()));
}

DebugLog::Buffer::int_type DebugLog::Buffer::overflow(int_type c) {
  // An eof argument carries no character to store; any result other than eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  std::lock_guard<std::mutex> lock(mutex_);
  text_.push_back(traits_type::to_char_type(c));
  return c;
}

std::streamsize DebugLog::Buffer::xsputn(const char* data, std::streamsize n) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.append(data, static_cast<size_t>(n));
  return n;
}
