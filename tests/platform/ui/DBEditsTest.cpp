// Data-aware edits: they follow the cursor, are read-only while the dataset browses, write
// their field as the user types (in the field's own type), and the lookup box writes keys.
#include "common/RowsProvider.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "platform/ui/TDBMemoEh.h"
#include "platform/ui/TDBNumberEditEh.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

class DBEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.AddField(QStringLiteral("Name"), ftWideString, 20);
        table.AddField(QStringLiteral("Duty"), ftInteger);
        table.AddField(QStringLiteral("Amount"), ftBCD);
        table.Open();
        Add(QStringLiteral("甲"), 1, QStringLiteral("1234.5"));
        Add(QStringLiteral("乙"), QVariant(), QString());
        table.First();
        source.SetDataSet(&table);

        duties.AddField(QStringLiteral("Code"), ftInteger);
        duties.AddField(QStringLiteral("Title"), ftWideString, 20);
        duties.Open();
        for (auto [code, title] : {std::pair{1, "经理"}, std::pair{2, "会计"}}) {
            duties.Append();
            duties.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
            duties.FieldByName(QStringLiteral("Title"))->SetAsString(QString::fromUtf8(title));
            duties.Post();
        }
        dutyList.SetDataSet(&duties);

        name.SetDataSource(&source);
        name.SetDataField(QStringLiteral("Name"));
        amount.SetDataSource(&source);
        amount.SetDataField(QStringLiteral("Amount"));
        amount.SetDecimalPlaces(2);
        duty.SetListSource(&dutyList);
        duty.KeyField = QStringLiteral("Code");
        duty.ListField = QStringLiteral("Title");
        duty.SetDataSource(&source);
        duty.SetDataField(QStringLiteral("Duty"));
        memo.SetDataSource(&source);
        memo.SetDataField(QStringLiteral("Name"));
    }
    void Add(const QString &n, const QVariant &d, const QString &a)
    {
        table.Append();
        table.FieldByName(QStringLiteral("Name"))->SetAsString(n);
        table.FieldByName(QStringLiteral("Duty"))->SetValue(d);
        table.FieldByName(QStringLiteral("Amount"))->SetAsString(a);
        table.Post();
    }
    TField *F(const char *n) { return table.FieldByName(QString::fromLatin1(n)); }

    TMemTableEh table{QStringLiteral("MM")};
    TDataSource source;
    TMemTableEh duties{QStringLiteral("MM_Duty")};
    TDataSource dutyList;
    TDBEditEh name;
    TDBNumberEditEh amount;
    TDBLookupComboboxEh duty;
    TDBMemoEh memo;
};

} // namespace

