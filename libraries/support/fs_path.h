#pragma once
// Lexical file-system paths: normalisation without touching the disk.
//
// The separator is "/". Input texts may use "\\" as well (paths written into
// settings and files with backslashes); both are read as separators and the
// result always uses "/". Roots: "/" ; a drive root "C:/" or "C:\\" ; a network root
// "\\\\server\\share\\" (up to and including the last separator, which must be
// the fourth character or later). A text without root is relative.

#include <string>

namespace kd {

class FsPathHolder {
 public:
  FsPathHolder() = default;
  explicit FsPathHolder(std::string path) : path_(std::move(path)) {}
  virtual ~FsPathHolder() = default;

  const std::string& path() const { return path_; }
  void setPath(std::string path) {
    path_ = std::move(path);
    native_cache_.clear();
  }
  // The path in the host's own form (cached until the text changes).
  const std::string& nativePath() const;

 private:
  std::string path_;
  mutable std::string native_cache_;
};

class FsErrorHolder {
 public:
  virtual ~FsErrorHolder() = default;
  virtual void clearError() {}

 protected:
  std::string error_operation_;
  std::string error_path_;
  std::string error_text_;
  int error_code_ = 0;
  int system_error_code_ = 0;
};

class FsPath : public FsPathHolder, public FsErrorHolder {
 public:
  FsPath() = default;
  explicit FsPath(std::string path) : FsPathHolder(std::move(path)) {}

  static bool isSeparator(char c) { return c == '/' || c == '\\'; }
  static size_t rootLength(const std::string& text);
  static std::string stripTrailingSeparators(const std::string& text);
  static std::string parentPath(const std::string& text);
  static std::string normalize(const std::string& text);

  FsPath& append(const std::string& relative);
  FsPath& makeAbsolute(const std::string& base);
};

}  // namespace kd
