// A stored keyed package keeps its page size: its pages are sealed at that size. A request to change it,
// followed by VACUUM, under a fault in any single I/O call may fail, but never leaves a file no key reads,
// and never leaves the request pending for a later VACUUM.
#include "CipherTestSupport.h"
#include "common/FaultVfs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;
using testvfs::FaultVfs;
using testvfs::Op;

struct FaultCase
{
    const char *name;
    Op op;
};

class CodecPageSizeFault : public ::testing::TestWithParam<const char *>
{
};

TEST_P(CodecPageSizeFault, PageSizeChangeAndVacuumUnderAnySingleFaultNeverDamageThePackage)
{
    const char *key = GetParam();
    TempDir dir;
    const std::string pristine = dir.File("pristine.db3");
    std::string digest;
    {
        Db db = OpenPackage(pristine, key);
        FillSampleRows(db.get(), 300);
        digest = SampleDigest(db.get());
    }
    const std::string path = dir.File("ZELM.DB3");
    for (const FaultCase &fault : {FaultCase{"read", Op::Read}, FaultCase{"write", Op::Write},
                                   FaultCase{"sync", Op::Sync}, FaultCase{"file size", Op::FileSize}}) {
        int faults = 0;
        for (long n = 1; n < 500; ++n) {
            SCOPED_TRACE(std::string(fault.name) + " call " + std::to_string(n));
            std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove(path + "-journal");
            bool fired = false;
            {
                FaultVfs vfs(CodecVfsName());
                Db db = OpenPackage(path, key);
                vfs.FailNth(fault.op, n, SQLITE_IOERR);
                Exec(db.get(), "PRAGMA page_size=1024; VACUUM");
                fired = vfs.Fired();
                vfs.Disarm();
                // The connection goes on: a later VACUUM keeps the package's page size.
                EXPECT_EQ(Exec(db.get(), "VACUUM"), SQLITE_OK) << sqlite3_errmsg(db.get());
            }
            Db db = OpenPackage(path, key);
            EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
            EXPECT_EQ(SampleDigest(db.get()), digest);
            EXPECT_EQ(Scalar(db.get(), "PRAGMA page_size"), "4096");
            if (!fired)
                break;
            ++faults;
        }
        EXPECT_GT(faults, 0) << fault.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CodecPageSizeFault, ::testing::Values("secret", "aes-ctr-256:secret"),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                             return std::string(param.index == 0 ? "Aes256" : "Counter256");
                         });

} // namespace
