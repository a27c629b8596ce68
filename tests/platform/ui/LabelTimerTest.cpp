// Caption labels at edits, the labeled edit, and the timer.
#include "common/TestHooks.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TTimer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// An above-label takes the edit's parent and sits 20 pixels over the edit's top at its left edge:
// the edit is at y 60, so the label's top is 40. A left label is right-aligned, with its right
// edge 80 pixels left of the edit's right edge. Passing an existing label reuses it, and an empty
// caption keeps its text. A null edit yields null.
TEST(EditLabel, StandsAboveOrLeftOfTheEdit)
{
    QWidget panel;
    auto *edit = new QLineEdit(&panel);
    edit->setGeometry(100, 60, 120, 21);

    TLabel *above = ui::AttachEditLabel(edit, nullptr, true, "上年库存.数量.台/套");
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->parentWidget(), &panel);
    EXPECT_EQ(above->geometry().topLeft(), QPoint(100, 40));
    EXPECT_EQ(above->text(), "上年库存.数量.台/套");
    EXPECT_EQ(above->size(), above->sizeHint()) << "sized to its text";

    TLabel *left = ui::AttachEditLabel(edit, nullptr, false, "名称");
    EXPECT_EQ(left->geometry().right(), edit->geometry().right() - 80) << "right-aligned, right edge kept";
    EXPECT_TRUE(left->alignment() & Qt::AlignRight);

    EXPECT_EQ(ui::AttachEditLabel(edit, above, true, QString())->text(), "上年库存.数量.台/套")
        << "an empty caption keeps the text";
    EXPECT_EQ(ui::AttachEditLabel(nullptr, nullptr, true, "x"), nullptr);
}

TEST(EditLabel, LabeledEditKeepsItsLabelAbove)
{
    QWidget window;
    auto *edit = new TLabeledEdit(&window);
    TLabel *label = edit->EditLabel();
    ASSERT_NE(label, nullptr);
    label->SetCaption("社会统一信用代码");
    edit->setGeometry(295, 224, 181, 21);
    window.show();
    const QRect l = label->geometry();
    EXPECT_EQ(l.left(), 295);
    // QRect's bottom is inclusive, so bottom plus one plus LabelSpacing landing on 224 means the
    // gap is exactly LabelSpacing pixels.
    EXPECT_EQ(l.bottom() + 1 + edit->LabelSpacing(), 224);
    edit->move(10, 100);
    EXPECT_EQ(label->geometry().left(), 10);
    edit->hide();
    EXPECT_FALSE(label->isVisible());
}

TEST(Timer, FiresUntilDisabledAndReportsErrors)
{
    ui::MessageBoxRecorder boxes;
    TTimer timer(nullptr, 10, true);
    int ticks = 0;
    // On the second tick the handler disables the timer and throws. The exception is shown as a
    // message box with its text instead of escaping, and no third tick comes within 100 ms at a 10
    // ms interval.
    timer.OnTimer = [&](TTimer &t) {
        if (++ticks == 2) {
            t.SetEnabled(false);
            throw std::runtime_error("加载失败");
        }
    };
    QTest::qWait(100);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(boxes.Texts(), QStringList{"加载失败"});

    bool deferred = false;
    // Defer runs the callable once, after the given delay, on the event loop that qWait spins.
    ui::Defer(&timer, 5, [&] { deferred = true; });
    QTest::qWait(50);
    EXPECT_TRUE(deferred);
}

} // namespace
