// A package deleted while the program runs and a file put at its place: the very package as this
// connection last wrote it is reopened and the save lands there with the member's edit; another
// package or an older copy of this one is refused, the edit kept and nothing written to that file.

#include "PackageTablesFixture.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"

#include <QFile>

#include <functional>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("VOLK_BEM");

class PackagePutBack : public PackageTablesFixture
{
protected:
    void SetUp() override
    {
        conn.Params().SetValue(QStringLiteral("Password"), kPassword);
        PackageTablesFixture::SetUp();
        query.SetConnection(&conn);
        query.SQL().Add(QStringLiteral("SELECT CustCode, CustName, CustAddress, PostCode FROM Rept_Cust_Info"));
        query.UpdateOptions().UpdateTableName = QStringLiteral("Rept_Cust_Info");
        driver.SetProviderDataSet(&query);
        driver.SetKeyFields(QStringLiteral("CustCode"));
        table.SetDataDriver(&driver);
        table.Open();
    }

    QString Save(const QString &address)
    {
        if (table.State() == dsBrowse)
            table.Edit();
        table.FieldByName(QStringLiteral("CustAddress"))->SetAsString(address);
        return ErrorOf([&] { table.Post(); });
    }
    // What another program reads from the file at the package's place.
    QString AddressInPackage()
    {
        TADConnection other;
        other.Params().SetValue(QStringLiteral("Database"), path);
        other.Params().SetValue(QStringLiteral("Password"), kPassword);
        other.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
        other.Open();
        return ScalarOn(other, QStringLiteral("SELECT CustAddress FROM Rept_Cust_Info"));
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Another package with the same tables and rows, under its own salt.
    QString AnotherPackage()
    {
        const QString file = dir.filePath(QStringLiteral("another.DB3"));
        TADConnection other;
        other.Params().SetValue(QStringLiteral("Database"), file);
        other.Params().SetValue(QStringLiteral("Password"), kPassword);
        other.Open();
        other.ExecSQL(QStringLiteral("CREATE TABLE Rept_Cust_Info (CustCode NVARCHAR(8) PRIMARY KEY, CustName "
                                     "NVARCHAR(256), CustAddress NVARCHAR(512), PostCode NVARCHAR(8));"
                                     "INSERT INTO Rept_Cust_Info VALUES ('C001','甲公司','北京','100000');"));
        return file;
    }

    TADQuery query{QStringLiteral("ADQuery1")};
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    TMemTableEh table{QStringLiteral("MMMain_")};
};

} // namespace

TEST_F(PackagePutBack, TheVeryPackagePutBackIsSavedIntoAnythingElseIsRefusedUntouched)
{
    const QString aside = dir.filePath(QStringLiteral("aside.DB3"));
    const QString older = dir.filePath(QStringLiteral("older.DB3"));
    struct Case
    {
        const char *name;
        std::function<QString()> copyToPutBack; // taken before the package goes
        bool saved;
    } cases[] = {
        {"the same package copied back",
         [&] {
             QFile::remove(older);
             EXPECT_TRUE(QFile::copy(path, older));
             return older;
         },
         true},
        {"an older copy of the package",
         [&] {
             QFile::remove(older);
             EXPECT_TRUE(QFile::copy(path, older));
             EXPECT_EQ(Save(QStringLiteral("saved after the copy")), QString());
             return older;
         },
         false},
        {"another package", [&] { return AnotherPackage(); }, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = c.copyToPutBack();
        // Deleted; a second name keeps the file itself for putting it back at the end.
        ASSERT_EQ(::link(path.toLocal8Bit().constData(), aside.toLocal8Bit().constData()), 0);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(copy, path));
        const QByteArray before = Bytes(path);

        const QString edit = QStringLiteral("上海 %1").arg(++n);
        const QString error = Save(edit);
        if (c.saved) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(table.State(), dsBrowse);
            EXPECT_EQ(AddressInPackage(), edit);
            ASSERT_TRUE(QFile::remove(aside));
            continue;
        }
        EXPECT_TRUE(error.contains(QStringLiteral("也没有写入那里的文件"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("请关闭程序后重新启动"))) << error.toStdString();
        EXPECT_EQ(table.State(), dsEdit);
        EXPECT_EQ(Bytes(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));

        // The package itself back at its place: the kept edit saves.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(aside, path));
        EXPECT_EQ(ErrorOf([&] { table.Post(); }), QString());
        EXPECT_EQ(AddressInPackage(), edit);
    }
}
