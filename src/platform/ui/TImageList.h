// Image lists: pictures of one size referenced by index. The program has two: the
// shared list of 47 images of 16x16 for every action list and tree grid, and the
// 64x64 images of the main window's buttons.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

class TImageList
{
public:
    TImageList(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(icons_.size()); }
    void Add(const QIcon &icon) { icons_.append(icon); }
    QIcon Icon(int index) const;     // empty for an index out of range
    QPixmap Pixmap(int index) const; // at the list's size

private:
    int width_, height_;
    QList<QIcon> icons_;
};

namespace ui {

// Indexes of the shared list that the forms name.
namespace img {
inline constexpr int New = 0, Modify = 1, Delete = 2, Find = 3, Refresh = 4, Quit = 5, Save = 6, Undo = 7, Excel = 9,
                     Exit = 10, Print = 20, Settings = 21, Login = 23, Defaults = 25, Export = 35, TreeClosed = 43,
                     TreeOpen = 44, TreeLeaf = 45, Sum = 46;
inline constexpr int Count = 47;
} // namespace img

// Indexes of the main window's images.
namespace mainimg {
inline constexpr int Member = 0, Products = 3, Contacts = 4, Parameters = 5, MajorItems = 6;
inline constexpr int Count = 7;
} // namespace mainimg

const TImageList &SharedImageList();
const TImageList &MainWindowImages();

} // namespace ui
