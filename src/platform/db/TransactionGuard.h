#pragma once
// One all-or-nothing group of statements on a connection: the transaction starts with the guard and
// is rolled back on the way out unless Commit() was reached. That rollback keeps its own failure to
// itself: the error that stopped the work is the one to report, and the journal undoes the rest.
#include "platform/db/TADConnection.h"

namespace db {

class TransactionGuard
{
public:
    explicit TransactionGuard(TADConnection *connection) : connection_(connection) { connection_->StartTransaction(); }
    ~TransactionGuard()
    {
        if (committed_)
            return;
        try {
            connection_->Rollback();
        } catch (...) {
        }
    }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void Commit()
    {
        connection_->Commit();
        committed_ = true;
    }

private:
    TADConnection *connection_;
    bool committed_ = false;
};

} // namespace db
