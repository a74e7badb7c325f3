#pragma once
// Tick labels as numbers of the user's locale with a settable precision (significant digits
// in the 'g' format).

#include <qwt_scale_draw.h>
#include <qwt_text.h>

class CurveQwtScaleDraw : public QwtScaleDraw {
 public:
  CurveQwtScaleDraw();
  ~CurveQwtScaleDraw() override;

  int precision() const { return precision_; }
  void setPrecision(int precision) { precision_ = precision; }
  // Drops the cached labels, so that a new precision shows.
  void invalidateLabelCache() { invalidateCache(); }

  QwtText label(double value) const override;

 private:
  char format_ = 'g';
  int precision_ = 6;
};