TEST_F(DBEditsTest, FollowTheCursorAndAreReadOnlyWhileBrowsing)
{
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    EXPECT_EQ(amount.text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(duty.text(), QStringLiteral("经理"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("甲"));
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    table.Next();
    EXPECT_EQ(name.text(), QStringLiteral("乙"));
    EXPECT_EQ(amount.text(), QString()); // Null shows empty
    EXPECT_EQ(duty.text(), QString());
    table.Edit();
    EXPECT_FALSE(name.isReadOnly());
    EXPECT_FALSE(memo.isReadOnly());
    name.SetReadOnly(true); // the edit's own setting wins
    EXPECT_TRUE(name.isReadOnly());
    table.Cancel();
    table.Close();
    EXPECT_EQ(name.text(), QString());
}

TEST_F(DBEditsTest, TypingWritesTheFieldInItsOwnType)
{
    table.Edit();
    name.setFocus();
    name.selectAll();
    QTest::keyClicks(&name, QStringLiteral("Bing"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Bing"));
    amount.clear();
    QTest::keyClicks(&amount, QStringLiteral("9,876.125"));
    EXPECT_EQ(F("Amount")->AsString(), QStringLiteral("9876.125"));
    amount.selectAll();
    QTest::keyClick(&amount, Qt::Key_Backspace);
    EXPECT_TRUE(F("Amount")->IsNull()); // empty means Null
    memo.setPlainText(QStringLiteral("多行\n文本"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("多行\n文本"));
    table.Post();
    EXPECT_EQ(amount.text(), QString());
}

TEST_F(DBEditsTest, AFieldThatRefusesTheTextFailsThePostAndTheControlStillFollowsItsField)
{
    // A text and a memo on a whole-number field, given letters: the post fails with the text kept,
    // and a value set afterwards by the program still shows in the control.
    TDBEditEh text;
    TDBMemoEh notes;
    const std::pair<QWidget *, std::function<QString()>> controls[] = {{&text, [&] { return text.text(); }},
                                                                       {&notes, [&] { return notes.toPlainText(); }}};
    text.SetDataSource(&source);
    text.SetDataField(QStringLiteral("Duty"));
    notes.SetDataSource(&source);
    notes.SetDataField(QStringLiteral("Duty"));
    int setTo = 7;
    for (const auto &[control, shown] : controls) {
        SCOPED_TRACE(control == &text ? "edit" : "memo");
        table.First();
        table.Edit();
        control->setFocus();
        QTest::keyClicks(control, QStringLiteral("abc"));
        EXPECT_ANY_THROW(table.Post());
        EXPECT_EQ(table.State(), dsEdit);
        EXPECT_TRUE(shown().contains(QStringLiteral("abc"))) << shown().toStdString();

        F("Duty")->SetAsInteger(setTo);
        EXPECT_EQ(shown(), QString::number(setTo));
        table.Post();
        EXPECT_EQ(F("Duty")->AsInteger(), setTo);
        ++setTo;
    }
}

TEST_F(DBEditsTest, LookupWritesKeysFromItsList)
{
    // Browsing: the list does not open and keys do not change.
    duty.DropDown();
    EXPECT_FALSE(duty.ListVisible());
    table.Edit();
    duty.DropDown();
    ASSERT_TRUE(duty.ListVisible());
    EXPECT_EQ(duty.ListView()->model()->rowCount(), 2);
    duty.ListView()->setCurrentIndex(duty.ListView()->model()->index(1, 0));
    duty.CloseUp(true);
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    EXPECT_EQ(duty.text(), QStringLiteral("会计"));
    QTest::keyClick(&duty, Qt::Key_Up);
    EXPECT_EQ(F("Duty")->AsInteger(), 1);
    QTest::keyClick(&duty, Qt::Key_Delete);
    EXPECT_TRUE(F("Duty")->IsNull());
    table.Cancel();
    EXPECT_EQ(duty.text(), QStringLiteral("经理"));
}

// Members type the start of a duty instead of opening the list: the first row whose text begins
// with what was typed is taken, letters typed in a quick run narrow it down, and the box never
// holds text of its own that would be dropped when the record is saved.
TEST_F(DBEditsTest, TypingInTheLookupPicksTheFirstRowThatBeginsWithIt)
{
    duties.Append();
    duties.FieldByName(QStringLiteral("Code"))->SetAsInteger(3);
    duties.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("经销主管"));
    duties.Post();
    // Chinese characters arrive as key presses that carry their text.
    const auto type = [this](const QString &text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&duty, &press);
        }
    };
    table.Next(); // no duty yet
    duty.setFocus();
    type(QStringLiteral("经"));
    EXPECT_TRUE(F("Duty")->IsNull()) << "browsing: typing changes nothing";

    table.Edit();
    EXPECT_TRUE(duty.isReadOnly()) << "the box shows list texts only";
    type(QStringLiteral("会"));
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    EXPECT_EQ(duty.text(), QStringLiteral("会计"));
    type(QStringLiteral("经"));
    EXPECT_EQ(F("Duty")->AsInteger(), 1) << "no row begins with 会经: the new letter starts afresh";
    type(QStringLiteral("销"));
    EXPECT_EQ(F("Duty")->AsInteger(), 3);
    EXPECT_EQ(duty.text(), QStringLiteral("经销主管"));
    type(QStringLiteral("x"));
    EXPECT_EQ(F("Duty")->AsInteger(), 3) << "a letter no row begins with keeps the choice";
    EXPECT_EQ(duty.text(), QStringLiteral("经销主管"));

    // An input method hands over the finished characters at once.
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("会计"));
    QApplication::sendEvent(&duty, &ime);
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    table.Post();
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    EXPECT_EQ(duty.text(), QStringLiteral("会计"));
}

// A new member must see that the box is a list: it shows the desktop's drop-down button, and
// one click on the button or in the box opens the list (a second click closes it again).
TEST_F(DBEditsTest, TheLookupShowsItsDropDownButtonAndOneClickOpensTheList)
{
    duty.resize(150, 26);
    duty.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&duty));
    QToolButton *button = duty.findChild<QToolButton *>();
    ASSERT_NE(button, nullptr) << "no drop-down button";
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    const QRect inside = duty.rect().adjusted(0, 0, 1, 1);
    EXPECT_TRUE(inside.contains(button->geometry())) << "the button lies within the box";
    EXPECT_GE(duty.textMargins().right(), button->width()) << "the text stops before the button";
    EXPECT_FALSE(button->isEnabled()) << "browsing: greyed, as the key may not change";

    table.Edit();
    ASSERT_TRUE(button->isEnabled());
    const std::pair<QWidget *, QPoint> clicks[] = {{button, button->rect().center()}, {&duty, QPoint(10, 13)}};
    for (const auto &[target, at] : clicks) {
        SCOPED_TRACE(target == button ? "button" : "box");
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(duty.ListVisible()) << "one click opens the list";
        duty.CloseUp(false);
        EXPECT_FALSE(duty.ListVisible());
    }
    // Picking a row with the mouse after opening it with one click.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_TRUE(duty.ListVisible());
    QTableView *list = duty.ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_FALSE(duty.ListVisible());
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    table.Cancel();
}

