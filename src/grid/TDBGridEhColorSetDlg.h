#pragma once
// The dialog "自定义表格行颜色": one row style (background colour and font) shown on a preview
// panel, changed through the font and colour dialogs and taken with "确定".
#include "grid/GridFUN.h"
#include "platform/ui/TForm.h"

class QAbstractButton;
class QLabel;

class TDBGridEhColorSetDlg : public TForm
{
    Q_OBJECT
public:
    explicit TDBGridEhColorSetDlg(QWidget *AOwner = nullptr);
    ~TDBGridEhColorSetDlg() override;

    // Shows the dialog modally for the font and background; true on "确定", and then both
    // hold the chosen values. Closing the window any other way is a cancel.
    static bool SetRowStyle(RRowFont &AFont, TColor &aBack);

    // The preview as the dialog shows it, and its buttons (font 0, colour 1, OK 2 by tag).
    void SetPanelStyle(const RRowFont &font, TColor back);
    RRowFont PanelFont() const { return font_; }
    TColor PanelColor() const { return back_; }
    QLabel *Panel() const { return FPanel; }
    QAbstractButton *Button(int tag) const;
    void BtnClick(int tag);

private:
    void ShowPanel();

    QLabel *FPanel;
    QAbstractButton *FBtnSave;
    QAbstractButton *FBtnFont;
    QAbstractButton *FBtnColor;
    RRowFont font_;
    TColor back_ = 0;
};
