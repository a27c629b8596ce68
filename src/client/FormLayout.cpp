/*
 * Helpers the editing forms build their widgets from: colours, panels and a stacking layout,
 * action-bound buttons and rows of them, palette changes, window set-up, a title label, the form's
 * data-check action, and the driver that feeds the form's main table from a query. Each helper
 * makes or changes one thing and returns it; new widgets get a Qt parent, which owns them.
 */
#include "client/UData.h"

#include "client/FormLayout.h"

#include "client/PackageQuery.h"
#include "client/USignFormModul.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADQuery.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TForm.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace formlayout {

QColor SkyBlue()
{
    return QColor(0xA6, 0xCA, 0xF0);
}
QColor MoneyGreen()
{
    return QColor(0xC0, 0xDC, 0xC0);
}
QColor InfoBk()
{
    return QColor(0xFF, 0xFF, 0xE1);
}
QColor Maroon()
{
    return QColor(0x80, 0x00, 0x00);
}
QColor Navy()
{
    return QColor(0x00, 0x00, 0x80);
}

QFrame *Panel(QWidget *parent, const QString &name, int height)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    if (height > 0)
        panel->setFixedHeight(height);
    return panel;
}

QVBoxLayout *StackPanels(QWidget *form)
{
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QToolButton *ActionButton(QWidget *parent, TAction *action, const QRect &bounds)
{
    auto *button = new QToolButton(parent);
    // The object name is the action's name after "Btn_": action X gives Btn_X.
    button->setObjectName(QStringLiteral("Btn_") + action->Name());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    button->setGeometry(bounds);
    ui::BindAction(button, action);
    return button;
}

void ButtonRow(QWidget *parent, const QList<TAction *> &actions, int top, int right, QSize size, int gap)
{
    // The row is measured back from `right`: three buttons 80 wide with gap 6 and right 500 start
    // at 500 - 240 - 12 = 248, and the last ends at 500.
    int left = right - int(actions.size()) * size.width() - (int(actions.size()) - 1) * gap;
    for (TAction *action : actions) {
        ActionButton(parent, action, QRect(QPoint(left, top), size));
        left += size.width() + gap;
    }
}

void SetBase(QWidget *widget, const QColor &color)
{
    // A copy of the palette is changed and set back, so only the Base role differs.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

void FixedWindow(TForm *form, const QString &name, int width, int height)
{
    form->SetName(name);
    form->SetClientSize(width, height);
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(biSystemMenu);
}

QLabel *TitlePanel(QWidget *parent)
{
    auto *panel = new QLabel(parent);
    panel->setObjectName(QStringLiteral("Panel_Tit"));
    panel->setFixedHeight(30);
    panel->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    font.setBold(true);
    panel->setFont(font);
    return panel;
}

void ShowTitle(QLabel *panel, const QString &text, const QColor &color)
{
    panel->setText(text);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, color);
    panel->setPalette(palette);
}

TAction *DataCheckAction(TFrmSignFormModul &form, std::function<void()> run)
{
    // Adding the action to the form as a component too puts it among the components FormComponents
    // lists first.
    TAction *action = form.ActionListMain->Add(QStringLiteral("SF_Data_Check"), QStringLiteral("SF"),
                                               QStringLiteral("数据检查"), QStringLiteral("数据检查"), 25);
    // The lambda takes `run` by move and ignores the action it is given.
    action->OnExecute = [run = std::move(run)](TAction &) { run(); };
    form.AddComponent(action);
    return action;
}

void SetEnabled(TAction *action, bool enabled)
{
    if (action->Enabled() != enabled)
        action->SetEnabled(enabled);
}

std::unique_ptr<TDataSetDriverEh> FeedMainTable(TFrmSignFormModul &form, TADQuery *query, const QString &keyFields)
{
    // The main table gets a plain pointer to the driver while the caller receives ownership, so
    // the returned pointer must be kept as long as the table uses it.
    auto driver = std::make_unique<TDataSetDriverEh>(QStringLiteral("DataSetDriverEh1"));
    driver->SetProviderDataSet(query);
    driver->SetKeyFields(keyFields);
    form.MMMain_->SetDataDriver(driver.get());
    // The query also joins the form's datasets, which FormDataSets returns.
    form.AddDataSet(query);
    return driver;
}

} // namespace formlayout
