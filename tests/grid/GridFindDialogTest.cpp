// The grids' find dialog: opened by Ctrl+F, its columns and tree row, the direction rule,
// the history per grid (UTF-8, older CP936 files read too), and a grid that goes away while
// the dialog is open.
#include "common/ProductTreeFixture.h"
#include "common/TestHooks.h"

#include "grid/DBGridEh.h"
#include "grid/DBGridEhFindDlgs.h"
#include "grid/GridFUN.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/text/AnsiCodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class FindDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
        Setup(grid, data, QStringLiteral("DBGrid1"));
        // The one dialog outlives each test: start every test from an empty list.
        if (TDBGridEhFindDlg *dlg = DBGridEhFindDlg())
            dlg->cbText->clear();
    }
    void TearDown() override { shell::SetExecutablePath({}); }

    static void Setup(TDBGridEh &g, ProductTree &d, const QString &name)
    {
        g.SetName(name);
        g.resize(600, 300);
        g.SetDataSource(&d.ds);
        for (const char *field : {"ProductName", "SalesCount", "SalesValue"}) {
            TColumnEh *c = g.Columns().Add();
            c->FieldName = QString::fromLatin1(field);
            c->Title.Caption = QStringLiteral("T_") + c->FieldName;
        }
        g.Columns()[2]->Visible = false;
        g.SetOptionsEh({dghDialogFind});
        d.table.Open();
    }
    QString Current() const { return data.table.FieldByName(QStringLiteral("ProductName"))->AsString(); }
    QString FindList(const QString &section) const
    {
        return tmp.path() + QStringLiteral("/app/temp/") + StrToMD5(section + QStringLiteral(".FINDLIST"));
    }
    // Opens the dialog with Ctrl+F on the grid and runs `body` in it; the dialog is then closed.
    void WithDialog(TDBGridEh &g, const std::function<void(TDBGridEhFindDlg &)> &body)
    {
        bool ran = false;
        ui::ScopedModalFormHook hook([&](TForm &form) {
            auto *dlg = dynamic_cast<TDBGridEhFindDlg *>(&form);
            EXPECT_NE(dlg, nullptr);
            if (dlg) {
                ran = true;
                body(*dlg);
                dlg->bCancel->click();
            }
            return mrCancel;
        });
        QTest::keyClick(g.View(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(ran) << "Ctrl+F opened no dialog";
    }
    static QStringList Items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    ui::MessageBoxRecorder boxes; // a search without a hit says so
    QTemporaryDir tmp;
    ProductTree data{ProductTree::Sample()};
    TDBGridEh grid;
};

} // namespace

TEST_F(FindDialogTest, CtrlFOpensTheDialogWithTheVisibleColumns)
{
    grid.SetSelectedIndex(1);
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        EXPECT_EQ(dlg.Caption(), QStringLiteral("查找..."));
        EXPECT_EQ(dlg.Grid(), &grid);
        EXPECT_EQ(Items(dlg.cbFindIn), (QStringList{"T_ProductName", "T_SalesCount", "<All>"}));
        EXPECT_EQ(dlg.cbFindIn->currentText(), QStringLiteral("T_SalesCount")); // the grid's selected column
        EXPECT_EQ(dlg.cbMatchinType->currentText(), QStringLiteral("部分匹配"));
        EXPECT_EQ(dlg.cbFindDirection->currentText(), QStringLiteral("顺序查找"));
        EXPECT_TRUE(dlg.cbUseFormat->isChecked());
        EXPECT_TRUE(dlg.dbcTreeFindRange->isVisible()); // a tree
        EXPECT_EQ(dlg.ClientHeight(), 200);
    });
    // Without the flag Ctrl+F does nothing.
    grid.SetOptionsEh({});
    bool opened = false;
    ui::ScopedModalFormHook hook([&](TForm &) {
        opened = true;
        return mrCancel;
    });
    QTest::keyClick(grid.View(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(opened);
}

TEST_F(FindDialogTest, NoTreeRowOutsideTrees)
{
    ProductTree flat{ProductTree::Sample(), false};
    TDBGridEh other;
    Setup(other, flat, QStringLiteral("DBGrid2"));
    WithDialog(other, [&](TDBGridEhFindDlg &dlg) {
        EXPECT_FALSE(dlg.dbcTreeFindRange->isVisible());
        EXPECT_FALSE(dlg.Label4->isVisible());
        EXPECT_LT(dlg.ClientHeight(), 200);
        EXPECT_EQ(dlg.cbFindIn->currentText(), QStringLiteral("T_ProductName"));
    });
}

TEST_F(FindDialogTest, DirectionRule)
{
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        dlg.cbFindIn->setCurrentIndex(dlg.cbFindIn->count() - 1);
        dlg.cbText->setEditText(QStringLiteral("焊机"));
        data.table.SetRecNo(3);
        dlg.Find(false); // 顺序查找: from the first record
        EXPECT_EQ(Current(), QStringLiteral("电焊机"));
        EXPECT_FALSE(dlg.IsFirstTry());
        dlg.Find(false); // then downwards
        EXPECT_EQ(Current(), QStringLiteral("弧焊机"));
        dlg.Find(false);
        EXPECT_EQ(Current(), QStringLiteral("手工弧焊机"));
        dlg.Find(true); // Ctrl: upwards
        EXPECT_EQ(Current(), QStringLiteral("弧焊机"));
        dlg.cbFindDirection->setCurrentIndex(0); // 向上查找, Ctrl: downwards
        data.table.SetRecNo(1);
        dlg.Find(true);
        EXPECT_EQ(Current(), QStringLiteral("弧焊机"));
        dlg.cbFindDirection->setCurrentIndex(2);
        EXPECT_TRUE(dlg.IsFirstTry()); // a changed direction starts over
        dlg.cbMatchinType->setCurrentIndex(1);
        dlg.cbText->setEditText(QStringLiteral("切割机"));
        dlg.Find(false); // whole field
        EXPECT_EQ(Current(), QStringLiteral("切割机"));
        // Empty text: no search.
        dlg.cbText->setEditText(QStringLiteral("  "));
        dlg.Find(false);
        EXPECT_EQ(Current(), QStringLiteral("切割机"));
    });
}

