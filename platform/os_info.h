#pragma once
// Operating-system description for start-up reports.

#include <QString>

// The distribution's PRETTY_NAME from /etc/os-release (for example
// "Debian GNU/Linux 12 (bookworm)"), or the kernel's name and version.
QString operatingSystemProductName();
