// File dialogs: the platform's filter text and the hook.
#include "platform/ui/FileDialog.h"
#include "common/TestHooks.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(FileDialog, FilterTextBecomesNameFilters)
{
    EXPECT_EQ(
        QtNameFilters("Text files|*.TXT|Comma separated values|*.CSV|Microsoft Excel Workbook|*.XLS"),
        (QStringList{"Text files (*.TXT)", "Comma separated values (*.CSV)", "Microsoft Excel Workbook (*.XLS)"}));
    EXPECT_EQ(QtNameFilters("Text Files (*.txt)|*.TXT|Excel|*.xls;*.xlsx|"),
              (QStringList{"Text Files (*.txt) (*.TXT)", "Excel (*.xls *.xlsx)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(FileDialog, SaveDialogIsAnsweredByTheHook)
{
    FileDialogRecorder dialogs;
    dialogs.Answer(FileDialogResult{"/tmp/out.xls", 5});
    TSaveDialog save;
    save.FileName = "未命名";
    save.Title = "导出数据...";
    save.Filter = "Text files|*.TXT|Microsoft Excel Workbook|*.XLS";
    save.FilterIndex = 2;
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/out.xls");
    EXPECT_EQ(save.FilterIndex, 5);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Requests()[0].title, "导出数据...");
    EXPECT_EQ(dialogs.Requests()[0].fileName, "未命名");
    EXPECT_EQ(dialogs.Requests()[0].filterIndex, 2);

    TOpenDialog open;
    open.FileName = "keep";
    EXPECT_FALSE(open.Execute()) << "no answer queued: cancelled";
    EXPECT_EQ(open.FileName, "keep");
    EXPECT_EQ(dialogs.Requests()[1].kind, FileDialogKind::Open);
}

} // namespace
