#pragma once
// The versions of the linear-algebra and FFT libraries this process runs with, read from the
// libraries themselves, for the About dialog's notices ("OpenBLAS 0.3.21, fftw-3.3.10-sse2").

#include <QString>

QString mathLibraryVersionsText();