TEST_F(DBEditsTest, TheLookupListStaysOnTheScreenNearItsBottomEdge)
{
    // Six rows, as the contacts' duty list has, so that the list is taller than the room below.
    for (int code = 3; code <= 6; ++code) {
        duties.Append();
        duties.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
        duties.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("职务%1").arg(code));
        duties.Post();
    }
    QWidget window;
    window.setGeometry(window.screen()->availableGeometry());
    duty.setParent(&window);
    duty.resize(150, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    table.Edit();
    // The offscreen platform shifts a window by a made-up frame at its first showing only.
    duty.DropDown();
    duty.CloseUp(false);
    for (int gapBelow : {0, 40, 400}) {
        SCOPED_TRACE(gapBelow);
        duty.move(20, window.height() - duty.height() - gapBelow);
        duty.DropDown();
        ASSERT_TRUE(duty.ListVisible());
        // Where the list was placed (a popup has no window frame on a desktop).
        const QRect list(duty.ListView()->pos(), duty.ListView()->size());
        const QRect box(duty.mapToGlobal(QPoint(0, 0)), duty.size());
        EXPECT_TRUE(screen.contains(list)) << "the whole list can be seen";
        EXPECT_FALSE(list.intersects(box)) << "the list leaves the box itself visible";
        duty.CloseUp(false);
    }
    table.Cancel();
    duty.setParent(nullptr);
}

TEST(DBLookup, UnboundBoxKeepsItsKeyAndReportsChanges)
{
    TMemTableEh list(QStringLiteral("MM_Root"));
    list.AddField(QStringLiteral("StatusCode"), ftInteger);
    list.AddField(QStringLiteral("StatusName"), ftWideString, 20);
    list.Open();
    list.Append();
    list.FieldByName(QStringLiteral("StatusCode"))->SetAsInteger(5);
    list.FieldByName(QStringLiteral("StatusName"))->SetAsString(QStringLiteral("技术改造"));
    list.Post();
    TDataSource ds;
    ds.SetDataSet(&list);
    TDBLookupComboboxEh box;
    box.SetListSource(&ds);
    box.KeyField = QStringLiteral("StatusCode");
    box.ListField = QStringLiteral("StatusName");
    int changes = 0;
    box.OnKeyValueChanged = [&changes](TDBLookupComboboxEh *) { ++changes; };
    EXPECT_FALSE(box.KeyValue().isValid());
    box.SetKeyValue(5);
    EXPECT_EQ(box.text(), QStringLiteral("技术改造"));
    box.SetKeyValue(5); // the same key: no change reported
    EXPECT_EQ(changes, 1);
    box.SetKeyValue(QVariant());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(box.text().isEmpty());
}

