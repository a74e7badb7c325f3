#pragma once
// State of a progress report as Progress messages carry it (signed 32-bit).

namespace ProgressState {
enum Type { Unknown = 0, Value = 1, Stopped = 2, GlobalText = 3 };
}
