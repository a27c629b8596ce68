// TAPP: every box captioned "系统提示" with the flags the client passes, and the
// [SYS] EDIT setting kept as the MD5 text of a year.
#include "client/UData_App.h"

#include "common/TestHooks.h"
#include "platform/ui/MessageBox.h"

#include <QDate>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// This is a subclass of runtime_error, so the test can check that ShowErr shows only the message
// and no class name.
class PackageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

TEST(TAPP, BoxesCarryTheCaptionAndTheFlags)
{
    // The recorder gives out the queued answers in order, one per box, and keeps every request for
    // the checks below.
    ui::MessageBoxRecorder boxes;
    boxes.Answer(ui::IDOK);
    boxes.Answer(ui::IDOK);
    boxes.Answer(ui::IDOK);
    boxes.Answer(ui::IDNO);
    boxes.Answer(ui::IDCANCEL);
    // The show methods must work on a const TAPP.
    const TAPP app;
    EXPECT_EQ(app.ShowErr(QStringLiteral("无法识别的数据包！")), ui::IDOK);
    EXPECT_EQ(app.ShowErr(PackageError("Cipher: 密码错误")), ui::IDOK);
    EXPECT_EQ(app.ShowInf(QStringLiteral("请先选择报告项目！")), ui::IDOK);
    EXPECT_EQ(app.ShowMsg(QStringLiteral("确定要删除选择的记录？"), 52), ui::IDNO);
    EXPECT_EQ(app.ShowMsg(QStringLiteral("数据已经改变，是否保存？"), 51), ui::IDCANCEL);

    // Each box is paired with the flags passed in and the icon those flags must produce.
    const struct
    {
        const char *text;
        int flags;
        ui::MessageIcon icon;
    } expected[] = {
        {"无法识别的数据包！", 16, ui::MessageIcon::Error},
        {"Cipher: 密码错误", 16, ui::MessageIcon::Error}, // the message only, no class name
        {"请先选择报告项目！", 64, ui::MessageIcon::Information},
        {"确定要删除选择的记录？", 52, ui::MessageIcon::Warning},
        {"数据已经改变，是否保存？", 51, ui::MessageIcon::Warning},
    };
    // The count is checked first, so the indexing below cannot run past the recorded requests.
    ASSERT_EQ(boxes.Requests().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ui::MessageBoxRequest &r = boxes.Requests()[i];
        EXPECT_EQ(r.text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(r.caption, QStringLiteral("系统提示"));
        EXPECT_EQ(r.flags, expected[i].flags);
        EXPECT_EQ(r.icon, expected[i].icon);
    }
    // Only the last box, with flags 51, has its buttons checked: Yes, No and Cancel.
    EXPECT_EQ(boxes.Requests()[4].buttons, (std::vector<int>{ui::IDYES, ui::IDNO, ui::IDCANCEL}));
}

TEST(TAPP, EditLastYearIsTheDigestOfAYearWrittenOnce)
{
    QMap<QString, QString> ini;
    // The settings are read and written through two functions, here backed by a map keyed as
    // section/key, so the EDIT key of SYS shows up as SYS/EDIT.
    TAPP app(TAPP::Settings{
        [&](const QString &s, const QString &k) { return ini.value(s + '/' + k); },
        [&](const QString &s, const QString &k, const QString &v) { ini[s + '/' + k] = v; },
    });
    // An empty map counts as an empty setting.
    EXPECT_TRUE(app.CnfgEditLastYearEmpty());
    app.SetCnfgEditLastYear(false);
    EXPECT_EQ(ini.value("SYS/EDIT"), "6BE5336DB2C119736CF48F475E051BFE") << "MD5 of 1899";
    EXPECT_FALSE(app.CnfgEditLastYearEmpty());
    app.SetCnfgEditLastYear(true);
    // Passing true stores the digest of the current four-digit year.
    EXPECT_EQ(ini.value("SYS/EDIT"), TAPP::YearDigest(QDate::currentDate().toString("yyyy")));
    EXPECT_EQ(ini.value("SYS/EDIT").size(), 32);
    // Whatever is stored, reading the property gives false.
    EXPECT_FALSE(app.CnfgEditLastYear()) << "reading the property yields False";

    // A TAPP built without settings throws logic_error on first use of them.
    const TAPP unbound;
    EXPECT_THROW(unbound.CnfgEditLastYearEmpty(), std::logic_error);
}

} // namespace
