#pragma once
// The grid's cell-style options: cells read as markup of placed texts and pictures, split
// titles, flashing pictures and the ten text styles the markup picks from. The grid holds
// one by value; its drawing, title drawing and click steps call in here.
#include "grid/GridFUN.h"

#include <QRect>
#include <QString>

class TCustomDBGridEh;
class TColumnEh;
class TImageList;
class QPainter;
struct TCellPaintEh;
struct TGridDrawStateEh;

enum TStyleTextPost { tpLeft, tpCenter, tpRight };
enum TNullLineStyle { nsNLine, nsHLine, nsILine };

struct TStyleRect
{
    int Left = 2;
    int Top = 2;
    int Width = 80;
    int Height = 18;
    bool operator==(const TStyleRect &) const = default;
};

struct TStylePost
{
    TStyleTextPost Post = tpLeft;
    TStyleRect Rect;
    RRowFont Font;
    bool operator==(const TStylePost &) const = default;
};

// What a click hit among a cell's style parts.
struct TCellRectInfo
{
    bool ISIMG = false;
    bool ISTXT = false;
    int IMGNO = 0;
    int IMGXA = -1;
    int IMGXB = -1;
    QString FLAG_;
    QString TEXT_;
};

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
};
