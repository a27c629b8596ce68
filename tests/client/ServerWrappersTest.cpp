// The data module's stored-procedure wrappers on a fake server: one table over every wrapper with the
// exact procedure and parameters it sends, what @Result and @NewCode give back, errors shown in the
// error box, values too long for their parameter refused, the permission check, the title reader, the
// report template path and the per-user file settings.
#include "ServerFixture.h"

#include "client/UData_App.h"
#include "platform/ado/TParameters.h"
#include "platform/data/DataErrors.h"
#include "support/MSDIRHelper.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <functional>

namespace {

using Dir = ado::ParamDirection;

// One expected parameter as the wrapper must send it: name, field type, direction, size and, for
// inputs, the value.
struct P
{
    QString name;
    TFieldType type;
    Dir direction;
    int size;
    QVariant value;
};

// One wrapper under test: its name for the trace, a call returning its result as a QVariant, the
// procedure text, the parameters expected after @Result, and newCode, true when the wrapper
// returns a new code rather than a bool.
struct WrapperCase
{
    const char *wrapper;
    std::function<QVariant(TDM &)> call; // bool, or the new code
    QString proc;
    std::vector<P> params; // after @Result
    bool newCode;
};

// Every call is expected to open with this integer return value of size 4. Its value is never
// compared, because only inputs are, but being an int it brings @Result under the bool-type check
// too.
const P kResult{"@Result", ftInteger, Dir::ReturnValue, 4, 0};
// Expected last parameter of every id row; null because output values are not compared.
P NewCodeOut()
{
    return {"@NewCode", ftInteger, Dir::Output, 4, QVariant()};
}
P In(const char *name, int value)
{
    return {name, ftInteger, Dir::Input, 4, value};
}
// Text parameters default to 8 characters; the status text uses 2048 and the module path 1024.
P Text(const char *name, const QString &value, int size = 8)
{
    return {name, ftString, Dir::Input, size, value};
}

// Built anew on each call, so Answer and the tests walk the same 22 rows in the same order.
std::vector<WrapperCase> Cases()
{
    // id appends @NewCode after the given parameters and marks the row as one that returns a new
    // code.
    auto id = [](const char *w, std::function<int(TDM &)> f, const char *proc, std::vector<P> params) {
        params.push_back(NewCodeOut());
        return WrapperCase{w, [f](TDM &d) { return QVariant(f(d)); }, proc, params, true};
    };
    // ok keeps the parameters as given; wrapping the bool in a QVariant lets one comparison serve
    // both kinds of row.
    auto ok = [](const char *w, std::function<bool(TDM &)> f, const char *proc, std::vector<P> params) {
        return WrapperCase{w, [f](TDM &d) { return QVariant(f(d)); }, proc, params, false};
    };
    // The rows also fix which wrappers trim the member code. The three deletions and the link id
    // send " 0001 " as "0001"; the status data id and the status put send " 0005 " and " 0006"
    // unchanged. Flags go out as integers of size 1, 1 for true and 0 for false. PowerCheck sends
    // the fixture's user code U001, not its last argument.
    return {
        ok("Del_XH_Rept_Param_Data", [](TDM &d) { return d.Del_XH_Rept_Param_Data(7, " 0001 ", 12, true); },
           "[dbo].[XH_Rept_Params_Data_Del]",
           {In("@ReptCode", 7),
            Text("@CustCode", "0001"),
            In("@ParamCode", 12),
            {"@DelAll", ftInteger, Dir::Input, 1, 1}}),
        ok("Del_XH_Rept_Product_Data", [](TDM &d) { return d.Del_XH_Rept_Product_Data(7, "0002  ", 30, false); },
           "[dbo].[XH_Rept_Product_Data_Del]",
           {In("@ReptCode", 7),
            Text("@CustCode", "0002"),
            In("@ProductCode", 30),
            {"@DelAll", ftInteger, Dir::Input, 1, 0}}),
        ok("Del_XH_Rept_Product_Export_Data",
           [](TDM &d) { return d.Del_XH_Rept_Product_Export_Data(7, "  0003", 30, 4, true); },
           "[dbo].[XH_Rept_Product_Export_Data_Del]",
           {In("@ReptCode", 7),
            Text("@CustCode", "0003"),
            In("@ProductCode", 30),
            In("@StateCode", 4),
            {"@DelAll", ftInteger, Dir::Input, 1, 1}}),
        id("Get_XH_Cust_Info_NewID", [](TDM &d) { return d.Get_XH_Cust_Info_NewID(); }, "[dbo].[XH_Cust_Info_NewID]",
           {}),
        id("Get_XH_Cust_Link_NewID", [](TDM &d) { return d.Get_XH_Cust_Link_NewID(" 0004 "); },
           "[dbo].[XH_Cust_Link_NewID]", {Text("@CustCode", "0004")}),
        id("Get_XH_Rept_Item_NewID", [](TDM &d) { return d.Get_XH_Rept_Item_NewID(); }, "[dbo].[XH_Rept_Item_NewID]",
           {}),
        id("Get_XH_User_NewID", [](TDM &d) { return d.Get_XH_User_NewID(); }, "[dbo].[XH_User_NewID]", {}),
        id("Get_XH_User_Group_NewID", [](TDM &d) { return d.Get_XH_User_Group_NewID(); }, "[dbo].[XH_User_Group_NewID]",
           {}),
        id("Get_XH_Cust_Area_NewID", [](TDM &d) { return d.Get_XH_Cust_Area_NewID(); }, "[dbo].[XH_Cust_Area_NewID]",
           {}),
        id("Get_XH_Cust_Duty_NewID", [](TDM &d) { return d.Get_XH_Cust_Duty_NewID(); }, "[dbo].[XH_Cust_Duty_NewID]",
           {}),
        id("Get_XH_Cust_Files_NewID", [](TDM &d) { return d.Get_XH_Cust_Files_NewID(); }, "[dbo].[XH_Cust_Files_NewID]",
           {}),
        id("Get_XH_Cust_Level_NewID", [](TDM &d) { return d.Get_XH_Cust_Level_NewID(); }, "[dbo].[XH_Cust_Level_NewID]",
           {}),
        id("Get_XH_Cust_Print_Item_NewID", [](TDM &d) { return d.Get_XH_Cust_Print_Item_NewID(); },
           "[dbo].[XH_Cust_Link_Print_Item_NewID]", {}),
        id("Get_XH_Print_Sender_NewID", [](TDM &d) { return d.Get_XH_Print_Sender_NewID(); },
           "[dbo].[XH_Print_Sender_NewID]", {}),
        id("Get_XH_Print_Style_NewID", [](TDM &d) { return d.Get_XH_Print_Style_NewID(); },
           "[dbo].[XH_Print_Style_NewID]", {}),
        id("Get_XH_Rept_Params_NewID", [](TDM &d) { return d.Get_XH_Rept_Params_NewID(7); },
           "[dbo].[XH_Rept_Params_NewID]", {In("@ReptCode", 7)}),
        id("Get_XH_Rept_Product_NewID", [](TDM &d) { return d.Get_XH_Rept_Product_NewID(8); },
           "[dbo].[XH_Rept_Product_NewID]", {In("@ReptCode", 8)}),
        id("Get_XH_Rept_State_NewID", [](TDM &d) { return d.Get_XH_Rept_State_NewID(9); },
           "[dbo].[XH_Rept_State_NewID]", {In("@ReptCode", 9)}),
        id("Get_XH_Rept_Status_NewID", [](TDM &d) { return d.Get_XH_Rept_Status_NewID(10); },
           "[dbo].[XH_Rept_Status_NewID]", {In("@ReptCode", 10)}),
        id("Get_XH_Rept_Status_Data_NewID", [](TDM &d) { return d.Get_XH_Rept_Status_Data_NewID(7, " 0005 ", 55); },
           "[dbo].[XH_Rept_Status_Data_NewID]",
           {In("@ReptCode", 7), Text("@CustCode", " 0005 "), In("@StatusCode", 55)}),
        ok("Put_XH_Status_Data", [](TDM &d) { return d.Put_XH_Status_Data(7, " 0006", 3, 55, "说明文字"); },
           "[dbo].[XH_Rept_Status_Data_Put]",
           {In("@ReptCode", 7), Text("@CustCode", " 0006"), In("@StatusCode", 55), In("@StatusIndex", 3),
            Text("@StatusData", "说明文字", 2048), Text("@RegCode", "U001")}),
        ok("PowerCheck", [](TDM &d) { return d.PowerCheck(1201, false, false, "other"); },
           "[dbo].[XH_User_Power_Check]",
           {Text("@OpraCoding", "U001"),
            In("@ModuCode", 1201),
            {"@ModuPath", ftString, Dir::Output, 1024, QVariant()}}),
    };
}

// Adds a way to script the reply of every procedure in the table at once.
class ServerWrappersTest : public ServerFixture
{
protected:
    // Every procedure of the table answers with this status and new code, or fails with failure.
    void Answer(int result, QVariant newCode, const QString &failure = {})
    {
        // Cases() is used here only for the procedure names; each one gets the same handler.
        for (const WrapperCase &c : Cases())
            script.AnswerProc(c.proc, [=](const std::vector<ado::ProcParam> &p, int) {
                // A failure text makes the fake throw EDatabaseError before any reply, so the
                // wrappers take their error path.
                if (!failure.isEmpty())
                    throw EDatabaseError(failure);
                ado::ProcResult r;
                // The reply echoes the parameters as sent and fills only the three outputs, found
                // by name; every other parameter keeps the value the wrapper sent.
                r.params = p;
                for (auto &q : r.params) {
                    if (q.name == "@Result")
                        q.value = result;
                    if (q.name == "@NewCode")
                        q.value = newCode;
                    // This path is what the permission-denied message quotes.
                    if (q.name == "@ModuPath")
                        q.value = QStringLiteral("系统管理\\用户管理");
                }
                return r;
            });
    }
};

TEST_F(ServerWrappersTest, EveryWrapperSendsItsProcedureAndParametersAndReadsSuccess)
{
    // Status 0 is success; 77 is the new code every id procedure hands back.
    Answer(0, 77);
    for (const WrapperCase &c : Cases()) {
        SCOPED_TRACE(c.wrapper);
        // Cleared per row so the one-call check sees only this wrapper's call.
        script.ClearCalls();
        const QVariant got = c.call(*dm);
        // id wrappers return the 77 from @NewCode, the others true.
        EXPECT_EQ(got, c.newCode ? QVariant(77) : QVariant(true));
        const auto calls = ProcCalls();
        // ProcCalls drops the connect step's logins and statements, so exactly one procedure call
        // is expected per wrapper.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.proc);
        // Expected order: @Result first, then the row's parameters, which for id rows end with
        // @NewCode.
        std::vector<P> expected{kResult};
        expected.insert(expected.end(), c.params.begin(), c.params.end());
        ASSERT_EQ(calls[0].params.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto &sent = calls[0].params[i];
            SCOPED_TRACE(expected[i].name.toStdString());
            EXPECT_EQ(sent.name, expected[i].name);
            EXPECT_EQ(sent.type, expected[i].type);
            EXPECT_EQ(sent.direction, expected[i].direction);
            EXPECT_EQ(sent.size, expected[i].size);
            // Only input values are compared; outputs may carry whatever the reply filled in.
            if (expected[i].direction == Dir::Input) {
                EXPECT_EQ(sent.value, expected[i].value);
            }
            // The type is checked apart from the value, so an expected int, such as a DelAll flag,
            // fails if it went out as a bool QVariant.
            if (expected[i].value.typeId() == QMetaType::Int) {
                EXPECT_NE(sent.value.typeId(), QMetaType::Bool) << "a flag goes out as a number";
            }
        }
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ServerWrappersTest, ANonZeroStatusIsAFailureEvenWithANewCode)
{
    // Status 3 together with a new code of 77: the status decides, so id wrappers give -1 and the
    // others false.
    Answer(3, 77);
    for (const WrapperCase &c : Cases()) {
        SCOPED_TRACE(c.wrapper);
        EXPECT_EQ(c.call(*dm), c.newCode ? QVariant(-1) : QVariant(false));
    }
    // PowerCheck without aShowMsg shows nothing; the others show nothing for a plain refusal.
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ServerWrappersTest, AnErrorIsShownAndGivesTheFailureValue)
{
    // Every procedure now throws this text instead of answering.
    Answer(0, 77, QStringLiteral("Could not find stored procedure."));
    const auto cases = Cases();
    for (const WrapperCase &c : cases) {
        SCOPED_TRACE(c.wrapper);
        // Each wrapper catches the error and returns its failure value: -1 for id rows, false for
        // the others.
        EXPECT_EQ(c.call(*dm), c.newCode ? QVariant(-1) : QVariant(false));
    }
    // One error box per wrapper, 22 in all, PowerCheck included although it is called here with
    // aShowMsg false.
    ASSERT_EQ(boxes.Requests().size(), cases.size());
    for (const auto &box : boxes.Requests()) {
        EXPECT_EQ(box.text, "Could not find stored procedure.");
        EXPECT_EQ(box.icon, ui::MessageIcon::Error);
        EXPECT_EQ(box.caption, "系统提示");
    }
}

TEST_F(ServerWrappersTest, ValuesLongerThanTheirParameterAreRefusedNeverCut)
{
    Answer(0, 77);
    const QString chinese1024(1024, QChar(0x6587)); // 2048 bytes in the server's code page
    // Exactly 1024 such characters, 2048 bytes, fill @StatusData to its size and are accepted.
    EXPECT_TRUE(dm->Put_XH_Status_Data(7, "0001", 1, 2, chinese1024));
    // Cleared so the final check counts only the refused calls.
    script.ClearCalls();

    struct Refused
    {
        const char *what;
        std::function<QVariant()> call;
        QVariant failure;
    };
    // Each value is one past its parameter's room. "000100001" is 9 characters against 8. The link
    // code, four Chinese characters and two digits, is 4×2+2 = 10 bytes against 8. "0001     "
    // keeps its trailing spaces, because this wrapper does not trim, giving 9 against 8. The last
    // text is 2049 bytes against 2048.
    const Refused refused[] = {
        {"deletion", [&] { return QVariant(dm->Del_XH_Rept_Param_Data(7, "000100001", 1, false)); }, false},
        {"link code", [&] { return QVariant(dm->Get_XH_Cust_Link_NewID("会员编号12")); }, -1},
        {"status code", [&] { return QVariant(dm->Get_XH_Rept_Status_Data_NewID(7, "0001     ", 1)); }, -1},
        {"status text", [&] { return QVariant(dm->Put_XH_Status_Data(7, "0001", 1, 2, chinese1024 + "x")); }, false},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.what);
        const size_t before = boxes.Requests().size();
        EXPECT_EQ(r.call(), r.failure);
        // Each refusal shows exactly one box, whose text must contain the 超过 wording.
        ASSERT_EQ(boxes.Requests().size(), before + 1);
        EXPECT_TRUE(boxes.Requests().back().text.contains("超过")) << boxes.Requests().back().text.toStdString();
    }
    // A nine-character user code does not fit the 8-character @RegCode or @OpraCoding, so both the
    // put and the permission check refuse before sending.
    dm->SetUserCode("USER00001");
    EXPECT_FALSE(dm->Put_XH_Status_Data(7, "0001", 1, 2, "x"));
    EXPECT_FALSE(dm->PowerCheck(1, false, false, {}));
    // The refusals happen before any procedure call, so no value was shortened to fit.
    EXPECT_TRUE(ProcCalls().empty()) << "nothing cut reached the server";
}

TEST_F(ServerWrappersTest, PowerCheckDeniedShowsTheFiveLinesAndAborts)
{
    // Status 1 is a denial; no new code is needed.
    Answer(1, QVariant());
    // With aShowMsg true and the third argument false the call returns false and shows one
    // Information box built around the @ModuPath text the fake returns.
    EXPECT_FALSE(dm->PowerCheck(1201, true, false, {}));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "\n权限不足，操作被取消。该操作需要以下权限：\n\n系统管理\\用户管理\n\n");
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Information);

    // With the third argument true a denial throws EAbort; with aShowMsg false no box appears.
    EXPECT_THROW(dm->PowerCheck(1201, false, true, {}), EAbort);
    EXPECT_EQ(boxes.Requests().size(), 1u) << "the abort is silent";

    // Status 0 grants the permission whatever the two flags.
    Answer(0, QVariant());
    EXPECT_TRUE(dm->PowerCheck(1201, true, true, {}));

    // An error with both flags on: the error text is shown in a box and the call then aborts.
    Answer(0, QVariant(), QStringLiteral("Connection lost."));
    EXPECT_THROW(dm->PowerCheck(1201, true, true, {}), EAbort);
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].text, "Connection lost.");
    // The same error with the third argument false returns false. The count grows by one, the
    // error box only, so no denial text follows an error.
    EXPECT_FALSE(dm->PowerCheck(1201, true, false, {}));
    EXPECT_EQ(boxes.Requests().size(), 3u) << "after an error, no permission text";
}

