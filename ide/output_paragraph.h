#pragma once
// One message of the output pane as the HTML paragraph the pane appends: important,
// warning and error messages are bold, warnings and errors in the colours of the settings
// "ide/ide_window/output_color_warning" (default "#0000FF") and
// "ide/ide_window/output_color_error" (default "#C00000"). The text is shown literally:
// markup is escaped, line feeds break the line and every blank stays a blank.

#include "libraries/support/log.h"

#include <QString>

// Reads the colour settings at every call, so a changed colour shows with the next message.
QString outputParagraphHtml(MessageLevel::Type level, const QString& text);
