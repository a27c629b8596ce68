/*
 * Lists what a form holds for the data module's walks: its registered components and its Qt child
 * objects, merged through a set so each appears once, and the datasets an editing form keeps.
 */
#include "client/FormParts.h"

#include "client/USignFormModul.h"
#include "platform/ui/TForm.h"

#include <QSet>
#include <QWidget>

namespace client {

QList<QObject *> FormComponents(QWidget *form)
{
    QList<QObject *> all;
    if (!form)
        return all;
    QSet<QObject *> seen;
    // Registered components come first in registry order, nulls skipped; Qt children follow in
    // findChildren order.
    if (auto *f = qobject_cast<TForm *>(form)) {
        for (QObject *c : f->Components())
            if (c && !seen.contains(c)) {
                seen.insert(c);
                all.append(c);
            }
    }
    for (QObject *c : form->findChildren<QObject *>())
        if (!seen.contains(c)) {
            seen.insert(c);
            all.append(c);
        }
    return all;
}

std::vector<TDataSet *> FormDataSets(QWidget *form)
{
    // dynamic_cast picks out editing forms; every other form yields no datasets.
    if (auto *f = dynamic_cast<TFrmSignFormModul *>(form))
        return f->DataSets();
    return {};
}

QList<QObject *> OwnedComponents(QWidget *control)
{
    return control ? control->findChildren<QObject *>() : QList<QObject *>();
}

} // namespace client
