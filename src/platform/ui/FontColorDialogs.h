// The platform's font and colour dialogs (Qt's own dialogs underneath). The font dialog also
// picks the font's colour, as the system's font dialog does. Tests answer them through hooks.
#pragma once

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

struct FontChoice
{
    QFont font;
    QColor color;
};

// When set, every font dialog goes to the hook; nullopt means the user cancelled.
using FontDialogHook = std::function<std::optional<FontChoice>(const FontChoice &initial)>;
FontDialogHook SetFontDialogHook(FontDialogHook hook);
std::optional<FontChoice> ExecFontDialog(const FontChoice &initial, QWidget *owner = nullptr);

// When set, every colour dialog goes to the hook; nullopt means the user cancelled.
using ColorDialogHook = std::function<std::optional<QColor>(const QColor &initial)>;
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);
std::optional<QColor> ExecColorDialog(const QColor &initial, QWidget *owner = nullptr);

} // namespace ui
