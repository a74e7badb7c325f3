/*
 * Turns one message into a styled HTML block: the level picks colour and weight, the text is
 * escaped and its line feeds and blanks become markup, and the two parts are joined at the end.
 */
#include "ide/output_paragraph.h"

#include "libraries/support/app_settings.h"

#include <QStringList>

namespace {

// A stored value is used as it is, also an empty one (bold without colour).
QString colorSetting(const char* key, const char* fallback) {
  const QString name = QString::fromLatin1(key);
  return AppSettings::valueExists(name) ? AppSettings::getValue(name).toString()
                                        : QString::fromLatin1(fallback);
}

}  // namespace

QString outputParagraphHtml(MessageLevel::Type level, const QString& text) {
  QString color;
  bool bold = false;
  switch (level) {
    case MessageLevel::Important:
      bold = true;
      break;
    case MessageLevel::Warning:
      color = colorSetting("ide/ide_window/output_color_warning", "#0000FF");
      bold = true;
      break;
    case MessageLevel::Error:
      color = colorSetting("ide/ide_window/output_color_error", "#C00000");
      bold = true;
      break;
    default:
      break;
  }
  // Escaping has to come first: done last, it would also escape the break tags and blank entities
  // put in here, and they would show as text. The blanks of the style attribute are untouched,
  // since it is added afterwards.
  const QString body = text.toHtmlEscaped()
                           .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                           .replace(QLatin1Char(' '), QStringLiteral("&#160;"));
  QStringList styles;
  if (!color.isEmpty())
    styles << QStringLiteral("color: %1;").arg(color);
  if (bold)
    styles << QStringLiteral("font-weight: bold;");
  const QString attribute = QStringLiteral(" style=\"%1\"").arg(styles.join(QLatin1Char(' ')));
  return QStringLiteral("<div %1>%2</div>").arg(attribute, body);
}
