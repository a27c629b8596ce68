/*
 * Finds parameters by name without regard to case, and rebuilds the list from a new text's names
 * while carrying over values that were assigned.
 */
#include "platform/db/TADParams.h"

#include "platform/data/FieldValue.h"
#include "platform/db/EngineError.h"

bool TADParam::IsNull() const
{
    return data::IsNullValue(value_);
}

TADParam *TADParams::FindParam(const QString &name) const
{
    for (const auto &p : items_) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TADParam *TADParams::ParamByName(const QString &name) const
{
    if (TADParam *p = FindParam(name))
        return p;
    // Raises with the missing name instead of returning null.
    db::ThrowLayerError(QStringLiteral("找不到参数“%1”").arg(name));
}

void TADParams::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TADParam>> items;
    for (const QString &name : names) {
        auto p = std::make_unique<TADParam>(name);
        // Only explicitly set values carry over; FindParam still searches the old items_, which
        // stays in place until the move below.
        if (TADParam *old = FindParam(name); old && old->IsAssigned())
            p->SetValue(old->Value());
        items.push_back(std::move(p));
    }
    items_ = std::move(items);
}
