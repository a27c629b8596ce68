// "导出Excel" on every editing form over a member's demo package: each form's main grid becomes
// a workbook whose title row holds the form's caption, whose merged areas never overlap (an
// overlap is what makes a spreadsheet program offer to repair the file), with one row per record
// (one per product in the products form's tree, also under collapsed headings).
#include "common/FakeDesktop.h"
#include "common/XlsxReader.h"

#include "ExportGridFixture.h"
#include "MemberPackageFixture.h"

#include "client/UReptCust.h"
#include "client/UReptCustLink.h"
#include "client/UReptDataParam.h"
#include "client/UReptDataProduct.h"
#include "client/UReptDataStatus.h"
#include "grid/DBGridEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "platform/ui/TTimer.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

struct CellBox
{
    int r1, c1, r2, c2;
};

CellBox Box(const QString &range)
{
    static const QRegularExpression ref(QStringLiteral("([A-Z]+)(\\d+)"));
    CellBox box{};
    int *targets[2][2] = {{&box.r1, &box.c1}, {&box.r2, &box.c2}};
    auto it = ref.globalMatch(range);
    for (int i = 0; i < 2 && it.hasNext(); ++i) {
        const QRegularExpressionMatch m = it.next();
        int col = 0;
        for (QChar c : m.captured(1))
            col = col * 26 + (c.unicode() - u'A' + 1);
        *targets[i][0] = m.captured(2).toInt();
        *targets[i][1] = col;
    }
    return box;
}

bool Overlap(const CellBox &a, const CellBox &b)
{
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// The last row holding a cell with a value.
int LastRow(const xlsxtest::Sheet &sheet)
{
    int last = 0;
    for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it)
        if (!it->value.isEmpty())
            last = std::max(last, Box(it.key()).r1);
    return last;
}

class FormExportTest : public MemberPackageTest
{
protected:
    // Opens a form through its entry, lets it load, runs prepare, then its "导出Excel"; the
    // workbook goes to a file named after the form.
    xlsxtest::Sheet ExportThrough(const std::function<void()> &entry, const QString &fileName,
                                  const std::function<void(TFrmSignFormModul &)> &prepare, QString *caption)
    {
        const QString path = dir.filePath(fileName);
        dialogs.Answer(ui::FileDialogResult{path, 1});
        bool ran = false;
        {
            ui::ScopedModalFormHook hook([&](TForm &f) {
                auto &form = dynamic_cast<TFrmSignFormModul &>(f);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !form.TimerMain->Enabled(); }, 3000));
                if (prepare)
                    prepare(form);
                EXPECT_TRUE(form.MMMain_->Active());
                *caption = form.Caption();
                form.OP_Excel->Execute();
                ran = true;
                return mrCancel;
            });
            entry();
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(desktop.opened, QStringList{path});
        desktop.opened.clear();
        return xlsxtest::ReadSheet(path);
    }

    static void ExpectSound(const xlsxtest::Sheet &sheet, const QString &caption, int dataRows)
    {
        EXPECT_EQ(sheet.cells.value(QStringLiteral("A1")).value, caption);
        QList<CellBox> boxes;
        for (const QString &m : sheet.merges) {
            const CellBox b = Box(m);
            for (const CellBox &other : boxes)
                EXPECT_FALSE(Overlap(b, other)) << m.toStdString();
            boxes << b;
        }
        // The title row, one to four title rows, then one row per record.
        EXPECT_FALSE(sheet.cells.value(QStringLiteral("A2")).value.isEmpty());
        const int titleRows = LastRow(sheet) - 1 - dataRows;
        EXPECT_GE(titleRows, 1);
        EXPECT_LE(titleRows, 4);
    }

    ui::FileDialogRecorder dialogs;
    shelltest::FakeDesktop desktop;
};

TEST_F(FormExportTest, EveryEditingFormExportsItsMainGrid)
{
    const int contacts = Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link")).toInt();
    const int params = Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Params")).toInt();
    const int products = Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Product A WHERE NOT EXISTS (SELECT 1 FROM "
                                               "Rept_Product B WHERE B.ProductRoot = A.ProductCode)"))
                             .toInt();
    const int entries = Scalar(QStringLiteral("SELECT COUNT(DISTINCT StatusIndex) FROM Rept_Status_Data WHERE "
                                              "StatusCode IN (203,211,212,213,221,222,231,232)"))
                            .toInt();
    ASSERT_GT(contacts, 0);
    ASSERT_GT(entries, 0);

    const struct
    {
        const char *file;
        std::function<void()> entry;
        std::function<void(TFrmSignFormModul &)> prepare;
        int rows;       // records expected
        const char *a2; // the first title cell
    } forms[] = {
        {"cust.xlsx", [] { TFrmReptCust::ReptCust(); }, nullptr, 1, nullptr},
        {"contacts.xlsx", [] { TFrmReptCustLink::ReptCustLink(); }, nullptr, contacts, "联系人姓名"},
        {"params.xlsx", [] { TFrmReptDataParam::ReptDataParam(); }, nullptr, params, nullptr},
        {"products.xlsx", [] { TFrmReptDataProduct::ReptDataProduct(); },
         // The member folds every heading away: the export still has every product.
         [](TFrmSignFormModul &f) { f.MMMain_->FullCollapse(); }, products, "产品名称"},
        {"status.xlsx", [] { TFrmReptDataStatus::ReptDataStatus(); },
         [](TFrmSignFormModul &f) {
             // The category whose items stand up to three levels deep.
             static_cast<TFrmReptDataStatus &>(f).DBRootCode->SetKeyValue(2);
         },
         entries, "新产品研发"},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.file);
        QString caption;
        const xlsxtest::Sheet sheet = ExportThrough(f.entry, QString::fromLatin1(f.file), f.prepare, &caption);
        EXPECT_FALSE(caption.isEmpty());
        ExpectSound(sheet, caption, f.rows);
        if (f.a2) {
            EXPECT_EQ(sheet.cells.value(QStringLiteral("A2")).value, QString::fromUtf8(f.a2));
        }
        if (QLatin1String(f.file) == QLatin1String("status.xlsx")) {
            // One category title over all its columns; 备注 (two levels) reaches down under it.
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("A2:H2"))) << sheet.merges.join(u' ').toStdString();
            EXPECT_EQ(sheet.cells.value(QStringLiteral("G3")).value, QStringLiteral("备注"));
            EXPECT_TRUE(sheet.merges.contains(QStringLiteral("G3:G5")));
            for (const char *repeat : {"G2", "H2"})
                EXPECT_TRUE(sheet.cells.value(QString::fromLatin1(repeat)).value.isEmpty()) << repeat;
        }
    }
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'\n').toStdString();
}

} // namespace
