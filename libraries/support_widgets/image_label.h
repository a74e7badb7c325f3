#pragma once
// A label that paints its own image scaled to fit, keeping the aspect ratio, placed by the
// label's alignment. The label's standard text and pixmap are not painted.

#include <QLabel>
#include <QPixmap>

class ImageLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ImageLabel(QWidget* parent = nullptr);
  ~ImageLabel() override;

  void setImage(const QPixmap& image);
  QPixmap image() const { return image_; }

  // The image's aspect applied to the width; -1 (no preference) without an image.
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap image_;
};
