/*
 * Writes a demo package as an SQLite file, through the codec's VFS when encryption is asked for.
 * WriteDemoPackage checks its options, builds into a ".part" file beside the target and renames
 * that file into place. Build keys the file before any statement. In one transaction it then
 * creates every table, fills the catalogues, writes each member through PackageWriter's prepared
 * inserts and adds one row without a member. It returns what callers need to know of each member.
 */
#include "make-demo-package/DemoPackage.h"

#include "cipher/CodecApi.h"
#include "make-demo-package/DemoCatalogue.h"
#include "make-demo-package/DemoFigures.h"
#include "make-demo-package/DemoMembers.h"
#include "make-demo-package/DemoStatusData.h"
#include "make-demo-package/PackageSchema.h"
#include "make-demo-package/SqliteWriter.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using demo::InsertStatement;
using demo::Milli;
using demo::SqlValue;

SqlValue Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

SqlValue TextOrNull(const QString &text)
{
    // An empty string becomes NULL, so empty phone, fax and number fields are stored as NULL
    // rather than ''.
    return text.isEmpty() ? SqlValue() : SqlValue(text);
}

SqlValue Decimal(const Milli &milli)
{
    // Turns thousandths into the decimal column: 1,234,567 becomes 1234.567, and an empty value
    // becomes NULL.
    return milli ? SqlValue(double(*milli) / 1000.0) : SqlValue();
}

SqlValue Int(qint64 value)
{
    return value;
}

// Keyed before the first statement, so the codec gives the new file its salt and the
// reserve of mode "aes-256" (the mode of a password without a mode prefix).
void Key(demo::SqliteFile &db)
{
    // sqlite3_key returns 0 (SQLITE_OK) on success; any other result is reported through db.fail.
    if (sqlite3_key(db.handle(), kDemoPackagePassword, int(std::strlen(kDemoPackagePassword))) != 0)
        db.fail(QStringLiteral("cannot key the package"));
}

