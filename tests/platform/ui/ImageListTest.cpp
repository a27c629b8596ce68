// The image lists are complete and every picture loads from the bundled resources.
#include "platform/ui/TImageList.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Each list must have the expected count and width, and every picture must be square with more
// than a tenth of its pixels having nonzero alpha. For example, a 16-pixel picture needs over 25
// of its 256 pixels visible, since 16*16/10 is 25 in integer division.
TEST(ImageList, SharedListHas47PicturesOf16AndTheMainWindowSevenOf64)
{
    const struct
    {
        const TImageList &list;
        int count, size;
    } lists[] = {
        {ui::SharedImageList(), 47, 16},
        {ui::MainWindowImages(), 7, 64},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.size);
        ASSERT_EQ(l.list.Count(), l.count);
        EXPECT_EQ(l.list.Width(), l.size);
        for (int i = 0; i < l.count; ++i) {
            const QImage image = l.list.Pixmap(i).toImage();
            EXPECT_EQ(image.size(), QSize(l.size, l.size)) << i;
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += image.pixelColor(x, y).alpha() > 0;
            EXPECT_GT(opaque, l.size * l.size / 10) << "picture " << i << " is (nearly) blank";
        }
        // Asking for an index just past the end, or below zero, must give a null icon rather than
        // failing.
        EXPECT_TRUE(l.list.Icon(l.count).isNull());
        EXPECT_TRUE(l.list.Icon(-1).isNull());
    }
    const TImageList &shared = ui::SharedImageList();
    // The open tree picture must differ from both the closed picture and the leaf picture.
    EXPECT_NE(shared.Pixmap(ui::img::TreeClosed).toImage(), shared.Pixmap(ui::img::TreeOpen).toImage());
    EXPECT_NE(shared.Pixmap(ui::img::TreeOpen).toImage(), shared.Pixmap(ui::img::TreeLeaf).toImage());
}

} // namespace
