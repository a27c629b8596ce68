// The grids' own layout files on the real forms: the parameters and products grids write
// their GRIDSTYLE files under the names the Windows program used when the forms close, and a
// column width the member changed comes back at the next opening, over the form's layout file.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptDataParam.h"
#include "client/UReptDataProduct.h"
#include "grid/DBGridEh.h"
#include "platform/gridpack/GridLayoutIniEh.h"
#include "support/MSMD5Helper.h"

#include <QFile>

namespace {

class GridStyleFilesTest : public MemberAppFolderTest
{
protected:
    QString Temp(const QString &name) const { return dir.filePath(QStringLiteral("app/temp/")) + name; }
    // The form's own layout file of the data module.
    QString FormLayout(const char *text) const { return Temp(TMSMD5Helper::MD5String_(QString::fromLatin1(text))); }

    template <class F>
    void ChangeAndReopen(F *&instance, TDBGridEh *F::*grid, const char *styleName, const char *layoutText)
    {
        auto form = formtest::Open(instance);
        (form.get()->*grid)->Columns()[1]->Width = 211;
        formtest::Close(form, instance);
        const QString style = Temp(QString::fromLatin1(styleName));
        ASSERT_TRUE(QFile::exists(style)) << styleName;
        ASSERT_TRUE(QFile::exists(FormLayout(layoutText)));

        // The form's layout file says otherwise; the grid's own file wins.
        gridpack::GridLayout layout;
        ASSERT_TRUE(gridpack::ReadGridLayout(FormLayout(layoutText),
                                             QString::fromLatin1(layoutText).section(u'.', 1, 1), layout));
        for (gridpack::ColumnLayout &c : layout.columns)
            c.width = 60;
        ASSERT_TRUE(gridpack::WriteGridLayout(FormLayout(layoutText),
                                              QString::fromLatin1(layoutText).section(u'.', 1, 1), layout, true));
        form = formtest::Open(instance);
        EXPECT_EQ((form.get()->*grid)->Columns()[1]->Width, 211) << styleName;
        formtest::Close(form, instance);
    }
};

} // namespace

TEST_F(GridStyleFilesTest, ParametersGrid)
{
    ChangeAndReopen(FrmReptDataParam, &TFrmReptDataParam::DBGrid_Param_Data, "AA1013A6523F2F8DA42ED203C56E47BD",
                    "FrmReptDataParam.DBGrid_Param_Data.0");
}

TEST_F(GridStyleFilesTest, ProductsGrid)
{
    ChangeAndReopen(FrmReptDataProduct, &TFrmReptDataProduct::DBGrid_Product_Data, "8ABAA7E33F2ABE1CE51362F9DC35A7C4",
                    "FrmReptDataProduct.DBGrid_Product_Data.0");
}