TEST_F(ServerWrappersTest, PowerCheckSendsTheModulesUserTrimmedOrTheApplications)
{
    Answer(0, QVariant());
    // Spaces around the user code are removed before sending: "  U9  " goes out as "U9".
    dm->SetUserCode("  U9  ");
    dm->PowerCheck(1, false, false, "ignored");
    // params[0] is @Result, so [1] carries the user code; PowerCheck's last argument is not what
    // is sent.
    EXPECT_EQ(ProcCalls().back().params[1].value.toString(), "U9");
}

TEST_F(ServerWrappersTest, TitleReaderSendsTheFullItemCodeAndListsTrimmedPairs)
{
    // Two rows, one padded on both sides and one with an integer code; both come back as trimmed
    // code=name pairs.
    std::vector<std::vector<QVariant>> rows = {{" 11 ", " 名称 "}, {12, "规模"}};
    // rows is captured by reference, so clearing it below changes what the next call returns.
    script.AnswerProc("[dbo].[XH_Rept_Status_Data_View_Title]", [&](const std::vector<ado::ProcParam> &, int) {
        ado::ProcResult r;
        r.sets.push_back(
            ado::MakeResultSet({{"StatusCode", ftWideString, 16}, {"StatusName", ftWideString, 256}}, rows));
        return r;
    });
    // The list's old content is replaced, not appended to.
    QStringList list{"old"};
    // The report code goes out as text, "123456", with a size of at least its six digits.
    EXPECT_TRUE(dm->Get_XH_Rept_Status_Titles(123456, 3, list));
    EXPECT_EQ(list, QStringList({"11=名称", "12=规模"}));
    const auto call = ProcCalls().back();
    ASSERT_EQ(call.params.size(), 2u);
    EXPECT_EQ(call.params[0].name, "@ReptCode");
    EXPECT_EQ(call.params[0].type, ftString);
    EXPECT_EQ(call.params[0].value.toString(), "123456");
    EXPECT_GE(call.params[0].size, 6);
    EXPECT_EQ(call.params[1].name, "@RootCode");
    EXPECT_EQ(call.params[1].value.toInt(), 3);

    // An empty result set: the reader returns false and empties the list, showing no box.
    rows.clear();
    EXPECT_FALSE(dm->Get_XH_Rept_Status_Titles(5, 3, list));
    EXPECT_TRUE(list.isEmpty());
    // For the one-digit code "5" the size is 4, so short codes still get four characters of room.
    EXPECT_EQ(ProcCalls().back().params[0].size, 4);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ServerWrappersTest, PrintFileIsInTheReptFolderOrRaisesMissing)
{
    // A missing template raises an exception naming the file; once an empty file of that name
    // exists in the APPRept folder, its full path is returned.
    const QString rept = dm->MSSYS1->DIR()->APPRept();
    try {
        dm->GetPrintFile("会员证书.fr3");
        FAIL() << "a missing template was returned";
    } catch (const std::exception &e) {
        EXPECT_EQ(data::ErrorMessage(e), "报表文件会员证书.fr3丢失！");
    }
    QFile f(rept + "会员证书.fr3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(dm->GetPrintFile("会员证书.fr3"), rept + "会员证书.fr3");
}

TEST_F(ServerWrappersTest, FileSettingsPerUser)
{
    // Reads the settings file directly, in the section named after the current user, so the test
    // sees what the getters wrote back.
    auto stored = [&](const QString &key) {
        QSettings ini(SettingsPath(), QSettings::IniFormat);
        return ini.value(dm->UserCode() + "/" + key);
    };
    // The default download folder lies under the program folder and ends with a slash.
    const QString defaultDir = AppFolder() + "DOWNLOAD/";
    struct BoolCase
    {
        const char *key;
        std::function<bool()> get;
        std::function<void(bool)> set;
        // The getter's value for a user with nothing stored, and also whether that value is
        // written back: three settings start true and are stored, DOWNLOADDOCOVER starts false and
        // stores nothing.
        bool writesTrueWhenEmpty;
    };
    const BoolCase bools[] = {
        {"DOWNLOADOPENDIR", [&] { return dm->Cnfg_File_DownLoad_OpenDir(); },
         [&](bool v) { dm->SetCnfg_File_DownLoad_OpenDir(v); }, true},
        {"DOWNLOADDOCACHE", [&] { return dm->Cnfg_File_DownLoad_Cache(); },
         [&](bool v) { dm->SetCnfg_File_DownLoad_Cache(v); }, true},
        {"DOWNLOADDOCOVER", [&] { return dm->Cnfg_File_DownLoad_Cover(); },
         [&](bool v) { dm->SetCnfg_File_DownLoad_Cover(v); }, false},
        {"UPLOADAUTOCLOSE", [&] { return dm->Cnfg_File_UpLoad_AutoClose(); },
         [&](bool v) { dm->SetCnfg_File_UpLoad_AutoClose(v); }, true},
    };
    for (const BoolCase &b : bools) {
        SCOPED_TRACE(b.key);
        dm->SetUserCode("NEW1");
        EXPECT_EQ(b.get(), b.writesTrueWhenEmpty);
        // A stored value exists after the first read for exactly the settings whose empty default
        // is true.
        EXPECT_EQ(stored(b.key).isValid(), b.writesTrueWhenEmpty);
        b.set(false);
        EXPECT_FALSE(b.get());
        b.set(true);
        EXPECT_TRUE(b.get());
        dm->SetUserCode("NEW2"); // another user's section starts afresh
        EXPECT_EQ(b.get(), b.writesTrueWhenEmpty);
    }

    dm->SetUserCode("NEW3");
    // A user with no stored folder gets the default, which is created on the spot.
    EXPECT_EQ(dm->Cnfg_File_DownLoad_Dir(), defaultDir);
    EXPECT_TRUE(QDir(defaultDir).exists());
    EXPECT_FALSE(stored("DOWNLOADDIRPATH").isValid()) << "the default is not written back";
    const QString mine = tmp.path() + "/mine";
    ASSERT_TRUE(QDir().mkpath(mine));
    // The stored folder comes back with a slash appended: "/mine" is stored and "/mine/" is
    // returned.
    dm->SetCnfg_File_DownLoad_Dir(mine);
    EXPECT_EQ(dm->Cnfg_File_DownLoad_Dir(), mine + "/");
    // With both folders gone the stored one no longer exists, so the getter falls back to the
    // default and creates it again.
    ASSERT_TRUE(QDir(mine).removeRecursively());
    ASSERT_TRUE(QDir(defaultDir).removeRecursively());
    EXPECT_EQ(dm->Cnfg_File_DownLoad_Dir(), defaultDir);
    EXPECT_TRUE(QDir(defaultDir).exists());
    // The fallback leaves the stored value as it was.
    EXPECT_EQ(stored("DOWNLOADDIRPATH").toString(), mine) << "the stored folder stays";
}

} // namespace