// Another edit writing its field tells every control of the record; an edit still holding
// half-typed text (no value yet, so not in its field) must keep it, and the post stores both.
TEST_F(DBEditsTest, AnotherEditWritingItsFieldLeavesPendingTextAlone)
{
    TDBEditEh duty2;
    duty2.SetDataSource(&source);
    duty2.SetDataField(QStringLiteral("Duty"));
    struct Case
    {
        QLineEdit *edit;
        const char *half, *rest;
        const char *field;
        QVariant stored;
    };
    const Case cases[] = {
        {&amount, "-", "5.25", "Amount", QStringLiteral("-5.25")},
        {&duty2, "-", "7", "Duty", -7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        table.First();
        table.Edit();
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.half));
        ASSERT_EQ(c.edit->text().toStdString(), c.half);
        name.selectAll();
        QTest::keyClicks(&name, QStringLiteral("Bing"));
        ASSERT_EQ(F("Name")->AsString(), QStringLiteral("Bing"));
        EXPECT_EQ(c.edit->text().toStdString(), c.half);
        QTest::keyClicks(c.edit, QString::fromLatin1(c.rest));
        table.Post();
        EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Bing"));
        EXPECT_EQ(F(c.field)->AsString().toStdString(), c.stored.toString().toStdString());
    }
}

// Whatever goes first, the dataset or its data source, the controls bound to it let go of it:
// they show nothing and can still be used and destroyed.
TEST(DBEditsLifetime, DataSetOrSourceDestroyedUnderBoundControls)
{
    for (const bool sourceFirst : {false, true}) {
        SCOPED_TRACE(sourceFirst ? "data source destroyed first" : "dataset destroyed first");
        auto table = std::make_unique<TMemTableEh>(QStringLiteral("MM"));
        table->AddField(QStringLiteral("Name"), ftWideString, 20);
        table->AddField(QStringLiteral("Amount"), ftBCD);
        table->Open();
        table->Append();
        table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("甲"));
        table->FieldByName(QStringLiteral("Amount"))->SetAsString(QStringLiteral("12.5"));
        table->Post();
        auto source = std::make_unique<TDataSource>();
        source->SetDataSet(table.get());
        auto name = std::make_unique<TDBEditEh>();
        name->SetDataSource(source.get());
        name->SetDataField(QStringLiteral("Name"));
        auto amount = std::make_unique<TDBNumberEditEh>();
        amount->SetDataSource(source.get());
        amount->SetDataField(QStringLiteral("Amount"));
        auto memo = std::make_unique<TDBMemoEh>();
        memo->SetDataSource(source.get());
        memo->SetDataField(QStringLiteral("Name"));
        ASSERT_EQ(name->text(), QStringLiteral("甲"));
        table->Edit();

        if (sourceFirst) {
            source.reset();
            EXPECT_EQ(name->DataSource(), nullptr);
            table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("乙"));
            table->Cancel();
            table.reset();
        } else {
            table.reset();
            EXPECT_EQ(source->DataSet(), nullptr);
        }
        for (TCustomDBEditEh *e :
             {static_cast<TCustomDBEditEh *>(name.get()), static_cast<TCustomDBEditEh *>(amount.get())}) {
            EXPECT_EQ(e->DataSet(), nullptr);
            EXPECT_EQ(e->Field(), nullptr);
            EXPECT_TRUE(e->text().isEmpty());
            EXPECT_TRUE(e->isReadOnly());
            QTest::keyClicks(e, QStringLiteral("1"));
            e->UpdateData();
        }
        EXPECT_EQ(memo->DataSet(), nullptr);
        memo->setPlainText(QStringLiteral("多行"));
        name.reset();
        amount.reset();
        memo.reset();
    }
}

