/*
 * Keeps titles and headers on one line.
 */
#include "plugin_tools/plot/item_export_data.h"

namespace {

void blankLineBreaks(QString& text) {
  // The pair goes first, so that "\r\n" gives one blank and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

}  // namespace

void ItemExportData::replaceLineBreaks() {
  blankLineBreaks(title);
  for (QString& header : headers) blankLineBreaks(header);
}
