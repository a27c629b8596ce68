#pragma once
// A member logged in on a demo package: the package is written into a temporary folder, the data
// module opens it and logs the first member in (which purges the other members' rows), and every
// message box is answered by the test.
#include "client/UData.h"
#include "common/TestHooks.h"
#include "make-demo-package/DemoPackage.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TField.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "support/ProgramPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MemberPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ZELM.DB3"));
        members = WriteDemoPackage(path);
        ASSERT_EQ(DM, nullptr);
        DM = new TDM();
        ASSERT_TRUE(DM->DB3CON(path));
        ASSERT_TRUE(DM->DB3Login(members.front().creditCode));
        ASSERT_TRUE(boxes.Requests().empty());
    }
    void TearDown() override
    {
        delete DM;
        DM = nullptr;
    }

    // Runs statements on the package (outside any form).
    static void Exec(const QString &sql) { DM->SQLITE->ExecSQL(sql); }
    // The first column of the first row, Null when there is none.
    static QVariant Scalar(const QString &sql)
    {
        TADQuery query;
        query.SetConnection(DM->SQLITE.get());
        query.SQL().Add(sql);
        query.Open();
        return query.IsEmpty() ? QVariant() : query.Fields(0)->Value();
    }
    static QString Text(const QString &sql) { return Scalar(sql).toString(); }

    QTemporaryDir dir;
    QString path;
    std::vector<DemoMember> members;
    ui::MessageBoxRecorder boxes;
};

// The same, with the program placed in the temporary folder's "app", so that the files it keeps
// beside itself (layouts, histories) go there.
class MemberAppFolderTest : public MemberPackageTest
{
protected:
    void SetUp() override
    {
        MemberPackageTest::SetUp();
        support::SetExecutablePath(dir.filePath(QStringLiteral("app/MIRDANE")));
    }
    void TearDown() override
    {
        support::SetExecutablePath({});
        MemberPackageTest::TearDown();
    }
};
