/*
 * Checks that TMSSYS creates its eight helper objects and lives under a Qt parent. It also checks
 * that a helper replaced through its setter changes hands as the leak checker demands. Finally it
 * checks that the static text forwarders give the same results as the helpers they wrap.
 */
#include "support/MSSYS.h"
#include "support/MSDIRHelper.h"
#include "support/MSFLEHelper.h"
#include "support/MSINIHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSREGHelper.h"
#include "support/MSSVCHelper.h"
#include "support/MSSYSHelper.h"
#include "support/MSZIPHelper.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TEST(Mssys, OwnsItsEightObjects)
{
    QObject owner;
    auto *sys = new TMSSYS(&owner); // the owner frees it
    sys->setObjectName("MSSYS1");
    EXPECT_NE(sys->FLE(), nullptr);
    EXPECT_NE(sys->DIR(), nullptr);
    EXPECT_NE(sys->SYS(), nullptr);
    EXPECT_NE(sys->ZIP(), nullptr);
    EXPECT_NE(sys->INI(), nullptr);
    EXPECT_NE(sys->REG(), nullptr);
    EXPECT_NE(sys->SVC(), nullptr);
    EXPECT_NE(sys->MD5(), nullptr);
    EXPECT_EQ(owner.findChild<TMSSYS *>("MSSYS1"), sys);
    EXPECT_EQ(sys->MD5()->MD5String_(u"1899"), "6BE5336DB2C119736CF48F475E051BFE");
    EXPECT_EQ(sys->ZIP()->ZIPVER(), QString::fromLatin1(zlibVersion()));
}

TEST(Mssys, ReplacedObjectIsFreedByTheComponentTheOldOneByItsCaller)
{
    // Under the leak checker: the replacement must be freed by the component,
    // the replaced object by the caller, and neither twice.
    auto *sys = new TMSSYS;
    TMSINIHelper *old = sys->INI();
    auto *mine = new TMSINIHelper;
    mine->SetDefString("mine");
    // From here the component owns mine and no longer owns old, so each is deleted once: old by
    // the test below, and mine when sys is deleted.
    sys->SetINI(mine);
    EXPECT_EQ(sys->INI()->DefString(), "mine");
    delete old;
    delete sys;
}

TEST(Mssys, HexAndPinyinForwarders)
{
    // StrToHex and HexToStr round-trip through the same hex form. StrTOPY keeps only the initials
    // of Chinese characters, so plain ASCII gives an empty string.
    EXPECT_EQ(TMSSYS::StrToHex("中国"), "D6D0B9FA");
    EXPECT_EQ(TMSSYS::HexToStr("D6D0B9FA"), "中国");
    EXPECT_EQ(TMSSYS::StrTOPY("中国"), "ZG");
    EXPECT_EQ(TMSSYS::StrTOPY("学"), "X");
    EXPECT_EQ(TMSSYS::StrTOPY("abc123"), "");
}

} // namespace
