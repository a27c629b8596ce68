#pragma once
// The grid's row colours: selection, focus, part (banding by a field's value) and key
// colours (the user's colours for chosen rows, kept in the grid's GRIDCOLOR file). The grid
// holds one by value and runs its colour step while a data cell is drawn.
#include "grid/GridFUN.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TCustomDBGridEh;
class TColumnEh;
class TDataSource;
struct TCellPaintEh;
struct TGridDrawStateEh;

class TDBGridEhColorOptions
{
public:
    explicit TDBGridEhColorOptions(TCustomDBGridEh *aGrid);
    TDBGridEhColorOptions(const TDBGridEhColorOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhColorOptions &operator=(const TDBGridEhColorOptions &other);
    ~TDBGridEhColorOptions();

    static constexpr TColor kKeyColorSet = 0x17FF17;
    static constexpr TColor kSelColorSet = 0xFFA346;
    static constexpr TColor kFocusColorSet = 0x1515FF;
    static QString DefaultPartColorSet() { return QStringLiteral("$00FCFCFC=,$00E2FEFD=,$00FEFBE4="); }

    bool KeyColorView() const { return FKeyColorView; }
    void SetKeyColorView(bool value) { FKeyColorView = value; }
    const RRowFont &KeyColorFont() const { return FKeyColorFont; }
    void SetKeyColorFont(const RRowFont &value);
    TColor KeyColorSet() const { return FKeyColorSet; }
    void SetKeyColorSet(TColor value);
    const QString &KeyColorField() const { return FKeyColorField; }
    void SetKeyColorField(const QString &value) { FKeyColorField = value; }
    bool PartColorView() const { return FPartColorView; }
    void SetPartColorView(bool value) { FPartColorView = value; }
    const QString &PartColorField() const { return FPartColorField; }
    void SetPartColorField(const QString &value) { FPartColorField = value; }
    const QString &PartColorSet() const { return FPartColorSet; }
    // Builds the part styles from the text; a colour that is neither a colour name nor a
    // number, or a font spec text whose size or colour is no number, raises EConvertError
    // naming the entry, and the styles stay as they were.
    void SetPartColorSet(const QString &value);
    bool PartColorSort() const { return FPartColorSort; }
    void SetPartColorSort(bool value) { FPartColorSort = value; }
    bool SelColorView() const { return FSelColorView; }
    void SetSelColorView(bool value) { FSelColorView = value; }
    const RRowFont &SelColorFont() const { return FSelColorFont; }
    void SetSelColorFont(const RRowFont &value) { FSelColorFont = value; }
    TColor SelColorSet() const { return FSelColorSet; }
    void SetSelColorSet(TColor value) { FSelColorSet = value; }
    bool FocusColorView() const { return FFocusColorView; }
    void SetFocusColorView(bool value) { FFocusColorView = value; }
    const RRowFont &FocusColorFont() const { return FFocusColorFont; }
    void SetFocusColorFont(const RRowFont &value) { FFocusColorFont = value; }
    TColor FocusColorSet() const { return FFocusColorSet; }
    void SetFocusColorSet(TColor value) { FFocusColorSet = value; }
    // The grid's own DoubleBuffered.
    bool DoubleBuffer() const;
    void SetDoubleBuffer(bool value);
    bool MultiSortByFirst() const { return FMultiSortByFirst; }
    void SetMultiSortByFirst(bool value) { FMultiSortByFirst = value; }

    TDataSource *GetDataSource() const;
    TCustomDBGridEh *Grid() const { return FGrid; }

    // Steps the grid runs: the colour stage of a data cell's drawing (an error in it leaves
    // the cell's colours as they were); the data opened (part colours start over); the window
    // created (GRIDCOLOR read); before destruction (GRIDCOLOR written while key styles exist,
    // removed when none do); the user's key colours given and taken for the selected rows
    // (true when something changed).
    void DrawColumnCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state, TCellPaintEh &paint);
    void ResetPartColor();
    void LoadKeyColorCnfg();
    void SaveKeyColorCnfg();
    bool UserRowStyleAdd();
    bool UserRowStyleDel();
    bool UserRowStyleCls();

    // The lookups of the colour stage: the part style of a value (given as hex text; a new
    // value takes the next style in turn; a text::UserError when the style a value was given is
    // no longer in the set) and the key style of a data row.
    bool GetPartColorStyle(const QString &AKey, RRowStyle &AStyle);
    bool GetKeyColorStyle(int row, RRowStyle &AStyle) const;
    // Key styles for key value texts: given through the colour dialog, taken, all taken.
    bool AddKeyColorStyle(const QStringList &AKeys);
    bool DelKeyColorStyle(const QStringList &AKeys);
    bool ClsKeyColorStyle();
    void ClearKeyColorStyle();
    void ClearPartColorStyle();

    // State, for the dialog's callers and for tests.
    struct KeyStyle
    {
        QString key;
        RRowStyle style;
    };
    const QList<KeyStyle> &KeyColorStyles() const { return FKeyColorStyle; }
    const QList<RRowStyle> &PartColorStyles() const { return FPartColorStyle; }
    int PartColorIndex() const { return FPartColorIndex; }
    const RRowStyle &KeyColorLast() const { return FkeyColorLast; }

private:
    int FindKey(const QString &key) const;
    QString CnfgFileName(bool checkDir) const;
    QString RowText(int row, const QString &fieldName, bool *found) const;
    bool ApplyToSelectedKeys(bool add);

    TCustomDBGridEh *FGrid;
    bool FKeyColorView = false;
    RRowFont FKeyColorFont;
    TColor FKeyColorSet = kKeyColorSet;
    QString FKeyColorField;
    bool FPartColorView = false;
    QString FPartColorField;
    QString FPartColorSet = DefaultPartColorSet();
    bool FPartColorSort = true;
    bool FSelColorView = false;
    RRowFont FSelColorFont;
    TColor FSelColorSet = kSelColorSet;
    bool FFocusColorView = false;
    RRowFont FFocusColorFont;
    TColor FFocusColorSet = kFocusColorSet;
    bool FMultiSortByFirst = false;
    RRowStyle FkeyColorLast;
    QList<KeyStyle> FKeyColorStyle;
    QHash<QString, int> keyIndex_; // lower-case key text -> position in FKeyColorStyle
    QList<RRowStyle> FPartColorStyle;
    QHash<QString, int> FPartColorHist; // hex text of a part value -> its part style
    int FPartColorIndex = 0;
    bool loadTried_ = false;  // the window was created: GRIDCOLOR looked for
    bool cnfgLoaded_ = false; // this grid read its GRIDCOLOR file
};
