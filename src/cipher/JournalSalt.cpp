/*
 * Scans a rollback journal, segment by segment, for the first record of page 1 and takes its first
 * 16 stored bytes as the salt unless they equal SQLite's header text. Each segment header gives
 * its record count, sector size and page size; a bad magic or size ends the scan.
 */
#include "cipher/JournalSalt.h"
#include "cipher/PageCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace cipher {

namespace {

constexpr std::uint8_t JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool PowerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    // The low bound keeps zero out; e.g. 4096 & 4095 = 0, so 4096 passes.
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

bool ReadAt(int fd, void *buffer, std::size_t length, off_t offset)
{
    return pread(fd, buffer, length, offset) == static_cast<ssize_t>(length);
}

} // namespace

bool SaltFromJournal(const char *journalPath, TAESBlock &salt, int *pageSizeOut)
{
    if (!journalPath)
        return false;
    const int fd = open(journalPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool found = false;
    if (fstat(fd, &info) == 0) {
        const off_t size = info.st_size;
        off_t header = 0;
        // Each segment: a header on a sector boundary, then its records (page number, page, checksum).
        while (!found && header + 28 <= size) {
            std::uint8_t h[28];
            if (!ReadAt(fd, h, sizeof h, header) || std::memcmp(h, JournalMagic, 8) != 0)
                break;
            const std::uint32_t recordCount = GetBE32(h + 8);
            const std::uint32_t sector = GetBE32(h + 20);
            const std::uint32_t pageSize = GetBE32(h + 24);
            if (!PowerOfTwoIn(sector, 32, 65536) || !PowerOfTwoIn(pageSize, 512, 65536))
                break;
            const off_t recordSize = static_cast<off_t>(pageSize) + 8;
            off_t record = header + sector;
            // A count of 0 or 0xFFFFFFFF means records are counted by size, e.g. 10000 bytes after
            // the header at page size 4096 give 10000 / 4104 = 2.
            const bool counted = recordCount != 0 && recordCount != 0xffffffffu;
            const off_t records = counted ? static_cast<off_t>(recordCount) : (size - record) / recordSize;
            for (off_t i = 0; i < records && record + recordSize <= size; ++i, record += recordSize) {
                std::uint8_t number[4];
                TAESBlock stored;
                if (!ReadAt(fd, number, 4, record) || GetBE32(number) != 1)
                    continue;
                if (ReadAt(fd, stored.data(), stored.size(), record + 4)
                    && std::memcmp(stored.data(), SQLiteHeaderText, 16) != 0) {
                    salt = stored;
                    found = true;
                    if (pageSizeOut)
                        *pageSizeOut = static_cast<int>(pageSize);
                }
                // The first page-1 record ends the search, salt or not.
                break;
            }
            // An uncounted segment gives no place for a next header.
            if (!counted)
                break;
            // Rounds up to a sector boundary: 5000 with sector 512 gives 5120.
            header = (record + sector - 1) / sector * sector;
        }
    }
    close(fd);
    return found;
}

} // namespace cipher
