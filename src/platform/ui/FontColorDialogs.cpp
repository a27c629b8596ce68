/*
 * Shows font and colour choices, or hands them to test hooks. ExecFontDialog places a button-less
 * QFontDialog inside a dialog of its own, together with a colour button that opens
 * ExecColorDialog, so a font choice also carries a colour. A cancelled colour choice keeps the
 * previous colour, and cancelling the outer dialog returns nothing. Each Exec function asks its
 * own hook first when one is set.
 */
#include "platform/ui/FontColorDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Each hook is its own function-local static, so font and colour dialogs can be answered
// independently.
FontDialogHook &FontHook()
{
    static FontDialogHook hook;
    return hook;
}

ColorDialogHook &ColorHook()
{
    static ColorDialogHook hook;
    return hook;
}

// Paints a 16x16 swatch of the colour as the button's icon, so the current choice shows without
// opening the colour dialog.
void ShowColorOn(QPushButton *button, const QColor &color)
{
    QPixmap swatch(16, 16);
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}

} // namespace

FontDialogHook SetFontDialogHook(FontDialogHook hook)
{
    return std::exchange(FontHook(), std::move(hook));
}

ColorDialogHook SetColorDialogHook(ColorDialogHook hook)
{
    return std::exchange(ColorHook(), std::move(hook));
}

std::optional<FontChoice> ExecFontDialog(const FontChoice &initial, QWidget *owner)
{
    if (FontHook()) {
        // Called through a copy so that the hook may replace itself while it runs.
        const FontDialogHook hook = FontHook();
        return hook(initial);
    }
    // Qt's font dialog knows no colour: it goes into a dialog of ours with a colour button.
    QDialog dialog(owner ? owner : QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *fonts = new QFontDialog(initial.font, &dialog);
    // Qt::Widget makes the font dialog an ordinary child that lays out inside this dialog instead
    // of opening its own window, and its own buttons give way to the box below.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOption(QFontDialog::NoButtons);
    layout->addWidget(fonts);
    QColor color = initial.color;
    auto *colorButton = new QPushButton(QStringLiteral("颜色..."), &dialog);
    ShowColorOn(colorButton, color);
    // The lambda captures the local colour and button by reference. Its connection is bound to
    // dialog, which ends with this function.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        if (const auto chosen = ExecColorDialog(color, &dialog)) {
            color = *chosen;
            ShowColorOn(colorButton, color);
        }
    });
    layout->addWidget(colorButton, 0, Qt::AlignLeft);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The font is read from the embedded dialog's current selection, because that dialog is never
    // accepted on its own.
    return FontChoice{fonts->currentFont(), color};
}

std::optional<QColor> ExecColorDialog(const QColor &initial, QWidget *owner)
{
    if (ColorHook()) {
        const ColorDialogHook hook = ColorHook();
        return hook(initial);
    }
    QColorDialog dialog(initial, owner ? owner : QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("颜色"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

} // namespace ui
