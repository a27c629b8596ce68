/*
 * Columns look up their field and caption through the owning grid's data link, turn raw values
 * into shown text, and the column list keeps them. Adding, deleting or clearing columns relays out
 * the grid at once, unless it is inside BeginUpdate/EndUpdate, where the relayout waits for the
 * last EndUpdate.
 */
#include "platform/gridpack/TColumnEh.h"

#include "platform/gridpack/DisplayFormatEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"

TField *TColumnEh::Field() const
{
    if (FieldName.isEmpty())
        return nullptr;
    return grid_->DataLink()->FindField(FieldName);
}

QString TColumnEh::TitleCaption() const
{
    if (!Title.Caption.isEmpty())
        return Title.Caption;
    // Captions fall back from the title's own, to the field's label, to the field name.
    const QString label = grid_->DataLink()->FieldLabel(FieldName);
    return label.isEmpty() ? FieldName : label;
}

int TColumnEh::Index() const
{
    return grid_->Columns().IndexOf(this);
}

QString TColumnEh::DisplayTextFor(const QVariant &value, const QString &fieldText) const
{
    if (!KeyList.isEmpty()) {
        // A null value compares as empty text, and keys match case-insensitively; a match beyond
        // the pick list's end, or no match, shows the field's text.
        const QString key = value.isNull() ? QString() : value.toString();
        for (int i = 0; i < KeyList.size(); ++i)
            if (KeyList.at(i).compare(key, Qt::CaseInsensitive) == 0)
                return i < PickList.size() ? PickList.at(i) : fieldText;
        return fieldText;
    }
    // A display format applies only to columns without a key list.
    if (!DisplayFormat.isEmpty())
        return gridpack::FormatValue(DisplayFormat, value);
    return fieldText;
}

TColumnEh *TColumnsEh::Add()
{
    auto column = std::make_unique<TColumnEh>(grid_);
    const TColumnDefValuesEh &def = grid_->ColumnDefValues;
    // A new column starts from the grid's column defaults.
    column->Title = def.Title;
    column->Layout = def.Layout;
    column->ToolTips = def.ToolTips;
    items_.push_back(std::move(column));
    default_ = false;
    if (!grid_->InUpdate())
        grid_->LayoutChanged();
    return items_.back().get();
}

void TColumnsEh::Delete(int i)
{
    items_.erase(items_.begin() + i);
    if (!grid_->InUpdate())
        grid_->LayoutChanged();
}

void TColumnsEh::Clear()
{
    items_.clear();
    if (!grid_->InUpdate())
        grid_->LayoutChanged();
}

int TColumnsEh::IndexOf(const TColumnEh *c) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == c)
            return int(i);
    return -1;
}

TColumnEh *TColumnsEh::FindColumnByName(const QString &fieldName) const
{
    for (const auto &c : items_)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}
