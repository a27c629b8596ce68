// Building blocks the editing forms are put together from: named panels, action buttons, data
// edits at fixed places, the platform's named colours, and the package query of a form.
#pragma once

#include "client/PackageQuery.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TAction;
class TADQuery;
class TDataSetDriverEh;
class TDataSource;
class TForm;
class TFrmSignFormModul;

namespace formlayout {

// The platform's named colours the forms use.
QColor SkyBlue();    // clSkyBlue
QColor MoneyGreen(); // clMoneyGreen
QColor InfoBk();     // clInfoBk, the info-background colour
QColor Maroon();     // clMaroon
QColor Navy();       // clNavy

// A plain panel with a component name; a positive height fixes it.
QFrame *Panel(QWidget *parent, const QString &name, int height = -1);
// The form's panels stacked from top to bottom without margins; the caller adds them in order.
QVBoxLayout *StackPanels(QWidget *form);
// A button that shows and runs an action (caption under its image).
QToolButton *ActionButton(QWidget *parent, TAction *action, const QRect &bounds);
// Buttons of the given size in a row whose last one ends at `right`, `gap` apart.
void ButtonRow(QWidget *parent, const QList<TAction *> &actions, int top, int right, QSize size, int gap = 6);
// The background of an edit (its base colour).
void SetBase(QWidget *widget, const QColor &color);

// A data edit of type E on `parent`, bound to a field of a data source, at the given place.
template <class E>
E *DataEdit(QWidget *parent, const QString &name, TDataSource *source, const QString &field, const QRect &bounds)
{
    auto *edit = new E(parent);
    edit->SetName(name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->setGeometry(bounds);
    return edit;
}

// An editing form's window: its component name and client size, a fixed border, the system menu only.
void FixedWindow(TForm *form, const QString &name, int width, int height);
// The title panel above a grid (30 high, bold Tahoma 20 px) that names the current row.
QLabel *TitlePanel(QWidget *parent);
void ShowTitle(QLabel *panel, const QString &text, const QColor &color);
// The form's own "数据检查" action (category SF, image 25) in its action list.
TAction *DataCheckAction(TFrmSignFormModul &form, std::function<void()> run);
// Enables an action only when its state really changes (as the form base does).
void SetEnabled(TAction *action, bool enabled);

// A form's query on the package connection: the client's one package-query helper.
using client::PackageQuery;
// The data driver that feeds the form's main table from its query (closed with the form).
std::unique_ptr<TDataSetDriverEh> FeedMainTable(TFrmSignFormModul &form, TADQuery *query, const QString &keyFields);

} // namespace formlayout