// A number edit shows fewer decimals than its field keeps; what the member typed is stored as
// typed (to the field's three places), never the rounded text the edit shows after losing focus.
TEST_F(DBEditsTest, NumberEditStoresTheTypedFigureNotItsRoundedDisplay)
{
    struct Case
    {
        int decimals;
        const char *typed;
        const char *shown;  // after focus leaves the edit
        const char *stored; // nil: Null
    };
    const Case cases[] = {
        {2, "9876.125", "9,876.13", "9876.125"},
        {0, "1,250", "1,250", "1250"},
        {3, "1.0050", "1.005", "1.005"}, // a trailing zero changes nothing
        {2, "1,234.50", "1,234.50", "1234.5"},
        {2, "-0.005", "-0.01", "-0.005"},
        {2, "", "", nullptr},
    };
    const auto leaveFocus = [this] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&amount, &out);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        amount.SetDecimalPlaces(c.decimals);
        table.First();
        table.Edit();
        amount.selectAll();
        QTest::keyClick(&amount, Qt::Key_Backspace);
        QTest::keyClicks(&amount, QString::fromLatin1(c.typed));
        leaveFocus();
        EXPECT_EQ(amount.text().toStdString(), c.shown);
        table.Post();
        const auto stored = [this] {
            return F("Amount")->IsNull() ? std::string("<null>") : F("Amount")->AsString().toStdString();
        };
        EXPECT_EQ(stored(), c.stored ? c.stored : "<null>");

        // Edited again without a keystroke, through focus in and out: the post keeps the value.
        table.Edit();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&amount, &in);
        leaveFocus();
        table.Post();
        EXPECT_EQ(stored(), c.stored ? c.stored : "<null>");
    }
}

