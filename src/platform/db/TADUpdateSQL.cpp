#include "platform/db/TADUpdateSQL.h"

const db::SqlLines &TADUpdateSQL::SQLFor(data::RecordAction action) const
{
    switch (action) {
    case data::RecordAction::Insert: return m_insert;
    case data::RecordAction::Modify: return m_modify;
    case data::RecordAction::Delete: return m_delete;
    case data::RecordAction::Fetch: return m_fetch;
    }
    return m_fetch;
}
