#pragma once
// The grid draws node and cell images from the application's image lists.
#include <QPixmap>

class TImageList;

namespace gridpack {
// The image at index of the list, or a null pixmap when the list has none there.
QPixmap ImageListPixmap(const TImageList *list, int index);
} // namespace gridpack