class PackageWriter
{
public:
    // The six per-member statements are prepared once and reused for every member. The placeholder
    // count of each must match its table's column count.
    explicit PackageWriter(demo::SqliteFile &db)
        : db_(db), custInfo_(db, "INSERT INTO Rept_Cust_Info VALUES (?,?,?,?,?,?,?,?,?,?)"),
          paramsData_(db, "INSERT INTO Rept_Params_Data VALUES (?,?,?,?,?)"),
          productData_(db, "INSERT INTO Rept_Product_Data VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          exportData_(db, "INSERT INTO Rept_Product_Export_Data VALUES (?,?,?,?,?,?)"),
          statusData_(db, "INSERT INTO Rept_Status_Data VALUES (?,?,?,?,?)"),
          custLink_(db, "INSERT INTO Rept_Cust_Link VALUES (?,?,?,?,?,?,?,?)")
    {
    }

    void catalogues()
    {
        // Catalogue statements live only within this function, because each catalogue is written
        // once.
        InsertStatement item(db_, "INSERT INTO Rept_Item VALUES (?,?)");
        item.row({Int(demo::kReptCode), Text(demo::kReptName)});

        InsertStatement params(db_, "INSERT INTO Rept_Params VALUES (?,?,?,?,?)");
        for (const demo::ParamDef &p : demo::Params())
            params.row({Int(p.code), Text(p.name), Text(p.typeName), Text(p.mark), Int(p.order)});

        InsertStatement states(db_, "INSERT INTO Rept_State VALUES (?,?,?)");
        for (const demo::StateDef &s : demo::States())
            states.row({Int(s.code), Int(s.root), Text(s.name)});

        InsertStatement status(db_, "INSERT INTO Rept_Status VALUES (?,?,?,?,?)");
        for (const demo::StatusDef &s : demo::StatusItems())
            status.row({Int(s.code), Int(s.root), Text(s.name), Int(s.readOnly), Int(s.order)});

        InsertStatement products(db_, "INSERT INTO Rept_Product VALUES (?,?,?,?)");
        for (const demo::ProductDef &p : demo::Products())
            products.row({Int(p.code), Int(p.root), Text(p.name), Int(p.heading ? 1 : 0)});

        InsertStatement duties(db_, "INSERT INTO Rept_Cust_Duty VALUES (?,?)");
        for (const demo::DutyDef &d : demo::Duties())
            duties.row({Int(d.code), Text(d.name)});
    }

    DemoMember member(int index)
    {
        const demo::MemberRecord m = demo::MakeMember(index);
        const demo::MemberFigures figures = demo::MakeFigures(m);
        const QString custCode = m.custCode;

        // The last column holds the digest of the credit code, not the code itself, in the case
        // the member record asks for.
        custInfo_.row({custCode, m.custName, m.address, m.postCode, TextOrNull(m.phoneNumber), TextOrNull(m.faxNumber),
                       m.webAddress, figures.mainProducts.join(u'、'), m.businessScope,
                       demo::CreditCodeDigest(m.creditCode, m.lowerCaseDigest)});

        for (const demo::ContactRecord &c : demo::MakeContacts(m))
            custLink_.row({custCode, Int(c.linkCode), c.linkName, Int(c.dutyCode), c.phoneNumber,
                           TextOrNull(c.faxNumber), c.email, TextOrNull(c.qqNumber)});

        // hasLastYear turns true on any last year's value, and complete stays true only if every
        // current value is present. So an in-progress member ends incomplete, and a new member
        // ends without last year's values.
        bool hasLastYear = false;
        bool complete = true;
        for (const demo::ParamRow &p : figures.params) {
            paramsData_.row({Int(demo::kReptCode), Int(p.paramCode), custCode, Decimal(p.lastValue), Decimal(p.value)});
            hasLastYear = hasLastYear || p.lastValue.has_value();
            complete = complete && p.value.has_value();
        }

        for (const demo::ProductRow &p : figures.products) {
            const auto &f = p.figures;
            // Indices 0 to 9 follow ProductFigure, which is the column order of the table.
            productData_.row({Int(demo::kReptCode), Int(p.productCode), custCode, Decimal(f[0]), Decimal(f[1]),
                              Decimal(f[2]), Decimal(f[3]), Decimal(f[4]), Decimal(f[5]), Decimal(f[6]), Decimal(f[7]),
                              Decimal(f[8]), Decimal(f[9])});
        }

        for (const demo::ExportRow &e : figures.exports)
            exportRow(custCode, e);

        for (const demo::StatusRow &s : demo::MakeStatusRows(m))
            statusData_.row({Int(demo::kReptCode), custCode, Int(s.statusCode), Int(s.statusIndex), s.text});

        DemoMember result;
        result.creditCode = m.creditCode;
        result.custCode = custCode;
        result.custName = m.custName;
        result.lowerCaseDigest = m.lowerCaseDigest;
        result.dataCheckPasses = complete; // complete values are made to pass every rule
        result.hasLastYearValues = hasLastYear;
        return result;
    }

    // A row the association's export left without a member: no purge statement removes it.
    void exportRowWithoutMember()
    {
        // The customer code is NULL, and the amounts are passed as plain doubles already in the
        // stored unit.
        exportData_.row({Int(demo::kReptCode), SqlValue(), Int(121), Int(103), 36.0, 300.0});
    }

private:
    void exportRow(const QString &custCode, const demo::ExportRow &e)
    {
        exportData_.row({Int(demo::kReptCode), custCode, Int(e.productCode), Int(e.stateCode), Decimal(e.valueMilli),
                         Decimal(e.countMilli)});
    }

    demo::SqliteFile &db_;
    InsertStatement custInfo_;
    InsertStatement paramsData_;
    InsertStatement productData_;
    InsertStatement exportData_;
    InsertStatement statusData_;
    InsertStatement custLink_;
};

std::vector<DemoMember> Build(const QString &file, const DemoPackageOptions &options)
{
    // nullptr is passed as the VFS name when the package is not encrypted.
    demo::SqliteFile db(file, options.encrypted ? CodecVfsName() : nullptr);
    if (options.encrypted)
        Key(db);
    // One transaction covers the whole build, so the file is committed complete or not at all.
    db.exec("BEGIN");
    for (const demo::PackageTableDdl &table : demo::kPackageTables)
        db.exec(table.createStatement);
    std::vector<DemoMember> members;
    {
        PackageWriter writer(db);
        writer.catalogues();
        for (int i = 0; i < options.members; ++i)
            members.push_back(writer.member(i));
        // Written after all members, so it follows every member's export rows.
        writer.exportRowWithoutMember();
    }
    db.exec("COMMIT");
    return members;
}

void RemoveQuietly(const QString &file)
{
    QFile::remove(file);
    // Also removes the rollback journal that SQLite may leave beside the file.
    QFile::remove(file + QStringLiteral("-journal"));
}

} // namespace

std::vector<DemoMember> WriteDemoPackage(const QString &path, const DemoPackageOptions &options)
{
    // Example: 0 or 100001 members throws before any file is touched.
    if (options.members < 1 || options.members > 100000)
        throw DemoPackageError(QStringLiteral("the number of members must lie between 1 and 100000, not %1")
                                   .arg(options.members)
                                   .toStdString());
    if (path.isEmpty())
        throw DemoPackageError("no file name given for the package");

    // Build beside the target and move it into place only when complete, so an existing
    // package is never left half overwritten.
    const QString partial = path + QStringLiteral(".part");
    // A leftover part file is removed first, so Build starts from a new file.
    RemoveQuietly(partial);
    // If Build throws, the guard removes the part file. It is dismissed once Build returns, so the
    // rename below still finds the file.
    auto removePartial = qScopeGuard([&partial] { RemoveQuietly(partial); });
    const std::vector<DemoMember> members = Build(partial, options);
    removePartial.dismiss();
    // On failure the part file is removed, and strerror's text for errno goes into the error.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        RemoveQuietly(partial);
        throw DemoPackageError(QStringLiteral("cannot write %1: %2").arg(path, reason).toStdString());
    }
    return members;
}
