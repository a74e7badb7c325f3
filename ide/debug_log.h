#pragma once
// The workbench's in-memory debug log: every log line, for "Save Debug
// Information". Any thread may log while the window reads the text, so the
// buffer locks both.

#include <QByteArray>

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

class DebugLog {
 public:
  DebugLog() : stream_(&buffer_) {}
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // The stream the log facility writes to.
  std::ostream& stream() { return stream_; }
  // What was written so far, UTF-8.
  QByteArray text() const;

 private:
  class Buffer : public std::streambuf {
   public:
    QByteArray text() const;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize n) override;

   private:
    mutable std::mutex mutex_;
    std::string text_;
  };

  Buffer buffer_;
  std::ostream stream_;
};
