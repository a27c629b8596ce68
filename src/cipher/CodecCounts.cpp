/*
 * Copies the codec's four process-wide counters into one value for benchmarks.
 */
#include "cipher/CodecCounts.h"
#include "cipher/CodecApi.h"

CodecCounts CodecGetCounts()
{
    CodecCounts counts;
    // Each relaxed load stands alone, so while other threads count, the four numbers need not
    // describe the same moment.
    counts.envelopes = cipher::EnvelopeCount.load(std::memory_order_relaxed);
    counts.pagesRead = cipher::DatabasePagesRead.load(std::memory_order_relaxed);
    counts.pagesWritten = cipher::DatabasePagesWritten.load(std::memory_order_relaxed);
    counts.journalRecordsFromNotes = cipher::JournalRecordsFromNotes.load(std::memory_order_relaxed);
    return counts;
}
