#pragma once
// The grid pack's data grid: shows a dataset (normally a memory table) through Qt's
// model/view. The dataset is the one source of truth: the grid's current row and the
// dataset's cursor follow each other, and cells are read from the dataset only for the
// rows on screen. Columns carry titles (multi-level "a|b|c" captions drawn as merged
// cells), widths, formats, pick lists and footers; the grid adds record numbers, a tree
// column, frozen columns, a navigator and search panel, title-click sorting, automatic
// column fitting and a layout file.
//
// The five steps of a grid's life are virtual hooks for the grid additions: construction
// (the derived constructor), Loaded (after-load, run by the form before its create
// handler), CreateWnd (window creation), LinkActivating and LinkActive (before and after
// the data link's activation) and destruction (the derived destructor, which runs before
// this one). Cell clicks, the drawing of data cells and titles, and the sort step after a
// title click are virtual steps too, so the additions change them in their own files.
//
// Several files implement this class, one concern each:
//   TBaseDBGridEh.cpp             construction, the data link, the search panel, views and life cycle
//   TBaseDBGridEh_Layout.cpp      columns and widths, options, row and title heights, footers, layout file
//   TBaseDBGridEh_Cells.cpp       the current row and column, cell texts and parameters, hit tests, clicks
//   TBaseDBGridEh_Drawing.cpp     data cells, fitted texts, footers' texts, the painting hooks
//   TBaseDBGridEh_Selection.cpp   selected rows and cells, the copy, the keys the views pass on
//   TBaseDBGridEh_Titles.cpp      the sort step after a title click, the sort markers
//   TBaseDBGridEh_LocateText.cpp  the text search over the dataset's records
#include "platform/data/TDataSet.h"
#include "platform/gridpack/GridDataLinkEh.h"
#include "platform/gridpack/GridOptionsEh.h"
#include "platform/gridpack/TColumnEh.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <vector>

class TDataSource;
class GridModelEh;
class GridViewEh;
class TitleHeaderEh;
class IndicatorHeaderEh;
class GridFooterEh;
class GridExtraPanelEh;
class GridSelectionEh;
class QKeyEvent;
class QPainter;

struct TGridCoordEh
{
    int X = -1; // grid column: 0 is the indicator column when the grid shows it
    int Y = -1; // grid row: 0 is the title row when the grid shows titles
};

// The state a data cell is drawn in.
struct TGridDrawStateEh
{
    bool Selected = false; // in the user's selection, or the current cell shown as selected
    bool Focused = false;  // the current cell of a focused grid
    bool Current = false;  // a cell of the current record's row
};

// What a data cell is painted with; the colour stage of the drawing may change it.
struct TCellPaintEh
{
    QColor Background;
    QColor TextColor;
    QFont Font;
    QString Text;
    int ImageIndex = -1;
};

// A mouse click on a data cell.
struct TGridCellHitEh
{
    TGridCoordEh Coord; // grid coordinates (indicator column and title row counted)
    int Row = -1;       // data row, -1 when none
    int Column = -1;    // column index, -1 when none
    QRect CellRect;     // the cell, in the grid's own coordinates
    QPoint Pos;         // the mouse point, in the grid's own coordinates
    int TreeAreaWidth = 0;
};

class TBaseDBGridEh : public QWidget
{
    Q_OBJECT
public:
    explicit TBaseDBGridEh(QWidget *parent = nullptr);
    ~TBaseDBGridEh() override;

    // ---- component identity (form files name and tag their components) -------------------
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag = 0;

    // ---- data -----------------------------------------------------------------------------
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    GridDataLinkEh *DataLink() const { return link_; }

    // ---- columns and layout ---------------------------------------------------------------
    TColumnsEh &Columns() { return columns_; }
    const TColumnsEh &Columns() const { return columns_; }
    TColumnDefValuesEh ColumnDefValues;
    // Brackets a batch of column changes; the grid lays out once at the outer end.
    void BeginUpdate();
    void EndUpdate();
    void BeginLayout() { BeginUpdate(); }
    void EndLayout() { EndUpdate(); }
    bool InUpdate() const { return updateLock_ > 0; }
    // Applies column settings (widths, visibility, titles) now.
    void LayoutChanged();

