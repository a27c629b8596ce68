#pragma once
// Columns of the data grid: which field a column shows and how (title, width, format,
// pick list, footer, tree images). Columns are plain settings; the grid reads them
// when it paints and relayouts when one changes.
#include "platform/gridpack/CellStylePartEh.h"
#include "platform/gridpack/GridOptionsEh.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TField;
class TColumnEh;
class TBaseDBGridEh;

struct TColumnTitleEh
{
    QString Caption; // empty = the field's display label (see TColumnEh::TitleCaption)
    TAlignmentEh Alignment = taLeftJustify;
    TSortMarkerEh SortMarker = smNoneEh;
    int SortIndex = 0;        // position in a multi-column sort, 1-based; 0 = none
    bool TitleButton = false; // a click on the title sorts by the column
    bool ToolTips = false;
    QColor Color; // invalid = the grid's title colour
};

struct TColumnFooterEh
{
    TFooterValueTypeEh ValueType = fvtNon;
    QString Value;     // the static text
    QString FieldName; // summed field; empty = the column's own field
    QString DisplayFormat;
    TAlignmentEh Alignment = taLeftJustify;
    bool AlignmentSet = false; // false = as the column's cells (a sum under its figures)
    bool ToolTips = false;
    QColor Color;
};

// What a cell is about to be drawn with; the column's cell-parameters event may change it.
struct TColCellParamsEh
{
    int Row = 0; // visible row, 0-based
    QString Text;
    int ImageIndex = -1;
    QFont Font;
    QColor Background;
    QColor TextColor;
    bool ReadOnly = false;
};

// Where a column takes its cell images from: the image at an index (null when none).
using TImageSourceEh = std::function<QPixmap(int index)>;

using TGetColCellParamsEventEh = std::function<void(TColumnEh *column, bool editMode, TColCellParamsEh &params)>;

class TColumnEh
{
public:
    explicit TColumnEh(TBaseDBGridEh *grid) : grid_(grid) {}

    TBaseDBGridEh *Grid() const { return grid_; }
    // The dataset field the column shows; nil when the grid has no open dataset or no such field.
    TField *Field() const;
    int Index() const;
    // The title shown: the caption set on the column, else its field's display label, else
    // its field name.
    QString TitleCaption() const;

    QString FieldName;
    TColumnTitleEh Title;
    TColumnFooterEh Footer;
    int Width = 64;
    int MinWidth = 0;
    int MaxWidth = 0; // 0 = no limit
    bool Visible = true;
    QString DisplayFormat;
    QStringList PickList; // texts shown for the values in KeyList
    QStringList KeyList;
    bool Checkboxes = false;
    TAlignmentEh Alignment = taLeftJustify;
    bool AlignmentSet = false; // false = by field kind (numbers right)
    TTextLayoutEh Layout = tlCenter;
    QColor Color; // invalid = the grid's colour
    bool ToolTips = false;
    bool WordWrap = false;
    bool ReadOnly = false;
    bool STFilterVisible = false;
    TImageSourceEh ImageList;
    bool ShowImageAndText = false;
    TGetColCellParamsEventEh OnGetCellParams;

    // The text a cell shows for a raw field text/value pair; applies the column's
    // display format and its key/pick lists.
    QString DisplayTextFor(const QVariant &value, const QString &fieldText) const;

    // ---- cell-style markup (the grid additions draw with it) ---------------------------------
    // The parts of the column's cell drawn last, and whether that cell was a "/" cell.
    TCellStylePart FCellStylePart;
    bool FCellStyleNull = false;
    // Reads the column's display text of the row being drawn (outside drawing, of the current
    // record) as markup placed in CellRect. Defined with the grid additions, whose style
    // options give the text styles and pictures.
    void ParseCellStyle(const QRect &CellRect);
    void ClearCellStyle()
    {
        FCellStylePart.clear();
        FCellStyleNull = false;
    }
    void CopyCellStyle(TCellStylePart &ADest) const { ADest = FCellStylePart; }
    // The hit test of a point among parts: nothing unless the grid's style option is on. Defined
    // with the grid additions.
    void GetCellRectInfo(const QPoint &P, const TCellStylePart &AParts, TCellRectInfo &AInfo) const;

private:
    TBaseDBGridEh *grid_;
};

// Column defaults that new columns take (the grid's ColumnDefValues).
struct TColumnDefValuesEh
{
    TColumnTitleEh Title;
    TTextLayoutEh Layout = tlCenter;
    bool ToolTips = false;
};

class TColumnsEh
{
public:
    explicit TColumnsEh(TBaseDBGridEh *grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TColumnEh *operator[](int i) const { return items_.at(size_t(i)).get(); }
    TColumnEh *Items(int i) const { return items_.at(size_t(i)).get(); }
    TColumnEh *Add();
    void Delete(int i);
    void Clear();
    int IndexOf(const TColumnEh *c) const;
    // The first column whose field name matches, ignoring case; nil when none.
    TColumnEh *FindColumnByName(const QString &fieldName) const;
    // Columns made by the grid from the dataset's fields (no columns defined by the form).
    bool IsDefault() const { return default_; }
    void SetDefault(bool d) { default_ = d; }

    // Walks the columns as plain pointers: for (TColumnEh *c : grid->Columns()).
    class Iterator
    {
    public:
        using Inner = std::vector<std::unique_ptr<TColumnEh>>::const_iterator;
        explicit Iterator(Inner it) : it_(it) {}
        TColumnEh *operator*() const { return it_->get(); }
        Iterator &operator++()
        {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return it_ != o.it_; }

    private:
        Inner it_;
    };
    Iterator begin() const { return Iterator(items_.begin()); }
    Iterator end() const { return Iterator(items_.end()); }

private:
    TBaseDBGridEh *grid_;
    std::vector<std::unique_ptr<TColumnEh>> items_;
    bool default_ = false;
};
