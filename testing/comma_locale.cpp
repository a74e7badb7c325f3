/*
 * Tries the installed German locales first and a localedef-built one last, accepting a locale only
 * if its decimal point really is a comma; the constructor saves the previous name for the
 * destructor to restore.
 */
#include "testing/comma_locale.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orim_test {

namespace {

bool commaInForce() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && std::strcmp(conventions->decimal_point, ",") == 0;
}

bool trySet(const char* name) {
  return std::setlocale(LC_NUMERIC, name) != nullptr && commaInForce();
}

const char kBuiltName[] = "orim_test_comma";

// Builds the German numeric conventions once per process; an 8-bit character set keeps
// localedef fast. glibc reads LOCPATH at every setlocale call.
bool buildLocale() {
  static std::unique_ptr<QTemporaryDir> folder;
  static bool built = false;
  // A non-null folder means an earlier call already tried, so a failure is remembered too and
  // localedef runs at most once.
  if (folder != nullptr)
    return built;
  folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid())
    return false;
  QProcess localedef;
  localedef.start("localedef", {"-i", "de_DE", "-f", "ISO-8859-1", folder->filePath(kBuiltName)});
  if (!localedef.waitForFinished(30000))
    return false;
  // The compiled file decides success, since localedef can exit nonzero after mere warnings.
  built = QDir(folder->filePath(kBuiltName)).exists("LC_NUMERIC");
  if (built)
    setenv("LOCPATH", QFile::encodeName(folder->path()).constData(), 1);
  return built;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  saved_ = previous != nullptr ? previous : "C";
  active_ = trySet("de_DE.UTF-8") || trySet("de_DE") || (buildLocale() && trySet(kBuiltName));
  // A failed trySet may still have switched to a locale without a comma.
  if (!active_)
    std::setlocale(LC_NUMERIC, saved_.c_str());
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_NUMERIC, saved_.c_str());
}

}  // namespace orim_test
