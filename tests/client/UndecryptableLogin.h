// A login that must stop at the package's first decryption: the first member's login is refused and the first
// message names the package as one that cannot be decrypted. The data module is started anew afterwards, so
// the caller may compare the files on disk.
#pragma once

#include "PackageFixture.h"

#include "client/UData.h"
#include "common/TestHooks.h"

#include <QDir>

#include <gtest/gtest.h>

inline void ExpectFirstMemberLoginRefusedAsUndecryptable(PackageFixture &f)
{
    ui::MessageBoxRecorder boxes;
    TDM &dm = f.DM();
    if (dm.DB3CON(f.PackagePath())) {
        EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
    }
    const QStringList texts = boxes.Texts();
    ASSERT_GE(texts.size(), 1);
    EXPECT_TRUE(
        texts[0].startsWith(QStringLiteral("数据包“%1”无法解密").arg(QDir::toNativeSeparators(f.PackagePath()))))
        << texts[0].toStdString();
    f.Restart();
}
