// The listing editor's picture area: the preview drawn from the model's picture, files
// dropped from a file manager (text/uri-list), and clicks on the preview.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include "ui/qt_text.h"
#include "ui/tform2_view.h"

void TForm2View::show_preview() {
  preview_version_ = m.preview_version;
  const Bitmap& b = m.preview.bitmap;
  if (b.empty() || b.pixels.size() < static_cast<std::size_t>(b.width) * b.height * 3) {
    image1_->setPixmap(QPixmap());
    image1_->setGeometry(0, 0, 400, 300);
    image1_->hide();
    return;
  }
  const QImage picture(b.pixels.data(), b.width, b.height, b.width * 3, QImage::Format_BGR888);
  image1_->setPixmap(QPixmap::fromImage(picture.copy()));
  image1_->setGeometry(m.preview.place.left, m.preview.place.top, b.width, b.height);
  image1_->show();
}

bool TForm2View::picture_area_event(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      if (watched != xipanel3_) return false;
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasUrls() && m.Valitsekuva.enabled)
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      if (watched != xipanel3_) return false;
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::string> files;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(cs_path(url.toLocalFile()));
      if (files.empty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // The file manager waits for the drop to end: the pictures are made after it.
      QTimer::singleShot(0, this,
                         [this, files] { handle([this, files] { m.XiPanel3DropFiles(files); }); });
      return true;
    }
    case QEvent::MouseButtonRelease:
      // A click on the preview reaches the area too (the preview does not take it).
      if (watched == xipanel3_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        handle([this] { m.Image1Click(); });
      return false;
    default:
      return false;
  }
}
