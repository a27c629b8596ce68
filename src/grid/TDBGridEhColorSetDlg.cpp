/*
 * Builds the row style dialog: a preview label and three buttons laid out from the form's client
 * size. font_ and back_ hold the style being edited, and each change passes through ShowPanel so
 * the preview matches them. Buttons reach BtnClick by tag: 0 opens the font dialog, 1 the colour
 * dialog, 2 closes with mrOk. SetRowStyle creates the dialog, seeds it with the caller's style and
 * copies the values back only on mrOk.
 */
#include "grid/TDBGridEhColorSetDlg.h"

#include "grid/GridColors.h"
#include "platform/ui/FontColorDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TDBGridEhColorSetDlg::TDBGridEhColorSetDlg(QWidget *AOwner) : TForm(AOwner)
{
    SetCaption(QStringLiteral("自定义表格行颜色"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(400, 200);

    FPanel = new QLabel(this);
    // The panel spans the form's width less margins, and the buttons below are placed from its
    // position and size.
    FPanel->setGeometry(10, 20, width() - 28, 70);
    FPanel->setAlignment(Qt::AlignCenter);
    FPanel->setFrameShape(QFrame::StyledPanel);
    FPanel->setAutoFillBackground(true); // a background of its own, not the form's

    const int top = FPanel->y() + FPanel->height() + 20;
    auto *font = new QToolButton(this);
    font->setAutoRaise(true);
    font->setGeometry(10, top, 85, 35);
    font->setText(QStringLiteral("字体"));
    FBtnFont = font;
    auto *color = new QToolButton(this);
    color->setAutoRaise(true);
    color->setGeometry(font->x() + font->width() + 20, top, 85, 35);
    color->setText(QStringLiteral("颜色"));
    FBtnColor = color;
    auto *save = new QPushButton(QStringLiteral("确定"), this);
    // The OK button's right edge lines up with the panel's right edge.
    save->setGeometry(FPanel->x() + FPanel->width() - 85, top, 85, 35);
    save->setDefault(true);
    FBtnSave = save;
    connect(FBtnFont, &QAbstractButton::clicked, this, [this] { BtnClick(0); });
    connect(FBtnColor, &QAbstractButton::clicked, this, [this] { BtnClick(1); });
    connect(FBtnSave, &QAbstractButton::clicked, this, [this] { BtnClick(2); });
}

TDBGridEhColorSetDlg::~TDBGridEhColorSetDlg() = default;

QAbstractButton *TDBGridEhColorSetDlg::Button(int tag) const
{
    return tag == 0 ? FBtnFont : tag == 1 ? FBtnColor : tag == 2 ? FBtnSave : nullptr;
}

void TDBGridEhColorSetDlg::SetPanelStyle(const RRowFont &font, TColor back)
{
    font_ = font;
    back_ = back;
    ShowPanel();
}

void TDBGridEhColorSetDlg::ShowPanel()
{
    QPalette pal = FPanel->palette();
    pal.setColor(QPalette::Window, ColorToQColor(back_, palette()));
    pal.setColor(QPalette::WindowText, ColorToQColor(font_.Color, palette()));
    FPanel->setPalette(pal);
    FPanel->setFont(RowFontToQFont(font_));
    // The preview shows the font name, its size and the background colour's text, drawn in that
    // font and colour on that background.
    FPanel->setText(QStringLiteral("%1 %2 %3").arg(font_.Name).arg(font_.Size).arg(ColorToString(back_)));
}

void TDBGridEhColorSetDlg::BtnClick(int tag)
{
    if (tag == 2) {
        SetModalResult(mrOk);
        return;
    }
    if (tag == 0) {
        const ui::FontChoice initial{RowFontToQFont(font_), ColorToQColor(font_.Color, palette())};
        const auto chosen = ui::ExecFontDialog(initial, this);
        // A cancelled font dialog leaves the style and preview unchanged.
        if (!chosen)
            return;
        // The dialog's colour is taken only when valid; otherwise the previous font colour stays.
        font_ = QFontToRowFont(chosen->font, chosen->color.isValid() ? QColorToColor(chosen->color) : font_.Color);
    } else if (tag == 1) {
        const auto chosen = ui::ExecColorDialog(ColorToQColor(back_, palette()), this);
        if (!chosen)
            return;
        back_ = QColorToColor(*chosen);
    }
    ShowPanel();
}

bool TDBGridEhColorSetDlg::SetRowStyle(RRowFont &AFont, TColor &aBack)
{
    auto dlg = ui::CreateForm<TDBGridEhColorSetDlg>();
    dlg->SetPanelStyle(AFont, aBack);
    // Any modal result other than mrOk leaves AFont and aBack untouched.
    if (dlg->ShowModal() != mrOk)
        return false;
    AFont = dlg->PanelFont();
    aBack = dlg->PanelColor();
    return true;
}
