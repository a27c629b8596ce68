/*
 * Maps each record action to the statement text held for it, so the query asks for one text per
 * kind of change.
 */
#include "platform/db/TADUpdateSQL.h"

const db::SqlLines &TADUpdateSQL::SQLFor(data::RecordAction action) const
{
    switch (action) {
    case data::RecordAction::Insert: return insert_;
    case data::RecordAction::Modify: return modify_;
    case data::RecordAction::Delete: return delete_;
    case data::RecordAction::Fetch: return fetch_;
    }
    // An action value outside the four listed cases falls back to the fetch text.
    return fetch_;
}