TEST_F(FindDialogTest, HistoryPerGridNewestFirst)
{
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        EXPECT_EQ(dlg.cbText->count(), 0);
        for (const char *text : {"电焊", "弧焊", "切割", "弧焊"}) {
            dlg.cbText->setEditText(QString::fromUtf8(text));
            dlg.Find(false);
        }
        dlg.cbText->setEditText(QStringLiteral("不存在"));
        dlg.Find(false); // no hit: not kept
        EXPECT_EQ(Items(dlg.cbText), (QStringList{"弧焊", "切割", "电焊"}));
    });
    // The parameters grid's own file name, by its section.
    const QString file = FindList(QStringLiteral("DBGrid1"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QStringLiteral("弧焊\r\n切割\r\n电焊\r\n").toUtf8()); // UTF-8
    f.close();

    // Another grid without a file of its own shows the list as it stands and writes it into its
    // own file at once, before any search.
    ProductTree flat{ProductTree::Sample(), false};
    TDBGridEh other;
    Setup(other, flat, QStringLiteral("DBGrid2"));
    WithDialog(other, [&](TDBGridEhFindDlg &dlg) {
        EXPECT_EQ(Items(dlg.cbText), (QStringList{"弧焊", "切割", "电焊"}));
        QFile own(FindList(QStringLiteral("DBGrid2")));
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), QStringLiteral("弧焊\r\n切割\r\n电焊\r\n").toUtf8());
    });

    // An older file in CP936 reads back; at most twenty lines are kept.
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("机床%1").arg(i);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text::ToAnsi(many.join(QStringLiteral("\r\n"))));
    f.close();
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) { EXPECT_EQ(Items(dlg.cbText), many); });
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), many.mid(0, 20));
}

TEST_F(FindDialogTest, NoHistoryFileWhenSwitchedOffAndErrorsStayInside)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/app/temp"));
    QFile old(FindList(QStringLiteral("DBGrid1")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("x\r\n");
    old.close();
    grid.SetAutoFillFindText(false);
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        EXPECT_FALSE(QFile::exists(old.fileName()));
        dlg.cbText->setEditText(QStringLiteral("弧焊"));
        dlg.Find(false);
    });
    EXPECT_FALSE(QFile::exists(old.fileName()));

    // The history file's place taken by a folder: nothing is read or written, nothing escapes.
    grid.SetAutoFillFindText(true);
    QDir().mkpath(old.fileName());
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        dlg.cbText->setEditText(QStringLiteral("弧焊"));
        dlg.Find(false);
    });
}

TEST_F(FindDialogTest, HistoryWithoutAFileStillGrowsButNoFurtherThanAFileWould)
{
    grid.SetAutoFillFindText(false);
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        dlg.cbText->setEditText(QStringLiteral("弧焊"));
        dlg.Find(false);
        EXPECT_EQ(Items(dlg.cbText), QStringList{"弧焊"});
        // Every one- and two-letter piece of the names is a hit: more texts than a file keeps.
        QStringList texts;
        for (const QString name : {"手工弧焊机", "埋弧焊机", "等离子切割机"})
            for (int at = 0; at < name.size(); ++at)
                for (int len : {1, 2})
                    if (at + len <= name.size() && !texts.contains(name.mid(at, len)))
                        texts << name.mid(at, len);
        ASSERT_GT(texts.size(), TDBGridEhFindDlg::kHistoryLines);
        texts << QStringLiteral("焊");
        for (const QString &text : texts) {
            dlg.cbText->setEditText(text);
            dlg.Find(false);
        }
        EXPECT_EQ(dlg.cbText->count(), TDBGridEhFindDlg::kHistoryLines);
        EXPECT_EQ(dlg.cbText->itemText(0), QStringLiteral("焊"));
    });
    EXPECT_FALSE(QFile::exists(FindList(QStringLiteral("DBGrid1"))));
}

TEST_F(FindDialogTest, HistoryFileIsReplacedWholeNotRewrittenInPlace)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/app/temp"));
    const QString file = FindList(QStringLiteral("DBGrid1"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("切割\r\n");
    old.close();
    // A second name of the old file shows whether the old file was written into.
    const QString second = tmp.path() + QStringLiteral("/second");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    WithDialog(grid, [&](TDBGridEhFindDlg &dlg) {
        dlg.cbText->setEditText(QStringLiteral("弧焊"));
        dlg.Find(false);
    });
    QFile now(file);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), QStringLiteral("弧焊\r\n切割\r\n").toUtf8());
    QFile kept(second);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QStringLiteral("切割\r\n").toUtf8());
}

TEST_F(FindDialogTest, GridDestroyedWhileTheDialogIsOpen)
{
    ProductTree flat{ProductTree::Sample(), false};
    auto *other = new TDBGridEh;
    Setup(*other, flat, QStringLiteral("DBGrid3"));
    OpenGridFindDialog(other, QStringLiteral("切割"), QString(), false);
    TDBGridEhFindDlg *dlg = DBGridEhFindDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    delete other;
    EXPECT_EQ(dlg->Grid(), nullptr);
    dlg->Find(false);
    dlg->bCancel->click();
    EXPECT_FALSE(dlg->isVisible());
}
