/*
 * Keeps an ordered list of owned parameters, finds them by name without regard to case, and
 * converts them by position to and from the session's procedure parameters.
 */
#include "platform/ado/TParameters.h"

TParameter *TParameters::CreateParameter(const QString &name, TFieldType type, TParameterDirection direction, int size,
                                         const QVariant &value)
{
    items_.push_back(std::make_unique<TParameter>(name, type, direction, size, value));
    // The pointer stays valid while the vector grows, because each parameter lives in its own
    // unique_ptr; only Clear frees it.
    return items_.back().get();
}

TParameter *TParameters::FindParam(const QString &name) const
{
    for (const auto &p : items_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParameter *TParameters::ParamByName(const QString &name) const
{
    if (TParameter *p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("参数“%1”不存在！").arg(name));
}

std::vector<ado::ProcParam> TParameters::ToProcParams() const
{
    std::vector<ado::ProcParam> out;
    for (const auto &p : items_) {
        ado::ParamDirection d = ado::ParamDirection::Input;
        switch (p->Direction) {
        case pdOutput: d = ado::ParamDirection::Output; break;
        case pdInputOutput: d = ado::ParamDirection::InputOutput; break;
        case pdReturnValue: d = ado::ParamDirection::ReturnValue; break;
        // pdUnknown and pdInput both go to the session as Input.
        default: break;
        }
        out.push_back({p->Name, p->DataType, d, p->Size, p->Value});
    }
    return out;
}

void TParameters::TakeOutputs(const std::vector<ado::ProcParam> &params)
{
    // The loop pairs entries by index and stops at the shorter list. Input entries are skipped, so
    // values the caller set stay as they were.
    for (size_t i = 0; i < params.size() && i < items_.size(); ++i)
        if (params[i].direction != ado::ParamDirection::Input)
            items_[i]->Value = params[i].value;
}