    // ---- options ---------------------------------------------------------------------------
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    TDBGridEhOptions OptionsEh() const { return optionsEh_; }
    void SetOptionsEh(TDBGridEhOptions options);
    TGridEhEditActions EditActions;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool Flat = false;
    bool DrawMemoText = false;
    bool SortLocal = false;
    bool RowSizingAllowed = false; // the member may drag a row line in the indicator to size every row
    bool DoubleBuffered = false;
    // Off: data cells get their background only; their content is left to the drawing events
    // and the additions' own drawing.
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on);
    QColor Color() const { return color_; }
    void SetColor(const QColor &c);
    QColor TitleColor() const;

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int h);
    int RowLines() const { return rowLines_; }
    void SetRowLines(int lines);

    struct TitleParamsEh
    {
        bool MultiTitle = false;
        int RowLines = 0; // text lines of a one-level title; 0 = one line
    } TitleParams;
    int TitleHeight = 0; // fixed title height; 0 = from the lines
    int TitleLines = 0;
    void SetMultiTitle(bool on);
    int TitleHeightFor(int levels) const;

    int FrozenCols() const { return frozenCols_; }
    void SetFrozenCols(int n);
    bool AutoFitColWidths() const { return autoFit_; }
    void SetAutoFitColWidths(bool on);

    int FooterRowCount() const { return footerRows_; }
    void SetFooterRowCount(int n);
    struct SumListEh
    {
        bool Active = false;
    } SumList;
    QString FooterText(int column) const;
    // The footer text as its cell shows it at the column's width: a number that does not fit
    // shows as "###", a text gets an ellipsis.
    QString FooterShownText(int column) const;

    struct IndicatorParamsEh
    {
        int RecNoShowStep = 0;
    } IndicatorParams;
    bool ShowsRecNo() const;

    struct SearchPanelEh
    {
        bool Enabled = false;
        TSearchPanelLocationEh Location = splGridTopEh;
    } SearchPanel;
    struct ExtraPanelEh
    {
        bool Visible = false;
        TNavButtonsEh NavigatorButtons;
        TGridScrollBarPanelItemsEh VisibleItems{gsbiNavigator, gsbiFindEditorEh};
    };
    struct HorzScrollBarEh
    {
        ExtraPanelEh ExtraPanel;
    } HorzScrollBar;
    struct STFilterEh
    {
        bool Visible = false;
    } STFilter;
    // Shows or hides the search panel and the navigator as the settings above say.
    void ApplyPanels();
    QString SearchText() const;
    void SetSearchText(const QString &text);
    // Moves to the next (or previous) row whose shown text holds the search text, going round
    // at the ends.
    bool FindNext(bool forward);
    // Moves the dataset to the next record, in the direction and the tree range given, whose
    // text in the field (or in any visible column with ltoAllFieldsEh) matches; a record under
    // a collapsed node is revealed. With ltoMatchFormatEh the text shown in the column is
    // matched, else the field's own text. A positive time-out (milliseconds) ends a long
    // search unsuccessfully. True when it found one.
    virtual bool LocateText(TBaseDBGridEh *aGrid, const QString &FieldName, const QString &Text,
                            TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                            TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, int TimeOut);
    QString SearchHighlightText() const;

    // ---- rows and cells --------------------------------------------------------------------
    int Row() const; // current visible row, -1 when none
    int RowCount() const;
    // The indexes of the visible columns in the order they are shown: a column moved by its
    // title stands where the member put it.
    QList<int> ShownColumns() const;
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int column);
    TColumnEh *SelectedColumn() const;
    QString CellText(int row, int column) const;
    TColCellParamsEh CellParams(int row, int column) const;
    int CellAlignment(int column) const;
    bool IsTreeColumn(int column) const;
    // The grid cell under a point given in the grid's own coordinates.
    TGridCoordEh MouseCoord(const QPoint &pos) const;
    // The rectangle of a data cell in the grid's own coordinates (empty when not on screen).
    QRect CellRect(int row, int column) const;

    // Rows selected by the user (multi-select), as visible rows.
    bool IsRowSelected(int row) const;
    QList<int> SelectedRows() const;
    void ClearSelection();
    TDBGridEhSelectionType SelectionType() const;
    // The whole selection (rows, rectangle, columns, all) and whether a cell is in it.
    GridSelectionEh &Selection() const { return *selection_; }
    bool IsCellSelected(int row, int column) const;
    // The copy check (EditActions allow copying) and the copy of the selection, or of the
    // whole grid, to the clipboard as tab-separated text; false when nothing was copied.
    bool CanCopy() const { return EditActions.Contains(geaCopyEh); }
    bool CopyToClipboard(bool all);
    // Run by the selection after every change: the selection-changed step, then OnSelectionChanged.
    void SelectionChangedStep();
    std::function<void(TBaseDBGridEh *sender)> OnSelectionChanged;

    // ---- sorting -------------------------------------------------------------------------------
    // Sorts locally by the columns' sort markers (in their sort index order).
    void ApplySortMarkers();
    void ClearSortMarkers();

    // ---- layout file -----------------------------------------------------------------------------
    void SaveGridLayoutIni(const QString &fileName, const QString &section, bool deleteSection);
    // True when the file held the section and it was applied.
    bool RestoreGridLayoutIni(const QString &fileName, const QString &section, TDBGridEhRestoreParams params);

    // ---- events ----------------------------------------------------------------------------------
    std::function<void(TBaseDBGridEh *sender)> OnDblClick;
    std::function<void(TBaseDBGridEh *sender, TColumnEh *column)> OnTitleBtnClick;
    // Row-wide cell parameters (fonts, colours) asked before the column's own handler.
    std::function<void(TBaseDBGridEh *sender, TColumnEh *column, TColCellParamsEh &params)> OnGetCellParams;
    // Fired for every data cell after its text is drawn; CellCanvas() paints into the cell.
    std::function<void(TBaseDBGridEh *sender, const QRect &rect, int dataCol, TColumnEh *column,
                       TGridDrawStateEh state)>
        OnDrawColumnCell;
    std::function<void(TBaseDBGridEh *sender, TColumnEh *column)> OnCellClick;
    // Fired for every data cell after its background, before the stock drawing of its content;
    // Processed comes in True when the additions drew the cell, and a handler that sets it
    // keeps the stock drawing out.
    std::function<void(TBaseDBGridEh *sender, const QRect &rect, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                       bool &Processed)>
        OnAdvDrawDataCell;

    // ---- drawing (called by the views; the stages are virtual) ------------------------------
    // Draws one data cell: colours and background, then the additions' own drawing, then
    // OnAdvDrawDataCell, then the stock text (unless drawn or processed), then OnDrawColumnCell,
    // then the hiding of zeros, then the grid lines.
    void DrawDataCell(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column, TGridDrawStateEh state);
    // The painter of the cell being drawn (nil outside DrawDataCell).
    QPainter *CellCanvas() const { return canvas_; }
    // The cell being drawn: its row, column and what it is painted with (nil outside DrawDataCell).
    struct DrawingCellEh
    {
        int Row = -1;
        const TColumnEh *Column = nullptr;
        const TCellPaintEh *Paint = nullptr;
    };
    const DrawingCellEh *DrawingCell() const { return drawing_.Paint ? &drawing_ : nullptr; }
    // Draws a column's own title text; false leaves it to the title row's own drawing.
    virtual bool DrawTitleCell(QPainter *p, const QRect &textRect, int dataCol, TColumnEh *column, const QString &text);
    // What a cell shows of its text in its content area: the text (wrapped where the lines fit),
    // else the text with an ellipsis, or for a number as many '#' as fit.
    QString FittedCellText(const QFontMetrics &fm, const QRect &content, int column, const QString &text,
                           bool &wrap) const;
    // As many '#' as fit a width: a number too wide for its cell.
    static QString HashFill(const QFontMetrics &fm, int width);
    // The room a data cell keeps on each side of its text; the footer keeps the same, so a
    // total fits wherever a data cell of its length would.
    static constexpr int CellTextMargin = 2;
    // The font of the data cells, which the footer writes its texts in too.
    QFont CellFont() const;
    // The width of the tree elements (indentation and button) in a cell; 0 outside the tree column.
    int TreeAreaWidth(int row, int column) const;
    // The data cell under a point given in the grid's own coordinates.
    TGridCellHitEh HitAt(const QPoint &pos) const;

    // ---- views (for the grid's parts and for tests) ----------------------------------------------
    QTableView *View() const;
    QTableView *FrozenView() const;
    TitleHeaderEh *TitleHeader() const { return title_; }
    QWidget *FooterWidget() const;
    QWidget *ExtraPanel() const;
    // Moves to a row and scrolls it into view.
    void GotoRow(int row);
    // The saved record position: the current record and its row's place on screen. Restoring
    // goes back to it when the record still exists (else stays) and keeps the saved position.
    void SaveBookmark();
    void RestoreBookmark();
    bool HasSavedBookmark() const { return !savedBookmark_.IsEmpty(); }
    void ClearSavedBookmark() { savedBookmark_ = TBookmark(); }
    // Display width of a column after automatic fitting (its Width when fitting is off).
    int DisplayWidth(int column) const;

    // Marks the grid as read from its form: runs the after-load step once. The form calls it
    // for its grids before its create handler runs.
    Q_INVOKABLE void FinishLoading();
    bool IsLoaded() const { return loaded_; }

