#pragma once
// The grid's cell-style options: cells read as markup of placed texts and pictures, split
// titles, flashing pictures and the ten text styles the markup picks from. The grid holds
// one by value; its drawing, title drawing and click steps call in here.
#include "grid/CellStyleMarkup.h"
#include "grid/GridFUN.h"

#include <QHash>
#include <QRect>
#include <QString>

#include <memory>

class TCustomDBGridEh;
class TColumnEh;
class TImageList;
class QPainter;
class QTimer;
struct TCellPaintEh;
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

    // Steps the grid runs: the parts of a data cell (true when drawn here), a title's text
    // (true when drawn here), the hit test of a click in a cell, and the flashing started
    // after loading and stopped before destruction.
    bool DrawCellParts(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                       const TCellPaintEh &paint);
    bool DrawTitleCell(QPainter *p, const QRect &textRect, TColumnEh *column, const QString &text);
    TCellRectInfo HitTest(int row, int dataCol, const QRect &cellRect, const QPoint &pos) const;
    void StartFlash();
    void StopFlash();
    bool FlashRunning() const { return FStyleFlash != nullptr; }
    // One tenth of a second of the flash timer: every FlashTimes ticks the pictures swap.
    void FlashTick();
    // Shows the other pictures of flashing parts, when the data is open and flashing is on.
    void StyleFlashToggle();
    bool StyleFlashOpen() const { return FStyleFlashOpen; }
    bool StyleFlashImg2() const { return FStyleFlashImg2; }
    // The parts of the current record's cell drawn last.
    const TCellStylePart &StyleSelPart() const { return FStyleSelPart; }

private:
    void Refresh();
    // Parse results by text, rectangle and font: a cell is parsed again only when one changes.
    const TCellStyleParse &Parse(const QString &text, const QRect &rect, const QFont &font) const;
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
