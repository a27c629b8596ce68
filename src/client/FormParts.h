// What the data module's set-up and checks walk on a form: its components (what the form
// registered, then every object placed in it) and the datasets it owns.
#pragma once

#include <QList>
#include <QObject>

#include <vector>

class QWidget;
class TDataSet;

namespace client {

// The form's registered components first, then every other object inside it, each once.
QList<QObject *> FormComponents(QWidget *form);
// The datasets of an editing form (its tables, queries and lookup tables); none for other forms.
std::vector<TDataSet *> FormDataSets(QWidget *form);
// Every object inside a control, nested ones too.
QList<QObject *> OwnedComponents(QWidget *control);

} // namespace client
