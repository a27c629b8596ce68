// TBaseDBGridEh's titles: the sort step after a title click and the sort markers.
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <algorithm>

// ---- sorting ---------------------------------------------------------------------------------------

void TBaseDBGridEh::OnTitleClicked(int logical, Qt::KeyboardModifiers mods)
{
    // Out-of-range clicks, and titles that are not buttons, do nothing, not even the
    // OnTitleBtnClick handler.
    if (logical < 0 || logical >= columns_.Count())
        return;
    TColumnEh *col = columns_[logical];
    if (!col->Title.TitleButton)
        return;
    if (optionsEh_.Contains(dghAutoSortMarking) && !col->FieldName.isEmpty() && link_->Active()) {
        // Ctrl with multi-sort marking adds to the sort; otherwise every other column loses its
        // marker first, which leaves maxIndex at 0.
        const bool multi = optionsEh_.Contains(dghMultiSortMarking) && (mods & Qt::ControlModifier);
        // Up marker: ascending, down marker: descending; a first click sorts ascending.
        const TSortMarkerEh next = col->Title.SortMarker == smUpEh ? smDownEh : smUpEh;
        int maxIndex = 0;
        for (TColumnEh *c : columns_) {
            if (c == col)
                continue;
            if (!multi) {
                c->Title.SortMarker = smNoneEh;
                c->Title.SortIndex = 0;
            }
            maxIndex = std::max(maxIndex, c->Title.SortIndex);
        }
        // In multi mode a column already marked keeps its index and only flips direction, while a
        // new one comes last: columns at 1 and 2, Ctrl-click on a third gives it 3.
        if (col->Title.SortMarker == smNoneEh || !multi)
            col->Title.SortIndex = multi ? maxIndex + 1 : 1;
        col->Title.SortMarker = next;
        DefaultApplySorting();
        title_->viewport()->update();
        view_->FrozenTitle()->viewport()->update();
    }
    if (OnTitleBtnClick)
        OnTitleBtnClick(this, col);
}

void TBaseDBGridEh::DefaultApplySorting()
{
    // Markers reorder the data only when SortLocal is set.
    if (SortLocal)
        ApplySortMarkers();
}

void TBaseDBGridEh::ApplySortMarkers()
{
    QList<const TColumnEh *> sorted;
    for (TColumnEh *c : columns_)
        if (c->Title.SortMarker != smNoneEh && !c->FieldName.isEmpty())
            sorted.append(c);
    // Stable sorting keeps list order among columns with equal indexes.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TColumnEh *a, const TColumnEh *b) { return a->Title.SortIndex < b->Title.SortIndex; });
    QList<QPair<QString, bool>> order;
    for (const TColumnEh *c : sorted)
        order.append({c->FieldName, c->Title.SortMarker == smDownEh});
    link_->SortBy(order);
    // Tells ClearSortMarkers whether the grid itself ordered the link and must undo that.
    sortedLocally_ = !order.isEmpty();
}

void TBaseDBGridEh::ClearSortMarkers()
{
    for (TColumnEh *c : columns_) {
        c->Title.SortMarker = smNoneEh;
        c->Title.SortIndex = 0;
    }
    // Markers and order agree: a local sort the grid made goes with its markers.
    if (sortedLocally_ && link_->Active()) {
        link_->SortBy({});
        sortedLocally_ = false;
    }
    title_->viewport()->update();
    view_->FrozenTitle()->viewport()->update();
}
