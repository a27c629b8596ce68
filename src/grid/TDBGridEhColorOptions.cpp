/*
 * Holds the grid's row colour settings and runs the colour stage of each data cell's drawing.
 * DrawColumnCellColors gives selected rows the selection or focus colour and stops there; other
 * rows take a part colour, then a key colour over it. GetPartColorStyle hands each new part value
 * (as hex text) the next style in turn and remembers it in FPartColorHist until ResetPartColor.
 * Key styles live in FKeyColorStyle with keyIndex_ mapping lower-cased key text to list position,
 * so every change to the list must rebuild or extend the index to match. LoadKeyColorCnfg fills
 * them from the GRIDCOLOR file once per grid, and SaveKeyColorCnfg writes them back or removes the
 * file.
 */
#include "grid/TDBGridEhColorOptions.h"

#include "grid/DBGridEh.h"
#include "grid/GridColorIni.h"
#include "grid/GridColors.h"
#include "grid/TDBGridEhColorSetDlg.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/gridpack/GridSettingsFileEh.h"
#include "platform/text/CommaText.h"
#include "platform/text/UserError.h"

#include <QFile>

#include <stdexcept>

namespace {

// Writes one style as five keys of its section; readStyle in LoadKeyColorCnfg reads the same key
// names back, so both places must change together.
void WriteStyle(GridColorIni &ini, const QString &section, const RRowStyle &style)
{
    ini.Write(section, QStringLiteral("BACK_COLOR"), QString::number(style.Color));
    ini.Write(section, QStringLiteral("FONT_NAME"), style.Font.Name);
    ini.Write(section, QStringLiteral("FONT_SIZE"), QString::number(style.Font.Size));
    ini.Write(section, QStringLiteral("FONT_COLOR"), QString::number(style.Font.Color));
    ini.Write(section, QStringLiteral("FONT_STYLE"), FontStyleToStr(style.Font.Style));
}

// Schedules a repaint of both the main and the frozen view's viewports, so a changed row colour
// shows on every visible part of the row.
void RepaintGrid(TCustomDBGridEh *grid)
{
    grid->View()->viewport()->update();
    grid->FrozenView()->viewport()->update();
}

// Accepts decimal or '$'-prefixed hexadecimal, as the colour texts use: "$FF" gives 255, "12"
// gives 12, and an empty or unparsable value gives the fallback.
int ReadInt(const GridColorIni &ini, const QString &section, const QString &key, int fallback)
{
    bool ok = false;
    const QString text = ini.Read(section, key, {}).trimmed();
    const int v = text.startsWith(u'$') ? int(text.mid(1).toUInt(&ok, 16)) : text.toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

TDBGridEhColorOptions::TDBGridEhColorOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid)
{
    // The last-used style starts from the key colour defaults, so the first colour dialog opens
    // with them.
    FkeyColorLast.Color = FKeyColorSet;
    FkeyColorLast.Font = FKeyColorFont;
}

TDBGridEhColorOptions::~TDBGridEhColorOptions() = default;

TDBGridEhColorOptions &TDBGridEhColorOptions::operator=(const TDBGridEhColorOptions &other)
{
    if (this == &other)
        return *this;
    // Only settings are copied; the key style list, its index, the part history and turn, and the
    // GRIDCOLOR flags stay as they were.
    FKeyColorView = other.FKeyColorView;
    // Goes through the setters so FkeyColorLast follows the copied font and colour.
    SetKeyColorFont(other.FKeyColorFont);
    SetKeyColorSet(other.FKeyColorSet);
    FKeyColorField = other.FKeyColorField;
    FPartColorView = other.FPartColorView;
    FPartColorField = other.FPartColorField;
    FPartColorSet = other.FPartColorSet;
    FPartColorStyle = other.FPartColorStyle;
    FPartColorSort = other.FPartColorSort;
    FSelColorView = other.FSelColorView;
    FSelColorFont = other.FSelColorFont;
    FSelColorSet = other.FSelColorSet;
    FFocusColorView = other.FFocusColorView;
    FFocusColorFont = other.FFocusColorFont;
    FFocusColorSet = other.FFocusColorSet;
    FMultiSortByFirst = other.FMultiSortByFirst;
    return *this;
}

void TDBGridEhColorOptions::SetKeyColorFont(const RRowFont &value)
{
    FKeyColorFont = value;
    // Keeps the last-used style in step, so the next colour dialog starts from the new font.
    FkeyColorLast.Font = value;
}

void TDBGridEhColorOptions::SetKeyColorSet(TColor value)
{
    FKeyColorSet = value;
    FkeyColorLast.Color = value;
}

void TDBGridEhColorOptions::SetPartColorSet(const QString &value)
{
    // Each entry starts from the grid's font in the window text colour; without a grid, from a
    // default RRowFont.
    const RRowFont gridFont = FGrid ? QFontToRowFont(FGrid->font(), clWindowText) : RRowFont();
    QList<RRowStyle> styles;
    for (const QString &entry : text::ParseCommaText(value)) {
        const qsizetype eq = entry.indexOf(u'=');
        // The text is comma text of "colour=font spec" entries; an entry without '=' is a colour
        // alone with an empty font spec, as in the default set "$00FCFCFC=,...", which gives three
        // styles with the grid font.
        const QString colour = eq < 0 ? entry : entry.left(eq);
        const QString fontSpec = eq < 0 ? QString() : entry.mid(eq + 1);
        RRowStyle style;
        style.Font = gridFont;
        const auto c = StringToColor(colour);
        if (!c)
            throw EConvertError(QStringLiteral("行颜色设置“%1”中的“%2”不是颜色").arg(value, colour).toStdString());
        style.Color = *c;
        try {
            StrToRowFont(fontSpec, style.Font);
        } catch (const EConvertError &) {
            throw EConvertError(QStringLiteral("行颜色设置“%1”中的字体“%2”无效").arg(value, fontSpec).toStdString());
        }
        styles.append(style);
    }
    // Both members are assigned only after every entry parsed, so a bad entry leaves the text as
    // well as the styles unchanged.
    FPartColorSet = value;
    FPartColorStyle = styles;
}

bool TDBGridEhColorOptions::DoubleBuffer() const
{
    return FGrid && FGrid->DoubleBuffered;
}

void TDBGridEhColorOptions::SetDoubleBuffer(bool value)
{
    if (FGrid)
        FGrid->DoubleBuffered = value;
}

TDataSource *TDBGridEhColorOptions::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

// ---- drawing ----------------------------------------------------------------------------------

QString TDBGridEhColorOptions::RowText(int row, const QString &fieldName, bool *found) const
{
    *found = false;
    // Without an active data link there is no row data; found stays false so the caller skips its
    // rule.
    if (!FGrid || !FGrid->DataSet() || !FGrid->DataLink()->Active())
        return {};
    // The field name is trimmed before the lookup; a missing field or a row outside the view's row
    // count also returns empty with found false.
    const TField *field = FGrid->DataSet()->FindField(fieldName.trimmed());
    if (!field || row < 0 || row >= FGrid->DataSet()->ViewRowCount())
        return {};
    *found = true;
    // The value is read through ViewValue by row and field position and turned into text according
    // to the field's type.
    return data::ValueToText(field->DataType(), FGrid->DataSet()->ViewValue(row, field->Index()));
}

void TDBGridEhColorOptions::DrawColumnCellColors(int row, int, TColumnEh *, TGridDrawStateEh state, TCellPaintEh &paint)
{
    const QPalette &pal = FGrid->palette();
    // A copy of the paint as the grid prepared it, put back when any rule below throws.
    const TCellPaintEh plain = paint;
    auto apply = [&](TColor back, TColor text) {
        paint.Background = ColorToQColor(back, pal);
        paint.TextColor = ColorToQColor(text, pal);
    };
    try {
        // Selected rows take only selection and focus colours; the focus colour is applied second
        // so it wins on the focused row, and the return keeps part and key colours off selected
        // rows.
        if (state.Selected) {
            if (FSelColorView)
                apply(FSelColorSet, FSelColorFont.Color);
            if (FFocusColorView && state.Focused)
                apply(FFocusColorSet, FFocusColorFont.Color);
            return;
        }
        RRowStyle style;
        // The part field's value is turned into hex text before the lookup, the same key form
        // FPartColorHist holds.
        if (FPartColorView && !FPartColorField.trimmed().isEmpty()) {
            bool found = false;
            const QString value = RowText(row, FPartColorField, &found);
            if (found && GetPartColorStyle(EhStrToHex(value), style))
                apply(style.Color, style.Font.Color);
        }
        // Checked after the part colour and applied over it, so a row that matches both shows its
        // key colour.
        if (FKeyColorView && GetKeyColorStyle(row, style))
            apply(style.Color, style.Font.Color);
    } catch (...) {
        // Painting goes on: a rule that fails leaves the cell as the grid would draw it.
        paint = plain;
    }
}

bool TDBGridEhColorOptions::GetPartColorStyle(const QString &AKey, RRowStyle &AStyle)
{
    // An empty style set means no part colour, and no value is recorded in the history.
    if (FPartColorStyle.isEmpty())
        return false;
    const auto it = FPartColorHist.constFind(AKey);
    if (it != FPartColorHist.constEnd()) {
        // A value keeps its colour until the next reset, also when a shorter set took it away.
        if (it.value() >= FPartColorStyle.size())
            throw text::UserError(QStringLiteral("行颜色设置中已没有第%1种颜色").arg(it.value() + 1));
        AStyle = FPartColorStyle.at(it.value());
        return true;
    }
    // Styles are handed out in turn and wrap round: with three styles, values A, B, C, D get
    // styles 0, 1, 2, 0, and A met again gets 0 from the history.
    if (FPartColorIndex >= FPartColorStyle.size())
        FPartColorIndex = 0;
    AStyle = FPartColorStyle.at(FPartColorIndex);
    FPartColorHist.insert(AKey, FPartColorIndex);
    ++FPartColorIndex;
    return true;
}

bool TDBGridEhColorOptions::GetKeyColorStyle(int row, RRowStyle &AStyle) const
{
    // No key field configured means no key colour for any row.
    if (FKeyColorField.isEmpty())
        return false;
    bool found = false;
    const QString value = RowText(row, FKeyColorField, &found);
    if (!found)
        return false;
    const int i = FindKey(value);
    if (i < 0)
        return false;
    AStyle = FKeyColorStyle.at(i).style;
    return true;
}

void TDBGridEhColorOptions::ResetPartColor()
{
    FPartColorIndex = 0;
    FPartColorHist.clear();
}

// ---- key styles -------------------------------------------------------------------------------

int TDBGridEhColorOptions::FindKey(const QString &key) const
{
    // Keys compare without regard to case: keyIndex_ holds them lower-cased while FKeyColorStyle
    // keeps the text as first given.
    return keyIndex_.value(key.toLower(), -1);
}

bool TDBGridEhColorOptions::AddKeyColorStyle(const QStringList &AKeys)
{
    // The dialog opens with the last-used style; a cancel leaves every style and the last-used one
    // unchanged and returns false.
    RRowFont font = FkeyColorLast.Font;
    TColor back = FkeyColorLast.Color;
    if (!TDBGridEhColorSetDlg::SetRowStyle(font, back))
        return false;
    // The chosen style becomes the last-used one even when AKeys is empty, though the result is
    // then false.
    FkeyColorLast.Font = font;
    FkeyColorLast.Color = back;
    for (const QString &key : AKeys) {
        const int i = FindKey(key);
        if (i < 0) {
            // A new key goes to the end of the list, so its index entry is the list size before
            // the append; a key already present, in any case, has its style replaced in place.
            keyIndex_.insert(key.toLower(), int(FKeyColorStyle.size()));
            FKeyColorStyle.append({key, FkeyColorLast});
        } else {
            FKeyColorStyle[i].style = FkeyColorLast;
        }
    }
    return !AKeys.isEmpty();
}

bool TDBGridEhColorOptions::DelKeyColorStyle(const QStringList &AKeys)
{
    bool deleted = false;
    for (const QString &key : AKeys) {
        const int i = FindKey(key);
        if (i < 0)
            continue;
        FKeyColorStyle.removeAt(i);
        // removeAt shifts every later style down one place, so the index is rebuilt from the list
        // after each removal; keys not present are skipped.
        keyIndex_.clear();
        for (int k = 0; k < FKeyColorStyle.size(); ++k)
            keyIndex_.insert(FKeyColorStyle.at(k).key.toLower(), k);
        deleted = true;
    }
    return deleted;
}

bool TDBGridEhColorOptions::ClsKeyColorStyle()
{
    // Always reports a change, even when there were no key styles.
    ClearKeyColorStyle();
    return true;
}

void TDBGridEhColorOptions::ClearKeyColorStyle()
{
    FKeyColorStyle.clear();
    keyIndex_.clear();
}

void TDBGridEhColorOptions::ClearPartColorStyle()
{
    FPartColorStyle.clear();
}

bool TDBGridEhColorOptions::ApplyToSelectedKeys(bool add)
{
    if (!FGrid || FKeyColorField.isEmpty())
        return false;
    QStringList keys;
    bool result = false;
    // SelValue collects the key field's text for the selected rows, without events or sorting.
    if (FGrid->OptionsEHSelect().SelValue(FKeyColorField, &keys, false, {}, false, {}, false, {}, false))
        result = add ? AddKeyColorStyle(keys) : DelKeyColorStyle(keys);
    TDataSet *ds = FGrid->DataSet();
    if (!result && ds && ds->Active()) {
        // Nothing selected, or the dialog cancelled: once more with the current record's value.
        if (TField *field = ds->FindField(FKeyColorField); field && ds->HasCurrentRecord()) {
            // Without a selection SelValue has already put the current key in keys, so it is there
            // twice; AddKeyColorStyle updates the same entry on the repeat and DelKeyColorStyle
            // skips it once removed.
            keys.append(field->AsString());
            result = add ? AddKeyColorStyle(keys) : DelKeyColorStyle(keys);
        }
    }
    // The views are repainted only when a style was actually given or taken.
    if (result)
        RepaintGrid(FGrid);
    return result;
}

bool TDBGridEhColorOptions::UserRowStyleAdd()
{
    return ApplyToSelectedKeys(true);
}

bool TDBGridEhColorOptions::UserRowStyleDel()
{
    return ApplyToSelectedKeys(false);
}

bool TDBGridEhColorOptions::UserRowStyleCls()
{
    // ClsKeyColorStyle always returns true, so the grid is repainted whenever it is set.
    const bool result = ClsKeyColorStyle();
    if (result && FGrid)
        RepaintGrid(FGrid);
    return result;
}

// ---- GRIDCOLOR file ---------------------------------------------------------------------------

QString TDBGridEhColorOptions::CnfgFileName(bool checkDir) const
{
    // checkDir goes to the grid's file name lookup; the save passes true, the read and the removal
    // pass false.
    return FGrid->GetCnfgFileName(QStringLiteral("GRIDCOLOR"), checkDir);
}

void TDBGridEhColorOptions::LoadKeyColorCnfg()
{
    // Once per grid: the file stays until the grid goes, so a second window creation would
    // otherwise bring back what it held and drop the styles given since.
    if (!FGrid || loadTried_)
        return;
    loadTried_ = true;
    const QString fileName = CnfgFileName(false);
    if (!gridpack::SettingsFileExists(fileName))
        return;
    // The file lists its key sections as comma text under "KeyColor/keylists"; each section is
    // named by the hex text of its key and holds that key's five style values.
    const GridColorIni ini = GridColorIni::Load(fileName);
    cnfgLoaded_ = true;
    // A file that exists replaces whatever key styles were given before the window was created.
    ClearKeyColorStyle();
    auto readStyle = [&](const QString &section) {
        RRowStyle style;
        // A missing or unreadable value falls back to the current key colour default; a missing
        // font style reads as empty text.
        style.Color = ReadInt(ini, section, QStringLiteral("BACK_COLOR"), FKeyColorSet);
        style.Font.Name = ini.Read(section, QStringLiteral("FONT_NAME"), FKeyColorFont.Name);
        style.Font.Size = ReadInt(ini, section, QStringLiteral("FONT_SIZE"), FKeyColorFont.Size);
        style.Font.Color = ReadInt(ini, section, QStringLiteral("FONT_COLOR"), FKeyColorFont.Color);
        style.Font.Style = StrToFontStyle(ini.Read(section, QStringLiteral("FONT_STYLE"), {}));
        return style;
    };
    for (const QString &section :
         text::ParseCommaText(ini.Read(QStringLiteral("KeyColor"), QStringLiteral("keylists"), {}))) {
        const QString key = EhHexToStr(section);
        const RRowStyle style = readStyle(section);
        // Sections whose keys differ only in case merge into one entry, the later section's style
        // winning.
        const int i = FindKey(key);
        if (i >= 0) {
            FKeyColorStyle[i].style = style;
        } else {
            keyIndex_.insert(key.toLower(), int(FKeyColorStyle.size()));
            FKeyColorStyle.append({key, style});
        }
    }
    // The last-used style comes from the section "keyhosts", with the same fallbacks as the key
    // sections.
    FkeyColorLast = readStyle(QStringLiteral("keyhosts"));
    // The file stays until the grid is destroyed: a crash in between loses no colours.
}

void TDBGridEhColorOptions::SaveKeyColorCnfg()
{
    if (!FGrid)
        return;
    if (FKeyColorStyle.isEmpty()) {
        // Cleared styles are remembered: the next run finds no file.
        // (Only a grid that read the file may take it away.)
        const QString fileName = CnfgFileName(false);
        if (cnfgLoaded_ && gridpack::SettingsFileExists(fileName))
            QFile::remove(fileName);
        return;
    }
    GridColorIni ini;
    QStringList sections;
    // Sections keep the list's order, so the i-th section name written below belongs to the i-th
    // style.
    for (const KeyStyle &k : FKeyColorStyle)
        sections.append(EhStrToHex(k.key));
    ini.Write(QStringLiteral("KeyColor"), QStringLiteral("keylists"), text::MakeCommaText(sections));
    for (int i = 0; i < FKeyColorStyle.size(); ++i)
        WriteStyle(ini, sections.at(i), FKeyColorStyle.at(i).style);
    WriteStyle(ini, QStringLiteral("keyhosts"), FkeyColorLast);
    try {
        // Writes with the directory check on, the only call that passes true.
        ini.Save(CnfgFileName(true));
    } catch (const std::exception &e) {
        // Runs from the grid's destructor, where nothing may escape.
        qWarning("%s", e.what());
    }
}
