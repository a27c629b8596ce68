// File dialogs: the platform's filter text and the hook.
#include "platform/ui/FileDialog.h"
#include "common/TestHooks.h"
#include "platform/ui/TApplication.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(FileDialog, FilterTextBecomesNameFilters)
{
    // Each "description|pattern" pair becomes one Qt name filter written as "description
    // (pattern)", keeping the pairs in their order.
    EXPECT_EQ(
        QtNameFilters("Text files|*.TXT|Comma separated values|*.CSV|Microsoft Excel Workbook|*.XLS"),
        (QStringList{"Text files (*.TXT)", "Comma separated values (*.CSV)", "Microsoft Excel Workbook (*.XLS)"}));
    // The description is kept whole, so its own parenthesis stays and the pattern is added after
    // it. Semicolons between patterns become spaces, so "*.xls;*.xlsx" gives "(*.xls *.xlsx)". The
    // empty piece after the trailing bar adds no filter.
    EXPECT_EQ(QtNameFilters("Text Files (*.txt)|*.TXT|Excel|*.xls;*.xlsx|"),
              (QStringList{"Text Files (*.txt) (*.TXT)", "Excel (*.xls *.xlsx)"}));
    // Empty filter text gives no filters at all, not one empty entry.
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(FileDialog, SaveDialogIsAnsweredByTheHook)
{
    FileDialogRecorder dialogs;
    // The queued answer is what Execute hands back in place of a real dialog. Its index 5 is taken
    // as given, even though only two filters are offered.
    dialogs.Answer(FileDialogResult{"/tmp/out.xls", 5});
    TSaveDialog save;
    save.FileName = "未命名";
    save.Title = "导出数据...";
    save.Filter = "Text files|*.TXT|Microsoft Excel Workbook|*.XLS";
    save.FilterIndex = 2;
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/out.xls");
    EXPECT_EQ(save.FilterIndex, 5);
    // The request records what the dialog held before it ran: the old file name and filter index
    // 2, not the answer's values.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Requests()[0].title, "导出数据...");
    EXPECT_EQ(dialogs.Requests()[0].fileName, "未命名");
    EXPECT_EQ(dialogs.Requests()[0].filterIndex, 2);

    // With no answer left in the queue, the recorder acts as a cancel. Execute returns false and
    // FileName keeps "keep", yet the request is still recorded as the second one.
    TOpenDialog open;
    open.FileName = "keep";
    EXPECT_FALSE(open.Execute()) << "no answer queued: cancelled";
    EXPECT_EQ(open.FileName, "keep");
    EXPECT_EQ(dialogs.Requests()[1].kind, FileDialogKind::Open);
}

} // namespace

namespace {

// HOME points at an empty temporary folder and XDG_DOCUMENTS_DIR is unset, so the documents folder
// is HOME/Documents. A bare name or a path into a missing folder falls back to home. Once
// Documents exists both give Documents, and an explicit initialDir wins over both.
TEST(FileDialog, ProposesAnExistingFolderNeverTheProgramsOwn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldDocs = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
    const QString documents = home.filePath(QStringLiteral("Documents"));
    FileDialogRequest request;
    request.fileName = QStringLiteral("报表.xlsx");
    EXPECT_EQ(ProposedFolder(request), QDir::homePath()); // no documents folder: home
    request.fileName = documents + QStringLiteral("/报表.xlsx");
    EXPECT_EQ(ProposedFolder(request), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(ProposedFolder(request), documents);
    request.fileName = QStringLiteral("报表.xlsx");
    EXPECT_EQ(ProposedFolder(request), documents);
    request.initialDir = home.path();
    EXPECT_EQ(ProposedFolder(request), home.path());
    // XDG_DOCUMENTS_DIR is only put back when it held a value before the test.
    qputenv("HOME", oldHome);
    if (!oldDocs.isEmpty())
        qputenv("XDG_DOCUMENTS_DIR", oldDocs);
}

TEST(FileDialog, StandardDialogsSpeakChinese)
{
    ASSERT_TRUE(InstallQtTranslations()) << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    QFileDialog dialog;
    // The non-native dialog is built from Qt's own widgets, so its buttons and labels can be
    // searched as children.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList buttons;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons << button->text();
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    // Joining every text lets one search cover buttons and labels together; the joined text is
    // printed when a check fails.
    const QString all = (buttons + labels).join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("保存"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("取消"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Cancel"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("File name"))) << all.toStdString();
    // Standard buttons of a QDialogButtonBox must be translated as well, not only the file
    // dialog's own texts.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok);
    EXPECT_FALSE(box.button(QDialogButtonBox::Yes)->text().contains(QStringLiteral("Yes")));
}

} // namespace
