#include "libraries/support/fs_path.h"

#include <vector>

namespace kd {

namespace {

std::string withForwardSlashes(std::string text) {
  for (char& c : text)
    if (c == '\\')
      c = '/';
  return text;
}

bool isDriveRoot(const std::string& text) {
  return text.size() >= 3 && text[1] == ':' && FsPath::isSeparator(text[2]) &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

}  // namespace

const std::string& FsPathHolder::nativePath() const {
  if (native_cache_.empty())
    native_cache_ = withForwardSlashes(path_);
  return native_cache_;
}

size_t FsPath::rootLength(const std::string& text) {
  if (isDriveRoot(text))
    return 3;
  if (text.size() >= 4 && isSeparator(text[0]) && isSeparator(text[1])) {
    size_t last = text.size();
    while (last-- > 0)
      if (isSeparator(text[last]))
        break;
    if (last >= 3)
      return last + 1;
    // "\\server" alone names no share: a Windows text without root; a POSIX
    // text "//x" is still absolute.
    return text[0] == '\\' ? 0 : 1;
  }
  if (!text.empty() && text[0] == '/')
    return 1;
  return 0;
}

std::string FsPath::stripTrailingSeparators(const std::string& text) {
  const size_t root = rootLength(text);
  if (root >= text.size())
    return text;
  size_t end = text.size();
  while (end > root && isSeparator(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string FsPath::parentPath(const std::string& text) {
  if (text.empty())
    return ".";
  const size_t root = rootLength(text);
  if (root >= text.size())
    return text;
  // Last character that is not a separator.
  size_t last = text.size();
  while (last > 0 && isSeparator(text[last - 1])) --last;
  if (last == 0)  // separators only: "///" lies in its root "/"
    return text.substr(0, root);
  // Separator before it.
  size_t sep = last;
  while (sep > 0 && !isSeparator(text[sep - 1])) --sep;
  if (sep == 0)
    return ".";
  const size_t sep_index = sep - 1;
  if (root > 0 && sep_index == root - 1)
    return text.substr(0, root);
  size_t run_begin = sep_index;
  while (run_begin > 0 && isSeparator(text[run_begin - 1])) --run_begin;
  if (run_begin == 0)
    return root > 0 ? text.substr(0, root) : std::string(".");
  if (root > 0 && run_begin < root)
    return text.substr(0, root);
  return text.substr(0, run_begin);
}

std::string FsPath::normalize(const std::string& input) {
  const size_t root_length = rootLength(input);
  const std::string root = withForwardSlashes(input.substr(0, root_length));
  const std::string rest = input.substr(root_length);

  std::vector<std::string> components;
  std::string current;
  for (char c : rest) {
    if (isSeparator(c)) {
      if (!current.empty())
        components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty())
    components.push_back(current);

  std::string accumulated;
  auto ends_with_dotdot = [&accumulated] {
    return accumulated.size() >= 3 && accumulated.compare(accumulated.size() - 3, 3, "../") == 0 &&
           (accumulated.size() == 3 || accumulated[accumulated.size() - 4] == '/');
  };
  for (const std::string& component : components) {
    if (component == ".") {
      if (accumulated.empty() && root.empty())
        accumulated = "./";
    } else if (component == "..") {
      if (accumulated.empty() || accumulated == "./" || ends_with_dotdot()) {
        accumulated += "../";
      } else {
        // Drop the last kept component. The kept text has no root of its own, so a component
        // that merely looks like a drive ("b:") is not taken for one.
        const size_t cut = accumulated.rfind('/', accumulated.size() - 2);
        accumulated = cut == std::string::npos ? std::string() : accumulated.substr(0, cut + 1);
        if (accumulated == "./")
          accumulated.clear();
      }
    } else {
      accumulated += component;
      accumulated += '/';
    }
  }
  // Strip against the root of the input: a network root is measured up to the
  // last separator, which the joined text would move.
  std::string result = root + accumulated;
  while (result.size() > root.size() && isSeparator(result.back())) result.pop_back();
  return result;
}

FsPath& FsPath::append(const std::string& relative) {
  size_t skip = 0;
  while (skip < relative.size() && isSeparator(relative[skip])) ++skip;
  if (skip == relative.size())
    return *this;
  std::string joined = path();
  const std::string stripped = stripTrailingSeparators(joined);
  const bool is_root = stripped.empty() || rootLength(stripped) >= stripped.size();
  if (!is_root)
    joined += '/';
  joined += relative.substr(skip);
  setPath(joined);
  return *this;
}

FsPath& FsPath::makeAbsolute(const std::string& base) {
  if (rootLength(path()) == 0) {
    FsPath joined(base);
    joined.append(path());
    setPath(joined.path());
  }
  setPath(normalize(path()));
  return *this;
}

}  // namespace kd
