#pragma once
// The grid's cell-style options: cells read as markup of placed texts and pictures, split
// titles, flashing pictures and the ten text styles the markup picks from. The grid holds
// one by value; its cell-style methods and the column's parse and hit test call in here.
#include "grid/CellStyleMarkup.h"
#include "grid/GridFUN.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class TCustomDBGridEh;
class TColumnEh;
class TImageList;
class QPainter;
class QTimer;
struct TGridDrawStateEh;

class TDBGridEhStyleOptions
{
public:
    static constexpr int kPosts = 10;
    static constexpr TColor kColorOnSel = 0xF0CAA6;

    explicit TDBGridEhStyleOptions(TCustomDBGridEh *aGrid);
    TDBGridEhStyleOptions(const TDBGridEhStyleOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhStyleOptions &operator=(const TDBGridEhStyleOptions &other);
    ~TDBGridEhStyleOptions();

    TImageList *ImageList() const { return FImageList; }
    void SetImageList(TImageList *value);
    bool DebugRect() const { return FDebugRect; }
    void SetDebugRect(bool value);
    bool ShowStyle() const { return FShowStyle; }
    void SetShowStyle(bool value);
    bool FlashImage() const { return FFlashImage; }
    void SetFlashImage(bool value);
    // Tenths of a second; values outside 3..10 are stored as 5.
    int FlashTimes() const { return FFlashTimes; }
    void SetFlashTimes(int value) { FFlashTimes = value < 3 || value > 10 ? 5 : value; }
    TColor ColorOnSel() const { return FColorOnSel; }
    void SetColorOnSel(TColor value);
    TColor ColorOnNil() const { return FColorOnNil; }
    void SetColorOnNil(TColor value);
    TColor ColorOnTit() const { return FColorOnTit; }
    void SetColorOnTit(TColor value);
    TNullLineStyle NLineStyle() const { return FNLineStyle; }
    void SetNLineStyle(TNullLineStyle value);
    // StylePost0 .. StylePost9.
    const TStylePost &StylePost(int index) const { return FStylePosts[index]; }
    void SetStylePost(int index, const TStylePost &value);

    TCustomDBGridEh *Grid() const { return FGrid; }

    // Parse results by text, rectangle and font: a cell is parsed again only when one changes.
    const TCellStyleParse &Parse(const QString &text, const QRect &rect, const QFont &font) const;
    // Draws the parts a column keeps for its cell; with DrawFlash the second pictures show
    // while the flash says so. Parts of the current record's cell are kept for clicks.
    void DrawColumnParts(QPainter *p, const QRect &CellRect, const TColumnEh &column, TGridDrawStateEh state,
                         const QColor &textColor, bool DrawFlash);
    // Writes a split title's halves into their rectangles and draws the diagonal.
    void DrawSplitTitle(QPainter *p, const QRect &LRect, const QRect &RRect, const QRect &CRect, const QString &LText,
                        const QString &RText);
    // The hit test of a click in a cell: the clicked cell's own parts.
    TCellRectInfo HitTest(int row, TColumnEh *column, const QRect &cellRect, const QPoint &pos) const;
    void StartFlash();
    void StopFlash();
    bool FlashRunning() const { return FStyleFlash != nullptr; }
    // One tenth of a second of the flash timer: every FlashTimes ticks the pictures swap.
    void FlashTick();
    // Shows the other pictures of flashing parts, when the data is open and flashing is on.
    void StyleFlashToggle();
    bool StyleFlashOpen() const { return FStyleFlashOpen; }
    // A parsed cell had a picture to flash to: flashing has something to show from now on.
    void SetStyleFlashOpen() { FStyleFlashOpen = true; }
    bool StyleFlashImg2() const { return FStyleFlashImg2; }
    // The parts of the current record's cell drawn last.
    const TCellStylePart &StyleSelPart() const { return FStyleSelPart; }

private:
    void Refresh();
    // Stores a changed value and refreshes the grid.
    template <class T>
    void Store(T &field, const T &value);

    TCustomDBGridEh *FGrid;
    TImageList *FImageList = nullptr;
    bool FDebugRect = false;
    bool FShowStyle = false;
    bool FFlashImage = false;
    int FFlashTimes = 5;
    TColor FColorOnSel = kColorOnSel;
    TColor FColorOnNil = cl3DDkShadow;
    TColor FColorOnTit = cl3DLight;
    TNullLineStyle FNLineStyle = nsILine;
    TStylePost FStylePosts[kPosts];

    bool FStyleFlashOpen = false;
    bool FStyleFlashImg2 = false;
    int FIndex = 0;
    std::unique_ptr<QTimer> FStyleFlash;
    TCellStylePart FStyleSelPart;
    mutable QHash<QString, TCellStyleParse> parsed_;
};