// While the member types a figure the edit refuses ("2.5" in a whole-number field, "1,5", a fourth
// decimal), the field, and with it the grid's row and totals, holds the figure as it stood before the
// typing, never the last figure its text began with (2, 1, 0.000).
TEST_F(DBEditsTest, ANumberEditHoldingARefusedFigureLeavesItsFieldAsItStood)
{
    struct Case
    {
        int decimals;
        const char *typed;
    } cases[] = {{0, "2.5"}, {3, "1,5"}, {3, "0.0005"}, {3, "12345678901234567"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        amount.SetDecimalPlaces(c.decimals);
        table.First();
        table.Edit();
        amount.setFocus();
        amount.selectAll();
        QTest::keyClick(&amount, Qt::Key_Backspace);
        QTest::keyClicks(&amount, QString::fromLatin1(c.typed));
        EXPECT_EQ(amount.text().toStdString(), c.typed);
        EXPECT_EQ(F("Amount")->AsString(), QStringLiteral("1234.5"));
        EXPECT_ANY_THROW(table.Post());
        table.Cancel();
    }
    // A figure the edit takes still goes into the field as it is typed.
    table.Edit();
    amount.selectAll();
    QTest::keyClicks(&amount, QStringLiteral("2"));
    EXPECT_EQ(F("Amount")->AsString(), QStringLiteral("2"));
    table.Cancel();
}

// A Chinese input method in full-width mode types full-width digits, point, sign and separator: they
// count as the ASCII ones whether typed, pasted or committed by the input method.
TEST_F(DBEditsTest, ANumberEditTakesFullWidthFiguresAsTheAsciiOnes)
{
    enum class Way { Typed, Pasted, Committed };
    struct Case
    {
        Way way;
        const char *text;
        const char *stored;
    } cases[] = {
        {Way::Typed, "１２３．５", "123.5"},  {Way::Typed, "－１，２３４．２５", "-1234.25"},
        {Way::Pasted, "１２３．５", "123.5"}, {Way::Pasted, "＋７", "7"},
        {Way::Pasted, "−2.5", "-2.5"},        {Way::Committed, "－０．７５", "-0.75"},
    };
    amount.SetDecimalPlaces(3);
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        table.First();
        table.Edit();
        amount.setFocus();
        amount.selectAll();
        QTest::keyClick(&amount, Qt::Key_Backspace);
        switch (c.way) {
        case Way::Typed:
            for (QChar ch : text)
                QTest::sendKeyEvent(QTest::Click, &amount, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            break;
        case Way::Pasted:
            QApplication::clipboard()->setText(text);
            QTest::keyClick(&amount, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::Committed: {
            QInputMethodEvent ime;
            ime.setCommitString(text);
            QApplication::sendEvent(&amount, &ime);
            break;
        }
        }
        table.Post();
        EXPECT_EQ(F("Amount")->AsString().toStdString(), c.stored);
    }
}

// A figure the edit cannot take is refused with what the member should type instead: a figure
// beyond the range names the range, one the package's 8-byte reals would give back changed says what
// it would become, a fourth decimal names the three places; a text without digits asks for a number.
TEST_F(DBEditsTest, ANumberEditRefusesAFigureThePackageCannotHoldNamingTheLimit)
{
    struct Case
    {
        const char *typed;
        const char *expected; // a piece of the message; nil: taken
    } cases[] = {
        {"99999999999999999999.9999", "超出范围：数据包的数值最多15位整数和3位小数"},
        {"-1000000000000000", "超出范围：数据包的数值最多15位整数和3位小数"},
        {"999999999999999.999", "位数太多，保存后会变成1000000000000000：数据包把数值存为8字节实数"},
        {"123456789012345.678", "位数太多"},
        {"9007199254740.993", "保存后会变成9007199254740.992"},
        {"-123456789012.3456", "小数最多3位"}, // never rounded to three places
        {"12345678901234.56", nullptr},        // 16 digits that read back exactly
        {"999999999999.999", nullptr},
        {"999999999999999", nullptr},
        {"-", "请输入数字"},
        {".", "请输入数字"},
    };
    amount.SetDecimalPlaces(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        table.First();
        table.Edit();
        amount.selectAll();
        QTest::keyClick(&amount, Qt::Key_Backspace);
        QTest::keyClicks(&amount, QString::fromLatin1(c.typed));
        QString message;
        try {
            amount.Value();
        } catch (const EDatabaseError &e) {
            message = e.Message();
        }
        if (c.expected) {
            EXPECT_TRUE(message.contains(QStringLiteral("“%1”").arg(QString::fromLatin1(c.typed))))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << message.toStdString();
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
        table.Cancel();
    }
}

namespace {

// A post code of field size 8 whose stored value (from a package that did not enforce sizes) is
// longer than that, and a pivot text without a declared size.
class DBEditsSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.columns = {{QStringLiteral("Code"), ftInteger, 0},
                          {QStringLiteral("PostCode"), ftWideString, 8},
                          {QStringLiteral("Pivot"), ftWideMemo, 0}};
        source.rows = {{1, kStoredLong, QString()}};
        driver.SetProviderDataSet(&source);
        table.SetDataDriver(&driver);
        table.Open();
        link.SetDataSet(&table);
        for (auto [edit, field] : {std::pair{&post, "PostCode"}, std::pair{&pivot, "Pivot"}}) {
            edit->SetDataSource(&link);
            edit->SetDataField(QString::fromLatin1(field));
        }
        memo.SetDataSource(&link);
        memo.SetDataField(QStringLiteral("PostCode"));
    }
    static void Paste(QWidget *edit, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    TField *F(const char *n) { return table.FieldByName(QString::fromLatin1(n)); }

    const QString kStoredLong = QStringLiteral("100000-ABCDEFGHIJ"); // 17 characters
    RowsProvider source;
    TDataSetDriverEh driver;
    TMemTableEh table{QStringLiteral("MM")};
    TDataSource link;
    TDBEditEh post;
    TDBEditEh pivot;
    TDBMemoEh memo;
};

} // namespace

TEST_F(DBEditsSizeTest, TypingAndPastingStopAtTheFieldsSize)
{
    table.Append();
    F("Code")->SetAsInteger(2);
    Paste(&post, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(post.text(), QStringLiteral("12345678"));
    EXPECT_EQ(F("PostCode")->AsString(), QStringLiteral("12345678"));
    QTest::keyClicks(&post, QStringLiteral("9"));
    EXPECT_EQ(post.text(), QStringLiteral("12345678"));
    // Part of a paste goes in where there is room, at the cursor.
    post.setCursorPosition(2);
    QTest::keyClick(&post, Qt::Key_Backspace);
    QTest::keyClick(&post, Qt::Key_Backspace);
    Paste(&post, QStringLiteral("甲乙丙"));
    EXPECT_EQ(post.text(), QStringLiteral("甲乙345678"));
    // The memo on the same field stops there as well.
    memo.selectAll();
    Paste(&memo, QStringLiteral("一二三四五六七八九十"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("一二三四五六七八"));
    // A field without a declared size takes everything.
    const QString essay(5000, u'文');
    Paste(&pivot, essay);
    EXPECT_EQ(F("Pivot")->AsString(), essay);
    EXPECT_NO_THROW(table.Post());
}

TEST_F(DBEditsSizeTest, AStoredOverLongValueShowsWholeAndIsRefusedOnlyWhenChanged)
{
    EXPECT_EQ(post.text(), kStoredLong);
    EXPECT_EQ(memo.toPlainText(), kStoredLong);
    // Another field changed: the long value goes back as it was.
    table.Edit();
    post.setFocus();
    Paste(&pivot, QStringLiteral("说明"));
    EXPECT_NO_THROW(table.Post());
    ASSERT_EQ(source.applied.size(), 1u);
    EXPECT_EQ(F("PostCode")->AsString(), kStoredLong);

    // It can shrink but not grow; a changed value still too long is refused, naming the field.
    table.Edit();
    post.setFocus();
    post.end(false);
    QTest::keyClicks(&post, QStringLiteral("X"));
    EXPECT_EQ(post.text(), kStoredLong);
    QTest::keyClick(&post, Qt::Key_Backspace);
    EXPECT_EQ(F("PostCode")->AsString(), kStoredLong.left(16));
    try {
        table.Post();
        FAIL() << "an over-long changed value was posted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PostCode"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("8"))) << e.Message().toStdString();
    }
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(source.applied.size(), 1u);
    post.selectAll();
    QTest::keyClicks(&post, QStringLiteral("100000"));
    EXPECT_NO_THROW(table.Post());
    EXPECT_EQ(source.rows[0][1].toString(), QStringLiteral("100000"));
}

// A one-line edit shows line breaks and tabs as blanks and control characters as nothing, so it
// stores them that way; a memo keeps its lines and tabs.
TEST_F(DBEditsSizeTest, AOneLineEditStoresWhatItShows)
{
    struct Case
    {
        TDBEditEh *edit;
        QString pasted;
        QString shown;
    };
    const Case cases[] = {
        {&pivot, QStringLiteral("第一行\n第二行\t制表"), QStringLiteral("第一行 第二行 制表")},
        {&pivot, QStringLiteral("line1\nline2\r\nline3\rline4"), QStringLiteral("line1 line2 line3 line4")},
        {&pivot, QStringLiteral("A") + QChar(u'\0') + QStringLiteral("B\x01\x1b\x7f\u2028C"), QStringLiteral("AB C")},
        {&post, QStringLiteral("12\r\n34\t56789"), QStringLiteral("12 34 56")}, // the blanks count to the size
    };
    table.Edit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        c.edit->selectAll();
        Paste(c.edit, c.pasted);
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ(c.edit->Field()->AsString(), c.shown);
    }
    // Typed into the middle, the cursor stays after what came in.
    pivot.setCursorPosition(1);
    Paste(&pivot, QStringLiteral("\n"));
    EXPECT_EQ(pivot.text(), QStringLiteral("A B C"));
    EXPECT_EQ(pivot.cursorPosition(), 2);
    Paste(&pivot, QStringLiteral("\t") + QChar(u'\0'));
    EXPECT_EQ(pivot.text(), QStringLiteral("A  B C"));
    EXPECT_EQ(pivot.cursorPosition(), 3);
    EXPECT_NO_THROW(table.Post());
    ASSERT_EQ(source.applied.size(), 1u);
    EXPECT_EQ(source.rows[0][2].toString(), QStringLiteral("A  B C"));

    // The memo keeps line breaks and tabs.
    table.Edit();
    memo.selectAll();
    Paste(&memo, QStringLiteral("1\n2\t3"));
    EXPECT_EQ(F("PostCode")->AsString(), QStringLiteral("1\n2\t3"));
    table.Cancel();
}

TEST_F(DBEditsTest, AnUnfocusedEditShowsTheBeginningOfALongText)
{
    const QString text = QStringLiteral("开头") + QString(15, u'中') + QStringLiteral("结尾"); // 19 of 20
    name.resize(80, 24);
    name.show();
    table.Edit();
    F("Name")->SetAsString(text);
    table.Post();
    EXPECT_EQ(name.text(), text);
    EXPECT_EQ(name.cursorPosition(), 0);
    // After working in it, too.
    name.setFocus();
    table.Edit();
    name.end(false);
    QTest::keyClicks(&name, QStringLiteral("x"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&name, &out);
    EXPECT_EQ(name.cursorPosition(), 0);
}
