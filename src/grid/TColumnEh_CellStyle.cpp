// The column's cell-style steps that need the grid additions: the parse of its cell's markup
// with the grid's text styles and pictures, and the hit test under the grid's style option.
#include "grid/DBGridEh.h"
#include "platform/gridpack/TColumnEh.h"

void TColumnEh::ParseCellStyle(const QRect &CellRect)
{
    ClearCellStyle();
    TBaseDBGridEh *base = Grid();
    if (!base)
        return;
    // The cell being drawn, as it is being painted; outside drawing, the current record's.
    const TBaseDBGridEh::DrawingCellEh *drawing = base->DrawingCell();
    QString text;
    QFont font;
    if (drawing && drawing->Column == this) {
        text = drawing->Paint->Text;
        font = drawing->Paint->Font;
    } else {
        const TColCellParamsEh params = base->CellParams(base->Row(), Index());
        text = params.Text;
        font = params.Font;
    }
    auto *grid = qobject_cast<TCustomDBGridEh *>(base);
    if (!grid) {
        const TStylePost posts[10];
        const TCellStyleParse parse = ParseCellStyleText(text, CellRect, font, posts, nullptr);
        FCellStylePart = parse.Parts;
        FCellStyleNull = parse.Null;
        return;
    }
    TDBGridEhStyleOptions &style = grid->OptionsEhStyle();
    const TCellStyleParse &parse = style.Parse(text, CellRect, font);
    FCellStylePart = parse.Parts;
    FCellStyleNull = parse.Null;
    if (parse.SecondPicture)
        style.SetStyleFlashOpen();
}

void TColumnEh::GetCellRectInfo(const QPoint &P, const TCellStylePart &AParts, TCellRectInfo &AInfo) const
{
    AInfo = TCellRectInfo();
    auto *grid = qobject_cast<TCustomDBGridEh *>(Grid());
    if (grid && grid->OptionsEhStyle().ShowStyle())
        AInfo = ::GetCellRectInfo(P, AParts);
}