protected:
    virtual void Loaded() {}
    virtual void CreateWnd() {}
    // Before the grid follows its data link's activation (or deactivation), and after.
    virtual void LinkActivating(bool active);
    virtual void LinkActive(bool active);
    // A left-button release, and a double click, over a data cell or the grid's fixed cells.
    virtual void CellClick(const TGridCellHitEh &hit);
    virtual void CellDblClick(const TGridCellHitEh &hit);
    // The sort step after the user changed the sort markers.
    virtual void DefaultApplySorting();
    // Drawing stages of a data cell, in their order.
    virtual void GetCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state, TCellPaintEh &paint);
    virtual bool DrawCellParts(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column,
                               TGridDrawStateEh state, const TCellPaintEh &paint);
    virtual bool HideCellZero(int row, int dataCol, TColumnEh *column);
    // After the selection changed (before OnSelectionChanged), and a key released in the grid.
    virtual void SelectionChanged() {}
    virtual void KeyUp(QKeyEvent *) {}
    // The stock drawing of a cell's content: tree elements, node image, search hit and text.
    void DefaultDrawColumnCell(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column,
                               TGridDrawStateEh state, const TCellPaintEh &paint);
    bool Destroying() const { return destroying_; }
    // The derived destructor calls this first, so no hook runs on a half-destroyed grid.
    void BeginDestroy() { destroying_ = true; }

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class GridViewEh;
    void OnActiveChanged(bool active);
    void OnDataReset();
    void OnCurrentChanged(int row);
    void OnViewCurrentChanged(int row, int column);
    void OnTitleClicked(int logical, Qt::KeyboardModifiers mods);
    void OnSectionResized(int logical, int oldSize, int newSize);
    void OnDoubleClicked(const QPoint &gridPos);
    void OnCellReleased(const QPoint &gridPos);
    void MakeDefaultColumns();
    void SyncColumns();
    void SyncRowHeight();
    bool ColumnsOutOfStep() const;
    // Widths of the first n columns fitted to a view avail pixels wide, within each column's
    // minimum and maximum.
    std::vector<int> FittedWidths(int n, int avail) const;

    GridDataLinkEh *link_;
    TColumnsEh columns_;
    GridModelEh *model_;
    GridViewEh *view_;
    TitleHeaderEh *title_;
    IndicatorHeaderEh *indicator_;
    GridExtraPanelEh *extra_;

    TDBGridOptions options_;
    TDBGridEhOptions optionsEh_;
    bool readOnly_ = false;
    bool defaultDrawing_ = true;
    QColor color_;
    int rowHeight_ = 0;
    int rowLines_ = 0;
    bool syncingRowHeight_ = false;
    int frozenCols_ = 0;
    bool autoFit_ = false;
    int footerRows_ = 0;
    int updateLock_ = 0;
    int selectedIndex_ = 0;
    bool syncing_ = false;
    bool windowCreated_ = false;
    bool destroying_ = false;
    bool loaded_ = false;
    bool sortedLocally_ = false;
    GridSelectionEh *selection_;
    QPainter *canvas_ = nullptr;
    DrawingCellEh drawing_;
    TBookmark savedBookmark_;
    int savedTopOffset_ = 0;
    QString highlight_;
    static QString FooterSumField(const TColumnEh *col);
    void CacheFooterSums(const QString &field) const;
    mutable QHash<QString, QVariant> sums_;
    mutable bool sumsDirty_ = true;
};
